#pragma once
#include "pivrafiledialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers every dialog with what the test put in and records how it was asked.
class ScriptedDialogs : public PivraFileDialogs
{
public:
    struct Call {
        QString caption, directory, filter, preselected;
    };
    QStringList openNames;
    QString openName, saveName;
    // The filter the user picks; empty keeps the preselected one.
    QString pickFilter;
    QList<Call> calls;

    QStringList getOpenFileNames(QWidget *, const QString &caption, const QString &directory,
                                 const QString &filter, QString *selected) override
    {
        answer(caption, directory, filter, selected);
        return openNames;
    }
    QString getOpenFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selected) override
    {
        answer(caption, directory, filter, selected);
        return openName;
    }
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selected) override
    {
        answer(caption, directory, filter, selected);
        return saveName;
    }

private:
    void answer(const QString &caption, const QString &directory, const QString &filter, QString *selected)
    {
        calls.append({caption, directory, filter, selected ? *selected : QString()});
        if (selected && !pickFilter.isEmpty())
            *selected = pickFilter;
    }
};
