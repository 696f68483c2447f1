#include "otfexportdialogs.h"

OTFExportDialog::OTFExportDialog(QWidget *parent) : QDialog(parent) { setupUi(this); }

OTFFeatureExportDialog::OTFFeatureExportDialog(QWidget *parent) : QDialog(parent) { setupUi(this); }

OTFFeatureImportDialog::OTFFeatureImportDialog(QWidget *parent) : QDialog(parent) { setupUi(this); }
