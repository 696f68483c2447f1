/*
 * Runs each test inside one real application object whose settings live in a temporary folder and
 * whose messages go to a temporary stream. SetUp redirects the settings before the application
 * exists, then installs the dictionary and the stream; TearDown closes the stream only after the
 * application writing to it is gone. Tests read messages in portions through logText(), which
 * keeps its own read offset. The file class fills its two key tables before it creates the list
 * nodes over them.
 */
#pragma once
// A program-wide application with its clipboard ring, the node dictionary and
// a log stream the test reads back; and a file of two pair lists for copying
// and pasting between them.
#include "appfixture.h"
#include "nodefixtures.h"
#include "pairlist.h"
#include "qzovapplication.h"
#include "qzovfffile.h"
#include "qzovffotfnodedict.h"
#include "qzovfftableeditor.h"
#include "qzovsettings.h"
#include "qzovshortcuts.h"
#include "qzovffnodedictionary.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTableWidget>
#include <cstdio>
#include <memory>
#include <string>

// A file with the lists "/Pairs" and "/Other".
class PairFile : public QZOVffFile
{
public:
    PairFile(const QString &path, std::initializer_list<int> pairKeys, std::initializer_list<int> otherKeys)
        : QZOVffFile(path, 3)
    {
        setLoaded(true);
        fill(pairsTable, pairKeys);
        fill(otherTable, otherKeys);
        pairs = new PairList(this, &pairsTable, "Pairs");
        other = new PairList(this, &otherTable, "Other");
    }
    PairTable pairsTable, otherTable;
    PairList *pairs, *other;
};


struct ClipApp : ::testing::Test {
    // Qt keeps references to argc and argv for the life of the application, so they are members
    // and not locals of SetUp.
    int argc = 1;
    char arg0[8] = "pivra";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QTemporaryDir> settingsDir;
    std::unique_ptr<QZOVApplication> app;
    std::unique_ptr<QZOVffOTFNodeDict> dict;
    QZOVffNodeDictionary *previousDict = nullptr;
    FILE *log = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        settingsDir = std::make_unique<QTemporaryDir>();
        // QSettings::setPath() does not reach QSettings objects that already exist, so the
        // settings are released first.
        QZOVSettings::release();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir->path());
        app = std::make_unique<QZOVApplication>(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("ZOV++"));
        QCoreApplication::setApplicationName(QStringLiteral("KYV"));
        QZOVShortcutObject::instance()->reload();
        dict = std::make_unique<QZOVffOTFNodeDict>();
        previousDict = nodeDictionary;
        nodeDictionary = dict.get();
        log = tmpfile();
        ASSERT_NE(log, nullptr);
        app->setLogStream(log);
        // Moves the read offset past whatever setup has posted.
        logText();
    }
    void TearDown() override
    {
        nodeDictionary = previousDict;
        dict.reset();
        app.reset();
        QZOVSettings::release();
        if (log)
            fclose(log);
    }
    // What was posted since the last call.
    std::string logText()
    {
        fflush(log);
        std::string out;
        fseek(log, long(logRead), SEEK_SET);
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, log)) > 0)
            out.append(buf, n);
        logRead += out.size();
        // C streams need a positioning call between reading and writing on the same stream.
        fseek(log, 0, SEEK_END);
        return out;
    }
    size_t logRead = 0;

    // Null unless the editor's widget is a QTableWidget.
    static QTableWidget *tableOf(QZOVffTableEditor &e) { return qobject_cast<QTableWidget *>(e.widget()); }
};

