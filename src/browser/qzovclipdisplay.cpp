/*
 * Shows the entries of the application's clipboard ring in a combo box with a preview, and pastes
 * from here into the window used before. The ring's signals drive the display: a changed stack
 * rebuilds the combo, a changed current entry moves its index, and changed data renews one title.
 * An event filter on the application remembers the last active window other than this one. When
 * this window becomes active, changeEvent() searches that window's Edit menu for the action with
 * the Paste keys; the Paste button triggers it, and it is dropped when this window loses
 * activation.
 */
#include "qzovclipdisplay.h"

#include "qzovffnodedictionary.h"
#include "qzovapplication.h"
#include "qzovclipboard.h"
#include "qzovclipring.h"
#include "qzovffcharwidget.h"
#include "qzovsettings.h"
#include "qzovshortcuts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The "P&aste" command of the shortcut table.
constexpr int PasteEntry = 7;

// Entries carry outlines only once the glyph model writes them; until then
// no entry has one to show.
QZOVOutline *outlineOf(const QZOVClipboard &)
{
    return nullptr;
}

} // namespace

// The window active now is taken as the first paste candidate, since the event filter sees only
// activations after its installation.
QZOVClipDisplay::QZOVClipDisplay(QWidget *parent, Qt::WindowFlags flags)
    : QZOVDisplay(parent, flags), m_lastWindow(QApplication::activeWindow())
{
    setupUi(this);
    m_charwidget->setStatusTexts(tr("outline contents not available"), QString(), QString(), QString());
    m_charwidget->setAutozoomEnabled(true);

    // The text goes in before the shortcut, because setText() on a button replaces its shortcut by
    // the one in the text, or by none.
    pasteButton()->setText(tr("Paste"));
    updateShortcuts();
    updateGraphics();
    updateClipboardCombo();
    setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" - ") + tr("Clipboard"));
    readSettings();

    if (QZOVApplication *app = QZOVApplication::instance()) {
        // Choosing an entry makes it current in the ring, while merely highlighting one previews
        // it and leaves the ring unchanged.
        connect(m_clipboard_combo, &QComboBox::activated, app, &QZOVApplication::setCurrentClipboardIndex);
        connect(m_clipboard_combo, &QComboBox::highlighted, this, qOverload<int>(&QZOVClipDisplay::updateGraphics));
        connect(app, &QZOVApplication::clipboardChanged, this, qOverload<>(&QZOVClipDisplay::updateGraphics),
                Qt::UniqueConnection);
        QZOVClipRing *ring = &app->clipRing();
        connect(ring, &QZOVClipRing::clipboardStackChanged, this, &QZOVClipDisplay::updateClipboardCombo);
        connect(ring, &QZOVClipRing::clipboardCurrentChanged, this, &QZOVClipDisplay::updateClipboardComboCurrent);
        connect(ring, &QZOVClipRing::clipboardDataChanged, this, &QZOVClipDisplay::updateClipboardComboText);
        // On the application object the filter sees the events of all widgets, so eventFilter()
        // must stay cheap and pass them on.
        app->installEventFilter(this);
    }

    m_clearButton = m_dialog_button_box->addButton(tr("Clear"), QDialogButtonBox::ActionRole);
    m_deleteButton = m_dialog_button_box->addButton(tr("Delete"), QDialogButtonBox::ActionRole);
    if (QPushButton *close = m_dialog_button_box->button(QDialogButtonBox::Close))
        connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(pasteButton(), &QPushButton::clicked, this, &QZOVClipDisplay::paste);
    connect(m_clearButton, &QPushButton::clicked, this, &QZOVClipDisplay::clearClipring);
    connect(m_deleteButton, &QPushButton::clicked, this, &QZOVClipDisplay::removeClipboard);
    connect(QZOVShortcutObject::instance(), &QZOVShortcutObject::prefsChanged, this,
            &QZOVClipDisplay::updateShortcuts);
}

void QZOVClipDisplay::exchangeSettings(bool write)
{
    QZOVSettings::exchangeGeometry(QStringLiteral("/display/clipboard/geometry"), this, write);
}

QPushButton *QZOVClipDisplay::pasteButton() const
{
    // The Apply button of the form serves as the Paste button.
    return m_dialog_button_box->button(QDialogButtonBox::Apply);
}

// A plain name is shown as it is; one starting with a slash is a node name and is replaced by its
// dictionary description. Without a name or a dictionary the title is empty.
QString QZOVClipDisplay::entryTitle(const QZOVClipboard &entry)
{
    const char *name = entry.lastName();
    if (!name)
        return QString();
    const QString title = QString::fromLatin1(name);
    if (!title.startsWith(QLatin1Char('/')))
        return title;
    return nodeDictionary ? nodeDictionary->nodeDescription(title) : QString();
}

bool QZOVClipDisplay::eventFilter(QObject *watched, QEvent *event)
{
    // Every widget of a window hears of its activation; the window is what
    // holds the menus.
    if (event->type() == QEvent::ActivationChange && watched->isWidgetType()) {
        // Deactivation sends the same event, hence the isActiveWindow() test. This window is left
        // out, or it would replace the very window to paste into.
        QWidget *window = static_cast<QWidget *>(watched)->window();
        if (window && window != this && window->isActiveWindow())
            m_lastWindow = window;
    }
    return QZOVDisplay::eventFilter(watched, event);
}

void QZOVClipDisplay::updateShortcuts()
{
    const QList<QKeySequence> &keys = QZOVShortcutObject::instance()->shortcutTable().entry(PasteEntry);
    // The button takes just the first key sequence; an empty list clears its shortcut.
    pasteButton()->setShortcut(keys.isEmpty() ? QKeySequence() : keys.first());
}

// Previews the entry under the mouse or keyboard highlight. An index out of range clears the
// picture, and the Paste button is not touched.
void QZOVClipDisplay::updateGraphics(int index)
{
    QZOVApplication *app = QZOVApplication::instance();
    if (app && index >= 0 && index < app->clipboardCount())
        m_charwidget->setOutline(outlineOf(app->clipboardEntry(index)));
    else
        m_charwidget->setOutline(nullptr);
}

void QZOVClipDisplay::updateGraphics()
{
    QZOVApplication *app = QZOVApplication::instance();
    m_charwidget->setOutline(app ? outlineOf(app->currentClipboard()) : nullptr);
    updatePasteButton();
}

void QZOVClipDisplay::updateClipboardCombo()
{
    // Clearing and refilling pass through passing indexes that listeners should not hear of.
    const QSignalBlocker blocker(m_clipboard_combo);
    m_clipboard_combo->clear();
    QZOVApplication *app = QZOVApplication::instance();
    if (!app)
        return;
    // Titles count from 1, ring indexes from 0, so entry 0 reads "Clipboard 1: " and its title.
    for (int i = 0; i < app->clipboardCount(); ++i)
        m_clipboard_combo->addItem(
            tr("Clipboard %1: %2").arg(QString::number(i + 1), entryTitle(app->clipboardEntry(i))));
    m_clipboard_combo->setCurrentIndex(app->currentClipboardIndex());
}

void QZOVClipDisplay::updateClipboardComboCurrent()
{
    const QSignalBlocker blocker(m_clipboard_combo);
    if (QZOVApplication *app = QZOVApplication::instance())
        m_clipboard_combo->setCurrentIndex(app->currentClipboardIndex());
}

void QZOVClipDisplay::updateClipboardComboText()
{
    const QSignalBlocker blocker(m_clipboard_combo);
    QZOVApplication *app = QZOVApplication::instance();
    // Only the entry selected in the combo is given a new title; the others keep theirs.
    const int i = m_clipboard_combo->currentIndex();
    if (app && i >= 0 && i < app->clipboardCount())
        m_clipboard_combo->setItemText(
            i, tr("Clipboard %1: %2").arg(QString::number(i + 1), entryTitle(app->clipboardEntry(i))));
}

void QZOVClipDisplay::removeClipboard()
{
    if (QZOVApplication *app = QZOVApplication::instance())
        app->clipRing().removeCurrentClipboard();
}

void QZOVClipDisplay::clearClipring()
{
    if (QZOVApplication *app = QZOVApplication::instance())
        app->clipRing().clearAll();
}

void QZOVClipDisplay::paste()
{
    // Tested again at the click, because the action may have been disabled since the button was
    // last updated.
    if (m_pasteTarget && m_pasteTarget->isEnabled())
        m_pasteTarget->trigger();
}

void QZOVClipDisplay::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            if (QZOVApplication *app = QZOVApplication::instance()) {
                const auto update = qOverload<>(&QZOVClipDisplay::updateGraphics);
                // Disconnecting first keeps a single connection however often the window is
                // activated.
                disconnect(app, &QZOVApplication::clipboardChanged, this, update);
                connect(app, &QZOVApplication::clipboardChanged, this, update);
            }
            findPasteTarget();
        } else {
            // The target holds only while this window is active; the next activation searches
            // again, perhaps in another window.
            m_pasteTarget = nullptr;
        }
        updatePasteButton();
    }
    QZOVDisplay::changeEvent(event);
}

void QZOVClipDisplay::findPasteTarget()
{
    m_pasteTarget = nullptr;
    // If the last active window was a dialog and not a main window, there is no target and the
    // Paste button is disabled.
    auto *window = qobject_cast<QMainWindow *>(m_lastWindow.data());
    if (!window)
        return;
    // menuWidget() is asked because menuBar() would create an empty menu bar in a window that has
    // none.
    auto *bar = qobject_cast<QMenuBar *>(window->menuWidget());
    if (!bar)
        return;
    const QList<QKeySequence> &keys = QZOVShortcutObject::instance()->shortcutTable().entry(PasteEntry);
    // Without keys every action without shortcut would match, and the first
    // Edit command might be Cut.
    if (keys.isEmpty())
        return;
    // The menu is recognised by its translated title, so the window must have taken it from the
    // same "FN" translation.
    const QString edit = QCoreApplication::translate("FN", "&Edit");
    const QList<QMenu *> menus = bar->findChildren<QMenu *>();
    for (QMenu *menu : menus) {
        if (menu->title() != edit)
            continue;
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions)
            if (action->shortcuts() == keys) {
                m_pasteTarget = action;
                return;
            }
    }
}

void QZOVClipDisplay::updatePasteButton()
{
    // No target counts as disabled, so the button is never enabled without an action behind it.
    if (QPushButton *button = pasteButton())
        button->setEnabled(m_pasteTarget && m_pasteTarget->isEnabled());
}
