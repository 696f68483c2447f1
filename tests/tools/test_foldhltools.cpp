// The mirror-and-fold, hidden-lines and sense-of-rotation tools as the
// glyph editor runs them: what each does to a real glyph, its undo step,
// its messages, and the frame's rules for executing and activating a tool.
#include "glyphfixtures.h"
#include "qzovfffoldhltools.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"
#include "rwbconvert.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>

namespace {

struct OutlineToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    void selectAll(int mode = QZOVOutlineSelection::Glyph)
    {
        QZOVOutline *o = item->outline();
        o->setSelection(QZOVOutlineSelection(0, uint32_t(o->pointCount() - 1), mode));
    }
    // The sense of rotation of each contour, by the sign of its area over
    // its points (+1 counter-clockwise).
    std::vector<int> senses()
    {
        std::vector<int> out;
        const QZOVOutline *o = item->outline();
        for (int c = 0; c < o->contourCount(); ++c) {
            int first = 0, last = 0;
            o->contourRange(c, &first, &last);
            double a = 0;
            for (int i = first; i <= last; ++i) {
                const int j = i == last ? first : i + 1;
                a += double(o->xArray()[i]) * o->yArray()[j] - double(o->xArray()[j]) * o->yArray()[i];
            }
            out.push_back(a > 0 ? 1 : -1);
        }
        return out;
    }
};

} // namespace

TEST_F(OutlineToolTest, FoldStepsAreNamedAfterTheirModeAndRefusedOnCurvesOfTheFont)
{
    load(kDejaVuSans, 'R');
    QZOVffFuncCharFold tool(item, scene.get());
    struct Case {
        int mode;
        const char *label;
        int executable;
    };
    for (const Case &c : {Case{0, "Mirror and Fold", 0}, Case{1, "mirror left / right", 1},
                          Case{9, "fold quadrant II", 9}, Case{12, "Mirror and Fold", 0}}) {
        tool.setParameter(c.mode);
        EXPECT_EQ(tool.undoLabel(), QString::fromLatin1(c.label)) << c.mode;
        selectAll(QZOVOutlineSelection::Contours);
        EXPECT_EQ(tool.executableState(), c.executable) << c.mode;
    }

    // Mirror left / right: every point goes to the other side of the box,
    // one step.
    tool.setParameter(1);
    selectAll(QZOVOutlineSelection::Contours);
    const float xmin = item->outline()->xMin(), xmax = item->outline()->xMax();
    const float x0 = item->outline()->xArray()[0];
    tool.execute();
    EXPECT_EQ(undos(), 1);
    EXPECT_NEAR(item->outline()->xArray()[0], xmin + xmax - x0, 0.5);
    EXPECT_EQ(messages.errors(), 0);

    // A fold works on the program's own contour format only: on the font's
    // quadratics it says so, and the glyph and its steps stay.
    tool.setParameter(5);
    RecordCopy before(record());
    selectAll(QZOVOutlineSelection::Contours);
    tool.execute();
    EXPECT_EQ(messages.lines.filter(QStringLiteral("[ERROR] rwb_mirror_or_fold() failed with error code 112."))
                  .size(),
              1);
    EXPECT_EQ(rwb_compare(item->outline()->rwbCharacter(), before.rec, 0), 0);
    EXPECT_EQ(undos(), 1);
}

TEST_F(OutlineToolTest, HiddenLinesUnitesTheSelectedContoursOfACopy)
{
    load(kDejaVuSans, 0x01A1); // o with horn: the horn overlaps the bowl
    QZOVffFuncCharHl tool(item, scene.get());
    const int contours = item->outline()->contourCount();
    ASSERT_EQ(contours, 3);
    // Nothing selected: nothing done, no step.
    item->outline()->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Contours));
    tool.execute();
    EXPECT_EQ(undos(), 0);
    EXPECT_EQ(item->outline()->contourCount(), contours);

    selectAll();
    tool.execute();
    EXPECT_EQ(undos(), 1);
    EXPECT_EQ(item->outline()->contourCount(), 2);
    EXPECT_FALSE(item->outline()->selection().hasItems());
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
    // The outer contour and the hole run against each other.
    const std::vector<int> s = senses();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], -s[1]);
    tool.undo();
    EXPECT_EQ(item->outline()->contourCount(), contours);
}

TEST_F(OutlineToolTest, SenseOfRotationSetsTheSelectedContours)
{
    load(kDejaVuSans, 'o');
    QZOVffFuncCharSenseOfRotation tool(item, scene.get());
    const std::vector<int> start = senses();
    ASSERT_EQ(start.size(), 2u);
    ASSERT_EQ(start[0], -start[1]);
    struct Case {
        int mode;
        std::vector<int> want; // from the glyph as the font has it
    };
    // Which contour is the bowl and which the counter.
    int first = 0, last = 0;
    item->outline()->contourRange(0, &first, &last);
    const bool outerFirst = *std::min_element(item->outline()->xArray() + first, item->outline()->xArray() + last + 1)
                            == item->outline()->xMin();
    const std::vector<int> rightBlack = outerFirst ? std::vector<int>{-1, 1} : std::vector<int>{1, -1};
    const Case cases[] = {
        {0, {-start[0], -start[1]}},            // reverse both
        {1, {-1, -1}},                          // clockwise
        {2, {1, 1}},                            // counter-clockwise
        {3, rightBlack},                        // right black: the bowl clockwise, the counter not
        {4, {-rightBlack[0], -rightBlack[1]}}, // left black
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        tool.setParameter(c.mode);
        selectAll(QZOVOutlineSelection::Contours);
        tool.execute();
        EXPECT_EQ(senses(), c.want);
        tool.undo();
        EXPECT_EQ(senses(), start);
    }
    // Nothing selected: no step and no message.
    tool.setParameter(1);
    item->outline()->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Contours));
    tool.execute();
    EXPECT_EQ(undos(), 0);
    EXPECT_EQ(messages.errors(), 0);
    EXPECT_EQ(tool.executableState(), 0);
}

TEST_F(OutlineToolTest, TheFrameActivatesExecutesAndTellsOnce)
{
    load(kDejaVuSans, 'o');
    QZOVffFuncCharSenseOfRotation tool(item, scene.get());
    // Switched on at point level, the outline moves to the tool's lowest level.
    item->outline()->setSelection(QZOVOutlineSelection(0, 3, QZOVOutlineSelection::Points));
    tool.action()->setChecked(true);
    EXPECT_EQ(tool.selectionMode(), int(QZOVOutlineSelection::Contours));

    QSignalSpy told(&tool, &QZOVffFuncCharSenseOfRotation::parameterChanged);
    QSignalSpy executable(&tool, &QZOVffFuncCharSenseOfRotation::executableChanged);
    tool.setParameter(2);
    tool.setParameter(2);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(executable.size(), 0); // 0 and 2 are both executable
    tool.setParameter(9);
    EXPECT_EQ(executable.size(), 1);

    // A right-button release runs an executable tool only.
    auto release = [&](Qt::MouseButton button) {
        QGraphicsSceneMouseEvent ev(QEvent::GraphicsSceneMouseRelease);
        ev.setButton(button);
        tool.mouseReleaseEvent(&ev);
        return ev.isAccepted();
    };
    selectAll(QZOVOutlineSelection::Contours);
    EXPECT_FALSE(release(Qt::RightButton)); // mode 9 is no mode
    tool.setParameter(0);
    EXPECT_FALSE(release(Qt::LeftButton));
    EXPECT_EQ(undos(), 0);
    EXPECT_TRUE(release(Qt::RightButton));
    EXPECT_EQ(undos(), 1);
}

// A glyph in the program's own contour format, folded left to right in a
// window, as a user with such an outline does it. KYV_TOOL_SHOTS=folder
// keeps pictures of the window before and after.
TEST_F(OutlineToolTest, AContourOutlineFoldsInTheWindow)
{
    QZOVffCharacterMainWindow window;
    window.resize(900, 700);
    auto *glyph = window.characterItem();
    QZOVffFuncCharFold tool(glyph, window.characterScene());
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kFreeSerif));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kFreeSerif, 'R'));
    window.show();
    QCoreApplication::processEvents();
    // At a pixel size of its own the glyph no longer follows the font on
    // every change of the view, so the outline set here stays.
    const int em = int(font->unitsPerEm(0));
    glyph->beginUpdate();
    glyph->setPixelSize(em, em);
    glyph->finishUpdate();
    // The font's cubic 'R' as contour points.
    RwbCharacter *rec = rwb_clone(glyph->outline()->rwbCharacter());
    ASSERT_EQ(rwb_convert(rec, glyph->outline()->unitSize(), RWB_FORMAT_ZR), 0);
    QZOVOutline *contours = QZOVOutline::fromRecord(rec);
    rwb_delete(&rec);
    ASSERT_NE(contours, nullptr);
    glyph->beginUpdate();
    glyph->setOutline(contours);
    glyph->finishUpdate();
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    auto shoot = [&](const char *name) {
        QCoreApplication::processEvents();
        if (!shots.isEmpty())
            window.grab().save(shots + QLatin1Char('/') + QLatin1String(name));
    };
    shoot("fold-before.png");
    ASSERT_EQ(glyph->outline(), contours);
    const double xmin = contours->xMin(), xmax = contours->xMax();

    tool.action()->setChecked(true);
    tool.setParameter(5);
    contours->setSelection(
        QZOVOutlineSelection(0, uint32_t(contours->pointCount() - 1), QZOVOutlineSelection::Contours));
    tool.execute();
    shoot("fold-after.png");
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
    // Left half kept and mirrored: the right edge is the left edge's image.
    const double centre = std::round((xmin + xmax) / 2);
    EXPECT_NEAR(glyph->outline()->xMin(), xmin, 1.0);
    EXPECT_NEAR(glyph->outline()->xMax(), 2 * centre - xmin, 1.0);
}
