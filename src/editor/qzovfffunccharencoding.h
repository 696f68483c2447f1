#pragma once
// The glyph editor's glyph set and glyph number display: "Glyph Set" in
// "&View" chooses the order and codes of the glyph list, "Character Number"
// how the font shows glyph numbers; and the function that keeps the glyph
// list on the edited glyph after every change.
#include "qzovffcharacterfunction.h"

#include <QPointer>

class QAction;
class QActionGroup;

class QZOVffFuncCharEncoding : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    enum DisplayAction { DecimalAction, HexadecimalAction, CompositeAction, DisplayActionCount };

    QZOVffFuncCharEncoding(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    QAction *displayAction(int n) const { return n >= 0 && n < DisplayActionCount ? m_display[n] : nullptr; }
    QActionGroup *encodingGroup() const { return m_encodings; }
    QAction *numberMenuAction() const { return m_numberMenu; }

    void registerShortcuts() override;
    void installActions(QWidget *window, bool remove) override;
    void characterUpdated() override;

    // True when the font takes a change of its display bits (and keeps them).
    static bool canChangeDisplayMode(QZOVffFont *font, int fontIndex);
    void updateEncodingActions(QZOVffCharset *list);
    void checkCurrentEncoding(QZOVffCharset *list);

public slots:
    void setGidDisplayMode(QAction *action);
    void selectFontCharSetEncoding(QAction *action);

private:
    QAction *m_display[DisplayActionCount] = {};
    QPointer<QAction> m_numberMenu;
    QActionGroup *m_encodings = nullptr;
};

class QZOVffFuncCharsetUpdate : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    QZOVffFuncCharsetUpdate(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void characterUpdated() override;
};
