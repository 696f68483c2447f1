#pragma once
// A node table for the viewers' tests: it shows a list node by path and
// keeps a selection the test sets, as the browser's table does.
#include "qzovffnode.h"
#include "qzovffselection.h"
#include "qzovffxnode.h"
#include "qzovnodetableservices.h"

#include <QWidget>

class FakeNodeTable : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    QByteArray shownPath;
    QZOVffSelection current;
    void choose(const QByteArray &path, int first, int last)
    {
        current = QZOVffSelection(path, first, last);
        emit selectionChanged();
    }
    void chooseRanges(const QByteArray &path, const char *ranges)
    {
        current = QZOVffSelection(path);
        current.indices().setText(ranges);
        emit selectionChanged();
    }
signals:
    void selectionChanged();
};

class FakeNodeTables : public QZOVNodeTableServices
{
public:
    QWidget *createNodeTable(QWidget *parent) override { return new FakeNodeTable(parent); }
    void showNode(QWidget *table, const QZOVffXNode &node) override
    {
        static_cast<FakeNodeTable *>(table)->shownPath = node.node() ? node.node()->nodePath() : QByteArray();
    }
    void selectItems(QWidget *table, const QByteArray &path, int first, int last) override
    {
        static_cast<FakeNodeTable *>(table)->choose(path, first, last);
    }
    QZOVffSelection selection(QWidget *table) override { return static_cast<FakeNodeTable *>(table)->current; }
};
