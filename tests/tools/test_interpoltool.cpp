// The Interpolation tool on real glyphs: a preview started by Execute and
// committed by Execute again is one undo step with the blend selected,
// Cancel puts count, width and bearing back and leaves no step, sources
// that do not match leave the tool not executable, chosen contours keep the
// width, and the preview's running bit never reaches the settings.
#include "glyphfixtures.h"
#include "qzovffcharactermainwindow.h"
#include "qzovgraphicseditorview.h"
#include "qzovffcharacteritem.h"
#include "qzovffinterpoltool.h"
#include "qzovglyphundostore.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "qzovviewerservices.h"
#include "rwbcharacter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <vector>

// Blends two source glyphs, or two contours of one glyph, into the edited outline, first through
// the tool object and then through a window with its panel, sliders and mouse. Parameters name the
// files, glyphs, contours and factors. The first Execute appends a preview to the outline, each
// parameter change replaces it, and a second Execute commits it as one undo version, while Cancel
// takes it away. The window tests set this global library and the service that lists open files
// before they build a window, and they clear the service again when they end.
extern FT_Library freeTypeLibrary;

namespace {

// Supplies the panels with a fixed list of open files and nothing else. The pointers are not
// owned, so the fonts in the list must outlive their use.
class OpenFiles : public QZOVViewerServices
{
public:
    QList<QZOVffFile *> openFiles() override { return files; }
    QObject *fileListNotifier() override { return nullptr; }
    QAction *openAction() override { return nullptr; }
    QString applicationName() override { return QStringLiteral("KYV"); }
    QList<QZOVffFile *> files;
};

struct InterpolToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    // Read from the character record behind the outline, so a width set by a preview shows up here
    // before anything is committed.
    double width() const { return rwb_get_width(item->outline()->rwbCharacter()); }
    double lsb() const { return rwb_get_lsb(item->outline()->rwbCharacter()); }
    // The tool on the edited glyph, both sources naming glyphs of its font.
    std::unique_ptr<QZOVffFuncCharInterpol> start(char edited, char first, char second, int flags = 4)
    {
        // Loading comes first: the tool is built for the loaded glyph, and the font pointer stored
        // in the parameters below is read after it.
        load(kDejaVuSans, edited);
        auto tool = std::make_unique<QZOVffFuncCharInterpol>(item, scene.get());
        tool->itemChanged(item, QRectF());
        tool->action()->setChecked(true);
        QZOVffInterpolParameter p = tool->parameter();
        // Both sources use the fixture's own font, so a test chooses matching or mismatched
        // sources through the two characters alone.
        for (int i = 0; i < 2; ++i) {
            p.file[i] = font.get();
            p.fontIndex[i] = 0;
            p.gid[i] = int(glyphOfCode(kDejaVuSans, i == 0 ? first : second));
        }
        p.flags = flags;
        tool->setParameter(p);
        return tool;
    }
    void setOffsets(QZOVffFuncCharInterpol &tool, int fx, int dx, int dy)
    {
        // Starts from the current parameters, so sources, contours and flags carry over. With a
        // preview running, handing them back makes the tool build the preview anew. A factor of
        // 5000 is the halfway blend.
        QZOVffInterpolParameter p = tool.parameter();
        p.fx = p.fy = fx;
        p.dx = dx;
        p.dy = dy;
        tool.setParameter(p);
    }
};

} // namespace

TEST_F(InterpolToolTest, ExecuteOffsetsExecuteIsOneStepWithTheBlendSelected)
{
    auto tool = start('l', 'o', 'o');
    ASSERT_TRUE(tool->hasPreparedSources());
    EXPECT_EQ(tool->executableState() & 1, 1);
    // Whole glyphs give 7, while chosen contours give 3 in the tests further down. The difference,
    // 4, is the bit that makes the blend set the width.
    EXPECT_EQ(tool->blendMode(), 7u);
    const QZOVOutline *o = item->outline();
    const int n = o->pointCount();
    // Copied because loading another glyph below replaces the outline these arrays belong to.
    const std::vector<float> x0(o->xArray(), o->xArray() + n), y0(o->yArray(), o->yArray() + n);

    // The source: the same glyph loaded alone, its points on its origin.
    load(kDejaVuSans, 'o');
    const int m = item->outline()->pointCount();
    const std::vector<float> ox(item->outline()->xArray(), item->outline()->xArray() + m);
    const std::vector<float> oy(item->outline()->yArray(), item->outline()->yArray() + m);
    const double sourceWidth = width();
    // The edited glyph is now the source letter, so the tool is started afresh on the original
    // one. The earlier tool is destroyed by the assignment, after the new one is complete.
    tool = start('l', 'o', 'o');

    tool->execute();
    ASSERT_TRUE(tool->isRunning());
    EXPECT_EQ(item->outline()->pointCount(), n + m) << "the first preview is shown at once";
    // Three offsets in turn show that they replace each other: the points must end up 35 to the
    // right, not 10 + 20 + 35 = 65.
    for (int dx : {10, 20, 35})
        setOffsets(*tool, 5000, dx, -5);
    EXPECT_EQ(item->outline()->pointCount(), n + m) << "each preview replaces the last";
    tool->execute();
    EXPECT_FALSE(tool->isRunning());
    EXPECT_EQ(undos(), 1);
    // Fetched again, since glyphs have been loaded since the pointer was first taken.
    o = item->outline();
    ASSERT_EQ(o->pointCount(), n + m);
    // The blend is appended, so indexes 0 to n - 1 must still hold the edited glyph's own points
    // at their old places.
    for (int k = 0; k < n; ++k) {
        EXPECT_FLOAT_EQ(o->xArray()[k], x0[size_t(k)]);
        EXPECT_FLOAT_EQ(o->yArray()[k], y0[size_t(k)]);
    }
    // Two equal sources blend to themselves on the edited glyph's origin,
    // plus the last offsets.
    for (int k = 0; k < m; ++k) {
        EXPECT_NEAR(o->xArray()[n + k], ox[size_t(k)] + 35, 0.01);
        EXPECT_NEAR(o->yArray()[n + k], oy[size_t(k)] - 5, 0.01);
    }
    // Both sources have the same width, so the blended width equals it whatever the factors are.
    EXPECT_NEAR(width(), sourceWidth, 0.01) << "the width bit sets the blended width";
    const QZOVOutlineSelection &s = o->selection();
    // With n = 5 and m = 30, indexes 5 to 34 must be selected and 0 to 4 must not.
    for (int k = 0; k < n + m; ++k)
        EXPECT_EQ(s.contains(uint32_t(k)), k >= n) << k;
}

TEST_F(InterpolToolTest, CancelRestoresCountWidthAndBearingWithoutAStep)
{
    auto tool = start('l', 'o', 'o');
    const int n = item->outline()->pointCount();
    // Taken before the preview, which may change both. The checks after Cancel ask for the same
    // values again without the tolerance used for a blended width.
    const double w = width(), b = lsb();
    tool->execute();
    setOffsets(*tool, 2500, 100, 0);
    ASSERT_GT(item->outline()->pointCount(), n);
    tool->cancel();
    EXPECT_FALSE(tool->isRunning());
    EXPECT_EQ(item->outline()->pointCount(), n);
    EXPECT_DOUBLE_EQ(width(), w);
    EXPECT_DOUBLE_EQ(lsb(), b);
    EXPECT_EQ(undos(), 0);
    // Deactivating the tool during a preview cancels it too.
    tool->execute();
    ASSERT_TRUE(tool->isRunning());
    tool->action()->setChecked(false);
    EXPECT_FALSE(tool->isRunning());
    EXPECT_EQ(item->outline()->pointCount(), n);
    EXPECT_EQ(undos(), 0);
}

TEST_F(InterpolToolTest, SourcesThatDoNotMatchAndChosenContours)
{
    {
        // The two letters differ in their contours, so their points cannot be paired. The
        // executable bit stays clear, and Execute must then do nothing at all.
        auto tool = start('l', 'o', 'H');
        EXPECT_FALSE(tool->hasPreparedSources());
        EXPECT_EQ(tool->executableState() & 1, 0);
        const int n = item->outline()->pointCount();
        tool->execute();
        EXPECT_FALSE(tool->isRunning());
        EXPECT_EQ(item->outline()->pointCount(), n);
        EXPECT_EQ(undos(), 0);
    }
    {
        // The outer contour of "o" against itself: only it is blended, and
        // the width is left alone.
        auto tool = start('l', 'o', 'o');
        QZOVffInterpolParameter p = tool->parameter();
        // The selections hold point indexes. Index 0 belongs to the first contour, and naming that
        // one point is enough to choose the contour.
        p.contours[0].add(0);
        p.contours[1].add(0);
        tool->setParameter(p);
        ASSERT_TRUE(tool->hasPreparedSources());
        EXPECT_EQ(tool->blendMode(), 3u);
        const int n = item->outline()->pointCount();
        const double w = width();
        // The first call starts the preview and the second commits it, so the width is checked on
        // the finished glyph.
        tool->execute();
        tool->execute();
        EXPECT_DOUBLE_EQ(width(), w) << "the committed glyph keeps its width";
        // Worked out before the next load replaces the edited outline.
        const int added = item->outline()->pointCount() - n;
        EXPECT_GT(added, 0);
        load(kDejaVuSans, 'o');
        EXPECT_LT(added, item->outline()->pointCount()) << "one contour of two";

    }
}

TEST_F(InterpolToolTest, TheRunningBitIsNeitherStoredNorRead)
{
    // Settings are shared by the tests, so they are emptied here and again at the end to keep the
    // values written below from leaking out.
    QZOVSettings::clear();
    auto tool = start('l', 'o', 'o', 4 | 1);
    tool->execute();
    ASSERT_TRUE(tool->isRunning());
    tool->exchangeSettings(true);
    // The flags were set to 4 + 1 and must be stored as exactly 5, although a preview is running
    // at this moment.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/interpol/flags")).toInt(), 5);
    // Commits and stops the preview, so a running state after the settings are read could come
    // only from the stored flags.
    tool->execute();
    ASSERT_FALSE(tool->isRunning());
    QZOVSettings::setValue(QStringLiteral("/function/interpol/flags"), 8 | 2);
    tool->exchangeSettings(false);
    EXPECT_FALSE(tool->isRunning()) << "no stale preview starts";
    QZOVSettings::clear();
}

TEST_F(InterpolToolTest, TheControlWindowDrivesThePreviewInTheGlyphWindow)
{
    // KYV_TOOL_SHOTS=folder keeps pictures of the window with its panel and
    // with the control window during the preview.
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    // Initialised once for the process on the first run of this test, and null if FreeType fails
    // to start.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
    }();
    freeTypeLibrary = library;
    // The file is open before the panels list the open files.
    OpenFiles services;
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    services.files = {font.get()};
    QZOVViewerServices::setInstance(&services);
    // Clears the global service pointer even when an ASSERT returns early. Locals die in reverse
    // order: first the window, then this guard, then the service object, so the window never
    // outlives the service it was built with.
    struct Unset {
        ~Unset() { QZOVViewerServices::setInstance(nullptr); }
    } unset;
    auto window = std::make_unique<QZOVffCharacterMainWindow>();
    window->resize(900, 700);
    QZOVffCharacterItem *glyph = window->characterItem();
    auto *tool = new QZOVffFuncCharInterpol(glyph, window->characterScene());
    window->setFontInfo(font.get());
    window->setCharInfo(glyphOfCode(kDejaVuSans, 'l'));
    window->show();
    tool->action()->setChecked(true);
    QCoreApplication::processEvents();
    QZOVffInterpolParameter p = tool->parameter();
    // The file index and flags keep their defaults. The file and glyph are enough to prepare both
    // sources and enable the button.
    for (int i = 0; i < 2; ++i) {
        p.file[i] = font.get();
        p.gid[i] = int(glyphOfCode(kDejaVuSans, 'o'));
    }
    tool->setParameter(p);
    auto *panel = window->findChild<QZOVffInterpolParamWidget *>();
    ASSERT_NE(panel, nullptr);
    auto *execute = panel->findChild<QPushButton *>(QStringLiteral("m_exec_button"));
    ASSERT_NE(execute, nullptr);
    EXPECT_TRUE(execute->isEnabled()) << "two matching sources";
    if (!shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/interpol-panel.png"));
    const int n = glyph->outline()->pointCount();

    execute->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(tool->isRunning());
    // Called before each look at the control window: here with a preview running, when the window
    // must exist, and again after the commit, when it must be gone.
    tool->installActions(window.get(), false);
    QZOVffInterpolControl *control = tool->controlWindow();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    auto *fx = control->findChild<QSlider *>(QStringLiteral("m_fx_slider"));
    auto *dx = control->findChild<QSlider *>(QStringLiteral("m_dx_slider"));
    ASSERT_TRUE(fx && dx);
    dx->setValue(200);
    // Only the x factor slider is moved, yet both factors are checked below, because the y factor
    // is tied to it.
    fx->setValue(3000);
    QCoreApplication::processEvents();
    EXPECT_EQ(tool->parameter().dx, 200);
    EXPECT_EQ(tool->parameter().fx, 3000);
    EXPECT_EQ(tool->parameter().fy, 3000) << "y follows x while the box is on";
    EXPECT_GT(glyph->outline()->pointCount(), n);
    if (!shots.isEmpty()) {
        window->grab().save(shots + QStringLiteral("/interpol-preview.png"));
        control->grab().save(shots + QStringLiteral("/interpol-control.png"));
    }
    auto *box = control->findChild<QDialogButtonBox *>(QStringLiteral("m_dialog_button_box"));
    ASSERT_NE(box, nullptr);
    // Ok commits like a second Execute. Both slider changes belong to the same preview, so the
    // undo store must hold a single version afterwards.
    box->button(QDialogButtonBox::Ok)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tool->isRunning());
    tool->installActions(window.get(), false);
    EXPECT_EQ(tool->controlWindow(), nullptr) << "the control window goes with the preview";
    EXPECT_GT(glyph->outline()->pointCount(), n);
    EXPECT_EQ(window->characterScene()->editor()->undoStore()->versionCount(glyph->gid()), 1);
}

namespace {

// The contour of the edited glyph that holds point k's contour range, as
// the selection of its points.
ZOVIndexSelection contourPoints(const QZOVOutline *o, int c)
{
    // Both ends are included, so a range of 4 to 7 selects four points. A contour number that has
    // no range gives an empty selection.
    int first = 0, last = 0;
    ZOVIndexSelection s;
    if (o->contourRange(c, &first, &last))
        s.addRange(uint32_t(first), uint32_t(last));
    return s;
}

} // namespace

TEST_F(InterpolToolTest, InGlyphTheMouseBlendsTwoContoursOfTheEditedGlyph)
{
    // KYV_TOOL_SHOTS=folder keeps a picture of the marked contours.
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
    }();
    freeTypeLibrary = library;
    OpenFiles services;
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    services.files = {font.get()};
    QZOVViewerServices::setInstance(&services);
    // Declared after the service and before the window, so that on leaving the test, early or not,
    // the window is destroyed first and the pointer is cleared before the service goes.
    struct Unset {
        ~Unset() { QZOVViewerServices::setInstance(nullptr); }
    } unset;
    auto window = std::make_unique<QZOVffCharacterMainWindow>();
    window->resize(900, 700);
    QZOVffCharacterItem *glyph = window->characterItem();
    auto *tool = new QZOVffFuncCharInterpol(glyph, window->characterScene());
    window->setFontInfo(font.get());
    // "=": two bars of four points each.
    window->setCharInfo(glyphOfCode(kDejaVuSans, '='));
    window->show();
    tool->action()->setChecked(true);
    QCoreApplication::processEvents();
    QZOVffInterpolParameter p = tool->parameter();
    p.flags = QZOVffInterpolParameter::InGlyph | QZOVffInterpolParameter::SameFactors;
    tool->setParameter(p);
    auto *view = window->findChild<QZOVGraphicsEditorView *>();
    ASSERT_NE(view, nullptr);
    QWidget *port = view->viewport();
    const QZOVOutline *o = glyph->outline();
    ASSERT_EQ(o->contourCount(), 2);
    // The test never set a source glyph, so this shows that the mode itself fills in the edited
    // glyph.
    ASSERT_EQ(tool->parameter().gid[0], int(glyphOfCode(kDejaVuSans, '=')));
    // Nothing picked: both sources are the whole glyph.
    EXPECT_TRUE(tool->hasPreparedSources());
    EXPECT_EQ(tool->blendMode(), 7u);

    // A record point and a point in record units, where the view shows them.
    const auto at = [&](double x, double y) {
        // The view answers in whole pixels, so a click may land slightly off the exact point.
        return view->mapFromScene(glyph->mapToScene(glyph->paintMapping().toDevice(QPointF(x, y))));
    };
    const auto pointAt = [&](int k) { return at(o->xArray()[k], o->yArray()[k]); };
    int first[2], last[2];
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(o->contourRange(c, &first[c], &last[c]));
    // Kept as values, so they remain the expected selections while the picks change.
    const ZOVIndexSelection bar[2] = {contourPoints(o, 0), contourPoints(o, 1)};
    // A box around contour c that holds no point of the other.
    const auto around = [&](int c) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (int k = first[c]; k <= last[c]; ++k) {
            x0 = std::min(x0, o->xArray()[k]), x1 = std::max(x1, o->xArray()[k]);
            y0 = std::min(y0, o->yArray()[k]), y1 = std::max(y1, o->yArray()[k]);
        }
        // The margin is a quarter of the bar's height: a bar from y = 100 to 200 gives m = 25 and
        // a box from 75 to 225. It puts the starting corner clear of the bar's points, so the
        // press there begins a band instead of a pick.
        const float m = (y1 - y0) / 4;
        return std::pair{at(x0 - m, y0 - m), at(x1 + m, y1 + m)};
    };
    // Empty space between the bars, away from every point.
    const auto gap = [&] {
        // Halfway in height between the first points of the two bars, at the average x of all
        // points: pixel heights 300 and 400 give 350. It is worked out once, before the blend adds
        // points.
        const QPointF a = pointAt(first[0]), b = pointAt(first[1]);
        double xs = 0;
        for (int k = 0; k < o->pointCount(); ++k)
            xs += pointAt(k).x();
        return QPoint(int(xs / o->pointCount()), int((a.y() + b.y()) / 2));
    }();

    const int lower = o->yArray()[first[0]] < o->yArray()[first[1]] ? 0 : 1;
    enum Gesture { Click, DoubleClick, Band };
    // The cases build on each other and must keep their order, because a gesture changes one
    // source and leaves the other as the previous case set it. Plain and ctrl gestures with the
    // left button change the first source, and shift or the middle button changes the second.
    // After three cases both hold the first bar. Ctrl then extends the first source to both bars,
    // and the band that follows replaces it with the second bar alone.
    const struct Case {
        const char *what;
        Gesture gesture;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        // The double click uses no target, hence its -1.
        int target;  // a point's contour, or for a band the contour it surrounds
        ZOVIndexSelection first, second;
    } cases[] = {
        {"left on the first bar", Click, Qt::LeftButton, Qt::NoModifier, 0, bar[0], {}},
        {"shift+left on the second", Click, Qt::LeftButton, Qt::ShiftModifier, 1, bar[0], bar[1]},
        {"middle on the first replaces the second", Click, Qt::MiddleButton, Qt::NoModifier, 0, bar[0], bar[0]},
        {"ctrl+left adds the second to the first", Click, Qt::LeftButton, Qt::ControlModifier, 1,
         ZOVIndexSelection::united(bar[0], bar[1]), bar[0]},
        {"a band around the second replaces the first", Band, Qt::LeftButton, Qt::NoModifier, 1, bar[1], bar[0]},
        {"a band of shift+left around the second", Band, Qt::LeftButton, Qt::ShiftModifier, 1, bar[1], bar[1]},
        // A double click anywhere picks the nearest contour.
        {"double click far below the glyph", DoubleClick, Qt::MiddleButton, Qt::NoModifier, -1, bar[1], bar[lower]},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.gesture == Click) {
            // Clicks the second point of the contour, yet the whole contour must be picked, not
            // just that point.
            QTest::mouseClick(port, c.button, c.modifiers, pointAt(first[c.target] + 1));
        } else if (c.gesture == Band) {
            const auto [from, to] = around(c.target);
            QTest::mousePress(port, c.button, c.modifiers, from);
            EXPECT_TRUE(tool->isPicking()) << "a press on empty space starts a band";
            EXPECT_NE(view->rubberBand(), nullptr);
            QTest::mouseMove(port, to);
            QTest::mouseRelease(port, c.button, c.modifiers, to);
            EXPECT_FALSE(tool->isPicking());
            EXPECT_EQ(view->rubberBand(), nullptr);
        } else {
            // Far from any point, straight below the lower bar, so the nearest contour can only be
            // that one.
            const QPoint below = at(o->xArray()[first[lower]], -4000);
            QTest::mouseDClick(port, c.button, c.modifiers, below);
        }
        const QZOVffInterpolParameter now = tool->parameter();
        EXPECT_TRUE(now.contours[0].isEqual(c.first));
        EXPECT_TRUE(now.contours[1].isEqual(c.second));
        // A source has a mark exactly when something is picked for it. The first case checks the
        // empty side, as its second source is still unset.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(tool->markPath(i).isEmpty(), !(i == 0 ? c.first : c.second).hasItems()) << i;
    }
    // The band's start misses every point: the gap between the bars does too.
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, gap);
    EXPECT_TRUE(tool->parameter().contours[0].isEqual(bar[1])) << "an empty band changes nothing";

    // One bar blended with the other: the right button runs Execute, the
    // preview is the mean of the bars, and Execute commits it.
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, pointAt(first[0] + 1));
    // Together with the plain click before it, this sets both sources anew to the first and second
    // bar, whatever the cases above left behind.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, pointAt(first[1] + 1));
    ASSERT_TRUE(tool->hasPreparedSources());
    EXPECT_EQ(tool->blendMode(), 3u) << "picked contours keep the width";
    if (!shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/interpol-inglyph.png"));
    p = tool->parameter();
    p.fx = p.fy = 5000;
    tool->setParameter(p);
    const int n = o->pointCount();
    // Saved before the preview, as the blend is checked against the bars as they were.
    std::vector<float> x0(o->xArray(), o->xArray() + n), y0(o->yArray(), o->yArray() + n);
    // Here the right button starts the preview instead of picking, so clicking on empty space does
    // not disturb the chosen contours.
    QTest::mouseClick(port, Qt::RightButton, Qt::NoModifier, gap);
    ASSERT_TRUE(tool->isRunning());
    tool->execute();
    ASSERT_FALSE(tool->isRunning());
    // The helpers above capture this variable by reference, so they read the new outline from here
    // on. The old indexes remain right because the blend was appended after them.
    o = glyph->outline();
    // The number of points in the first bar, which the blend must match. The second bar needs as
    // many for the two to be paired.
    const int m = last[0] - first[0] + 1;
    ASSERT_EQ(o->pointCount(), n + m);
    // The blend of two equal bars at 0.5 lies halfway between them, on the
    // edited glyph's own origin.
    for (int k = 0; k < m; ++k) {
        // Points are paired by their place within each bar. Heights of 150 and 450, for example,
        // must give 300.
        EXPECT_NEAR(o->xArray()[n + k], (x0[size_t(first[0] + k)] + x0[size_t(first[1] + k)]) / 2, 0.01) << k;
        EXPECT_NEAR(o->yArray()[n + k], (y0[size_t(first[0] + k)] + y0[size_t(first[1] + k)]) / 2, 0.01) << k;
    }
    // Picking and changing parameters add no versions, so the committed blend is the one step.
    EXPECT_EQ(window->characterScene()->editor()->undoStore()->versionCount(glyph->gid()), 1);

    // Leaving In-Glyph mode clears the marks and gives the buttons back.
    p = tool->parameter();
    p.flags &= ~QZOVffInterpolParameter::InGlyph;
    tool->setParameter(p);
    EXPECT_TRUE(tool->markPath(0).isEmpty());
    EXPECT_TRUE(tool->markPath(1).isEmpty());
    // Taken after the mode is switched off, so the comparison covers just the click. A left click
    // on a point must no longer change a source.
    const QZOVffInterpolParameter before = tool->parameter();
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, pointAt(first[1] + 1));
    EXPECT_TRUE(tool->parameter() == before);
}
