/*
 * Serves a table of OS/2 Unicode-range and code-page bits to Qt views, with the bits as check
 * boxes. Two records sit behind it: the font's, held by pointer and only read here, and an edited
 * copy that the check boxes change. A caller picks the rows with setRows, hands over the font's
 * record with setFontRecord and loads it into the edited copy with one of the resets. Counts
 * written through the model's accessors reach the status column, and updateModel derives the
 * Unicode bits from them. Rows, records and counts are kept apart, so changing the rows loses
 * neither edits nor counts.
 */
#include "otfcharacterrangesmodel.h"

#include "os2ranges.h"

#include <QBrush>
#include <QCoreApplication>
#include <algorithm>

namespace {

// The position in the array is the bit number, 0 to 63, so entries must not be moved or dropped.
// The name is untranslated source text that fill passes to translate.
struct CodePage {
    const char *number; // four characters, right-aligned; empty for no code page
    const char *name;
};

// The ulCodePageRange bits of the OpenType specification.
const CodePage codePages[64] = {
    {"1252", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Latin 1")},
    {"1250", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Latin 2: Eastern Europe")},
    {"1251", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Cyrillic")},
    {"1253", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Greek")},
    {"1254", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Turkish")},
    {"1255", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Hebrew")},
    {"1256", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Arabic")},
    {"1257", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Windows Baltic")},
    {"1258", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Vietnamese")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI")},
    {" 874", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Thai")},
    {" 932", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "JIS/Japan")},
    {" 936", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Chinese: Simplified chars--PRC and Singapore")},
    {" 949", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Korean Wansung")},
    {" 950", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Chinese: Traditional chars--Taiwan and Hong Kong")},
    {"1361", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Korean Johab")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI & OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI & OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI & OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI & OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI & OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI & OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for Alternate ANSI & OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Macintosh Character Set (US Roman)")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "OEM Character Set")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Symbol Character Set")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {"", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Reserved for OEM")},
    {" 869", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "IBM Greek")},
    {" 866", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "MS-DOS Russian")},
    {" 865", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "MS-DOS Nordic")},
    {" 864", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Arabic")},
    {" 863", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "MS-DOS Canadian French")},
    {" 862", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Hebrew")},
    {" 861", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "MS-DOS Icelandic")},
    {" 860", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "MS-DOS Portuguese")},
    {" 857", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "IBM Turkish")},
    {" 855", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "IBM Cyrillic; primarily Russian")},
    {" 852", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Latin 2")},
    {" 775", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "MS-DOS Baltic")},
    {" 737", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Greek; former 437 G")},
    {" 708", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "Arabic; ASMO 708")},
    {" 850", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "WE/Latin 1")},
    {" 437", QT_TRANSLATE_NOOP("OTFCharacterRangesModel", "US")},
};

// The cases in data and headerData must agree with this count: data treats any column past 2 as
// the description.
constexpr int kColumns = 4;
// This bit is handled apart in two places: its status shows a count without a total, and
// updateModel sets it as well as clearing it.
constexpr int kNonPlane0Bit = 57;

// Four is a minimum width, not a limit: 0x20 gives "0020", while 0x1F600 gives "1f600". The cast
// keeps a negative value from being printed with a minus sign.
QString hex4(int32_t value)
{
    return QStringLiteral("%1").arg(uint32_t(value), 4, 16, QLatin1Char('0'));
}

} // namespace

OTFCharacterRangeEntry::OTFCharacterRangeEntry(int bit, int blockIndex, const QString &codeText, const QString &name)
    : m_bit(bit), m_blockIndex(blockIndex), m_codeText(codeText), m_name(name)
{
}

OTFCharacterRangeEntry::~OTFCharacterRangeEntry() = default;

OTFCharacterRangesModel::BitRowList::BitRowList()
{
    fill(0);
}

OTFCharacterRangesModel::BitRowList::~BitRowList() = default;

// Rebuilds the whole list. Within the model it is to be reached through setRows, which tells the
// views about the new row count.
void OTFCharacterRangesModel::BitRowList::fill(int mask)
{
    m_rows.clear();
    // Dividing the bit by 32 gives its word: bit 57 is in word 1, so it needs mask 0x2. Blocks
    // that share a bit each get a row of their own.
    for (int i = 0; i < UnicodeRangeTableRows; ++i) {
        const UnicodeRangeRow &block = UnicodeRangeTable[i];
        if (!(mask & (1 << (block.bit / 32))))
            continue;
        // The table position i is stored because the mask may leave blocks out, so a row number
        // need not equal it. It also serves for the model's block table, which is copied from the
        // same table in the same order.
        m_rows.emplace_back(block.bit, i, QStringLiteral("0x%1-0x%2").arg(hex4(block.first), hex4(block.last)),
                            QString::fromLatin1(block.name));
    }
    // Taken between the two loops: this count is the border by which the other methods tell
    // Unicode rows from code-page rows.
    m_unicodeRows = int32_t(m_rows.size());
    for (int bit = 0; bit < 64; ++bit) {
        if (!(mask & (bit < 32 ? 0x10 : 0x20)))
            continue;
        // The context string must match the one in QT_TRANSLATE_NOOP, or no translation is found.
        // The translated text is stored in the row, so a change of language shows only after the
        // next fill.
        m_rows.emplace_back(bit, -1, QString::fromLatin1(codePages[bit].number),
                            QCoreApplication::translate("OTFCharacterRangesModel", codePages[bit].name));
    }
}

const OTFCharacterRangesModel::BitRow &OTFCharacterRangesModel::BitRowList::row(int n) const
{
    // Static, so that the returned reference stays valid after the call.
    static const BitRow empty(0, -1, QString(), QString());
    if (n < 0 || n >= count())
        return empty;
    return m_rows[size_t(n)];
}

// A row number is not a bit number. With mask 0x20 there are no Unicode rows and row 0 holds
// code-page bit 32, which gives 160.
int OTFCharacterRangesModel::BitRowList::bitNumber(int n) const
{
    return n < m_unicodeRows ? row(n).bit() : row(n).bit() + 128;
}

// The block table is a copy per model, so counts can be written to it without touching the shared
// table. The row list starts out empty until setRows is called.
OTFCharacterRangesModel::OTFCharacterRangesModel(QObject *parent)
    : QAbstractItemModel(parent), m_blockTable(UnicodeRangeTable, UnicodeRangeTable + UnicodeRangeTableRows)
{
}

OTFCharacterRangesModel::~OTFCharacterRangesModel() = default;

// The fallback word is static, so the pointer outlives the call and callers can dereference the
// result without a check.
const uint32_t *OTFCharacterRangesModel::rangeWord(const Os2Record *record, int w)
{
    static const uint32_t zero = 0;
    if (!record)
        return &zero;
    switch (w) {
    case 0: return &record->ulUnicodeRange1;
    case 1: return &record->ulUnicodeRange2;
    case 2: return &record->ulUnicodeRange3;
    case 3: return &record->ulUnicodeRange4;
    case 4: return &record->ulCodePageRange1;
    case 5: return &record->ulCodePageRange2;
    default: return &zero;
    }
}

// For a null record or a word outside 0 to 5 the caller gets a scratch word, so a write through
// the pointer reaches no record.
uint32_t *OTFCharacterRangesModel::rangeWord(Os2Record *record, int w)
{
    // The static_cast selects the const overload; without it this function would call itself
    // without end. Casting const away again is sound because the record came in as non-const.
    if (record && w >= 0 && w <= 5)
        return const_cast<uint32_t *>(rangeWord(static_cast<const Os2Record *>(record), w));
    // Whatever an earlier caller wrote here is gone: the word reads 0 again.
    static uint32_t scratch;
    scratch = 0;
    return &scratch;
}

// Takes the same mask as fill. The edited record and the counts are left alone.
void OTFCharacterRangesModel::setRows(int mask)
{
    // The row count changes: views must hear of it as a reset, since a
    // dataChanged over rows they never had would point past their rows.
    beginResetModel();
    m_rows.fill(mask);
    endResetModel();
}

// Only the pointer is kept, so the record must stay alive while it is set here. The edited copy is
// not changed; the refresh is needed because the colours compare the two records.
void OTFCharacterRangesModel::setFontRecord(const Os2Record *record)
{
    m_fontRecord = record;
    updateValues();
}

bool OTFCharacterRangesModel::resetRangeWord(int w, bool refresh)
{
    // With a word number outside 0 to 5 both sides read 0, so the call returns false and changes
    // nothing. Without a font record the stored word is 0 and the edited word is cleared.
    uint32_t *edited = rangeWordOf(&m_editedRecord, w);
    const uint32_t stored = *rangeWordOf(m_fontRecord, w);
    if (*edited == stored)
        return false;
    *edited = stored;
    if (refresh)
        updateValues();
    return true;
}

bool OTFCharacterRangesModel::resetRanges(bool refresh)
{
    // The words are compared one by one before the whole copy, since afterwards no difference
    // would be left to report. Refresh is off in the loop so that views get one update instead of
    // up to six.
    bool changed = false;
    for (int w = 0; w < 6; ++w)
        changed |= resetRangeWord(w, false);
    // The whole record is copied, so fields outside the range words return to the font's values
    // too, but they do not count towards the result.
    if (m_fontRecord)
        m_editedRecord = *m_fontRecord;
    else
        m_editedRecord = Os2Record{};
    if (changed && refresh)
        updateValues();
    return changed;
}

// Expects the found counts to be in the block table already. Edits to the Unicode words are
// dropped, while the code-page words stay as they are.
void OTFCharacterRangesModel::updateModel()
{
    // Starting from the font's words makes the result independent of earlier edits: a bit with
    // codes found keeps the font's state, and the loop below can only clear.
    for (int w = 0; w < 4; ++w)
        resetRangeWord(w, false);
    // Counts are summed per bit because several blocks can share one. If two blocks of a bit have
    // 0 and 12 codes found, the sum is 12 and the bit is not cleared.
    int64_t found[128] = {};
    for (const UnicodeRangeRow &row : m_blockTable)
        if (row.bit >= 0 && row.bit < 128)
            found[row.bit] += row.found;
    for (int bit = 0; bit < 128; ++bit)
        if (found[bit] == 0)
            OS2RangeSetClear(&m_editedRecord, bit);
    // Unlike the other bits, this one is also set when codes were found, even if the font's record
    // has it off.
    OS2RangeSetAssign(&m_editedRecord, kNonPlane0Bit, found[kNonPlane0Bit] != 0);
    updateValues();
    emitColumn(2);
    emit columnChanged(2);
}

void OTFCharacterRangesModel::updateValues()
{
    emitColumn(0);
}

// With no rows there is no valid index to send. No roles are named in the signal, so views refresh
// text, colour and check state alike.
void OTFCharacterRangesModel::emitColumn(int column)
{
    if (m_rows.count() > 0)
        emit dataChanged(index(0, column), index(m_rows.count() - 1, column));
}

QModelIndex OTFCharacterRangesModel::index(int row, int column, const QModelIndex &parent) const
{
    // Checked: a view asks only for cells it has, and an index past them
    // would be a cell of nothing.
    if (parent.isValid() || row < 0 || row >= m_rows.count() || column < 0 || column >= kColumns)
        return QModelIndex();
    // No internal pointer is needed, since row and column alone identify a cell of this flat
    // table.
    return createIndex(row, column);
}

QModelIndex OTFCharacterRangesModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

// Cells have no children, so a valid parent has 0 rows; otherwise a tree view would find the table
// again under each cell.
int OTFCharacterRangesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.count();
}

int OTFCharacterRangesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

// Looking at row 0 is enough because Unicode rows come first: any code-page row numbers 128 or
// higher.
bool OTFCharacterRangesModel::showsUnicodeRanges() const
{
    return m_rows.count() > 0 && m_rows.bitNumber(0) < 128;
}

// Copies the shared table afresh and zeroes the code-page counts. The edited record keeps its
// bits, so only the status column is announced.
void OTFCharacterRangesModel::clearCounts()
{
    m_blockTable.assign(UnicodeRangeTable, UnicodeRangeTable + UnicodeRangeTableRows);
    std::fill(m_codePageCodeCounts, m_codePageCodeCounts + 64, 0);
    std::fill(m_codePageMappedCounts, m_codePageMappedCounts + 64, 0);
    emitColumn(2);
    emit columnChanged(2);
}

// The model check turns away indexes of a proxy or another model. The row check catches an index
// kept from before setRows shortened the list.
bool OTFCharacterRangesModel::rowIndexValid(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() < m_rows.count() &&
           index.column() < kColumns;
}

QString OTFCharacterRangesModel::bitText(int row) const
{
    const bool unicodeRow = row < m_rows.unicodeRowCount();
    // Shows the bit within its own group: the code-page bit numbered 128 by bitNumber reads "Code
    // Page Bit 0".
    return (unicodeRow ? tr("Unicode Bit %1") : tr("Code Page Bit %1")).arg(m_rows.row(row).bit());
}

QString OTFCharacterRangesModel::rangeText(int row) const
{
    const BitRow &r = m_rows.row(row);
    // A code-page bit without a number stays blank instead of reading "Code Page" with nothing
    // after it.
    if (row < m_rows.unicodeRowCount() || r.codeText().isEmpty())
        return r.codeText();
    // The prefix is needed only where both kinds of row share the column; on a page of code pages
    // alone the header already says it.
    return hasUnicodeRows() ? tr("Code Page %1").arg(r.codeText()) : tr("%1").arg(r.codeText());
}

// Unicode counts are per block, so rows that share a bit can show different figures. A total of 0
// means there is nothing to compare with and reads "not available".
QString OTFCharacterRangesModel::statusText(int row) const
{
    const BitRow &r = m_rows.row(row);
    if (row < m_rows.unicodeRowCount()) {
        // The size is checked because callers can change the block table through its accessor.
        if (r.blockIndex() >= 0 && size_t(r.blockIndex()) < m_blockTable.size()) {
            const UnicodeRangeRow &range = m_blockTable[size_t(r.blockIndex())];
            if (range.bit == kNonPlane0Bit)
                return tr("%1 codes mapped").arg(range.found);
            if (range.assigned > 0)
                return tr("%1 of %2 codes mapped").arg(range.found).arg(range.assigned);
        }
    } else if (row < m_rows.count() && r.bit() >= 0 && r.bit() < 64 && m_codePageCodeCounts[r.bit()] != 0) {
        return tr("%1 of %2 codes mapped").arg(m_codePageMappedCounts[r.bit()]).arg(m_codePageCodeCounts[r.bit()]);
    }
    return tr("not available");
}

// Without a font record nothing counts as different, whatever has been edited.
bool OTFCharacterRangesModel::bitDiffers(int row) const
{
    if (!m_fontRecord)
        return false;
    const int n = m_rows.bitNumber(row);
    return OS2RangeSetTest(&m_editedRecord, n) != OS2RangeSetTest(m_fontRecord, n);
}

QVariant OTFCharacterRangesModel::data(const QModelIndex &index, int role) const
{
    if (!rowIndexValid(index))
        return QVariant();
    const int row = index.row();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return bitText(row);
        case 1: return rangeText(row);
        case 2: return statusText(row);
        default: return m_rows.row(row).name();
        }
    }
    // Colour and check state belong to the bit column alone; an answer for another column would
    // draw a check box there too.
    if (index.column() != 0)
        return QVariant();
    if (role == Qt::ForegroundRole)
        return QBrush(bitDiffers(row) ? Qt::red : Qt::black);
    if (role == Qt::CheckStateRole)
        return OS2RangeSetTest(&m_editedRecord, m_rows.bitNumber(row)) ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

// Reached when a user toggles a check box. It is the one place that emits rangesEdited; the resets
// and updateModel change bits without it.
bool OTFCharacterRangesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!rowIndexValid(index) || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // A partially checked value counts as off.
    const bool on = value.toInt() == int(Qt::Checked);
    if (OS2RangeSetAssign(&m_editedRecord, m_rows.bitNumber(index.row()), on)) {
        // Rows that share the bit (the three blocks of bit 4) change together.
        updateValues();
        emit rangesEdited();
    }
    // Returned for every accepted index and role, even when no signal was sent.
    return true;
}

QVariant OTFCharacterRangesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractItemModel::headerData(section, orientation, role);
    switch (section) {
    case 0: return tr("Bit");
    case 1: return hasUnicodeRows() ? tr("Range") : tr("Code Page");
    case 2: return tr("Status");
    case 3: return tr("Description");
    default: return QAbstractItemModel::headerData(section, orientation, role);
    }
}

Qt::ItemFlags OTFCharacterRangesModel::flags(const QModelIndex &index) const
{
    // The bit cells are checkable but not selectable. The other columns get no flags, so they only
    // display.
    if (rowIndexValid(index) && index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::NoItemFlags;
}
