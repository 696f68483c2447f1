#pragma once
// The glyph editor window: one glyph of one font on a character scene, shown
// in a character view at 150 mm per em, hosting the editor functions that
// act on it; and the question every glyph window of a file is asked before
// the file closes.
#include "qzoveditormainwindow.h"
#include "qzovff.h"
#include "qzovgraphicseditorscene.h"
#include "qzovgraphicseditorview.h"

#include <QPointer>

class QZOVffCharacterItem;
class QZOVffFile;
class QZOVffNode;

class QZOVffCharacterScene : public QZOVGraphicsEditorScene
{
    Q_OBJECT
public:
    explicit QZOVffCharacterScene(QObject *parent = nullptr);
    ~QZOVffCharacterScene() override;

    QZOVffCharacterItem *characterItem() const { return m_item; }
    static QZOVffCharacterScene *fromScene(QObject *object);

    // The em square, everything the item ever covered, rounded outward to
    // whole ems with one em of margin; it grows and never shrinks.
    void updateSceneRect(const QRectF &area) override;
    // The rectangle that rule gives for a changed area and the current
    // rectangle (an invalid one when there is none yet); the current one
    // itself when nothing grows.
    static QRectF grownSceneRect(const QRectF &area, const QRectF &current);

private:
    QZOVffCharacterItem *m_item = nullptr;
    // The base sets a rectangle while it is built, before this rule applies.
    bool m_rectSet = false;
};

class QZOVffCharacterView : public QZOVGraphicsEditorView
{
    Q_OBJECT
public:
    explicit QZOVffCharacterView(QGraphicsScene *scene, QWidget *parent = nullptr);
    explicit QZOVffCharacterView(QWidget *parent = nullptr);

private:
    // 150 mm per scene unit, the scene's y axis pointing up.
    void init();
};

class QZOVffCharacterMainWindow : public QZOVGraphicsEditorMainWindow, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffCharacterMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QZOVffCharacterScene *characterScene() const;
    QZOVffCharacterItem *characterItem() const;
    QZOVffNode *fontNode() const;
    QString settingsKey() override;

    using FileCloseConfirmation = bool (*)(QZOVffFile *file, QWidget *parent);
    // Whether the file may close: every glyph window of the file is asked;
    // when all agree and the file's own question (confirm, when given) lets
    // it go, they close. One refusal leaves every window of the file open.
    static bool queryCloseAll(QZOVffFile *file, QWidget *parent, FileCloseConfirmation confirm = nullptr);

public slots:
    void setFontInfo(QZOVffFile *file, uint fontIndex);
    void setFontInfo(QZOVffFile *file);
    void setCharInfo(uint glyphId);

private slots:
    // The file went away under the window: nothing may refer to it.
    void fontFileDestroyed();

private:
    void bringGlyphIntoSight();

    QPointer<QObject> m_watchedFile;
};
