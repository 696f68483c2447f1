#pragma once
// The node widget: shows one node as a table of labels and line edits, with
// squeezed-in children nested inline. The outermost widget of a nest (the
// root) owns the selection; nested widgets reach it through rootNodeWidget.
//
// This is the part that cells rely on: the shown node, the selection and the
// slots that labels and line edits call. Layout, scrolling, actions and the
// context menu come with the rest of the widget.
#include "qzovff.h"
#include "qzovffselection.h"
#include "qzovffxnode.h"

#include <QFrame>
#include <QPoint>

class QKeyEvent;
class QZOVffSqueezeInTree;

// A node path handed between cells and widgets, as a C string.
typedef const char *QZOVffPathPtr;

class QZOVffWidget : public QFrame, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZOVffWidget() override;

    QZOVffWidget *parentNodeWidget() const { return m_parentNodeWidget; }
    QZOVffWidget *rootNodeWidget() const { return m_rootNodeWidget; }

    QZOVffXNode &currentXNode() { return m_xnode; }
    const QZOVffXNode &currentXNode() const { return m_xnode; }
    QZOVffSqueezeInTree *squeezeTree() const { return m_squeezeTree; }

    // Takes the node, its squeeze-in tree and, when it lies at or below the
    // node, the selection.
    void setNode(const QZOVffXNode &node, int firstRow, QZOVffSqueezeInTree *tree, const QZOVffSelection *selection);

    // The root's selection; every widget of the nest answers with it.
    QZOVffSelection *selection() const;
    void select(const char *path, int first, int last);
    void setSelection(const QZOVffSelection &selection);
    void extendSelection(int index);

    void showContextMenu(QPoint globalPos);

    // Cells hand their keys here first; true when the key was consumed.
    bool navigationKey(QKeyEvent *event);

signals:
    void selectionChanged();

public slots:
    void toggleSqueezeIn(QZOVffPathPtr path, bool out);
    void forgetSqueezeIn();
    void updateSelection(QZOVffPathPtr path, bool extend, bool force, bool keep);
    void openNewFFWindow(QZOVffXNode &node);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void clearSelectionNow();

    QZOVffWidget *m_parentNodeWidget;
    QZOVffWidget *m_rootNodeWidget;
    QZOVffXNode m_xnode;
    QZOVffSqueezeInTree *m_squeezeTree = nullptr;
    QZOVffSelection *m_selection = nullptr;
};
