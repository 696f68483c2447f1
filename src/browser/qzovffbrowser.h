#pragma once
// The editor that stands for the whole browser in the main window: its
// widget is the browser widget, and its commands go on to that widget.
#include "qzovffeditor.h"

#include <QString>

class QZOVffBrowserWidget;
class QZOVffDrawWindow;

class QZOVffBrowser : public QZOVffEditor
{
    Q_OBJECT
public:
    QZOVffBrowser(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent = nullptr,
                  const char *name = nullptr);

    QZOVffBrowserWidget *browserWidget() const;
    bool closeAllFiles();
    QZOVffDrawWindow *drawWindowOf(QZOVffFile *file);
    QList<QZOVffFile *> fileNodes();

public slots:
    void setEditType(EditType type) override;
    void makeWidget() override;
    void copy() override;
    void cut() override;
    void paste() override;
    void create() override;
    void fixup(int level) override;
    void selectParent();
    void selectNeighborA();
    void selectNeighborB();
    void newFile();
    void open();
    void openPath(const QString &path);
    void close();
    void closeAll();
    void print() override;
    void importFile() override;
    void exportFile() override;
    void save();
    void saveAs();
    void saveAll();
};
