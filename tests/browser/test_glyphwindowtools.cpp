// The scale, rotate and affine tool in the program's glyph editor, behind
// the functions registered before it: a drag on its frame reaches it, and a
// right click applies the matrix as one step.
#include "pivracharactermainwindow.h"
#include "appfixture.h"
#include "qzovaffinetemplate.h"
#include "qzovffaffinetransformtool.h"
#include "qzovffcharacteritem.h"
#include "qzovffotf.h"
#include "qzovglyphundostore.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsView>
#include <QTest>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Asks FreeType itself for the glyph index, so the test does not lean on the program's own
// character lookup. The result is 0, the missing glyph, when the library or the face cannot be
// opened and also when the font lacks the character.
unsigned glyphOf(const char *path, unsigned long code)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    unsigned gid = 0;
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path, 0, &face) == 0) {
        gid = FT_Get_Char_Index(face, code);
        FT_Done_Face(face);
    }
    // The library is null if its start failed. A face that was opened has already been closed
    // above, as it must be before its library goes.
    if (lib)
        FT_Done_FreeType(lib);
    return gid;
}

struct GlyphWindowToolsTest : WidgetTest {};

} // namespace

TEST_F(GlyphWindowToolsTest, TheFrameIsDraggedAndAppliedInTheGlyphEditor)
{
    const char *path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    QZOVffOTF font(QString::fromLatin1(path));
    PivraCharacterMainWindow window;
    window.resize(1000, 760);
    window.setFontInfo(&font);
    window.setCharInfo(glyphOf(path, 'o'));
    window.show();
    QCoreApplication::processEvents();
    QZOVffFuncCharAffineTransform *tool = nullptr;
    for (QZOVEditorFunction *f : window.characterScene()->editor()->functions())
        if (auto *t = qobject_cast<QZOVffFuncCharAffineTransform *>(f))
            tool = t;
    ASSERT_NE(tool, nullptr);
    QZOVffCharacterItem *glyph = window.characterItem();
    QZOVOutline *o = glyph->outline();
    ASSERT_NE(o, nullptr);
    glyph->beginUpdate();
    // Runs from point 0 to the last point at contour level, which selects the whole outline. The
    // glyph needs at least one point: with none, the subtraction would wrap to the largest
    // uint32_t.
    o->setSelection(QZOVOutlineSelection(0, uint32_t(o->pointCount() - 1), QZOVOutlineSelection::Contours));
    glyph->finishUpdate();
    QGraphicsView *view = window.characterScene()->views().first();
    struct Case {
        QAction *action;
        double pu, pv; // press, as fractions of the frame from its smaller x and y
        int handle;
    };
    for (const Case &c : {Case{tool->scaleAction(), 0.95, 0.5, 5}, Case{tool->rotateAction(), 0.8, 0.5, 9},
                          Case{tool->affineAction(), 0.5, 0.5, 10}}) {
        SCOPED_TRACE(c.handle);
        c.action->trigger();
        ASSERT_NE(tool->affineTemplate(), nullptr);
        // Taken before the drag and used again for the right click at its centre. With a frame 200
        // wide and 100 high, the scale row presses 190 from the smaller x and 50 from the smaller
        // y.
        const QRectF r = tool->affineTemplate()->frame();
        const QPoint from = view->mapFromScene(QPointF(r.left() + c.pu * r.width(), r.top() + c.pv * r.height()));
        const QPoint to = from + QPoint(-40, -30);
        // The events go to the viewport, where a graphics view takes its mouse input and whose
        // coordinates mapFromScene() returns.
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        EXPECT_EQ(tool->affineTemplate()->handle(), c.handle);
        QTest::mouseMove(view->viewport(), to);
        // Checked while the button is still down, so the move alone must have changed the matrix.
        EXPECT_FALSE(tool->matrix().isIdentity());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        // A right click applies and resets.
        const int steps = window.characterScene()->editor()->undoStore()->versionCount(glyph->gid());
        // The count was read after the drag, so the one added version has to come from this click.
        // Nothing is undone between the cases, which is why the count is compared with the
        // previous one and not with a fixed number.
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, view->mapFromScene(r.center()));
        EXPECT_EQ(window.characterScene()->editor()->undoStore()->versionCount(glyph->gid()), steps + 1);
        EXPECT_TRUE(tool->matrix().isIdentity());
    }
}
