// The stroke data and Unihan database as the application serves them to
// the SMF panel: a glyph is looked up by the Unicode values its font maps
// to it.
#include "nodefixtures.h"
#include "pivraeditorservices.h"
#include "qzovffotf.h"
#include "qzovsmfsettings.h"
#include "qzovunihaninfo.h"
#include "settingsfixture.h"
#include "unihan.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kUming[] = "/usr/share/fonts/truetype/arphic/uming.ttc";
const char kLiberation[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Character 0x41 uses the strokes 7 and 8, 0x42 stroke 7, 0x43 stroke 9;
// stroke 8 is drawn in two runs.
const char kElements[] = "x41,2,7,0,0,100,100,8,100,0,200,50\nx42,1,7,10,10,20,20\nx43,1,9,0,0,5,5\n";
const char kStrokes[] = "7,stem,1\n1,2,0,0,0,10,\n8,bar,2\n2,2,0,0,10,0,\n4,2,0,5,10,5,\n9,dot,1\n3,1,0,0,\n";

void writeUnihan(const QString &path)
{
    const char *const rows[][3] = {{"U+0041", "kDefinition", "letter A"},
                                   {"U+4E2D", "kDefinition", "central; center, middle"},
                                   {"U+4E2D", "kTotalStrokes", "4"},
                                   {"U+00A0", "kDefinition", "no-break space"}};
    std::string text;
    for (const auto &row : rows)
        text += std::string(row[0]) + "\t" + row[1] + "\t" + row[2] + "\n";
    const char *texts[] = {text.c_str()};
    const size_t lengths[] = {text.size()};
    StdoutCapture quiet;
    UnihanDatabase *db = unihan_from_text(texts, lengths, 1, nullptr);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(binarize(db, QFile::encodeName(path).constData()), 0);
    unihan_free(db);
}

class SmfServices : public SettingsStore
{
protected:
    void SetUp() override
    {
        SettingsStore::SetUp();
        ASSERT_TRUE(files.isValid());
        writeUnihan(files.filePath(QStringLiteral("unihan.db")));
        QZOVUnihanInfo::instance()->close();
        QZOVUnihanInfo::instance()->setDirectory(files.path());
        dejavu = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVu));
    }
    void TearDown() override
    {
        StdoutCapture quiet;
        QZOVUnihanInfo::instance()->close();
        QZOVUnihanInfo::instance()->setDirectory(QString());
        QZOVSmfData::instance()->close();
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
    void storeSmf(int flags)
    {
        QZOVSmfSettings s;
        s.setFlags(flags);
        s.setElementPath(write("elements.smf", kElements));
        s.setStrokePath(write("strokes.smf", kStrokes));
        s.exchange(QStringLiteral("/tool/gedt/func"), true);
    }
    int gidOf(QZOVffFont *font, uint32_t code) { return int(font->gidOfUnicode(code, 0).number()); }

    QTemporaryDir files;
    std::unique_ptr<QZOVffOTF> dejavu;
    PivraSmfServices services;
};

TEST_F(SmfServices, AGlyphsUnihanDataAreThoseOfItsUnicodeValue)
{
    QZOVffOTF uming{QString::fromLatin1(kUming)};
    ASSERT_EQ(gidOf(&uming, 0x4E2D), 2190) << "fontTools: uni4E2D is glyph 2190 of member 0";
    const struct {
        QZOVffFont *font;
        int glyph;
        const char *definition;
    } cases[] = {
        {dejavu.get(), gidOf(dejavu.get(), 0x41), "letter A"},
        {&uming, 2190, "central; center, middle"},
        // Without a font the number is the code point.
        {nullptr, 0x4E2D, "central; center, middle"},
        // Glyph 0x4E2D of DejaVu Sans is no ideograph, and .notdef has no
        // Unicode value at all.
        {dejavu.get(), 0x4E2D, ""},
        {dejavu.get(), 0, ""},
        {dejavu.get(), -1, ""},
    };
    for (const auto &c : cases) {
        StdoutCapture quiet;
        const QList<QPair<QString, QString>> entries = services.unihan(c.font, 0, c.glyph);
        const QString definition = entries.isEmpty() ? QString() : entries.first().second;
        EXPECT_EQ(definition, QString::fromUtf8(c.definition)) << c.glyph;
    }
    // Glyph 3 of Liberation Sans is both U+0020, which the database lacks,
    // and U+00A0: the empty list of the first is freed and the second read
    // (the leak check of the sanitized run sees a list left over).
    QZOVffOTF liberation{QString::fromLatin1(kLiberation)};
    ASSERT_EQ(gidOf(&liberation, 0x20), 3) << "fontTools: space and uni00A0 are glyph 3";
    ASSERT_EQ(gidOf(&liberation, 0xA0), 3);
    {
        StdoutCapture quiet;
        const QList<QPair<QString, QString>> both = services.unihan(&liberation, 0, 3);
        ASSERT_EQ(both.size(), 1);
        EXPECT_EQ(both.first().second, QStringLiteral("no-break space"));
    }
    StdoutCapture quiet;
    const QList<QPair<QString, QString>> zhong = services.unihan(&uming, 0, 2190);
    ASSERT_EQ(zhong.size(), 2);
    EXPECT_EQ(zhong.at(1), qMakePair(QStringLiteral("kTotalStrokes"), QStringLiteral("4")));
}

TEST_F(SmfServices, StrokesAndTheGlyphsThatShareThemComeFromTheSmfFiles)
{
    const int a = gidOf(dejavu.get(), 0x41), b = gidOf(dejavu.get(), 0x42), c = gidOf(dejavu.get(), 0x43);
    StdoutCapture quiet;
    storeSmf(0);
    EXPECT_FALSE(services.smfEnabled());
    EXPECT_TRUE(services.strokes(dejavu.get(), 0, a).isEmpty());
    EXPECT_TRUE(services.glyphsOf(dejavu.get(), 0, -1).isEmpty());

    storeSmf(1);
    EXPECT_TRUE(services.smfEnabled());
    const QList<QZOVSmfStroke> strokes = services.strokes(dejavu.get(), 0, a);
    ASSERT_EQ(strokes.size(), 2);
    EXPECT_EQ(strokes.at(0).element, 7);
    EXPECT_EQ(strokes.at(0).name, QStringLiteral("stem"));
    EXPECT_EQ(strokes.at(1).element, 8);
    auto runs = [](const QPainterPath &path) {
        int moves = 0;
        for (int i = 0; i < path.elementCount(); ++i)
            moves += path.elementAt(i).isMoveTo() ? 1 : 0;
        return moves;
    };
    // Each stroke with the box it is fitted into.
    EXPECT_EQ(strokes.at(0).box, QRectF(0, 0, 100, 100));
    EXPECT_EQ(strokes.at(1).box, QRectF(100, 0, 100, 50));
    EXPECT_EQ(runs(strokes.at(0).path), 1);
    EXPECT_EQ(runs(strokes.at(1).path), 2);
    EXPECT_EQ(strokes.at(1).path.elementCount(), 4);
    EXPECT_TRUE(services.strokes(dejavu.get(), 0, 0).isEmpty());
    EXPECT_EQ(services.glyphsOf(dejavu.get(), 0, 7), QList<int>({a, b}));
    EXPECT_EQ(services.glyphsOf(dejavu.get(), 0, 9), QList<int>({c}));
    EXPECT_EQ(services.glyphsOf(dejavu.get(), 0, -1), QList<int>({a, b, c}));
    EXPECT_TRUE(services.glyphsOf(nullptr, 0, 7).isEmpty());

    // The element the stroke data keep for the next load goes with the
    // asking; their settings' changes reach the tools through the notifier.
    QZOVSmfData::instance()->setRememberedElement(8);
    EXPECT_EQ(services.takeRememberedElement(), 8);
    EXPECT_EQ(services.takeRememberedElement(), -1);
    EXPECT_EQ(services.prefsNotifier(), QZOVSmfData::instance());
}

} // namespace
