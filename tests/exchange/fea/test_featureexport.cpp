// The feature-file export of a font node: its error texts, the file written
// only when complete, and the table choice of the feature export dialog.
#include <gtest/gtest.h>

#include "featureexport.h"
#include "otfexportdialogs.h"

#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"
#include "qzovmessage.h"

#include "layoutmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A real font is opened and exported to a temporary directory, first straight through
// exportFeatureFile with hand-picked tables, then through the variant that takes a table choice or
// asks for one in a dialog. The dialog is also tested by itself, for its OK button and for the
// table pointers it clears. Modal dialogs are answered by a timer that must be set before the call
// that opens them. A fixture supplies the application object and diverts program messages into a
// list that tests can read.
constexpr const char *kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Keeps message texts in order of arrival and ignores the flag, the level and requests to reopen
// logs.
struct Lines : QZOVMessageSink {
    QStringList lines;
    void message(const QString &text, bool) override { lines << text; }
    void setMessageLevel(int) override {}
    void reopenLogs() override {}
};

struct FeatureExport : ::testing::Test {
    // QApplication keeps references to argc and argv, so they are members declared before app and
    // outlive it.
    int argc = 1;
    char arg0[8] = "pivra";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    Lines sink;
    QZOVMessageSink *before = nullptr;
    void SetUp() override
    {
        // Qt permits one application object per process, so one that already exists is used as it
        // is.
        if (!QCoreApplication::instance())
            app = std::make_unique<QApplication>(argc, argv);
        before = messageSink();
        setMessageSink(&sink);
    }
    // The sink is a member of the fixture and dies with it, so the earlier one must be back in
    // place before that.
    void TearDown() override { setMessageSink(before); }
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    // The marker tells a file that cannot be opened from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

TEST_F(FeatureExport, FailuresGiveTheirTextAndLeaveTheTargetAsItWas)
{
    QZOVffOTF file(QString::fromLatin1(kLiberation), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    ASSERT_NE(font, nullptr);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.fea"));
    QFile old(target);
    // The target exists beforehand with known content, so that a failed export which touched it
    // would show.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("before\n");
    old.close();
    LayoutTable empty{};
    const QString missingDir = dir.filePath(QStringLiteral("no/such/out.fea"));
    // A null node is rejected with its own text. The empty layout table in these calls stands in
    // the GPOS position.
    EXPECT_EQ(exportFeatureFile(QZOVffXNode(), nullptr, nullptr, &empty, nullptr, nullptr, target),
              "missing OTF main node");
    EXPECT_EQ(exportFeatureFile(QZOVffXNode(font), nullptr, nullptr, &empty, nullptr, nullptr, missingDir),
              QStringLiteral("failed to open file \"%1\" for writing").arg(missingDir));
    // A file size limit makes the writes fail part way.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered, to 300 bytes, because an unprivileged process can raise that
    // again up to the hard limit.
    small.rlim_cur = 300;
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // export can report.
    auto *previous = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const QString failed = exportFeatureFile(QZOVffXNode(font), nullptr, nullptr, &empty, nullptr, nullptr, target);
    // The limit applies to the whole process, so it is lifted before the checks, which may write
    // output themselves. The signal handler follows once no write can exceed the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(failed, QStringLiteral("failed to write file \"%1\"").arg(target));
    EXPECT_EQ(contents(target), "before\n");
    // The failed attempt leaves no partial or temporary file beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.fea")});
    // Complete: the target is replaced, readable like any new file.
    EXPECT_EQ(exportFeatureFile(QZOVffXNode(font), nullptr, nullptr, &empty, nullptr, nullptr, target), "");
    EXPECT_TRUE(contents(target).startsWith("#\n# OpenType Layout feature definitions\n"));
    // No name table was passed, yet the head carries the PostScript name.
    EXPECT_TRUE(contents(target).contains("# Font PostScript name: LiberationSans\n"));
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &st), 0);
    // Temporary files are commonly created for their owner alone; the group read bit shows that
    // the finished file did not keep such a mode.
    EXPECT_NE(st.st_mode & S_IRGRP, 0u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.fea")});
}

TEST_F(FeatureExport, OkIsEnabledWhileABoxIsChecked)
{
    OTFFeatureExportDialog dialog;
    QPushButton *ok = dialog.m_button_box->button(QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    // The steps build on one another. Clearing GPOS leaves name checked and OK enabled; clearing
    // name as well disables it, and checking BASE enables it again.
    const struct {
        QCheckBox *box;
        bool checked, enabled;
    } steps[] = {
        {dialog.m_checkbox_GPOS, true, true},  {dialog.m_checkbox_name, true, true},
        {dialog.m_checkbox_GPOS, false, true}, {dialog.m_checkbox_name, false, false},
        {dialog.m_checkbox_BASE, true, true},
    };
    for (const auto &s : steps) {
        s.box->setChecked(s.checked);
        EXPECT_EQ(ok->isEnabled(), s.enabled) << s.box->objectName().toStdString() << " " << s.checked;
    }
}

// Answers the next modal dialog: unchecks the named boxes, then OK or Cancel.
void answerDialog(QStringList uncheck, bool accept, QStringList *seen)
{
    // A zero timer fires once an event loop runs, here the dialog's own, so this must be called
    // before the dialog opens. The lambda copies its arguments, but seen is a pointer whose list
    // must live until then.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<OTFFeatureExportDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The states are recorded before any box is changed, so they show what the dialog offered
        // at first.
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
            *seen << QStringLiteral("%1 %2 %3")
                         .arg(box->objectName())
                         .arg(box->isChecked() ? "checked" : "unchecked")
                         .arg(box->isEnabled() ? "enabled" : "disabled");
        for (const QString &name : uncheck)
            dialog->findChild<QCheckBox *>(name)->setChecked(false);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

TEST_F(FeatureExport, TheDialogOffersThePresentTablesAndDropsTheUncheckedOnes)
{
    // The dialog takes the pointers by reference. A non-null one counts as a present table, whose
    // box starts checked and enabled; a null one gives a box that is unchecked and disabled.
    LayoutTable gpos{}, gsub{};
    const BaseTables *base = nullptr;
    const GdefTables *gdef = nullptr;
    const LayoutTable *p = &gpos, *s = &gsub;
    const NameTable *name = nullptr;
    QStringList seen;
    answerDialog({QStringLiteral("m_checkbox_GSUB")}, true, &seen);
    EXPECT_TRUE(runFeatureExportDialog(base, gdef, p, s, name));
    EXPECT_EQ(seen, (QStringList{"m_checkbox_BASE unchecked disabled", "m_checkbox_GDEF unchecked disabled",
                                 "m_checkbox_GPOS checked enabled", "m_checkbox_GSUB checked enabled",
                                 "m_checkbox_name unchecked disabled"}));
    EXPECT_EQ(p, &gpos);
    // Unchecking clears the caller's pointer only; the table is a local of this test.
    EXPECT_EQ(s, nullptr);
    // Nothing left, then Cancel.
    answerDialog({QStringLiteral("m_checkbox_GPOS")}, true, &seen);
    // GSUB is already null from the first round, so unchecking GPOS leaves no table, and the
    // result is false even though OK was given.
    EXPECT_FALSE(runFeatureExportDialog(base, gdef, p, s, name));
    // GPOS is offered again, so that the canceled round starts with a table whose pointer can be
    // seen to survive.
    p = &gpos;
    sink.lines.clear();
    answerDialog({}, false, &seen);
    EXPECT_FALSE(runFeatureExportDialog(base, gdef, p, s, name));
    EXPECT_EQ(sink.lines, QStringList{"[NOTE] Export feature file canceled by user."});
    EXPECT_EQ(p, &gpos);
}

TEST_F(FeatureExport, TheExportWithATableChoiceWritesTheChosenTables)
{
    QZOVffOTF file(QString::fromLatin1(kLiberation), 1);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.fea"));
    // The choice is a bit mask: 4 selects GPOS, 16 name and 2 GDEF, so 4 | 16 must give the first
    // and the last without GDEF.
    const struct {
        int tables;
        bool gpos, gdef, name;
    } cases[] = {{4 | 16, true, false, true}, {2, false, true, false}};
    for (const auto &k : cases) {
        // With an explicit mask no dialog is expected, so none is answered here. The second case
        // overwrites the file of the first.
        EXPECT_EQ(exportFeatureFileWithDialog(&file, QStringLiteral("OTF/GPOS"), target, k.tables), "");
        const QByteArray text = contents(target);
        EXPECT_EQ(text.contains("lookup GPOS_LOOKUP_00000"), k.gpos) << k.tables;
        EXPECT_EQ(text.contains("table GDEF {"), k.gdef) << k.tables;
        EXPECT_EQ(text.contains("table name {"), k.name) << k.tables;
    }
    // All tables: the dialog asks first; GDEF unchecked.
    QStringList seen;
    // The mask -1 brings up the dialog, so the answer has to be queued first.
    answerDialog({QStringLiteral("m_checkbox_GDEF")}, true, &seen);
    EXPECT_EQ(exportFeatureFileWithDialog(&file, QString(), target, -1), "");
    EXPECT_TRUE(seen.contains("m_checkbox_GSUB checked enabled"));
    EXPECT_TRUE(seen.contains("m_checkbox_BASE unchecked disabled"));
    EXPECT_FALSE(contents(target).contains("table GDEF {"));
    // GSUB stayed checked, and the file reports its lookup count even though that is 0.
    EXPECT_TRUE(contents(target).contains("# GSUB lookups found: 0\n"));
}

} // namespace
