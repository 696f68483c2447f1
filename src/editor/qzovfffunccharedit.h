#pragma once
// The glyph editor's "&Edit" menu and "Edit" tool bar: revert, undo, redo,
// delete, cut, copy, paste, paste with a shift, previous and next glyph, and
// a code field that loads a glyph by the code of the glyph list's encoding.
#include "qzovffcharacterfunction.h"

#include <QPointer>

class QAction;
class QLineEdit;
class QZOVValidator;
class ZOVCode;

class QZOVffFuncCharEdit : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    enum ActionIndex {
        RevertAction,
        UndoAction,
        RedoAction,
        DeleteAction,
        CutAction,
        CopyAction,
        PasteAction,
        PasteShiftAction,
        PreviousAction,
        NextAction,
        ActionCount
    };

    QZOVffFuncCharEdit(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    QAction *action(int n) const { return n >= 0 && n < ActionCount ? m_actions[n] : nullptr; }
    QLineEdit *codeEdit() const { return m_codeEdit; }
    QZOVValidator *codeValidator() const { return m_validator; }
    int viewFreezeState() const { return m_freeze; }

    void registerShortcuts() override;
    void installActions(QWidget *window, bool remove) override;
    void characterUpdated() override;

    void updateActions();
    void updateUndoRedoActions();
    void updateSelectionActions();
    void updateNavigationActions();
    void updateCodeValidator();
    void updateCodeEdit();
    // The code to load instead of a typed one the list lacks, or an invalid code.
    ZOVCode askForExistingCode(const ZOVCode &typed);
    // The shift of "Paste && Shift" in units of the current font.
    QPointF shiftPasteOffset() const;

public slots:
    void enableDisablePaste();
    void nextCharacter();
    void previousCharacter();
    void loadLineEditCode();
    void shiftPasteFromClipboard();

private:
    QString codeText(const ZOVCode &code) const;

    QAction *m_actions[ActionCount] = {};
    QPointer<QLineEdit> m_codeEdit;
    QZOVValidator *m_validator = nullptr;
    int m_freeze = 0;
    double m_shiftPasteX = 3000.0;
    double m_shiftPasteY = 1500.0;
    // Texts a typed name is read into live as long as the code does.
    QByteArray m_typedName;
    QByteArray m_candidateName;
};
