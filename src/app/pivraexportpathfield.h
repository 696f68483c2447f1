#pragma once
// The export dialog's path fields as the application's path collectors:
// each shows its path in the dialog's line edit and keeps its own settings
// below its key.
#include "exportpathfield.h"

// The maker the application registers with the exports.
std::unique_ptr<ExportPathField> makePivraExportPathField(QWidget *dialog, QLineEdit *edit,
                                                          const QStringList &patterns, const QStringList &names,
                                                          const QString &key);
