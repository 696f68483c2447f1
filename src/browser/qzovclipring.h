#pragma once
// The application's ring of clipboard items.
#include "qzovclipboard.h"
#include "zovring.h"

#include <QObject>

class QZOVffNode;
class QZOVffSelection;

class QZOVClipRing : public QObject, public zovring<QZOVClipboard>
{
    Q_OBJECT
public:
    explicit QZOVClipRing(QObject *parent = nullptr) : QObject(parent) {}

    void clearAll();
    void removeCurrentClipboard();
    void notifyDataChanged() { emit clipboardDataChanged(); }

public slots:
    // One line per slot in use on standard output, the current one marked
    // "+": what a developer asks for when the ring misbehaves.
    void dump();

signals:
    void clipboardCurrentChanged();
    void clipboardStackChanged();
    void clipboardDataChanged();

protected:
    void currentChanged() override { emit clipboardCurrentChanged(); }
    void stackChanged() override { emit clipboardStackChanged(); }
};

// Copies the selection below owner into a fresh entry of the application's
// ring and, with cut, removes it from the tree; what could not be copied is
// never removed, as it would be lost. False without an application or when
// nothing was copied.
bool copySelectionToRing(QZOVffNode *owner, const QZOVffSelection &selection, bool cut);
