#pragma once
// The editor function of the second bitmap window: it shows and edits the
// embedded bitmap of one glyph in one strike, driven by the window's
// controls, which it borrows.
#include "qzovffcharacterfunction.h"
#include "qzovffxnode.h"
#include "zovgid.h"

#include <QVector>

class QCheckBox;
class QComboBox;
class QImage;
class QLineEdit;
class QScrollBar;
class QSpinBox;
class QWidget;
class QZOVffFile;

class OTFBitmapFunction : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    // The function's activities: mouse press, drag enter and drop.
    static constexpr int BitmapActivities = MousePressActivity | DragEnterActivity | DropActivity;

    OTFBitmapFunction(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *editor, QObject *parent = nullptr);
    ~OTFBitmapFunction() override;

    // The widgets are borrowed and any of them may be null; those given are
    // connected to the function's slots.
    void setWidgets(QWidget *ttcGroup, QComboBox *ttcCombo, QComboBox *tableCombo, QComboBox *strikeCombo,
                    QScrollBar *strikeScroll, QSpinBox *gidSpin, QSpinBox *zoomSpin, QCheckBox *outlineCheck,
                    QLineEdit *width, QLineEdit *height, QLineEdit *horiBearingX, QLineEdit *horiBearingY,
                    QLineEdit *horiAdvance, QLineEdit *vertBearingX, QLineEdit *vertBearingY,
                    QLineEdit *vertAdvance);

    QWidget *ttcGroup() const { return m_ttcGroup; }
    QComboBox *ttcCombo() const { return m_ttcCombo; }
    QComboBox *tableCombo() const { return m_tableCombo; }
    QComboBox *strikeCombo() const { return m_strikeCombo; }
    QScrollBar *strikeScroll() const { return m_strikeScroll; }
    QSpinBox *gidSpin() const { return m_gidSpin; }
    QSpinBox *zoomSpin() const { return m_zoomSpin; }
    QCheckBox *outlineCheck() const { return m_outlineCheck; }
    // In the order width, height, horiBearingX, horiBearingY, horiAdvance,
    // vertBearingX, vertBearingY, vertAdvance.
    QLineEdit *metricField(int index) const { return index >= 0 && index < 8 ? m_metrics[index] : nullptr; }
    const QImage *droppedImage() const { return m_droppedImage; }
    // Takes the image over; the one held before goes.
    void setDroppedImage(QImage *image);
    bool autofill() const { return m_autofill; }
    const QZOVffXNode &sizeTable() const { return m_sizeTable; }
    const QZOVffXNode &strike() const { return m_strike; }
    const QVector<ZOVGid> &droppedGlyphs() const { return m_droppedGlyphs; }

public slots:
    // What these do comes with the window's behaviour; until then they keep
    // the controls' connections in place and change nothing.
    void setFontinfo(QZOVffFile *file, uint fontIndex);
    void setFontindex(int index);
    void setCharInfo(uint gid);
    void setNextGid(int gid);
    void fitToEbdtBdatIndex();
    void fitToZoomIndex();
    void fitToSizeIndex();
    void fitToStrikeIndex();
    void updateShowflags();
    void watchFormat();
    void newStrike();
    void importBmpFile();

private:
    void init();

    QWidget *m_ttcGroup;
    QComboBox *m_ttcCombo;
    QComboBox *m_tableCombo;
    QComboBox *m_strikeCombo;
    QScrollBar *m_strikeScroll;
    QSpinBox *m_gidSpin;
    QSpinBox *m_zoomSpin;
    QCheckBox *m_outlineCheck;
    QLineEdit *m_metrics[8];
    QImage *m_droppedImage;
    bool m_autofill;
    QZOVffXNode m_sizeTable;
    QZOVffXNode m_strike;
    QVector<ZOVGid> m_droppedGlyphs;
};
