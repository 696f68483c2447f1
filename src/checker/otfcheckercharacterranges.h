/*
 * Holds a row for each of the six OS/2 range words, linking three form widgets to one word of the
 * bits model, and keeps the last calculated result beside them. The slots follow the course of a
 * check: calculate, propose, then apply or drop. Results go to the m_computed members first and
 * are copied to the model, so edits in the model leave the cache intact.
 */
#pragma once
// The checker pages "Unicode" and "Code Page": one class, two instances, told
// apart by the range words their bits model shows.
#include "os2rangetable.h"
#include "qzovffdisplay.h"
#include "qzovffxnode.h"
#include "sfntos2.h"
#include "ui_otfcheckercharacterranges.h"

#include <QList>
#include <cstdint>
#include <vector>

class OTFCharacterRangesModel;
class QLabel;
class QZOVffOTF;
class QZOVffXLineEdit;
struct CmapMappingList;

class OTFCheckerCharacterRanges : public OTFDisplay, public Ui::OTFCheckerCharacterRanges
{
    Q_OBJECT
public:
    // One OS/2 range word: its widgets, which the form owns, and the word of
    // the bits model's edited record that the page proposes.
    class WordRow
    {
    public:
        // Stores plain pointers and owns none of them. The widgets and the word must outlive the
        // row.
        WordRow(QLabel *nameLabel, QLabel *descriptionLabel, QZOVffXLineEdit *edit, uint32_t *computedWord,
                bool active)
            : m_nameLabel(nameLabel), m_descriptionLabel(descriptionLabel), m_edit(edit),
              m_computedWord(computedWord), m_active(active)
        {
        }
        QLabel *nameLabel() const { return m_nameLabel; }
        QLabel *descriptionLabel() const { return m_descriptionLabel; }
        QZOVffXLineEdit *edit() const { return m_edit; }
        // Points to live data: reading it after an edit in the model gives the edited word, not
        // the one first calculated.
        uint32_t *computedWord() const { return m_computedWord; }
        bool isActive() const { return m_active; }
        void setActive(bool active) { m_active = active; }

    private:
        QLabel *m_nameLabel;
        QLabel *m_descriptionLabel;
        QZOVffXLineEdit *m_edit;
        uint32_t *m_computedWord;
        bool m_active;
    };

    explicit OTFCheckerCharacterRanges(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFCheckerCharacterRanges() override;

    OTFCharacterRangesModel *model() const { return m_model; }
    const QList<WordRow> &wordRows() const { return m_rows; }
    // Turns false again when the font or its format changes.
    bool isComputed() const { return m_computed; }
    // What printRanges prints.
    QString rangesHtml() const;

public slots:
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
    void checkEntriesC();
    void checkEntriesE();
    void checkRanges();
    void uncheckRanges();
    void applyRanges();
    void watchFormat() override;
    void setRangeSupport(int mask);
    void printRanges();

private:
    void bindFields(bool bind);
    Os2Record *storedOS2Record();
    const CmapMappingList *unicodeCodeList();
    bool computeRanges();
    void updateStatistics();
    int proposeWords();

    OTFCharacterRangesModel *m_model;
    QList<WordRow> m_rows;
    // The OS2/Struct node of the current font, cleared without a font. watchFormat compares its
    // path with that of a change.
    QZOVffXNode m_os2;
    Os2Record m_computedRecord{};
    // 64 entries, as many as the two 32-bit code page words have bits.
    int32_t m_computedTotals[64] = {};
    int32_t m_computedFound[64] = {};
    std::vector<UnicodeRangeRow> m_computedRows;
    // True only while the m_computed members above belong to the current state of the font.
    bool m_computed = false;
};
