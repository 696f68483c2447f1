// The export dialog and its dispatcher: proposed paths, the feature box and
// the table boxes following each other, the outline name check, the
// replacement question, settings kept only on Ok, and a whole export.
#include "exportfixture.h"
#include "fontexchange.h"
#include "fontexportdispatch.h"
#include "otfexportdialog.h"
#include "qzovpathfunctions.h"
#include "qzovsettings.h"

#include <QPushButton>
#include <QTimer>

using namespace exportfixture;

namespace {

// A path field whose browsing picks the next of the paths a test gives.
struct ScriptedField : ExportPathField {
    // Neither pointer is owned. The edit belongs to the dialog and the list to the test, and all
    // fields of a dialog draw from the same list, so paths are used up in the order in which
    // browse buttons are clicked.
    QLineEdit *edit;
    QString path;
    QStringList *picks;
    ScriptedField(QLineEdit *edit, QStringList *picks) : edit(edit), picks(picks) {}
    QString currentPath() override { return path; }
    // The path is kept apart from the edit: apply decides only whether the edit shows it, and
    // currentPath never reads the edit back.
    void setPath(const QString &p, bool apply) override
    {
        path = p;
        if (apply)
            edit->setText(p);
    }
    // With no path left, browsing acts like a file dialog that was cancelled and the field keeps
    // what it had.
    void browseSavePath() override
    {
        if (!picks->isEmpty())
            setPath(picks->takeFirst(), true);
    }
};

// The dialog's path fields, its replacement question and its warnings go through functions that
// can be exchanged. This fixture puts in its own, which record the texts and answer at once, so no
// real window waits for a user.
struct Dialog : Exports {
    QStringList picks;
    QStringList questions, warnings;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    void SetUp() override
    {
        Exports::SetUp();
        // Proposed folders, extensions and box states come from the settings, so values left by an
        // earlier test would change the results.
        QZOVSettings::clear();
        // This has to be in place before a dialog builds its fields. The function holds this
        // fixture's address and hands out that of its list of picks.
        setExportPathFieldMaker([this](QWidget *, QLineEdit *edit, const QStringList &, const QStringList &,
                                       const QString &) { return std::make_unique<ScriptedField>(edit, &picks); });
        setPathMessageBox([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            questions << title + ": " + text;
            // The answer is read when the question comes, so a test can change it between two
            // calls of accept.
            return answer;
        });
        setExportWarningBox([this](QWidget *, const QString &title, const QString &text) {
            warnings << title + ": " + text;
        });
    }
    // The three functions refer to this fixture, so they must be taken out before it is destroyed;
    // a later dialog would otherwise call into a dead object.
    void TearDown() override
    {
        setExportPathFieldMaker(nullptr);
        setPathMessageBox(nullptr);
        setExportWarningBox(nullptr);
        QZOVSettings::clear();
    }
    static bool okEnabled(OTFExportDialog &d) { return d.m_button_box->button(QDialogButtonBox::Ok)->isEnabled(); }
    // Answers the next modal dialog with Ok or Cancel after its boxes are set.
    static void answerNextDialog(bool ok, std::function<void(OTFExportDialog *)> set = {})
    {
        // The timer fires once an event loop runs, which is the dialog's own while it is modal.
        // That is why this is called before the export that opens the dialog. Both arguments are
        // captured by value because this function has returned by then.
        QTimer::singleShot(0, [ok, set] {
            auto *d = qobject_cast<OTFExportDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // The default is an empty function, and calling that would throw. The boxes are
            // changed before the dialog closes so that the export sees them.
            if (set)
                set(d);
            if (ok)
                d->accept();
            else
                d->reject();
        });
    }
};

// Everything from the first point on is dropped, so Sample.Bold.otf proposes Sample.afm and not
// Sample.Bold.afm. Without stored settings the folder is that of the font and the outline file
// ends in qj.
TEST_F(Dialog, ProposedPathsUseTheBaseNameBeforeTheFirstPoint)
{
    OTFExportDialog d;
    // The first flag tells whether the font has variation sequences, the other five whether its
    // tables are present, in the order of tableBox.
    d.setSource(QStringLiteral("/fonts/Sample.Bold.otf"), false, true, true, true, true, true);
    const char *expected[] = {"/fonts/Sample.qj", "/fonts/Sample.zfm", "/fonts/Sample.cha",
                              "/fonts/Sample.afm", "/fonts/Sample.uvs", "/fonts/Sample.fea"};
    for (int k = 0; k < OTFExportDialog::KindCount; ++k)
        EXPECT_EQ(d.pathField(k)->currentPath(), QLatin1String(expected[k]));
    EXPECT_EQ(d.m_afm_edit->text(), "/fonts/Sample.afm");
    // No variation sequences: the box is off and disabled.
    EXPECT_FALSE(d.m_uvs_checkbox->isChecked());
    EXPECT_FALSE(d.m_uvs_checkbox->isEnabled());
    // Remembered folders and outline extension.
    QZOVSettings::setValue(QStringLiteral("/directory/afm"), QStringLiteral("/metrics"));
    QZOVSettings::setValue(QStringLiteral("/extension/zov/"), QStringLiteral("be"));
    QZOVSettings::setValue(QStringLiteral("/directory/cha"), QString());
    // A new dialog is made to pick up the values just stored. They act separately: the AFM path
    // takes the remembered folder, the outline path keeps the font's folder and changes its
    // extension only.
    OTFExportDialog again;
    again.setSource(QStringLiteral("/fonts/Sample.Bold.otf"), true, true, true, true, true, true);
    EXPECT_EQ(again.pathField(OTFExportDialog::Afm)->currentPath().toStdString(), "/metrics/Sample.afm");
    EXPECT_EQ(again.pathField(OTFExportDialog::Zov)->currentPath().toStdString(), "/fonts/Sample.be");
    // An empty stored folder is none.
    EXPECT_EQ(again.pathField(OTFExportDialog::Cha)->currentPath().toStdString(), "/fonts/Sample.cha");
    EXPECT_TRUE(again.m_uvs_checkbox->isChecked());
    EXPECT_TRUE(again.m_uvs_checkbox->isEnabled());
}

// The feature box and the table boxes set each other, so a change must settle without undoing
// itself. The steps go through both directions, and the Ok button is watched because it needs at
// least one checked kind.
TEST_F(Dialog, TheFeatureBoxAndTheTableBoxesFollowEachOther)
{
    OTFExportDialog d;
    // BASE and name missing.
    d.setSource(QStringLiteral("/fonts/a.otf"), false, false, true, true, true, false);
    EXPECT_TRUE(d.m_fea_checkbox->isChecked());
    const bool present[] = {false, true, true, true, false};
    for (int t = 0; t < OTFExportDialog::TableCount; ++t) {
        EXPECT_EQ(d.tableBox(t)->isEnabled(), present[t]) << t;
        EXPECT_EQ(d.tableBox(t)->isChecked(), present[t]) << t;
    }
    // With the other kinds off, Ok depends on the feature box alone. The loop relies on the
    // feature kind coming after Uvs in the enumeration.
    for (int k = OTFExportDialog::Zov; k <= OTFExportDialog::Uvs; ++k)
        d.kindBox(k)->setChecked(false);
    EXPECT_TRUE(okEnabled(d));
    // Unchecking the last table box unchecks the feature box and, with no
    // other kind, disables Ok.
    d.m_GDEF_checkbox->setChecked(false);
    // GSUB is still checked after this, so the feature box has to stay on; only the next change
    // takes the last table away.
    d.m_GPOS_checkbox->setChecked(false);
    EXPECT_TRUE(d.m_fea_checkbox->isChecked());
    d.m_GSUB_checkbox->setChecked(false);
    EXPECT_FALSE(d.m_fea_checkbox->isChecked());
    EXPECT_FALSE(okEnabled(d));
    EXPECT_FALSE(d.m_fea_browse_button->isEnabled());
    // Any table box checks it again.
    d.m_GPOS_checkbox->setChecked(true);
    EXPECT_TRUE(d.m_fea_checkbox->isChecked());
    EXPECT_FALSE(d.m_GSUB_checkbox->isChecked());
    EXPECT_TRUE(okEnabled(d));
    // Unchecking the feature box unchecks every table; checking it with
    // none checked checks every present one.
    d.m_fea_checkbox->setChecked(false);
    for (int t = 0; t < OTFExportDialog::TableCount; ++t)
        EXPECT_FALSE(d.tableBox(t)->isChecked()) << t;
    // Only tables the font has come back, so the disabled BASE and name boxes stay off.
    d.m_fea_checkbox->setChecked(true);
    for (int t = 0; t < OTFExportDialog::TableCount; ++t)
        EXPECT_EQ(d.tableBox(t)->isChecked(), present[t]) << t;
    // Another kind alone enables Ok.
    d.m_fea_checkbox->setChecked(false);
    d.m_cha_checkbox->setChecked(true);
    EXPECT_TRUE(okEnabled(d));
    EXPECT_TRUE(d.m_cha_browse_button->isEnabled());
    EXPECT_FALSE(d.m_zfm_browse_button->isEnabled());
}

// The name check runs when a path is picked, while the extension is stored only on Ok. The two
// picks cover a refused suffix and one that is accepted but not remembered because of its
// capitals.
TEST_F(Dialog, OutlineNamesAreCheckedAndUpperCaseSuffixesNotRemembered)
{
    OTFExportDialog d;
    d.setSource(dir.filePath("Font.ttf"), false, false, false, false, false, false);
    StdoutCapture out;
    picks = {dir.filePath("bad.txt"), dir.filePath("Good.QJ")};
    d.m_zov_browse_button->click();
    // A refused name must not stay in the field, so the proposal from before the click is back.
    EXPECT_EQ(d.pathField(OTFExportDialog::Zov)->currentPath(), dir.filePath("Font.qj"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].toStdString(),
              "Invalid File Name: Invalid file name \"bad.txt\", please keep to extension set \"be,xq,zr,qj,qq\".");
    d.m_zov_browse_button->click();
    // The suffix is compared without regard to case, so QJ passes as qj and no second warning
    // comes.
    EXPECT_EQ(d.pathField(OTFExportDialog::Zov)->currentPath(), dir.filePath("Good.QJ"));
    EXPECT_EQ(warnings.size(), 1);
    // Ok stores the folder of the pick but leaves the extension unset, so the next proposal is not
    // spelled in capitals. No target exists yet, so no question is asked.
    d.accept();
    EXPECT_EQ(out.take(), "[ERROR] Invalid file name \"bad.txt\", please keep to extension set \"be,xq,zr,qj,qq\".\n");
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/extension/zov/")));
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/directory/zov")).toString(), dir.path());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// Files that already exist are gathered into a single question, listed in the order of the kinds:
// Font.cha stands before Font.afm although it was written later. The missing outline and ZFM
// targets are not named.
TEST_F(Dialog, ExistingTargetsAreAskedForInOneQuestion)
{
    OTFExportDialog d;
    d.setSource(dir.filePath("Font.ttf"), false, false, false, false, false, false);
    write(path("Font.afm"), "old");
    write(path("Font.cha"), "old");
    answer = QMessageBox::Cancel;
    d.accept();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].toStdString(), "confirmation: Replace existing files \"Font.cha\", \"Font.afm\"?");
    // Declined: the dialog stays open and nothing is stored.
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/dialog/export/afm")));
    answer = QMessageBox::Ok;
    // The dialog is used again after the refusal, so a box changed in between must count in the
    // second attempt and in what is stored.
    d.m_zfm_checkbox->setChecked(false);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(QZOVSettings::value(QStringLiteral("/dialog/export/zfm")).toBool());
    EXPECT_TRUE(QZOVSettings::value(QStringLiteral("/dialog/export/afm")).toBool());
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/directory/afm")).toString(), dir.path());
}

// Cancelling is no error: the returned text is empty as after a successful export, and only the
// note tells the two apart.
TEST_F(Dialog, CancelWritesNothing)
{
    Opened font(QString::fromLatin1(kLiberationSans));
    answerNextDialog(false);
    StdoutCapture out;
    EXPECT_EQ(exportFontFiles(font.ref, 0), QString());
    const std::string posted = out.take();
    // The text is compared from the first export note to its end, so a note for any single file,
    // before or after this one, would make it fail.
    EXPECT_EQ(posted.substr(posted.find("[NOTE] Export")), "[NOTE] Export canceled by user.\n");
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/dialog/export/zov")));
    // The window's geometry is left unstored as well, not just the state of the boxes.
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/dialog/export/geometry")));
}

// This goes the whole way from the dispatcher through the dialog to the written files, with two
// kinds switched off and one target that already exists.
TEST_F(Dialog, AnExportWritesEachCheckedKindAndReportsEachFailure)
{
    // A copy of the font in the test's folder, so that the files land there.
    const QString source = path("Liberation.ttf");
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kLiberationSans), source));
    Opened font(source);
    // The old CHA file brings up one replacement question, which the fixture answers with Ok; the
    // count is checked at the end.
    write(path("Liberation.cha"), "old");
    answerNextDialog(true, [](OTFExportDialog *d) {
        d->m_zov_checkbox->setChecked(false);
        d->m_zfm_checkbox->setChecked(false);
        // GDEF, GPOS and GSUB are present and checked; the feature export
        // is reached with the records the dialog leaves.
        EXPECT_TRUE(d->m_GPOS_checkbox->isChecked());
        EXPECT_FALSE(d->m_BASE_checkbox->isEnabled());
    });
    StdoutCapture out;
    EXPECT_EQ(exportFontFiles(font.ref, 0), QString());
    const std::string posted = out.take();
    const std::string expected[] = {
        "[NOTE] Export ZOV++ character layout file \"" + path("Liberation.cha").toStdString() + "\".\n",
        "[NOTE] Export Adobe font metrics file \"" + path("Liberation.afm").toStdString() + "\".\n",
        "[NOTE] Export feature file \"" + path("Liberation.fea").toStdString() + "\".\n",
    };
    size_t at = 0;
    for (const std::string &e : expected) {
        // Each search starts at the previous hit, which proves the order CHA, AFM, features as
        // well as the presence of the notes. After a miss the position stays, so the remaining
        // notes are still looked for.
        const size_t found = posted.find(e, at);
        EXPECT_NE(found, std::string::npos) << e << posted;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(posted.find("ZOV++ font file"), std::string::npos);
    // The feature file holds the records the dialog left.
    EXPECT_EQ(posted.find("[ERROR] Export features failure"), std::string::npos) << posted;
    EXPECT_NE(text(path("Liberation.fea")).find("lookup"), std::string::npos);
    EXPECT_EQ(questions.size(), 1);
    // The old contents are gone, so the confirmed replacement really took place.
    EXPECT_EQ(text(path("Liberation.cha")).rfind("Version 002.000\n", 0), 0u);
    EXPECT_NE(text(path("Liberation.afm")).find("EndFontMetrics"), std::string::npos);
    EXPECT_FALSE(QFile::exists(path("Liberation.qj")));
    // Ok also remembers the boxes that were switched off, and a later dialog can start from the
    // same choice.
    EXPECT_FALSE(QZOVSettings::value(QStringLiteral("/dialog/export/zov")).toBool());
}

} // namespace
