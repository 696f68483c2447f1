#pragma once
// The base of every glyph tool switched on by one checkable action: the
// action in a menu, tool box or dock, its table shortcut, its exclusive
// group and the range of selection modes the tool runs in. While the tool
// is on, a right-button release in the glyph scene runs it.
#include "qzovffcharacterfunction.h"

#include <QIcon>
#include <QStringList>

class QAction;

class QZOVffFuncCharSimpleTool : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    QZOVffFuncCharSimpleTool(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    // Called once from the constructor of a concrete tool.
    void setupTool(const QString &text, const QIcon &icon, int shortcutId, const QStringList &menuPath,
                   const QString &toolBoxName, const QString &actionGroupName, int minimumMode, int maximumMode);

    QAction *action() const { return m_action; }
    QString text() const { return m_text; }
    int shortcutId() const { return m_shortcutId; }
    int minimumMode() const { return m_minimumMode; }
    int maximumMode() const { return m_maximumMode; }
    bool isActivated() const;
    void setActionChecked(bool on);

    void registerShortcuts() override;
    void joinActionGroups(bool leave) override;
    void installActions(QWidget *window, bool remove) override;
    int executableState() override;
    void itemChanged(QGraphicsItem *item, const QRectF &area) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    virtual int parameterState() { return -1; }
    virtual void parameterUpdated() {}
    virtual QWidget *createDock(QWidget *window, bool remove) { return nullptr; }
    virtual QObject *createWidget(QWidget *toolBox, QAction *action, bool remove) { return nullptr; }

public slots:
    void activateFunction(bool on);
    void updateActivities() override;

private:
    int m_shortcutId = 0;
    QAction *m_action = nullptr;
    QStringList m_menuPath;
    QString m_toolBoxName;
    QString m_text;
    QString m_actionGroupName;
    int m_minimumMode = 0;
    int m_maximumMode = 0;
};
