/*
 * Checks three layers against each other: the settings record, the stroke data object that opens
 * two text files on demand, and the stroke walker that loads characters from it. The fixture
 * writes both files to a temporary folder, and store() puts their paths and the flags into the
 * settings, from which the data object takes them by itself. A test therefore stores first and
 * looks up afterwards. Most of the expected numbers follow from the two small texts below.
 */
#include "nodefixtures.h"
#include "qzovsettings.h"
#include "qzovsmfsettings.h"
#include "settingsfixture.h"
#include "smffile.h"
#include "uclist.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <set>
#include <utility>
#include <vector>

namespace {

// The data object is never given this path, so it has to be the group that it reads on its own.
const QString kFunc = QStringLiteral("/tool/gedt/func");

// Character 0x41 uses elements 7 and 8, character 0x42 element 7 alone,
// character 0x43 element 9.
const char elementText[] = "x41,2,7,0,0,100,100,8,100,0,200,50\nx42,1,7,10,10,20,20\nx43,1,9,0,0,5,5\n";
// A stroke is a heading with number, name and run count, then one line for each run. The second
// field of a run counts its points: "1,2,0,0,0,10," has two, (0,0) and (0,10).
const char strokeText[] = "7,stem,1\n1,2,0,0,0,10,\n8,bar,1\n2,2,0,0,10,0,\n9,dot,1\n3,1,0,0,\n";

class SmfData : public SettingsStore
{
protected:
    void SetUp() override
    {
        // The base fixture goes first here and last in TearDown, so the settings store outlives
        // the use of the stroke data.
        SettingsStore::SetUp();
        ASSERT_TRUE(files.isValid());
        elementPath = write("elements.smf", elementText);
        strokePath = write("strokes.smf", strokeText);
    }
    void TearDown() override
    {
        // Closing open files prints a line, which the capture keeps out of the test output.
        StdoutCapture quiet;
        data.close();
        SettingsStore::TearDown();
    }
    QString write(const char *name, const char *text)
    {
        const QString path = files.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    void store(int flags, const QString &element, const QString &stroke)
    {
        QZOVSmfSettings s;
        s.setFlags(flags);
        s.setElementPath(element);
        s.setStrokePath(stroke);
        // True writes the record to the settings; false, as in the round trip test, reads it from
        // them.
        s.exchange(kFunc, true);
    }
    // Keeps the order of the list, so a comparison with the result checks the sorting as well as
    // the contents.
    static std::vector<std::pair<uint32_t, uint32_t>> pairsOf(const ZOVCodeGidList &list)
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t i = 0; i < list.count(); ++i)
            out.emplace_back(list.codeAt(i).number, list.gidAt(i).number);
        return out;
    }

    // Declared before data and so destroyed after it: the folder is removed only once the data
    // object is gone.
    QTemporaryDir files;
    QString elementPath, strokePath;
    QZOVSmfData data;
};

TEST(SmfSettings, RecordDefaultsSettersAndEquality)
{
    QZOVSmfSettings s;
    EXPECT_EQ(s.flags(), 0);
    EXPECT_TRUE(s.elementPath().isEmpty());
    // A setter returns whether the value changed, so storing the default 0 again gives false.
    EXPECT_FALSE(s.setFlags(0));
    EXPECT_TRUE(s.setFlags(1));
    EXPECT_TRUE(s.setElementPath(QStringLiteral("e.smf")));
    EXPECT_FALSE(s.setElementPath(QStringLiteral("e.smf")));
    QZOVSmfSettings t = s;
    EXPECT_EQ(s, t);
    // Only the stroke path differs from s now, which shows that the comparison takes it in.
    EXPECT_TRUE(t.setStrokePath(QStringLiteral("E.smf")));
    EXPECT_FALSE(s == t);
    t.reset();
    EXPECT_EQ(t, QZOVSmfSettings());
}

TEST_F(SmfData, SettingsRoundTripAndKeepDefaultsOfAbsentKeys)
{
    store(1, elementPath, strokePath);
    reopen();
    QZOVSmfSettings read;
    // The preset value must give way to the stored path here, while the same preset below survives
    // a read from a group without keys.
    read.setStrokePath(QStringLiteral("kept"));
    read.exchange(kFunc, false);
    EXPECT_EQ(read.flags(), 1);
    EXPECT_EQ(read.elementPath(), elementPath);
    EXPECT_EQ(read.strokePath(), strokePath);
    QZOVSmfSettings absent;
    absent.setStrokePath(QStringLiteral("kept"));
    absent.exchange(QStringLiteral("/nothing/here"), false);
    EXPECT_EQ(absent.strokePath(), QStringLiteral("kept"));
}

TEST_F(SmfData, EnabledAndDescription)
{
    store(0, elementPath, strokePath);
    EXPECT_FALSE(data.isEnabled());
    // Flags 3 is bit 1, which enables the data, plus bit 2, which sorts by glyph.
    store(3, elementPath, strokePath);
    EXPECT_TRUE(data.isEnabled());
    // The text depends on the flags passed in, not on the stored 3, and only bit 2 counts: 0 and 1
    // both give "sorted by element". The file name appears without its folder.
    const struct {
        int flags;
        const char *text;
    } cases[] = {{2, "elements.smf; sorted by glyph"}, {0, "elements.smf; sorted by element"},
                 {1, "elements.smf; sorted by element"}};
    for (const auto &c : cases)
        EXPECT_EQ(data.fileDescription(c.flags), QString::fromLatin1(c.text)) << c.flags;
}

TEST_F(SmfData, MissingOrUnreadableFilesAreReportedAtEveryLookup)
{
    // The last message stops at the opening quote because the paths that follow differ from run to
    // run.
    struct Case {
        const char *name;
        QString element, stroke;
        const char *message;
    } cases[] = {
        {"no element file", QString(), strokePath, "[ERROR] SMF element file not specified."},
        {"no stroke file", elementPath, QString(), "[ERROR] SMF stroke file not specified."},
        {"unreadable", elementPath + QStringLiteral(".none"), strokePath, "[ERROR] Failed to open SMF files \""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store(1, c.element, c.stroke);
        // The second attempt shows that a failure is not remembered silently: the lookup tries
        // again and reports again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            StdoutCapture out;
            EXPECT_EQ(data.element(0x41), nullptr);
            EXPECT_NE(out.take().find(c.message), std::string::npos) << out.take();
        }
        EXPECT_FALSE(data.isOpen());
    }
}

TEST_F(SmfData, FilesOpenOnFirstLookupAndCloseOnChangedSettings)
{
    store(1, elementPath, strokePath);
    EXPECT_FALSE(data.isOpen());
    // Capturing starts before the first lookup, since that is what opens the files and prints the
    // line checked below.
    StdoutCapture out;
    SmfElement *e = data.element(0x41);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->strokes, 2);
    // The element belongs to the caller, who must free it.
    smf_element_free(&e);
    EXPECT_TRUE(data.isOpen());
    QSignalSpy changed(&data, &QZOVSmfData::prefsChanged);
    // With unchanged settings the check neither signals nor closes the files.
    data.checkPrefs();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(data.isOpen());
    // No such file exists, but the check only compares settings: it signals once and closes, and
    // opens nothing.
    store(1, elementPath, elementPath + QStringLiteral("2"));
    data.checkPrefs();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(data.isOpen());
    const std::string text = out.take();
    // The line names the paths in force at the opening, so the stroke path is the first one
    // stored.
    EXPECT_NE(text.find("open SMF files \"" + elementPath.toStdString() + "\" and \"" + strokePath.toStdString()
                        + "\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("close SMF files \""), std::string::npos);
    EXPECT_EQ(data.element(-1), nullptr);
}

TEST_F(SmfData, CodeListsOfElementsAndCharacters)
{
    store(1, elementPath, strokePath);
    StdoutCapture quiet;
    using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
    // In a pair the code is the element and the glyph number is the character. Elements 7 and 8
    // give three pairs: flags 1 orders them by element, so both pairs of 7 come first, and flags 3
    // by glyph, so both pairs of 0x41 come first.
    struct Case {
        const char *name;
        std::set<int> elements;
        int sortFlags;
        Pairs pairs;
    } cases[] = {
        {"by element", {7, 8}, 1, {{7, 0x41}, {7, 0x42}, {8, 0x41}}},
        {"by glyph", {7, 8}, 3, {{7, 0x41}, {8, 0x41}, {7, 0x42}}},
        {"no element matches", {1}, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZOVCodeGidList list;
        // The result tells whether any pair was found; element 1 occurs in no character, so it
        // gives false and an empty list.
        EXPECT_EQ(data.fillElementCodes(&list, c.elements, c.sortFlags), !c.pairs.empty());
        EXPECT_EQ(pairsOf(list), c.pairs);
        if (!c.pairs.empty())
            EXPECT_EQ(list.codeSize(), 4u);
    }
    ZOVCodeGidList characters;
    EXPECT_TRUE(data.fillCharacterCodes(&characters, 1));
    // Here the character stands on both sides of the pair, and elements play no part.
    EXPECT_EQ(pairsOf(characters), (Pairs{{0x41, 0x41}, {0x42, 0x42}, {0x43, 0x43}}));
}

TEST_F(SmfData, StrokesKeepTheirCurrentElementAcrossCharacters)
{
    store(1, elementPath, strokePath);
    StdoutCapture quiet;
    QZOVSmfStrokes strokes;
    int number = 0;
    QString name;
    bool back = true, forward = true;
    // Before anything is loaded the call fails, yet it still sets the number to -1.
    EXPECT_FALSE(strokes.current(&number, &name, &back, &forward));
    EXPECT_EQ(number, -1);
    EXPECT_TRUE(strokes.bounds().isNull());

    ASSERT_TRUE(strokes.load(&data, 0x41));
    EXPECT_EQ(strokes.currentNumber(), 7);
    // The first argument chooses backwards, the second goes right to the end. The result is false
    // when the position does not move, as here at the first element.
    EXPECT_FALSE(strokes.step(true, false));
    EXPECT_TRUE(strokes.step(false, false));
    EXPECT_FALSE(strokes.step(false, true)); // now at the last element
    ASSERT_TRUE(strokes.current(&number, &name, &back, &forward));
    EXPECT_EQ(number, 8);
    EXPECT_EQ(name, QStringLiteral("bar"));
    EXPECT_TRUE(back);
    EXPECT_FALSE(forward);
    // The union of the two boxes: (0,0) to (100,100) and (100,0) to (200,50) together reach
    // (200,100).
    EXPECT_EQ(strokes.bounds(), QRectF(QPointF(0, 0), QPointF(200, 100)));

    // Character 0x42 has no element 8; the remembered element 7 is taken.
    data.setRememberedElement(7);
    ASSERT_TRUE(strokes.load(&data, 0x42));
    EXPECT_EQ(strokes.currentNumber(), 7);
    // Loading uses up the remembered element, so it cannot affect a later character.
    EXPECT_EQ(data.rememberedElement(), -1);
    // Loading 0x41 again keeps element 7 current.
    ASSERT_TRUE(strokes.load(&data, 0x41));
    EXPECT_EQ(strokes.currentIndex(), 0);
    EXPECT_EQ(strokes.currentNumber(), 7);
    // Character 0x43 lacks element 7 and nothing is remembered, so its first element, 9, becomes
    // current.
    ASSERT_TRUE(strokes.load(&data, 0x43));
    EXPECT_EQ(strokes.currentNumber(), 9);
    EXPECT_FALSE(strokes.step(false, true));
    EXPECT_FALSE(strokes.step(true, false));
    EXPECT_EQ(strokes.currentIndex(), 0);
    // A failed load also drops the previous character's elements instead of leaving them in place.
    EXPECT_FALSE(strokes.load(&data, 0x99));
    EXPECT_EQ(strokes.elements(), nullptr);
    EXPECT_EQ(strokes.currentNumber(), -1);
}

} // namespace
