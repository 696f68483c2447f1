/*
 * Drives the glyph copy tool through its widgets, on writable copies of installed fonts, and
 * checks the result both in the open file and in the saved one. The fixture swaps the tool's
 * message box for a recorder, so questions are answered without blocking and their texts can be
 * compared. A test opens its fonts through the main window, enters source and target in the tool
 * and clicks copy, which also saves the target. The embedded Python script then measures the saved
 * glyph against its source with readers that do not depend on the application.
 */
#include "cellfixtures.h"
#include "fontcopies.h"
#include "otfglyfcopytool.h"
#include "pivramainwindow.h"
#include "pythonrun.h"
#include "qzovffbrowser.h"
#include "qzovffcharwidget.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

namespace {

const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *const kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *const kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// The copy in a saved font against its source glyph: the outline's exact
// bounds and area that fontTools draws (the source scaled to the target's
// em), the advance, the glyph 'cmap' maps the code to, the glyph HarfBuzz
// shapes the code into, and the contour count FreeType loads from the saved
// font.
const char kCopyOracle[] = R"(
import sys, subprocess
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.transformPen import TransformPen
import freetype
saved, source, name, scode, code = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4], 16), int(sys.argv[5], 16)
t, s = TTFont(saved), TTFont(source)
scale = t['head'].unitsPerEm / s['head'].unitsPerEm
def measure(font, glyph, factor):
    gs = font.getGlyphSet()
    bounds, area = BoundsPen(gs), AreaPen(gs)
    gs[glyph].draw(TransformPen(bounds, (factor, 0, 0, factor, 0, 0)))
    gs[glyph].draw(TransformPen(area, (factor, 0, 0, factor, 0, 0)))
    return bounds.bounds, abs(area.value), gs[glyph].width * factor
sname = s['cmap'].getBestCmap()[scode]
(ab, aa, aw), (bb, ba, bw) = measure(s, sname, scale), measure(t, name, 1)
print('bounds', max(abs(x - y) for x, y in zip(ab, bb)) <= 0.5, 'area', abs(aa - ba) <= 0.001 * aa,
      'width', abs(aw - bw) <= 0.5)
print('cmap', t['cmap'].getBestCmap().get(code) == name)
shaped = subprocess.run(['hb-shape', '--no-glyph-names', '--no-positions', '--no-clusters', saved, chr(code)],
                        capture_output=True, text=True).stdout.strip()
print('shaped', shaped == '[%d]' % t.getGlyphID(name))
face = freetype.Face(saved)
face.load_glyph(t.getGlyphID(name), freetype.FT_LOAD_NO_SCALE)
sface = freetype.Face(source)
sface.load_glyph(s.getGlyphID(sname), freetype.FT_LOAD_NO_SCALE)
print('freetype contours', face.glyph.outline.n_contours == sface.glyph.outline.n_contours)
)";

// The message box handler installed here captures the fixture, so it has to be taken out again
// before the fixture goes away. Between those two points the boxes list holds the texts in the
// order they were shown.
struct GlyphCopyWindow : PivraAppTest {
    // The directory and the font copies in it are removed with the fixture, which is after
    // TearDown has closed the files.
    QTemporaryDir fonts;
    QStringList boxes;
    QZOVffQuestion previousBox;

    void SetUp() override
    {
        PivraAppTest::SetUp();
        previousBox = OTFGlyfCopyTool::setMessageBox([this](QWidget *, const QString &, const QString &text,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::StandardButton) {
            boxes << text;
            // A box that offers only Ok gets Ok, and any other gets Yes. The question whether to
            // save is therefore accepted, and the target is written to disk.
            return buttons == QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Yes;
        });
    }
    void TearDown() override
    {
        // Files are closed while the recorder is still installed, so a box the tool raises
        // meanwhile cannot wait for a user. The base class comes last because the main window is
        // needed here.
        if (app && app->mainWindow())
            app->mainWindow()->browser()->closeAllFiles();
        OTFGlyfCopyTool::setMessageBox(previousBox);
        PivraAppTest::TearDown();
    }
    PivraMainWindow *main() const { return qobject_cast<PivraMainWindow *>(app->mainWindow()); }
    QZOVffFile *fileOf(const QString &path) const
    {
        // Both sides are compared as absolute paths. A file that is not open gives nullptr, which
        // the tests assert against before they use the result.
        for (QZOVffFile *f : main()->fileNodes())
            if (f->filePath() == QFileInfo(path).absoluteFilePath())
                return f;
        return nullptr;
    }
    static void confirm(QLineEdit *edit, const QString &text)
    {
        // Typed keys and Return take the path of a real user: QLineEdit::setText would emit
        // neither returnPressed nor editingFinished. Selecting the old text first makes the typing
        // replace it instead of adding to it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static int comboIndex(QComboBox *combo, const QString &path)
    {
        // Gives -1 when the path is not listed, and setCurrentIndex(-1) would then leave the combo
        // without a selection.
        return combo->findText(QFileInfo(path).absoluteFilePath());
    }
};

TEST_F(GlyphCopyWindow, TheToolsEntryCopiesAGlyphAppendedAndSupersedingAndTheSavedFontsReadBack)
{
    ASSERT_NE(main(), nullptr);
    const QString serif = writableCopy(fonts, kFreeSerif, QStringLiteral("serif.otf"));
    const QString sans = writableCopy(fonts, kLiberationSans, QStringLiteral("sans.ttf"));
    // Copies only: the tests run as a user who may write the installed fonts.
    const QString dejavu = writableCopy(fonts, kDejaVu, QStringLiteral("dejavu.ttf"));
    dialogs->openNames = {dejavu, serif, sans};
    main()->fileOpenAction()->trigger();
    ASSERT_NE(fileOf(sans), nullptr);
    main()->toolAction(PivraMainWindow::GlyphCopyTool)->trigger();
    OTFGlyfCopyTool *tool = nullptr;
    // The menu action hands back no pointer, so the tool is looked up among the visible top-level
    // windows.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<OTFGlyfCopyTool *>(w); t && t->isVisible())
            tool = t;
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(tool->m_source_font_combo->count(), 3);

    tool->m_source_font_combo->setCurrentIndex(comboIndex(tool->m_source_font_combo, dejavu));
    // U+00E4 is a composite in the source font, a base letter with a mark, so the copy has to deal
    // with components too.
    confirm(tool->m_source_unicode_edit, QStringLiteral("e4"));
    // Drops what opening the fonts printed, so the check at the end covers the copies alone.
    takeMessages();

    // A null name stands for an appended glyph, whose name is built from its glyph id further
    // down.
    struct Case {
        QString target;
        bool supersede;
        const char *name;
    } cases[] = {
        // Appended with the code of the glyph: 'cmap' now maps it to the copy.
        {serif, false, nullptr},
        // Superseding "a", which keeps its name and code.
        {sans, true, "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        boxes.clear();
        tool->m_target_font_combo->setCurrentIndex(comboIndex(tool->m_target_font_combo, c.target));
        QZOVffOTF *file = qobject_cast<QZOVffOTF *>(fileOf(c.target));
        ASSERT_NE(file, nullptr);
        // Has to be read before the copy. Glyph ids start at 0, so in a font of 100 glyphs the
        // appended copy becomes GID 100, which is the old count.
        const int count = file->fontNode(0)->numGlyphs();
        tool->m_supersede_checkbox->setChecked(c.supersede);
        confirm(tool->m_target_unicode_edit, c.supersede ? QStringLiteral("0x61") : QStringLiteral("e4"));
        // Read after the code is confirmed, because that moves the target view to the glyph of the
        // code. The value matters only when superseding.
        const int superseded = tool->m_target_charwidget->glyphId();
        if (c.supersede)
            ASSERT_EQ(superseded, file->fontNode(0)->glyphOfUnicode('a'));
        QTest::mouseClick(tool->m_copy_button, Qt::LeftButton);
        // Comparing the whole list also rules out a second box, such as an error after the save
        // question.
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Save changes to file \"%1\"?").arg(file->filePath())});
        EXPECT_FALSE(file->isChanged());
        EXPECT_EQ(file->lastSaveStatus(), 0);
        const int copy = c.supersede ? superseded : count;
        // Into a TrueType font of the same em the composite's two components
        // come along, appended; into CFF it arrives decomposed.
        EXPECT_EQ(file->fontNode(0)->numGlyphs(), c.supersede ? count + 2 : count + 1);
        // The view follows the copy.
        EXPECT_EQ(tool->m_target_charwidget->glyphId(), copy);
        const std::string name = c.name ? c.name : "GID" + std::to_string(count);
        // The script scales the source by the ratio of the em sizes: 2048 units into 1000 gives a
        // factor of about 0.488. Bounds and width may then differ by half a unit, which leaves
        // room for rounding. Areas are compared without sign, so a reversed contour direction
        // still passes. Codes are passed in hexadecimal.
        EXPECT_EQ(runPython(kCopyOracle, {c.target.toStdString(), kDejaVu, name, "e4", c.supersede ? "61" : "e4"}),
                  "bounds True area True width True\ncmap True\nshaped True\nfreetype contours True");
        EXPECT_TRUE(otsAccepts(c.target));
    }
    // Finds errors that were printed without a box.
    const std::string messages = takeMessages();
    EXPECT_EQ(messages.find("[ERROR]"), std::string::npos) << messages;
}

// A target without write permission is refused before anything is copied
// (the copy's own tests show it; the tests here may run as a user who
// writes every file).
TEST_F(GlyphCopyWindow, RefusedCopiesAreReportedAndLeaveTheTargetAsItWas)
{
    ASSERT_NE(main(), nullptr);
    const QString sans = writableCopy(fonts, kLiberationSans, QStringLiteral("sans.ttf"));
    dialogs->openNames = {sans};
    main()->fileOpenAction()->trigger();
    QZOVffFile *own = fileOf(sans);
    ASSERT_NE(own, nullptr);
    OTFGlyfCopyTool *tool = main()->makeGlyphCopyTool();
    // Taken once before both rounds, since neither may add a glyph.
    const int count = qobject_cast<QZOVffOTF *>(own)->fontNode(0)->numGlyphs();
    takeMessages();
    const struct {
        bool instructions;
        QString box;
    } cases[] = {
        {true, QStringLiteral("[ERROR] Glyph Copy Tool failure : refused to copy GID 36 to itself.")},
        // Without its instructions a glyph may supersede itself; the file is saved.
        {false, QStringLiteral("Save changes to file \"%1\"?").arg(own->filePath())},
    };
    // With superseding on, the target GID names the glyph to be replaced. Otherwise the copy would
    // be appended and never meet its own source.
    tool->m_supersede_checkbox->setChecked(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        boxes.clear();
        confirm(tool->m_source_gid_edit, QStringLiteral("36"));
        confirm(tool->m_target_gid_edit, QStringLiteral("36"));
        // The only input that differs between the rounds; source and target are GID 36 of the same
        // file in both.
        tool->m_copy_instructions_checkbox->setChecked(c.instructions);
        QTest::mouseClick(tool->m_copy_button, Qt::LeftButton);
        EXPECT_EQ(boxes, QStringList{c.box});
        // Holds for two reasons: the refused copy changed nothing, and the accepted one has been
        // saved.
        EXPECT_FALSE(own->isChanged());
        EXPECT_EQ(qobject_cast<QZOVffOTF *>(own)->fontNode(0)->numGlyphs(), count);
    }
    const std::string messages = takeMessages();
    // The refusal is printed as well as shown in a box. Messages are taken after the loop, so the
    // first round's line is still among them.
    EXPECT_NE(messages.find("[ERROR] Glyph Copy Tool failure : refused to copy GID 36 to itself."), std::string::npos)
        << messages;
    EXPECT_TRUE(otsAccepts(sans));
    tool->close();
}

} // namespace
