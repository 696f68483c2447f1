#pragma once
// "N&ew" appends an empty glyph to the font and shows it; "&Reset" brings
// every view of the scene back to zoom 1.0 on the glyph. Both raise a flag,
// announce themselves, and let the windows and views that answer the
// announcement do the work while it is up.
#include "qzovffcharacterfunction.h"

class QAction;

class QZOVffFuncCharNew : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    QZOVffFuncCharNew(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    QAction *action() const { return m_action; }
    bool isCreating() const { return m_creating != 0; }

    void registerShortcuts() override;
    void installActions(QWidget *window, bool remove) override;

public slots:
    virtual void newCharacter();

private:
    QAction *m_action = nullptr;
    int m_creating = 0;
};

class QZOVffFuncCharFitInView : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    QZOVffFuncCharFitInView(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    QAction *action() const { return m_action; }

    void registerShortcuts() override;
    void installActions(QWidget *window, bool remove) override;
    void updateViewAttributes(QWidget *view, bool remove) override;

public slots:
    void fitInView();

private:
    int m_fit = 0;
    QAction *m_action = nullptr;
};
