#pragma once
// The dialogs of the font exports and of the feature files, each a QDialog
// on its designer form: which files to export and where, which layout
// tables to write into a feature file, which compiled tables to take over.
// Their slots, settings and checks belong to the exports that show them.
// (The forms' headers declare Ui::OTFExportDialog and the others over the
// generated Ui_ classes.)
#include "otfexportdialog.h"
#include "otffeatureexportdialogform.h"
#include "otffeatureimportdialogform.h"

#include <QDialog>

class OTFFeatureExportDialog : public QDialog, public Ui::OTFFeatureExportDialog
{
    Q_OBJECT
public:
    explicit OTFFeatureExportDialog(QWidget *parent = nullptr);
public slots:
    // OK is enabled exactly while a table's box is checked.
    void updateAcceptable();
};

class OTFFeatureImportDialog : public QDialog, public Ui::OTFFeatureImportDialog
{
    Q_OBJECT
public:
    explicit OTFFeatureImportDialog(QWidget *parent = nullptr);

public slots:
    // OK only while at least one table is checked.
    void updateAcceptable();
};
