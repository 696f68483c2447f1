/*
 * Adds an autohinting page to the base preferences dialog and carries its record between the page
 * and storage. Each override runs the base version first, then handles its own page.
 */
#include "pivrapreferencesdialog.h"

#include "qzovautohintsettings.h"
#include "qzovautohintsettingssetup.h"

namespace {

const QString autohintKey = QStringLiteral("/tool/gedt/func");
// Every record of the dialog gives its values for this body size.
constexpr double bodySize = 1000.0;

} // namespace

PivraPreferencesDialog::PivraPreferencesDialog(QWidget *parent, Qt::WindowFlags flags)
    : QZOVPreferencesDialog(parent, flags)
{
    // While the base constructor runs, virtual calls do not reach this class's overrides; from
    // this body on they do.
    initialize();
}

void PivraPreferencesDialog::createPages()
{
    QZOVPreferencesDialog::createPages();
    m_autohintSetup = new QZOVAutohintingSetup(nullptr);
    addPage(m_autohintSetup, tr("Autohinting"), glyphEditorItem());
}

void PivraPreferencesDialog::setPageToCurrent(QWidget *page)
{
    QZOVPreferencesDialog::setPageToCurrent(page);
    // The null test matters: until createPages() has run the member is null too, and a null page
    // would compare equal to it.
    if (page && page == m_autohintSetup)
        m_autohintSetup->setSettings(recordFor(autohintKey, QZOVAutohintSettings(bodySize), true));
}

void PivraPreferencesDialog::setPageToDefault(QWidget *page)
{
    QZOVPreferencesDialog::setPageToDefault(page);
    if (page && page == m_autohintSetup)
        m_autohintSetup->setSettings(QZOVAutohintSettings(bodySize));
}

void PivraPreferencesDialog::exchangeSettings(bool write)
{
    QZOVPreferencesDialog::exchangeSettings(write);
    if (write) {
        // The page is used unchecked from here on, so createPages() must have run before a write.
        QZOVAutohintSettings settings(bodySize);
        m_autohintSetup->getSettings(settings);
        storeRecord(
            autohintKey, settings, QZOVAutohintSettings(bodySize),
            [&](const QZOVAutohintSettings &r) { m_autohintSetup->setSettings(r); },
            [&](QZOVAutohintSettings &r) { m_autohintSetup->getSettings(r); });
    } else {
        setPageToCurrent(m_autohintSetup);
    }
}
