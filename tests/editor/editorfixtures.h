/*
 * Provides an editor function that writes down the framework's calls, so a test can check which
 * ones arrived and in what order. Several instances can share one CallLog, told apart by the name
 * each puts before its entries. The log is held by plain pointer and has to outlive every function
 * writing to it. Public fields set the replies, and two optional callbacks let a test act during a
 * press or an installation.
 */
#pragma once
// Small editor functions that record what the framework asks of them.
#include "appfixture.h"
#include "qzoveditor.h"
#include "qzovgraphicseditorscene.h"

#include <QGraphicsSceneMouseEvent>
#include <QStringList>
#include <functional>

// Every call lands in one shared log as "name:call".
struct CallLog {
    QStringList lines;
    void add(const QString &who, const QString &what) { lines << who + QLatin1Char(':') + what; }
};

class LoggingFunction : public QZOVGraphicsEditorFunction
{
    Q_OBJECT
public:
    LoggingFunction(const QString &name, CallLog *log, QZOVGraphicsEditorScene *scene = nullptr)
        : QZOVGraphicsEditorFunction(scene), m_name(name), m_log(log)
    {
    }

    int answer = 0;
    // Applied to mouse presses and key presses; a drag move is left to the base class.
    bool acceptEvents = true;
    std::function<void()> onPress;
    std::function<void(QWidget *, bool)> onInstall;
    int toggles = 0;

    void registerShortcuts() override { m_log->add(m_name, QStringLiteral("shortcuts")); }
    void joinActionGroups(bool leave) override { m_log->add(m_name, leave ? "leave" : "join"); }
    void exchangeSettings(bool write) override { m_log->add(m_name, write ? "write" : "read"); }
    void installActions(QWidget *window, bool remove) override
    {
        m_log->add(m_name, remove ? "uninstall" : "install");
        if (onInstall)
            onInstall(window, remove);
    }
    void updateViewAttributes(QWidget *, bool remove) override
    {
        m_log->add(m_name, remove ? "view-leave" : "view");
    }
    int queryClose(QWidget *, int previous) override
    {
        // The previous answer is logged in hexadecimal: 16 appears as "query 10".
        m_log->add(m_name, QStringLiteral("query %1").arg(previous, 0, 16));
        return answer;
    }
    void itemChanged(QGraphicsItem *, const QRectF &area) override
    {
        m_log->add(m_name, QStringLiteral("item %1,%2,%3,%4")
                               .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()));
    }
    void sceneChanged(bool leaving) override { m_log->add(m_name, leaving ? "unbind" : "bind"); }
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        m_log->add(m_name, QStringLiteral("press"));
        // Runs before acceptance is set, so a callback can still change acceptEvents for this
        // press, but not the event's own flag.
        if (onPress)
            onPress();
        event->setAccepted(acceptEvents);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        m_log->add(m_name, QStringLiteral("key"));
        event->setAccepted(acceptEvents);
    }
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override
    {
        m_log->add(m_name, QStringLiteral("dragmove"));
        QZOVGraphicsEditorFunction::dragMoveEvent(event);
    }

public slots:
    // Counted only; toggles leave no line in the log.
    void toggled(bool) { ++toggles; }

private:
    QString m_name;
    CallLog *m_log;
};
