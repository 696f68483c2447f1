#include "qzovffwidget.h"

#include "nodepath.h"
#include "qzovffwidgetmetrics.h"
#include "qzovsqueezetree.h"

#include <QKeyEvent>
#include <QSignalBlocker>

QZOVffWidget::QZOVffWidget(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags), m_parentNodeWidget(qobject_cast<QZOVffWidget *>(parent))
{
    m_rootNodeWidget = this;
    while (m_rootNodeWidget->m_parentNodeWidget)
        m_rootNodeWidget = m_rootNodeWidget->m_parentNodeWidget;
    initNodeWidgetMetrics(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    if (m_parentNodeWidget)
        connect(this, &QZOVffWidget::selectionChanged, m_parentNodeWidget, &QZOVffWidget::selectionChanged);
    else
        m_selection = new QZOVffSelection();
}

QZOVffWidget::~QZOVffWidget()
{
    // Nested widgets still die after this and must find no selection.
    delete m_selection;
    m_selection = nullptr;
}

void QZOVffWidget::setNode(const QZOVffXNode &node, int, QZOVffSqueezeInTree *tree, const QZOVffSelection *passed)
{
    if (m_squeezeTree)
        disconnect(m_squeezeTree, nullptr, this, nullptr);
    const bool sameNode = m_xnode == node;
    m_xnode = node;
    m_squeezeTree = tree;
    if (tree)
        connect(tree, &QObject::destroyed, this, &QZOVffWidget::forgetSqueezeIn);

    QZOVffSelection *current = selection();
    const QZOVffSelection noted = *current;
    QZOVffSelection next;
    if (passed && nodePathIsAtOrBelow(m_xnode.path(), passed->nodepath()))
        next = *passed;
    else if (sameNode)
        next = noted;
    if (next != noted) {
        const QSignalBlocker block(m_rootNodeWidget);
        m_rootNodeWidget->setSelection(next);
    }
    if (*current != noted)
        emit m_rootNodeWidget->selectionChanged();
}

QZOVffSelection *QZOVffWidget::selection() const
{
    return m_rootNodeWidget->m_selection;
}

void QZOVffWidget::select(const char *path, int first, int last)
{
    setSelection(QZOVffSelection(path, first, last));
}

void QZOVffWidget::setSelection(const QZOVffSelection &sel)
{
    QZOVffSelection *current = selection();
    if (*current == sel)
        return;
    *current = sel;
    m_rootNodeWidget->update();
    emit m_rootNodeWidget->selectionChanged();
}

void QZOVffWidget::extendSelection(int index)
{
    QZOVffSelection sel = *selection();
    sel.setLast(index);
    setSelection(sel);
}

void QZOVffWidget::clearSelectionNow()
{
    setSelection(QZOVffSelection());
}

void QZOVffWidget::showContextMenu(QPoint)
{
    // There is no context menu to show yet.
}

bool QZOVffWidget::navigationKey(QKeyEvent *event)
{
    if (!event)
        return false;
    // Up and Down always belong to the widget, even where there is nowhere to go.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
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

void QZOVffWidget::toggleSqueezeIn(QZOVffPathPtr path, bool out)
{
    if (!m_squeezeTree || !path)
        return;
    if (!out) {
        toggleSqueezeChild(m_squeezeTree, path);
        return;
    }
    if (hasSqueezeChild(m_squeezeTree, path))
        toggleSqueezeChild(m_squeezeTree, path);
    QZOVffXNode target;
    target.setPath(m_xnode.owner(), path);
    openNewFFWindow(target);
}

void QZOVffWidget::forgetSqueezeIn()
{
    m_squeezeTree = nullptr;
}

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
        if (!name.isEmpty())
            target = here == "/" ? here + name : here + '/' + name;
        if (sel.path() == target && !sel.hasRange()) {
            if (!keep)
                clearSelectionNow();
            return;
        }
        select(target.constData(), -1, -1);
        return;
    }

    int index = path ? nodePathIndex(path, 0) : -1;
    if (index < 0 && path)
        index = nodePathIndex(path, 1);
    const bool isHere = sel.hasNodepath() && sel.path() == here;
    if (isHere && sel.hasRange()) {
        if (extend && index != -1)
            extendSelection(index);
        else if (index == sel.first() && index == sel.last()) {
            if (!keep)
                clearSelectionNow();
        } else if (!extend && (force || !keep || index == -1)) {
            select(here.constData(), index, index);
        }
        return;
    }
    if (isHere && !extend) {
        if (index != -1)
            select(here.constData(), index, index);
        else if (!keep)
            clearSelectionNow();
        return;
    }
    if (!extend)
        select(here.constData(), index, index);
}

void QZOVffWidget::openNewFFWindow(QZOVffXNode &)
{
    // There is no node window to open yet.
}
