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

// One display row: a Unicode block (its ulUnicodeRange bit 0 to 127) or a
// code-page bit (0 to 63).
struct CharacterRangeRow {
    int bit = 0;
    int rangeIndex = -1; // the block's row in the range rows; -1 for a code-page row
    QString text;        // the block's range, or the code page's number
    QString description;
};

// The Unicode rows first, then the code-page rows.
class CharacterRangeRows
{
public:
    CharacterRangeRows() { fill(0); }

    // Bits 0 to 3 of the mask select the four ulUnicodeRange words, bit 4
    // code-page bits 0 to 31, bit 5 code-page bits 32 to 63.
    void fill(int mask);
    int count() const { return int(m_rows.size()); }
    int unicodeRowCount() const { return m_unicodeRows; }
    // Past the rows, an empty row: callers need not check first.
    const CharacterRangeRow &row(int r) const;
    // In the 192-bit numbering: code-page bits follow the 128 Unicode bits.
    int bitNumber(int r) const { return r < m_unicodeRows ? row(r).bit : row(r).bit + 128; }

private:
    std::vector<CharacterRangeRow> m_rows;
    int m_unicodeRows = 0;
};

class OTFCharacterRangesModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit OTFCharacterRangesModel(QObject *parent = nullptr);
    ~OTFCharacterRangesModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_displayRows.count(); }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Word w of an OS/2 record: 0 to 3 ulUnicodeRange1 to 4, 4 and 5
    // ulCodePageRange1 and 2; a null record or another w gives a word of 0
    // that belongs to no record.
    static const uint32_t *rangeWordOf(const Os2Record *record, int w);
    static uint32_t *rangeWordOf(Os2Record *record, int w);

    const Os2Record *storedRecord() const { return m_storedRecord; }
    Os2Record &editedRecord() { return m_editedRecord; }
    int32_t *codePageTotals() { return m_codePageTotals; }
    int32_t *codePageFound() { return m_codePageFound; }
    std::vector<UnicodeRangeRow> &rangeRows() { return m_rangeRows; }
    const CharacterRangeRows &displayRows() const { return m_displayRows; }
    bool hasUnicodeRows() const { return m_displayRows.count() > 0 && m_displayRows.unicodeRowCount() > 0; }

    void setRows(int mask);
    void setStoredRecord(const Os2Record *record);
    // Copies word w of the stored record into the edited one; true when they differed.
    bool resetRangeWord(int w, bool refresh);
    // The whole stored record (or zeros) into the edited one; true when a range word differed.
    bool resetAll(bool refresh);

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
    void reset() { resetAll(true); }
    void resetU0(bool accepted) { if (!accepted) resetRangeWord(0, true); }
    void resetU1(bool accepted) { if (!accepted) resetRangeWord(1, true); }
    void resetU2(bool accepted) { if (!accepted) resetRangeWord(2, true); }
    void resetU3(bool accepted) { if (!accepted) resetRangeWord(3, true); }
    void resetC0(bool accepted) { if (!accepted) resetRangeWord(4, true); }
    void resetC1(bool accepted) { if (!accepted) resetRangeWord(5, true); }

private:
    bool isCell(const QModelIndex &index) const;
    void emitColumn(int column);

    const Os2Record *m_storedRecord = nullptr;
    Os2Record m_editedRecord{};
    int32_t m_codePageTotals[64] = {};
    int32_t m_codePageFound[64] = {};
    std::vector<UnicodeRangeRow> m_rangeRows;
    CharacterRangeRows m_displayRows;
};
