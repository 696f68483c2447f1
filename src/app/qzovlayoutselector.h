#pragma once
// The chooser of a character layout (CHA) file behind a dialog's buttons:
// the path it keeps, asked for with the standard path selector or, when the
// dialog lists the files it has used, through that list's path collector.
#include "qzovdialogitems.h"

#include <QPointer>
#include <QString>

class QZOVPathCollector;

class QZOVLayoutSelector : public QZOVDialogItem
{
    Q_OBJECT
public:
    // The collector is borrowed and may be null.
    QZOVLayoutSelector(QObject *parent, const QString &key, QZOVPathCollector *collector = nullptr);

    void exchangeSettings(int mode) override;

    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QZOVPathCollector *collector() const { return m_collector; }

public slots:
    void OnBrowse();
    void OnRemove();
    void OnClear();

private:
    void editEntries(int type);

    // The dialog may delete its list before the selector.
    QPointer<QZOVPathCollector> m_collector;
    QString m_path;
};
