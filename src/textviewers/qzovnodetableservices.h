#pragma once
// What the 'kern' Table Viewer needs of the browser's node table, which sits
// on a floor above it: the application registers an implementation at
// start-up; without one the viewer shows its preview but no table.
#include "qzovffselection.h"

class QWidget;
class QZOVffXNode;

class QZOVNodeTableServices
{
public:
    virtual ~QZOVNodeTableServices() = default;
    // A table of the items of a list node; it has the signal selectionChanged().
    virtual QWidget *createNodeTable(QWidget *parent) = 0;
    virtual void showNode(QWidget *table, const QZOVffXNode &node) = 0;
    virtual void selectItems(QWidget *table, const QByteArray &path, int first, int last) = 0;
    // The table's current selection; empty without one.
    virtual QZOVffSelection selection(QWidget *table) = 0;

    static QZOVNodeTableServices *instance();
    static void setInstance(QZOVNodeTableServices *services);
};
