#pragma once
// The browser's working area: on the left one file window per open file,
// each showing the file's tree; on the right the node editor on the node last
// selected in a file window. It runs every flow that opens, saves and closes
// files and that makes, replaces, clones and detaches node editors.
#include "qzovff.h"
#include "qzovffdisplayhelpers.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QZOVffBrowser;
class QZOVffDrawWindow;
class QZOVffEditor;
class QZOVffFile;

class QZOVffBrowserWidget : public QWidget, public QZOVff
{
    Q_OBJECT
public:
    QZOVffBrowserWidget(QZOVffBrowser *browser, const char *name);
    ~QZOVffBrowserWidget() override;

    // Every editor below this widget of that object name (all when null), in
    // child order.
    virtual QList<QZOVffEditor *> editors(const char *name);

    void setEditType(int type);
    bool closeAllFiles();
    QZOVffDrawWindow *drawWindowOf(QZOVffFile *file);
    QList<QZOVffFile *> fileNodes();

    QZOVffDrawWindow *nodeEditor() const { return m_nodeEditor; }
    int nodeEditType() const { return m_nodeEditType; }
    int displayType() const { return m_displayType; }
    QWidget *editorPane() const { return m_editorPane; }
    QWidget *selectorPane() const { return m_selectorPane; }

    // The warnings of the browser; tests replace the message box. An empty
    // function brings it back. Returns the previous one.
    static QZOVffQuestion setWarningBox(QZOVffQuestion box);

signals:
    void editCaptionChanged(const QString &caption);
    void fileNodesChanged();

public slots:
    void newFile();
    void open();
    void openPath(const QString &path);
    void closeFile();
    void closeAll();
    void save();
    void saveAs();
    void saveAll();
    void importFile();
    void exportFile();
    void print();
    void copy();
    void cut();
    void paste();
    void create();
    void fixup(int level);
    void selectParent();
    void selectNeighborA();
    void selectNeighborB();
    void createEditor(QZOVffFile *file, const char *path);
    void createTool(QZOVffFile *file, const char *path);
    void createOrCloneEditor(QZOVffFile *file, const char *path);
    void cloneEditor();
    void detachEditor();
    void updateEditor();

private:
    QZOVffEditor *editorOfPath(const QString &path);
    void syncSelector();
    bool selectNeighbor(bool below);
    void deleteNodeEditor();
    void createPanes();
    QZOVffDrawWindow *makeNodeEditor(QZOVffFile *file, const char *path);
    // Passes an editor's title on as the caption and notes whose it is.
    void showCaption(QZOVffEditor *editor, const QString &title);

    QZOVffBrowser *m_browser;
    QWidget *m_editorPane = nullptr;
    QWidget *m_selectorPane = nullptr;
    QZOVffDrawWindow *m_nodeEditor = nullptr;
    int m_nodeEditType = 1;
    int m_displayType = 4;
    QList<QZOVffEditor *> m_editorList;
    QPointer<QZOVffEditor> m_captionEditor;
};
