#pragma once
// The preferences dialog: a tree of option pages, each loaded from and
// stored to the settings store; applying announces the change once.
#include <QDialog>
#include <QHash>
#include <QString>

class QTreeWidgetItem;
class QZOVCharSettingsSetup;
class QZOVFileSettingsSetup;
class QZOVGlyphEditorUiSettingsSetup;
class QZOVShortcutSetup;
namespace Ui {
class QZOVPreferencesDialog;
}

class QZOVPreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QZOVPreferencesDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~QZOVPreferencesDialog() override;

    // Builds the pages and loads them; every concrete dialog calls it at the
    // end of its constructor so that its overrides take part.
    void initialize();

    QWidget *currentPage() const;
    QTreeWidgetItem *currentItem() const;
    // The item whose first column reads text, searched through the tree.
    QTreeWidgetItem *findItem(const QString &text) const;
    QWidget *pageOf(QTreeWidgetItem *item) const { return m_pages.value(item); }
    QZOVFileSettingsSetup *fileSettingsPage() const { return m_fileSetup; }
    QZOVShortcutSetup *shortcutPage() const { return m_shortcutSetup; }
    QZOVGlyphEditorUiSettingsSetup *userInterfacePage() const { return m_uiSetup; }
    QZOVCharSettingsSetup *foregroundPage() const { return m_foreground; }
    QZOVCharSettingsSetup *backgroundPage() const { return m_background; }

public slots:
    void applySettings();
    void updateOptions();
    void setToCurrent();
    void setToDefault();
    void helpPreferences();

signals:
    void prefsChanged();

protected:
    virtual void createPages();
    virtual void setPageToCurrent(QWidget *page);
    virtual void setPageToDefault(QWidget *page);
    virtual void exchangeSettings(bool write);
    // Asked before Shift + Restore Defaults wipes the whole store.
    virtual bool confirmClearAll();

    // Adds the page to the stack and a tree item for it.
    QTreeWidgetItem *addPage(QWidget *page, const QString &text, QTreeWidgetItem *parent = nullptr);
    QTreeWidgetItem *glyphEditorItem() const { return m_glyphItem; }

    // The record a page shows, the defaults given, loaded from the store
    // when fromStore is set.
    template <class Record> static Record recordFor(const QString &key, Record defaults, bool fromStore)
    {
        if (fromStore)
            defaults.exchange(key, false);
        return defaults;
    }
    // Stores a page's record and notes whether it differs from the stored
    // one as the page shows it (a page may show a record in a normal form of
    // its own), so Apply signals real changes only.
    template <class Record, class Show, class Read>
    void storeRecord(const QString &key, Record pageRecord, const Record &defaults, Show show, Read read)
    {
        show(recordFor(key, defaults, true));
        Record shown = defaults;
        read(shown);
        show(pageRecord);
        if (!(shown == pageRecord))
            m_changed = true;
        pageRecord.exchange(key, true);
    }

private:
    // Shows the record of one of the base pages; other pages are left alone.
    void showRecord(QWidget *page, bool fromStore);
    void clearAllSettings();

    Ui::QZOVPreferencesDialog *m_ui;
    QHash<QTreeWidgetItem *, QWidget *> m_pages;
    QWidget *m_emptyPage = nullptr;
    QZOVFileSettingsSetup *m_fileSetup = nullptr;
    QZOVGlyphEditorUiSettingsSetup *m_uiSetup = nullptr;
    QZOVCharSettingsSetup *m_foreground = nullptr;
    QZOVCharSettingsSetup *m_background = nullptr;
    QZOVShortcutSetup *m_shortcutSetup = nullptr;
    QTreeWidgetItem *m_fileItem = nullptr;
    QTreeWidgetItem *m_glyphItem = nullptr;
    QTreeWidgetItem *m_shortcutItem = nullptr;
    bool m_changed = false;
};
