#pragma once
// The file dialogs the application asks, behind one seam so that a test can
// answer them; by default the toolkit's platform dialogs.
#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

class PivraFileDialogs
{
public:
    virtual ~PivraFileDialogs() = default;

    // selectedFilter preselects a filter and returns the one chosen.
    virtual QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &directory,
                                         const QString &filter, QString *selectedFilter);
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter, QString *selectedFilter);
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter, QString *selectedFilter,
                                    QFileDialog::Options options = {});
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory,
                                         QFileDialog::Options options = QFileDialog::ShowDirsOnly);
};
