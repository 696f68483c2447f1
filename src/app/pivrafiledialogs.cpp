/*
 * Supplies the default answers of the file dialog seam by handing each request, arguments
 * unchanged, to the QFileDialog function of the same name. These calls are modal: they return once
 * the user has chosen or cancelled.
 */
#include "pivrafiledialogs.h"

#include <QFileDialog>

QStringList PivraFileDialogs::getOpenFileNames(QWidget *parent, const QString &caption, const QString &directory,
                                               const QString &filter, QString *selectedFilter)
{
    // Cancelling gives an empty list, and the three methods below give a null string.
    return QFileDialog::getOpenFileNames(parent, caption, directory, filter, selectedFilter);
}

QString PivraFileDialogs::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                          const QString &filter, QString *selectedFilter)
{
    return QFileDialog::getOpenFileName(parent, caption, directory, filter, selectedFilter);
}

QString PivraFileDialogs::getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                          const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    // Qt asks before an existing file is chosen unless options contains DontConfirmOverwrite.
    return QFileDialog::getSaveFileName(parent, caption, directory, filter, selectedFilter, options);
}

QString PivraFileDialogs::getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory,
                                               QFileDialog::Options options)
{
    return QFileDialog::getExistingDirectory(parent, caption, directory, options);
}
