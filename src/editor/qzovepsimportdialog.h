#pragma once
// The question of the EPS import: the drawing's bounding box (its metrics
// are filled but stay hidden) and whether it is scaled, by what factor.
#include "ui_qzovepsimportdialog.h"

#include <QDialog>

class QZOVValidator;

class EpsImportDialog : public QDialog, public Ui::EpsImportDialog
{
    Q_OBJECT
public:
    explicit EpsImportDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // Box, metrics and factor, each written as the validator writes it.
    void setValues(float xmin, float ymin, float xmax, float ymax, float lsb, float adw, float rsb, float tsb,
                   float adh, float bsb, float scale);
    // 1 unless scaling is chosen; then the typed factor, or 1 when it does
    // not read as a number.
    double scaleFactor() const;

private:
    QZOVValidator *m_validator;
};

// Modal over the active window, filled with box, metrics and *factor; true
// when accepted, and then *factor is the dialog's factor.
bool execEpsImportDialog(float xmin, float ymin, float xmax, float ymax, float lsb, float adw, float rsb, float tsb,
                         float adh, float bsb, double *factor);
