/*
 * Drives the side by side character viewer over real font files and checks its lines, code sets,
 * labels, context menu and scroll position. A test that needs fonts hands them to the services
 * through the fixture first, then builds the tool, and works on the tool's function from there. A
 * row is a line's fixed number in the order of opening, while a position counts the visible lines
 * from the left, so hiding and moving change positions but not rows. FreeType gives the expected
 * glyphs.
 */
#include "viewerfixtures.h"
#include "qzovffcharcomptool.h"
#include "qzovffcharacteritem.h"
#include "qzovffotf.h"
#include "qzovfftextview.h"
#include "qzovvalidator.h"
#include "realfonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Gives the reference glyph, found by FreeType alone. The result is 0 both when the font does not
// open and when it has no glyph for the code, and of a collection only the first member is asked.
unsigned freeTypeGlyph(const char *path, unsigned long code)
{
    FT_Face face = nullptr;
    unsigned gid = 0;
    if (FT_New_Face(processFreeTypeLibrary(), path, 0, &face) == 0) {
        gid = FT_Get_Char_Index(face, code);
        FT_Done_Face(face);
    }
    return gid;
}

// Owns the open fonts, while the services get only plain pointers to them. A test's tool is a
// local variable, so it is gone before TearDown empties the services.
struct CharComp : ViewerTest {
    std::vector<std::unique_ptr<QZOVffOTF>> fonts;
    // The order of the paths sets the order of the lines, and a collection adds one line for each
    // member. Fonts pile up in the vector, so an index into it matches the argument's place only
    // for the first call in a test.
    void open(std::initializer_list<const char *> paths)
    {
        QList<QZOVffFile *> files;
        for (const char *p : paths) {
            fonts.push_back(std::make_unique<QZOVffOTF>(QString::fromLatin1(p), 1));
            files << fonts.back().get();
        }
        services.setFiles(files);
    }
    void TearDown() override
    {
        // The services must let go of the pointers before the fonts behind them are destroyed.
        services.setFiles({});
        fonts.clear();
        ViewerTest::TearDown();
    }
};

QStringList actionTexts(QMenu *menu, QList<bool> *enabled)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        out << a->text();
        enabled->append(a->isEnabled());
    }
    return out;
}

// No fonts are opened here: the list of codes is empty, so the scroll bar has the single value 0,
// the current code is -1, and the combo holds just its two fixed entries.
TEST_F(CharComp, WithoutOpenFilesEverythingIsEmpty)
{
    QZOVffCharCompTool tool;
    QZOVffCharCompFunction *f = tool.function();
    EXPECT_EQ(f->lineCount(), 0);
    for (const QString &text : {QZOVffCharCompFunction::anyFontText(), QZOVffCharCompFunction::allFontsText(),
                                QZOVffCharCompFunction::oneFontText().arg(QStringLiteral("x.ttf"))})
        EXPECT_FALSE(f->codeSetOfText(text).hasItems()) << text.toStdString();
    EXPECT_EQ(tool.m_gid_scroll->minimum(), 0);
    EXPECT_EQ(tool.m_gid_scroll->maximum(), 0);
    EXPECT_EQ(f->currentCode(), -1);
    EXPECT_EQ(tool.m_code_edit->text(), QStringLiteral("none"));
    EXPECT_EQ(tool.m_codeset_combo->count(), 2);
}

TEST_F(CharComp, HidingLinesWidensTheStepAndNarrowsTheCodeSets)
{
    open({kDejaVuSans, kLiberationMono, kFreeSerif});
    QZOVffCharCompTool tool;
    QZOVffCharCompFunction *f = tool.function();
    ASSERT_EQ(f->lineCount(), 3);
    // The cases build on each other: nothing hidden, then row 0, then row 2 as well, which leaves
    // row 1 alone. The step is 3.6 shared among the visible lines: 3.6 / 3 = 1.2, 3.6 / 2 = 1.8
    // and 3.6 / 1 = 3.6.
    struct Case {
        int hideRow;
        int visible;
        double step;
    } cases[] = {{-1, 3, 1.2}, {0, 2, 1.8}, {2, 1, 3.6}};
    for (const Case &c : cases) {
        if (c.hideRow >= 0)
            f->hideLine(c.hideRow);
        EXPECT_EQ(f->visibleCount(), c.visible);
        EXPECT_DOUBLE_EQ(f->glyphStep(), c.step);
        // "all fonts" is the intersection over the visible lines, whatever row is leftmost.
        ZOVIndexSelection expected = f->lineCodes(f->rowAtPosition(0));
        for (int p = 1; p < c.visible; ++p)
            expected = ZOVIndexSelection::intersected(expected, f->lineCodes(f->rowAtPosition(p)));
        EXPECT_TRUE(f->codeSetOfText(QZOVffCharCompFunction::allFontsText()).isEqual(expected)) << c.visible;
        // One entry per visible font after the two fixed ones.
        EXPECT_EQ(tool.m_codeset_combo->count(), 2 + c.visible);
    }
    // The only visible font has no other font to be unmapped in.
    const int row = f->rowAtPosition(0);
    ASSERT_EQ(row, 1);
    const QString label = QZOVffCharCompFunction::fontLabel(fonts[1].get(), 0);
    EXPECT_EQ(label, QStringLiteral("LiberationMono-Regular.ttf"));
    EXPECT_FALSE(f->codeSetOfText(QZOVffCharCompFunction::oneFontText().arg(label)).hasItems());
    // Both hidden lines come back to the left of row 1, so the order is now 0, 2, 1 and differs
    // from the order of opening.
    f->showHiddenLines(1);
    EXPECT_EQ(f->rowAtPosition(0), 0);
    EXPECT_EQ(f->rowAtPosition(1), 2);
    EXPECT_EQ(f->rowAtPosition(2), 1);
    // Codes of DejaVu Sans that LiberationMono or FreeSerif lacks include the snowman.
    const QString dejavu = QZOVffCharCompFunction::fontLabel(fonts[0].get(), 0);
    const ZOVIndexSelection only = f->codeSetOfText(QZOVffCharCompFunction::oneFontText().arg(dejavu));
    EXPECT_TRUE(only.contains(0x2603));
    EXPECT_FALSE(only.contains(0x41));
}

// The wheel over the glyphs walks the codes as the scroll bar beside them does.
TEST_F(CharComp, TheWheelOverTheGlyphsWalksTheCodes)
{
    // The distance of a wheel notch is an application setting, so it is fixed here: 3 steps take
    // the bar from 10 to 13.
    QApplication::setWheelScrollLines(3);
    open({kDejaVuSans, kFreeSerif});
    QZOVffCharCompTool tool;
    tool.resize(700, 400);
    tool.show();
    QCoreApplication::processEvents();
    QZOVffCharCompFunction *f = tool.function();
    tool.m_gid_scroll->setValue(10);
    const int64_t before = f->currentCode();
    QWidget *view = tool.m_text_view->viewport();
    EXPECT_TRUE(turnWheel(view, -120));
    EXPECT_EQ(tool.m_gid_scroll->value(), 13);
    EXPECT_NE(f->currentCode(), before);
    EXPECT_TRUE(turnWheel(view, 120, Qt::ShiftModifier));
    // With Shift a notch goes back by a whole page and stops at 0: a page of 5 would give 8, a
    // page of 20 would give 0.
    EXPECT_EQ(tool.m_gid_scroll->value(), std::max(13 - tool.m_gid_scroll->pageStep(), 0));
}

TEST_F(CharComp, TheContextMenuOffersWhatTheLineAllows)
{
    open({kDejaVuSans, kLiberationMono, kUmingCollection});
    QZOVffCharCompTool tool;
    tool.show();
    QZOVffCharCompFunction *f = tool.function();
    ASSERT_EQ(f->lineCount(), 2 + fonts[2]->fontCount());
    EXPECT_EQ(QZOVffCharCompFunction::fontLabel(fonts[2].get(), 1), QStringLiteral("uming.ttc#1"));
    tool.m_code_edit->setText(QStringLiteral("0x41"));
    f->setSliderIndexByCodeEdit();
    ASSERT_EQ(f->currentCode(), 0x41);
    QZOVffItemText *text = tool.m_text_view->itemText();
    // Nothing is hidden yet, so the entries for hidden lines are disabled, and the first and last
    // line each lack one direction to move in. Two single fonts come before the collection, so the
    // last row is member lineCount - 3: with 6 lines, row 5 is member 3. Row -1 stands for a click
    // beside the lines.
    struct Case {
        int row;
        QStringList texts;
        QList<bool> enabled;
    } cases[] = {
        {0,
         {"Move Left", "Move Right", "Hide DejaVuSans.ttf", "Show Hidden Left", "Show Hidden Right", "Reset"},
         {false, true, true, false, false, true}},
        {f->lineCount() - 1,
         {"Move Left", "Move Right", "Hide uming.ttc#" + QString::number(f->lineCount() - 3), "Show Hidden Left",
          "Show Hidden Right", "Reset"},
         {true, false, true, false, false, true}},
        {-1, {"Show Hidden Left", "Show Hidden Right", "Reset"}, {false, false, true}},
    };
    for (const Case &c : cases) {
        QPointF at(-1e6, -1e6);
        if (c.row >= 0) {
            QZOVffCharacterItem *item = text->item(QZOVffItemText::Selection(c.row, 0));
            ASSERT_TRUE(item);
            at = item->mapToScene(item->boundingRect().center());
        }
        std::unique_ptr<QMenu> menu(f->contextMenu(at));
        QList<bool> enabled;
        EXPECT_EQ(actionTexts(menu.get(), &enabled), c.texts) << c.row;
        EXPECT_EQ(enabled, c.enabled) << c.row;
    }
    // Moving the first line right puts it second.
    f->moveLineRight(0);
    EXPECT_EQ(f->rowAtPosition(1), 0);
    EXPECT_TRUE(tool.windowTitle().startsWith(QStringLiteral("KYV test sheet Side by Side Viewer - ")))
        << tool.windowTitle().toStdString();
}

TEST_F(CharComp, LabelsNameTheirLineWhateverTheFileNameHolds)
{
    QTemporaryDir dir;
    const auto linked = [&dir](const char *target, const char *name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::link(QString::fromLatin1(target), path)) << name;
        return path.toLocal8Bit();
    };
    // These arrays must stay alive across open(), which gets only pointers into them.
    const QByteArray single = linked(kDejaVuSans, "Deja#Vu.ttf");
    const QByteArray collection = linked(kUmingCollection, "um#ing.ttc");
    open({kLiberationMono, single.constData(), collection.constData()});
    QZOVffCharCompTool tool;
    QZOVffCharCompFunction *f = tool.function();
    ASSERT_EQ(f->lineCount(), 2 + fonts[2]->fontCount());
    // Only a whole label finds its row. The collection's members start at row 2, so #1 is row 2 +
    // 1 = 3, while a member number past the end, the part of a name before its # and an empty
    // label all give -1.
    struct Case {
        const char *label;
        int row;
    } cases[] = {
        {"LiberationMono-Regular.ttf", 0},
        {"Deja#Vu.ttf", 1},
        {"um#ing.ttc#0", 2},
        {"um#ing.ttc#1", 3},
        {"um#ing.ttc#99", -1},
        {"Deja", -1},
        {"", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(f->rowOfLabel(QString::fromLatin1(c.label)), c.row) << c.label;
    // The combo's entry for such a font gives that font's own codes.
    const ZOVIndexSelection only =
        f->codeSetOfText(QZOVffCharCompFunction::oneFontText().arg(QStringLiteral("Deja#Vu.ttf")));
    EXPECT_TRUE(only.contains(0x2603));
    EXPECT_FALSE(only.contains(0x41));
}

TEST_F(CharComp, TypedCodesOutsideTheListRestoreTheEdit)
{
    open({kDejaVuSans, kLiberationMono});
    QZOVffCharCompTool tool;
    tool.show();
    QZOVffCharCompFunction *f = tool.function();
    // Each case starts from the code the one before left. A code outside the list and a text that
    // is no number leave 0x41 in place, and the edit must go back to showing it.
    struct Case {
        const char *typed;
        int64_t code;
    } cases[] = {{"0x41", 0x41}, {"0x10FFFF", 0x41}, {"none", 0x41}, {"0x2603", 0x2603}};
    for (const Case &c : cases) {
        QLineEdit *edit = tool.m_code_edit;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(f->currentCode(), c.code) << c.typed;
        EXPECT_EQ(edit->text(), f->codeValidator()->intToText(int(c.code))) << c.typed;
    }
    EXPECT_TRUE(tool.windowTitle().contains(QStringLiteral("2603"))) << tool.windowTitle().toStdString();
    // A range narrows the list; an empty range gives the whole set back.
    const int all = tool.m_gid_scroll->maximum();
    tool.m_coderange_combo->setEditText(QStringLiteral("0x41-0x5A"));
    f->updateRangeCodes();
    // The range is inclusive, 0x5A - 0x41 + 1 = 26 codes, and the bar counts them from 0.
    EXPECT_EQ(tool.m_gid_scroll->maximum(), 25);
    // No call of updateRangeCodes() follows: clearing the edit must restore the list by itself.
    tool.m_coderange_combo->setEditText(QString());
    EXPECT_EQ(tool.m_gid_scroll->maximum(), all);
    // The glyph shown in each font is that font's glyph of the code.
    tool.m_code_edit->setText(QStringLiteral("0x41"));
    f->setSliderIndexByCodeEdit();
    QZOVffItemText *text = tool.m_text_view->itemText();
    for (int r = 0; r < 2; ++r) {
        QZOVffCharacterItem *item = text->item(QZOVffItemText::Selection(r, 0));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->gid(), freeTypeGlyph(r == 0 ? kDejaVuSans : kLiberationMono, 0x41)) << r;
    }
}

} // namespace

#include "pythonrun.h"

#include "qzovunscaledtextitem.h"

#include <QDir>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// A collection of ten DejaVu faces, written by fontTools.
const char *kTenFaces = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection
names = ['Sans', 'Sans-Bold', 'Sans-Oblique', 'Sans-BoldOblique', 'Serif', 'Serif-Bold', 'Serif-Italic',
         'SansMono', 'SansMono-Bold', 'SansCondensed']
c = TTCollection()
c.fonts = [TTFont('/usr/share/fonts/truetype/dejavu/DejaVu%s.ttf' % n, lazy=False) for n in names]
c.save(sys.argv[1])
print(len(c.fonts))
)";

} // namespace

TEST_F(CharComp, LabelsOfTenMembersAreEachReadable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DejaVuTenFaces.ttc"));
    // The script prints the number of members it wrote, so any other output, such as that of a
    // failed run, stops the test here.
    ASSERT_EQ(runPython(kTenFaces, {path.toStdString()}), "10");
    const QByteArray local = QFile::encodeName(path);
    open({local.constData()});
    QZOVffCharCompTool tool;
    QZOVffCharCompFunction *f = tool.function();
    ASSERT_EQ(f->lineCount(), 10);
    tool.resize(1000, 420);
    tool.show();
    QCoreApplication::processEvents();
    // Each label painted alone as the view shows it: its ink keeps to its
    // own column, so no two labels run into each other, and the member's
    // number at its end is there to read.
    QGraphicsView *view = tool.m_text_view;
    std::vector<std::pair<int, int>> columns;
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        QZOVUnscaledTextItem *label = f->line(row).label;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("DejaVuTenFaces.ttc#%1").arg(row));
        QImage ink(view->viewport()->size(), QImage::Format_ARGB32);
        ink.fill(Qt::transparent);
        {
            QPainter painter(&ink);
            painter.setFont(view->font());
            // Qt applies the left factor first: label to scene, then scene to viewport, so the ink
            // lands at the pixels where the view would show it.
            painter.setTransform(label->sceneTransform() * view->viewportTransform());
            label->paint(&painter, nullptr, nullptr);
        }
        // These start values are impossible for real ink, so a label that paints nothing inside
        // the image leaves right below left and fails the check after the loops.
        int left = ink.width(), right = -1;
        for (int y = 0; y < ink.height(); ++y)
            for (int x = 0; x < ink.width(); ++x)
                if (qAlpha(ink.pixel(x, y)) > 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left);
        const QRect own = (label->sceneTransform() * view->viewportTransform()).mapRect(label->rect()).toAlignedRect();
        EXPECT_GE(left, own.left() - 1);
        EXPECT_LE(right, own.right() + 1);
        columns.emplace_back(left, right);
    }
    // Sorted by left edge, only neighbours need comparing: columns 10 to 40 and 45 to 80 are apart
    // because 40 < 45.
    std::sort(columns.begin(), columns.end());
    for (size_t k = 1; k < columns.size(); ++k)
        EXPECT_LT(columns[k - 1].second, columns[k].first) << k;
    // A look at the labels, kept for whoever checks the run.
    const QString shots = QDir::temp().filePath(QStringLiteral("kyv-sidebyside"));
    QDir().mkpath(shots);
    tool.grab().save(shots + QStringLiteral("/ten-member-labels.png"));
}
