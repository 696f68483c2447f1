/*
 * Shows the glyphs of a font as a scrollable grid of cells. The layout half derives the cell shape
 * from the font box, fits rows and columns into a rectangle, and maps a grid position plus the top
 * row to an entry of the character set; it fills child widgets with those entries or paints them
 * directly. The widget half adds the scroll bar, whose value is the top row, and turns setting
 * changes, format changes and mouse input into updates. The order is the same throughout: cell
 * shape, grid, scroll range, then cell contents, since each step reads what the one before has
 * stored.
 */
#include "qzovfffontwidget.h"

#include "qzovffcharwidget.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovfflist.h"
#include "qzovffselection.h"
#include "qzovwheelstepper.h"
#include "nodepath.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QVector>

#include <climits>
#include <cmath>

namespace {

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double v)
{
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

} // namespace

QZOVffFontLayout::QZOVffFontLayout()
{
    updateAspect();
    setLayout(DefaultColumns, DefaultZoomIndex, DefaultShowFlags, QString());
}

void QZOVffFontLayout::setLayout(int columns, int zoomIndex, unsigned showFlags, const QString &selectionText)
{
    m_columnsSetting = columns;
    m_zoomIndex = zoomIndex;
    m_showFlags = showFlags;
    m_selectionText = selectionText;
}

bool QZOVffFontLayout::setShowFlags(unsigned flags)
{
    if (flags == m_showFlags)
        return false;
    m_showFlags = flags;
    return true;
}

void QZOVffFontLayout::fontChanged()
{
    QZOVffCharset::fontChanged();
    updateAspect();
}

void QZOVffFontLayout::fontIndexChanged()
{
    QZOVffCharset::fontIndexChanged();
    updateAspect();
}

// Sets m_aspect, the height of a cell divided by its width. A font box from -512 to 2048 with an
// em of 2048 gives 2560 / 2048 = 1.25, so cells are a quarter taller than wide. Without a font the
// defaults give 1000 / 1000 = 1.
void QZOVffFontLayout::updateAspect()
{
    double em = 1000, yMin = -250, yMax = 750;
    if (QZOVffFont *f = font()) {
        em = 0;
        double xMin = 0, xMax = 0;
        if (!f->fontMetrics(fontIndex(), &em, &xMin, &yMin, &xMax, &yMax, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr)) {
            // The failed call was given these variables to write to, so the defaults are set again
            // rather than assumed intact.
            em = 1000;
            yMin = -250;
            yMax = 750;
        }
    }
    const double height = yMax - yMin;
    // A degenerate font box would give no rows or rows of no height.
    m_aspect = (height == 0 || em == 0 || !std::isfinite(height / em)) ? 1 : std::fabs(height / em);
}

// Fits the grid into rect, letting the minimum width win over the wanted column count. With a rect
// of 410 by 300, 50 columns wanted, a minimum of 30 and an aspect of 1.25, the width of 8 is
// raised to 30, 13 columns fit, each is widened to 31, the height is 39 and 8 rows are needed.
void QZOVffFontLayout::computeGrid(const QRect &rect, int minimumWidth)
{
    const int width = rect.width(), height = rect.height();
    // The widest cell whose height still fits the rectangle; without this limit a single column in
    // a wide, low window would give a cell taller than the view.
    const int maxWidth = m_aspect > 0 ? int(std::floor(height / m_aspect)) : INT_MAX;
    int w = m_columnsSetting > 0 ? width / m_columnsSetting : width;
    if (w < minimumWidth)
        w = minimumWidth;
    int columns = w > 0 ? width / w : INT_MAX;
    w = columns > 0 ? width / columns : width;
    // The limit comes after the columns are counted, so it narrows the cells without adding
    // columns, and the space to the right stays empty.
    if (w > maxWidth)
        w = maxWidth;
    const int h = roundHalfAway(w * m_aspect);
    // Rounded up, so the bottom row may be cut off by the edge; scrollRange allows for that.
    int rows = h > 0 ? int(std::ceil(double(height) / h)) : INT_MAX;
    // No room at all is stored as a grid of zero columns and rows, which the filling and painting
    // methods test for before they multiply or divide by the column count.
    if (w <= 0 || h <= 0 || columns <= 0 || height <= 0) {
        columns = rows = 0;
        m_cellWidth = m_cellHeight = 0;
    } else {
        m_cellWidth = w;
        m_cellHeight = h;
    }
    m_columnCount = columns;
    m_rowCount = rows;
    m_originX = rect.left();
    m_originY = rect.top();
}

// Since the bottom row may be cut off, the range goes one row further than a full view needs, so
// that the last entries can be scrolled clear of the edge. 100 entries in 8 columns make 13 rows;
// with 5 rows in the grid the maximum is 13 - 5 + 1 = 9. A page is two rows less than the grid,
// here 3, which leaves some rows in view for orientation.
void QZOVffFontLayout::scrollRange(int *maximum, int *pageStep) const
{
    const long long entries = entryCount();
    const long long total = m_columnCount > 0 ? (entries + m_columnCount - 1) / m_columnCount : 0;
    const int max = total < m_rowCount ? 0 : int(total - m_rowCount + 1);
    if (maximum)
        *maximum = max;
    if (pageStep)
        *pageStep = m_rowCount <= 3 ? 1 : m_rowCount - 2;
}

QRectF QZOVffFontLayout::cellRect(int row, int column) const
{
    return QRectF(double(m_originX) + double(column) * m_cellWidth, double(m_originY) + double(row) * m_cellHeight,
                  m_cellWidth, m_cellHeight);
}

// Finds the cell under a point given in the coordinates of the rectangle passed to computeGrid. A
// miss returns a null rectangle and leaves row and column untouched, so callers test the result
// before they use them.
QRectF QZOVffFontLayout::cellAt(const QPointF &point, int *row, int *column) const
{
    if (m_cellWidth <= 0 || m_cellHeight <= 0)
        return QRectF();
    const double fr = (point.y() - m_originY) / m_cellHeight;
    const double fc = (point.x() - m_originX) / m_cellWidth;
    // Truncation toward zero would fold the band just left of or above the
    // grid into row or column 0.
    if (fr < 0 || fc < 0)
        return QRectF();
    const int r = int(fr), c = int(fc);
    if (r < 0 || r >= m_rowCount || c < 0 || c >= m_columnCount)
        return QRectF();
    if (row)
        *row = r;
    if (column)
        *column = c;
    return cellRect(r, c);
}

QZOVffCharWidget *QZOVffFontLayout::createCharWidget(QWidget *parent, const QString &name)
{
    // The cell follows its file's changed flag itself.
    auto *cell = new QZOVffCharWidget(parent);
    // The name is where a cell's grid number is kept; cellsByNumber and createCells read it back
    // from there.
    cell->setObjectName(name);
    return cell;
}

namespace {

// The container's cells 0 .. n - 1 by the number in their names, in one pass:
// looking each one up by name walks every child again.
QVector<QZOVffCharWidget *> cellsByNumber(QWidget *container, long long n)
{
    QVector<QZOVffCharWidget *> cells(qsizetype(std::max<long long>(n, 0)), nullptr);
    for (QZOVffCharWidget *cell : container->findChildren<QZOVffCharWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        bool ok = false;
        const int k = cell->objectName().toInt(&ok);
        // Children whose names are not numbers are passed over, and of two with the same number
        // the first found is kept. Numbers without a cell stay null, which the callers check.
        if (ok && k >= 0 && k < cells.size() && !cells[k])
            cells[k] = cell;
    }
    return cells;
}

} // namespace

// Brings the child widgets in line with the grid from computeGrid. Cells are added but not
// deleted: those beyond the new grid are released and stay as hidden children, ready for when the
// grid grows again.
void QZOVffFontLayout::createCells(QWidget *container)
{
    if (!container)
        return;
    const long long wanted = (long long)m_columnCount * m_rowCount;
    const int n = int(std::min<long long>(wanted, INT_MAX));
    const QList<QZOVffCharWidget *> existing =
        container->findChildren<QZOVffCharWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Numbering goes on from the count of existing cells, which relies on their numbers running
    // from 0 without gaps. Deleting a single cell elsewhere would break this.
    for (int k = int(existing.size()); k < n; ++k)
        createCharWidget(container, QString::number(k));
    const QVector<QZOVffCharWidget *> cells = cellsByNumber(container, n);
    // A shown cell is moved where it stands: hiding and showing it again
    // would only post events and repaint it twice.
    for (int k = 0; k < n; ++k) {
        QZOVffCharWidget *cell = cells[k];
        if (!cell)
            continue;
        // Cells run row by row: with 8 columns, cell 17 stands in row 2, column 1. For an empty
        // grid n is 0, so the division by the column count is not reached.
        cell->move(m_originX + (k % m_columnCount) * m_cellWidth, m_originY + (k / m_columnCount) * m_cellHeight);
        cell->resize(m_cellWidth, m_cellHeight);
        cell->show();
    }
    for (QZOVffCharWidget *cell : container->findChildren<QZOVffCharWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        bool ok = false;
        const int k = cell->objectName().toInt(&ok);
        if (ok && k < n)
            continue;
        releaseCell(cell);
    }
}

// Detaches a cell from the font before hiding it, so that a cell out of use no longer refers to
// the file. updateCells gives it a font again when it is needed.
void QZOVffFontLayout::releaseCell(QZOVffCharWidget *cell)
{
    // A cell already hidden without a font has nothing to let go of.
    if (cell->fontNode() || cell->fontIndex() != 0 || cell->gid() != QZOVffCharacter::NoGlyph)
        cell->setFontInfo(static_cast<QZOVffFile *>(nullptr), 0u);
    cell->hide();
}

// A template because it labels both the cell widgets and the bare characters used for painting.
// Numbers and pairs are shown as codes just when they come from the encoding, whose code sizes are
// needed to format them.
template <class Holder>
void QZOVffFontLayout::applyCodeLabel(Holder *holder, const ZOVCode &code, bool fromEncoding)
{
    if (fromEncoding && (code.type() == ZOVCode::Number || code.type() == ZOVCode::Pair)) {
        const ZOVCodeGidList &list = encoding();
        const bool hex = list.hasCharCodes();
        holder->setGlyphCode(code.number(), code.selector(), int(list.codeSize()), int(list.varSize()), hex);
    } else if (code.type() == ZOVCode::String) {
        holder->setGlyphName(QString::fromLatin1(code.text() ? code.text() : ""));
    } else {
        // A name is set in this case too, since a reused cell would otherwise keep the one of the
        // entry it showed before.
        holder->setGlyphName(QString(""));
    }
}

// Fills the cells from entry topRow times the column count onward: with 8 columns and top row 9,
// cell 0 shows entry 72. Cells past the last entry are released. createCells must have run for the
// present grid, as cells are looked up here and not made.
void QZOVffFontLayout::updateCells(QWidget *container, int topRow)
{
    if (!container || m_columnCount <= 0)
        return;
    const long long visible = (long long)m_columnCount * m_rowCount;
    const long long entries = entryCount();
    long long e = (long long)topRow * m_columnCount;
    const QVector<QZOVffCharWidget *> cells = cellsByNumber(container, visible);
    // Every cell's changes ask for a repaint of it; the container is
    // repainted once when they are all made.
    const bool updates = container->updatesEnabled();
    container->setUpdatesEnabled(false);
    for (long long k = 0; k < visible; ++k, ++e) {
        QZOVffCharWidget *cell = cells[k];
        if (!cell)
            continue;
        ZOVCode code;
        ZOVGid gid;
        bool fromEncoding = false, hilited = false;
        if (e >= 0 && e < entries) {
            entryInfo(int(e), &code, &gid, &fromEncoding, &hilited);
            // A shown cell stays shown while it changes glyphs: its changes
            // repaint it once; hiding and showing it would add events.
            if (cell->fontNode() != fileNode() || cell->fontIndex() != fontIndex())
                cell->setFontInfo(qobject_cast<QZOVffFile *>(fileNode()), uint(std::max(fontIndex(), 0)));
            {
                // Resetting and setting the glyph are two changes, and the cell's signals are held
                // back so that listeners do not see the step in between.
                const QSignalBlocker blocker(cell);
                const uint id = gid.number() >= 0 ? uint(gid.number()) : QZOVffCharacter::NoGlyph;
                // Another glyph loads by itself; the same one is reset first
                // so that it loads again.
                if (cell->gid() == id)
                    cell->setCharInfo(QZOVffCharacter::NoGlyph);
                cell->setCharInfo(id);
            }
            applyCodeLabel(cell, code, fromEncoding);
            cell->QZOVffCharacter::setShowFlags(int(m_showFlags));
            cell->setSelected(hilited);
            cell->setZoomIndex(m_zoomIndex);
            cell->show();
        } else {
            releaseCell(cell);
        }
    }
    // Puts back the earlier state instead of plain true, so a caller that had switched updates off
    // itself keeps them off.
    container->setUpdatesEnabled(updates);
}

// Refreshes the highlight alone and leaves the glyphs loaded as they are, which is why a click
// does not pass through updateCells. The top row must be the one the cells were last filled with.
void QZOVffFontLayout::updateCellSelection(QWidget *container, int topRow)
{
    if (!container || m_columnCount <= 0)
        return;
    const long long visible = (long long)m_columnCount * m_rowCount;
    const long long entries = entryCount();
    long long e = (long long)topRow * m_columnCount;
    const QVector<QZOVffCharWidget *> cells = cellsByNumber(container, visible);
    for (long long k = 0; k < visible && e < entries; ++k, ++e) {
        QZOVffCharWidget *cell = cells[k];
        bool hilited = false;
        if (cell && e >= 0 && entryInfo(int(e), nullptr, nullptr, nullptr, &hilited))
            cell->setSelected(hilited);
    }
}

// Draws the same mapping of entries to positions as updateCells, but through a temporary character
// for each entry, so no child widgets are needed. The highlight is not asked for and does not
// appear.
void QZOVffFontLayout::paintCells(QPainter *painter, const QStyleOption &option, int firstRow)
{
    if (!painter || m_columnCount <= 0)
        return;
    const long long visible = (long long)m_columnCount * m_rowCount;
    const long long entries = entryCount();
    for (long long k = 0; k < visible; ++k) {
        const long long e = (long long)firstRow * m_columnCount + k;
        if (e < 0 || e >= entries)
            break;
        ZOVCode code;
        ZOVGid gid;
        bool fromEncoding = false;
        entryInfo(int(e), &code, &gid, &fromEncoding);
        QZOVffCharacter glyph;
        glyph.setFontInfo(fileNode(), std::max(fontIndex(), 0));
        glyph.setCharInfo(gid.number() >= 0 ? unsigned(gid.number()) : QZOVffCharacter::NoGlyph);
        applyCodeLabel(&glyph, code, fromEncoding);
        glyph.setShowFlags(int(m_showFlags));
        glyph.insetRect(cellRect(int(k / m_columnCount), int(k % m_columnCount)), m_zoomIndex);
        // Comes after the font, glyph, label, flags and rectangle are all set and before drawing,
        // so that the character is measured in its final state.
        glyph.metricsChanged();
        glyph.draw(painter, option.palette);
    }
}

QZOVffFontWidget::QZOVffFontWidget(QWidget *parent, Qt::WindowFlags flags) : QFrame(parent, flags)
{
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_container = new QWidget(this);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setFocusPolicy(Qt::StrongFocus);
    box->addWidget(m_container, 1);
    box->addWidget(m_scrollBar);
    // Keyboard focus given to the grid lands on the scroll bar, so the arrow and page keys scroll.
    // The cells in turn pass their focus to the grid.
    setFocusProxy(m_scrollBar);
    // The cells leave the wheel to the grid.
    (new QZOVWheelStepper(m_scrollBar, this))->watch(this);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &QZOVffFontWidget::setTopRow);
    connect(&fontXNode(), &QZOVffXNode::droppedOwner, this, &QZOVffFontWidget::forgetFileNode);
    connect(&fontXNode(), qOverload<>(&QZOVffXNode::formatChanged), this, &QZOVffFontWidget::watchFormat);
    m_scrollBar->setRange(0, 0);
}

QZOVffCharWidget *QZOVffFontWidget::cell(int n) const
{
    return m_container->findChild<QZOVffCharWidget *>(QString::number(n), Qt::FindDirectChildrenOnly);
}

// Extends the plain cell with the links to the grid: a press selects the cell's node and a double
// click takes it, and both results are passed on as the grid's own signals.
QZOVffCharWidget *QZOVffFontWidget::createCharWidget(QWidget *parent, const QString &name)
{
    QZOVffCharWidget *c = QZOVffFontLayout::createCharWidget(parent, name);
    c->setFocusProxy(this);
    connect(c, &QZOVffCharWidget::mousePressed, c, &QZOVffCharWidget::selectCharWidget);
    connect(c, &QZOVffCharWidget::mouseDoubleClicked, c, &QZOVffCharWidget::takeCharWidget);
    connect(c, &QZOVffCharWidget::selectNode, this, &QZOVffFontWidget::selectNode);
    connect(c, &QZOVffCharWidget::takeNode, this, &QZOVffFontWidget::takeNode);
    return c;
}

void QZOVffFontWidget::forgetFileNode()
{
    // A dropped owner is already gone from the reference, which setFontInfo
    // would take for no change of font.
    const bool ownerGone = fileNode() == nullptr;
    setFontInfo(nullptr, 0);
    if (ownerGone)
        fontChanged();
}

void QZOVffFontWidget::setColumns(int columns)
{
    if (columns <= 0)
        columns = 1;
    if (columns == QZOVffFontLayout::columns())
        return;
    // The selection text is emptied whenever columns or zoom change. If both the old and the new
    // column count are overruled by the minimum cell width, the grid comes out the same and
    // relayout stops there.
    QZOVffFontLayout::setLayout(columns, layoutZoomIndex(), layoutFlags(), QString());
    relayout();
}

void QZOVffFontWidget::setZoomIndex(int zoom)
{
    if (zoom == layoutZoomIndex())
        return;
    QZOVffFontLayout::setLayout(columns(), zoom, layoutFlags(), QString());
    // Zoom alters how a glyph sits in its cell, not the grid, so refilling is enough and the
    // scroll position stays.
    updateCells(m_container, m_scrollBar->value());
}

void QZOVffFontWidget::setShowFlags(const QZOVCharSettings &settings)
{
    if (QZOVffFontLayout::setShowFlags(unsigned(settings.showFlags())))
        updateCells(m_container, m_scrollBar->value());
}

void QZOVffFontWidget::setFontEncoding(int comboIndex)
{
    // The combo has one entry ahead of the encodings: entry 0 becomes -1 and entry 3 becomes
    // encoding 2.
    QZOVffCharset::setFontEncoding(comboIndex <= 0 ? -1 : comboIndex - 1);
    updateDisplay();
}

void QZOVffFontWidget::setCodeSelection(const ZOVIndexSelection &selection)
{
    QZOVffCharset::setCodeSelection(selection);
    // Goes through updateDisplay rather than updateCells alone, so that the scroll range is worked
    // out again from the entry count.
    updateDisplay();
}

void QZOVffFontWidget::setVarselSelection(const ZOVIndexSelection &selection)
{
    QZOVffCharset::setVarselSelection(selection);
    updateDisplay();
}

// Serves both as the slot of the scroll bar and as a call from outside. A different row is given
// to the bar, whose valueChanged comes back here with the row it accepted and then fills the
// cells; a row beyond the maximum is thus cut to the maximum first.
void QZOVffFontWidget::setTopRow(int row)
{
    if (row == m_scrollBar->value())
        updateCells(m_container, row);
    else
        m_scrollBar->setValue(row);
}

// The modifier keys are read at the moment of the call, so it has to run while the click that
// caused it is being handled.
void QZOVffFontWidget::updateHiliteSelection(int listIndex)
{
    if (!QZOVffCharset::updateHiliteSelection(listIndex, QApplication::keyboardModifiers()))
        return;
    updateCellSelection(m_container, m_scrollBar->value());
    emit hiliteSelectionChanged();
}

void QZOVffFontWidget::updateDisplay()
{
    // The scroll bar goes first, because it may move the top row with its signals blocked, and the
    // cells must be filled from the new value.
    updateScrollBar();
    updateCells(m_container, m_scrollBar->value());
}

void QZOVffFontWidget::watchFormat()
{
    QZOVffFont *f = QZOVffFontLayout::font();
    QZOVffNode *file = fileNode();
    if (!f || !file)
        return;
    QZOVffSelection *last = file->lastChangeSelection();
    if (!last || !last->hasNodepath())
        return;
    const QZOVffXNode list = f->glyphListNode(fontIndex());
    // Rebuilding is limited to changes at or below the font's glyph list; edits elsewhere in the
    // file leave the grid as it is.
    if (!list.hasListNode() || !nodePathStartsWith(last->nodepath(), list.path()))
        return;
    rebuildCodeList();
    rebuildIndexList();
    updateDisplay();
}

// Keeps the relative position when the range changes: row 30 of 100 becomes row 15 of 50, and a
// range that was empty starts at 0. Nothing is announced, so the caller has to fill the cells
// afterwards.
void QZOVffFontWidget::updateScrollBar()
{
    int maximum = 0, page = 1;
    scrollRange(&maximum, &page);
    // Both are read before setMaximum, which would cut the value to the new range and spoil the
    // proportion.
    const int oldMax = m_scrollBar->maximum();
    const int oldValue = m_scrollBar->value();
    const int value = oldMax > 0 ? int((long long)oldValue * maximum / oldMax) : 0;
    const QSignalBlocker blocker(m_scrollBar);
    m_scrollBar->setMinimum(0);
    m_scrollBar->setMaximum(maximum);
    m_scrollBar->setPageStep(page);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setValue(value);
}

// Does nothing when columns, rows and cell size all come out as before. Pass false for fill when
// updateDisplay follows, which would otherwise fill every cell a second time.
void QZOVffFontWidget::relayout(bool fill)
{
    const int columns = columnCount(), rows = rowCount(), w = cellWidth(), h = cellHeight();
    // The rectangle starts at 0, 0 because the cells are children of the container and are placed
    // in its coordinates.
    computeGrid(QRect(0, 0, m_container->width(), m_container->height()), MinimumCellWidth);
    if (columns == columnCount() && rows == rowCount() && w == cellWidth() && h == cellHeight())
        return;
    createCells(m_container);
    if (fill) {
        updateScrollBar();
        updateCells(m_container, m_scrollBar->value());
    }
}

void QZOVffFontWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The box layout places the container only now.
    if (QLayout *l = layout())
        l->activate();
    relayout();
}

void QZOVffFontWidget::fontChanged()
{
    QZOVffFontLayout::fontChanged();
    QString title = fileNode() ? fontXNode().filePath() : tr("no font file selected");
    if (fileNode() && fontXNode().isReadOnly())
        title += tr(" (read only)");
    setWindowTitle(title);
    // The cell shape follows the font box; the cells are filled once, by
    // the display update.
    relayout(false);
    updateDisplay();
}

void QZOVffFontWidget::fontIndexChanged()
{
    QZOVffFontLayout::fontIndexChanged();
    // Another font of the same file can have a different font box and so another cell shape, hence
    // the grid is computed again before the display.
    relayout(false);
    updateDisplay();
}

void QZOVffFontWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    int row = 0, column = 0;
    // The event is in the widget's coordinates while the grid was computed in the container's, so
    // the container's position is taken off.
    const QPointF p = event->position() - QPointF(m_container->pos());
    const QRectF r = cellAt(p, &row, &column);
    if (!r.isNull()) {
        // With 8 columns, top row 9 and a press in row 2, column 3, the entry is 8 * 11 + 3 = 91.
        // A press on an empty place after the last entry fails the test below and is left to the
        // parent.
        const long long e = (long long)columnCount() * (row + m_scrollBar->value()) + column;
        int listIndex = -1;
        if (e < entryCount() && entryInfo(int(e), nullptr, nullptr, nullptr, nullptr, &listIndex)) {
            // State 1 marks a press on an entry that may become a drag; the position and time
            // stored with it are the measure for that in mouseMoveEvent.
            m_dragState = 1;
            m_pressPosition = event->position().toPoint();
            m_pressTime.start();
            emit charWidgetPressed(listIndex);
            event->accept();
            return;
        }
    }
    event->ignore();
}

void QZOVffFontWidget::mouseMoveEvent(QMouseEvent *event)
{
    // A drag needs the pointer to have moved far enough, the button to have been held long enough,
    // and at least one highlighted range to carry; a quick or slight movement remains a click.
    if (m_dragState == 1 && (event->position().toPoint() - m_pressPosition).manhattanLength()
                                    > QApplication::startDragDistance()
        && m_pressTime.isValid() && m_pressTime.elapsed() > QApplication::startDragTime()
        && hiliteSelection().rangeCount() > 0) {
        // exec runs its own event loop until the drop, and state 2 keeps moves delivered meanwhile
        // from starting a second drag. Afterwards state 0 requires a new press.
        m_dragState = 2;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setText(selectedGlyphText());
        mime->setUrls({selectionDescription()});
        // The drag takes ownership of the mime data, so it is not deleted here.
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
        m_dragState = 0;
        event->accept();
        return;
    }
    event->ignore();
}
