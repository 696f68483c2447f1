#pragma once
// The bits model of the Unicode and Code Page pages: one row per Unicode
// block or code-page bit, each bit's state in an edited copy of the font's
// OS/2 record, beside what the range computation found in the font.
#include "os2rangetable.h"
#include "sfntos2.h"

#include <QAbstractItemModel>
#include <QString>
#include <cstdint>
#include <vector>

class OTFCharacterRangesModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    class BitRow
    {
    public:
        BitRow(int bit, int blockIndex, const QString &codeText, const QString &name);
        ~BitRow();

        int bit() const { return m_bit; }
        int blockIndex() const { return m_blockIndex; }
        const QString &codeText() const { return m_codeText; }
        const QString &name() const { return m_name; }

    private:
        int32_t m_bit;
        int32_t m_blockIndex; // -1 for a code-page row
        QString m_codeText;
        QString m_name;
    };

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

    // Word n of an OS/2 record: 0 to 3 ulUnicodeRange1 to 4, 4 and 5
    // ulCodePageRange1 and 2; a null record or another n gives a word of 0
    // that belongs to no record.
    static const uint32_t *rangeWord(const Os2Record *record, int n);
    static uint32_t *rangeWord(Os2Record *record, int n);

    const Os2Record *fontRecord() const { return m_fontRecord; }
    void setFontRecord(const Os2Record *record);
    Os2Record &editedRecord() { return m_editedRecord; }
    int32_t *codePageCodeCounts() { return m_codePageCodeCounts; }
    int32_t *codePageMappedCounts() { return m_codePageMappedCounts; }
    std::vector<UnicodeRangeRow> &blockTable() { return m_blockTable; }
    const BitRowList &rows() const { return m_rows; }
    void setRows(int mask);

    bool showsUnicodeRanges() const;
    // Sets the edited words back to the font's; true when one differed.
    bool resetRanges(bool refresh);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void rangesEdited();
    void columnChanged(int column);

public slots:
    void updateModel();
    void updateValues();
    void reset() { resetRanges(true); }
    void resetU0(bool keep) { resetWordUnlessKept(0, keep); }
    void resetU1(bool keep) { resetWordUnlessKept(1, keep); }
    void resetU2(bool keep) { resetWordUnlessKept(2, keep); }
    void resetU3(bool keep) { resetWordUnlessKept(3, keep); }
    void resetC0(bool keep) { resetWordUnlessKept(4, keep); }
    void resetC1(bool keep) { resetWordUnlessKept(5, keep); }

private:
    bool resetRangeWord(int n, bool refresh);
    void resetWordUnlessKept(int n, bool keep)
    {
        if (!keep)
            resetRangeWord(n, true);
    }
    bool rowIndexValid(const QModelIndex &index) const;
    QString statusText(int row) const;
    void emitColumnChanged(int column);

    const Os2Record *m_fontRecord = nullptr;
    Os2Record m_editedRecord{};
    int32_t m_codePageCodeCounts[64] = {};
    int32_t m_codePageMappedCounts[64] = {};
    std::vector<UnicodeRangeRow> m_blockTable;
    BitRowList m_rows;
};
