/*
 * Checks that importing a feature file puts its compiled tables into an open font, and that a
 * cancelled or failed import leaves the font as it was. The fixture gives each test one directory
 * for its own files and points TMPDIR at a second one, so that leftovers of an import can be seen.
 * A test writes feature text, passes it with a font node to importFeatureFile, then looks at the
 * table bytes, the printed notes or the verdict of a Python script on the saved font. An answer to
 * the table dialog has to be queued before the import call, because the dialog blocks that call
 * until it is closed.
 */
#include "featureimport.h"
#include "fontcopies.h"
#include "fontexchange.h"
#include "layoutnodes.h"
#include "nodefixtures.h"
#include "otfexportdialogs.h"
#include "pythonrun.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"
#include "sfntnum.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Each block feeds a different table: liga goes to GSUB, kern to GPOS and the last one to 'name'.
// Replacing f i by aring is no ligature a font would normally have, so the shaped text shows whose
// rules are in force.
const char kFullFeatures[] = "languagesystem DFLT dflt;\n"
                             "languagesystem latn dflt;\n"
                             "feature liga { sub f i by aring; } liga;\n"
                             "feature kern { pos A V -150; pos T o -90; pos V A -40; } kern;\n"
                             "table name { nameid 256 \"Imported Style\"; } name;\n";
const char kGsubOnly[] = "languagesystem DFLT dflt;\nfeature liga { sub f i by aring; } liga;\n";
const char kGsubAndGpos[] = "languagesystem DFLT dflt;\n"
                            "feature liga { sub f i by aring; } liga;\n"
                            "feature kern { pos A V -150; } kern;\n";

// argc and argv stand before app because QApplication keeps references to them; members are
// destroyed in reverse order, so both outlive it.
struct FeatureImport : ::testing::Test {
    int argc = 1;
    char arg0[8] = "pivra";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    QTemporaryDir dir;
    // The import's own temporary directory goes below this one, so a test
    // sees whatever it leaves behind.
    QTemporaryDir temp;
    QByteArray oldTmp;

    void SetUp() override
    {
        // Qt allows one application object per process. app stays null when another one already
        // exists, and the fixture then does not destroy it.
        if (!QCoreApplication::instance())
            app = std::make_unique<QApplication>(argc, argv);
        // The old value has to be read before it is overwritten. Both temporary directories were
        // made when the fixture was constructed, so they do not lie below the new TMPDIR
        // themselves.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
    }
    void TearDown() override
    {
        // qgetenv gives an empty array for an unset variable too, so an empty value is restored by
        // unsetting it.
        if (oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    }
    // Opening for writing truncates, so a name can be used again in a loop. The file is closed
    // when f goes out of scope, which puts the text on disk before the caller hands the path on.
    QString write(const char *name, const char *text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QStringList leftInTemp() const
    {
        return QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }
};

// Gives a deep copy of the table's bytes, so a copy taken before an import can still be compared
// after the table was replaced. A missing table gives an empty array, and a table that gets added
// therefore counts as changed.
QByteArray fontTable(QZOVffOTF &file, const char *tag)
{
    SfntTableEntry *e = nullptr;
    SfntFont *font = file.fontNode(0)->sfntFont();
    if (!font || !SfntFindTable(font, SfntStringToTag(tag), &e) || !e)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(e->data), qsizetype(e->length));
}

// feaLib builds the same file into the original font; both fonts' GSUB and
// GPOS as fontTools decodes them, the name record, and what hb-shape makes.
const char kOracle[] = R"(
import sys, io
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeatures
saved, original, fea, out = sys.argv[1:5]
ref = TTFont(original)
addOpenTypeFeatures(ref, fea, tables=['GSUB', 'GPOS'])
ref.save(out)
ref = TTFont(out)
ours = TTFont(saved)
def xml(font, tag):
    from fontTools.misc.xmlWriter import XMLWriter
    s = io.StringIO()
    w = XMLWriter(s)
    font[tag].toXML(w, font)
    return s.getvalue()
for tag in ('GSUB', 'GPOS'):
    print(tag, 'same' if xml(ours, tag) == xml(ref, tag) else 'differs')
print('name256', ours['name'].getDebugName(256))
)";

// The import is measured against feaLib: both compile the same text into the same font, and the
// decoded tables have to match as well as the shaped glyphs.
TEST_F(FeatureImport, ImportedLayoutTablesEqualWhatFeaLibBuildsAndTheFontSaves)
{
    const QString target = copyInto(dir, kLiberationSans);
    const QString fea = write("full.fea", kFullFeatures);
    {
        // The block closes the font and ends the capture before the Python script opens the saved
        // file.
        StdoutCapture out;
        QZOVffOTF file(target);
        const QZOVffXNode font(file.fontNode(0));
        EXPECT_EQ(importFeatureFile(font, 0, fea, 31).toStdString(), "");
        EXPECT_TRUE(file.isChanged());
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0);
        const std::string text = out.take();
        for (const char *note : {"[NOTE] Replacing 'GSUB' table with imported version.",
                                 "[NOTE] Replacing 'GPOS' table with imported version.",
                                 "[NOTE] Merging imported and original versions of 'name' table."})
            EXPECT_NE(text.find(note), std::string::npos) << note << "\n" << text;
    }
    EXPECT_TRUE(leftInTemp().isEmpty()) << leftInTemp().join(' ').toStdString();
    const QString reference = dir.filePath(QStringLiteral("fealib.ttf"));
    // The script also writes the reference font, so it has to run before the shaping comparison
    // below, which reads that file.
    EXPECT_EQ(runPython(kOracle, {target.toStdString(), kLiberationSans, fea.toStdString(), reference.toStdString()}),
              "GSUB same\nGPOS same\nname256 Imported Style");
    // "AVATAR" meets the A V and V A pairs, "Toast" the T o pair, and "fiTo" the ligature and a
    // kerning pair in one run.
    for (const char *text : {"fi", "AVATAR", "Toast", "fiTo"})
        EXPECT_EQ(shaped(target, text), shaped(reference, text)) << text;
    // Two equal results would also come from two fonts without the new rule, so "fi" must shape
    // differently from the untouched font.
    EXPECT_NE(shaped(target, "fi"), shaped(QString::fromLatin1(kLiberationSans), "fi"));
    EXPECT_TRUE(otsAccepts(target));
}

// How the dialog was met: the boxes' states as found, then what the user did.
struct DialogSeen {
    bool shown = false;
    std::vector<std::pair<bool, bool>> boxes; // checked, enabled
    // Starts as true so that the later check for false passes only if the callback really
    // unchecked the boxes and read the button.
    bool okEnabledWithNone = true;
};

// Queues a callback that runs once an event loop turns, which for a shown dialog is the dialog's
// own modal loop. It must therefore be called before the import. The callback keeps a reference to
// seen, which has to live until it has run.
void answerDialog(DialogSeen &seen, bool accept, bool uncheckAll)
{
    QTimer::singleShot(0, [&seen, accept, uncheckAll] {
        // Without a dialog the callback finds no matching modal window and returns, leaving shown
        // false and boxes empty. That is what the cases without a dialog expect.
        auto *dialog = qobject_cast<OTFFeatureImportDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen.shown = true;
        // This order fixes the meaning of the positions in the expected lists: the fourth pair is
        // GSUB, so {true, true} there means that GSUB is offered and preselected.
        for (QCheckBox *b : {dialog->m_checkbox_BASE, dialog->m_checkbox_GDEF, dialog->m_checkbox_GPOS,
                             dialog->m_checkbox_GSUB, dialog->m_checkbox_name})
            seen.boxes.emplace_back(b->isChecked(), b->isEnabled());
        if (uncheckAll) {
            for (QCheckBox *b : {dialog->m_checkbox_BASE, dialog->m_checkbox_GDEF, dialog->m_checkbox_GPOS,
                                 dialog->m_checkbox_GSUB, dialog->m_checkbox_name})
                b->setChecked(false);
            seen.okEnabledWithNone = dialog->m_button_box->button(QDialogButtonBox::Ok)->isEnabled();
        }
        // Clicking a disabled button does nothing and would leave the modal loop running. The case
        // that unchecks every box must therefore end with Cancel.
        dialog->m_button_box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

TEST_F(FeatureImport, TheTableChoiceAndTheDialogDecideWhatIsTaken)
{
    using Boxes = std::vector<std::pair<bool, bool>>;
    const Boxes gsubOnly = {{false, false}, {false, false}, {false, false}, {true, true}, {false, false}};
    const struct {
        const char *name;
        const char *features;
        // With -1 the dialog asks; the other values used here decide without it. 4 takes GPOS and
        // leaves GSUB alone, and 16 takes 'name' alone although the feature text yields GSUB and
        // GPOS as well.
        int choice;
        bool accept, uncheckAll;
        const char *drop; // a table the font loses first
        bool dialog;
        Boxes boxes;
        const char *note;
        bool gsubChanged, gposChanged;
    } cases[] = {
        {"GSUB only, dialog OK", kGsubOnly, -1, true, false, nullptr, true, gsubOnly,
         "[NOTE] Replacing 'GSUB' table with imported version.", true, false},
        {"GSUB only into a font without GSUB", kGsubOnly, -1, true, false, "/OTF/GSUB", true, gsubOnly,
         "[NOTE] Adding imported version of 'GSUB' table.", true, false},
        {"choice 4 takes GPOS without asking", kGsubAndGpos, 4, true, false, nullptr, false, {},
         "[NOTE] Replacing 'GPOS' table with imported version.", false, true},
        {"cancel", kGsubOnly, -1, false, false, nullptr, true, gsubOnly,
         "[NOTE] Import feature file canceled by user.", false, false},
        {"nothing checked leaves only cancel", kGsubAndGpos, -1, false, true, nullptr, true,
         {{false, false}, {false, false}, {true, true}, {true, true}, {false, false}},
         "[NOTE] Import feature file canceled by user.", false, false},
        {"a font without 'name' gets the imported one", kFullFeatures, 16, true, false, "/OTF/name", false, {},
         "[NOTE] Adding imported version of 'name' table.", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The template places this directory below dir. A default one would land in the redirected
        // TMPDIR and be mistaken for a leftover of the import.
        QTemporaryDir fontDir(dir.filePath(QStringLiteral("fontXXXXXX")));
        StdoutCapture out;
        QZOVffOTF file(copyInto(fontDir, kLiberationSans));
        if (c.drop)
            ASSERT_TRUE(file.removeSelection(QZOVffSelection(c.drop), 1, true));
        // Removing a table marks the file as changed, so the mark is reset to let the later check
        // see the import alone.
        file.clearChanged();
        // Taken after the removal: where GSUB was dropped the array is empty, and the added table
        // differs from it.
        const QByteArray gsub = fontTable(file, "GSUB"), gpos = fontTable(file, "GPOS");
        DialogSeen seen;
        answerDialog(seen, c.accept, c.uncheckAll);
        const QString fea = write("case.fea", c.features);
        EXPECT_EQ(importFeatureFile(QZOVffXNode(file.fontNode(0)), 0, fea, c.choice).toStdString(), "");
        // Runs the queued callback in the cases where no dialog did. Left pending, it would fire
        // in a later round with a reference to a seen that is gone.
        QCoreApplication::processEvents();
        EXPECT_EQ(seen.shown, c.dialog);
        EXPECT_EQ(seen.boxes, c.boxes);
        if (c.uncheckAll)
            EXPECT_FALSE(seen.okEnabledWithNone);
        const std::string text = out.take();
        EXPECT_NE(text.find(c.note), std::string::npos) << text;
        EXPECT_EQ(fontTable(file, "GSUB") != gsub, c.gsubChanged);
        EXPECT_EQ(fontTable(file, "GPOS") != gpos, c.gposChanged);
        // The drop term covers the 'name' case, where the file changes although GSUB and GPOS both
        // keep their bytes.
        EXPECT_EQ(file.isChanged(), c.gsubChanged || c.gposChanged || c.drop);
        if (c.drop && qstrcmp(c.drop, "/OTF/name") == 0)
            EXPECT_EQ(fontTable(file, "name").isEmpty(), false);
        EXPECT_TRUE(leftInTemp().isEmpty());
    }
}

// The choice is -1 and no answer is queued, so each of these errors has to come up before the
// dialog would open; a dialog would wait here for a user. All cases share one font, so a change
// made by one would show in the later ones too.
TEST_F(FeatureImport, FailuresNameTheirCauseAndLeaveTheFontAsItWas)
{
    const QString target = copyInto(dir, kLiberationSans);
    const QString broken = write("broken.fea", "feature liga { sub f i by nosuchglyph; } liga;\n");
    const QString syntax = write("syntax.fea", "feature liga { sub f i by ; liga;\n");
    const QString missing = dir.filePath(QStringLiteral("missing.fea"));
    const QString onlyComments = write("empty.fea", "# nothing here\n");
    StdoutCapture opening;
    QZOVffOTF file(target);
    opening.take();
    const QByteArray gsub = fontTable(file, "GSUB");
    std::string messages;
    const struct {
        QString path;
        // A null node fails while the glyph lookup file is made, before the feature file is
        // compiled, so the broken file's own error does not appear.
        bool nullFont;
        QString error;
    } cases[] = {
        {broken, false, QStringLiteral("feature file \"%1\" failed with error code 1").arg(broken)},
        {syntax, false, QStringLiteral("feature file \"%1\" failed with error code 1").arg(syntax)},
        {missing, false, QStringLiteral("cannot open file \"%1\"").arg(missing)},
        {onlyComments, false, QStringLiteral("feature file \"%1\" failed with error code 1").arg(onlyComments)},
        {broken, true, QStringLiteral("failed to create intermediate name to glyph index lookup file ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        StdoutCapture out;
        const QString error = importFeatureFile(c.nullFont ? QZOVffXNode() : QZOVffXNode(file.fontNode(0)), 0,
                                                c.path, -1);
        messages += out.take();
        // Compares the beginning only, because the message about the lookup file goes on after the
        // expected text.
        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        EXPECT_FALSE(file.isChanged());
        EXPECT_EQ(fontTable(file, "GSUB"), gsub);
        EXPECT_TRUE(leftInTemp().isEmpty()) << leftInTemp().join(' ').toStdString();
    }
    // The compiler's own lines reached the messages.
    EXPECT_NE(messages.find("nosuchglyph"), std::string::npos) << messages;
}

} // namespace
