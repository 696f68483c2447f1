/*
 * Finds, creates or takes away the widgets that an editor function puts into a window. Docks, dock
 * content and dialogs are recognised by an object name built from their title or name, the editor
 * id and a function id, so a repeated install reaches the widget made before instead of adding a
 * second. Tool box pages are looked up by their action instead. With remove set each template
 * answers null, and also when its window, box or title is unusable.
 */
#pragma once
// The member templates of QZOVEditorFunction that make docks, dock content,
// tool box pages and dialog windows; included by qzoveditor.h.
#include "qzoveditor.h"
#include "qzovtoolbox.h"

#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QVBoxLayout>

template <class Dock>
Dock *QZOVEditorFunction::dockOfId(QWidget *window, const QString &title, bool remove, int functionId)
{
    auto *main = qobject_cast<QMainWindow *>(window);
    if (!main || title.isEmpty())
        return nullptr;
    const QString key = objectKey(title, editorId(), functionId);
    Dock *found = nullptr;
    // A dock of the same name but another type is passed over. Each failed cast puts found back to
    // null, so after the loop it is set only if the break was reached.
    for (QDockWidget *candidate : main->findChildren<QDockWidget *>(key)) {
        if ((found = dynamic_cast<Dock *>(candidate)))
            break;
    }
    if (remove) {
        if (found)
            removeDock(main, found);
        return nullptr;
    }
    if (!found) {
        found = new Dock(translatedName(title), main, Qt::WindowFlags());
        // The name is what the next call searches for; QMainWindow also needs it to recognise the
        // dock when it saves and restores its state.
        found->setObjectName(key);
        placeDock(main, found);
    }
    detachDock(found);
    return found;
}

template <class W>
W *QZOVEditorFunction::dockContent(QDockWidget *dock, const QString &name, bool remove)
{
    QWidget *content = dock ? dock->widget() : nullptr;
    if (!content || name.isEmpty())
        return nullptr;
    const QString key = objectKey(name, editorId(), m_id);
    W *found = nullptr;
    for (QWidget *candidate : content->findChildren<QWidget *>(key)) {
        if ((found = dynamic_cast<W *>(candidate)))
            break;
    }
    if (!remove && !found) {
        found = new W(nullptr, Qt::WindowFlags());
        found->setObjectName(key);
        // The layout is made for the first widget only; later ones are appended to it in the order
        // of their installation.
        QLayout *layout = content->layout();
        if (!layout) {
            layout = new QVBoxLayout(content);
            layout->setAlignment(layout->alignment() | Qt::AlignTop);
        }
        layout->addWidget(found);
        return found;
    }
    if (remove && found) {
        if (QLayout *layout = content->layout())
            layout->removeWidget(found);
        // Deleted at once, not deferred as in installDialogWidget, so a pointer from an earlier
        // call is dangling afterwards.
        delete found;
        return nullptr;
    }
    return found;
}

template <class W>
W *QZOVEditorFunction::installToolWidget(QZOVToolBox *box, QAction *action, bool remove)
{
    if (!box)
        return nullptr;
    QWidget *registered = box->toolWidget(action);
    W *panel = dynamic_cast<W *>(registered);
    // A registered page of another type is cleared even on install, because createToolWidget then
    // has to supply one of type W.
    if (registered && (remove || !panel)) {
        box->setToolWidget(action, nullptr);
        panel = nullptr;
    }
    if (!remove && !panel)
        panel = box->createToolWidget<W>(action);
    return remove ? nullptr : panel;
}

template <class W>
W *QZOVEditorFunction::installDialogWidget(QWidget *parent, const QString &title, Qt::WindowFlags flags,
                                           Qt::WindowModality modality, bool remove)
{
    if (!parent || title.isEmpty())
        return nullptr;
    const QString key = objectKey(title, editorId(), m_id);
    // Only direct children count, which is enough because a new panel gets parent as its parent
    // below.
    QWidget *existing = parent->findChild<QWidget *>(key, Qt::FindDirectChildrenOnly);
    if (remove) {
        if (existing) {
            // Gone from the lookup at once, deleted once its events are done.
            existing->setObjectName(QString());
            existing->hide();
            existing->deleteLater();
        }
        return nullptr;
    }
    // An existing widget of another type gives null and is not replaced. One that fits keeps the
    // flags and modality of its creation; the arguments of this call are not applied to it.
    if (existing)
        return dynamic_cast<W *>(existing);
    W *panel = new W(parent, flags);
    panel->setWindowModality(modality);
    panel->setObjectName(key);
    panel->setWindowTitle(translatedName(title));
    return panel;
}
