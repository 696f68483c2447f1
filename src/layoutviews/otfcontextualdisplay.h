#pragma once
// The view of a contextual or chaining contextual lookup (GSUB 5 and 6, GPOS
// 7 and 8): a scroll bar steps through the class rules of class-based
// subtables and the coverage-based subtables; combos choose a glyph for each
// backtrack, input and lookahead position; row 0 shows the context, row 1
// the input after the rule's nested lookups ran on it through the engine.
#include "layoutglyphstring.h"
#include "otflookupdisplay.h"
#include "qzovffxnode.h"
#include "qzovlayoutdisplayhelpers.h"

#include <QColor>
#include <vector>

class QGroupBox;
class QLabel;
class QScrollBar;
class QSpinBox;
class QZOVffTextView;

struct Ui_OTFContextualDisplay {
    QLabel *m_title_label = nullptr;
    QLabel *m_subtitle_label = nullptr;
    QZOVffTextView *m_text_view = nullptr;
    QScrollBar *m_text_scroll = nullptr;
    QGroupBox *m_zoom_group = nullptr;
    QSpinBox *m_ppem_spinbox = nullptr;
    QGroupBox *m_backtrack_groupbox = nullptr;
    QGroupBox *m_input_groupbox = nullptr;
    QGroupBox *m_lookahead_groupbox = nullptr;
    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class OTFContextualDisplay : public OTFLookupDisplay, public Ui_OTFContextualDisplay
{
    Q_OBJECT
public:
    // Subtable index, its format, class rule index (-1 for a coverage
    // context) and kind (2 class based, 3 coverage based).
    struct ContextEntry {
        int subtable;
        int format;
        int classRule;
        int kind;
    };

    explicit OTFContextualDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFContextualDisplay() override;

    QZOV::WritingDirection direction() const override;
    void exchangeSettings(bool write) override;
    void setLookup(QZOVffNode *lookupList) override;
    bool acceptsLookup() const override;

    // "ChainContextRule" for the chaining types, else "ContextRule".
    const char *ruleKey() const;
    int currentContext() const { return m_current; }
    const std::vector<ContextEntry> &contexts() const { return m_contexts; }
    const GlyphChoiceTable &backtrackChoices() const { return m_backtrack; }
    const GlyphChoiceTable &inputChoices() const { return m_input; }
    const GlyphChoiceTable &lookaheadChoices() const { return m_lookahead; }
    const LayoutGlyphString *glyphString() const { return m_string; }
    bool lastApplied() const { return m_applied; }

public slots:
    void setCurrentContext(int k);
    void selectBacktrackGlyph(int position, int entry);
    void selectInputGlyph(int position, int entry);
    void selectLookaheadGlyph(int position, int entry);
    void setDirection(QZOV::WritingDirection direction) override;
    void updateContextString();
    void updateTextView();

private:
    void collectContexts();
    void updateSubtitle();
    void resolveRuleNodes();
    void collectGlyphChoices();
    void updateGlyphChoiceGrids();
    int showFlags() const;
    void setCell(int row, int column, const QColor &color, int gid, int xPlacement = 0, int yPlacement = 0,
                 int xAdvance = 0, int yAdvance = 0);
    void setChoiceCells(int row, int firstColumn, const QColor &color, const GlyphChoiceTable &table);
    void setStringCells(int row, int firstColumn, const QColor &color);
    void placeRows();
    int cellGid(int row, int column) const;
    bool applyContext();
    void rebuildResultRow();

    int m_showFlags = 0xA400A1;
    QColor m_inputColor{255, 0, 0, 192};
    QColor m_appliedColor{0, 128, 32, 192};
    QColor m_notAppliedColor{255, 0, 0, 192};
    QColor m_contextColor{0, 0, 0, 192};
    int m_current = -1;
    QZOVffXNode m_coverage;
    QZOVffXNode m_backtrackClassDef;
    QZOVffXNode m_inputClassDef;
    QZOVffXNode m_lookaheadClassDef;
    QZOVffXNode m_backtrackSequence;
    QZOVffXNode m_inputSequence;
    QZOVffXNode m_lookaheadSequence;
    QZOVffXNode m_lookupRecords;
    GlyphChoiceTable m_backtrack;
    GlyphChoiceTable m_input;
    GlyphChoiceTable m_lookahead;
    std::vector<ContextEntry> m_contexts;
    LayoutGlyphString *m_string = nullptr;
    bool m_applied = false;
};
