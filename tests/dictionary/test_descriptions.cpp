/*
 * Checks how the dictionary turns a path into a description. The path is first normalised: a
 * leading /OTF/ or /TTC/OTFn/ and the item numbers after # are dropped, so the same table in
 * different fonts shares one key. A known key gives its catalogue text, or its source text if the
 * catalogue has none; an unknown one comes back as itself and warns once per dictionary. One test
 * also parses the English catalogue source, so that its texts and the keys of the dictionary
 * cannot drift apart.
 */
#include "dictfixtures.h"
#include "testpaths.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <map>

namespace {

struct DescriptionCase {
    const char *path;
    const char *expected;
};

// Rows that read the same under the English and the German catalogue.
const DescriptionCase kEnglishDescriptions[] = {
    {"/", "File Format Root"},
    {"/OTF", "OpenType font format."},
    {"/TTC", "TrueType font collection."},
    {"/TTC/OTF", "OpenType font."},
    {"/TTC/OTF3", "OpenType font."},
    {"/TTC/OTF1", "OpenType font."},
    {"/TTC/OTF12", "OpenType font."},
    {"/TTC/TTCHeader/Version", "Version of the TTC Header, 0x00010000 for version 1.0."},
    {"/TTC/OTF12/TDHeader", "Sfnt directory header."},
    {"/TTC/OTF3/head/Struct/unitsPerEm", "A power of 2 for TrueType outlines, 16 - 16384."},
    {"/OTF/head/Struct/unitsPerEm", "A power of 2 for TrueType outlines, 16 - 16384."},
    {"OTF/head/Struct/unitsPerEm", "A power of 2 for TrueType outlines, 16 - 16384."},
    {"//OTF/head/Struct/unitsPerEm", "A power of 2 for TrueType outlines, 16 - 16384."},
    {"head/Struct/unitsPerEm", "A power of 2 for TrueType outlines, 16 - 16384."},
    {"/OTF/name/List#12/nameID", "Name ID."},
    {"/OTF/GPOS/LookupList#3/SubTable#0", "subtable list"},
    {"/TTC/OTF12/GPOS/LookupList#103/SubTable#12", "subtable list"},
    {"CFF ", "Compact Font Format Table."},
    {"/OTF/head", "Font Header Table."},
    {"/OTF/head/Struct", "'head' entries"},
    {"/OTF/OS2/Struct", "'OS/2' entries"},
    // Keys without a catalogue text show their source text.
    {"/OTF/TDEntry#2/tag", "TDEntry/tag"},
    {"CID ", "CID"},
    {"mvt ", "mvt"},
};

class EnglishDescriptions : public ::testing::TestWithParam<const char *>
{
};

TEST_P(EnglishDescriptions, NormalisedPathsFindTheirTexts)
{
    CatalogueFixture cat{QLatin1String(GetParam())};
    ASSERT_TRUE(cat.loaded);
    // Made after the dictionary, so it records the lookups and nothing from construction.
    WarningRecorder warnings;
    for (const DescriptionCase &c : kEnglishDescriptions)
        EXPECT_EQ(cat.dict->nodeDescription(QLatin1String(c.path)), QLatin1String(c.expected)) << c.path;
    // Rows such as "CID " and TDEntry/tag have no catalogue text, but as known keys they must not
    // warn.
    EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Catalogues, EnglishDescriptions, ::testing::Values("en", "de"));

struct MissCase {
    const char *path;
    // The path after normalising. /OTF/OTF/head loses one prefix, x/OTF/head keeps its OTF because
    // it is not at the start, and LookupList# keeps the # because no digits follow it.
    const char *key;
};

// Paths whose normalised form is no key: they read as that form, after one warning.
const MissCase kMisses[] = {
    {"/OTF/MATH/Header", "MATH/Header"},
    {"/OTF/OTF/head", "OTF/head"},
    {"x/OTF/head", "x/OTF/head"},
    {"GPOS/LookupList#", "GPOS/LookupList#"},
    {"CFF", "CFF"},
    {"", ""},
    {"/OTF/a%1b%s", "a%1b%s"},
};

TEST(Descriptions, AMissWarnsOnceAndReadsAsItsKey)
{
    CatalogueFixture cat{QStringLiteral("en")};
    for (const MissCase &c : kMisses) {
        const QString key = QLatin1String(c.key);
        // The recorder is new for each row but the dictionary is shared, so a row can expect its
        // one warning only if no earlier row has the same key.
        WarningRecorder warnings;
        EXPECT_EQ(cat.dict->nodeDescription(QLatin1String(c.path)), key) << c.path;
        EXPECT_EQ(warnings.lines, QStringList{QLatin1String("MISSING_DESCRIPTION_ENTRY {") + key + QLatin1Char('}')})
            << c.path;
        // The second lookup gives the same text, but the key is already noted and the recorder
        // must stay empty.
        warnings.lines.clear();
        EXPECT_EQ(cat.dict->nodeDescription(QLatin1String(c.path)), key) << c.path;
        EXPECT_TRUE(warnings.lines.isEmpty()) << c.path;
    }
    // Another font of the same path shares the entry.
    WarningRecorder warnings;
    // Normalising drops /TTC/OTF2/, so the key MATH/Header is the one already noted in the loop.
    EXPECT_EQ(cat.dict->nodeDescription(QStringLiteral("/TTC/OTF2/MATH/Header")), QStringLiteral("MATH/Header"));
    EXPECT_TRUE(warnings.lines.isEmpty());
}

TEST(Descriptions, WarningKeepsLatin1AndMarksWiderCharacters)
{
    CatalogueFixture cat{QStringLiteral("en")};
    WarningRecorder warnings;
    // U+00E9 fits in Latin-1 and stays as it is in the warning; U+3042 does not and turns into a
    // question mark.
    const QString path = QStringLiteral("/OTF/caf") + QChar(0xE9) + QChar(0x3042);
    cat.dict->nodeDescription(path);
    EXPECT_EQ(warnings.lines, QStringList{QStringLiteral("MISSING_DESCRIPTION_ENTRY {caf") + QChar(0xE9) + "?}"});
}

// Each dictionary keeps its own misses: a new one warns again.
TEST(Descriptions, MissesLiveWithTheirDictionary)
{
    // The fixture ends with each round and takes its dictionary along, so the second round starts
    // with no misses noted.
    for (int round = 0; round < 2; ++round) {
        CatalogueFixture cat{QStringLiteral("en")};
        WarningRecorder warnings;
        cat.dict->nodeDescription(QStringLiteral("/OTF/MATH"));
        EXPECT_EQ(warnings.lines.size(), 1);
    }
}

TEST(Descriptions, JapaneseCatalogueLacksTheColourAndNameFieldKeys)
{
    CatalogueFixture cat{QStringLiteral("jp")};
    ASSERT_TRUE(cat.loaded);
    WarningRecorder warnings;
    for (const char *path : {"/OTF/COLR", "CPAL/Struct/version", "/OTF/name/List#3/nameID", "ALMX", "bhed"}) {
        QString key = QLatin1String(path);
        // Builds the expected key without the dictionary: /OTF/name/List#3/nameID becomes
        // name/List/nameID.
        key.remove(QRegularExpression(QStringLiteral("^/OTF/|#[0-9]+")));
        EXPECT_EQ(cat.dict->nodeDescription(QLatin1String(path)), key) << path;
    }
    // A key that the dictionary knows but the catalogue does not translate is no miss.
    EXPECT_TRUE(warnings.lines.isEmpty());
}

TEST(Descriptions, WithoutCatalogueEveryKeyReadsAsItsSource)
{
    // Relies on no translator being installed; CatalogueFixture removes its own when it ends.
    ensureApplication();
    QZOVffOTFNodeDict dict;
    WarningRecorder warnings;
    EXPECT_EQ(dict.nodeDescription(QStringLiteral("/OTF/head/Struct")), QStringLiteral("head/Struct"));
    // The key ends in a blank but its source text does not, so the two differ even without a
    // catalogue.
    EXPECT_EQ(dict.nodeDescription(QStringLiteral("/OTF/CFF ")), QStringLiteral("CFF"));
    EXPECT_TRUE(warnings.lines.isEmpty());
}

// The texts installed before construction stay, whatever is installed later.
TEST(Descriptions, TableTextsAreTakenAtConstruction)
{
    // The order of the next two lines matters: bare is built first, and the constructor of cat
    // then installs the catalogue that bare must not pick up.
    ensureApplication();
    QZOVffOTFNodeDict bare;
    CatalogueFixture cat{QStringLiteral("en")};
    EXPECT_EQ(bare.nodeDescription(QStringLiteral("/OTF/head")), QStringLiteral("head"));
    EXPECT_EQ(cat.dict->nodeDescription(QStringLiteral("/OTF/head")), QStringLiteral("Font Header Table."));
}

// source text -> translation of the dictionary's context in a catalogue source.
std::map<QString, QString> catalogueMessages(const QString &tsFile, const QString &context)
{
    std::map<QString, QString> out;
    QFile file(tsFile);
    // A file that cannot be opened gives an empty map, which the size check in the caller turns
    // into a failure.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&file);
    // The file is read in one pass, so the latest context name and source text are kept until
    // their translation arrives. This relies on the elements coming in the order name, source,
    // translation.
    QString currentContext, source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            currentContext = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && currentContext == context)
            out[source] = xml.readElementText();
    }
    return out;
}

// Entries of the dictionary's context that the test below does not look up as descriptions.
const char *const kBaselineTags[] = {"hang", "icfb", "icft", "ideo", "idtp", "math", "romn"};

// Every description of the English catalogue is reached by its key, and reads
// as one line of at most 79 characters.
TEST(Descriptions, EveryEnglishCatalogueTextBelongsToAKey)
{
    const QString source = QStringLiteral(KYV_SOURCE_DIR "/src/resources/pivra_en.ts");
    const auto messages = catalogueMessages(source, QStringLiteral("QZOVffOTFNodeDict"));
    ASSERT_EQ(messages.size(), 616u);
    CatalogueFixture cat{QStringLiteral("en")};
    WarningRecorder warnings;
    int descriptions = 0;
    for (const auto &[source, text] : messages) {
        if (std::find(std::begin(kBaselineTags), std::end(kBaselineTags), source) != std::end(kBaselineTags)
            || source == QLatin1String("Glyph Composition / Decomposition"))
            continue;
        ++descriptions;
        // These two keys end in a blank that their source text lacks. Without it the lookup would
        // not find the key: "CFF" is one of the misses listed above.
        const bool tagWithBlank = source == QLatin1String("CFF") || source == QLatin1String("cvt");
        const QString key = tagWithBlank ? source + QLatin1Char(' ') : source;
        EXPECT_EQ(cat.dict->nodeDescription(key), text) << key.toStdString();
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        EXPECT_LE(text.size(), 79) << key.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('\n'))) << key.toStdString();
    }
    // The 616 entries less the 7 tags and the one title skipped above leave 608.
    EXPECT_EQ(descriptions, 608);
    EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join(QLatin1Char('\n')).toStdString();
}

TEST(Descriptions, GermanCatalogueIsTheEnglishOne)
{
    ensureApplication();
    QFile en(QStringLiteral(":/pivra_en.qm")), de(QStringLiteral(":/pivra_de.qm"));
    // Both files must open, or two empty reads would compare as equal.
    ASSERT_TRUE(en.open(QIODevice::ReadOnly));
    ASSERT_TRUE(de.open(QIODevice::ReadOnly));
    // Equality byte for byte is what lets the description rows run under both en and de with one
    // set of expected texts.
    EXPECT_EQ(en.readAll(), de.readAll());
}

} // namespace
