// The program's Unihan access: opened on first lookup from the folder of
// the program, a missing file reported on every attempt.
#include "nodefixtures.h"
#include "qzovunihaninfo.h"
#include "unihan.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Builds a database of one record by hand and writes it to path. The blocks come from zovmalloc
// and the strings from strdup because the whole structure is handed to unihan_free at the end.
void writeDatabase(const QString &path)
{
    auto *db = static_cast<UnihanDatabase *>(zovmalloc(sizeof(UnihanDatabase)));
    db->count = 1;
    db->records = static_cast<UnihanRecord *>(zovmalloc(sizeof(UnihanRecord)));
    db->records[0].code = 0x6C38;
    // Must agree with the two pairs allocated and filled below.
    db->records[0].pairCount = 2;
    db->records[0].pairs = static_cast<UnihanPair *>(zovmalloc(2 * sizeof(UnihanPair)));
    db->records[0].pairs[0] = {strdup("kDefinition"), strdup("eternal, perpetual")};
    db->records[0].pairs[1] = {strdup("kTotalStrokes"), strdup("5")};
    StdoutCapture quiet;
    binarize(db, QFile::encodeName(path).constData());
    unihan_free(db);
}

} // namespace

TEST(UnihanInfo, MissingFileIsReportedOnEveryLookup)
{
    QTemporaryDir dir;
    QZOVUnihanInfo info;
    info.setDirectory(dir.path());
    EXPECT_TRUE(info.isEnabled());
    // The folder exists but holds no database, and the second round shows that the failed opening
    // is tried and reported anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        StdoutCapture out;
        EXPECT_EQ(info.lookup(0x6C38), nullptr);
        const std::string text = out.take();
        const std::string expected = "[ERROR] Failed to open Unihan DB file \"" +
                                     QDir(dir.path()).filePath(QStringLiteral("unihan.db")).toStdString() + "\".";
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        EXPECT_NE(text.find("QZOVUnihanInfo ---> App Path is "), std::string::npos);
    }
}

TEST(UnihanInfo, LookupsFromTheDatabase)
{
    QTemporaryDir dir;
    // A folder path longer than any fixed path buffer (1200 characters).
    QString deep = dir.path();
    // Twelve levels of a slash and 99 letters make the 1200 characters, while each single name
    // stays within the usual limit of 255.
    for (int level = 0; level < 12; ++level)
        deep += QLatin1Char('/') + QString(99, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    writeDatabase(deep + QStringLiteral("/unihan.db"));
    QZOVUnihanInfo info;
    info.setDirectory(deep);
    // One capture spans both lookups, so the search for "[ERROR]" below covers the opening and the
    // code point that is not found.
    StdoutCapture out;
    StringPairList *list = info.lookup(0x6C38);
    ASSERT_NE(list, nullptr) << out.take();
    ASSERT_EQ(list->count, 2);
    EXPECT_STREQ(list->pairs[1].first, "kTotalStrokes");
    // The list is the caller's and is freed in two steps: first its contents, then the list itself
    // through the address of the pointer. The other order would read freed memory.
    StringPairListFree(list);
    zovfree(&list);
    EXPECT_TRUE(info.isOpen());
    // Null is kept for a database that cannot be opened, as in the test above, so callers can tell
    // the two cases apart.
    StringPairList *empty = info.lookup(0x41);
    ASSERT_NE(empty, nullptr) << "a code point the database lacks gives an empty list";
    EXPECT_EQ(empty->count, 0);
    zovfree(&empty);
    const std::string text = out.take();
    EXPECT_EQ(text.find("[ERROR]"), std::string::npos) << text;

    // The settings are not stored, so nothing ever changes them.
    QSignalSpy spy(&info, &QZOVUnihanInfo::prefsChanged);
    info.checkPrefs();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(info.isOpen());
    info.close();
    EXPECT_FALSE(info.isOpen());
}
