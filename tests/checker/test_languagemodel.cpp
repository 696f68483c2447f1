/*
 * Feeds lists of code points to the language model and checks what its tree of scripts and
 * languages says about them. A call of setUnicodes with codes computes results; a call without
 * arguments drops them and leaves the rows in place. The tests look rows up by their displayed
 * names, then compare status texts, colours, counts, missing lists and mapped codes. Several take
 * their input from the model's own table, cut or extended, so the expected numbers (205 languages,
 * 19 scripts, 67 German characters) depend on that table.
 */
#include "appfixture.h"
#include "languagetable.h"
#include "qzovunicodelanguagemodel.h"
#include "zovalloc.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <cstring>
#include <set>
#include <vector>

namespace {

using LanguageModel = WidgetTest;

// Searches the table and not the rows, so the filters have no influence on the result. It returns
// null when the model has no table or the pair of names is not in it. The pointer leads into the
// model's table, which is why codesOf copies the codes out.
const LanguageEntry *entryOf(const QZOVUnicodeLanguageModel &m, const char *script, const char *name)
{
    const LanguageTable *t = m.table();
    for (int i = 0; t && i < t->count; ++i) {
        if (std::strcmp(t->scripts[i].name, script) != 0)
            continue;
        for (int j = 0; j < t->scripts[i].count; ++j) {
            if (std::strcmp(t->scripts[i].entries[j].name, name) == 0)
                return &t->scripts[i].entries[j];
        }
    }
    return nullptr;
}

// Returns a copy, which stays usable while setUnicodes works on the model. An unknown name gives
// an empty list instead of a failure, so a test that depends on the length has to assert it.
std::vector<int32_t> codesOf(const QZOVUnicodeLanguageModel &m, const char *script, const char *name)
{
    const LanguageEntry *e = entryOf(m, script, name);
    return e ? std::vector<int32_t>(e->codes, e->codes + e->count) : std::vector<int32_t>();
}

// Matches the text in column 0 and returns the same row in the wanted column. It walks only the
// rows the model shows, so a script hidden by the filters gives an invalid index; the filter test
// relies on that.
QModelIndex scriptIndex(const QZOVUnicodeLanguageModel &m, const char *script, int column = 0)
{
    for (int r = 0; r < m.rowCount(); ++r) {
        if (m.data(m.index(r, 0)).toString() == QLatin1String(script))
            return m.index(r, column);
    }
    return QModelIndex();
}

QModelIndex entryIndex(const QZOVUnicodeLanguageModel &m, const char *script, const char *name, int column = 0)
{
    const QModelIndex s = scriptIndex(m, script);
    // An invalid parent means the top level in a Qt model. Without the isValid test a hidden
    // script would make this loop walk the scripts, and a search for Greek/Greek could return the
    // script row.
    for (int r = 0; s.isValid() && r < m.rowCount(s); ++r) {
        if (m.data(m.index(r, 0, s)).toString() == QLatin1String(name))
            return m.index(r, column, s);
    }
    return QModelIndex();
}

// An invalid index becomes an empty selection, which the model answers with the title ".../..." or
// with no codes.
QItemSelection selectionOf(const QModelIndex &index)
{
    return index.isValid() ? QItemSelection(index, index) : QItemSelection();
}

// Cuts the last codes off a copy, so the caller's list stays whole. The drop must not exceed the
// size: the subtraction is unsigned and would wrap to a huge length.
std::vector<int32_t> without(std::vector<int32_t> codes, size_t drop)
{
    codes.resize(codes.size() - drop);
    return codes;
}

// An entry's status by the number of its characters the font lacks.
TEST_F(LanguageModel, EntriesAreCompleteFaultyOrMissingByTheirMissingCount)
{
    QZOVUnicodeLanguageModel model;
    // The tester checks the model's structure whenever it signals a change and ends the process on
    // a failure, so each setUnicodes below is also a test of the signals.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const std::vector<int32_t> german = codesOf(model, "Latin", "German");
    // The texts below are written for 67 characters, and an empty list would make the cuts wrap
    // around.
    ASSERT_EQ(german.size(), 67u);
    // The steps from 20 to 21 missing pin the border between yellow and red: 47 / 67 = 70.15%
    // prints as 70.1% and is still faulty, 46 / 67 = 68.66% prints as 68.7% and counts as missing.
    const struct {
        size_t missing;
        const char *status;
        Qt::GlobalColor colour;
    } cases[] = {
        {0, "67 of 67 unicodes mapped (100.0%)", Qt::green},
        {20, "47 of 67 unicodes mapped (70.1%)", Qt::yellow},
        {21, "46 of 67 unicodes mapped (68.7%)", Qt::red},
        {22, "45 of 67 unicodes mapped (67.2%)", Qt::red},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.missing);
        // Each round cuts the full list afresh and sets it over the previous results, which must
        // be replaced and not added to.
        const std::vector<int32_t> codes = without(german, c.missing);
        model.setUnicodes(codes.data(), int(codes.size()));
        ASSERT_TRUE(model.computed());
        EXPECT_EQ(model.data(entryIndex(model, "Latin", "German", 1)).toString(), QLatin1String(c.status));
        EXPECT_EQ(model.data(entryIndex(model, "Latin", "German", 0), Qt::BackgroundRole).value<QBrush>(),
                  QBrush(c.colour));
    }
    model.setUnicodes();
    EXPECT_FALSE(model.computed());
    EXPECT_EQ(model.data(entryIndex(model, "Latin", "German", 1)).toString(), QStringLiteral("not available"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Script / Language"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Status"));
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
}

TEST_F(LanguageModel, ScriptsTakeTheirStatusFromTheirEntries)
{
    QZOVUnicodeLanguageModel model;
    const std::vector<int32_t> greek = codesOf(model, "Greek", "Greek");
    const std::vector<int32_t> amharic = codesOf(model, "Ethiopic", "Amharic");
    std::vector<int32_t> codes = greek;
    // Amharic and Tigrinya hold the same characters: both lack the last five.
    const std::vector<int32_t> ethiopic = without(amharic, 5);
    codes.insert(codes.end(), ethiopic.begin(), ethiopic.end());
    model.setUnicodes(codes.data(), int(codes.size()));
    // The best language decides for its script. Greek is green with one of two complete although
    // Polytonic Greek is not; Ethiopic has none complete but two faulty, so it is yellow; a script
    // is red when all its languages are missing.
    const struct {
        const char *script;
        const char *status;
        Qt::GlobalColor colour;
    } cases[] = {
        {"Greek", "1 of 2 languages complete", Qt::green},
        {"Ethiopic", "2 of 2 languages faulty", Qt::yellow},
        {"Thai", "all of 1 languages missing", Qt::red},
        {"CJK", "all of 10 languages missing", Qt::red},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(model.data(scriptIndex(model, c.script, 1)).toString(), QLatin1String(c.status));
        EXPECT_EQ(model.data(scriptIndex(model, c.script, 1), Qt::BackgroundRole).value<QBrush>(), QBrush(c.colour));
    }
    // The start value -1 cannot be a count, so a value left unwritten would show.
    int complete = -1, missing = -1, total = -1;
    EXPECT_TRUE(model.supportCounts(&complete, &missing, &total));
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(total, 205);
    // One complete language is Greek, the two faulty ones are Amharic and Tigrinya; the remaining
    // 202 are missing, Polytonic Greek among them.
    EXPECT_EQ(missing, 205 - 1 - 2);
    // Hidden rows count all the same.
    model.setSupportLevelsShown(false, false, false, false);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.supportCounts(&complete, &missing, &total));
    EXPECT_EQ(total, 205);
    // Null pointers are accepted: the return value alone tells whether there are results.
    EXPECT_TRUE(model.supportCounts(nullptr, nullptr, nullptr));
}

// The font of the printable ASCII characters under every combination of
// the filters that tells.
TEST_F(LanguageModel, FiltersHideRowsByStatus)
{
    QZOVUnicodeLanguageModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<int32_t> ascii;
    for (int32_t c = 0x20; c <= 0x7E; ++c)
        ascii.push_back(c);
    model.setUnicodes(ascii.data(), int(ascii.size()));
    // The first flag shows scripts whose languages are all missing, the other three show languages
    // by status. With ASCII alone Afar and Comorian are complete, Tahitian is faulty and Thai is
    // missing. Thai can therefore stay as a row without children, while Latin disappears once none
    // of its languages is shown.
    const struct {
        const char *what;
        bool scripts, missing, faulty, complete;
        bool thai;
        int thaiChildren;
        bool latin;
        bool afar, tahitian, comorian;
    } cases[] = {
        {"everything", true, true, true, true, true, 1, true, true, true, true},
        {"no missing scripts", false, true, true, true, false, 0, true, true, true, true},
        {"missing scripts without their languages", true, false, true, true, true, 0, true, true, true, true},
        {"no faulty", true, true, false, true, true, 1, true, true, false, true},
        {"no complete", true, true, true, false, true, 1, true, false, true, false},
        {"nothing of Latin", true, false, false, false, true, 0, false, false, false, false},
        {"nothing", false, false, false, false, false, 0, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        model.setSupportLevelsShown(c.scripts, c.missing, c.faulty, c.complete);
        const QModelIndex thai = scriptIndex(model, "Thai");
        EXPECT_EQ(thai.isValid(), c.thai);
        // The row count of an invalid index would be the number of scripts.
        if (thai.isValid())
            EXPECT_EQ(model.rowCount(thai), c.thaiChildren);
        EXPECT_EQ(scriptIndex(model, "Latin").isValid(), c.latin);
        EXPECT_EQ(entryIndex(model, "Latin", "Afar").isValid(), c.afar);
        EXPECT_EQ(entryIndex(model, "Latin", "Tahitian").isValid(), c.tahitian);
        EXPECT_EQ(entryIndex(model, "Latin", "Comorian").isValid(), c.comorian);
    }
    // The last case switched all four levels off, and they stay off for the checks that follow.
    EXPECT_EQ(model.rowCount(), 0);
    // Without results the filters do not apply.
    model.setUnicodes();
    EXPECT_EQ(model.rowCount(), 19);
    EXPECT_EQ(model.rowCount(scriptIndex(model, "Latin")), 105);
}

TEST_F(LanguageModel, MissingCharactersAreListedByName)
{
    QZOVUnicodeLanguageModel model;
    std::vector<int32_t> codes;
    // Leaves out the three capital umlauts, so that German lacks exactly these and the expected
    // text can list them in full.
    for (int32_t c : codesOf(model, "Latin", "German"))
        if (c != 0xC4 && c != 0xD6 && c != 0xDC)
            codes.push_back(c);
    const std::vector<int32_t> greek = codesOf(model, "Greek", "Greek");
    codes.insert(codes.end(), greek.begin(), greek.end());
    model.setUnicodes(codes.data(), int(codes.size()));
    const QModelIndex german = entryIndex(model, "Latin", "German");
    // The escapes are the UTF-8 bytes of the characters: C3 84 is U+00C4.
    EXPECT_EQ(model.missingUnicodesText(selectionOf(german)),
              QString::fromUtf8("Unicode Glyph Mapping: Latin/German\nMissing unicodes:"
                                "\n0x00c4 '\xC3\x84' (LATIN CAPITAL LETTER A WITH DIAERESIS)"
                                "\n0x00d6 '\xC3\x96' (LATIN CAPITAL LETTER O WITH DIAERESIS)"
                                "\n0x00dc '\xC3\x9C' (LATIN CAPITAL LETTER U WITH DIAERESIS)"));
    EXPECT_EQ(model.missingUnicodesText(selectionOf(entryIndex(model, "Greek", "Greek"))),
              QStringLiteral("Unicode Glyph Mapping: Greek/Greek\nAll unicodes mapped, this language is fully supported."));
    EXPECT_EQ(model.missingUnicodesText(selectionOf(scriptIndex(model, "Latin"))),
              QStringLiteral("Unicode Glyph Mapping: Latin/..."));
    EXPECT_EQ(model.missingUnicodesText(QItemSelection()), QStringLiteral("Unicode Glyph Mapping: .../..."));
    // Beyond the BMP the character is a surrogate pair.
    const QString polytonic = model.missingUnicodesText(selectionOf(entryIndex(model, "Greek", "Polytonic Greek")));
    EXPECT_TRUE(polytonic.contains(QString::fromUtf8("\n0x1f00 '\xE1\xBC\x80' (GREEK SMALL LETTER ALPHA WITH PSILI)")));
    const QString jis = model.missingUnicodesText(selectionOf(entryIndex(model, "CJK", "Japanese_JIS_X_0213_2004")));
    // Four hex digits are the minimum width, so U+20089 prints with five. As UTF-16 it is the pair
    // D840 DC89, which must come out as one character of four UTF-8 bytes.
    EXPECT_TRUE(jis.contains(QString::fromUtf8("\n0x20089 '\xF0\xA0\x82\x89' (<CJK Ideograph Extension B>)")));
    // Without results the title alone.
    model.setUnicodes();
    EXPECT_EQ(model.missingUnicodesText(selectionOf(entryIndex(model, "Latin", "German"))),
              QStringLiteral("Unicode Glyph Mapping: Latin/German"));
}

TEST_F(LanguageModel, MappedUnicodesOfAScriptJoinItsVisibleLanguages)
{
    QZOVUnicodeLanguageModel model;
    const std::vector<int32_t> codes = {0x41, 0x42, 0x43, 0x61, 0x1F00, 0x0E01};
    model.setUnicodes(codes.data(), int(codes.size()));
    const ZOVIndexSelection german = model.mappedUnicodes(selectionOf(entryIndex(model, "Latin", "German")));
    EXPECT_TRUE(german.contains(0x41) && german.contains(0x43) && german.contains(0x61));
    // 0x41 to 0x43 are adjacent and form one range, 0x61 is the second.
    EXPECT_EQ(german.rangeCount(), 2);
    const ZOVIndexSelection greek = model.mappedUnicodes(selectionOf(scriptIndex(model, "Greek")));
    EXPECT_TRUE(greek.contains(0x1F00));
    EXPECT_EQ(greek.rangeCount(), 1);
    // Hidden languages give nothing to their script.
    model.setSupportLevelsShown(true, true, true, true);
    // The row is visible, so the empty result comes from the codes, none of which belongs to Urdu.
    EXPECT_FALSE(model.mappedUnicodes(selectionOf(entryIndex(model, "Arabic", "Urdu"))).hasItems());
    EXPECT_FALSE(model.mappedUnicodes(QItemSelection()).hasItems());
    // With only U+1F00 mapped Polytonic Greek counts as missing. Hiding that level leaves the
    // script row in place but takes away its only contribution.
    model.setSupportLevelsShown(true, false, true, true);
    EXPECT_FALSE(model.mappedUnicodes(selectionOf(scriptIndex(model, "Greek"))).hasItems());
    model.setUnicodes();
    EXPECT_FALSE(model.mappedUnicodes(selectionOf(entryIndex(model, "Latin", "German"))).hasItems());
}

// A table that cannot be built leaves the model empty and without results.
TEST_F(LanguageModel, ATableThatCannotBeBuiltShowsNothing)
{
    QZOVUnicodeLanguageModel model;
    const int32_t codes[] = {0x41};
    // Allocations start to fail partway through the table's construction. The limit is lifted
    // right after the call, because the checks and the second setUnicodes need memory too.
    zovSetAllocFailAfter(3);
    model.setUnicodes(codes, 1);
    zovSetAllocFailAfter(-1);
    EXPECT_FALSE(model.computed());
    EXPECT_EQ(model.table(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.supportCounts(nullptr, nullptr, nullptr));
    EXPECT_EQ(model.missingUnicodesText(QItemSelection()), QStringLiteral("Unicode Glyph Mapping: .../..."));
    // The failure is not lasting: the same model builds its table on the next call.
    model.setUnicodes(codes, 1);
    EXPECT_TRUE(model.computed());
    EXPECT_EQ(model.rowCount(), 19);
}

} // namespace
