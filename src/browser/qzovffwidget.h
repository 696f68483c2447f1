#pragma once
// The node widget: shows one node as a table of labels and line edits, with
// squeezed-in children nested inline. The outermost widget of a nest (the
// root) owns the scroll bars and the selection; nested widgets reach it
// through rootNodeWidget.
//
// Only the visible part of the table is made of widgets: rows above and below
// the visible area are counted, not built, and the cells of one pass are
// reused by the next, so a list of thousands of items costs a screenful.
#include "qzovff.h"
#include "qzovffselection.h"
#include "qzovffwidgetmetrics.h"
#include "qzovffxnode.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <climits>
#include <memory>

class QAction;
class QKeyEvent;
class QMenu;
class QScrollBar;
class QZOVffNode;
class QZOVffSqueezeInTree;

// A node path handed between cells and widgets, as a C string.
typedef const char *QZOVffPathPtr;

class QZOVffWidget : public QFrame, public QZOVff
{
    Q_OBJECT
public:
    // A laid-out row or squeeze-in area; entry is the child name, "#h#" for
    // the header, or the path below the item for an area of a list item.
    struct Row {
        int y = 0;
        int h = 0;
        QString entry;
        int index = -1;
    };
    // position and size are the column's x and width.
    struct Column : QZOVffInterval {
        QString entry;
        bool bsqueeze = false;
        // Kept in its place with no width, so that columns keep their indices.
        bool hidden = false;
    };
    // Kinds of child widgets, each kind numbered separately in a pass.
    enum WidgetKind { NestedKind = 0, CellKind = 1, HeaderKind = 2, EditKind = 3, KindCount = 4 };

    explicit QZOVffWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZOVffWidget() override;

    QZOVffWidget *parentNodeWidget() const { return m_parentNodeWidget; }
    QZOVffWidget *rootNodeWidget() const { return m_rootNodeWidget; }

    QZOVffXNode &currentXNode() { return m_xnode; }
    const QZOVffXNode &currentXNode() const { return m_xnode; }
    QZOVffSqueezeInTree *squeezeTree() const { return m_squeezeTree; }

    // Shows the node with the squeeze-in tree kept under this widget for its
    // path, squeezing in depth levels automatically when the tree is new.
    void showNode(const QZOVffXNode &node, int firstRow, int depth, int maxItems, int maxTotal);
    // Takes the node, its squeeze-in tree and, when it lies at or below the
    // node, the selection; firstRow rows are scrolled off the top.
    void setNode(const QZOVffXNode &node, int firstRow, QZOVffSqueezeInTree *tree, const QZOVffSelection *selection);

    // Columns of these names are not laid out, in this widget and every
    // widget nested in it: a list item's column by its name, "#c#" the
    // comment column of lists and of other nodes alike.
    void hideColumn(const char *name);
    bool isColumnHidden(const QString &name) const;

    void setValueWidth(int w) { m_valueWidth = w > 0 ? w : -1; }
    int valueWidth() const { return m_valueWidth; }
    QSize sizeHint() const override;

    int viewWidth() const { return m_viewWidth; }
    int viewHeight() const { return m_viewHeight; }
    int contentWidth() const { return m_contentWidth; }
    int contentHeight() const { return m_contentHeight; }
    int rowHeight() const { return m_rowHeight; }
    int indent() const { return m_indent; }
    int x0() const { return m_x0; }
    int y0() const { return m_y0; }
    QScrollBar *horizontalBar() const { return m_hScrollBar; }
    QScrollBar *verticalBar() const { return m_vScrollBar; }
    const QList<Row> &rows() const { return m_rows; }
    const QList<Row> &squeezeRows() const { return m_squeezeRows; }
    const QList<Column> &columns() const { return m_columns; }
    int widgetsInUse(int kind) const;

    void dumpColumns() const;
    void dumpRows() const;

    // The root's selection; every widget of the nest answers with it.
    QZOVffSelection *selection() const;
    void selectItems(const char *path, int first, int last);
    // Items first to last of the node shown.
    void selectItems(int first, int last) { selectItems(m_xnode.path(), first, last); }
    void setSelection(const QZOVffSelection &selection);
    void extendSelection(int index);
    // Empties the selection when path (null: always) covers it.
    void clearSelection(const char *path);
    // Scrolls the root so that the row of path (and list item index) shows.
    void ensureVisible(const char *path, int index);

    // The edit commands of the nest; any may be null. A nested widget hands
    // them to its root, which also makes Up and Dump and the context menu.
    void setEditActions(QAction *cut, QAction *copy, QAction *paste, QAction *grow, QAction *sort, QAction *fixup);
    void addEditActions(QMenu *menu) const;
    void addViewActions(QMenu *menu) const;
    QAction *cutAction() const { return m_rootNodeWidget->m_cutAction; }
    QAction *copyAction() const { return m_rootNodeWidget->m_copyAction; }
    QAction *pasteAction() const { return m_rootNodeWidget->m_pasteAction; }
    QAction *growAction() const { return m_rootNodeWidget->m_growAction; }
    QAction *sortAction() const { return m_rootNodeWidget->m_sortAction; }
    QAction *fixupAction() const { return m_rootNodeWidget->m_fixupAction; }
    QAction *upAction() const { return m_rootNodeWidget->m_upAction; }
    QAction *dumpAction() const { return m_rootNodeWidget->m_dumpAction; }
    QMenu *contextMenu() const { return m_rootNodeWidget->m_contextMenu; }

    void showContextMenu(QPoint globalPos);

    // Cells hand their keys here first; true when the key was consumed.
    bool navigationKey(QKeyEvent *event);

signals:
    void selectionChanged();
    void focusChanged(bool in);
    void testsignal();
    void aboutToShowContextMenu();

public slots:
    void watchFormat(const char *path);
    void squeezeIn(QZOVffPathPtr path);
    void toggleSqueezeIn(QZOVffPathPtr path, bool out);
    void forgetSqueezeIn();
    void updateSelection(QZOVffPathPtr path, bool extend, bool force, bool keep);
    void openNewFFWindow(QZOVffXNode &node);
    void openNewDumpWindow(QZOVffXNode &node);
    void openNewDiffWindow(QZOVffXNode &node);
    void setX0(int value);
    void setY0(int value);
    void test();
    void editCut();
    void editCopy();
    void editPaste();
    void editGrow();
    void editSort();
    void editFixup();
    void viewUp();
    void viewDump();
    void viewDiff();
    void enableDisableActions();
    void updateShortcuts();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void clearSelectionNow();
    void resetScrolling();
    void relayout(bool columnsToo);
    int presetValueWidth(QZOVffNode *node) const;
    void columnsOf(QZOVffNode *node, QList<Column> &out) const;
    int contentWidthOf(QZOVffNode *node, QZOVffSqueezeInTree *tree) const;
    void computeContentSize();
    void computeViewArea();
    void setupScrollBars();
    void layoutColumns();
    void computeRows();
    void computeListRows(QZOVffNode *node);
    int itemAreasHeight(QZOVffNode *list, int item) const;
    void placeWidgets();
    QWidget *placeWidget(int kind, int x, int y, int w, int h);
    void releaseWidget(int kind, QWidget *w);
    bool moveSelection(bool down, bool extend);
    void focusEditAt(const QByteArray &path);
    bool dropSqueezeInsAt(const QByteArray &path);

    QScrollBar *m_hScrollBar;
    QScrollBar *m_vScrollBar;
    bool m_wheelBusy = false;
    QSize m_lastSize;
    bool m_layoutSuspended = true;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    int m_columnGap = 2;
    int m_x0 = 0;
    int m_contentWidth = INT_MAX;
    int m_indent = 16;
    int m_rowGap = 2;
    int m_y0 = 0;
    int m_contentHeight = INT_MAX;
    int m_rowHeight = 0;
    int m_firstItem = 0;
    int m_valueWidth = -1;
    QList<Row> m_rows;
    QList<Row> m_squeezeRows;
    QList<Column> m_columns;
    std::unique_ptr<QStringList> m_hiddenColumns;
    QZOVffSqueezeInTree *m_squeezeTree = nullptr;
    QMap<int, QWidget *> m_widgetsInUse[KindCount];
    QMap<int, QWidget *> m_widgetsSpare[KindCount];
    // Released widgets wait here for the next pass that needs one of their
    // kind, so that scrolling does not pile up hidden children.
    QList<QWidget *> m_widgetsFree[KindCount];
    int m_placed[KindCount] = {};
    QZOVffWidget *m_parentNodeWidget;
    QZOVffWidget *m_rootNodeWidget;
    QZOVffXNode m_xnode;
    QZOVffSelection *m_selection = nullptr;
    QAction *m_cutAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_growAction = nullptr;
    QAction *m_sortAction = nullptr;
    QAction *m_fixupAction = nullptr;
    QAction *m_upAction = nullptr;
    QAction *m_dumpAction = nullptr;
    QMenu *m_contextMenu = nullptr;
};
