// The node dock and the glyph editor's point list in it: no comment column
// whatever node it shows, and the points of the shown glyph as FreeType
// reads them.
#include "cellfixtures.h"
#include "pivracharactermainwindow.h"
#include "qzoveditor.h"
#include "qzovffcharacterfunction.h"
#include "qzovffcharacteritem.h"
#include "qzovffdockwidget.h"
#include "qzovfffuncpointlist.h"
#include "qzovfflabel.h"
#include "qzovfflist.h"
#include "qzovoutline.h"
#include "qzovffwidget.h"
#include "qzovffxnode.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTransform>

#include <memory>

namespace {

// Visible labels of a kind in the widget and every table nested in it.
int visibleLabels(const QWidget &w, int kind)
{
    // A label counts as visible only while its window and its parents are shown, so the widget
    // must have been shown before this is called.
    int n = 0;
    for (QZOVffLabel *l : w.findChildren<QZOVffLabel *>())
        if (l->isVisible() && l->kind() == kind)
            ++n;
    return n;
}

QStringList headerTitles(const QWidget &w)
{
    QStringList titles;
    // Titles are gathered in the order the labels are found, and callers compare whole lists, so a
    // heading that is missing, repeated or out of place shows up as a difference.
    for (QZOVffLabel *l : w.findChildren<QZOVffLabel *>())
        if (l->isVisible() && l->kind() == QZOVffLabel::Header)
            titles << l->text();
    return titles;
}

struct Points {
    // Stays -1 when the font cannot be opened or the glyph is not a plain outline, while a glyph
    // without points gives 0. The point list test treats both as no list to expect.
    int count = -1;
    long x0 = 0, y0 = 0;
};

// FreeType's unscaled points of a glyph: their number and the first one.
Points freeTypePoints(const QString &path, unsigned gid, unsigned *glyphOfO)
{
    Points out;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // The short circuit opens the face only with a working library. If opening fails, the block is
    // skipped and just the library is released below.
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face) == 0) {
        // Filled before the glyph is loaded, so the index is delivered whatever happens to gid.
        // Callers that don't need it pass null.
        if (glyphOfO)
            *glyphOfO = FT_Get_Char_Index(face, 'o');
        // Without scaling the coordinates stay in font units and can be compared with the stored
        // numbers. Without recursion a composite glyph is not resolved into an outline, so it
        // fails the format check and the count remains -1.
        if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_RECURSE) == 0
            && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            const FT_Outline &o = face->glyph->outline;
            out.count = o.n_points;
            // The first point is read only if there is one; the space glyph has none.
            if (o.n_points > 0)
                out = {o.n_points, o.points[0].x, o.points[0].y};
        }
        FT_Done_Face(face);
    }
    if (lib)
        FT_Done_FreeType(lib);
    return out;
}

struct NodeDockTest : FontTest {};

// Moves the glyph's first point, as the shift tool does.
class FirstPointShift : public QZOVffCharacterFunction
{
public:
    using QZOVffCharacterFunction::QZOVffCharacterFunction;
    // Horizontal distance in font units, to be set before execute().
    double dx = 0;
    QZOVOutline *editOutline(QZOVOutline *o) override
    {
        // The outline passed in stays as it was: the change is made on a clone, which is handed
        // back as the edited version.
        QZOVOutline *copy = o->clone();
        copy->selection().reset();
        copy->selection().setMode(QZOVOutlineSelection::Points);
        // The range includes both ends, so 0 to 0 selects just the first point.
        copy->selection().addRange(0, 0);
        copy->shiftSelected(QTransform::fromTranslate(dx, 0), 0);
        return copy;
    }
};

long firstX(QZOVffDockWidget *dock)
{
    // Selecting item 0 moves the list's current item, and child() then reads the fields of that
    // item. The value -99999 stands for no list, no first item or no "xoff" field.
    auto *list = qobject_cast<QZOVffList *>(dock->nodeWidget()->currentXNode().node());
    if (!list || !list->selectItem(0) || !list->child("xoff"))
        return -99999;
    return QZOVffXNode(list->child("xoff")).valueText().trimmed().toLong();
}

} // namespace

TEST_F(NodeDockTest, TheDockShowsNoCommentColumnWhateverTheNodeIs)
{
    struct Case {
        const char *path;
        int depth; // levels squeezed in, so nested tables show too
    } cases[] = {
        {"/OTF/head/Struct", 0},
        {"/OTF/TDEntry", 0},
        {"/OTF/glyf/List#36/glyphData/Points", 0},
        {"/OTF/head", 1},
    };
    QMainWindow window;
    auto *dock = new QZOVffDockWidget(QStringLiteral("Nodes"), &window);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.resize(1200, 700);
    window.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        QZOVffNode *shown = node(c.path);
        ASSERT_NE(shown, nullptr);
        QZOVffWidget plain;
        plain.resize(1200, 600);
        plain.show();
        plain.showNode(QZOVffXNode(shown), 0, c.depth, 100, 1000);
        // Guards the check on the dock: if the plain tree had no comment column either, finding
        // none in the dock would prove nothing.
        ASSERT_GT(visibleLabels(plain, QZOVffLabel::Comment), 0) << "the plain tree has the column";
        // At depth 0 the node goes in through the dock itself. The nested case calls the dock's
        // tree directly with the same arguments as the plain one, so there the column has to be
        // left out by the tree and not just by setNode().
        if (c.depth == 0)
            dock->setNode(shown);
        else
            dock->nodeWidget()->showNode(QZOVffXNode(shown), 0, c.depth, 100, 1000);
        QZOVffWidget *tree = dock->nodeWidget();
        EXPECT_EQ(visibleLabels(*tree, QZOVffLabel::Comment), 0);
        // Only the comment's heading is gone: every other one stays.
        QStringList withoutComments = headerTitles(plain);
        // Nested tables can repeat the heading, so each occurrence is removed before the lists are
        // compared.
        withoutComments.removeAll(QStringLiteral("Comment"));
        EXPECT_EQ(headerTitles(*tree), withoutComments);
        // The column must give up its width too, not merely hide its labels.
        EXPECT_LT(tree->contentWidth(), plain.contentWidth());
    }
    dock->setNode(nullptr);
    EXPECT_FALSE(dock->nodeWidget()->currentXNode().isValid());
    EXPECT_EQ(visibleLabels(*dock->nodeWidget(), QZOVffLabel::Comment), 0);

    // It docks at the sides only and keeps its one class.
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    EXPECT_FALSE(dock->isAreaAllowed(Qt::TopDockWidgetArea));
    EXPECT_FALSE(dock->isAreaAllowed(Qt::BottomDockWidgetArea));
    EXPECT_STREQ(dock->metaObject()->className(), "QZOVffDockWidget");
    EXPECT_EQ(dock->widget()->parent(), dock);
}

TEST_F(NodeDockTest, ThePointListDockFollowsTheGlyphOfTheEditor)
{
    PivraCharacterMainWindow window;
    window.setFontInfo(file.get());
    window.resize(1200, 800);
    window.show();
    unsigned o = 0;
    // Called just for the glyph index of 'o'; the points of glyph 0 are ignored. FreeType returns
    // index 0 for a character the font lacks, hence the check that follows.
    freeTypePoints(file->filePath(), 0, &o);
    ASSERT_GT(o, 0u);
    QZOVffDockWidget *dock = window.findChild<QZOVffDockWidget *>();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Point List"));
    EXPECT_TRUE(dock->objectName().startsWith(QStringLiteral("Point List.")));
    EXPECT_EQ(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    // A tab behind the one the editor opened with, which stays in front.
    QDockWidget *front = nullptr;
    // A dock hidden behind another tab has an empty visible region, which tells the front tab from
    // the rest.
    for (QDockWidget *other : window.tabifiedDockWidgets(dock))
        if (!other->visibleRegion().isEmpty())
            front = other;
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->windowTitle(), QStringLiteral("Tools"));
    EXPECT_TRUE(dock->visibleRegion().isEmpty());
    // Its entry in View > Dock Widgets shows it again after a close.
    QAction *entry = nullptr;
    // The entry is matched by the action object and not by its text, so it has to be the dock's
    // own toggle action.
    for (QMenu *m : window.menuBar()->findChildren<QMenu *>())
        for (QAction *a : m->actions())
            if (a == dock->toggleViewAction())
                entry = a;
    ASSERT_NE(entry, nullptr);

    // A simple glyph, another, the space without points, then the first again.
    struct Case {
        // Ending on the first glyph again tests the way back from an empty list and leaves that
        // glyph shown for the edit after the loop.
        unsigned gid;
    } cases[] = {{o}, {36}, {3}, {o}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gid);
        window.setCharInfo(c.gid);
        ASSERT_EQ(window.characterItem()->gid(), c.gid);
        const Points expected = freeTypePoints(file->filePath(), c.gid, nullptr);
        const QZOVffXNode &shown = dock->nodeWidget()->currentXNode();
        auto *list = qobject_cast<QZOVffList *>(shown.node());
        // With no points to show, the dock's node must not be a list at all.
        if (expected.count <= 0) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(int(list->count()), expected.count);
        ASSERT_TRUE(list->selectItem(0));
        EXPECT_EQ(list->child("xoff") ? QZOVffXNode(list->child("xoff")).valueText().trimmed().toLong() : -1,
                  expected.x0);
        EXPECT_EQ(list->child("yoff") ? QZOVffXNode(list->child("yoff")).valueText().trimmed().toLong() : -1,
                  expected.y0);
        EXPECT_EQ(visibleLabels(*dock->nodeWidget(), QZOVffLabel::Comment), 0);
    }
    // A saved edit shows in the list.
    FirstPointShift shift(window.characterItem(), window.characterScene());
    shift.setUndoLabel(QStringLiteral("shift"));
    shift.dx = 50;
    // Read before the edit, since the dock follows the glyph and would give the new value
    // afterwards.
    const long before = firstX(dock);
    shift.execute();
    // FreeType reads the file on disk, so the edit has to be stored first. With dx at 50, a first
    // x of 100 would have to become 150 both there and in the dock.
    file->storeChildren();
    ASSERT_EQ(file->lastSaveStatus(), 0);
    EXPECT_EQ(freeTypePoints(file->filePath(), o, nullptr).x0, before + 50);
    EXPECT_EQ(firstX(dock), before + 50);

    dock->close();
    EXPECT_FALSE(dock->isVisible());
    entry->trigger();
    EXPECT_TRUE(dock->isVisible());
    // Triggering the entry brings back the same dock and must not create a second one.
    EXPECT_EQ(window.findChildren<QZOVffDockWidget *>().size(), 1);
}
