#pragma once
// A top-level window around one node widget: menus with the widget's
// commands, a status bar that reports changes of the shown file and what a
// paste would combine, and a title that follows the widget.
#include "qzovff.h"

#include <QMainWindow>

class QMenu;
class QZOVffSelection;
class QZOVffSqueezeInTree;
class QZOVffWidget;
class QZOVffXNode;

class QZOVffMainWindow : public QMainWindow, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZOVffMainWindow() override;

    QZOVffWidget *nodeWidget() const { return m_widget; }
    QMenu *editMenu() const { return m_editMenu; }
    QMenu *viewMenu() const { return m_viewMenu; }

    void showNode(const QZOVffXNode &node, int firstRow, int depth, int maxItems, int maxTotal);
    void setNode(const QZOVffXNode &node, int firstRow, QZOVffSqueezeInTree *tree, const QZOVffSelection *selection);

    // The status texts, also for callers that show them elsewhere.
    static QString selectionText(const QZOVffSelection *selection);
    static QString clipboardText();

public slots:
    void watchFormat(const char *path);
    void showPasteMatch();

private:
    void followWidgetFile();

    QZOVffWidget *m_widget = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
};
