/*
 * Shows a settings page for the chosen item of a tree and moves the records between pages and
 * settings store. initialize() builds the pages, loads them all and selects the page last used;
 * afterwards selecting an item switches the stack. Ok and Apply write all five record pages, sync
 * the store, then emit prefsChanged() if something changed, so that connected objects can check
 * the store. Reset and Restore Defaults only refill the page on show, except that Restore Defaults
 * with Shift held clears the whole store after a question.
 */
#include "qzovpreferencesdialog.h"

#include "qzovapplication.h"
#include "qzovcharsettings.h"
#include "qzovcharsettingssetup.h"
#include "qzovfilesettings.h"
#include "qzovfilesettingssetup.h"
#include "qzovglypheditoruisettings.h"
#include "qzovglypheditoruisettingssetup.h"
#include "qzovmessage.h"
#include "qzovpreferencesdialogform.h"
#include "qzovsettings.h"
#include "qzovshortcuts.h"
#include "qzovsmfsettings.h"
#include "qzovshortcutsetup.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <initializer_list>

namespace {

const QString fileKey = QStringLiteral("/file");
// Must equal the prefix that QZOVGlyphEditorUiSettingsObject::reloadSettings() reads, or changes
// made on the page would not reach the cached settings.
const QString userInterfaceKey = QStringLiteral("/tool/gedt/ui");
const QString foregroundKey = QStringLiteral("/tool/gedt/frg");
const QString backgroundKey = QStringLiteral("/tool/gedt/bkg");
const QString shortcutKey = QStringLiteral("/shortcuts");
const QString pageKey = QStringLiteral("/dialog/pref/page");
const QString geometryKey = QStringLiteral("/dialog/pref/geometry");

} // namespace

QZOVPreferencesDialog::QZOVPreferencesDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_ui(new Ui::QZOVPreferencesDialog)
{
    // Keeps the closing of this dialog from counting as the last window closed, which can end the
    // application.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_ui->setupUi(this);
    QDialogButtonBox *box = m_ui->m_button_box;
    connect(box->button(QDialogButtonBox::Ok), &QAbstractButton::clicked, this,
            &QZOVPreferencesDialog::applySettings);
    connect(box->button(QDialogButtonBox::Apply), &QAbstractButton::clicked, this,
            &QZOVPreferencesDialog::applySettings);
    connect(box->button(QDialogButtonBox::Reset), &QAbstractButton::clicked, this,
            &QZOVPreferencesDialog::setToCurrent);
    connect(box->button(QDialogButtonBox::RestoreDefaults), &QAbstractButton::clicked, this,
            &QZOVPreferencesDialog::setToDefault);
    box->button(QDialogButtonBox::Help)->hide();
    connect(m_ui->m_options_tree, &QTreeWidget::itemSelectionChanged, this, &QZOVPreferencesDialog::updateOptions);
    if (QZOVApplication *app = QZOVApplication::instance())
        connect(this, &QZOVPreferencesDialog::prefsChanged, app, &QZOVApplication::prefsChanged);
    connect(this, &QZOVPreferencesDialog::prefsChanged, QZOVShortcutObject::instance(),
            &QZOVShortcutObject::checkPrefs);
    connect(this, &QZOVPreferencesDialog::prefsChanged, QZOVGlyphEditorUiSettingsObject::instance(),
            &QZOVGlyphEditorUiSettingsObject::checkPrefs);
    connect(this, &QZOVPreferencesDialog::prefsChanged, QZOVSmfData::instance(), &QZOVSmfData::checkPrefs);
}

QZOVPreferencesDialog::~QZOVPreferencesDialog()
{
    delete m_ui;
}

// Call once after construction. The pages must exist before exchangeSettings() reads into them,
// and a second call would add them all again. The closing updateOptions() sets title and page even
// when restoring the item raised no selection signal.
void QZOVPreferencesDialog::initialize()
{
    createPages();
    exchangeSettings(false);
    updateOptions();
}

QWidget *QZOVPreferencesDialog::currentPage() const
{
    return m_ui->m_options_stack->currentWidget();
}

QTreeWidgetItem *QZOVPreferencesDialog::currentItem() const
{
    return m_ui->m_options_tree->currentItem();
}

QTreeWidgetItem *QZOVPreferencesDialog::findItem(const QString &text) const
{
    const QList<QTreeWidgetItem *> found =
        m_ui->m_options_tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
}

QTreeWidgetItem *QZOVPreferencesDialog::addPage(QWidget *page, const QString &text, QTreeWidgetItem *parent)
{
    // The empty page is already in the stack and may serve several items, so it is only mapped,
    // not added again.
    if (page != m_emptyPage)
        m_ui->m_options_stack->addWidget(page);
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_ui->m_options_tree);
    item->setText(0, text);
    m_pages.insert(item, page);
    return item;
}

void QZOVPreferencesDialog::createPages()
{
    m_ui->m_options_tree->setHeaderLabel(tr("Preferences"));
    m_emptyPage = new QWidget;
    m_ui->m_options_stack->addWidget(m_emptyPage);
    // The null key covers the case of no current item, for which updateOptions() then finds the
    // empty page.
    m_pages.insert(nullptr, m_emptyPage);

    m_fileSetup = new QZOVFileSettingsSetup(nullptr);
    m_fileItem = addPage(m_fileSetup, tr("File Options"));
    m_glyphItem = addPage(m_emptyPage, tr("Glyph Editor Options"));
    m_uiSetup = new QZOVGlyphEditorUiSettingsSetup(nullptr);
    addPage(m_uiSetup, tr("User Interface"), m_glyphItem);
    m_foreground = new QZOVCharSettingsSetup(nullptr);
    m_foreground->setReducedMode(false);
    addPage(m_foreground, tr("Foreground Character"), m_glyphItem);
    m_background = new QZOVCharSettingsSetup(nullptr);
    m_background->setReducedMode(true);
    addPage(m_background, tr("Background Character"), m_glyphItem);
    m_shortcutSetup = new QZOVShortcutSetup(nullptr);
    m_shortcutItem = addPage(m_shortcutSetup, tr("Shortcuts"));
}

// Fills one page from the store or, without fromStore, from the default record passed along. The
// empty page matches no branch and stays as it is. The constructor arguments 1 and 2 must match
// those in exchangeSettings(), so that showing and storing use the same defaults.
void QZOVPreferencesDialog::showRecord(QWidget *page, bool fromStore)
{
    if (!page)
        return;
    if (page == m_fileSetup)
        m_fileSetup->setSettings(recordFor(fileKey, QZOVFileSettings(), fromStore));
    else if (page == m_uiSetup)
        m_uiSetup->load(recordFor(userInterfaceKey, QZOVGlyphEditorUiSettings(), fromStore));
    else if (page == m_foreground)
        m_foreground->setProfiles(recordFor(foregroundKey, QZOVCharProfiles(1), fromStore));
    else if (page == m_background)
        m_background->setSettings(recordFor(backgroundKey, QZOVCharSettings(2), fromStore));
    else if (page == m_shortcutSetup)
        m_shortcutSetup->setTable(recordFor(shortcutKey, QZOVShortcutTable(), fromStore));
}

void QZOVPreferencesDialog::setPageToCurrent(QWidget *page)
{
    showRecord(page, true);
}

void QZOVPreferencesDialog::setPageToDefault(QWidget *page)
{
    showRecord(page, false);
}

// Writing covers all five pages, not just the one on show. Each record starts from its defaults
// and is filled by its page before storeRecord() gets it, together with calls that set and read
// the page.
void QZOVPreferencesDialog::exchangeSettings(bool write)
{
    QTreeWidget *tree = m_ui->m_options_tree;
    if (write) {
        QZOVFileSettings file;
        m_fileSetup->getSettings(file);
        storeRecord(
            fileKey, file, QZOVFileSettings(), [&](const QZOVFileSettings &r) { m_fileSetup->setSettings(r); },
            [&](QZOVFileSettings &r) { m_fileSetup->getSettings(r); });
        QZOVGlyphEditorUiSettings ui;
        m_uiSetup->store(ui);
        storeRecord(
            userInterfaceKey, ui, QZOVGlyphEditorUiSettings(),
            [&](const QZOVGlyphEditorUiSettings &r) { m_uiSetup->load(r); },
            [&](QZOVGlyphEditorUiSettings &r) { m_uiSetup->store(r); });
        QZOVCharProfiles foreground(1);
        m_foreground->getProfiles(foreground);
        storeRecord(
            foregroundKey, foreground, QZOVCharProfiles(1),
            [&](const QZOVCharProfiles &r) { m_foreground->setProfiles(r); },
            [&](QZOVCharProfiles &r) { m_foreground->getProfiles(r); });
        QZOVCharSettings background(2);
        m_background->getSettings(background);
        storeRecord(
            backgroundKey, background, QZOVCharSettings(2),
            [&](const QZOVCharSettings &r) { m_background->setSettings(r); },
            [&](QZOVCharSettings &r) { m_background->getSettings(r); });
        QZOVShortcutTable table;
        m_shortcutSetup->getTable(table);
        storeRecord(
            shortcutKey, table, QZOVShortcutTable(),
            [&](const QZOVShortcutTable &r) { m_shortcutSetup->setTable(r); },
            [&](QZOVShortcutTable &r) { m_shortcutSetup->getTable(r); });
        if (QTreeWidgetItem *item = tree->currentItem())
            QZOVSettings::setValue(pageKey, item->text(0));
    } else {
        for (QWidget *page :
             std::initializer_list<QWidget *>{m_fileSetup, m_uiSetup, m_foreground, m_background, m_shortcutSetup})
            showRecord(page, true);
        QTreeWidgetItem *first = tree->topLevelItem(0);
        // The page is remembered by its visible text, which is translated. After a language change
        // the stored name may match nothing, and the first top-level item is taken instead.
        const QString name = QZOVSettings::value(pageKey, first ? first->text(0) : QString()).toString();
        QTreeWidgetItem *item = findItem(name);
        if (!item)
            item = first;
        if (item) {
            // Only an item below another has a parent; opening it makes the restored choice
            // visible in the tree.
            if (item->parent())
                item->parent()->setExpanded(true);
            tree->setCurrentItem(item);
        }
    }
    QZOVSettings::exchangeGeometry(geometryKey, this, write);
}

// An item without a mapped page shows the empty one. The title joins program name, Preferences and
// item text, as in Name Preferences - Shortcuts.
void QZOVPreferencesDialog::updateOptions()
{
    QTreeWidgetItem *item = m_ui->m_options_tree->currentItem();
    if (QWidget *page = m_pages.value(item, m_emptyPage))
        m_ui->m_options_stack->setCurrentWidget(page);
    m_ui->m_options_title_label->setText(item ? item->text(0) : tr("no options page selected"));
    setWindowTitle(QStringLiteral("%1 %2 - %3")
                       .arg(QCoreApplication::applicationName(), tr("Preferences"),
                            m_ui->m_options_title_label->text()));
}

void QZOVPreferencesDialog::applySettings()
{
    // Cleared first so that it reflects this run alone. The sync comes before the signal because
    // receivers such as reloadSettings() read the store, and setToCurrent() shows the page again
    // from what was stored.
    m_changed = false;
    exchangeSettings(true);
    QZOVSettings::sync();
    setToCurrent();
    if (m_changed)
        emit prefsChanged();
}

void QZOVPreferencesDialog::setToCurrent()
{
    setPageToCurrent(currentPage());
}

// Restoring defaults only changes what the page shows; the store keeps its values until Ok or
// Apply. With Shift held the whole store is cleared instead, at once after the question.
void QZOVPreferencesDialog::setToDefault()
{
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
        clearAllSettings();
    else
        setPageToDefault(currentPage());
}

bool QZOVPreferencesDialog::confirmClearAll()
{
    // No is the default button, so pressing Enter by habit clears nothing.
    return QMessageBox::question(this, windowTitle(),
                                 tr("Remove every stored setting of the program, including window positions "
                                    "and tool parameters, and show the defaults?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void QZOVPreferencesDialog::clearAllSettings()
{
    if (!confirmClearAll()) {
        postMessage(tr("[NOTE] The settings were not cleared."));
        return;
    }
    QZOVSettings::clear();
    QZOVSettings::sync();
    // With the store empty this loads defaults into all five pages and selects the first item,
    // since the remembered page is gone as well.
    exchangeSettings(false);
    // Windows and settings objects still hold what the store held before.
    emit prefsChanged();
}

void QZOVPreferencesDialog::helpPreferences()
{
    if (QZOVApplication *app = QZOVApplication::instance())
        app->helpIdentifier(QStringLiteral("kyvpreferences"));
}
