#pragma once
// The Side by Side Viewer: the glyph of one code in every font of every
// open file, next to one another with a label naming the font; the codes are
// stepped through, typed, narrowed to ranges and chosen by which fonts map
// them, and fonts are reordered and hidden from a context menu.
#include "qzovffdisplay.h"
#include "qzovfftextfunction.h"
#include "ui_qzovffcharcomptool.h"
#include "zovselection.h"
#include "uclist.h"

#include <QPointer>
#include <vector>

class QComboBox;
class QLineEdit;
class QMenu;
class QScrollBar;
class QZOVUnscaledTextItem;
class QZOVValidator;
class QZOVffNode;

class QZOVffCharCompFunction : public QZOVffTextFunction
{
    Q_OBJECT
public:
    struct Line {
        ZOVCodeGidList codes;
        QZOVUnscaledTextItem *label = nullptr;
        int position = -1;
    };

    explicit QZOVffCharCompFunction(QZOVffItemText *text, QZOVGraphicsEditorScene *scene = nullptr,
                                    QObject *parent = nullptr);
    ~QZOVffCharCompFunction() override;

    static QString anyFontText();
    static QString allFontsText();
    static QString oneFontText();

    void setControls(QScrollBar *scroll, QComboBox *codeRange, QComboBox *codeSet, QLineEdit *codeEdit);
    static QString fontLabel(QZOVffNode *fileNode, int fontIndex);

    int lineCount() const { return int(m_lines.size()); }
    const Line &line(int n) const { return m_lines[size_t(n)]; }
    int visibleCount() const;
    int rowAtPosition(int position) const;
    int rowOfLabel(const QString &label) const;
    // The step between glyphs in unit scales.
    double glyphStep() const;
    ZOVIndexSelection lineCodes(int row) const;
    ZOVIndexSelection codeSetOfText(const QString &text) const;
    const ZOVIndexSelection &codeList() const { return m_codeList; }
    int64_t currentCode() const;
    const QZOVValidator *codeValidator() const { return m_validator; }

    void moveLineLeft(int row);
    void moveLineRight(int row);
    void hideLine(int row);
    // 0 reset, 1 hidden ones to the left, 2 to the right.
    void showHiddenLines(int mode);
    // The context menu at a scene position, owned by the caller.
    QMenu *contextMenu(const QPointF &scenePos);

    void updateViewAttributes(QWidget *view, bool remove) override;
    void sceneChanged(bool leaving) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

public slots:
    void updateDisplay();
    void updateEncoding();
    void updateDescrCodes();
    void updateRangeCodes();
    void updateGidIndex();
    void setEmptyCodeRange(const QString &text);
    void setSliderIndexByCodeEdit();

private:
    void rebuildLines();
    void resizeLines();
    void resetLinePositions();
    void fillLineCodeLists();
    void updateCodeValidator();
    void fillCodeSetCombo();
    void applyRange(const ZOVIndexSelection &range);
    void updateGidScroll();
    void updateCodeEdit();
    void updateWindowTitle();
    void layoutGlyphs();
    void layoutLabels();
    void afterVisibilityChange();
    int glyphOfRow(int row, int64_t code) const;

    QPointer<QScrollBar> m_scroll;
    QPointer<QComboBox> m_codeRange;
    QPointer<QComboBox> m_codeSet;
    QPointer<QLineEdit> m_codeEdit;
    QZOVValidator *m_validator = nullptr;
    ZOVIndexSelection m_codeList;
    ZOVIndexSelection m_set;
    std::vector<Line> m_lines;
};

class QZOVffCharCompTool : public QZOVffDisplay, public Ui::QZOVffCharCompTool
{
    Q_OBJECT
public:
    explicit QZOVffCharCompTool(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZOVffCharCompTool() override;

    QZOVffCharCompFunction *function() const { return m_function; }
    void exchangeSettings(bool write) override;

private:
    QZOVffCharCompFunction *m_function = nullptr;
};
