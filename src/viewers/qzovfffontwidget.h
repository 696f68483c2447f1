#pragma once
// The glyphs of one font as a scrolling grid of glyph cells, in the order of
// an encoding, optionally narrowed to code and variation selector ranges,
// with a highlight selection built by clicking. The layout class holds the
// geometry and fills or paints cells; printing lays out pages with it too.
// The file class is complete wherever its pointer travels in a signal, so
// every source registers the same metatype for it.
#include "qzovfffile.h"
#include "qzovcharsettings.h"
#include "qzovffcharset.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPoint>
#include <QRectF>
#include <QString>

class QPainter;
class QScrollBar;
class QStyleOption;
class QZOVffCharWidget;

class QZOVffFontLayout : public QZOVffCharset
{
public:
    static constexpr int DefaultColumns = 10;
    static constexpr int DefaultZoomIndex = 5;
    static constexpr unsigned DefaultShowFlags = 0x20C091 | QZOVCharSettings::ShowWindingFill;
    static constexpr int MinimumCellWidth = 40;

    QZOVffFontLayout();
    ~QZOVffFontLayout() override = default;

    void setLayout(int columns, int zoomIndex, unsigned showFlags, const QString &selectionText);
    bool setShowFlags(unsigned flags);
    void updateAspect();
    void computeGrid(const QRect &rect, int minimumWidth);
    void scrollRange(int *maximum, int *pageStep) const;
    QRectF cellRect(int row, int column) const;
    QRectF cellAt(const QPointF &point, int *row, int *column) const;
    void createCells(QWidget *container);
    void updateCells(QWidget *container, int topRow);
    void updateCellSelection(QWidget *container, int topRow);
    void paintCells(QPainter *painter, const QStyleOption &option, int firstRow);

    int columns() const { return m_columnsSetting; }
    int layoutZoomIndex() const { return m_zoomIndex; }
    unsigned layoutFlags() const { return m_showFlags; }
    const QString &selectionText() const { return m_selectionText; }
    int columnCount() const { return m_columnCount; }
    int rowCount() const { return m_rowCount; }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    double cellAspect() const { return m_aspect; }
    QPoint origin() const { return QPoint(m_originX, m_originY); }

protected:
    void fontChanged() override;
    void fontIndexChanged() override;
    virtual QZOVffCharWidget *createCharWidget(QWidget *parent, const QString &name);

private:
    // The code label of one entry on a glyph holder.
    template <class Holder>
    void applyCodeLabel(Holder *holder, const ZOVCode &code, bool fromEncoding);
    // A cell no entry fills: hidden, without a font.
    static void releaseCell(QZOVffCharWidget *cell);

    int m_columnsSetting = DefaultColumns;
    int m_zoomIndex = DefaultZoomIndex;
    unsigned m_showFlags = DefaultShowFlags;
    int m_originX = 0, m_originY = 0;
    int m_columnCount = 0;
    int m_rowCount = 0;
    int m_cellWidth = 0, m_cellHeight = 0;
    double m_aspect = 1;
    QString m_selectionText;
};

class QZOVffFontWidget : public QFrame, public QZOVffFontLayout
{
    Q_OBJECT
public:
    explicit QZOVffFontWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    int zoomIndex() const { return layoutZoomIndex(); }
    QWidget *container() const { return m_container; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    // The cell named n, null when there is none.
    QZOVffCharWidget *cell(int n) const;

signals:
    void takeNode(QZOVffFile *file, const char *path);
    void selectNode(QZOVffFile *file, const char *path);
    void charWidgetPressed(int listIndex);
    void hiliteSelectionChanged();

public slots:
    void forgetFileNode();
    void setColumns(int columns);
    void setZoomIndex(int zoomIndex);
    void setShowFlags(const QZOVCharSettings &settings);
    void setFontEncoding(int comboIndex);
    void setCodeSelection(const ZOVIndexSelection &selection);
    void setVarselSelection(const ZOVIndexSelection &selection);
    void setTopRow(int row);
    void updateHiliteSelection(int listIndex);
    void updateDisplay();
    void watchFormat();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void fontChanged() override;
    void fontIndexChanged() override;
    QZOVffCharWidget *createCharWidget(QWidget *parent, const QString &name) override;

private:
    void updateScrollBar();
    // fill: the cells are loaded too when the geometry changed.
    void relayout(bool fill = true);

    QWidget *m_container = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    QPoint m_pressPosition;
    QElapsedTimer m_pressTime;
    int m_dragState = 0;
};
