#pragma once
// The base of every editor function that works on the glyph of one
// character item: undo and redo versions per glyph id in the editor's
// stores, the edit-outline protocol every outline tool follows, selection
// modes, point picking and the revert and reset of a glyph.
#include "qzovff.h"
#include "qzovgraphicseditorscene.h"

#include <QPointF>
#include <QString>

#include <functional>

class QWidget;
class QZOVClipboard;
class QZOVffCharacterItem;
class QZOVffCharset;
class QZOVffFont;
class QZOVffNode;
class QZOVGlyphImage;
class QZOVOutline;
class QZOVOutlineSelection;
class ZOVGid;

class QZOVffCharacterFunction : public QZOVGraphicsEditorFunction, public QZOVff
{
    Q_OBJECT
public:
    QZOVffCharacterFunction(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    QZOVffCharacterItem *characterItem() const { return m_item; }
    void setCharacterItem(QZOVffCharacterItem *item) { m_item = item; }

    // Glyph identity; -1 or null when it cannot be had.
    QZOVffFont *font() const;
    QZOVffNode *fileNode() const;
    int fontIndex() const;
    int glyphId() const;
    int charIndex() const;
    int glyphFlags() const;
    QZOVOutline *outline() const;
    QZOVffCharset *charset() const;
    double unitsPerEm() const { return m_emSize; }
    // True only when every value asked for is valid (and the glyph exists).
    bool characterInfo(QZOVffFont **font, int *fontIndex = nullptr, int *glyphId = nullptr,
                       int *charIndex = nullptr, int *glyphFlags = nullptr) const;

    bool isModified() override;
    void pushUndo(const QString &label) override;
    void pushRedo(const QString &label) override;
    void undo() override;
    void redo() override;
    bool canUndo() override;
    bool canRedo() override;
    void dropUndo(bool all) override;
    void dropRedo(bool all);
    QString undoText(const QString &format) override;
    QString redoText(const QString &format) override;
    QString undoLabel() override { return m_undoLabel; }
    void setUndoLabel(const QString &label) { m_undoLabel = label; }

    void itemChanged(QGraphicsItem *item, const QRectF &area) override;
    virtual QZOVOutline *editOutline(QZOVOutline *outline) { return outline; }
    virtual void characterUpdated() {}
    virtual void emSizeChanged(double oldEm, double newEm) {}

    // The edit-outline protocol: prepare answers the live outline inside an
    // open item update, commit sets the result (or cancels with null) and
    // finishes the update.
    QZOVOutline *prepareEditOutline(const QString &label);
    QZOVOutline *setOutline(QZOVOutline *outline);
    void commitEditOutline(QZOVOutline *outline);
    bool undoPushed() const { return m_undoPushed; }
    // An in-place edit that failed says so from its editOutline: the outline
    // of before is then put back from the undo version, which goes again,
    // so the font never holds a half-done edit.
    void editFailed() { m_editFailed = true; }

    // The bitmap twin of the protocol, without versions: the glyph's image
    // handed out inside an open item update, then the new one (taken over)
    // set and written to the font, or none, and the update finished.
    bool bitmapForEdit(QZOVGlyphImage **image);
    void setBitmap(QZOVGlyphImage *image);

    int selectionMode() const;
    bool setSelectionMode(int mode, bool finish);
    bool clampSelectionMode(int minimum, int maximum, bool finish);
    bool isSelectionModeValid(int minimum, int maximum, bool needSelection) const;
    bool enforceSelectionMode(int minimum, int maximum, bool selectAll);

    // Scene units; -1 pixels takes the glyph editor's snap distance.
    double pickTolerance(QGraphicsSceneMouseEvent *event, int pixels) const;
    int pointAt(QGraphicsSceneMouseEvent *event, int pixels = -1) const;
    QZOVOutline *pickPoints(QGraphicsSceneMouseEvent *event, QZOVOutlineSelection *selection, int pixels = -1) const;
    QPointF sceneToCharacter(const QPointF &scenePoint) const;

    // Point edits at a scene position, each one undo step; one that fails
    // or changes nothing commits nothing.
    bool shiftPoint(const QPointF &scenePosition, int flag);
    bool insertPoint(const QPointF &scenePosition, int flag);
    bool deletePoint(const QPointF &scenePosition);
    bool changePointLabel(const QPointF &scenePosition);

    void resetView(QWidget *windowOrView);
    void setViewUpdatesSuspended(QWidget *window, bool suspend);

    // Loading, saving and the clipboard of the glyph.
    bool loadCharacter(int gid);
    bool loadCharacter(const ZOVGid &gid);
    void loadAdjacentCharacter(bool previous, bool wrap);
    // The shift is in font units; the null point pastes in place.
    bool pasteOutline(const QZOVClipboard *item, const QPointF &shift);
    bool canPaste() const;
    bool selectFontEncoding(int n);
    bool syncCharset(QZOVffCharset *list);
    int syncCharsetIndex(QZOVffCharset *list) const;
    // saveFont's work: false when there is no file node or the write failed.
    bool storeFont();

    // Font flag of fonts that save one glyph at a time.
    static constexpr int FlagSavesSingleGlyphs = 0x40;

    // Prints one glyph: file node, font index, glyph id, show flags, zoom
    // index. Without one the glyph sheet of the font printing is printed.
    using GlyphPrinter = std::function<void(QZOVffNode *, int, int, int, int)>;
    static void setGlyphPrinter(GlyphPrinter printer);

public slots:
    void execute() override;
    void executeEditOutline();
    void removeSelected();
    void revertCharacter();
    void resetCharacter();
    void selectAllPoints();
    void deselectAllPoints();
    void toggleSelectAllPoints();
    void setShowflags(int showFlags, int guideFlags);
    void copyToClipboard();
    void pasteFromClipboard();
    void cutSelected();
    void loadNewCharacter();
    void printCharacter();
    void setGidDisplayMode(int mode);
    void saveFont();
    void saveCharacter(bool ask);
    void saveCharacter();

signals:
    void characterChanged(QZOVffCharacterItem *item);

protected:
    // Completes a registration made by the base constructor, which could
    // only run the base operations: a derived constructor calls it once its
    // actions exist.
    static void completeRegistration(QZOVEditorFunction *function);

private:
    enum class PointEdit { Shift, Insert, Delete, Label };
    bool runPointEdit(PointEdit edit, const char *label, const QPointF &scenePosition, int flag);
    // Undo and redo are one road with the stores exchanged.
    void restoreFrom(QZOVGlyphUndoStore *from, QZOVGlyphUndoStore *to, bool fromUndo);
    // Announces the item without repainting it, so every function hears.
    void announceItem();
    // The glyph id's number; a named id through the font; -1 when it has none.
    int64_t gidNumberOf(const ZOVGid &gid) const;
    // Reloads the glyph inside the open item update, keeping the mode.
    void reloadKeepingMode(uint32_t gid);

    QZOVffCharacterItem *m_item = nullptr;
    QString m_undoLabel;
    bool m_undoPushed = false;
    bool m_editFailed = false;
    double m_emSize = 0;
};
