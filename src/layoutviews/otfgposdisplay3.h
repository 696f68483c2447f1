/*
 * Holds the state of one browsing position: m_current points into m_adjustments, and the entry
 * there selects the subtable and item from which the glyphs, classes and value records are filled.
 * setLookup has to run before setAdjustment can select an entry, as it builds the list. The
 * getters return what the last load or glyph choice left, and -1 marks a glyph, class or entry
 * that is not there. The widgets come from the plain Ui struct, which the display inherits.
 */
#pragma once
// The view of a single or pair adjustment lookup: a scroll bar steps through
// every adjustment of every subtable; the glyph ids or class values and the
// value records are shown in edits bound to the lookup's value nodes, and
// the glyphs are drawn plain (red) over the same glyphs adjusted (green).
#include "otflookupdisplay.h"

#include <QColor>
#include <array>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QZOVffTextView;

// The pointers are null until setupUi has run, and the widgets belong to the form's object tree,
// so the struct deletes nothing.
struct Ui_OTFGPOSDisplay3 {
    QLabel *m_title_label = nullptr;
    QLabel *m_subtitle_label = nullptr;
    QZOVffTextView *m_text_view = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    QGroupBox *m_direction_group = nullptr;
    QLabel *m_ppem_label = nullptr;
    QSpinBox *m_ppem_spinbox = nullptr;
    QRadioButton *m_hor_radio = nullptr;
    QRadioButton *m_ver_radio = nullptr;
    QGroupBox *m_glyph1_group = nullptr;
    QGroupBox *m_glyph2_group = nullptr;
    QComboBox *m_glyph1_combo = nullptr;
    QComboBox *m_glyph2_combo = nullptr;
    QLabel *m_glyph1_label = nullptr;
    QLabel *m_glyph2_label = nullptr;
    QLineEdit *m_glyph1_edit = nullptr;
    QLineEdit *m_glyph2_edit = nullptr;
    QLabel *m_xplc1_label = nullptr, *m_yplc1_label = nullptr, *m_xadv1_label = nullptr, *m_yadv1_label = nullptr;
    QLineEdit *m_xplc1_edit = nullptr, *m_yplc1_edit = nullptr, *m_xadv1_edit = nullptr, *m_yadv1_edit = nullptr;
    QLabel *m_xplc2_label = nullptr, *m_yplc2_label = nullptr, *m_xadv2_label = nullptr, *m_yadv2_label = nullptr;
    QLineEdit *m_xplc2_edit = nullptr, *m_yplc2_edit = nullptr, *m_xadv2_edit = nullptr, *m_yadv2_edit = nullptr;
    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class OTFGPOSDisplay3 : public OTFLookupDisplay, public Ui_OTFGPOSDisplay3
{
    Q_OBJECT
public:
    // item counts from 0 within its subtable, while the scroll bar counts through the whole list.
    struct AdjustmentEntry {
        int subtable = 0;
        int item = 0;
    };
    // XPlacement, YPlacement, XAdvance, YAdvance.
    using ValueRecord = std::array<int, 4>;

    explicit OTFGPOSDisplay3(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFGPOSDisplay3() override;

    QZOV::WritingDirection direction() const override;
    void exchangeSettings(bool write) override;
    void setLookup(QZOVffNode *lookupList) override;
    bool acceptsLookup() const override;

    int currentAdjustment() const { return m_current; }
    int adjustmentCount() const { return int(m_adjustments.size()); }
    const std::vector<AdjustmentEntry> &adjustments() const { return m_adjustments; }
    int posFormat() const { return m_posFormat; }
    int valueFormat1() const { return m_valueFormat1; }
    int valueFormat2() const { return m_valueFormat2; }
    int glyph1() const { return m_glyph1; }
    int glyph2() const { return m_glyph2; }
    // Set only for class pairs; it is -1 for glyph ids and for a class whose glyphs cannot be
    // found.
    int class1() const { return m_class1; }
    int class2() const { return m_class2; }
    const ValueRecord &value1() const { return m_value1; }
    const ValueRecord &value2() const { return m_value2; }
    const std::vector<int> &glyphList1() const { return m_glyphList1; }
    const std::vector<int> &glyphList2() const { return m_glyphList2; }

public slots:
    void setDirection(QZOV::WritingDirection direction) override;
    void watchFormat() override;
    void setAdjustment(int n);
    void selectClass1Glyph(int i);
    void selectClass2Glyph(int i);
    void updateTextView();

private:
    void collectAdjustments();
    void loadSubTable(int n);
    void loadCurrentSubTable();
    void loadAdjustment();
    void loadClassGlyphs();
    void bindFields();
    void updateSubtitle();
    void chooseDirection();
    void drawAdjustment(int columns);

    std::vector<AdjustmentEntry> m_adjustments;
    // Index into m_adjustments, or -1. It is reset whenever the list is rebuilt, since an old
    // index could lie past the new end.
    int m_current = -1;
    int m_currentItem = -1;
    // Belongs to the subtable loaded last, not to the whole lookup, since subtables can differ in
    // format.
    int m_posFormat = 0;
    int m_valueFormat1 = 0;
    int m_valueFormat2 = 0;
    int m_glyph1 = -1;
    int m_glyph2 = -1;
    int m_class1 = -1;
    int m_class2 = -1;
    ValueRecord m_value1{};
    ValueRecord m_value2{};
    std::vector<int> m_glyphList1;
    std::vector<int> m_glyphList2;
    QZOVffXNode m_itemList;
    // Filled only for pair format 2, where classes need turning into glyphs.
    QZOVffXNode m_coverage;
    QZOVffXNode m_classDef1;
    QZOVffXNode m_classDef2;
    // drawAdjustment replaces bits 0x60 according to the direction, so their value here has no
    // effect.
    int m_showFlags = 0xA400A1;
    QColor m_plainColour{255, 0, 0, 192};
    QColor m_adjustedColour{0, 128, 32, 192};
};
