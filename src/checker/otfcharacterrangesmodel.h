#pragma once
// The bits model of the Unicode and Code Page pages: one row per Unicode
// block or code-page bit, each bit's state in an edited copy of the font's
// OS/2 record, beside what the range computation found in the font.
//
// The model carries two sets of names for the same members: those of its
// nested row records (BitRow, BitRowList, rangeWord, fontRecord, blockTable,
// codePageCodeCounts, ...) and those the pages use (CharacterRangeRow,
// CharacterRangeRows, rangeWordOf, storedRecord, rangeRows, codePageTotals,
// ...). Each of the second set forwards to the first.
#include "os2rangetable.h"
#include "sfntos2.h"

#include <QAbstractItemModel>
#include <QString>
#include <cstdint>
#include <vector>

// One row: a Unicode block (its ulUnicodeRange bit 0 to 127) or a
// code-page bit (0 to 63).
class OTFCharacterRangeEntry
{
public:
    OTFCharacterRangeEntry(int bit, int blockIndex, const QString &codeText, const QString &name);
    ~OTFCharacterRangeEntry();

    int bit() const { return m_bit; }
    // The block's row in the block table; -1 for a code-page row.
    int blockIndex() const { return m_blockIndex; }
    // The block's range, or the code page's number.
    const QString &codeText() const { return m_codeText; }
    // The block name, or the code page's description.
    const QString &name() const { return m_name; }

private:
    int32_t m_bit;
    int32_t m_blockIndex;
    QString m_codeText;
    QString m_name;
};

class OTFCharacterRangesModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The page's rows are entries of the class outside, under this name too.
    using BitRow = OTFCharacterRangeEntry;

    // The Unicode-range rows first, then the code-page rows.
    class BitRowList
    {
    public:
        BitRowList();
        ~BitRowList();

        // Bits 0 to 3 of the mask select the four ulUnicodeRange words, bit 4
        // code-page bits 0 to 31, bit 5 code-page bits 32 to 63.
        void fill(int mask);
        int count() const { return int(m_rows.size()); }
        int unicodeRowCount() const { return m_unicodeRows; }
        // Past the rows, an empty row: callers need not check first.
        const BitRow &row(int n) const;
        // In the 192-bit numbering: code-page bits follow the 128 Unicode bits.
        int bitNumber(int n) const;

    private:
        std::vector<BitRow> m_rows;
        int32_t m_unicodeRows = 0;
    };

    explicit OTFCharacterRangesModel(QObject *parent = nullptr);
    ~OTFCharacterRangesModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Word n of an OS/2 record: 0 to 3 ulUnicodeRange1 to 4, 4 and 5
    // ulCodePageRange1 and 2; a null record or another n gives a word of 0
    // that belongs to no record.
    static const uint32_t *rangeWord(const Os2Record *record, int n);
    static uint32_t *rangeWord(Os2Record *record, int n);
    static const uint32_t *rangeWordOf(const Os2Record *record, int n) { return rangeWord(record, n); }
    static uint32_t *rangeWordOf(Os2Record *record, int n) { return rangeWord(record, n); }

    const Os2Record *fontRecord() const { return m_fontRecord; }
    const Os2Record *storedRecord() const { return m_fontRecord; }
    void setFontRecord(const Os2Record *record);
    void setStoredRecord(const Os2Record *record) { setFontRecord(record); }
    Os2Record &editedRecord() { return m_editedRecord; }
    int32_t *codePageCodeCounts() { return m_codePageCodeCounts; }
    int32_t *codePageTotals() { return m_codePageCodeCounts; }
    int32_t *codePageMappedCounts() { return m_codePageMappedCounts; }
    int32_t *codePageFound() { return m_codePageMappedCounts; }
    std::vector<UnicodeRangeRow> &blockTable() { return m_blockTable; }
    std::vector<UnicodeRangeRow> &rangeRows() { return m_blockTable; }
    const BitRowList &rows() const { return m_rows; }
    const BitRowList &displayRows() const { return m_rows; }
    void setRows(int mask);

    bool showsUnicodeRanges() const;
    bool hasUnicodeRows() const { return showsUnicodeRanges(); }
    // Word n of the font's record into the edited one; true when they differed.
    bool resetRangeWord(int n, bool refresh);
    // The font's whole record (or zeros) into the edited one; true when a range word differed.
    bool resetRanges(bool refresh);
    bool resetAll(bool refresh) { return resetRanges(refresh); }
    // The counts of a computation dropped: every row reads as before one.
    void clearCounts();

    QString bitText(int row) const;
    QString rangeText(int row) const;
    QString statusText(int row) const;
    bool bitDiffers(int row) const;

signals:
    void rangesEdited();
    void columnChanged(int column);

public slots:
    void updateModel();
    void updateValues();
    void reset() { resetRanges(true); }
    void resetU0(bool accepted) { resetWordUnlessAccepted(0, accepted); }
    void resetU1(bool accepted) { resetWordUnlessAccepted(1, accepted); }
    void resetU2(bool accepted) { resetWordUnlessAccepted(2, accepted); }
    void resetU3(bool accepted) { resetWordUnlessAccepted(3, accepted); }
    void resetC0(bool accepted) { resetWordUnlessAccepted(4, accepted); }
    void resetC1(bool accepted) { resetWordUnlessAccepted(5, accepted); }

private:
    void resetWordUnlessAccepted(int n, bool accepted)
    {
        if (!accepted)
            resetRangeWord(n, true);
    }
    bool rowIndexValid(const QModelIndex &index) const;
    void emitColumn(int column);

    const Os2Record *m_fontRecord = nullptr;
    Os2Record m_editedRecord{};
    int32_t m_codePageCodeCounts[64] = {};
    int32_t m_codePageMappedCounts[64] = {};
    std::vector<UnicodeRangeRow> m_blockTable;
    BitRowList m_rows;
};

using CharacterRangeRow = OTFCharacterRangesModel::BitRow;
using CharacterRangeRows = OTFCharacterRangesModel::BitRowList;
