#pragma once
// The non-visual objects behind the elements of a dialog: each keeps its
// state in the settings store under a key of its own, next to its class
// name, and reads back only what an object of its own class wrote.
#include <QComboBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QZOVDialogItem : public QObject
{
    Q_OBJECT
public:
    // An empty key means the item keeps no settings.
    QZOVDialogItem(QObject *parent, const QString &key);

    const QString &settingsKey() const { return m_key; }

    // Brings derived state and widgets up to date.
    virtual int refresh(int flag);
    // Mode 0 reads, 1 writes.
    virtual void exchangeSettings(int mode);

    // The guard of every exchange before it touches its own keys.
    bool checkSettingsClass(int mode);

signals:
    void triggered();

public slots:
    void readSettings();
    void writeSettings();
    void OnSelect();

protected:
    // Stored values of another type read as the default.
    static int settingsInt(const QString &key, int defaultValue);
    static QString settingsString(const QString &key, const QString &defaultValue);
    static QStringList settingsStringList(const QString &key, const QStringList &defaultValue);

private:
    QString m_key;
};

class QZOVFileFilter : public QZOVDialogItem
{
    Q_OBJECT
public:
    QZOVFileFilter(QObject *parent, const QStringList &filters, const QStringList &names, const QString &key,
                   int index);

    void exchangeSettings(int mode) override;
    virtual void setIndex(int index);

    int index() const { return m_index; }
    int count() const { return int(m_filters.size()); }
    const QStringList &filters() const { return m_filters; }
    const QStringList &names() const { return m_names; }
    const QStringList &paths() const { return m_paths; }

    QString dialogFilter() const;
    QString selectedFilter() const;
    int indexOfFilter(const QString &filterText) const;
    // -1 stands for the current filter; -2 (setFilterPath only) for all.
    QString filterPath(int index = -1) const;
    void setFilterPath(const QString &path, int index);
    bool accepts(const QString &fileName) const;

private:
    bool isValidIndex(int index) const { return index >= 0 && index < count(); }
    QString entry(int index) const;

    int m_index = -1;
    QStringList m_filters;
    QStringList m_names;
    QStringList m_paths;
};

