#pragma once
// The editors the browser makes: each adds one widget kind to the table
// editor and hands every other kind down the chain, so the last of them can
// show a node in every way: as node widget, as dump or as font display.
#include "qzovfftableeditor.h"

class QZOVffPowerEdit : public QZOVffTableEditor
{
    Q_OBJECT
public:
    QZOVffPowerEdit(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent = nullptr,
                    const char *name = nullptr);

    QZOVffSelection selection() override;

public slots:
    void makeWidget() override;
    int getScrollValue(Qt::Orientation orientation) override;
    void setScrollValue(Qt::Orientation orientation, int value) override;
};

class QZOVffDumpWindow : public QZOVffPowerEdit
{
    Q_OBJECT
public:
    QZOVffDumpWindow(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent = nullptr,
                     const char *name = nullptr);

public slots:
    void makeWidget() override;
};

class QZOVffDrawWindow : public QZOVffDumpWindow
{
    Q_OBJECT
public:
    QZOVffDrawWindow(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent = nullptr,
                     const char *name = nullptr);

    QZOVffSelection selection() override;

public slots:
    void makeWidget() override;
    void print() override;
};
