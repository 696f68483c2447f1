/*
 * Tests the table models behind the OS/2 range bits, and briefly the name and language models, by
 * calling them directly without a view. A bits model takes its rows from a mask given to setRows,
 * its stored words from a font's record, and its counts from tables the caller fills. It keeps an
 * edited record of its own, which resets, check boxes and updateModel change and which the cells
 * are read from. Most tests run a table of cases through one loop, with SCOPED_TRACE naming the
 * case that fails. Signal spies check that a change is announced once and that a call without
 * effect stays silent.
 */
#include "appfixture.h"
#include "otfcharacterrangesmodel.h"
#include "otfnamemodel.h"
#include "pythonrun.h"
#include "qzovunicodelanguagemodel.h"

#include <QBrush>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

using Models = WidgetTest;

TEST_F(Models, BothModelsAreFlatTablesOfTheirColumnCount)
{
    OTFNameModel names;
    OTFCharacterRangesModel bits;
    OTFCharacterRangesModel filled;
    // Mask 15 selects the four Unicode words. Their 128 bits give 174 rows, because a bit that
    // covers several blocks has a row for each block.
    filled.setRows(15);
    struct Case {
        const char *name;
        QAbstractItemModel *model;
        int rows, columns;
    } cases[] = {{"name model", &names, 0, 2}, {"new bits model", &bits, 0, 4}, {"Unicode bits", &filled, 174, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.model->rowCount(), c.rows);
        EXPECT_EQ(c.model->columnCount(), c.columns);
        // A valid parent has nothing below it; the parent of anything is the root.
        const QModelIndex some = c.model->index(0, 0);
        // An empty model must refuse even index (0, 0), so the checks on a valid parent run only
        // for the filled model.
        EXPECT_EQ(some.isValid(), c.rows > 0);
        if (some.isValid()) {
            EXPECT_EQ(c.model->rowCount(some), 0);
            EXPECT_EQ(c.model->columnCount(some), 0);
            EXPECT_FALSE(c.model->index(0, 0, some).isValid());
            EXPECT_FALSE(c.model->parent(some).isValid());
        }
    }
}

// Mended: an index outside the bits model is invalid, as the name model's is.
TEST_F(Models, AnIndexOutsideTheBitsModelIsInvalid)
{
    OTFCharacterRangesModel bits;
    bits.setRows(48);
    ASSERT_EQ(bits.rowCount(), 64);
    struct Case {
        int row, column;
        bool valid;
    } cases[] = {{0, 0, true}, {63, 3, true}, {64, 0, false}, {-1, 0, false}, {0, 4, false}, {0, -1, false}};
    // Mask 48 gives 64 rows of 4 columns, so (63, 3) is the last valid cell. The invalid cases
    // step just one past each of the four edges.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        EXPECT_EQ(bits.index(c.row, c.column).isValid(), c.valid);
    }
}

// Word numbers 0 to 3 stand for ulUnicodeRange1 to 4, and 4 and 5 for ulCodePageRange1 and 2. The
// record is filled so that word n holds n + 1; a swapped pair of words would show at once.
TEST_F(Models, RangeWordsOfARecordAndOfNothing)
{
    Os2Record record{};
    record.ulUnicodeRange1 = 1;
    record.ulUnicodeRange2 = 2;
    record.ulUnicodeRange3 = 3;
    record.ulUnicodeRange4 = 4;
    record.ulCodePageRange1 = 5;
    record.ulCodePageRange2 = 6;
    for (int n = 0; n < 6; ++n) {
        // The cast picks the overload for a const record; a plain &record would pick the writable
        // one.
        EXPECT_EQ(*OTFCharacterRangesModel::rangeWord(static_cast<const Os2Record *>(&record), n), uint32_t(n + 1));
        // This compares addresses, not values: both overloads must point into the record itself,
        // or a write through the second would be lost.
        EXPECT_EQ(OTFCharacterRangesModel::rangeWord(&record, n),
                  OTFCharacterRangesModel::rangeWord(static_cast<const Os2Record *>(&record), n));
    }
    struct Case {
        const char *name;
        Os2Record *record;
        int n;
    } cases[] = {{"null record", nullptr, 0}, {"word -1", &record, -1}, {"word 6", &record, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(*OTFCharacterRangesModel::rangeWord(static_cast<const Os2Record *>(c.record), c.n), 0u);
        // A write into the writable form's scratch word reaches no record
        // and is gone by the next call.
        uint32_t *scratch = OTFCharacterRangesModel::rangeWord(c.record, c.n);
        *scratch = 0xFFFFFFFF;
        EXPECT_EQ(*OTFCharacterRangesModel::rangeWord(c.record, c.n), 0u);
    }
    // Read the record again after the scratch writes: words 0 and 5, the neighbours of the refused
    // numbers -1 and 6, must still hold 1 and 6.
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(*OTFCharacterRangesModel::rangeWord(static_cast<const Os2Record *>(&record), n), uint32_t(n + 1));
}

// Each range word's slot takes the font's word back when its field was
// unchecked (false) and refreshes the values only when that changed the
// word; a checked field (true) keeps the edit. Without a font the word
// goes back to 0.
TEST_F(Models, EachRangeWordSlotTakesBackTheFontsWordOnUncheck)
{
    using Slot = void (OTFCharacterRangesModel::*)(bool);
    // The order must follow the word numbers of rangeWord, since the loop below uses the same n
    // for the slot and for the word it checks.
    const Slot resets[6] = {&OTFCharacterRangesModel::resetU0, &OTFCharacterRangesModel::resetU1,
                           &OTFCharacterRangesModel::resetU2, &OTFCharacterRangesModel::resetU3,
                           &OTFCharacterRangesModel::resetC0, &OTFCharacterRangesModel::resetC1};
    // Each word gets a different value, 0x100 to 0x105, so a slot that fetched the wrong word of
    // the font would be caught.
    Os2Record font{};
    for (int n = 0; n < 6; ++n)
        *OTFCharacterRangesModel::rangeWord(&font, n) = uint32_t(0x100 + n);
    for (const bool withFont : {true, false}) {
        for (int n = 0; n < 6; ++n) {
            SCOPED_TRACE(testing::Message() << "word " << n << (withFont ? " of the font" : " without font"));
            OTFCharacterRangesModel bits;
            bits.setRows(63);
            bits.setFontRecord(withFont ? &font : nullptr);
            // The edited words have to match the font before the spy starts. Otherwise the signals
            // of this first load would be counted with those of the slot under test.
            bits.resetRanges(false);
            QSignalSpy refreshed(&bits, &QAbstractItemModel::dataChanged);
            const uint32_t stored = withFont ? uint32_t(0x100 + n) : 0u;
            *OTFCharacterRangesModel::rangeWord(&bits.editedRecord(), n) = 0xBEEF;
            (bits.*resets[n])(true);
            // 0xBEEF differs from all the stored values, with or without a font, so the uncheck
            // that follows has a real change to make and to announce.
            EXPECT_EQ(*OTFCharacterRangesModel::rangeWord(&bits.editedRecord(), n), 0xBEEFu);
            EXPECT_EQ(refreshed.count(), 0);
            (bits.*resets[n])(false);
            EXPECT_EQ(*OTFCharacterRangesModel::rangeWord(&bits.editedRecord(), n), stored);
            EXPECT_EQ(refreshed.count(), 1);
            // The other words are left alone, and a second uncheck changes nothing.
            for (int other = 0; other < 6; ++other)
                if (other != n)
                    EXPECT_EQ(*OTFCharacterRangesModel::rangeWord(&bits.editedRecord(), other),
                              withFont ? uint32_t(0x100 + other) : 0u);
            (bits.*resets[n])(false);
            // The word already equals the font's, so the count stays at the 1 of the first
            // uncheck.
            EXPECT_EQ(refreshed.count(), 1);
        }
    }
    // A row entry copies its numbers and shares its texts.
    const OTFCharacterRangeEntry a(3, 7, QStringLiteral("0100-017F"), QStringLiteral("Latin Extended-A"));
    // The target starts with other values in all four fields, so a field that the assignment
    // skipped would keep its old value and fail below.
    OTFCharacterRangeEntry b(0, -1, QStringLiteral("1252"), QStringLiteral("Latin 1"));
    b = a;
    EXPECT_EQ(b.bit(), 3);
    EXPECT_EQ(b.blockIndex(), 7);
    // Comparing the data pointers proves that the two strings share one buffer; comparing the
    // texts would also pass for a deep copy. constData() is used because it does not detach.
    EXPECT_EQ(b.codeText().constData(), a.codeText().constData());
    EXPECT_EQ(b.name(), QStringLiteral("Latin Extended-A"));
}

// Each mask bit selects one range word. A code-page word adds one row per bit and a Unicode word
// one row per block, so 31, which is 15 | 16, gives 174 + 32 = 206 rows.
TEST_F(Models, RowsListUnicodeBlocksThenCodePagesByMask)
{
    struct Case {
        int mask;
        int count, unicodeRows;
        bool showsUnicode;
    } cases[] = {
        {0, 0, 0, false}, {15, 174, 174, true}, {48, 64, 0, false}, {16, 32, 0, false},
        {31, 206, 174, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        OTFCharacterRangesModel model;
        model.setRows(c.mask);
        EXPECT_EQ(model.rows().count(), c.count);
        EXPECT_EQ(model.rows().unicodeRowCount(), c.unicodeRows);
        EXPECT_EQ(model.showsUnicodeRanges(), c.showsUnicode);
    }
    // Mask 1 selects ulUnicodeRange1, bits 0 to 31.
    OTFCharacterRangesModel first;
    first.setRows(1);
    // The 32 bits of the first word need more than 32 rows, as some of them cover several blocks;
    // bit 4 alone has three.
    EXPECT_GT(first.rows().count(), 32);
    for (int i = 0; i < first.rows().count(); ++i)
        EXPECT_LT(first.rows().row(i).bit(), 32);
    EXPECT_TRUE(first.showsUnicodeRanges());
}

// A row's bit() counts within its own group, while bitNumber() runs on across both: code pages
// start at 128. Row 174 + 16 therefore has bit 16 and bit number 144.
TEST_F(Models, BitNumbersFollowTheUnicodeBitsWithTheCodePages)
{
    OTFCharacterRangesModel both;
    both.setRows(15 | 48);
    const auto &rows = both.rows();
    int row57 = -1;
    for (int i = 0; i < rows.unicodeRowCount(); ++i)
        if (rows.row(i).bit() == 57)
            row57 = i;
    // Two of the cases below are built on this row, so a wrong place stops the test here.
    ASSERT_EQ(row57, 77);
    // Rows 4 and 6 share bit 4 and differ in their block index, which is the row's place in the
    // block table. Code-page rows have no block and carry -1. The leading space in codes such as "
    // 874" is part of the expected text.
    struct Case {
        int row;
        int bitNumber;
        int bit, blockIndex;
        const char *code, *name;
    } cases[] = {
        {0, 0, 0, 0, "0x0000-0x007f", "Basic Latin"},
        {4, 4, 4, 4, "0x0250-0x02af", "IPA Extensions"},
        {6, 4, 4, 6, "0x1d80-0x1dbf", "Phonetic Extensions Supplement"},
        {row57, 57, 57, 77, "0xd800-0xdfff", "Non-Plane 0 (see OpenType spec.)"},
        {173, 127, 127, 173, "0x0000-0x0000", "Reserved"},
        {174, 128, 0, -1, "1252", "Latin 1"},
        {174 + 16, 144, 16, -1, " 874", "Thai"},
        {174 + 29, 157, 29, -1, "", "Macintosh Character Set (US Roman)"},
        {174 + 63, 191, 63, -1, " 437", "US"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(rows.bitNumber(c.row), c.bitNumber);
        EXPECT_EQ(rows.row(c.row).bit(), c.bit);
        EXPECT_EQ(rows.row(c.row).blockIndex(), c.blockIndex);
        EXPECT_EQ(rows.row(c.row).codeText(), QString::fromLatin1(c.code));
        EXPECT_EQ(rows.row(c.row).name(), QString::fromLatin1(c.name));
    }
    // Mended: a row past the list is an empty row, not a read past the rows.
    for (int n : {rows.count(), rows.count() + 1000, -1}) {
        SCOPED_TRACE(n);
        // A code-page row has block index -1 as well, so only together with the two empty texts
        // does it show an empty row.
        EXPECT_EQ(rows.row(n).blockIndex(), -1);
        EXPECT_TRUE(rows.row(n).name().isEmpty());
        EXPECT_TRUE(rows.row(n).codeText().isEmpty());
    }
}

TEST_F(Models, TheBlockTableIsTheOpenTypeUnicodeRangeTable)
{
    // fontTools keeps the same table (for bits 0 to 122) as its own reading
    // of the specification.
    const std::string listing = runPython(R"(
from fontTools.ttLib.tables import O_S_2f_2 as m
for bit, blocks in enumerate(m.OS2_UNICODE_RANGES):
    for name, (first, last) in blocks:
        print(bit, first, last, name)
)");
    // The script prints one line per block, in the order of the bits, so the n-th line is compared
    // with the n-th row of the table. The order of the table is tested along with its values.
    std::istringstream in(listing);
    std::string line;
    int i = 0;
    while (std::getline(in, line)) {
        SCOPED_TRACE(line);
        // Stop before reading past the table if the listing has more lines than the table has
        // rows.
        ASSERT_LT(i, OS2RangeTableRows);
        std::istringstream fields(line);
        int bit, first, last;
        fields >> bit >> first >> last;
        std::string name;
        // Names contain spaces, so the rest of the line is taken whole; std::ws first drops the
        // blank left after the last number.
        std::getline(fields >> std::ws, name);
        const UnicodeRangeRow &row = OS2RangeTable[i++];
        EXPECT_EQ(row.bit, bit);
        EXPECT_EQ(row.first, first);
        EXPECT_EQ(row.last, last);
        // The marker row of every code above U+FFFF has a name of its own.
        EXPECT_EQ(std::string(row.name), bit == 57 ? "Non-Plane 0 (see OpenType spec.)" : name);
    }
    // The listing ends at bit 122, which leaves five rows for bits 123 to 127. This also fails
    // when the script printed nothing, since the loop would then have compared no row.
    EXPECT_EQ(i, OS2RangeTableRows - 5);
    for (; i < OS2RangeTableRows; ++i) {
        // The first of the five rows gives 123 + 0 and the last 123 + 4 = 127.
        EXPECT_EQ(OS2RangeTable[i].bit, 123 + i - (OS2RangeTableRows - 5));
        EXPECT_STREQ(OS2RangeTable[i].name, "Reserved");
        // The bitwise or is 0 only if both ends of the range are 0.
        EXPECT_EQ(OS2RangeTable[i].first | OS2RangeTable[i].last, 0);
    }
    // The shared table has to keep both counts at 0, because each model starts from a copy of it
    // and fills in the counts there.
    for (const UnicodeRangeRow &row : OS2RangeTable)
        EXPECT_EQ(row.assigned | row.found, 0);

    // Each model copies the table: a count written into one reaches neither
    // the table nor another model.
    OTFCharacterRangesModel a, b;
    ASSERT_EQ(a.blockTable().size(), size_t(OS2RangeTableRows));
    a.blockTable()[0].found = 99;
    EXPECT_EQ(b.blockTable()[0].found, 0);
    EXPECT_EQ(OS2RangeTable[0].found, 0);
}

TEST_F(Models, TheTesterFindsNoFaultInTheBitsModel)
{
    Os2Record stored{};
    // This sets bits 0, 1 and 31 of the first Unicode word; the code-page value below sets bits 0
    // and 29.
    stored.ulUnicodeRange1 = 0x80000003;
    stored.ulCodePageRange1 = 0x20000001;
    for (int mask : {15, 48, 63, 0}) {
        SCOPED_TRACE(mask);
        OTFCharacterRangesModel model;
        // The tester is attached before the first setRows so that it sees the row changes as they
        // happen. In Fatal mode a broken rule ends the program instead of only being logged.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(mask);
        model.setFontRecord(&stored);
        model.reset();
        // The block table has its full size whatever the mask is, so this write is valid even for
        // mask 0, where the model shows no rows. The counts are written past the model's own
        // signals, and updateModel follows them.
        model.blockTable()[1].found = 3;
        model.blockTable()[1].assigned = 128;
        model.codePageCodeCounts()[0] = 206;
        model.codePageMappedCounts()[0] = 200;
        model.updateModel();
        // Go to a different set of rows and back, so that the tester sees a model both emptied and
        // filled: masks with rows pass through 0, and mask 0 passes through 15.
        model.setRows(mask == 0 ? 15 : 0);
        model.setRows(mask);
    }
}

TEST_F(Models, CellsShowBitsRangesStatusAndNames)
{
    Os2Record stored{};
    stored.ulUnicodeRange1 = 1u << 11;
    stored.ulCodePageRange1 = 1;
    OTFCharacterRangesModel model;
    model.setRows(15 | 48);
    model.setFontRecord(&stored);
    model.reset();
    model.blockTable()[0].found = 90;
    model.blockTable()[0].assigned = 95;
    model.codePageCodeCounts()[0] = 206;
    model.codePageMappedCounts()[0] = 200;
    // Code pages have a bit 11 too, but their rows come after the Unicode rows, so the first match
    // is the Unicode one.
    const int hebrew = [&] {
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.rows().row(i).bit() == 11)
                return i;
        return -1;
    }();
    // The status text depends on the counts: 90 found of 95 assigned is spelled out, and an
    // uncounted block such as row 1 is "not available". Row 77, the one for codes above U+FFFF,
    // has no total to name and reads "0 codes mapped".
    struct Case {
        int row, column;
        const char *text;
    } cases[] = {
        {0, 0, "Unicode Bit 0"},
        {0, 1, "0x0000-0x007f"},
        {0, 2, "90 of 95 codes mapped"},
        {0, 3, "Basic Latin"},
        {77, 2, "0 codes mapped"},
        {1, 2, "not available"},
        {174, 0, "Code Page Bit 0"},
        {174, 1, "Code Page 1252"},
        {174, 2, "200 of 206 codes mapped"},
        {175, 2, "not available"},
        {174 + 29, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        EXPECT_EQ(model.data(model.index(c.row, c.column)).toString(), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Range"));
    EXPECT_EQ(model.data(model.index(hebrew, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(model.index(174, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Only the check box cell reacts to the user; it is enabled and checkable but not selectable.
    // The status cell has no flags at all.
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    EXPECT_EQ(model.flags(model.index(0, 2)), Qt::NoItemFlags);

    // The font maps no Hebrew: the proposal drops bit 11, shown red beside
    // the stored bit; bit 57 follows the codes above U+FFFF.
    QSignalSpy columns(&model, &OTFCharacterRangesModel::columnChanged);
    // Row 77 belongs to bit 57, so a count above 0 here makes updateModel propose that bit. The
    // Hebrew block keeps its count of 0 and loses bit 11.
    model.blockTable()[77].found = 2;
    model.updateModel();
    EXPECT_EQ(columns.count(), 1);
    EXPECT_EQ(model.data(model.index(hebrew, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(model.data(model.index(hebrew, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(model.data(model.index(77, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    // The code-page words keep what the page put there.
    EXPECT_EQ(model.editedRecord().ulCodePageRange1, 1u);

    // With code pages alone the column header says "Code Page" and the cells hold the bare number.
    // In the mixed table above the header is "Range", so the cell itself reads "Code Page 1252".
    OTFCharacterRangesModel codePages;
    codePages.setRows(48);
    EXPECT_EQ(codePages.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Code Page"));
    EXPECT_EQ(codePages.data(codePages.index(0, 1)).toString(), QStringLiteral("1252"));
    EXPECT_EQ(codePages.data(codePages.index(16, 1)).toString(), QStringLiteral(" 874"));
}

TEST_F(Models, ResetCopiesTheFontsWordsOrZeroes)
{
    Os2Record stored{};
    stored.version = 4;
    stored.ulUnicodeRange2 = 7;
    stored.ulCodePageRange2 = 9;
    // A copy for the byte comparison at the end, which shows that neither the edits nor the
    // destruction of the model reached the caller's record.
    const Os2Record before = stored;
    struct Case {
        const char *name;
        const Os2Record *font;
        uint32_t edited2;
        bool differs;
    } cases[] = {{"no OS/2", nullptr, 0, false}, {"a font's record", &stored, 7, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The model is held by pointer so that it can be destroyed inside the loop, before the
        // font's record is compared.
        auto model = std::make_unique<OTFCharacterRangesModel>();
        model->setRows(15);
        model->setFontRecord(c.font);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        model->reset();
        // A new model's words are already 0, so a reset without a font changes nothing and sends
        // no signal; with the font, words 7 and 9 arrive under a single one.
        EXPECT_EQ(changed.count(), c.differs ? 1 : 0);
        EXPECT_EQ(model->editedRecord().ulUnicodeRange2, c.edited2);
        // The reset copies the version along with the range words.
        EXPECT_EQ(model->editedRecord().version, c.font ? 4 : 0);
        if (!c.font) {
            const Os2Record zero{};
            EXPECT_EQ(std::memcmp(&model->editedRecord(), &zero, sizeof zero), 0);
        }
        // Again: nothing differs now.
        EXPECT_FALSE(model->resetRanges(true));
        // Slot U1 belongs to ulUnicodeRange2. Called with true it keeps the edited 1; called with
        // false it brings back 7 from the font, or 0 without one.
        model->editedRecord().ulUnicodeRange2 = 1;
        model->resetU1(true);
        EXPECT_EQ(model->editedRecord().ulUnicodeRange2, 1u);
        model->resetU1(false);
        EXPECT_EQ(model->editedRecord().ulUnicodeRange2, c.edited2);
        // This is the reset of the unique_ptr, which deletes the model; the calls with an arrow
        // above are the model's own reset.
        model.reset();
        // Destroying the model leaves the font's record as it was.
        EXPECT_EQ(std::memcmp(&stored, &before, sizeof stored), 0);
    }
}

TEST_F(Models, CheckBoxesSwitchBitsThatRowsShare)
{
    Os2Record stored{};
    // Bit 4 is set in the font, so its three boxes start checked and black.
    stored.ulUnicodeRange1 = 1u << 4;
    OTFCharacterRangesModel model;
    model.setRows(15);
    model.setStoredRecord(&stored);
    model.reset();
    QSignalSpy edited(&model, &OTFCharacterRangesModel::rangesEdited);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The three blocks of bit 4 are rows 4, 5 and 6.
    const auto bitCells = [&](Qt::ItemDataRole role) {
        QList<QVariant> cells;
        for (int r : {4, 5, 6})
            cells << model.data(model.index(r, 0), role);
        return cells;
    };
    // The cases are a sequence and depend on their order: each starts from the state the one
    // before left behind. "off again" has nothing to change only because "off" cleared the bit
    // through another row.
    struct Case {
        const char *name;
        QModelIndex index;
        QVariant value;
        int role;
        bool accepted;
        int edits;
        bool checked, red;
    } cases[] = {
        {"the same state", model.index(5, 0), int(Qt::Checked), Qt::CheckStateRole, true, 0, true, false},
        {"off", model.index(5, 0), int(Qt::Unchecked), Qt::CheckStateRole, true, 1, false, true},
        {"off again", model.index(4, 0), int(Qt::Unchecked), Qt::CheckStateRole, true, 0, false, true},
        {"the status column", model.index(6, 2), int(Qt::Checked), Qt::CheckStateRole, false, 0, false, true},
        {"the display role", model.index(6, 0), int(Qt::Checked), Qt::DisplayRole, false, 0, false, true},
        {"no index", QModelIndex(), int(Qt::Checked), Qt::CheckStateRole, false, 0, false, true},
        {"on", model.index(6, 0), int(Qt::Checked), Qt::CheckStateRole, true, 1, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        edited.clear();
        changed.clear();
        // Accepted and edited are separate answers: setting the state a box already has returns
        // true but sends no signal, while a wrong column, role or index returns false.
        EXPECT_EQ(model.setData(c.index, c.value, c.role), c.accepted);
        EXPECT_EQ(edited.count(), c.edits);
        EXPECT_EQ(changed.count(), c.edits);
        // Whichever row was clicked, all three rows of the bit must show the same state and
        // colour. Red means that the bit differs from the stored one, so it goes away when the bit
        // is set again.
        for (const QVariant &state : bitCells(Qt::CheckStateRole))
            EXPECT_EQ(state.toInt(), int(c.checked ? Qt::Checked : Qt::Unchecked));
        for (const QVariant &brush : bitCells(Qt::ForegroundRole))
            EXPECT_EQ(brush.value<QBrush>().color(), QColor(c.red ? Qt::red : Qt::black));
    }
    // Without a stored record nothing is red, and a reset unchecks every box.
    model.setStoredRecord(nullptr);
    // Check a box first, so that there is an edited bit which could be marked red and which the
    // reset below has to clear.
    model.setData(model.index(0, 0), int(Qt::Checked), Qt::CheckStateRole);
    EXPECT_FALSE(model.bitDiffers(0));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    model.reset();
    for (int r = 0; r < model.rowCount(); ++r)
        EXPECT_EQ(model.data(model.index(r, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked)) << r;
}

// Before any check every script and entry shows, gray and "not available".
TEST_F(Models, TheLanguageModelStartsWithEveryRowNotAvailable)
{
    QZOVUnicodeLanguageModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The top-level rows are the scripts, 19 of them; the entries of a script are held in its row,
    // 105 for the first.
    ASSERT_EQ(model.rowCount(), 19);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.rows()[0].scriptIndex(), 0);
    EXPECT_EQ(model.rows()[0].languages.size(), 105u);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Latin"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("not available"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::BackgroundRole).value<QBrush>(), QBrush(Qt::gray));
    // The model may refuse row 19 in either of two ways, with an invalid index or with an index
    // that has no data.
    EXPECT_FALSE(model.index(19, 0).isValid() && model.data(model.index(19, 0)).isValid());
}

} // namespace
