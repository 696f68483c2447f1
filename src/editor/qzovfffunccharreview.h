#pragma once
// "Review Changes": walks through the glyphs of the font that have undo or
// redo versions or unsaved changes, and undoes, redoes, reverts or forgets
// those changes for the current glyph or for all glyphs at once.
#include "qzovffbuttonpanels.h"
#include "qzovffchartooltemplates.h"

class QZOVffFuncCharReview : public QZOVffFuncCharDockTool<QZOVffReviewWidget>
{
    Q_OBJECT
public:
    // Review state bits, one a panel button.
    enum : int {
        Previous = 0x01,
        Next = 0x02,
        Undo = 0x04,
        Redo = 0x08,
        Revert = 0x10,
        Clear = 0x20,
        RevertAll = 0x40,
        ClearAll = 0x80,
    };

    QZOVffFuncCharReview(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    // The nearest glyph id before or after gid with undo or redo versions
    // or unsaved changes, or -1.
    int findUndoOrRevertGlyph(int gid, bool backward, bool *hasUndo = nullptr, bool *hasRedo = nullptr,
                              bool *changed = nullptr, int *charIndex = nullptr);
    int reviewState();
    bool isLoading() const { return m_loading; }
    static QString undoFormat();
    static QString redoFormat();

    void installActions(QWidget *window, bool remove) override;
    void characterUpdated() override;
    int parameterState() override { return reviewState(); }

public slots:
    void updateActivities() override;
    void loadNextUndoOrRevert();
    void loadPreviousUndoOrRevert();
    void clearUndo();
    void clearUndoAll();
    void revertAll();

signals:
    void undoTextChanged(const QString &text);
    void redoTextChanged(const QString &text);

protected:
    void connectWidget(QZOVffReviewWidget *panel) override;

private:
    void loadUndoOrRevert(bool backward);
    void clearUndoStores(bool all);
    // The nearest glyph id after (before) gid with versions in the store.
    int nearestWithVersions(QZOVGlyphUndoStore *store, int gid, bool backward, int glyphCount) const;

    bool m_loading = false;
};
