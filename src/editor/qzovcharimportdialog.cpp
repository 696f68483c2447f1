/*
 * Runs the modal metrics question and turns its outcome into an answer; any result but Accepted
 * gives Cancelled, whichever radio button is checked.
 */
#include "qzovcharimportdialog.h"

#include <QApplication>

QZOVCharImportDialog::QZOVCharImportDialog(QWidget *parent) : QDialog(parent)
{
    m_ui.setupUi(this);
}

int QZOVCharImportDialog::answer() const
{
    if (result() != QDialog::Accepted)
        return Cancelled;
    return m_ui.m_keep_original_metrics_radio_button->isChecked() ? KeepOriginalMetrics : UseImportedMetrics;
}

int execCharImportDialog()
{
    QZOVCharImportDialog dialog(QApplication::activeWindow());
    dialog.exec();
    return dialog.answer();
}
