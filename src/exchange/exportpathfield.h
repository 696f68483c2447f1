#pragma once
// The path field of one kind of file in the export dialog: it shows its
// path in a line edit of the dialog and asks for a save path with the
// file dialogs. The application registers its path collector as the
// maker; without one the field asks the toolkit's save dialog itself.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLineEdit;
class QWidget;

class ExportPathField
{
public:
    virtual ~ExportPathField() = default;
    virtual QString currentPath() = 0;
    // apply: show the path in the line edit at once.
    virtual void setPath(const QString &path, bool apply) = 0;
    virtual void browseSavePath() = 0;
};

using ExportPathFieldMaker = std::function<std::unique_ptr<ExportPathField>(
    QWidget *dialog, QLineEdit *edit, const QStringList &patterns, const QStringList &names, const QString &key)>;

// Returns the previous maker; an empty one restores the built-in field.
ExportPathFieldMaker setExportPathFieldMaker(ExportPathFieldMaker maker);
std::unique_ptr<ExportPathField> makeExportPathField(QWidget *dialog, QLineEdit *edit, const QStringList &patterns,
                                                     const QStringList &names, const QString &key);
