#include "otfexportdialogs.h"

OTFFeatureExportDialog::OTFFeatureExportDialog(QWidget *parent) : QDialog(parent) { setupUi(this); }

OTFFeatureImportDialog::OTFFeatureImportDialog(QWidget *parent) : QDialog(parent) { setupUi(this); }
