#pragma once
// The checker pages "Unicode" and "Code Page": one class, two instances, told
// apart by the range words their bits model shows.
#include "os2rangetable.h"
#include "qzovffdisplay.h"
#include "qzovffxnode.h"
#include "ui_otfcheckercharacterranges.h"

#include <QList>
#include <cstdint>
#include <vector>

class QLabel;
class QZOVffXLineEdit;

class OTFCheckerCharacterRanges : public OTFDisplay, public Ui::OTFCheckerCharacterRanges
{
    Q_OBJECT
public:
    // One OS/2 range word: its widgets, which the form owns, and the word of
    // the bits model's edited record that the page proposes.
    class WordRow
    {
    public:
        WordRow(QLabel *nameLabel, QLabel *descriptionLabel, QZOVffXLineEdit *edit, uint32_t *computedWord,
                bool active);

        QLabel *nameLabel() const { return m_nameLabel; }
        QLabel *descriptionLabel() const { return m_descriptionLabel; }
        QZOVffXLineEdit *edit() const { return m_edit; }
        const uint32_t *computedWord() const { return m_computedWord; }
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

    const QList<WordRow> &wordRows() const { return m_wordRows; }
    const std::vector<UnicodeRangeRow> &blockTable() const { return m_blockTable; }

private:
    QList<WordRow> m_wordRows;
    QZOVffXNode m_os2;
    std::vector<UnicodeRangeRow> m_blockTable;
};
