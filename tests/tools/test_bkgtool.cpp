// The background glyph tool in the glyph editor's scene: shown and removed,
// aligned by its references, dragged with the right button, following the
// edited glyph by Unicode, swapped with it, its offsets in the settings; and
// the character import question.
#include "glyphfixtures.h"
#include "qzovcharimportdialog.h"
#include "qzovffbkgtool.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "qzovviewerservices.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <ft2build.h>
#include FT_OUTLINE_H

namespace {

// Drives a background glyph tool against real fonts and checks what it leaves in the scene, in its
// parameters and in the stored settings. A test usually copies parameter(), edits the copy, hands
// it back through setParameter() and calls execute() before it looks at backgroundItem(). The
// fonts differ in units per em, so placements are compared in scene coordinates, while offsets are
// checked as whole font units. The fixture owns the second font and the tool; the stub class here
// only supplies the list of open fonts for the screenshot test. The last test stands apart and
// answers a modal dialog from a timer.
class OpenFiles : public QZOVViewerServices
{
public:
    // Hands out a copy of the list but not ownership: the fonts belong to the test that filled it
    // and have to outlive their use through this object.
    QList<QZOVffFile *> openFiles() override { return files; }
    QObject *fileListNotifier() override { return nullptr; }
    QAction *openAction() override { return nullptr; }
    QString applicationName() override { return QStringLiteral("KYV"); }
    QList<QZOVffFile *> files;
};

inline const char *kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Adds a second font and the tool to the scene fixture. The edited glyph is DejaVu Sans "a" on a
// 2048-unit em and the usual background is FreeSerif on 1000 units, so a mix-up of the two scales
// shows up in the numbers.
struct BkgToolTest : GlyphSceneTest {
    std::unique_ptr<QZOVffOTF> serif;
    QZOVffFuncCharBkg *tool = nullptr;

    void SetUp() override
    {
        // The base comes first because the tool is built on its item and scene.
        GlyphSceneTest::SetUp();
        // Emptied before the tool exists, so that nothing an earlier test stored can reach it.
        QZOVSettings::clear();
        serif = std::make_unique<QZOVffOTF>(QString::fromLatin1(kFreeSerif));
        tool = new QZOVffFuncCharBkg(item, scene.get(), scene.get());
        load(kDejaVuSans, 'a');
    }
    void TearDown() override
    {
        // The tool goes while the scene and both fonts are still there, since its background item
        // may belong to that scene and show a glyph of the serif font.
        delete tool;
        GlyphSceneTest::TearDown();
        serif.reset();
    }
    // The background shown: a glyph of a font, the offsets of one position.
    void show(QZOVffOTF *file, unsigned long code, int position = 0, int dx = 0, int dy = 0, int match = 0)
    {
        // Starts from the tool's current values, so whatever is not set below, such as the offsets
        // of the other positions, carries over from an earlier call.
        QZOVffFuncCharBkgParam p = tool->parameter();
        p.file = file;
        p.gid = int32_t(glyphOfCode(qPrintable(file->filePath()), code));
        p.emSize = fontEm(file, 0);
        p.match = match;
        p.position = position;
        p.show = 1;
        tool->setParameter(p);
        // Offsets given after the em, so that they are taken as they stand.
        p.xoff[position] = dx;
        p.yoff[position] = dy;
        tool->setParameter(p);
        tool->execute();
    }
    // Builds the event as Qt would deliver it: a move names no button of its own but reports the
    // right one as held, and a release names the right button with none held any more. The press
    // position goes along with each event, because a drag is measured from it.
    void mouse(QEvent::Type type, const QPointF &at, const QPointF &down, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QGraphicsSceneMouseEvent e(type);
        e.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::RightButton);
        e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::RightButton);
        e.setScenePos(at);
        e.setButtonDownScenePos(Qt::RightButton, down);
        e.setModifiers(mods);
        if (type == QEvent::GraphicsSceneMousePress)
            tool->mousePressEvent(&e);
        else if (type == QEvent::GraphicsSceneMouseMove)
            tool->mouseMoveEvent(&e);
        else
            tool->mouseReleaseEvent(&e);
        // A new QEvent starts out accepted, so this fails when the handler ignores the event.
        EXPECT_TRUE(e.isAccepted());
    }
    bool guideShown() const { return item->charSettings().guideFlags() & QZOVffFuncCharBkg::ShowGuideFlag; }
};

TEST_F(BkgToolTest, ShowingPlacesTheGlyphOnTheOriginAndHidingRemovesIt)
{
    EXPECT_EQ(tool->backgroundItem(), nullptr);
    EXPECT_FALSE(tool->swapAction()->isEnabled());
    show(serif.get(), 'a');
    // The loop below goes on using this pointer after further execute() calls, so a change of
    // reference has to move the existing item and not replace it.
    QZOVffCharacterItem *bg = tool->backgroundItem();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->scene(), scene.get());
    EXPECT_EQ(bg->zValue(), 1000);
    EXPECT_EQ(bg->gid(), glyphOfCode(kFreeSerif, 'a'));
    EXPECT_TRUE(guideShown());
    EXPECT_TRUE(tool->swapAction()->isEnabled());
    // Both origins at one scene point (within the unit the placement rounds
    // to): the background's left bearing lies on the edited glyph's.
    const QPointF fgOrigin = item->mapToScene(item->paintMapping().toDevice(QPointF(item->originX(), 0)));
    const QPointF bgOrigin = bg->mapToScene(bg->paintMapping().toDevice(QPointF(bg->originX(), 0)));
    // One scene unit is an em, so 1e-3 is one unit of the 1000-unit background font. Only x is
    // rounded to such units here; y has to agree almost exactly.
    EXPECT_NEAR(bgOrigin.x(), fgOrigin.x(), 1e-3);
    EXPECT_NEAR(bgOrigin.y(), fgOrigin.y(), 1e-9);

    // The other references line up their own values.
    const struct {
        int position;
        // Each value is in its own font's units, 2048 or 1000 to the em, so a pair can't be
        // compared directly. The loop maps both to the scene first. Position 1 lines up the
        // advances, 2 the left edges, 3 the right edges and 4 the middles of the boxes.
        double fg, bg;
    } refs[] = {{1, item->advanceX(), bg->advanceX()},
                {2, item->glyphMetrics().xMin, bg->glyphMetrics().xMin},
                {3, item->glyphMetrics().xMax, bg->glyphMetrics().xMax},
                {4, (item->glyphMetrics().xMin + item->glyphMetrics().xMax) / 2,
                 (bg->glyphMetrics().xMin + bg->glyphMetrics().xMax) / 2}};
    for (const auto &r : refs) {
        SCOPED_TRACE(r.position);
        QZOVffFuncCharBkgParam p = tool->parameter();
        p.position = r.position;
        tool->setParameter(p);
        tool->execute();
        const double fgAt = item->mapToScene(item->paintMapping().toDevice(QPointF(r.fg, 0))).x();
        const double bgAt = bg->mapToScene(bg->paintMapping().toDevice(QPointF(r.bg, 0))).x();
        EXPECT_NEAR(bgAt, fgAt, 1e-3);
    }

    QZOVffFuncCharBkgParam off = tool->parameter();
    off.show = 0;
    tool->setParameter(off);
    tool->execute();
    EXPECT_EQ(tool->backgroundItem(), nullptr);
    EXPECT_FALSE(tool->swapAction()->isEnabled());
    EXPECT_FALSE(guideShown());
}

TEST_F(BkgToolTest, ARightDragStoresTheOffsetOfThePositionOnly)
{
    // One scene unit is an em, y up; FreeSerif has 1000 units per em.
    const struct {
        int position;
        QPointF move;
        // With Shift the drag keeps only its longer direction: {30, 50} becomes {0, 50}, and
        // {0.06, -0.02} becomes {0.06, 0}.
        bool shift;
        // The glyph moves by whole background units: -0.0404 em is -40.4 units, rounded to -40, so
        // it lands at -0.040 and the stored offset matches the place on screen.
        QPointF moved; // scene units
        int dx, dy;    // background font units
    } cases[] = {{0, {120, 0}, false, {120, 0}, 120000, 0},
                 {0, {30, 50}, true, {0, 50}, 0, 50000},
                 {2, {-0.0404, 0.0102}, false, {-0.040, 0.010}, -40, 10},
                 {3, {0.06, -0.02}, true, {0.06, 0}, 60, 0},
                 {4, {0.01, -0.03}, true, {0, -0.03}, 0, -30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        // show() builds on the current parameters, so without this reset the offsets dragged in
        // one case would leak into the next.
        tool->setParameter(QZOVffFuncCharBkgParam());
        show(serif.get(), 'b', c.position);
        // Offsets left at another reference go when the drag ends.
        QZOVffFuncCharBkgParam p = tool->parameter();
        // The remainder wraps round the five positions, so the stray values never fall on the
        // dragged one: position 4 gets them at x 0 and y 1.
        p.xoff[(c.position + 1) % 5] = 77;
        p.yoff[(c.position + 2) % 5] = -9;
        tool->setParameter(p);
        QZOVffCharacterItem *bg = tool->backgroundItem();
        ASSERT_NE(bg, nullptr);
        const QPointF start = bg->pos(), down(300, 200);
        const Qt::KeyboardModifiers mods = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
        mouse(QEvent::GraphicsSceneMousePress, down, down);
        EXPECT_TRUE(tool->isDragging());
        // Two moves, half way and then all the way, both with the same press position. A tool that
        // added up the distances from the press would end at one and a half times the move.
        mouse(QEvent::GraphicsSceneMouseMove, down + c.move / 2, down, mods);
        mouse(QEvent::GraphicsSceneMouseMove, down + c.move, down, mods);
        mouse(QEvent::GraphicsSceneMouseRelease, down + c.move, down, mods);
        EXPECT_FALSE(tool->isDragging());
        EXPECT_NEAR(bg->pos().x() - start.x(), c.moved.x(), 1e-9);
        EXPECT_NEAR(bg->pos().y() - start.y(), c.moved.y(), 1e-9);
        for (int n = 0; n < 5; ++n) {
            EXPECT_EQ(tool->parameter().xoff[n], n == c.position ? c.dx : 0) << n;
            EXPECT_EQ(tool->parameter().yoff[n], n == c.position ? c.dy : 0) << n;
        }
    }
}

TEST_F(BkgToolTest, MatchingFollowsTheEditedGlyphByUnicode)
{
    auto sans = std::make_unique<QZOVffOTF>(QString::fromLatin1(kLiberation));
    // A character DejaVu Sans draws and Liberation Sans does not.
    unsigned long missing = 0;
    // Takes the first such symbol from U+2600 to U+26FF, so the code depends on the installed
    // fonts, and the expected warning is put together from it.
    for (unsigned long code = 0x2600; code < 0x2700 && !missing; ++code)
        if (glyphOfCode(kDejaVuSans, code) && !glyphOfCode(kLiberation, code))
            missing = code;
    ASSERT_NE(missing, 0u);
    show(sans.get(), 'a', 0, 0, 0, 1);
    EXPECT_EQ(tool->parameterState(), 3);
    const struct {
        unsigned long code;
        // The parameter holds -1 for no glyph, while the item holds the unsigned NoGlyph; the
        // checks below compare each in its own form.
        int shown; // -1 none
        QString warning;
    } cases[] = {
        {'g', int(glyphOfCode(kLiberation, 'g')), QString()},
        {missing, -1, QStringLiteral("[WARNING] Unicode %1 not mapped to any background glyph.").arg(missing)},
        {0, -1, QStringLiteral("[WARNING] No unicode mapped to foreground glyph 0.")},
        {'Q', int(glyphOfCode(kLiberation, 'Q')), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The whole list is compared below, so a warning left from the case before, or one given
        // twice, would fail.
        messages.lines.clear();
        item->beginUpdate();
        // Changing the edited glyph is all that happens here: the tool has to follow without
        // execute(). Code 0 picks glyph 0, which has no Unicode to match. The 'Q' case after the
        // two failures shows that matching recovers.
        item->setCharInfo(c.code ? glyphOfCode(kDejaVuSans, c.code) : 0);
        item->finishUpdate();
        ASSERT_NE(tool->backgroundItem(), nullptr);
        EXPECT_EQ(tool->parameter().gid, c.shown);
        EXPECT_EQ(tool->backgroundItem()->gid(), c.shown < 0 ? QZOVffCharacter::NoGlyph : uint32_t(c.shown));
        EXPECT_EQ(tool->swapAction()->isEnabled(), c.shown >= 0);
        EXPECT_EQ(messages.lines, c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
    }
    // The font closes while shown: the glyph shows nothing, nothing dangles.
    sans.reset();
    tool->execute();
    EXPECT_EQ(tool->parameter().file.data(), nullptr);
    ASSERT_NE(tool->backgroundItem(), nullptr);
    EXPECT_EQ(tool->backgroundItem()->fontNode(), nullptr);
    EXPECT_FALSE(tool->swapAction()->isEnabled());
    // Called directly, past the disabled action: with no font behind, the edited glyph has to stay
    // as it is.
    tool->swap();
    EXPECT_EQ(item->fontNode(), static_cast<QZOVffNode *>(font.get()));
}

TEST_F(BkgToolTest, TheSameGlyphShowsTheOutlineAsTheFontHoldsIt)
{
    // The edited glyph's first point moves 100 units right.
    EditTool edit(item, scene.get());
    edit.edit = [](QZOVOutline *o) {
        // The callback changes a clone and returns it, leaving the outline it was given untouched.
        // The range 0 to 0 includes both ends, so it selects just the first point.
        QZOVOutline *copy = o->clone();
        copy->selection().reset();
        copy->selection().setMode(QZOVOutlineSelection::Points);
        copy->selection().addRange(0, 0);
        copy->shiftSelected(QTransform::fromTranslate(100, 0), 0);
        return copy;
    };
    const int first = item->outline()->xArray()[0];
    const int count = item->outline()->pointCount();
    // Copied out before the edit, because the edit puts another outline in the item and pointers
    // into the old arrays can't be relied on afterwards.
    const std::vector<float> xs(item->outline()->xArray(), item->outline()->xArray() + count);
    const std::vector<float> ys(item->outline()->yArray(), item->outline()->yArray() + count);
    edit.execute();
    ASSERT_EQ(item->outline()->xArray()[0], first + 100);

    show(font.get(), 'a', 0, 0, 0, 1);
    QZOVffCharacterItem *bg = tool->backgroundItem();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->gid(), item->gid());
    EXPECT_TRUE(bg->glyphFlags() & QZOVffCharacter::FlagOriginalOutline);
    ASSERT_NE(bg->outline(), nullptr);
    // FreeType reads the file: the background is that outline.
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, kDejaVuSans, 0, &face), 0);
    // Without scaling FreeType reports font units, which can be compared directly with the
    // outline's own coordinates.
    ASSERT_EQ(FT_Load_Glyph(face, item->gid(), FT_LOAD_NO_SCALE), 0);
    // Read before the face is released, since the glyph slot and its points belong to the face.
    const long x0 = face->glyph->outline.points[0].x;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    EXPECT_EQ(first, x0);
    ASSERT_EQ(bg->outline()->pointCount(), count);
    EXPECT_EQ(std::vector<float>(bg->outline()->xArray(), bg->outline()->xArray() + count), xs);
    EXPECT_EQ(std::vector<float>(bg->outline()->yArray(), bg->outline()->yArray() + count), ys);
    // The edited glyph keeps its edit.
    EXPECT_EQ(item->outline()->xArray()[0], first + 100);
}

TEST_F(BkgToolTest, SwappingTwiceBringsTheFirstGlyphBack)
{
    const uint32_t fgGid = item->gid(), bgGid = glyphOfCode(kFreeSerif, 'a');
    show(serif.get(), 'a', 0, 37, -12);
    const QPointF fgShown = tool->backgroundItem()->pos();
    tool->swapAction()->trigger();
    EXPECT_EQ(tool->swapState(), QZOVffFuncCharBkg::SwapIdle);
    EXPECT_EQ(item->fontNode(), static_cast<QZOVffNode *>(serif.get()));
    EXPECT_EQ(item->gid(), bgGid);
    ASSERT_NE(tool->backgroundItem(), nullptr);
    EXPECT_EQ(tool->backgroundItem()->fontNode(), static_cast<QZOVffNode *>(font.get()));
    EXPECT_EQ(tool->backgroundItem()->gid(), fgGid);
    EXPECT_EQ(tool->parameter().emSize, 2048.0);
    // 37 and -12 units of a 1000-unit em in units of a 2048-unit em, the
    // other way round.
    EXPECT_EQ(tool->parameter().xoff[0], -76);
    EXPECT_EQ(tool->parameter().yoff[0], 25);
    EXPECT_EQ(tool->offsetsEm(), 2048.0);

    tool->swap();
    EXPECT_EQ(item->fontNode(), static_cast<QZOVffNode *>(font.get()));
    EXPECT_EQ(item->gid(), fgGid);
    EXPECT_EQ(tool->backgroundItem()->gid(), bgGid);
    EXPECT_EQ(tool->parameter().xoff[0], 37);
    EXPECT_EQ(tool->parameter().yoff[0], -12);
    EXPECT_NEAR(tool->backgroundItem()->pos().x(), fgShown.x(), 2e-3);
    EXPECT_NEAR(tool->backgroundItem()->pos().y(), fgShown.y(), 2e-3);

    // The glyph behind itself without an offset: nothing to swap.
    show(font.get(), 'a');
    QZOVffFuncCharBkgParam p = tool->parameter();
    // show() only clears the offset of the position it sets, so all five are cleared here.
    std::fill(std::begin(p.xoff), std::end(p.xoff), 0);
    std::fill(std::begin(p.yoff), std::end(p.yoff), 0);
    tool->setParameter(p);
    tool->swap();
    EXPECT_EQ(item->gid(), fgGid);
    EXPECT_EQ(tool->parameter().file.data(), font.get());
}

TEST_F(BkgToolTest, OffsetsAreStoredForA15000UnitEm)
{
    QZOVffOTF thousand(QString::fromLatin1(kFreeSerif));
    QZOVffFuncCharBkgParam p;
    p.file = &thousand;
    p.emSize = fontEm(&thousand, 0);
    ASSERT_EQ(p.emSize, 1000.0);
    // The em goes in by itself first, as in show(), so that the offsets set next count as units of
    // this em and are not rescaled.
    tool->setParameter(p);
    p.xoff[0] = 100;
    p.yoff[3] = -7;
    p.show = 1;
    p.match = 1;
    tool->setParameter(p);
    tool->exchangeSettings(true);
    // 100 units of a 1000-unit em are 100 * 15000 / 1000 = 1500 when stored, and -7 becomes -105.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/bkg/xoff0")).toInt(), 1500);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/bkg/yoff3")).toInt(), -105);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/bkg/flags")).toInt(), 0x18);

    // Read back: the flags word as stored, or as a user's file may hold it.
    const struct {
        // The low three bits hold the position, 0x08 is match and 0x10 is show. So 0x13 reads as
        // position 3, shown, not matching. Positions 5 and 7, in 0x1D and 0x07, are out of range
        // and become 0. Text that is no number leaves the values set just before the read.
        QVariant flags;
        int position, match, show;
    } cases[] = {{0x18, 0, 1, 1}, {0x13, 3, 0, 1}, {0x07, 0, 0, 0}, {0x1D, 0, 1, 1},
                 {QStringLiteral("much"), 0, 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags.toString().toStdString());
        QZOVffFuncCharBkgParam reset = tool->parameter();
        // Zeroed so that the 100 expected below can only come from the stored 1500.
        reset.xoff[0] = 0;
        reset.match = 1;
        reset.show = 1;
        reset.position = 0;
        tool->setParameter(reset);
        QZOVSettings::setValue(QStringLiteral("/function/bkg/flags"), c.flags);
        tool->exchangeSettings(false);
        EXPECT_EQ(tool->parameter().position, c.position);
        EXPECT_EQ(tool->parameter().match, c.match);
        EXPECT_EQ(tool->parameter().show, c.show);
        EXPECT_EQ(tool->parameter().xoff[0], 100);
        EXPECT_EQ(tool->parameter().yoff[3], -7);
    }
    // An offset that is no number leaves the one the tool has.
    QZOVSettings::setValue(QStringLiteral("/function/bkg/xoff0"), QStringLiteral("far"));
    QZOVffFuncCharBkgParam before = tool->parameter();
    // 12 differs both from the 100 read earlier and from the 0 a failed conversion gives, so
    // finding it again shows that the value was kept.
    before.xoff[0] = 12;
    tool->setParameter(before);
    tool->exchangeSettings(false);
    EXPECT_EQ(tool->parameter().xoff[0], 12);
    EXPECT_EQ(tool->parameter().yoff[3], -7);
}

// Under an X server (KYV_SHOT_DIR set), DejaVu Sans "a" behind FreeSerif "a"
// in a glyph editor window, moved a little to the right, and then swapped.
TEST_F(BkgToolTest, ScreenshotOfABackgroundGlyph)
{
    const QString dir = qEnvironmentVariable("KYV_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no screen to look at";
    auto sans = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    OpenFiles files;
    files.files = {serif.get(), sans.get()};
    // Only the address is registered, so the object has to stay alive until the instance is set
    // back to null at the end. The inner block destroys the window before that.
    QZOVViewerServices::setInstance(&files);
    {
        auto window = std::make_unique<QZOVffCharacterMainWindow>();
        auto *bkg = new QZOVffFuncCharBkg(window->characterItem(), window->characterScene());
        window->resize(900, 700);
        window->move(0, 0);
        window->characterScene()->editor()->installActions(window.get(), false);
        window->setFontInfo(serif.get());
        window->setCharInfo(glyphOfCode(kFreeSerif, 'a'));
        bkg->action()->setChecked(true);
        QZOVffFuncCharBkgParam p = bkg->parameter();
        p.file = sans.get();
        p.gid = int32_t(glyphOfCode(kDejaVuSans, 'a'));
        p.emSize = 2048;
        p.show = 1;
        p.showFlags = 0x2 | QZOVffCharBkgParamWidget::kBackgroundFlag;
        bkg->setParameter(p);
        // Set in a second call, after the em: 150 of 2048 units move the background about 0.07 em
        // to the right.
        p.xoff[0] = 150;
        bkg->setParameter(p);
        bkg->execute();
        window->show();
        // Lets the window be shown and painted before the picture is taken; QProcess::execute()
        // blocks, so nothing is repainted while the command runs.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        ASSERT_NE(bkg->backgroundItem(), nullptr);
        EXPECT_EQ(QProcess::execute(QStringLiteral("import"), {"-window", "root", dir + "/background-glyph.png"}), 0);
        // Swapped, the two glyphs keep their places on the screen.
        bkg->swapAction()->trigger();
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(window->characterItem()->fontNode(), static_cast<QZOVffNode *>(sans.get()));
        EXPECT_EQ(QProcess::execute(QStringLiteral("import"), {"-window", "root", dir + "/background-swapped.png"}), 0);
    }
    QZOVViewerServices::setInstance(nullptr);
}

// The dialog needs no font, scene or tool, so the plain widget fixture is enough.
struct ImportDialogTest : WidgetTest {};

TEST_F(ImportDialogTest, TheAnswerSaysWhoseMetricsTheGlyphKeeps)
{
    const struct {
        bool keepOriginal;
        bool accept;
        // Cancel gives 0 whichever metrics are chosen. Ok gives 2 for the imported metrics, which
        // are preselected, and 1 for the original ones.
        int answer;
    } cases[] = {{false, false, 0}, {false, true, 2}, {true, true, 1}, {true, false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        QString title;
        // Queued before the dialog opens, because execCharImportDialog() blocks in the dialog's
        // own event loop. The timer fires inside that loop, while the locals captured by reference
        // are still alive.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QZOVCharImportDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Copied out while the dialog is open, to be checked after it has closed.
            title = dialog->windowTitle();
            EXPECT_TRUE(dialog->ui()->m_use_imported_metrics_radio_button->isChecked());
            if (c.keepOriginal)
                dialog->ui()->m_keep_original_metrics_radio_button->click();
            QDialogButtonBox *box = dialog->ui()->m_button_box;
            // This click closes the dialog and lets the blocked call below return its answer.
            box->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        EXPECT_EQ(execCharImportDialog(), c.answer);
        EXPECT_EQ(title, QStringLiteral("Character Import Dialog"));
    }
}

} // namespace
