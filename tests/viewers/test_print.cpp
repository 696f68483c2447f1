/*
 * Prints font sheets and glyph sheets to a PDF in a temporary directory and reads the result back
 * with pdfinfo and pdftotext, so most checks look at the finished pages. A Dialog stands in for
 * the print dialog while it lives and settles the printer, the output file and the page range. A
 * Lines object takes over the message sink in the same way and collects what a print posts. Both
 * have to exist before the print call, which uses them while it runs. The page arithmetic and the
 * layout boxes are tested without a dialog.
 */
#include "viewerfixtures.h"
#include "qzovfffont.h"
#include "qzovfffontwidget.h"
#include "qzovffotf.h"
#include "qzovffprint.h"
#include "qzovmessage.h"
#include "realfonts.h"

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

namespace {

// Collects the message lines a print posts.
class Lines : public QZOVMessageSink
{
public:
    // The sink in use before is remembered and put back by the destructor, so nested instances
    // have to end in the reverse order of their creation.
    Lines() : previous(messageSink()) { setMessageSink(this); }
    ~Lines() override { setMessageSink(previous); }
    // The font's own notes as its tables load are not the print's.
    void message(const QString &text, bool) override
    {
        if (!text.contains(QStringLiteral("Extern to intern conversion")))
            lines.append(text);
    }
    void setMessageLevel(int) override {}
    void reopenLogs() override {}
    QStringList lines;
    QZOVMessageSink *previous;
};

// Answers the print dialog: accepted onto a PDF file, accepted with no
// printer, or cancelled; optionally with a page range.
struct Dialog {
    enum Answer { Pdf, NoPrinter, Cancel };
    QString pdf;
    Answer answer = Pdf;
    // A from of 0 leaves the printer's range untouched, and to is then ignored.
    int from = 0, to = 0;
    QAbstractPrintDialog::PrintDialogOptions options;
    int runs = 0;

    // The runner captures this and reads the fields at each call. A test can therefore change
    // answer, from and to between two prints, but the object must stay where it is until its
    // destructor removes the runner.
    explicit Dialog(const QString &path)
        : pdf(path)
    {
        setPrintDialogRunner([this](QPrinter *printer, QWidget *, QAbstractPrintDialog::PrintDialogOptions o) {
            ++runs;
            options = o;
            if (answer == Cancel)
                return false;
            // Returns true like an accepted dialog, so the print code has to find out by itself
            // that the named printer does not exist.
            if (answer == NoPrinter) {
                printer->setOutputFormat(QPrinter::NativeFormat);
                printer->setPrinterName(QStringLiteral("kyv-no-such-printer"));
                return true;
            }
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            if (from > 0) {
                printer->setPrintRange(QPrinter::PageRange);
                printer->setFromTo(from, to);
            }
            return true;
        });
    }
    // The empty runner drops the lambda, whose captured pointer would otherwise dangle.
    ~Dialog() { setPrintDialogRunner({}); }
};

// Returns the standard output. A program that does not start or runs longer than 60 seconds gives
// an empty string; the exit code is not looked at.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives -1 when the output has no "Pages:" line, as when pdfinfo fails, so a failure can't pass
// for a page count.
int pdfPages(const QString &pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The final "-" sends the text to standard output, where run() picks it up.
QString pdfText(const QString &pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Each test gets its own directory, but within a test pdf() is always the same path, so a second
// print replaces the first.
struct Print : ViewerTest {
    QTemporaryDir dir;
    QString pdf() const { return dir.filePath(QStringLiteral("sheet.pdf")); }
    void SetUp() override
    {
        ViewerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // A fatal failure in SetUp() keeps the test body from running, so a missing tool shows up
        // here and not as a puzzling empty text later.
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
                     || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            << "pdftotext and pdfinfo missing (package poppler-utils)";
    }
};

// The expected values fit rows = step + 1 and pages = 1 + maximum / rows rounded up. For maximum
// 40 and step 2 that is 3 rows and 1 + 14 = 15 pages.
TEST(FontSheet, PagesShareTheirLastRowWithTheNext)
{
    struct Case {
        int maximum, step, rows, pages;
    } cases[] = {
        {19, 10, 11, 3}, // 30 grid rows, 12 per screen: pages at rows 0, 11 and 22
        {0, 10, 11, 1},  // everything on one page
        {0, 1, 1, 1},
        {5, 1, 1, 6},
        {40, 2, 3, 15},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fontSheetRowsPerPage(c.step), c.rows) << c.maximum << " " << c.step;
        EXPECT_EQ(fontSheetPageCount(c.maximum, c.step), c.pages) << c.maximum << " " << c.step;
    }
    // A screen shows 12 rows but the next page starts 11 further on, so row 11 ends the first page
    // and opens the second.
    const int rows = fontSheetRowsPerPage(10);
    EXPECT_EQ((std::vector<int>{0 * rows, 1 * rows, 2 * rows}), (std::vector<int>{0, 11, 22}));
}

TEST_F(Print, AFontSheetPrintsHeaderFooterAndTheChosenPages)
{
    QZOVffOTF font(QString::fromLatin1(kLiberationMono), 1);
    QZOVffFont &f = font;
    const int unicode = f.unicodeKey(0);
    ASSERT_GE(unicode, 0);
    Dialog dialog(pdf());
    Lines messages;
    // Enough capitals and small letters for several pages of one column.
    printFontSelection(nullptr, &font, 0, unicode, QStringLiteral("0x0041 - 0x005a"), QString(), 0x22C091, 2, 5);
    ASSERT_EQ(dialog.runs, 1);
    EXPECT_TRUE(dialog.options.testFlag(QAbstractPrintDialog::PrintPageRange));
    EXPECT_TRUE(messages.lines.isEmpty()) << messages.lines.join('\n').toStdString();
    // The count is measured, not fixed, as it depends on the layout. At least 3 pages are needed
    // for the range 2 to 3 printed below.
    const int pages = pdfPages(pdf());
    ASSERT_GE(pages, 3);
    const QString text = pdfText(pdf());
    EXPECT_TRUE(text.contains(QStringLiteral("Font File: ") + font.filePath())) << text.toStdString();
    EXPECT_FALSE(text.contains(font.filePath() + QStringLiteral("#1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Encoding: ") + f.keyName(0, unicode)));
    EXPECT_TRUE(text.contains(QStringLiteral("Selection: 0x0041 - 0x005a"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("KYV test sheet")));
    // Every page carries its number in two places. "page 1 of 12" is not found inside "page 11 of
    // 12", so the counts don't mix.
    for (int p = 1; p <= pages; ++p)
        EXPECT_EQ(text.count(QStringLiteral("page %1 of %2").arg(p).arg(pages)), 2) << p;

    // The range of the dialog limits the pages; the count stays that of
    // the whole sheet.
    dialog.from = 2;
    dialog.to = 3;
    printFontSelection(nullptr, &font, 0, unicode, QStringLiteral("0x0041 - 0x005a"), QString(), 0x22C091, 2, 5);
    EXPECT_EQ(pdfPages(pdf()), 2);
    const QString part = pdfText(pdf());
    EXPECT_FALSE(part.contains(QStringLiteral("page 1 of %1").arg(pages)));
    EXPECT_TRUE(part.contains(QStringLiteral("page 2 of %1").arg(pages)));
    EXPECT_TRUE(part.contains(QStringLiteral("page 3 of %1").arg(pages)));
}

TEST_F(Print, AGlyphSheetNamesTheGlyphItsCodesBoxAndMetrics)
{
    QZOVffOTF font(QString::fromLatin1(kLiberationMono), 1);
    QZOVffFont &f = font;
    const int unicode = f.unicodeKey(0);
    const int gidA = int(f.gidOfUnicode(0x41, 0).number());
    Dialog dialog(pdf());
    Lines messages;
    // A glyph sheet is a single page, which is why the dialog must not offer a page range.
    printGlyph(nullptr, &font, 0, gidA, unicode, 0x41, 0, 2, 0, true, 0, 0x22C091, 5);
    EXPECT_EQ(pdfPages(pdf()), 1);
    EXPECT_FALSE(dialog.options.testFlag(QAbstractPrintDialog::PrintPageRange));
    const QString text = pdfText(pdf());
    for (const QString &want : {QStringLiteral("Name:"), QStringLiteral("xMin:"), QStringLiteral("yMax:"),
                                QStringLiteral("LSB:"), QStringLiteral("ADW:"), QStringLiteral("page 1 of 1"),
                                QStringLiteral("0x0041"), f.keyName(0, unicode) + QStringLiteral(":")})
        EXPECT_TRUE(text.contains(want)) << want.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(messages.lines.isEmpty()) << messages.lines.join('\n').toStdString();
}

TEST_F(Print, CancelsAndMissingPrintersAndFontsAreReported)
{
    QZOVffOTF font(QString::fromLatin1(kLiberationMono), 1);
    Dialog dialog(pdf());
    struct Case {
        Dialog::Answer answer;
        bool sheet; // font sheet, else glyph sheet
        bool node;
        const char *line;
    } cases[] = {
        {Dialog::Cancel, true, true, "[NOTE] Print font canceled by user."},
        {Dialog::Cancel, false, true, "[NOTE] Print font canceled by user."},
        {Dialog::NoPrinter, true, true, "[ERROR] No printer selected."},
        {Dialog::NoPrinter, false, true, "[ERROR] No printer selected."},
        {Dialog::Pdf, true, false, "[ERROR] Don't know which font to print."},
    };
    for (const Case &c : cases) {
        // A fresh collector for each case: the whole list is compared below, so exactly one line
        // may be posted per print.
        Lines messages;
        dialog.answer = c.answer;
        QZOVffNode *node = c.node ? &font : nullptr;
        if (c.sheet)
            printFontOfNode(nullptr, node, 0, -1, ZOVIndexSelection(), ZOVIndexSelection(), 0x20C091, 10, 5,
                            QString());
        else
            printGlyph(nullptr, node, 0, 3, -1, -1, -1, 0, 0, false, 0, 0x20C091, 5);
        EXPECT_EQ(messages.lines, QStringList{QString::fromLatin1(c.line)}) << c.line;
        // This matters most for the case without a font, whose dialog answer would have allowed a
        // PDF to be written.
        EXPECT_FALSE(QFile::exists(pdf())) << c.line;
    }
}

TEST_F(Print, TheGlyphSheetBoxesGrowWithTheEncodings)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf());
    QPainter painter(&printer);
    painter.setFont([] {
        QFont f;
        f.setPointSize(9);
        return f;
    }());
    // Measured against the printer, not the screen, so that L is in the same device units as the
    // boxes. The font must be set on the painter before this.
    const int L = QFontMetrics(painter.font(), &printer).lineSpacing();
    struct Case {
        const char *path;
        int lines;
    } cases[] = {{kDejaVuSans, 6}, {kLiberationMono, 4}};
    for (const Case &c : cases) {
        QZOVffOTF font(QString::fromLatin1(c.path), 1);
        QZOVffPrintLayout glyph, sheet, selection;
        glyph.compute(&painter, &font, 0, 5, false);
        EXPECT_EQ(glyph.nameBox.height(), c.lines * L) << c.path;
        EXPECT_EQ(glyph.header.height(), 3 * L);
        EXPECT_EQ(glyph.footer.bottom(), painter.window().bottom());
        // QRect::bottom() is the last row inside the rectangle, hence the + 1 for an area that
        // follows without a gap.
        EXPECT_EQ(glyph.glyphArea.top(), glyph.header.bottom() + 1);
        EXPECT_LT(glyph.glyphArea.bottom(), glyph.nameBox.top());
        EXPECT_EQ(glyph.nameBox.top(), glyph.metricsBox.top());
        sheet.compute(&painter, &font, 0, -1, false);
        selection.compute(&painter, &font, 0, -1, true);
        EXPECT_TRUE(sheet.nameBox.isNull());
        // The selection takes a fourth header line, and the glyph area pays for it with exactly
        // one line of height.
        EXPECT_EQ(selection.header.height(), 4 * L);
        EXPECT_EQ(sheet.glyphArea.height() - selection.glyphArea.height(), L);
    }
    painter.end();
}

} // namespace
