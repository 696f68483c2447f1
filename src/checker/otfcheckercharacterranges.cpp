#include "otfcheckercharacterranges.h"

OTFCheckerCharacterRanges::WordRow::WordRow(QLabel *nameLabel, QLabel *descriptionLabel, QZOVffXLineEdit *edit,
                                            uint32_t *computedWord, bool active)
    : m_nameLabel(nameLabel), m_descriptionLabel(descriptionLabel), m_edit(edit), m_computedWord(computedWord),
      m_active(active)
{
}

OTFCheckerCharacterRanges::OTFCheckerCharacterRanges(QWidget *parent, Qt::WindowFlags flags)
    : OTFDisplay(parent, flags), m_blockTable(UnicodeRangeTable, UnicodeRangeTable + UnicodeRangeTableRows)
{
    setupUi(this);
}

OTFCheckerCharacterRanges::~OTFCheckerCharacterRanges() = default;
