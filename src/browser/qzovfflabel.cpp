/*
 * Turns one reusable label into the different cells of a node widget. Each show method sets the
 * path the cell stands for, then the kind, which fixes font, frame, alignment and file watching,
 * and then the text. Painting compares the stored path with the widget's selection, and a click
 * passes it back to the widget, except on a header or a plain label. Value and comment cells also
 * read their text again when the file reports a format change.
 */
#include "qzovfflabel.h"

#include "nodepath.h"
#include "qzovclipboard.h"
#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffwidget.h"
#include "qzovffwidgetmetrics.h"
#include "qzovnodetypes.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Adds a slash only where the parent lacks one: "a" and "b" give "a/b", and "/" and "b" give "/b".
QByteArray childPath(const QByteArray &parent, const char *name)
{
    QByteArray path = parent;
    if (!path.endsWith('/'))
        path += '/';
    return path + (name ? name : "");
}

// Whether the selection names the path with an item range that holds index,
// or, for index -1, the path without any range.
bool selectionContains(const QZOVffSelection &sel, const QByteArray &path, int index)
{
    if (!sel.hasNodepath() || sel.path() != path)
        return false;
    if (!sel.hasRange())
        return index == -1;
    // Must come before the casts below, which would turn -1 into 4294967295. Both ends of a range
    // count, so 2 to 4 holds 2, 3 and 4.
    if (index < 0)
        return false;
    const ZOVIndexSelection &ranges = sel.indices();
    for (int r = 0; r < ranges.rangeCount(); ++r)
        if (uint32_t(index) >= ranges.rangeFirst(r) && uint32_t(index) <= ranges.rangeLast(r))
            return true;
    return false;
}

} // namespace

QZOVffLabel::QZOVffLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags), m_nodeWidget(qobject_cast<QZOVffWidget *>(parent))
{
    const QZOVffWidgetMetrics &metrics = nodeWidgetMetrics();
    setFixedHeight(metrics.fontHeight + 2 * metrics.rowPadding);
    // m_kind starts at -1, so this call is not cut short by the test for an unchanged kind and the
    // plain style is really applied.
    setKind(Plain);
}

void QZOVffLabel::setKind(int kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    const QZOVffWidgetMetrics &metrics = nodeWidgetMetrics();
    const bool panel = kind == Header || kind == ItemIndex;
    setFrameStyle(panel ? QFrame::StyledPanel | QFrame::Raised : QFrame::NoFrame);
    setFont(kind == ValueText || kind == Comment ? metrics.italicFont : metrics.plainFont);
    setAlignment(panel || kind == Expander ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    setAutoFillBackground(false);
    // A label that was a "-" expander must take clicks again in its next role.
    setEnabled(true);
    watchOwner();
}

void QZOVffLabel::watchOwner()
{
    QZOVffFile *file = ownerFile();
    // Both the file watched so far and the present one are disconnected first, so repeated calls
    // leave at most one connection and a format change updates the text once.
    if (m_watched)
        disconnect(m_watched, nullptr, this, nullptr);
    if (file)
        disconnect(file, nullptr, this, nullptr);
    m_watched = nullptr;
    if (file && (m_kind == ValueText || m_kind == Comment)) {
        connect(file, qOverload<const char *>(&QZOVffFile::formatChanged), this, &QZOVffLabel::watchFormat);
        m_watched = file;
    }
}

QZOVffFile *QZOVffLabel::ownerFile() const
{
    return m_nodeWidget ? qobject_cast<QZOVffFile *>(m_nodeWidget->currentXNode().owner()) : nullptr;
}

QByteArray QZOVffLabel::widgetPath() const
{
    return m_nodeWidget ? QByteArray(m_nodeWidget->currentXNode().path()) : QByteArray();
}

void QZOVffLabel::setPath(const QByteArray &path)
{
    m_path = path;
    m_basePath = nodePathStripIndex(path);
}

QZOVffNode *QZOVffLabel::node() const
{
    QZOVffNode *owner = m_nodeWidget ? m_nodeWidget->currentXNode().owner() : nullptr;
    // An empty path would name the file itself.
    if (!owner || m_path.isEmpty())
        return nullptr;
    return owner->findNode(m_path.constData(), 3);
}

void QZOVffLabel::setLabelText(const QString &text)
{
    clear();
    setText(text);
}

void QZOVffLabel::release()
{
    hide();
    setKind(Plain);
}

// The path is ignored: a change anywhere in the file makes the cell read its text again. The show
// methods rely on this when they pass null to fill the cell.
void QZOVffLabel::watchFormat(const char *)
{
    if (m_kind == ValueText)
        setText(dictValueText(node()));
    else if (m_kind == Comment)
        setText(dictNodeComment(node()));
}

void QZOVffLabel::showColumnTitle(int column)
{
    static const char *const titles[] = {QT_TR_NOOP("Type"), QT_TR_NOOP("Name"), QT_TR_NOOP("Value"),
                                         QT_TR_NOOP("Comment")};
    setPath(widgetPath());
    setKind(Header);
    setLabelText(column >= 0 && column < 4 ? tr(titles[column]) : tr("void"));
}

void QZOVffLabel::showHeaderName(const char *name)
{
    const QByteArray n(name ? name : "");
    setPath(widgetPath());
    setKind(Header);
    if (n == "#i#")
        setLabelText(QStringLiteral("#"));
    else if (n == "#c#")
        setLabelText(tr("Comment"));
    else
        setLabelText(QString::fromLatin1(n));
}

void QZOVffLabel::showIndex(int n)
{
    const QByteArray w = widgetPath();
    // A negative number leaves the path without an index, but the text still shows the number.
    setPath(n >= 0 ? nodePathAppendIndex(w, unsigned(n)) : w);
    setKind(ItemIndex);
    setLabelText(QString::number(n));
}

void QZOVffLabel::showTypeName(QZOVffNode *node)
{
    setPath(node ? node->basePath() : QByteArray());
    setKind(TypeName);
    setLabelText(dictTypeName(node));
}

void QZOVffLabel::showChildName(const char *name)
{
    setPath(childPath(widgetPath(), name));
    setKind(ChildName);
    setLabelText(QString::fromLatin1(name ? name : ""));
}

void QZOVffLabel::showExpander(const char *name)
{
    const QByteArray w = widgetPath();
    // A name that starts with '#' is joined without a slash: "a" and "#x" give "a#x", while "x"
    // gives "a/x".
    setPath(name && name[0] == '#' ? w + name : childPath(w, name));
    QZOVffNode *owner = m_nodeWidget ? m_nodeWidget->currentXNode().owner() : nullptr;
    // The probes select along their paths and may leave the shown list on
    // no item; the cells placed after this one still read its row.
    QZOVffList *shown = m_nodeWidget ? m_nodeWidget->currentXNode().listNode() : nullptr;
    const int row = shown ? shown->currentIndex() : -1;
    QZOVffNode *target = owner ? owner->findNode(m_path.constData(), 3) : nullptr;
    const QZOVffSelection sel(m_path);
    QZOVClipboard clip;
    bool open = false;
    // An existing target counts as open when it can be both copied and removed, a missing one when
    // the file can grow it. The clipboard here is local and serves only these probes.
    if (target)
        open = target->canCopySelection(&clip, sel) && target->canRemoveSelection(&clip, sel);
    else if (owner)
        open = QZOVffXNode(owner).canGrowSelection(sel);
    if (row >= 0) {
        shown = m_nodeWidget->currentXNode().listNode();
        if (shown && shown->currentIndex() != row)
            shown->selectItem(row);
    }
    // "*" covers both open cases, "+" is a target that exists but is not open, and "-" means
    // neither. Only "-" disables the label, so it takes no clicks.
    const QString mark = QLatin1String(open ? "*" : target ? "+" : "-");
    setKind(Expander);
    setLabelText(mark);
    setEnabled(mark != QLatin1String("-"));
}

void QZOVffLabel::showValueText(QZOVffNode *node)
{
    setPath(node ? node->basePath() : QByteArray());
    setKind(ValueText);
    // The node widget may have moved to another file since the kind was set.
    if (m_watched != ownerFile())
        watchOwner();
    watchFormat(nullptr);
}

void QZOVffLabel::showComment(QZOVffNode *node)
{
    setPath(node ? node->nodePath() : QByteArray());
    setKind(Comment);
    if (m_watched != ownerFile())
        watchOwner();
    watchFormat(nullptr);
}

bool QZOVffLabel::isSelected() const
{
    if (!m_nodeWidget)
        return false;
    const QZOVffSelection *sel = m_nodeWidget->selection();
    if (!sel)
        return false;
    if (m_kind == Expander && m_nodeWidget->currentXNode().isValid()) {
        // The expander of a field of list item n also lights up with item n.
        const qsizetype slash = m_path.lastIndexOf('/');
        const QByteArray parent = slash >= 0 ? m_path.left(slash) : QByteArray();
        // For field c of item 2 in list b, the parent path gives n = 2, so a selection of b with
        // range 1 to 3 lights this cell. If the cell's own path ends in an index, n becomes -1 and
        // the parent matches only when selected without a range.
        int n = nodePathIndex(parent.constData(), 0);
        if (nodePathIndex(m_path.constData(), 0) >= 0)
            n = -1;
        return selectionContains(*sel, nodePathStripIndex(parent), n) || selectionContains(*sel, m_path, -1);
    }
    // A header stands for the whole shown node, so it needs a selection without a range even if
    // its path ends in an index.
    const int index = m_kind == Header ? -1 : nodePathIndex(m_path.constData(), 0);
    return selectionContains(*sel, m_basePath, index);
}

void QZOVffLabel::click(bool shift, bool contextMenu)
{
    if (!m_nodeWidget)
        return;
    switch (m_kind) {
    case Plain:
        break;
    case Header:
        // A null path is passed instead of the header's own, unlike for the cells in the default
        // case.
        m_nodeWidget->updateSelection(nullptr, shift, false, contextMenu);
        break;
    case Expander:
        m_nodeWidget->toggleSqueezeIn(m_path.constData(), shift);
        break;
    default:
        m_nodeWidget->updateSelection(m_path.constData(), shift, false, contextMenu);
        break;
    }
}

void QZOVffLabel::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLabel opens its own, since Qt allows only one
        // active painter per widget. The background is drawn here because setKind turns automatic
        // filling off.
        QPainter painter(this);
        if (isSelected())
            painter.fillRect(rect(), Qt::yellow);
        else
            painter.eraseRect(rect());
    }
    QLabel::paintEvent(event);
}

void QZOVffLabel::mousePressEvent(QMouseEvent *event)
{
    // Other buttons change nothing here; a right click selects through contextMenuEvent. Accepting
    // the event keeps it from going on to the parent widget.
    if (event->button() == Qt::LeftButton)
        click(event->modifiers() & Qt::ShiftModifier, false);
    event->accept();
}

void QZOVffLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_kind == Header && m_nodeWidget && event->button() == Qt::LeftButton)
        m_nodeWidget->openNewFFWindow(m_nodeWidget->currentXNode());
    event->accept();
}

void QZOVffLabel::contextMenuEvent(QContextMenuEvent *event)
{
    // The selection is updated before the menu opens, so the menu finds the clicked cell already
    // handled.
    click(event->modifiers() & Qt::ShiftModifier, true);
    if (m_nodeWidget)
        m_nodeWidget->showContextMenu(event->globalPos());
    event->accept();
}
