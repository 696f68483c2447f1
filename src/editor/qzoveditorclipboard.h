#pragma once
// The clipboard ring as the editor floor reaches it. The application above
// registers an object that forwards to its ring and emits clipboardChanged()
// when the ring's current entry or data change; without one the editors of
// the process share one entry of their own, so copy and paste still meet.
#include "qzovclipboard.h"

#include <QObject>

class QZOVEditorClipboard : public QObject
{
    Q_OBJECT
public:
    explicit QZOVEditorClipboard(QObject *parent = nullptr) : QObject(parent) {}

    virtual QZOVClipboard &current() { return m_entry; }
    // Flag 1 asks for a fresh ring entry when the current one is not empty.
    virtual QZOVClipboard &clipboardAt(int flags)
    {
        (void)flags;
        return m_entry;
    }
    virtual void notifyDataChanged() { emit clipboardChanged(); }

    // The registered object, else the built-in one; never null.
    static QZOVEditorClipboard *instance();
    static void setInstance(QZOVEditorClipboard *clipboard);

signals:
    void clipboardChanged();

private:
    QZOVClipboard m_entry;
};
