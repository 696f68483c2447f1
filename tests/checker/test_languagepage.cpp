/*
 * Drives the checker's Language page through its buttons, filters and tree, and reads back its
 * labels, missing list and glyph grid. The results live in the page's model: a check fills it,
 * while an uncheck, an edit of the 'cmap' or another font index empties it again. Selecting a tree
 * row then steers both the grid and the missing list. Further tests cover the printouts and their
 * HTML, compare the counts with fontTools, and follow the connections to the checker window and
 * the main window. They need the installed fonts, pdftotext and Python with fontTools.
 */
#include "cmapfonts.h"
#include "fontcopies.h"
#include "languagetable.h"
#include "otfchecker.h"
#include "otfcheckerlanguage.h"
#include "pythonrun.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffprint.h"
#include "qzovsettings.h"
#include "qzovunicodelanguagemodel.h"
#include "viewerfixtures.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

namespace {

using LanguagePage = ViewerTest;
using namespace cmapfonts;

// The order of the members matters: they are destroyed from last to first, so the tab and the page
// built on it go before the font file the page reads. The page pointer itself owns nothing.
struct Page {
    std::unique_ptr<QZOVffOTF> file;
    std::unique_ptr<QWidget> tab;
    OTFCheckerLanguage *page = nullptr;
};

// Returning the struct moves the smart pointers but not the objects behind them, so the page's
// pointers to its tab and file stay valid in the caller.
Page openPage(const QString &path, uint index = 0)
{
    Page p;
    p.file = std::make_unique<QZOVffOTF>(path, 1);
    p.tab = std::make_unique<QWidget>();
    // The page puts its tab's title into its printouts, so the tab needs one.
    p.tab->setWindowTitle(QStringLiteral("Language"));
    p.page = new OTFCheckerLanguage(p.tab.get());
    p.page->setOTF(p.file.get(), index);
    return p;
}

// Compares the text of column 0 among the direct children of the parent. The default parent, like
// a failed lookup passed on as one, means the top level, so callers assert the parent where a
// mix-up would matter.
QModelIndex rowNamed(QAbstractItemModel *m, const QString &name, const QModelIndex &parent = QModelIndex())
{
    for (int r = 0; r < m->rowCount(parent); ++r) {
        if (m->index(r, 0, parent).data().toString() == name)
            return m->index(r, 0, parent);
    }
    return QModelIndex();
}

// Builds the text the page should show after a check. The model reports no faulty count, so it is
// what remains: 205 in total with 1 complete and 202 missing leaves 2. Each arg call fills the
// lowest marker left, so the calls must follow the order of the numbers.
QString countsLine(const QZOVUnicodeLanguageModel *m)
{
    int complete = 0, missing = 0, total = 0;
    m->supportCounts(&complete, &missing, &total);
    return QStringLiteral("%1 languages, %2 complete, %3 faulty, %4 missing")
        .arg(total)
        .arg(complete)
        .arg(total - complete - missing)
        .arg(missing);
}

TEST_F(LanguagePage, CheckAndUncheckShowTheStatus)
{
    Page p = openPage(QString::fromLatin1(kDejaVuSans));
    OTFCheckerLanguage &page = *p.page;
    EXPECT_EQ(page.m_message_label->text(), QStringLiteral("Please press the check button."));
    EXPECT_TRUE(page.m_fontwidget_label->text().startsWith(QStringLiteral("Glyph Set: ")));
    // The tree lists all scripts before a check too; only their status is not there yet.
    EXPECT_EQ(page.m_language_tree->model()->rowCount(), 19);
    page.m_check_button->click();
    ASSERT_TRUE(page.model()->computed());
    // Compared with the model's own counts, since the split depends on the installed font; only
    // the total of 205 is fixed by the table.
    EXPECT_EQ(page.m_message_label->text(), countsLine(page.model()));
    EXPECT_TRUE(page.m_message_label->text().startsWith(QStringLiteral("205 languages, ")));
    const LanguageTable *table = page.model()->table();
    page.m_check_button->click();
    EXPECT_EQ(page.model()->table(), table) << "a second check computes nothing new";
    page.m_uncheck_button->click();
    EXPECT_FALSE(page.model()->computed());
    EXPECT_EQ(page.m_message_label->text(), QStringLiteral("Please press the check button."));
    // With all four filters on the tree is empty after a check.
    for (QCheckBox *box : {page.m_misscri_checkbox, page.m_mislang_checkbox, page.m_faulty_checkbox,
                           page.m_complete_checkbox})
        box->setChecked(true);
    // A checked box hides its level, the reverse of the model's setSupportLevelsShown, where true
    // shows it.
    page.m_check_button->click();
    EXPECT_EQ(page.m_language_tree->model()->rowCount(), 0);
    // The filters persist under their keys.
    page.exchangeSettings(true);
    EXPECT_TRUE(QZOVSettings::value(QStringLiteral("/display/checker/language/misscri")).toBool());
    EXPECT_TRUE(QZOVSettings::value(QStringLiteral("/display/checker/language/complete")).toBool());
    // Changing the box after the save makes the load prove itself: only the stored value can check
    // it again.
    page.m_faulty_checkbox->setChecked(false);
    page.exchangeSettings(false);
    EXPECT_TRUE(page.m_faulty_checkbox->isChecked());
}

// No Unicode mapping, an empty one, codes past U+10FFFF: a message or honest
// counts, never a crash.
TEST_F(LanguagePage, FontsWithoutAUsableMappingSayNoStatusIsAvailable)
{
    QTemporaryDir dir;
    // A format 12 group is first code, last code and first glyph, so {0x41, 0x43, 1} maps three
    // codes to glyphs 1 to 3. The far group runs from 0x10FFFE to 0x110003: two of its six codes
    // are valid, and a good group stands before it, yet the font still gives no results.
    const struct {
        const char *what;
        QString path;
        bool computed;
    } cases[] = {
        {"no cmap", fontWithoutTable(dir, kCmapSource, kCmapTag, "nocmap.ttf"), false},
        {"no subtable", fontWithCmap(dir, cmapOf({}), "empty.ttf"), false},
        // The 'cmap' reader refuses a group past U+10FFFF: the font maps nothing.
        {"codes past U+10FFFF", fontWithCmap(dir, cmapOf({{3, 10, format12({{0x41, 0x43, 1}, {0x10FFFE, 0x110003, 4}})}}),
                                        "far.ttf"),
         false},
        {"three codes", fontWithCmap(dir, cmapOf({{3, 10, format12({{0x41, 0x43, 1}})}}), "three.ttf"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.path.isEmpty());
        Page p = openPage(c.path);
        // Taken before the click, because a check without results must leave the heading of the
        // grid as it was.
        const QString title = p.page->m_fontwidget_label->text();
        p.page->m_check_button->click();
        EXPECT_EQ(p.page->model()->computed(), c.computed);
        if (c.computed) {
            EXPECT_EQ(p.page->m_message_label->text(), countsLine(p.page->model()));
        } else {
            EXPECT_EQ(p.page->m_message_label->text(), QStringLiteral("Status information not available."));
            EXPECT_EQ(p.page->m_fontwidget_label->text(), title);
            EXPECT_EQ(p.page->m_language_tree->model()->index(0, 1).data().toString(), QStringLiteral("not available"));
        }
    }
}

TEST_F(LanguagePage, AnEditOfTheCmapDropsTheResultsAnotherTablesDoesNot)
{
    Page p = openPage(QString::fromLatin1(kDejaVuSans));
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(p.file.get(), 0);
    ASSERT_NE(font, nullptr);
    p.page->m_check_button->click();
    ASSERT_TRUE(p.page->model()->computed());
    // This edit has to come first: it must leave results standing, and after the 'cmap' edit there
    // would be none to keep.
    ASSERT_TRUE(font->setIntValue("OS2/Struct/usWeightClass", 500, true));
    EXPECT_TRUE(p.page->model()->computed());
    // Changes only the glyph of one mapping and not its code; the results are dropped all the
    // same.
    ASSERT_TRUE(font->setIntValue("cmap/List#0/GlyphMapping#1/GID", 7, true));
    EXPECT_FALSE(p.page->model()->computed());
    EXPECT_EQ(p.page->m_message_label->text(), QStringLiteral("Please press the check button."));
}

TEST_F(LanguagePage, TheSelectionChoosesTheGlyphsAndTheMissingList)
{
    Page p = openPage(QString::fromLatin1(kDejaVuSans));
    OTFCheckerLanguage &page = *p.page;
    page.m_check_button->click();
    QAbstractItemModel *m = page.m_language_tree->model();
    const QModelIndex latin = rowNamed(m, QStringLiteral("Latin"));
    ASSERT_TRUE(latin.isValid());
    // Replaces the previous selection and takes the whole row, as a click in the tree would.
    page.m_language_tree->selectionModel()->select(latin, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The missing view puts the font's path above the model's text; the grid's label shows the
    // title without it.
    EXPECT_EQ(page.m_missing_view->text(), QString::fromLatin1(kDejaVuSans) + QStringLiteral("\nUnicode Glyph Mapping: Latin/..."));
    EXPECT_EQ(page.m_fontwidget_label->text(), QStringLiteral("Unicode Glyph Mapping: Latin/..."));
    EXPECT_TRUE(page.m_fontwidget->codeSelection().contains(0x41));
    EXPECT_TRUE(page.m_fontwidget->codeSelection().contains(0x1EA0)); // Vietnamese
    const QModelIndex cjk = rowNamed(m, QStringLiteral("CJK"));
    const QModelIndex wansung = rowNamed(m, QStringLiteral("Hangul_Wansung"), cjk);
    ASSERT_TRUE(wansung.isValid());
    page.m_language_tree->selectionModel()->select(wansung, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The font maps none of these characters. The grid then gets the single code 0xFFFFFFFF, which
    // lies past the last Unicode character, instead of an empty selection.
    EXPECT_EQ(page.m_fontwidget->codeSelection().rangeCount(), 1);
    EXPECT_TRUE(page.m_fontwidget->codeSelection().contains(0xFFFFFFFFu));
    EXPECT_FALSE(page.m_fontwidget->codeSelection().contains(0xAC00));
    EXPECT_TRUE(page.m_missing_view->text().contains(QStringLiteral("\nMissing unicodes:\n0xac00 '")));
    // Path and title make two lines, the heading "Missing unicodes:" one, and each of the 2350
    // missing characters one more: 2353.
    EXPECT_EQ(page.m_missing_view->lineCount(), 2 + 1 + 2350);
}

// The final "-" sends the text to standard output, and -layout keeps table cells side by side. If
// the program cannot start, the result is an empty string and the callers' contains checks fail.
QString pdfText(const QString &pdf)
{
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    run.waitForFinished(60000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

TEST_F(LanguagePage, PrintoutsReachTheirPdf)
{
    QTemporaryDir dir;
    Page p = openPage(QString::fromLatin1(kDejaVuSans));
    OTFCheckerLanguage &page = *p.page;
    // The title carries markup characters, which must reach the PDF as plain text and the HTML in
    // escaped form.
    p.tab->setWindowTitle(QStringLiteral("Language <b>&"));
    QString output;
    QAbstractPrintDialog::PrintDialogOptions asked;
    bool accept = true;
    // Takes the place of the print dialog. The lambda holds references to the locals above, so
    // setting output or accept between the calls steers the next printout, and asked keeps the
    // options the page requested.
    const QZOVPrintDialogRunner previous =
        setPrintDialogRunner([&](QPrinter *printer, QWidget *, QAbstractPrintDialog::PrintDialogOptions options) {
            asked = options;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(output);
            return accept;
        });
    page.m_check_button->click();
    QAbstractItemModel *m = page.m_language_tree->model();
    const QModelIndex greek = rowNamed(m, QStringLiteral("Greek"));
    // The missing list and the glyph mapping print what is selected here.
    page.m_language_tree->selectionModel()->select(rowNamed(m, QStringLiteral("Polytonic Greek"), greek),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    output = dir.filePath(QStringLiteral("status.pdf"));
    page.printLanguages();
    EXPECT_EQ(asked, QAbstractPrintDialog::PrintToFile);
    const QString status = pdfText(output);
    EXPECT_TRUE(status.contains(QStringLiteral("Script / Language"))) << status.left(400).toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Polytonic Greek")));
    EXPECT_TRUE(status.contains(QStringLiteral("Language <b>&")));
    output = dir.filePath(QStringLiteral("missing.pdf"));
    page.printMissingGlyphs();
    EXPECT_TRUE(pdfText(output).contains(QStringLiteral("Unicode Glyph Mapping: Greek/Polytonic Greek")));
    output = dir.filePath(QStringLiteral("glyphs.pdf"));
    page.printGlyphMapping();
    EXPECT_TRUE(QFile::exists(output));
    // The runner still sets the file name but returns false, as a cancelled dialog would, so no
    // file may appear.
    accept = false;
    output = dir.filePath(QStringLiteral("refused.pdf"));
    page.printLanguages();
    EXPECT_FALSE(QFile::exists(output));
    // The runner refers to locals of this test and must be replaced before they go out of scope.
    // The checks above are EXPECTs, which do not return early, so this line is reached when one
    // fails.
    setPrintDialogRunner(previous);

    // The table: script rows span two columns, their languages repeat them;
    // names and titles are escaped.
    const QString html = page.languagesHtml();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html>\n<head>\n<title>")));
    EXPECT_TRUE(html.contains(QStringLiteral(" - Language &lt;b&gt;&amp;</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<thead>\n<tr><th colspan=\"2\">Script / Language</th><th colspan=\"1\">Status</th></tr></thead>\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td style=\"background-color: #00ff00\" colspan=\"2\">Greek</td><td style=\"background-color: #00ff00\" colspan=\"1\">")));
    // A language row repeats its script in the first cell, in the script's colour and without a
    // colspan. The language's own colour is left open, as it depends on the font.
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td style=\"background-color: #00ff00\">Greek</td><td style=\"background-color: #")));
    EXPECT_TRUE(html.contains(QStringLiteral("\">Polytonic Greek</td><td style=\"background-color: #")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</table></p>\n</body>\n</html>\n")));
    page.m_uncheck_button->click();
    // Without results the cells are #a0a0a4, which is Qt::gray.
    EXPECT_TRUE(page.languagesHtml().contains(QStringLiteral("<td style=\"background-color: #a0a0a4\" colspan=\"2\">Latin</td>")));
}

// Every row's found count against fontTools' reading of the best cmap, the
// rows read back from the listing file.
TEST_F(LanguagePage, FoundCountsAgreeWithFontTools)
{
    QTemporaryDir dir;
    const struct {
        const char *path;
        uint index;
    } fonts[] = {{kDejaVuSans, 0},
                 {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0},
                 {kNotoCjkCollection, 0},
                 {kUmingCollection, 0}};
    for (const auto &f : fonts) {
        SCOPED_TRACE(f.path);
        Page p = openPage(QString::fromLatin1(f.path), f.index);
        p.page->checkLanguages();
        const LanguageTable *table = p.page->model()->table();
        ASSERT_TRUE(p.page->model()->computed());
        const QByteArray listing = QFile::encodeName(dir.filePath(QStringLiteral("languages.utf8")));
        // Redirects the listing to a file in the temporary directory. The path is a setting
        // outside the table, so it is put back to null after the write.
        LanguageTableSetListingPath(listing.constData());
        ASSERT_EQ(LanguageTableWrite(table), 0);
        LanguageTableSetListingPath(nullptr);
        // The script cuts the listing at its language headings and steps through each body two
        // characters at a time, one listed character and the one after it, skipping line breaks.
        // Python indexes whole code points, so a character beyond the BMP counts once. The output
        // is one "name=found" line per language.
        const std::string counts = runPython(R"(
import sys
from fontTools.ttLib import TTFont
cmap = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True).getBestCmap()
text = open(sys.argv[3], "rb").read().decode("utf-8")
out = []
for block in text.split("---- Language: ")[1:]:
    head, _, body = block.partition(" \r\n\r\n")
    body = body.split("-------- Script: ")[0]
    i, found = 0, 0
    while i < len(body):
        if body.startswith("\r\n", i):
            i += 2
            continue
        found += ord(body[i]) in cmap
        i += 2
    out.append("%s=%d" % (head, found))
print("\n".join(out))
)",
                                               {f.path, std::to_string(f.index), listing.toStdString()});
        // Writes the model's counts in the same form and order. The newline goes before each entry
        // except the first, so none stands at the end.
        std::ostringstream ours;
        for (int i = 0; i < table->count; ++i)
            for (int j = 0; j < table->scripts[i].count; ++j)
                ours << (ours.tellp() > 0 ? "\n" : "") << table->scripts[i].entries[j].name << "="
                     << table->scripts[i].entries[j].found;
        EXPECT_EQ(counts, ours.str());
    }
}

} // namespace

namespace {

// The checker window hands its font and index to the page.
TEST_F(LanguagePage, TheCheckerWindowHandsItsFontToThePage)
{
    // Declared before the window, so the font outlives the page that shows it.
    QZOVffOTF file(QString::fromLatin1(kUmingCollection), 1);
    OTFChecker window;
    window.setOTF(&file, 1);
    OTFCheckerLanguage &page = *window.m_checklanguage;
    EXPECT_EQ(page.m_message_label->text(), QStringLiteral("Please press the check button."));
    EXPECT_TRUE(page.m_fontwidget_label->text().startsWith(QStringLiteral("Glyph Set: ")));
    EXPECT_EQ(page.m_fontwidget->fontIndex(), 1);
    page.m_check_button->click();
    EXPECT_TRUE(page.model()->computed());
    // Another font of the same file has its own mapping, so the results must go and the grid must
    // follow to index 0.
    window.setFontIndex(0);
    EXPECT_FALSE(page.model()->computed());
    EXPECT_EQ(page.m_fontwidget->fontIndex(), 0);
}

} // namespace

// A stand-in for the application's main window: the top-level widget of that
// name whose glyph-view slot the Language page's glyph grid reaches.
class LanguagePageMainWindow : public QWidget
{
    Q_OBJECT
public:
    // The object name is what identifies this widget as the main window.
    LanguagePageMainWindow() { setObjectName(QStringLiteral("PivraMainWindow")); }
    int taken = 0;
    QByteArray path;

public slots:
    void makeGlyphViewWindow(QZOVffFile *, const char *glyph)
    {
        // Counted, so that a glyph delivered twice would show as well as one not delivered.
        ++taken;
        // Stored as a copy, because the test reads it after the call that passed the pointer has
        // ended.
        path = glyph;
    }
};

namespace {

// A glyph taken in the page's grid opens in the main window's glyph view.
TEST_F(LanguagePage, AGlyphTakenInTheGridReachesTheMainWindow)
{
    // Created before the page, so it exists whenever the page looks for a main window.
    LanguagePageMainWindow main;
    Page p = openPage(QString::fromLatin1(kDejaVuSans));
    // Emits the grid's signal directly in place of a mouse action; the glyph's path must arrive
    // unchanged.
    emit p.page->m_fontwidget->takeNode(p.file.get(), "/OTF/glyf/List#36");
    EXPECT_EQ(main.taken, 1);
    EXPECT_EQ(main.path, QByteArray("/OTF/glyf/List#36"));
}

} // namespace

#include "test_languagepage.moc"
