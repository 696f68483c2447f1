#pragma once
// The view of a single, multiple, alternate or ligature substitution lookup:
// a scroll bar steps through every substitution of every subtable, shown as
// a row of input glyphs (red) over a row of output glyphs (green).
#include "otflookupdisplay.h"

#include <QColor>
#include <utility>
#include <vector>

class QLabel;
class QScrollBar;
class QSpinBox;
class QZOVffTextView;

struct Ui_OTFGSUBDisplay4 {
    QLabel *m_title_label = nullptr;
    QLabel *m_subtitle_label = nullptr;
    QLabel *m_ppem_label = nullptr;
    QSpinBox *m_ppem_spinbox = nullptr;
    QZOVffTextView *m_text_view = nullptr;
    QScrollBar *m_text_scroll = nullptr;
    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class OTFGSUBDisplay4 : public OTFLookupDisplay, public Ui_OTFGSUBDisplay4
{
    Q_OBJECT
public:
    explicit OTFGSUBDisplay4(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFGSUBDisplay4() override;

    QZOV::WritingDirection direction() const override;
    void exchangeSettings(bool write) override;
    void setLookup(QZOVffNode *lookupList) override;
    bool acceptsLookup() const override;

    int currentSubstitution() const { return m_current; }
    int substitutionCount() const { return int(m_substitutions.size()); }
    const std::vector<int> &inputGlyphs() const { return m_input; }
    const std::vector<int> &outputGlyphs() const { return m_output; }

public slots:
    void setCurrentSubstitution(int k);
    void setDirection(QZOV::WritingDirection direction) override;
    void updateTextView();

private:
    void collectSubstitutions();
    void loadSubstitution();
    void updateSubtitle();

    int m_showFlags = 0xA400A1;
    QColor m_inputColor{255, 0, 0, 192};
    QColor m_outputColor{0, 128, 32, 192};
    int m_current = -1;
    std::vector<std::pair<int, int>> m_substitutions;
    std::vector<int> m_input;
    std::vector<int> m_output;
};
