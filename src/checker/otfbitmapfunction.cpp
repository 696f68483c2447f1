#include "otfbitmapfunction.h"

#include "qzovffcharacteritem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>

OTFBitmapFunction::OTFBitmapFunction(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *editor, QObject *parent)
    : QZOVffCharacterFunction(item, editor, parent)
{
    init();
}

OTFBitmapFunction::~OTFBitmapFunction()
{
    delete m_droppedImage;
}

void OTFBitmapFunction::init()
{
    m_ttcGroup = nullptr;
    m_ttcCombo = nullptr;
    m_tableCombo = nullptr;
    m_strikeCombo = nullptr;
    m_strikeScroll = nullptr;
    m_gidSpin = nullptr;
    m_zoomSpin = nullptr;
    m_outlineCheck = nullptr;
    for (QLineEdit *&field : m_metrics)
        field = nullptr;
    m_droppedImage = nullptr;
    m_autofill = false;
    if (QZOVffCharacterItem *item = characterItem())
        connect(&item->fontReference(), qOverload<>(&QZOVffXNode::formatChanged), this,
                &OTFBitmapFunction::watchFormat);
    setActivity(true, BitmapActivities);
}

void OTFBitmapFunction::setWidgets(QWidget *ttcGroup, QComboBox *ttcCombo, QComboBox *tableCombo,
                                   QComboBox *strikeCombo, QScrollBar *strikeScroll, QSpinBox *gidSpin,
                                   QSpinBox *zoomSpin, QCheckBox *outlineCheck, QLineEdit *width, QLineEdit *height,
                                   QLineEdit *horiBearingX, QLineEdit *horiBearingY, QLineEdit *horiAdvance,
                                   QLineEdit *vertBearingX, QLineEdit *vertBearingY, QLineEdit *vertAdvance)
{
    m_ttcGroup = ttcGroup;
    m_ttcCombo = ttcCombo;
    m_tableCombo = tableCombo;
    m_strikeCombo = strikeCombo;
    m_strikeScroll = strikeScroll;
    m_gidSpin = gidSpin;
    m_zoomSpin = zoomSpin;
    m_outlineCheck = outlineCheck;
    QLineEdit *const metrics[8] = {width,       height,       horiBearingX, horiBearingY,
                                   horiAdvance, vertBearingX, vertBearingY, vertAdvance};
    std::copy(std::begin(metrics), std::end(metrics), m_metrics);

    if (ttcCombo)
        connect(ttcCombo, &QComboBox::activated, this, &OTFBitmapFunction::setFontindex);
    if (tableCombo)
        connect(tableCombo, &QComboBox::activated, this, &OTFBitmapFunction::fitToEbdtBdatIndex);
    if (strikeCombo)
        connect(strikeCombo, &QComboBox::activated, this, &OTFBitmapFunction::fitToSizeIndex);
    if (strikeScroll)
        connect(strikeScroll, &QScrollBar::valueChanged, this, &OTFBitmapFunction::fitToStrikeIndex);
    if (gidSpin)
        connect(gidSpin, &QSpinBox::valueChanged, this, &OTFBitmapFunction::setNextGid);
    if (zoomSpin)
        connect(zoomSpin, &QSpinBox::valueChanged, this, &OTFBitmapFunction::fitToZoomIndex);
    if (outlineCheck)
        connect(outlineCheck, &QCheckBox::toggled, this, &OTFBitmapFunction::updateShowflags);
}

void OTFBitmapFunction::setDroppedImage(QImage *image)
{
    if (image == m_droppedImage)
        return;
    delete m_droppedImage;
    m_droppedImage = image;
}

void OTFBitmapFunction::setFontinfo(QZOVffFile *, uint) {}
void OTFBitmapFunction::setFontindex(int) {}
void OTFBitmapFunction::setCharInfo(uint) {}
void OTFBitmapFunction::setNextGid(int) {}
void OTFBitmapFunction::fitToEbdtBdatIndex() {}
void OTFBitmapFunction::fitToZoomIndex() {}
void OTFBitmapFunction::fitToSizeIndex() {}
void OTFBitmapFunction::fitToStrikeIndex() {}
void OTFBitmapFunction::updateShowflags() {}
void OTFBitmapFunction::watchFormat() {}
void OTFBitmapFunction::newStrike() {}
void OTFBitmapFunction::importBmpFile() {}
