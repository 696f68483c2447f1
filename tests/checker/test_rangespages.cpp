// The checker's Unicode and Code Page pages on real fonts and on fonts whose
// OS/2 words and cmap the test sets: proposals, Apply into a saved font that
// fontTools and ots-sanitize read, the statistics against fontTools' counts,
// the printout, and fonts that lack what the computation needs.
#include "cmapfonts.h"
#include "fontcopies.h"
#include "nodefixtures.h"
#include "otfcharacterrangesmodel.h"
#include "otfchecker.h"
#include "otfcheckercharacterranges.h"
#include "pythonrun.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffprint.h"
#include "qzovffxlineedit.h"
#include "qzovmessage.h"
#include "viewerfixtures.h"

#include <QBrush>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

using RangesPages = ViewerTest;
using namespace cmapfonts;

// While it lives, an object takes the place of the installed message sink and keeps the texts that
// begin with "[ERROR] ". Other messages are dropped, not passed on to the former sink.
class Errors : public QZOVMessageSink
{
public:
    // The initialiser reads the current sink before the body installs this one; the other way
    // round, the object would save itself and the destructor would restore a dead sink.
    Errors() : previous(messageSink()) { setMessageSink(this); }
    ~Errors() override { setMessageSink(previous); }
    void message(const QString &text, bool) override
    {
        if (text.startsWith(QStringLiteral("[ERROR] ")))
            lines.append(text);
    }
    void setMessageLevel(int) override {}
    void reopenLogs() override {}
    QStringList lines;
    // Borrowed, not owned: whoever installed it must keep it alive until this object is gone.
    QZOVMessageSink *previous;
};

// Member order matters: the window is declared after the file, so it is destroyed first, while the
// font it shows still exists. The two page pointers are borrowed from the window and stay valid
// when an Opened is moved, since moving a unique_ptr does not move the object it holds.
struct Opened {
    std::unique_ptr<QZOVffOTF> file;
    std::unique_ptr<OTFChecker> window;
    OTFCheckerCharacterRanges *unicode = nullptr;
    OTFCheckerCharacterRanges *codePage = nullptr;
};

// Binds the window to font 0 of the file. No check has run yet when this returns, so the pages
// still show their stored state.
Opened openChecker(const QString &path)
{
    Opened o;
    o.file = std::make_unique<QZOVffOTF>(path, 1);
    o.window = std::make_unique<OTFChecker>();
    o.window->setOTF(o.file.get(), 0);
    o.unicode = o.window->m_checkunicode;
    o.codePage = o.window->m_checkcodepage;
    return o;
}

// Formats through the field's own validator, so that the tests compare values without fixing the
// notation. A word with bit 31 set, such as 0xe7006eff, goes through int as a negative number with
// the same 32 bits.
QString shown(QZOVffXLineEdit *field, uint32_t value)
{
    return field->mediator().validator().intToText(int(value));
}

// Asks the mediator whether a proposal is pending; the colour on screen is not looked at.
bool isRed(QZOVffXLineEdit *field)
{
    return field->mediator().isCheckPending();
}

// Check, with what the computation printed.
std::string check(OTFCheckerCharacterRanges *page)
{
    // click() runs directly connected slots before it returns, so what the computation prints
    // falls between the start and the end of the capture.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    page->m_check_button->click();
    // The text is thrown away, but the call is needed: it ends the capture, and googletest aborts
    // when a second capture of the same stream starts while one is running.
    testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
}

// Gives the first row that carries the bit, or -1 if there is none. Rows and bits differ in number
// on the Unicode page, so a bit must not be used as a row.
int rowOfBit(OTFCharacterRangesModel *model, int bit)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->displayRows().row(r).bit() == bit)
            return r;
    return -1;
}

// Goes on one character after the start of each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int count(const std::string &text, const std::string &part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A copy of DejaVu Sans whose OS/2 range words and Unicode cmap the script sets.
QString madeFont(const QTemporaryDir &dir, const char *name, const std::string &script)
{
    const QString out = dir.filePath(QString::fromLatin1(name));
    // The script runs between loading and saving, with the open font in f. It must end with a
    // newline, because the save call is appended directly to it.
    const std::string result =
        runPython("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n" + script + "f.save(sys.argv[2])\n",
                  {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", out.toStdString()});
    // A script that prints something fails here. It is EXPECT and not ASSERT because ASSERT
    // returns without a value, which a function returning QString cannot do.
    EXPECT_EQ(result, "");
    return out;
}

// Takes the code page words through the whole cycle: check, take one proposal back, check again,
// apply, save, and read the saved file with other tools.
TEST_F(RangesPages, DejaVuSansCodePagesLoseTheUnclearWordAndBit30)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = copyInto(dir, kDejaVuSans);
    Opened o = openChecker(path);
    OTFCheckerCharacterRanges *page = o.codePage;
    // The window is never shown, so isVisible() would be false for each widget. isVisibleTo(page)
    // tells whether the widget would appear if the page did.
    EXPECT_FALSE(page->m_statistics_label->isVisibleTo(page));
    EXPECT_FALSE(page->m_statistics_line->isVisibleTo(page));
    // Two words of 32 bits, one row for each bit.
    ASSERT_EQ(page->model()->rowCount(), 64);
    EXPECT_FALSE(page->m_ucr1_edit->isVisibleTo(page));
    EXPECT_TRUE(page->m_cpr2_edit->isVisibleTo(page));

    const std::string out = check(page);
    const std::string name = path.toStdString();
    EXPECT_EQ(count(out, "CodePageRange[1] should be zero, but is unclear (0xdfff0000)in " + name + "\n"), 1) << out;
    EXPECT_EQ(count(out, "bit 30 should be zero, but is set in " + name + "\n"), 1);
    // Bits 0 to 8, 29 and 30. The proposal loses bits 30 and 6: 0x600001ff becomes 0x200001ff and
    // then 0x200001bf.
    const uint32_t stored1 = 0x600001ff;
    const uint32_t proposed1 = page->model()->editedRecord().ulCodePageRange1;
    // Arabic goes too: code page 1256 has two letters DejaVu Sans lacks.
    EXPECT_EQ(runPython("from fontTools.ttLib import TTFont\nc = TTFont('" + std::string(kDejaVuSans) +
                        "').getBestCmap()\nprint([hex(x) for x in (0x6c1, 0x6d2) if x in c], "
                        "bytes([0xc0, 0xff]).decode('cp1256') == '\\u06c1\\u06d2')\n"),
              "[] True");
    // Two missing letters out of 223 are enough to clear the bit; the block is not judged by a
    // share of its characters.
    EXPECT_EQ(count(out, "CodePageRangeBits  6 (word 0 bit  6) is set, found only 221 of 223 chars for \"Arabic\" in "), 1);
    EXPECT_EQ(proposed1, stored1 & ~(1u << 30) & ~(1u << 6)) << std::hex << proposed1;
    EXPECT_EQ(page->m_cpr1_edit->text(), shown(page->m_cpr1_edit, proposed1));
    // The stored second word is the 0xdfff0000 from the message above, so the proposal of 0
    // differs from it and the field turns red.
    EXPECT_EQ(page->m_cpr2_edit->text(), shown(page->m_cpr2_edit, 0));
    EXPECT_TRUE(isRed(page->m_cpr1_edit));
    EXPECT_TRUE(isRed(page->m_cpr2_edit));
    EXPECT_EQ(page->m_message_label->text(), QStringLiteral("Click on values you don't want to apply."));
    // The row stays the same for the whole test; only its colour and its check state change as the
    // proposal is made, taken back and applied.
    const int bit30 = rowOfBit(page->model(), 30);
    EXPECT_EQ(page->model()->data(page->model()->index(bit30, 0), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::red));
    EXPECT_EQ(page->model()->data(page->model()->index(0, 2)).toString(), QStringLiteral("206 of 206 codes mapped"));

    // Unchecking the first word puts the stored code-page bits back in the boxes.
    page->m_cpr1_edit->mediator().updateCheck(false);
    // Taking back a word's proposal must also reset the edited record, as Apply and the bit rows
    // work from it.
    EXPECT_EQ(page->model()->editedRecord().ulCodePageRange1, stored1);
    EXPECT_EQ(page->model()->data(page->model()->index(bit30, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The unchecked word has to be proposed again first. Without this second check Apply would
    // leave the first word at 0x600001ff, and the comparison with proposed1 in the saved font
    // would fail.
    check(page);
    page->m_apply_button->click();
    // Once applied, the proposal equals the stored value, so neither the field nor the bit's row
    // has a difference left to show.
    EXPECT_FALSE(isRed(page->m_cpr1_edit));
    EXPECT_EQ(page->model()->data(page->model()->index(bit30, 0), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::black));

    const QString saved = dir.filePath(QStringLiteral("codepages.ttf"));
    // The new path is set before storing, so the result goes to a file of its own and the copy
    // that was opened is left as it was.
    o.file->setFilePath(saved);
    o.file->storeChildren();
    ASSERT_FALSE(o.file->storeFailed());
    // The Unicode word is read as well, to show that applying on the Code Page page leaves it at
    // its stored 0xe7006eff.
    EXPECT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\nt = TTFont(sys.argv[1])['OS/2']\n"
                        "print(t.ulCodePageRange1, t.ulCodePageRange2, hex(t.ulUnicodeRange1))\n",
                        {saved.toStdString()}),
              std::to_string(proposed1) + " 0 0xe7006eff");
    EXPECT_TRUE(otsAccepts(saved));
}

// A check on this page can clear a stored bit whose block has no mapped code, but does not set a
// clear bit whose block has some. Hebrew shows the first case, Armenian the second.
TEST_F(RangesPages, UnicodeWordsKeepTheStoredBitsOfMappedBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Basic Latin, Latin-1, Greek and Cyrillic, no Hebrew; stored bits 0, 1, 7, 9 and 11.
    const QString path = madeFont(dir, "nohebrew.ttf", R"(
cmap = {c: 'A' for c in list(range(0x20, 0x7f)) + list(range(0xa0, 0x100)) + list(range(0x391, 0x3aa)) + list(range(0x410, 0x450))}
cmap[0x531] = 'A'
for t in f['cmap'].tables:
    t.cmap = dict(cmap) if t.isUnicode() else {}
o = f['OS/2']
o.ulUnicodeRange1 = (1 << 0) | (1 << 1) | (1 << 7) | (1 << 9) | (1 << 11)
o.ulUnicodeRange2 = o.ulUnicodeRange3 = o.ulUnicodeRange4 = 0
)");
    Opened o = openChecker(path);
    OTFCheckerCharacterRanges *page = o.unicode;
    OTFCharacterRangesModel *model = page->model();
    // The four words hold 128 bits, so 174 rows cannot each have a bit of their own. Rows are
    // therefore looked up with rowOfBit below.
    ASSERT_EQ(model->rowCount(), 174);
    check(page);
    // The stored word is 0xa83. Bit 11, Hebrew, has nothing mapped, and without its 0x800 the word
    // becomes 0x283.
    const uint32_t expected = (1u << 0) | (1u << 1) | (1u << 7) | (1u << 9);
    EXPECT_EQ(page->m_ucr1_edit->text(), shown(page->m_ucr1_edit, expected));
    EXPECT_TRUE(isRed(page->m_ucr1_edit));
    // The second word was stored as 0 and is proposed as 0. An equal value is no proposal, so the
    // field is not red.
    EXPECT_FALSE(isRed(page->m_ucr2_edit));
    EXPECT_EQ(page->m_message_label->text(), QStringLiteral("Click on values you don't want to apply."));
    const int hebrew = rowOfBit(model, 11), armenian = rowOfBit(model, 10);
    EXPECT_EQ(model->data(model->index(hebrew, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(model->data(model->index(hebrew, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Armenian is mapped, but its stored bit was clear: it stays clear.
    EXPECT_EQ(model->data(model->index(armenian, 2)).toString(), QStringLiteral("1 of 86 codes mapped"));
    // One mapped code of 86 would be enough to keep the bit if it had been stored; it is not
    // enough to set it.
    EXPECT_EQ(model->data(model->index(armenian, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // Switching a bit proposes the words again; switching it back leaves nothing to apply.
    const QModelIndex latin = model->index(0, 0);
    // Row 0 stands for bit 0, so clearing its box takes the edited word from 0x283 to 0x282, and
    // the word's field must follow at once.
    EXPECT_TRUE(model->setData(latin, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(page->m_ucr1_edit->text(), shown(page->m_ucr1_edit, expected & ~1u));
    // Applies the hand-made change together with the computed one: the stored word goes from 0xa83
    // to 0x282, without bits 0 and 11.
    page->m_apply_button->click();
    EXPECT_EQ(model->data(model->index(hebrew, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    EXPECT_EQ(model->storedRecord()->ulUnicodeRange1, expected & ~1u);
    // With nothing left to apply, the hint about clicking values must go as well.
    EXPECT_TRUE(page->m_message_label->text().isEmpty());
}

// The expected sentence is built by fontTools from the same file, so the counts are compared with
// a second implementation and no numbers are fixed here.
TEST_F(RangesPages, StatisticsAreFontToolsCountsOverTheBestCmap)
{
    const char *fonts[] = {kDejaVuSans, "/usr/share/fonts/opentype/freefont/FreeSerif.otf"};
    for (const char *font : fonts) {
        SCOPED_TRACE(font);
        Opened o = openChecker(QString::fromLatin1(font));
        // The label must say so until a check has run, since the counts come from the computation
        // and not from opening the font.
        EXPECT_EQ(o.unicode->m_statistics_label->text(), QStringLiteral("Unicode Statistics: not available."));
        check(o.unicode);
        // The glyph ids go into a set because several codes can share a glyph. Unmapped glyphs are
        // therefore the glyph count less the distinct ids, not less the number of codes.
        const std::string counts = runPython(R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
n = f['maxp'].numGlyphs
cmap = f.getBestCmap()
ids = {f.getGlyphID(g) for g in cmap.values()}
print("Unicode Statistics: %d unicodes mapped to %d of %d glyphs, %d glyphs unmapped." % (len(cmap), len(ids), n, n - len(ids)))
)",
                                             {font});
        EXPECT_EQ(o.unicode->m_statistics_label->text().toStdString(), counts);
    }
}

// The computation prints its "Index bit 57" line once per run, so counting that line in the output
// tells whether a click computed anew or used the kept result.
TEST_F(RangesPages, CheckComputesOnceUntilTheFontChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Opened o = openChecker(copyInto(dir, kDejaVuSans));
    EXPECT_EQ(count(check(o.unicode), "Index bit 57 = 77 \n"), 1);
    EXPECT_TRUE(o.unicode->isComputed());
    EXPECT_EQ(count(check(o.unicode), "Index bit 57"), 0);
    // Each page computes for itself.
    EXPECT_EQ(count(check(o.codePage), "Index bit 57"), 1);
    // Takes back the page's proposals, which returns the edited record to the stored word.
    o.unicode->m_uncheck_button->click();
    EXPECT_FALSE(isRed(o.unicode->m_ucr1_edit));
    EXPECT_EQ(o.unicode->model()->editedRecord().ulUnicodeRange1, 0xe7006effu);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(o.file.get(), 0);
    ASSERT_NE(font, nullptr);
    // Edits the font through a reference of its own, outside the checker. The weight class is no
    // range word, yet changing it must still drop the result, since the page does not ask which
    // value changed.
    QZOVffXNode weight(font);
    weight.setChildPath("OS2/Struct/usWeightClass");
    weight.setValueText(QStringLiteral("500"));
    EXPECT_FALSE(o.unicode->isComputed());
    // The result was dropped by the edit, so this click has to compute, and print, once more.
    EXPECT_EQ(count(check(o.unicode), "Index bit 57"), 1);
    // Choosing the font again drops what was computed for it.
    o.window->setFontIndex(0);
    EXPECT_FALSE(o.unicode->isComputed());
    EXPECT_EQ(o.unicode->m_statistics_label->text(), QStringLiteral("Unicode Statistics: not available."));
    // Without a result row 0 has no count to give. Row 77 reads "0 codes mapped" in this state
    // too, just as it does after a check of an empty cmap.
    OTFCharacterRangesModel *m = o.unicode->model();
    EXPECT_EQ(m->data(m->index(0, 2)).toString(), QStringLiteral("not available"));
    EXPECT_EQ(m->data(m->index(77, 2)).toString(), QStringLiteral("0 codes mapped"));
}

// Mended: a code mapped to a glyph id the font does not have counts as
// mapped to no glyph.
TEST_F(RangesPages, StatisticsLeaveGlyphIdsPastTheFontOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each group is first code, last code and first glyph. Codes 0x41 to 0x43 map to glyphs 1 to
    // 3, and 0x44 and 0x45 to 60000 and 60001, which gives five codes but only three glyphs of the
    // font.
    const QString path = fontWithCmap(dir, cmapOf({{3, 10, format12({{0x41, 0x43, 1}, {0x44, 0x45, 60000}})}}));
    const std::string glyphs =
        runPython("import sys\nfrom fontTools.ttLib import TTFont\nprint(TTFont(sys.argv[1])['maxp'].numGlyphs)\n",
                  {path.toStdString()});
    Opened o = openChecker(path);
    check(o.unicode);
    // stoi stops at the newline that print adds.
    const int n = std::stoi(glyphs);
    // Guards the premise: in a font with more than 60000 glyphs the ids would exist, and the test
    // would no longer show what it is for.
    ASSERT_LT(n, 60000);
    EXPECT_EQ(o.unicode->m_statistics_label->text(),
              QStringLiteral("Unicode Statistics: 5 unicodes mapped to 3 of %1 glyphs, %2 glyphs unmapped.").arg(n).arg(n - 3));
}

// Returns what pdftotext writes to standard output. If the program cannot start the result is
// empty, so a caller that looks for a text in it fails instead of passing unnoticed.
QString pdfText(const QString &pdf)
{
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    run.waitForFinished(60000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Checks the HTML of both pages and then sends the Code Page page through the real print path into
// a PDF, whose text is read back.
TEST_F(RangesPages, PrintoutsListTheVisibleFieldsAndEveryBit)
{
    Opened o = openChecker(QString::fromLatin1(kDejaVuSans));
    // The title holds the characters that HTML reserves, so that the escaped form can be looked
    // for below.
    o.window->m_unicode_page->setWindowTitle(QStringLiteral("Unicode <&>"));
    check(o.unicode);
    check(o.codePage);
    const QString html = o.unicode->rangesHtml();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html>\n<head>\n<title>")));
    EXPECT_TRUE(html.contains(QStringLiteral(" - Unicode &lt;&amp;&gt;</title>")));
    // Both spellings of the apostrophe are accepted, because an escaper may write it as an entity
    // or leave it alone.
    EXPECT_TRUE(html.contains(QStringLiteral("<p><b>&#x27;OS/2&#x27; Table Character Ranges, entrywise</b></p>")) ||
                html.contains(QStringLiteral("<p><b>'OS/2' Table Character Ranges, entrywise</b></p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>Name</th><th>Value</th><th>Comment</th></tr></thead>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>ulUnicodeRange1</td><td style=\"color: ")));
    // The page hides the code page words, and what is hidden on screen must not be printed.
    EXPECT_FALSE(html.contains(QStringLiteral("ulCodePageRange1")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>Bit</th><th>Range</th><th>Status</th><th>Description</th></tr></thead>\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td style=\"color: #000000\">[x] Unicode Bit 0</td><td>0x0000-0x007f</td>")));
    // Only bit rows start with a coloured first cell; word rows start with a plain cell holding
    // the name. The count is thus the number of bit rows, equal to the model's 174.
    EXPECT_EQ(html.count(QStringLiteral("<tr><td style=\"color: #")), 174);
    const QString codePages = o.codePage->rangesHtml();
    EXPECT_TRUE(codePages.contains(QStringLiteral("<tr><td>ulCodePageRange2</td><td style=\"color: red\">")));
    EXPECT_TRUE(codePages.contains(QStringLiteral("<td style=\"color: #ff0000\">[ ] Code Page Bit 30</td>")));
    // The counterpart for words: a plain first cell starting with "ul" appears once for each of
    // the two visible code page words.
    EXPECT_EQ(codePages.count(QStringLiteral("<tr><td>ul")), 2);

    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("ranges.pdf"));
    // Stands in for the print dialog, which would wait for a user. It points the printer at a PDF
    // file and returns true, as if the dialog had been accepted.
    const QZOVPrintDialogRunner previous =
        setPrintDialogRunner([&](QPrinter *printer, QWidget *, QAbstractPrintDialog::PrintDialogOptions options) {
            EXPECT_EQ(options, QAbstractPrintDialog::PrintToFile);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(output);
            return true;
        });
    o.codePage->m_print_button->click();
    // The lambda holds references to locals of this test, so it must be taken out before they go;
    // a later print would otherwise call it with dangling references.
    setPrintDialogRunner(previous);
    const QString text = pdfText(output);
    EXPECT_TRUE(text.contains(QStringLiteral("Table Character Ranges, bitwise"))) << text.left(600).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Code Page Bit 63")));
    EXPECT_TRUE(text.contains(QStringLiteral("Korean Johab")));
}

// Each range word's row holds the form's widgets and points into the bits
// model's edited record, so a check proposes exactly what the model computed;
// a page's range support switches rows off without dropping them.
TEST_F(RangesPages, WordRowsTieTheFormsWidgetsToTheEditedRecordsWords)
{
    Opened o = openChecker(QString::fromLatin1(kDejaVuSans));
    struct Row {
        QZOVffXLineEdit *unicodeEdit;
        QLabel *unicodeName;
        const char *name;
    } rows[] = {{o.unicode->m_ucr1_edit, o.unicode->m_ucr1_name_label, "ulUnicodeRange1"},
                {o.unicode->m_ucr2_edit, o.unicode->m_ucr2_name_label, "ulUnicodeRange2"},
                {o.unicode->m_ucr3_edit, o.unicode->m_ucr3_name_label, "ulUnicodeRange3"},
                {o.unicode->m_ucr4_edit, o.unicode->m_ucr4_name_label, "ulUnicodeRange4"},
                {o.unicode->m_cpr1_edit, o.unicode->m_cpr1_name_label, "ulCodePageRange1"},
                {o.unicode->m_cpr2_edit, o.unicode->m_cpr2_name_label, "ulCodePageRange2"}};
    // A reference, not a copy: the addresses taken from it below are compared with the pointers
    // that the rows hold.
    Os2Record &edited = o.unicode->model()->editedRecord();
    uint32_t *words[6] = {&edited.ulUnicodeRange1,  &edited.ulUnicodeRange2,  &edited.ulUnicodeRange3,
                          &edited.ulUnicodeRange4,  &edited.ulCodePageRange1, &edited.ulCodePageRange2};
    const QList<OTFCheckerCharacterRanges::WordRow> &wordRows = o.unicode->wordRows();
    ASSERT_EQ(wordRows.size(), 6);
    // Runs after the addresses were taken, so the comparison also shows that a check fills the
    // record in place and does not replace it.
    check(o.unicode);
    for (int w = 0; w < 6; ++w) {
        SCOPED_TRACE(rows[w].name);
        const OTFCheckerCharacterRanges::WordRow &row = wordRows[w];
        EXPECT_EQ(row.edit(), rows[w].unicodeEdit);
        EXPECT_EQ(row.nameLabel(), rows[w].unicodeName);
        EXPECT_EQ(row.nameLabel()->text(), QLatin1String(rows[w].name));
        // Compares addresses. Equal values would not do, since two words can both be 0.
        EXPECT_EQ(row.computedWord(), words[w]);
        // The Unicode page shows and proposes the four Unicode words only.
        EXPECT_EQ(row.isActive(), w < 4);
        if (row.isActive())
            EXPECT_EQ(row.edit()->text(), shown(row.edit(), *row.computedWord()));
    }
    const QList<OTFCheckerCharacterRanges::WordRow> &codeRows = o.codePage->wordRows();
    ASSERT_EQ(codeRows.size(), 6);
    // Both pages keep the same order of six words, so index 4 is the first code page word here
    // too; only the active range differs.
    EXPECT_EQ(codeRows[4].computedWord(), &o.codePage->model()->editedRecord().ulCodePageRange1);
    for (int w = 0; w < 6; ++w)
        EXPECT_EQ(codeRows[w].isActive(), w >= 4) << w;
}

// Each font is opened, checked on both pages, applied and printed. The table says whether the
// computation fails and which texts it leaves behind.
TEST_F(RangesPages, FontsLackingWhatTheComputationNeeds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString noOs2 = fontWithoutTable(dir, kDejaVuSans, 0x4F532F32, "noos2.ttf");
    const QString symbolOnly = fontWithCmap(dir, cmapOf({{1, 0, format0({{0x41, 1}})}}), "mac.ttf");
    const QString empty = fontWithCmap(dir, cmapOf({{3, 10, format12({})}}), "empty.ttf");
    const QString version0 = madeFont(dir, "v0.ttf", "f['OS/2'].version = 0\n");
    // Version 9 is no layout fontTools writes: the version field is patched.
    const QString version9 = dir.filePath(QStringLiteral("v9.ttf"));
    {
        QFile in(QString::fromLatin1(kDejaVuSans));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const QByteArray os2 = tableOf(QString::fromLatin1(kDejaVuSans), 0x4F532F32);
        // Finds the table in the file by its first 16 bytes. The version is the big-endian 16-bit
        // number at its start, so the byte at offset 1 is the low one, and writing 9 there gives
        // version 9.
        const qsizetype at = bytes.indexOf(os2.left(16));
        ASSERT_GT(at, 0);
        bytes[at + 1] = 9;
        // The surrounding block closes the file at its end, so that the bytes are written out
        // before the checker opens it.
        QFile out(version9);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // When fails is set, the check on each page must report an error and leave no proposal; the
    // two texts are matched as a prefix of the label and as a part of the output.
    struct Case {
        const char *name;
        QString path;
        bool fails;
        const char *statistics;
        const char *stdoutLine;
    } cases[] = {
        {"no 'OS/2'", noOs2, true, "Unicode Statistics: ", ""},
        {"no Unicode subtable", symbolOnly, true, "Uniocde Statistics: not available.", ""},
        {"an empty cmap", empty, false, "Unicode Statistics: 0 unicodes mapped to 0 of ",
         "CodePageRangeBits 00 should be 1 because there is no bit set at all in"},
        {"OS/2 version 0", version0, false, "Unicode Statistics: ", "Unknown OS2 Table version: 0 in"},
        {"OS/2 version 9", version9, false, "Unicode Statistics: ", "Unknown OS2 Table version: 9 in"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Opened o = openChecker(c.path);
        // Installed after the font is opened, so only errors from the checks are counted, and
        // destroyed before the window.
        Errors errors;
        const std::string out = check(o.unicode);
        check(o.codePage);
        // Two errors mean one from each page: a failure on the first page does not spare the
        // second one its own attempt.
        EXPECT_EQ(errors.lines.size(), c.fails ? 2 : 0) << errors.lines.join(QLatin1Char('|')).toStdString();
        if (c.fails) {
            EXPECT_EQ(errors.lines.value(0), QStringLiteral("[ERROR] Calculation of character ranges failed."));
            // Searches the whole window, so a proposal left by a failed computation on either page
            // would be found.
            for (QZOVffXLineEdit *f : o.window->findChildren<QZOVffXLineEdit *>())
                EXPECT_FALSE(isRed(f)) << f->objectName().toStdString();
        }
        EXPECT_TRUE(o.unicode->m_statistics_label->text().startsWith(QString::fromLatin1(c.statistics)))
            << o.unicode->m_statistics_label->text().toStdString();
        EXPECT_NE(out.find(c.stdoutLine), std::string::npos) << out.substr(0, 300);
        // Nothing is compared after these calls. They show that Apply and the printout can run
        // when there is no result or no proposal.
        o.unicode->m_apply_button->click();
        o.codePage->m_apply_button->click();
        o.unicode->rangesHtml();
    }
    // The empty cmap: every block reads found 0, the proposal drops every
    // stored Unicode bit and sets ulCodePageRange1 to 1.
    Opened o = openChecker(empty);
    check(o.unicode);
    check(o.codePage);
    OTFCharacterRangesModel *m = o.unicode->model();
    EXPECT_EQ(m->data(m->index(0, 2)).toString(), QStringLiteral("0 of 128 codes mapped"));
    EXPECT_EQ(m->data(m->index(77, 2)).toString(), QStringLiteral("0 codes mapped"));
    for (QZOVffXLineEdit *f : {o.unicode->m_ucr1_edit, o.unicode->m_ucr2_edit, o.unicode->m_ucr3_edit,
                               o.unicode->m_ucr4_edit})
        EXPECT_EQ(f->text(), shown(f, 0));
    // The word is 1 and not 0 because the computation sets bit 0 when no code page bit is left, as
    // the expected output line for this font says.
    EXPECT_EQ(o.codePage->m_cpr1_edit->text(), shown(o.codePage->m_cpr1_edit, 1));
}

} // namespace
