#pragma once
// The program's application: identity, sinks, catalog, dictionary, main
// window, and the services that depend on the file formats it handles.
#include "qzovffbrowserapplication.h"

#include <QPointer>
#include <memory>

class PivraFileDialogs;
class PivraPreferencesDialog;
class QZOVClipDisplay;

class PivraApplication : public QZOVffBrowserApplication
{
    Q_OBJECT
public:
    PivraApplication(int &argc, char **argv);
    ~PivraApplication() override;

    bool isSupportedFile(const QString &path) override;
    bool isFontDisplay(QWidget *widget) override;
    QStringList getOpenFileNames() override;
    QString getSaveFileName(QZOVffFile *file) override;
    QZOVffFile *createFileNode(const QString &path) override;
    void importFile(QZOVffNode *node, const QZOVffSelection &selection) override;
    void exportFile(QZOVffNode *node, const QZOVffSelection &selection) override;
    bool isFontDisplayEditor(QZOVffEditor *editor) override;
    QWidget *createFontDisplay(QZOVffEditor *editor) override;
    void updateFontDisplay(QZOVffEditor *editor) override;
    bool printFontDisplay(QZOVffEditor *editor) override;
    QZOVffSelection fontDisplaySelection(QZOVffEditor *editor) override;

    // Never null; a null argument puts the platform dialogs back.
    void setFileDialogs(std::unique_ptr<PivraFileDialogs> dialogs);
    PivraFileDialogs *fileDialogs() const { return m_fileDialogs.get(); }
    QZOVClipDisplay *clipboardWindow() const;
    // Null until the preferences are first asked for.
    PivraPreferencesDialog *preferencesDialog() const { return m_preferencesDialog.get(); }

    static QString openFilter();
    static QStringList importFilters();

public slots:
    void doPreferencesDialog() override;
    void doClipboardDialog() override;

private:
    std::unique_ptr<PivraFileDialogs> m_fileDialogs;
    // Kept once made: a closed dialog is hidden, and unapplied edits stay.
    std::unique_ptr<PivraPreferencesDialog> m_preferencesDialog;
    // The window deletes itself when closed.
    QPointer<QZOVClipDisplay> m_clipboardWindow;
};

