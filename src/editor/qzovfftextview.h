/*
 * Puts a text of glyph items on a graphics scene and gives callers one object to drive it through.
 * The view creates the scene, the scene creates the text, and a text call on the view passes
 * through itemText() straight to that text, with no state kept on the way. Requests to update the
 * scene rectangle also end at the text, whose layout() answers them.
 */
#pragma once
// A graphics editor scene that owns one text of glyph rows, and a view that
// makes its own text scene and forwards the most used text operations.
#include "qzovff.h"
#include "qzovffitemtext.h"
#include "qzovgraphicseditorscene.h"
#include "qzovgraphicseditorview.h"

class QZOVffTextScene : public QZOVGraphicsEditorScene, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffTextScene(QObject *parent = nullptr);
    ~QZOVffTextScene() override;

    QZOVffItemText *itemText() const { return m_text; }
    // The text's layout decides the rectangle, which shrinks with the text.
    using QZOVGraphicsEditorScene::updateSceneRect;
    void updateSceneRect(const QRectF &area) override;

private:
    // Null until the constructor body runs and again once the destructor has deleted the text,
    // which is why updateSceneRect tests it.
    QZOVffItemText *m_text = nullptr;
};

class QZOVffTextView : public QZOVGraphicsEditorView, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffTextView(QWidget *parent = nullptr);

    QZOVffTextScene *textScene() const { return m_scene; }
    // m_scene is used without a test, so this and the forwarding calls below are valid only once
    // the constructor has made the scene.
    QZOVffItemText *itemText() const { return m_scene->itemText(); }

    bool beginUpdate() { return itemText()->beginUpdate(); }
    bool endUpdate() { return itemText()->endUpdate(); }
    bool beginItemUpdate(int row, int column) { return itemText()->beginItemUpdate(row, column); }
    bool endItemUpdate(int row, int column) { return itemText()->endItemUpdate(row, column); }
    QZOVffCharacterItem *ensureItem(int row, int column) { return itemText()->ensureItem(row, column); }
    void setCharacter(int row, int column, QZOVffNode *fileNode, int fontIndex, unsigned gid, double xScale,
                      double yScale, double xPlacement, double yPlacement, double xAdvance, double yAdvance,
                      int showFlags, const QColor &color, double z)
    {
        itemText()->setCharacter(row, column, fileNode, fontIndex, gid, xScale, yScale, xPlacement, yPlacement,
                                 xAdvance, yAdvance, showFlags, color, z);
    }
    void setRowCount(int n) { itemText()->setRowCount(n); }
    void setItemCount(int row, int n) { itemText()->setItemCount(row, n); }
    void setRowPosition(int row, double x, double y) { itemText()->setRowPosition(row, x, y); }
    void setDirection(int direction) { itemText()->setDirection(direction); }

private:
    QZOVffTextScene *m_scene = nullptr;
};
