/*
 * Keeps the state of the view in one record index, the two anchor nodes of that record and two
 * lists of record numbers behind the combos. PreviewGlyph carries a glyph number with its anchors
 * as plain values from the three glyph functions to the drawing. The public getters show the same
 * state without changing it, while the slots change a choice and draw again.
 */
#pragma once
// The view of a cursive attachment lookup: a scroll bar steps through the
// entry-exit records of the first subtable, the anchors of the current one
// are edited in fields bound to the font, and a row of three glyphs shows a
// previous glyph, the current one and a next glyph joined at their anchors.
#include "otflookupdisplay.h"
#include "qzovffcharacter.h"

#include <QColor>
#include <vector>

class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSpinBox;
class QZOVffTextView;
class QZOVffValueMediator;

// The pointers are null until setupUi has run, which the constructor of the view does first.
// retranslateUi goes through them without a test.
struct Ui_OTFGPOSDisplay5 {
    QZOVffTextView *m_text_view = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    QGroupBox *m_zoom_group = nullptr;
    QLabel *m_ppem_label = nullptr;
    QSpinBox *m_ppem_spin = nullptr;
    QCheckBox *m_apply_checkbox = nullptr;
    QGroupBox *m_previous_group = nullptr, *m_attachment_group = nullptr, *m_next_group = nullptr;
    QComboBox *m_previous_combo = nullptr, *m_next_combo = nullptr;
    QLabel *m_glyph_label = nullptr, *m_entry_label = nullptr, *m_exit_label = nullptr;
    QLabel *m_xentry_label = nullptr, *m_yentry_label = nullptr, *m_xexit_label = nullptr, *m_yexit_label = nullptr;
    QLineEdit *m_xentry_edit = nullptr, *m_yentry_edit = nullptr, *m_xexit_edit = nullptr, *m_yexit_edit = nullptr;
    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class OTFGPOSDisplay5 : public OTFLookupDisplay, public Ui_OTFGPOSDisplay5
{
    Q_OBJECT
public:
    // A gid of -1 means that the glyph is not drawn. A neighbour has exactly one anchor, while the
    // current glyph has none, one or two, the entry before the exit.
    struct PreviewGlyph {
        int gid = -1;
        std::vector<QZOVffCharacter::AnchorPoint> anchors;
    };

    explicit OTFGPOSDisplay5(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFGPOSDisplay5() override;

    QZOV::WritingDirection direction() const override;
    void exchangeSettings(bool write) override;
    void setLookup(QZOVffNode *lookupList) override;
    bool acceptsLookup() const override;

    int currentRecord() const { return m_current; }
    int recordCount() const { return m_records.itemCount(); }
    const std::vector<int> &exitRecords() const { return m_exitRecords; }
    const std::vector<int> &entryRecords() const { return m_entryRecords; }
    int recordGid(int record) const;
    PreviewGlyph previousGlyph() const;
    PreviewGlyph currentGlyph() const;
    PreviewGlyph nextGlyph() const;

public slots:
    void watchFormat() override;
    void setDirection(QZOV::WritingDirection direction) override;
    // Accepts any number; one outside the records shows no record. The index already shown is
    // ignored.
    void setCursiveAttachment(int n);
    void selectPpem(int ppem);
    void selectApply(bool on);
    void selectPreviousGlyph(int i);
    void selectNextGlyph(int i);

private:
    void collectNeighbourGlyphs();
    void loadAnchors();
    void bindAnchorFields();
    void updateGlyphLabel();
    void drawAttachment();

    // -1 stands for no record. setLookup puts in -2 for a moment to force a reload.
    int m_current = -1;
    QZOVffXNode m_records;
    // Each stays empty when the record lacks that anchor, and this also decides whether the
    // matching neighbour group is enabled.
    QZOVffXNode m_entryAnchor, m_exitAnchor;
    // Item i of the previous combo stands for record m_exitRecords[i], and item i of the next
    // combo for m_entryRecords[i].
    std::vector<int> m_exitRecords, m_entryRecords;
    QZOVffValueMediator *m_mediators[4] = {};
    int m_showFlags = 0xA50001;
    QColor m_currentColour{0, 0, 0, 192};
    // The neighbours are green while positioning is applied and red while it is not. The alpha of
    // 192 out of 255, about three quarters, keeps overlapping strokes visible at the joins.
    QColor m_attachedColour{0, 128, 32, 192};
    QColor m_plainColour{255, 0, 0, 192};
};
