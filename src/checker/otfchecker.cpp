/*
 * Builds the checker window and hands one font file and font index on to its seven pages. setOTF
 * gives the pages a new file, while setFontIndex switches the font within the file they already
 * hold. The Unicode and code page tabs are two instances of one class, told apart by
 * setRangeSupport.
 */
#include "otfchecker.h"

#include "qzovffdisplayhelpers.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovsettings.h"

OTFChecker::OTFChecker(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    for (int i = 0; i < m_checker_tab->count(); ++i)
        m_checker_tab->widget(i)->setWindowTitle(m_checker_tab->tabText(i));
    // The argument is a mask with one bit per range word: 15 selects words 0 to 3, and 48 (16 +
    // 32) selects words 4 and 5.
    m_checkunicode->setRangeSupport(15);
    m_checkcodepage->setRangeSupport(48);
    readSettings();
    connect(m_ttc_combo, &QComboBox::activated, this, &OTFChecker::setFontIndex);
}

OTFChecker::~OTFChecker() = default;

void OTFChecker::exchangeSettings(bool write)
{
    QZOVSettings::exchange(QStringLiteral("/display/checker/tabindex"), m_checker_tab, write);
    // Inside another window the checker has no geometry of its own to keep.
    if (isWindow())
        QZOVSettings::exchangeGeometry(QStringLiteral("/display/checker/geometry"), this, write);
    OTFDisplay::exchangeSettings(write);
}

void OTFChecker::setOTF(QZOVffOTF *file, uint fontIndex)
{
    setDisplayTitle(this, tr("Consistency Checker"), file);
    fillFontIndexCombo(m_ttc_combo, nullptr, file, int(fontIndex));
    QZOVffFont *font = QZOVff::toFont(file);
    // A null font hides the selector, just as a file with a single font does.
    m_ttc_groupbox->setVisible(font && font->fontCount() > 1);
    m_checkhead->setOTF(file, fontIndex);
    m_checkname->setOTF(file, fontIndex);
    m_checkversion->setOTF(file, fontIndex);
    m_checkstatistics->setOTF(file, fontIndex);
    m_checkunicode->setOTF(file, fontIndex);
    m_checkcodepage->setOTF(file, fontIndex);
    m_checklanguage->setOTF(file, fontIndex);
}

void OTFChecker::setFontIndex(int index)
{
    m_checkhead->setFontIndex(index);
    m_checkname->setFontIndex(index);
    m_checkversion->setFontIndex(index);
    m_checkstatistics->setFontIndex(index);
    m_checkunicode->setFontIndex(index);
    m_checkcodepage->setFontIndex(index);
    m_checklanguage->setFontIndex(index);
}
