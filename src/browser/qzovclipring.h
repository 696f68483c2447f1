#pragma once
// The application's ring of clipboard items.
#include "qzovclipboard.h"
#include "zovring.h"

#include <QObject>

class QZOVClipRing : public QObject, public zovring<QZOVClipboard>
{
    Q_OBJECT
public:
    explicit QZOVClipRing(QObject *parent = nullptr) : QObject(parent) {}

    void clearAll();
    void removeCurrentClipboard();
    void notifyDataChanged() { emit clipboardDataChanged(); }

signals:
    void clipboardCurrentChanged();
    void clipboardStackChanged();
    void clipboardDataChanged();

protected:
    void currentChanged() override { emit clipboardCurrentChanged(); }
    void stackChanged() override { emit clipboardStackChanged(); }
};
