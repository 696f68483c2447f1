#pragma once
// Configurable shortcuts: the table of the 103 actions with their key
// sequences, and the program-wide object that applies them to actions.
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QAction;

class QZOVShortcutTable
{
public:
    static constexpr int EntryCount = 104; // entry 0 belongs to no action
    static constexpr int LastEntry = EntryCount - 1;

    QZOVShortcutTable();

    void setDefaults();

    // Entry 0 (empty) for numbers outside 1 to LastEntry.
    const QList<QKeySequence> &entry(int n) const;
    // Numbers outside 1 to LastEntry are ignored.
    void setEntry(int n, const QList<QKeySequence> &shortcuts);

    // Entry n under key + settingsKey(n), as portable text.
    void exchange(const QString &key, bool write);

    // Compares the entries of actions; entry 0 plays no part.
    bool operator==(const QZOVShortcutTable &other) const;

    // "/undo" for entry 2; empty outside 1 to LastEntry.
    static QString settingsKey(int n);
    // The translated name without mnemonic markers; empty outside 0 to
    // LastEntry.
    static QString actionName(int n);
    // The sequences' texts joined by "; ", leaving out empty ones.
    static QString toText(const QList<QKeySequence> &shortcuts, QKeySequence::SequenceFormat format);
    // Split at "; ", each non-empty part parsed as key sequence text.
    static QList<QKeySequence> fromText(const QString &text);

private:
    QList<QKeySequence> m_entries[EntryCount];
};

class QZOVShortcutObject : public QObject
{
    Q_OBJECT
public:
    explicit QZOVShortcutObject(QObject *parent = nullptr);
    ~QZOVShortcutObject() override;

    // The program-wide object.
    static QZOVShortcutObject *instance();

    // Loaded from "/shortcuts" on first use.
    const QZOVShortcutTable &shortcutTable();
    // Loads the table from "/shortcuts"; returns whether it differed from
    // the current one (and so replaced it).
    bool reload();

    // A null action is ignored.
    void applyShortcut(QAction *action, int n);
    // Also rebuilds the tool tip; returns the action's text without
    // mnemonic markers.
    QString applyShortcutText(QAction *action, int n);

public slots:
    void checkPrefs();

signals:
    void prefsChanged();

private:
    std::unique_ptr<QZOVShortcutTable> m_table;
};
