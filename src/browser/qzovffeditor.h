#pragma once
// Node editors: a QObject that shows one node of an open file in a widget it
// builds for its edit type, and routes selection, focus and edit commands
// between that widget, the browser and the node model. The editor keeps the
// node as file node plus path, so it survives changes of the tree.
#include "qzovff.h"
#include "qzovffselection.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QTreeWidgetItem;
class QWidget;
class QZOVffFile;
class QZOVffNode;

// 5 and 6 belong to the font display family but no editor builds a widget of
// its own for them.
enum EditType {
    EditNone = 0,
    EditTable = 1,
    EditNodeWidget = 2,
    EditDump = 3,
    EditFontDisplay = 4,
    EditFontDisplay5 = 5,
    EditFontDisplay6 = 6
};

// What the browser carries over when it replaces its node editor.
struct QZOVffEditState {
    bool valid = false;
    bool focused = false;
    int editType = 0;
    QByteArray nodePath;
    int horizontal = -1;
    int vertical = -1;
};

// Mix-in of the widgets that editors build for nodes.
class QZOVffWidgetInterface : public QZOVff
{
public:
    explicit QZOVffWidgetInterface(QObject *reporter = nullptr) : m_reporter(reporter) {}

    virtual void watchFormat(const char *path) {}
    virtual void changeFormat(int row, int column) {}
    virtual void tellNode(int row, int column) {}
    virtual void tellNode(QTreeWidgetItem *item) {}
    virtual void editSelChanged() {}

    // Emit the signals of the same names of the reporting object, if any.
    void reportSelectNode(QZOVffFile *file, const char *path);
    void reportTakeNode(QZOVffFile *file, const char *path);
    void reportFocusChanged(bool in);

protected:
    QObject *m_reporter;
};

class QZOVffEditorInterface : public QObject, public QZOVff
{
    Q_OBJECT
public:
    QZOVffEditorInterface(QObject *parent, const char *name);

signals:
    void selectNode(QZOVffFile *file, const char *path);
    void takeNode(QZOVffFile *file, const char *path);
    void focusChanged(bool in);

public slots:
    virtual void watchFormat(const char *path);
    virtual void changeFormat(int row, int column);
    virtual void tellNode(int row, int column);
    virtual void tellNode(QTreeWidgetItem *item);
    virtual void editSelChanged();

protected:
    QZOVffWidgetInterface *m_widgetInterface = nullptr;
};

class QZOVffEditor : public QZOVffEditorInterface
{
    Q_OBJECT
public:
    QZOVffEditor(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent = nullptr,
                 const char *name = nullptr);
    ~QZOVffEditor() override;

    // The editor that last reported that it has the focus.
    static QZOVffEditor *currentEditor();

    virtual QZOVffNode *node();
    virtual QByteArray nodePath() const;
    virtual QZOVffFile *fileNode() const;
    virtual int editType() const;
    virtual QWidget *widget() const;
    virtual QWidget *parentWidget() const;
    virtual QZOVffSelection selection();
    virtual bool hasFocus() const;
    virtual QString editTitle() const;
    virtual void setParentWidget(QWidget *parent, int mode);
    virtual void attachWidget(QWidget *host, QWidget *child);
    virtual bool isFontDisplayType() const;
    virtual bool hasFontDisplay() const;

    void saveEditState(QZOVffEditState &state);
    void restoreEditState(const QZOVffEditState &state);

    int widgetKind() const { return m_widgetKind; }

signals:
    void widgetChanged(QWidget *widget);
    void editTitleChanged(const QString &title);

public slots:
    virtual void show();
    virtual void hide();
    virtual void setFocus();
    virtual void clearFocus();
    virtual void setGeometry(const QRect &rect);
    virtual void setEditTitle(const QString &title);
    virtual void setEditType(EditType type);
    virtual void makeWidget();
    virtual void updateFocus(bool in);
    virtual void updateEditTitle();
    virtual void setNoSelection();
    virtual void setNodeSelected(const char *path);
    virtual void forgetWidget();
    virtual void forgetParent();
    virtual void importFile();
    virtual void exportFile();
    virtual void print();
    virtual void copy();
    virtual void cut();
    virtual void paste();
    virtual void create();
    virtual void fixup(int level);
    virtual int getScrollValue(Qt::Orientation orientation);
    virtual void setScrollValue(Qt::Orientation orientation, int value);

protected:
    // Every makeWidget() runs beginMakeWidget, then keeps or replaces the
    // widget, then endMakeWidget.
    void beginMakeWidget();
    void deleteWidget();
    void endMakeWidget();
    void setWidget(QWidget *widget) { m_widget = widget; }
    void setWidgetKind(int kind) { m_widgetKind = kind; }
    // The type and widget kind, without building a widget.
    void setEditTypeOnly(int type) { m_editType = m_widgetKind = type; }

private:
    QWidget *m_parentWidget = nullptr;
    QWidget *m_widget = nullptr;
    QWidget *m_previousWidget = nullptr;
    bool m_previousDeleted = false;
    QByteArray m_nodePath;
    // Not owned; guarded so that an editor outliving its file finds no node.
    QPointer<QZOVffFile> m_fileNode;
    int m_editType = 0;
    int m_widgetKind = 0;
    bool m_visible = false;
};
