/*
 * Shows one node as rows of small child widgets and opens children in place as nested widgets of
 * the same class. A layout pass runs in a set order: content size, view area, scroll bars,
 * columns, rows and finally placing, each step using what the earlier ones left in the members.
 * The squeeze tree records which children are open, and both the row positions and the nested
 * widgets are derived from it. Only the visible part gets widgets, which are pooled and handed out
 * again on the next pass. The outermost widget owns the selection, the actions and the context
 * menu, and nested widgets reach them through their root pointer. A change reported for a path
 * closes the areas it touches and lays the whole nest out again.
 */
#include "qzovffwidget.h"

#include "nodepath.h"
#include "qzovapplication.h"
#include "qzovclipboard.h"
#include "qzovclipring.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffdumper.h"
#include "qzovffnodewindow.h"
#include "qzovfflabel.h"
#include "qzovfflineedit.h"
#include "qzovfflist.h"
#include "qzovffvalue.h"
#include "qzovnodetypes.h"
#include "qzovshortcuts.h"
#include "qzovsqueezetree.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>

namespace {

int textWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text) + 2 * nodeWidgetMetrics().cellPadding;
}

int barExtent(const QWidget *w)
{
    return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
}

// The item's child trees "#item/path", with the path below the item.
QList<QPair<QZOVffSqueezeInTree *, QByteArray>> itemTrees(QZOVffSqueezeInTree *tree, int item)
{
    QList<QPair<QZOVffSqueezeInTree *, QByteArray>> out;
    if (!tree)
        return out;
    // The closing slash keeps item numbers apart: for item 3 the prefix is "#3/", which matches
    // "#3/name" and yields "name" but does not match "#30/name".
    const QByteArray prefix = "#" + QByteArray::number(item) + "/";
    for (QZOVffSqueezeInTree *child : tree->childTrees())
        if (child->name().startsWith(prefix) && child->name().size() > prefix.size())
            out.append({child, child->name().mid(prefix.size())});
    return out;
}

QZOVffList *asList(QZOVffNode *node)
{
    return qobject_cast<QZOVffList *>(node);
}

} // namespace

// A parent of this same class makes the widget a nested one; with another parent, or none, it is
// the root of a new nest.
QZOVffWidget::QZOVffWidget(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags), m_parentNodeWidget(qobject_cast<QZOVffWidget *>(parent))
{
    m_hScrollBar = new QScrollBar(Qt::Horizontal, this);
    m_vScrollBar = new QScrollBar(Qt::Vertical, this);
    connect(m_hScrollBar, &QScrollBar::valueChanged, this, &QZOVffWidget::setX0);
    connect(m_vScrollBar, &QScrollBar::valueChanged, this, &QZOVffWidget::setY0);
    m_hScrollBar->hide();
    m_vScrollBar->hide();
    m_rootNodeWidget = this;
    while (m_rootNodeWidget->m_parentNodeWidget)
        m_rootNodeWidget = m_rootNodeWidget->m_parentNodeWidget;
    initNodeWidgetMetrics(this);
    const QZOVffWidgetMetrics &metrics = nodeWidgetMetrics();
    // The height of a row with its gap is the unit of vertical scrolling, so row positions are
    // computed in multiples of it.
    m_rowHeight = metrics.fontHeight + 2 * metrics.rowPadding + m_rowGap;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    m_vScrollBar->setFocusPolicy(Qt::StrongFocus);
    resetScrolling();
    // A nested widget passes its selection signal upwards and stops here. It gets no selection,
    // actions or shortcuts of its own.
    if (m_parentNodeWidget) {
        connect(this, &QZOVffWidget::selectionChanged, m_parentNodeWidget, &QZOVffWidget::selectionChanged);
        return;
    }
    // Must exist before setEditActions, which ends by working out the enabled states from the
    // selection.
    m_selection = new QZOVffSelection();
    setEditActions(new QAction(tr("C&ut"), this), new QAction(tr("Co&py"), this), new QAction(tr("Pas&te"), this),
                   new QAction(tr("&Grow"), this), new QAction(tr("Sort"), this), new QAction(tr("Fixup"), this));
    updateShortcuts();
    connect(QZOVShortcutObject::instance(), &QZOVShortcutObject::prefsChanged, this, &QZOVffWidget::updateShortcuts);
    connect(&m_xnode, &QZOVffXNode::droppedOwner, this, &QWidget::close);
    connect(&m_xnode, qOverload<const char *>(&QZOVffXNode::formatChanged), this, &QZOVffWidget::watchFormat);
    connect(this, &QZOVffWidget::selectionChanged, this, &QZOVffWidget::enableDisableActions);
    // Whether paste is possible depends on the clipboard, so the actions are looked at again
    // whenever that changes.
    if (QZOVApplication *app = QZOVApplication::instance())
        connect(app, &QZOVApplication::clipboardChanged, this, &QZOVffWidget::enableDisableActions);
    enableDisableActions();
}

QZOVffWidget::~QZOVffWidget()
{
    // The squeeze-in tree is a child and dies after this object is half gone:
    // its destroyed signal must not reach this widget any more.
    if (m_squeezeTree)
        disconnect(m_squeezeTree, nullptr, this, nullptr);
    // Nested widgets still die after this and must find no selection.
    delete m_selection;
    m_selection = nullptr;
}

void QZOVffWidget::showNode(const QZOVffXNode &node, int firstRow, int depth, int maxItems, int maxTotal)
{
    const QString name = QString::fromLatin1(node.path());
    QZOVffSqueezeInTree *tree = nullptr;
    // Squeeze trees stay children of this widget under the path of their node, so a node shown
    // before comes back with the same areas open. Only when none is found is a new tree made and
    // filled to the given depth and limits.
    for (QObject *child : children()) {
        auto *t = qobject_cast<QZOVffSqueezeInTree *>(child);
        if (t && t->objectName() == name) {
            tree = t;
            break;
        }
    }
    if (!tree) {
        tree = new QZOVffSqueezeInTree(this, node.path());
        squeezeInRecursively(tree, node.node(), depth, maxItems, maxTotal);
    }
    setNode(node, firstRow, tree, nullptr);
}

// Switches the widget to a node and lays it out from the given first row. A nested widget called
// without a passed selection leaves the selection as it is; otherwise the passed one is taken if
// it lies at or below the node, the present one is kept if the node is the same, and in the
// remaining case it is emptied.
void QZOVffWidget::setNode(const QZOVffXNode &node, int firstRow, QZOVffSqueezeInTree *tree, const QZOVffSelection *passed)
{
    // The former tree may outlive this call. If its destroyed signal still arrived later,
    // forgetSqueezeIn would clear the pointer to the new tree.
    if (m_squeezeTree)
        disconnect(m_squeezeTree, nullptr, this, nullptr);
    const bool sameNode = m_xnode == node;
    m_xnode = node;
    m_squeezeTree = tree;
    if (tree)
        connect(tree, &QObject::destroyed, this, &QZOVffWidget::forgetSqueezeIn);
    setWindowTitle(displayWindowTitle(m_xnode));

    // placeWidget suspends a nested widget before resizing it; from here on its own resize events
    // count again.
    m_layoutSuspended = false;
    resetScrolling();
    // Content scrolled up has a negative origin: with rows 20 high, a first row of 3 gives -60.
    m_y0 = -std::max(firstRow, 0) * m_rowHeight;
    relayout(true);
    if (!m_parentNodeWidget && m_vScrollBar->isVisible() && firstRow > 0) {
        // The origin is already set and the rows are placed, so the bar only has to follow; its
        // signal would cause a second pass through setY0.
        const QSignalBlocker block(m_vScrollBar);
        m_vScrollBar->setValue(std::min(firstRow, m_vScrollBar->maximum()));
    }

    // A nested table placed by its parent (shown, scrolled in or released)
    // leaves the nest's selection alone: it would be lost on every pass.
    if (m_parentNodeWidget && !passed)
        return;
    QZOVffSelection *current = selection();
    // A copy is needed because the pointer leads to the one object shared by the nest, which
    // setSelection changes in place.
    const QZOVffSelection noted = *current;
    QZOVffSelection next;
    if (passed && nodePathIsAtOrBelow(m_xnode.path(), passed->nodepath()))
        next = *passed;
    else if (sameNode)
        next = noted;
    if (next != noted) {
        // The root is kept silent while the selection is replaced, so that the comparison below
        // decides about a single signal.
        const QSignalBlocker block(m_rootNodeWidget);
        m_rootNodeWidget->setSelection(next);
    }
    // Even with an unchanged selection the actions need another look when the node differs, since
    // their states depend on the node as well.
    if (*current != noted)
        emit m_rootNodeWidget->selectionChanged();
    else if (!sameNode)
        m_rootNodeWidget->enableDisableActions();
}

QSize QZOVffWidget::sizeHint() const
{
    // INT_MAX stands for a size not known. The invalid QSize returned then tells callers such as
    // openNewFFWindow that there is no natural size.
    if (m_contentWidth == INT_MAX || m_contentHeight == INT_MAX)
        return QSize();
    return QSize(m_contentWidth, m_contentHeight);
}

int QZOVffWidget::widgetsInUse(int kind) const
{
    return kind >= 0 && kind < KindCount ? int(m_widgetsInUse[kind].size()) : 0;
}

// Puts the widget back to unscrolled with unknown sizes. The bars are blocked because setting them
// to 0 would otherwise call setX0 and setY0 in the middle of the reset.
void QZOVffWidget::resetScrolling()
{
    m_viewWidth = m_viewHeight = 0;
    m_contentWidth = m_contentHeight = INT_MAX;
    m_x0 = m_y0 = 0;
    for (QScrollBar *bar : {m_hScrollBar, m_vScrollBar}) {
        const QSignalBlocker block(bar);
        bar->setRange(0, 0);
        bar->setSingleStep(0);
        bar->setPageStep(0);
        bar->setValue(0);
    }
}

// The order matters: the view area depends on the content size, the bars on both, and the rows on
// the origin, which setupScrollBars may have put back to 0.
void QZOVffWidget::relayout(bool columnsToo)
{
    computeContentSize();
    computeViewArea();
    setupScrollBars();
    if (columnsToo || m_columns.isEmpty())
        layoutColumns();
    computeRows();
    placeWidgets();
}

// The width set by the user applies to values of type 1 only. Other types ask the metrics, and the
// width for type 16 stands in when the node is no value or its type yields no positive width.
int QZOVffWidget::presetValueWidth(QZOVffNode *node) const
{
    const QZOVffWidgetMetrics &metrics = nodeWidgetMetrics();
    auto *value = qobject_cast<QZOVffValue *>(node);
    if (!value)
        return metrics.valueWidth(16, false);
    const int type = value->valueType();
    if (type == 1 && m_valueWidth > 0)
        return m_valueWidth;
    const int w = metrics.valueWidth(type, value->isHexMode());
    return w > 0 ? w : metrics.valueWidth(16, false);
}

// Works out entries and natural widths but no positions; layoutIntervals assigns those afterwards.
// A list gets an index column, one column for each field and a comment column, while another node
// gets four set columns measured over its children.
void QZOVffWidget::columnsOf(QZOVffNode *node, QList<Column> &out) const
{
    out.clear();
    if (!node)
        return;
    const QZOVffWidgetMetrics &metrics = nodeWidgetMetrics();
    if (QZOVffList *list = asList(node)) {
        Column index;
        index.entry = QStringLiteral("#i#");
        // The count has at least as many digits as the largest index: for 100 items the text "100"
        // is measured and the last index is 99.
        index.size = textWidth(metrics.plainFont, QString::number(list->count()));
        out.append(index);
        // The names are copied: loading an item may rebuild them.
        const std::vector<std::string> names = list->columnNames();
        // Item 0 is taken as the sample for all items. A field that is no value there, or a list
        // without items, gives an expander column.
        const bool haveItem = list->count() > 0 && list->selectItem(0);
        for (const std::string &name : names) {
            Column c;
            c.entry = QString::fromStdString(name);
            c.size = textWidth(metrics.plainFont, c.entry);
            QZOVffNode *child = haveItem ? list->child(name.c_str()) : nullptr;
            if (child && isValueNode(child))
                c.size = std::max(c.size, presetValueWidth(child));
            else
                c.bsqueeze = true;
            out.append(c);
        }
        Column comment;
        comment.entry = QStringLiteral("#c#");
        comment.size = textWidth(metrics.plainFont,
                                 QStringLiteral("maximum string length to be reserved for string within comment label"));
        out.append(comment);
        // A hidden column stays in the list with width 0. placeWidget refuses a width of 0, and
        // the positions of the other columns in the list do not shift.
        for (Column &c : out)
            if (isColumnHidden(c.entry))
                c.hidden = true, c.size = 0;
        return;
    }
    // placeWidgets addresses these four by number, so their order here must match the one used
    // there.
    static const char *const titles[] = {"Type", "Name", "Value", "Comment"};
    for (const char *title : titles) {
        Column c;
        c.entry = QString::fromLatin1(title);
        c.size = textWidth(metrics.plainFont, c.entry);
        out.append(c);
    }
    for (QZOVffNode *child : childNodesOf(node)) {
        out[0].size = std::max(out[0].size, textWidth(metrics.plainFont, dictTypeName(child)));
        out[1].size = std::max(out[1].size, textWidth(metrics.plainFont, QString::fromLatin1(child->name())));
        if (isValueNode(child))
            out[2].size = std::max(out[2].size, presetValueWidth(child));
        out[3].size = std::max(out[3].size, textWidth(metrics.italicFont, dictValueText(child)));
    }
    if (isColumnHidden(QStringLiteral("#c#")))
        out[3].hidden = true, out[3].size = 0;
}

void QZOVffWidget::hideColumn(const char *name)
{
    if (!name || !*name)
        return;
    // The list is made on first use, so a widget without hidden columns carries only an empty
    // pointer.
    if (!m_hiddenColumns)
        m_hiddenColumns = std::make_unique<QStringList>();
    const QString column = QString::fromLatin1(name);
    if (m_hiddenColumns->contains(column))
        return;
    m_hiddenColumns->append(column);
    // Without a node there is nothing to lay out yet; setNode will take the hidden column into
    // account later.
    if (m_xnode.node())
        relayout(true);
}

bool QZOVffWidget::isColumnHidden(const QString &name) const
{
    // Nested widgets lay out their rows with the columns of their root.
    for (const QZOVffWidget *w = this; w; w = w->m_parentNodeWidget)
        if (w->m_hiddenColumns && w->m_hiddenColumns->contains(name))
            return true;
    return false;
}

// The widest of the node's own columns and its open areas, each area shifted right by one indent
// for every level. With columns 300 wide, an indent of 20 and an area needing 290, the result is
// 310. INT_MAX from the columns means unknown and gives way to the first area with a known width.
int QZOVffWidget::contentWidthOf(QZOVffNode *node, QZOVffSqueezeInTree *tree) const
{
    QList<Column> cols;
    columnsOf(node, cols);
    layoutIntervals(cols, 0, m_columnGap);
    int width = intervalsEnd(cols);
    if (!node || !tree)
        return width;
    for (QZOVffSqueezeInTree *child : tree->childTrees()) {
        // An open entry whose node can no longer be found takes no room.
        QZOVffNode *sub = nodeForSqueezeChild(node, child->name().constData());
        if (!sub)
            continue;
        const int nested = contentWidthOf(sub, child);
        if (nested == INT_MAX)
            continue;
        const int w = m_indent + nested;
        width = width == INT_MAX ? w : std::max(width, w);
    }
    return width;
}

void QZOVffWidget::computeContentSize()
{
    QZOVffNode *node = m_xnode.node();
    m_contentWidth = contentWidthOf(node, m_squeezeTree);
    m_contentHeight = node ? blockHeight(node, m_squeezeTree, m_rowHeight) : INT_MAX;
}

void QZOVffWidget::computeViewArea()
{
    int w = width(), h = height();
    int hBar = 0, vBar = 0;
    // Nested widgets reserve nothing for bars. Their view area then equals their size, which is
    // how setupScrollBars knows to show none.
    if (!m_parentNodeWidget) {
        const QSize hh = m_hScrollBar->sizeHint(), vh = m_vScrollBar->sizeHint();
        hBar = hh.isValid() ? hh.height() : 16;
        vBar = vh.isValid() ? vh.width() : 16;
    }
    const bool wideKnown = m_contentWidth != INT_MAX, highKnown = m_contentHeight != INT_MAX;
    // One bar takes room that may make the other necessary. In 500 by 300 with bars of 16, content
    // of 490 by 310 is too high, which leaves a width of 484; as 490 no longer fits, the height
    // shrinks to 284 too.
    if (wideKnown && m_contentWidth > w) {
        h -= hBar;
        if (highKnown && m_contentHeight > h)
            w -= vBar;
    } else if (highKnown && m_contentHeight > h) {
        w -= vBar;
        if (wideKnown && m_contentWidth > w)
            h -= hBar;
    }
    m_viewWidth = std::max(w, 0);
    m_viewHeight = std::max(h, 0);
}

void QZOVffWidget::setupScrollBars()
{
    const int extent = barExtent(this);
    {
        const QSignalBlocker block(m_hScrollBar);
        bool shown = false;
        if (m_viewHeight < height() && m_contentWidth != INT_MAX && m_contentWidth > m_viewWidth) {
            // The horizontal bar counts in indents, rounded up so that the right edge can be
            // reached: content 500 in a view of 450 with an indent of 20 gives (50 + 19) / 20 = 3
            // steps.
            const int maximum = (m_contentWidth - m_viewWidth + m_indent - 1) / m_indent;
            const int old = m_hScrollBar->value();
            m_hScrollBar->setRange(0, maximum);
            m_hScrollBar->setSingleStep(1);
            // One step less than a full view, so that a page keeps a strip of the former one in
            // sight, but at least 1.
            m_hScrollBar->setPageStep(std::max(m_viewWidth / m_indent - 1, 1));
            m_hScrollBar->setValue(std::min(maximum, old));
            m_hScrollBar->setGeometry(0, m_viewHeight, m_viewWidth, extent);
            m_hScrollBar->show();
            shown = true;
        } else {
            m_hScrollBar->setRange(0, 0);
            m_hScrollBar->setSingleStep(0);
            m_hScrollBar->setPageStep(0);
        }
        if (!shown) {
            m_hScrollBar->hide();
            // When the bar goes away, nothing could scroll back any more, so the origin returns to
            // the left edge and the columns are placed anew.
            if (!m_parentNodeWidget && m_x0 != 0) {
                m_x0 = 0;
                layoutColumns();
            }
        }
    }
    const QSignalBlocker block(m_vScrollBar);
    if (m_viewWidth < width()) {
        m_vScrollBar->setMinimum(0);
        if (m_contentHeight != INT_MAX && m_contentHeight > m_viewHeight) {
            // The same rounding, in rows: content 210 in a view of 100 with rows of 20 gives (110
            // + 19) / 20 = 6.
            const int maximum = (m_contentHeight - m_viewHeight + m_rowHeight - 1) / m_rowHeight;
            const int old = m_vScrollBar->value();
            m_vScrollBar->setMaximum(maximum);
            m_vScrollBar->setSingleStep(1);
            m_vScrollBar->setPageStep(std::max(m_viewHeight / m_rowHeight - 1, 1));
            m_vScrollBar->setValue(std::min(maximum, old));
            m_vScrollBar->setGeometry(m_viewWidth, 0, extent, m_viewHeight);
            m_vScrollBar->show();
            return;
        }
    }
    m_vScrollBar->setMaximum(0);
    m_vScrollBar->setSingleStep(0);
    m_vScrollBar->setPageStep(0);
    m_vScrollBar->hide();
    // Nested widgets keep their origin even without a bar, because it comes from the first row
    // their parent passed to setNode.
    if (!m_parentNodeWidget)
        m_y0 = 0;
}

void QZOVffWidget::layoutColumns()
{
    columnsOf(m_xnode.node(), m_columns);
    layoutIntervals(m_columns, m_x0, m_columnGap);
}

// Collects the rows and open areas that reach into the height of the widget, with positions
// relative to its top. The header is an ordinary first row and scrolls away with the rest.
void QZOVffWidget::computeRows()
{
    m_rows.clear();
    m_squeezeRows.clear();
    QZOVffNode *node = m_xnode.node();
    if (!node)
        return;
    if (asList(node)) {
        computeListRows(node);
        return;
    }
    const int H = height();
    int y = m_y0;
    if (y >= H)
        return;
    if (y + m_rowHeight > 0)
        m_rows.append({y, m_rowHeight, QStringLiteral("#h#"), -1});
    y += m_rowHeight;
    for (QZOVffNode *child : childNodesOf(node)) {
        if (y >= H)
            break;
        const QByteArray name = child->name();
        if (y + m_rowHeight > 0)
            m_rows.append({y, m_rowHeight, QString::fromLatin1(name), -1});
        y += m_rowHeight;
        QZOVffSqueezeInTree *sub = findOrCreateSqueezeChild(m_squeezeTree, name.constData(), -1, false);
        if (sub && y < H) {
            // The area is cut off at the lower edge of the widget but keeps its start, which may
            // be negative; placeWidgets derives the first nested row from that.
            const int h = std::min(blockHeight(child, sub, m_rowHeight), H - y);
            if (y + h > 0)
                m_squeezeRows.append({y, h, QString::fromLatin1(name), -1});
            y += h;
        }
    }
}

// Stops at the first entry without a node, just as computeListRows does, so that the height
// counted for a skipped item equals the one it takes when it is laid out.
int QZOVffWidget::itemAreasHeight(QZOVffNode *list, int item) const
{
    int sum = 0;
    for (const auto &[tree, path] : itemTrees(m_squeezeTree, item)) {
        QZOVffNode *sub = nodeForSqueezeChild(list, tree->name().constData());
        if (!sub)
            break;
        sum += blockHeight(sub, tree, m_rowHeight);
    }
    return sum;
}

void QZOVffWidget::computeListRows(QZOVffNode *node)
{
    QZOVffList *list = asList(node);
    const int H = height();
    // The list counts unsigned while rows are indexed with int, so the count is capped at INT_MAX.
    const int count = int(std::min<uint32_t>(list->count(), INT_MAX));
    int y = m_y0;
    if (y >= H)
        return;
    if (y + m_rowHeight > 0)
        m_rows.append({y, m_rowHeight, QStringLiteral("#h#"), -1});
    y += m_rowHeight;

    // Rows wholly above the top are counted, not visited.
    int i = std::max(m_firstItem, 0);
    while (i < count && y + m_rowHeight <= 0) {
        // Jumps over as many rows as fit above the top. With y = -90, rows of 20 and no open item
        // on the way, the target is 0 + 90 / 20 = 4, and y becomes -10: item 4 is the first one
        // partly in sight.
        const int target = std::min(count, i + (-y) / m_rowHeight);
        const int squeezed = nextSqueezedItem(m_squeezeTree, i);
        if (squeezed < 0 || squeezed >= target) {
            y += (target - i) * m_rowHeight;
            i = target;
            continue;
        }
        // An open item lies within the jump, so only the plain rows before it are skipped at once.
        // The item is then measured with its areas, and the walk ends here if some part of it
        // reaches below the top.
        y += (squeezed - i) * m_rowHeight;
        i = squeezed;
        const int whole = m_rowHeight + itemAreasHeight(list, i);
        if (y + whole > 0)
            break;
        y += whole;
        ++i;
    }

    while (y < H && i < count) {
        // Rows up to the next open item need no look into the squeeze tree, so they are added in a
        // tight inner loop.
        const int squeezed = nextSqueezedItem(m_squeezeTree, i);
        while (y < H && i < count && (squeezed < 0 || i < squeezed)) {
            m_rows.append({y, m_rowHeight, QString(), i});
            y += m_rowHeight;
            ++i;
        }
        if (y >= H || i >= count)
            break;
        // The row of an open item can lie above the top while its areas are still in sight, which
        // is why it is tested separately.
        if (y + m_rowHeight >= 0)
            m_rows.append({y, m_rowHeight, QString(), i});
        y += m_rowHeight;
        for (const auto &[tree, path] : itemTrees(m_squeezeTree, i)) {
            if (y >= H)
                break;
            QZOVffNode *sub = nodeForSqueezeChild(list, tree->name().constData());
            if (!sub)
                break;
            const int h = blockHeight(sub, tree, m_rowHeight);
            if (y + h >= 0)
                m_squeezeRows.append({y, h, QString::fromLatin1(path), i});
            y += h;
        }
        ++i;
    }
}

// Hands out the next widget of a kind for the current pass and puts it in place. A negative height
// means the widget keeps its own height and is not clipped. Null is returned for an empty size or
// a place wholly outside the view, so callers have to check.
QWidget *QZOVffWidget::placeWidget(int kind, int x, int y, int w, int h)
{
    if (w <= 0 || h == 0)
        return nullptr;
    if (h > 0) {
        // Clips to the view: y = -30 with height 100 in a view of 50 becomes y = 0 with height 50.
        // The caller has to make up for the part cut off at the top.
        const int top = std::max(y, 0), bottom = std::min(y + h, m_viewHeight);
        if (bottom <= top)
            return nullptr;
        y = top;
        h = bottom - top;
    }
    // Widgets are matched by their running number within the kind. The number must be raised only
    // after the checks above, so that refused places leave no gaps.
    const int n = ++m_placed[kind];
    QWidget *widget = m_widgetsInUse[kind].value(n);
    if (widget) {
        // Taken off the spare map, or the end of placeWidgets would release a widget that is in
        // use.
        m_widgetsSpare[kind].remove(n);
        // The resize below would otherwise lay out the node shown before; the setNode that follows
        // lifts the suspension.
        if (kind == NestedKind)
            static_cast<QZOVffWidget *>(widget)->m_layoutSuspended = true;
    } else {
        if (!m_widgetsFree[kind].isEmpty())
            widget = m_widgetsFree[kind].takeLast();
        else if (kind == NestedKind)
            widget = new QZOVffWidget(this);
        else if (kind == EditKind)
            widget = new QZOVffLineEdit(this);
        else
            widget = new QZOVffLabel(this);
        if (kind == NestedKind)
            static_cast<QZOVffWidget *>(widget)->m_layoutSuspended = true;
        m_widgetsInUse[kind].insert(n, widget);
    }
    if (h < 0) {
        // Only the width is fixed here, and the present height is passed on unchanged.
        widget->setFixedWidth(w);
        widget->setGeometry(x, y, w, widget->height());
    } else {
        widget->setFixedSize(w, h);
        widget->setGeometry(x, y, w, h);
    }
    widget->show();
    return widget;
}

void QZOVffWidget::releaseWidget(int kind, QWidget *w)
{
    if (kind == NestedKind) {
        auto *nested = static_cast<QZOVffWidget *>(w);
        // Hidden first, then emptied so that it lets go of its node and squeeze tree. setNode
        // lifts the suspension, hence it is set again afterwards.
        nested->hide();
        nested->setNode(QZOVffXNode(), 0, nullptr, nullptr);
        nested->m_layoutSuspended = true;
    } else if (kind == EditKind) {
        static_cast<QZOVffLineEdit *>(w)->release();
    } else {
        static_cast<QZOVffLabel *>(w)->release();
    }
    // Released widgets are kept, not deleted. They stay children of this widget and are taken from
    // here before a new one is made.
    m_widgetsFree[kind].append(w);
}

void QZOVffWidget::placeWidgets()
{
    // Each widget in use starts out as spare. Placing takes it off that map, and what remains at
    // the end is no longer needed.
    for (int k = 0; k < KindCount; ++k) {
        m_widgetsSpare[k] = m_widgetsInUse[k];
        m_placed[k] = 0;
    }
    QZOVffNode *node = m_xnode.node();
    QZOVffList *list = asList(node);
    const int columnCount = int(m_columns.size());
    for (const Row &row : std::as_const(m_rows)) {
        if (!node)
            break;
        if (row.entry == QLatin1String("#h#")) {
            for (int c = 0; c < columnCount; ++c) {
                const Column &col = m_columns[c];
                if (col.hidden)
                    continue;
                auto *label = static_cast<QZOVffLabel *>(placeWidget(HeaderKind, col.position, row.y, col.size, -1));
                if (!label)
                    continue;
                if (list)
                    label->showHeaderName(col.entry.toLatin1().constData());
                else
                    label->showColumnTitle(c);
            }
            continue;
        }
        if (list) {
            // The list has one current item at a time, and the child and comment lookups below
            // read from it. It must therefore be selected before the cells of its row are filled.
            if (!list->selectItem(row.index))
                continue;
            for (const Column &col : std::as_const(m_columns)) {
                if (col.hidden)
                    continue;
                const QByteArray name = col.entry.toLatin1();
                if (name == "#i#") {
                    if (auto *l = static_cast<QZOVffLabel *>(placeWidget(CellKind, col.position, row.y, col.size, -1)))
                        l->showIndex(row.index);
                } else if (name == "#c#") {
                    if (auto *l = static_cast<QZOVffLabel *>(placeWidget(CellKind, col.position, row.y, col.size, -1)))
                        l->showComment(list);
                } else if (col.bsqueeze || !isValueNode(list->child(name.constData()))) {
                    // The path of the expander is relative to the list: field "name" of item 3
                    // becomes "#3/name", the form in which the squeeze tree stores it.
                    const QByteArray expander = "#" + QByteArray::number(row.index) + "/" + name;
                    if (auto *l = static_cast<QZOVffLabel *>(placeWidget(CellKind, col.position, row.y, col.size, -1)))
                        l->showExpander(expander.constData());
                } else if (auto *e =
                               static_cast<QZOVffLineEdit *>(placeWidget(EditKind, col.position, row.y, col.size, -1))) {
                    e->setNode(list->child(name.constData()));
                }
            }
            continue;
        }
        // The rows below use columns 0 to 3 directly, so fewer columns must end the pass.
        if (columnCount < 4)
            break;
        const QByteArray name = row.entry.toLatin1();
        QZOVffNode *child = node->child(name.constData());
        if (auto *l = static_cast<QZOVffLabel *>(placeWidget(CellKind, m_columns[0].position, row.y, m_columns[0].size, -1)))
            l->showTypeName(child);
        if (auto *l = static_cast<QZOVffLabel *>(placeWidget(CellKind, m_columns[1].position, row.y, m_columns[1].size, -1)))
            l->showChildName(name.constData());
        // The value column holds an edit field for a value node; for other children, and for one
        // that was not found, it holds an expander.
        if (child && isValueNode(child)) {
            if (auto *e = static_cast<QZOVffLineEdit *>(
                    placeWidget(EditKind, m_columns[2].position, row.y, m_columns[2].size, -1)))
                e->setNode(child);
        } else if (auto *l = static_cast<QZOVffLabel *>(
                       placeWidget(CellKind, m_columns[2].position, row.y, m_columns[2].size, -1))) {
            l->showExpander(name.constData());
        }
        if (m_columns[3].hidden)
            continue;
        if (auto *l = static_cast<QZOVffLabel *>(placeWidget(CellKind, m_columns[3].position, row.y, m_columns[3].size, -1)))
            l->showComment(child);
    }

    for (const Row &area : std::as_const(m_squeezeRows)) {
        if (!node || m_contentWidth == INT_MAX)
            break;
        const QByteArray entry = area.entry.toLatin1();
        QZOVffSqueezeInTree *sub =
            findOrCreateSqueezeChild(m_squeezeTree, entry.constData(), list ? area.index : -1, true);
        const QByteArray childName = list ? "#" + QByteArray::number(area.index) + "/" + entry : entry;
        QZOVffNode *childNode = nodeForSqueezeChild(node, childName.constData());
        if (!sub || !childNode)
            continue;
        // An area starts one indent in and runs to the right end of the content, moving with the
        // horizontal origin.
        auto *nested = static_cast<QZOVffWidget *>(
            placeWidget(NestedKind, m_indent + m_x0, area.y, m_contentWidth - m_indent, area.h));
        if (!nested)
            continue;
        nested->setValueWidth(m_valueWidth);
        // placeWidget has cut off what lies above the top, so the nested widget starts as many
        // rows further down: y = -40 with rows of 20 gives first row 2. The null selection tells
        // it to leave the shared one alone.
        nested->setNode(QZOVffXNode(childNode), area.y < 0 ? -area.y / m_rowHeight : 0, sub, nullptr);
    }

    for (int k = 0; k < KindCount; ++k) {
        // Walks the spare map while removing from the map in use, so the iteration is not
        // disturbed by the removal.
        for (auto it = m_widgetsSpare[k].cbegin(); it != m_widgetsSpare[k].cend(); ++it) {
            m_widgetsInUse[k].remove(it.key());
            releaseWidget(k, it.value());
        }
        m_widgetsSpare[k].clear();
    }
    // Widgets made in this pass are stacked above older siblings and would cover the bars.
    m_hScrollBar->raise();
    m_vScrollBar->raise();
}

void QZOVffWidget::setX0(int value)
{
    // The bar counts in indents: value 3 with an indent of 20 gives an origin of -60.
    const int x = -m_indent * value;
    if (x == m_x0)
        return;
    setUpdatesEnabled(false);
    const int dx = x - m_x0;
    // Sideways scrolling shows no new rows, so the visible widgets are just shifted and nothing is
    // filled again. The column positions are updated below for the next placing.
    for (const auto &map : m_widgetsInUse)
        for (QWidget *w : map)
            if (w->isVisible())
                w->move(w->x() + dx, w->y());
    m_x0 = x;
    layoutIntervals(m_columns, m_x0, m_columnGap);
    setUpdatesEnabled(true);
}

void QZOVffWidget::setY0(int value)
{
    m_y0 = -value * m_rowHeight;
    // Sizes and columns do not depend on the vertical position, so only the rows and their widgets
    // are redone.
    computeRows();
    const QSignalBlocker block(this);
    // Refilling the widgets may touch the selection. It is saved and written back directly, with
    // this widget's signals held, so scrolling is no change of selection.
    const QZOVffSelection kept = *selection();
    placeWidgets();
    *selection() = kept;
}

void QZOVffWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (size() != event->size())
        std::printf("*** size mismatch in resize event : e->size=(%d,%d), size()=(%d,%d) ***\n", event->size().width(),
                    event->size().height(), width(), height());
    if (!m_layoutSuspended) {
        // An invalid last size marks the first resize event and counts as a change in both
        // directions.
        const bool wider = !m_lastSize.isValid() || m_lastSize.width() != event->size().width();
        const bool higher = !m_lastSize.isValid() || m_lastSize.height() != event->size().height();
        if (wider || higher) {
            computeViewArea();
            setupScrollBars();
            // The rows depend on the height alone; after a mere change of width the ones already
            // computed are placed again.
            if (higher)
                computeRows();
            placeWidgets();
        }
    }
    // Noted even while suspended, so that the next event compares with the size the widget really
    // had.
    m_lastSize = event->size();
}

void QZOVffWidget::wheelEvent(QWheelEvent *event)
{
    // Nested widgets do not scroll. The ignored event travels up the parents until it reaches the
    // root.
    if (m_parentNodeWidget) {
        event->ignore();
        return;
    }
    if (!m_wheelBusy) {
        // The bar is a child of this widget, so a wheel event it does not accept comes back here.
        // The flag ends that round trip instead of sending the event to the bar again.
        m_wheelBusy = true;
        const bool horizontal = std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y());
        QApplication::sendEvent(horizontal ? m_hScrollBar : m_vScrollBar, event);
        m_wheelBusy = false;
    }
    event->accept();
}

void QZOVffWidget::dumpColumns() const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        std::printf("%4d : x = %d, w = %d, entry = %s, bsqueeze = %s\n", i, c.position, c.size,
                    c.entry.toLatin1().constData(), c.bsqueeze ? "true" : "false");
    }
}

void QZOVffWidget::dumpRows() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &r = m_rows[i];
        // The index is printed unsigned, so rows that belong to no list item, stored with -1,
        // appear as 4294967295.
        std::printf("%4d : y = %d, h = %d, entry = %s, index = %u\n", i, r.y, r.h, r.entry.toLatin1().constData(),
                    unsigned(r.index));
    }
}

QZOVffSelection *QZOVffWidget::selection() const
{
    // One object serves the whole nest. It is null while the root is being destroyed, which
    // matters to nested widgets that die after it.
    return m_rootNodeWidget->m_selection;
}

// An index pair of -1 and -1 selects the node itself and no items of it.
void QZOVffWidget::selectItems(const char *path, int first, int last)
{
    setSelection(QZOVffSelection(path, first, last));
}

void QZOVffWidget::setSelection(const QZOVffSelection &sel)
{
    QZOVffSelection *current = selection();
    // Setting an equal selection is silent. Code that needs a signal in spite of that has to empty
    // the selection first, as watchFormat does.
    if (*current == sel)
        return;
    *current = sel;
    m_rootNodeWidget->update();
    emit m_rootNodeWidget->selectionChanged();
}

void QZOVffWidget::extendSelection(int index)
{
    QZOVffSelection sel = *selection();
    // Only the last index moves; the first stays where the selection was begun.
    sel.setLast(index);
    setSelection(sel);
}

void QZOVffWidget::clearSelectionNow()
{
    setSelection(QZOVffSelection());
}

// Clears the selection if it lies at or below the path; a null path clears it whatever it is.
void QZOVffWidget::clearSelection(const char *path)
{
    const QZOVffSelection sel = *selection();
    if (!sel.hasNodepath())
        return;
    if (!path) {
        clearSelectionNow();
        return;
    }
    if (!nodePathIsAtOrBelow(path, sel.nodepath()))
        return;
    // When this widget shows no list, a selection of exactly this path without items survives:
    // closing a child then removes only selections inside it, while its own row stays selected.
    if (m_xnode.hasListNode() || sel.path() != QByteArray(path) || sel.hasRange())
        clearSelectionNow();
}

void QZOVffWidget::ensureVisible(const char *path, int index)
{
    QZOVffWidget *root = m_rootNodeWidget;
    // Only the root has a bar to move, so nested widgets hand the request on.
    if (root != this) {
        root->ensureVisible(path, index);
        return;
    }
    if (!path || !m_vScrollBar->isVisible() || m_rowHeight <= 0)
        return;
    const QByteArray here(m_xnode.path());
    QByteArray target(path);
    if (!nodePathIsAtOrBelow(here.constData(), target.constData()))
        return;
    // The row is looked up relative to the shown node: with "/a" shown, "/a/b" becomes "b". For
    // "/" the cut already removes the slash.
    QByteArray relative = target.mid(here.size());
    if (relative.startsWith('/'))
        relative.remove(0, 1);
    const int r = rowOffset(relative.constData(), index, m_xnode, -1, m_squeezeTree, 1);
    // The rows in sight, counted from the top: an origin of -60 with rows of 20 gives 3, and a
    // view of 100 then gives 8 as the end.
    const int first = -m_y0 / m_rowHeight;
    const int last = m_viewHeight / m_rowHeight + first;
    if (r > first && r < last)
        return;
    // A row below the view becomes the last full one: for row 10 with five rows in view the bar
    // goes to 10 - 5 + 1 = 6. A row above is shown with one row before it. Both are held within
    // the range of the bar.
    if (r >= last)
        m_vScrollBar->setValue(std::min(r - m_viewHeight / m_rowHeight + 1, m_vScrollBar->maximum()));
    else
        m_vScrollBar->setValue(std::max(r - 1, m_vScrollBar->minimum()));
}

// Takes the actions to be used by the nest, connects them to the commands and rebuilds the context
// menu. It may be called again with other actions, and a null action simply leaves its entry out.
void QZOVffWidget::setEditActions(QAction *cut, QAction *copy, QAction *paste, QAction *grow, QAction *sort,
                                  QAction *fixup)
{
    QZOVffWidget *root = m_rootNodeWidget;
    if (root != this) {
        root->setEditActions(cut, copy, paste, grow, sort, fixup);
        return;
    }
    const struct {
        QAction *action;
        QAction *QZOVffWidget::*member;
        void (QZOVffWidget::*slot)();
    } edits[] = {
        {cut, &QZOVffWidget::m_cutAction, &QZOVffWidget::editCut},
        {copy, &QZOVffWidget::m_copyAction, &QZOVffWidget::editCopy},
        {paste, &QZOVffWidget::m_pasteAction, &QZOVffWidget::editPaste},
        {grow, &QZOVffWidget::m_growAction, &QZOVffWidget::editGrow},
        {sort, &QZOVffWidget::m_sortAction, &QZOVffWidget::editSort},
        {fixup, &QZOVffWidget::m_fixupAction, &QZOVffWidget::editFixup},
    };
    for (const auto &e : edits) {
        // An action handed in again must not run its command twice.
        if (this->*e.member && this->*e.member != e.action)
            disconnect(this->*e.member, &QAction::triggered, this, nullptr);
        this->*e.member = e.action;
        if (e.action)
            connect(e.action, &QAction::triggered, this, e.slot, Qt::UniqueConnection);
    }
    // Up and Dump are made once and kept over later calls, so their connections are not doubled.
    if (!m_upAction) {
        m_upAction = new QAction(tr("Up"), this);
        connect(m_upAction, &QAction::triggered, this, &QZOVffWidget::viewUp);
    }
    if (!m_dumpAction) {
        m_dumpAction = new QAction(tr("Dump"), this);
        connect(m_dumpAction, &QAction::triggered, this, &QZOVffWidget::viewDump);
    }
    if (!m_contextMenu) {
        m_contextMenu = new QMenu(this);
        connect(m_contextMenu, &QMenu::aboutToShow, this, &QZOVffWidget::aboutToShowContextMenu);
    } else {
        // The menu object stays, only its entries go. The actions belong to others and are added
        // again below, while the separator is owned by the menu and is deleted with the clearing.
        m_contextMenu->clear();
    }
    for (QAction *a : {m_cutAction, m_copyAction, m_pasteAction, m_growAction, m_sortAction, m_fixupAction})
        if (a)
            m_contextMenu->addAction(a);
    m_contextMenu->addSeparator();
    addViewActions(m_contextMenu);
    enableDisableActions();
}

void QZOVffWidget::addEditActions(QMenu *menu) const
{
    if (!menu)
        return;
    // The actions live in the root, so a nested widget offers the same ones as the widget around
    // it.
    const QZOVffWidget *root = m_rootNodeWidget;
    for (QAction *a : {root->m_cutAction, root->m_copyAction, root->m_pasteAction, root->m_growAction})
        if (a)
            menu->addAction(a);
    menu->addSeparator();
    for (QAction *a : {root->m_sortAction, root->m_fixupAction})
        if (a)
            menu->addAction(a);
}

void QZOVffWidget::addViewActions(QMenu *menu) const
{
    if (!menu)
        return;
    const QZOVffWidget *root = m_rootNodeWidget;
    for (QAction *a : {root->m_upAction, root->m_dumpAction})
        if (a)
            menu->addAction(a);
}

void QZOVffWidget::showContextMenu(QPoint globalPos)
{
    // Not exec(): a nested event loop here would run inside the label's
    // event handler, which a rebuild during the menu could delete.
    if (QMenu *menu = m_rootNodeWidget->m_contextMenu)
        menu->popup(globalPos);
}

void QZOVffWidget::updateShortcuts()
{
    QZOVffWidget *root = m_rootNodeWidget;
    QZOVShortcutObject *shortcuts = QZOVShortcutObject::instance();
    if (!shortcuts)
        return;
    // Sort and Fixup are not in this table and get no shortcut here.
    const struct {
        QAction *action;
        int entry;
    } table[] = {{root->m_cutAction, 5}, {root->m_copyAction, 6}, {root->m_pasteAction, 7}, {root->m_growAction, 9}};
    for (const auto &t : table)
        if (t.action)
            shortcuts->applyShortcut(t.action, t.entry);
}

void QZOVffWidget::enableDisableActions()
{
    QZOVffWidget *root = m_rootNodeWidget;
    if (root != this) {
        root->enableDisableActions();
        return;
    }
    QZOVApplication *app = QZOVApplication::instance();
    // Without an application object there is no clipboard, and cut, copy and paste are then
    // disabled.
    QZOVClipboard *clip = app ? &app->currentClipboard() : nullptr;
    const QZOVffSelection sel = *selection();
    // The states are worked out from the root's node and the shared selection, so a change of
    // either, or of the clipboard, calls for another run.
    const struct {
        QAction *action;
        bool enabled;
    } states[] = {
        {m_cutAction, clip && m_xnode.canCut(clip, sel)},
        {m_copyAction, clip && m_xnode.canCopySelection(clip, sel)},
        {m_pasteAction, clip && m_xnode.canPasteClipboard(clip, sel)},
        {m_growAction, m_xnode.canGrowSelection(sel)},
        {m_sortAction, true},
        {m_fixupAction, true},
        {m_dumpAction, true},
        {m_upAction, m_xnode.node() && m_xnode.node()->parentNode()},
    };
    for (const auto &st : states)
        if (st.action)
            st.action->setEnabled(st.enabled);
}

void QZOVffWidget::editCut()
{
    // Cut and copy take the same way and differ only in the last argument.
    copySelectionToRing(m_rootNodeWidget->m_xnode.owner(), *selection(), true);
}

void QZOVffWidget::editCopy()
{
    copySelectionToRing(m_rootNodeWidget->m_xnode.owner(), *selection(), false);
}

void QZOVffWidget::editPaste()
{
    QZOVApplication *app = QZOVApplication::instance();
    if (!app)
        return;
    m_rootNodeWidget->m_xnode.pasteClipboard(&app->currentClipboard(), *selection(), 1, true);
}

void QZOVffWidget::editGrow()
{
    m_rootNodeWidget->m_xnode.growSelection(*selection(), 1, true);
}

void QZOVffWidget::editSort()
{
    const QZOVffSelection sel = *selection();
    // Neither an empty selection nor the top node "/" is sorted; editFixup has the same limits.
    if (sel.hasNodepath() && sel.path() != "/")
        m_rootNodeWidget->m_xnode.touchSelection(sel, 3, true);
}

void QZOVffWidget::editFixup()
{
    const QZOVffSelection sel = *selection();
    if (sel.hasNodepath() && sel.path() != "/")
        m_rootNodeWidget->m_xnode.touchSelection(sel, 5, true);
}

void QZOVffWidget::viewUp()
{
    QZOVffNode *node = m_xnode.node();
    QZOVffNode *parent = node ? node->parentNode() : nullptr;
    if (!parent)
        return;
    // The parent opens in a window of its own, and this widget goes on showing its node.
    QZOVffXNode up(parent);
    openNewFFWindow(up);
}

void QZOVffWidget::viewDump()
{
    openNewDumpWindow(m_xnode);
}

void QZOVffWidget::viewDiff()
{
}

void QZOVffWidget::openNewDiffWindow(QZOVffXNode &)
{
}

void QZOVffWidget::openNewDumpWindow(QZOVffXNode &node)
{
    auto *dumper = new QZOVffDumper(nullptr, Qt::Window);
    // Nobody keeps a pointer to the window, so it deletes itself on closing. It also does not keep
    // the application running once the other windows are closed.
    dumper->setAttribute(Qt::WA_DeleteOnClose);
    dumper->setAttribute(Qt::WA_QuitOnClose, false);
    dumper->setNode(node.node());
    dumper->show();
}

void QZOVffWidget::test()
{
    selection()->dump();
}

void QZOVffWidget::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    update();
    emit focusChanged(true);
}

void QZOVffWidget::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    update();
    emit focusChanged(false);
}

// Closes the open areas of the widgets in this nest that a change at the path concerns, and tells
// whether there were such widgets. Those are the widgets showing a node at or below the path, and
// the list itself when the path names one of its items.
bool QZOVffWidget::dropSqueezeInsAt(const QByteArray &path)
{
    // Depth first: a widget below may be released when its parent drops.
    bool matched = false;
    // The combining operator evaluates its right side even after a match, so the remaining nested
    // widgets are visited too.
    for (QWidget *w : m_widgetsInUse[NestedKind])
        matched |= static_cast<QZOVffWidget *>(w)->dropSqueezeInsAt(path);
    const QByteArray own(m_xnode.path());
    QByteArray item = path;
    // Only an index in the last part of the path is cut: "/a/l#3" becomes "/a/l", the list whose
    // item changed, while "/a/l#3/f" stays as it is.
    const int hash = item.lastIndexOf('#');
    if (hash > item.lastIndexOf('/'))
        item.truncate(hash);
    if (!own.isEmpty() && (nodePathIsAtOrBelow(path.constData(), own.constData()) || own == item)) {
        if (m_squeezeTree) {
            // The children of the changed node may be different ones now, so areas opened for them
            // no longer apply, and neither do the cached positions of open items.
            clearSqueezeChildren(m_squeezeTree);
            m_squeezeTree->invalidateItemCache();
        }
        matched = true;
    }
    return matched;
}

void QZOVffWidget::watchFormat(const char *path)
{
    // The root answers for the whole nest through the recursion in dropSqueezeInsAt. An empty path
    // names no node and is ignored.
    if (m_rootNodeWidget != this || !path || !*path)
        return;
    const QByteArray changed(path);
    if (!dropSqueezeInsAt(changed))
        return;
    // The rows of what changed may have come or gone: lay out afresh.
    m_layoutSuspended = false;
    computeContentSize();
    computeViewArea();
    setupScrollBars();
    layoutColumns();
    computeRows();
    placeWidgets();
    const QZOVffSelection sel = *selection();
    if (sel.hasNodepath() && nodePathIsAtOrBelow(path, sel.nodepath())) {
        {
            // Emptied silently first: if the changed path itself was selected, selectItems would
            // find an equal selection and send no signal.
            const QSignalBlocker block(this);
            *m_selection = QZOVffSelection();
        }
        selectItems(path, -1, -1);
        // An edit field with the focus may by now stand for another node, so typing must not go on
        // in it.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
    }
    enableDisableActions();
}

void QZOVffWidget::focusEditAt(const QByteArray &path)
{
    for (QZOVffLineEdit *edit : m_rootNodeWidget->findChildren<QZOVffLineEdit *>()) {
        // Released fields wait in the pools as hidden children and are found by the search too, so
        // only a visible one may take the focus.
        if (edit->isVisible() && QByteArray(edit->xnode().path()) == path) {
            edit->takeFocus();
            return;
        }
    }
}

// Moves the selection by one list item or, without a range, to the neighbouring child of the same
// parent. False is returned only when nothing is selected; at either end the selection stays and
// the result is still true.
bool QZOVffWidget::moveSelection(bool down, bool extend)
{
    QByteArray field;
    // Remembers which field was being edited, so that the focus can go to the same field of the
    // new row.
    if (auto *edit = qobject_cast<QZOVffLineEdit *>(QApplication::focusWidget()))
        field = nodePathLastName(QByteArray(edit->xnode().path()));
    const QZOVffSelection sel = *selection();
    if (!sel.hasNodepath())
        return false;
    QZOVffXNode target;
    target.setPath(m_rootNodeWidget->m_xnode.owner(), sel.nodepath());
    if (sel.hasRange()) {
        if (QZOVffList *list = target.listNode()) {
            int index = -1;
            // Down goes on from the last selected item and up from the first, so from items 2 to 5
            // the next index is 6 or 1.
            if (down && uint32_t(sel.last()) + 1 < list->count())
                index = sel.last() + 1;
            else if (!down && sel.first() > 0)
                index = sel.first() - 1;
            if (index < 0)
                return true;
            if (extend)
                extendSelection(index);
            else
                selectItems(sel.nodepath(), index, index);
            // Must come before focusEditAt: the field of the new row exists only once the row has
            // been scrolled into view and placed.
            ensureVisible(sel.nodepath(), index);
            if (!field.isEmpty())
                focusEditAt(sel.path() + "#" + QByteArray::number(index) + "/" + field);
            return true;
        }
    }
    if (!target.isValid())
        return true;
    const QByteArray parentPath = nodePathParent(sel.path(), true);
    const QByteArray name = nodePathLastName(sel.path());
    QZOVffXNode parent;
    parent.setPath(m_rootNodeWidget->m_xnode.owner(), parentPath.constData());
    // The order of the parent's child names decides which neighbour is next. A name that is no
    // longer among them leaves the selection as it is.
    const std::vector<std::string> names = parent.childNames();
    const auto it = std::find(names.begin(), names.end(), name.toStdString());
    if (it == names.end())
        return true;
    const std::ptrdiff_t at = it - names.begin() + (down ? 1 : -1);
    if (at < 0 || at >= std::ptrdiff_t(names.size()))
        return true;
    const QByteArray next = nodePathAppend(parentPath, names[size_t(at)].c_str());
    selectItems(next.constData(), -1, -1);
    ensureVisible(next.constData(), -1);
    if (!field.isEmpty())
        focusEditAt(next);
    return true;
}

bool QZOVffWidget::navigationKey(QKeyEvent *event)
{
    if (!event)
        return false;
    // Up and Down always belong to the widget, even where there is nowhere to go.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        // The move is made on the root, whichever widget got the key, as the selection and the
        // scroll bar belong to it.
        m_rootNodeWidget->moveSelection(event->key() == Qt::Key_Down, event->modifiers() & Qt::ShiftModifier);
        event->accept();
        return true;
    }
    return false;
}

void QZOVffWidget::keyPressEvent(QKeyEvent *event)
{
    if (!navigationKey(event))
        QFrame::keyPressEvent(event);
}

void QZOVffWidget::squeezeIn(QZOVffPathPtr path)
{
    if (!m_squeezeTree || !path)
        return;
    // This only opens: a path that is already open, or that is no direct child of the shown node,
    // is left alone, since the toggle would close the one and misplace the other.
    if (nodePathParent(QByteArray(path), true) != QByteArray(m_xnode.path()) || hasSqueezeChild(m_squeezeTree, path))
        return;
    toggleSqueezeIn(path, false);
}

// Opens or closes the area of a child. With the second argument set, an open area is closed and
// the child is shown in a window of its own instead.
void QZOVffWidget::toggleSqueezeIn(QZOVffPathPtr path, bool out)
{
    if (!m_squeezeTree || !path)
        return;
    // Copied at the start because the text may belong to a label that is refilled when the widgets
    // are placed below, while the path is still needed after that.
    const QByteArray target(path);
    bool removed = false;
    if (!out) {
        removed = !toggleSqueezeChild(m_squeezeTree, path);
    } else if (hasSqueezeChild(m_squeezeTree, path)) {
        toggleSqueezeChild(m_squeezeTree, path);
        removed = true;
    }
    m_squeezeTree->invalidateItemCache();
    // A selection inside the closed area would have no visible row left.
    if (removed)
        clearSelection(target.constData());
    QZOVffWidget *root = m_rootNodeWidget;
    // An area changes the height of all widgets around it, so the nest is laid out from the root.
    // The columns can stay, as they do not depend on open areas.
    root->m_layoutSuspended = false;
    root->computeContentSize();
    root->computeViewArea();
    root->setupScrollBars();
    root->computeRows();
    root->placeWidgets();
    if (out) {
        QZOVffXNode node;
        node.setPath(m_xnode.owner(), target.constData());
        openNewFFWindow(node);
    }
}

void QZOVffWidget::forgetSqueezeIn()
{
    // The tree is being destroyed by its owner; only the pointer has to go, so that no later pass
    // follows it.
    m_squeezeTree = nullptr;
}

// Turns a click on a row or header into a new selection. A second click on what is already
// selected clears it unless keep is set; extend works only within a list that already has items
// selected.
void QZOVffWidget::updateSelection(QZOVffPathPtr path, bool extend, bool force, bool keep)
{
    const QZOVffSelection sel = *selection();
    const QByteArray here(m_xnode.path());
    if (!m_xnode.hasListNode()) {
        if (extend)
            return;
        // A header names no row: it stands for the shown node itself.
        QByteArray target = here;
        const QByteArray name = path ? nodePathLastName(QByteArray(path)) : QByteArray();
        // The top path already ends in a slash, so "/" with "a" gives "/a", while "/t" with "a"
        // gives "/t/a".
        if (!name.isEmpty())
            target = here == "/" ? here + name : here + '/' + name;
        if (sel.path() == target && !sel.hasRange()) {
            if (!keep)
                clearSelectionNow();
            return;
        }
        selectItems(target.constData(), -1, -1);
        return;
    }

    // Without a path the index stays -1, which stands for the list itself and not for one of its
    // items.
    int index = path ? nodePathIndex(path, 0) : -1;
    if (index < 0 && path)
        index = nodePathIndex(path, 1);
    const bool isHere = sel.hasNodepath() && sel.path() == here;
    // With keep set and force not, an index other than the sole selected one leaves a range
    // untouched: with items 2 to 5 selected, a click on 3 changes nothing, so the range can still
    // be acted on. Without keep, or with force, item 3 alone becomes selected.
    if (isHere && sel.hasRange()) {
        if (extend && index != -1)
            extendSelection(index);
        else if (index == sel.first() && index == sel.last()) {
            if (!keep)
                clearSelectionNow();
        } else if (!extend && (force || !keep || index == -1)) {
            selectItems(here.constData(), index, index);
        }
        return;
    }
    // The list itself is selected here without items. Clicking an item narrows the selection to
    // it, and clicking the header again removes it.
    if (isHere && !extend) {
        if (index != -1)
            selectItems(here.constData(), index, index);
        else if (!keep)
            clearSelectionNow();
        return;
    }
    // Extending needs a range in this same list to start from, so with another node selected it
    // does nothing.
    if (!extend)
        selectItems(here.constData(), index, index);
}

void QZOVffWidget::openNewFFWindow(QZOVffXNode &node)
{
    if (!node.isValid())
        return;
    auto *window = new QZOVffMainWindow(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->nodeWidget()->setValueWidth(m_valueWidth);
    QRect geometry;
    // The node shown here is opened as a second view at the same place, with the same areas open
    // and the same selection. Another node gets a fresh view in a larger window.
    if (node == m_xnode) {
        const int e = barExtent(this);
        const QSize hint = sizeHint();
        int w, h;
        // Takes the natural size but no more than the present view, adding the thickness of a bar
        // for a direction that is cut off. Content of 800 by 200 in a view of 400 by 300 with bars
        // of 16 gives 400 by 216.
        if (hint.isValid()) {
            w = hint.width();
            h = hint.height();
            if (m_viewWidth < w) {
                w = m_viewWidth;
                h += e;
                if (m_viewHeight < h) {
                    w += e;
                    h = m_viewHeight + e;
                }
            } else if (m_viewHeight < h) {
                h = m_viewHeight;
                w += e;
                if (m_viewWidth < w) {
                    h += e;
                    w = m_viewWidth + e;
                }
            }
        } else {
            w = m_viewWidth + e;
            h = m_viewHeight + e;
        }
        geometry = QRect(mapToGlobal(QPoint(0, 0)), QSize(w, h));
        // The new window gets a squeeze tree of its own made from this one, so areas opened or
        // closed there do not change this view.
        auto *copy = new QZOVffSqueezeInTree(window, node.path(), m_squeezeTree);
        window->setNode(node, 0, copy, selection());
    } else {
        window->showNode(node, 0, 0, 0, 0);
        QScreen *scr = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect desk = scr ? scr->availableGeometry() : QRect(0, 0, 1024, 768);
        // Two thirds of the available screen, set in by a fiftieth: on 1500 by 900 starting at 0
        // the window lies at 30, 18 and measures 1000 by 600.
        geometry = QRect(desk.x() + desk.width() / 50, desk.y() + desk.height() / 50, 2 * desk.width() / 3,
                         2 * desk.height() / 3);
    }
    window->setGeometry(geometry);
    window->show();
}
