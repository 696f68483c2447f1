#pragma once
// The question the glyph import asks before a glyph of another font
// replaces the edited one: whose metrics the glyph keeps.
#include "ui_qzovcharimportdialog.h"

#include <QDialog>

class QZOVCharImportDialog : public QDialog
{
    Q_OBJECT
public:
    // The answers of execCharImportDialog.
    enum Answer { Cancelled = 0, KeepOriginalMetrics = 1, UseImportedMetrics = 2 };

    explicit QZOVCharImportDialog(QWidget *parent = nullptr);

    Ui::QZOVCharImportDialog *ui() { return &m_ui; }
    // The answer for the dialog's result and its checked choice.
    int answer() const;

private:
    Ui::QZOVCharImportDialog m_ui;
};

// Asks over the active window, modally: 0 cancelled, 1 keep the original
// character's metrics, 2 take the imported character's.
int execCharImportDialog();
