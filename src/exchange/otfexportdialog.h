#pragma once
// The export dialog: which of six files to write from a font (outline font
// file, ZFM, CHA, AFM, variation sequences, feature file), where, and which
// tables the feature file takes. Its check states, folders and geometry are
// kept in the settings when the user accepts.
#include "exportpathfield.h"
#include "otfexportdialogform.h"

#include <QDialog>
#include <array>
#include <memory>

class OTFExportDialog : public QDialog, public Ui::OTFExportDialog
{
    Q_OBJECT
public:
    // The kinds in the order of the dialog's rows, checks and writing.
    enum Kind { Zov, Zfm, Cha, Afm, Uvs, Fea, KindCount };
    enum Table { Base, Gdef, Gpos, Gsub, Name, TableCount };

    explicit OTFExportDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~OTFExportDialog() override;

    void setSource(const QString &fontPath, bool hasUvs, bool hasBase, bool hasGdef, bool hasGpos, bool hasGsub,
                   bool hasName);
    bool isAcceptable();
    bool confirmReplace();
    void exchangeSettings(bool write);

    QCheckBox *kindBox(int kind) const;
    QCheckBox *tableBox(int table) const;
    QPushButton *browseButton(int kind) const;
    ExportPathField *pathField(int kind) const { return m_fields[size_t(kind)].get(); }

public slots:
    void browseAndCheckZovPath();
    void updateButtons();
    void updateFeaCheckbox();
    void updateTableCheckboxes();
    void accept() override;

private:
    std::array<std::unique_ptr<ExportPathField>, KindCount> m_fields;
    std::array<bool, TableCount> m_hasTable{};
};

// Lets the field browse for a save path and refuses one whose extension is
// not in the comma-separated list, with a warning box titled title and an
// error message; the field then shows its previous path again.
void browseAndCheckSavePath(ExportPathField *field, const char *extensions, QWidget *parent, const QString &title);

// Replaces the warning box of browseAndCheckSavePath (a test answers it);
// returns the previous one, an empty one restores the platform box.
using ExportWarningBox = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
ExportWarningBox setExportWarningBox(ExportWarningBox box);
