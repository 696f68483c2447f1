/*
 * Keeps one set of display settings equal in the glyph item, the menu actions and the dock panel's
 * checkboxes. A click reaches a binder, whose propertyChanged() runs onPropertyChanged(); the
 * panel passes the result on by profilesChanged(), and the function's setProfiles() writes it to
 * the item and announces it back. Both setProfiles() return on equal values, which stops the
 * signals from circling. In the other direction characterUpdated() takes the settings of the
 * current item into the current profile. The File actions and a separate function that keeps the
 * window title up to date are set up here too.
 */
#include "qzovfffunccharsetup.h"

#include "qzovcharsettingsbinder.h"
#include "qzoveditorservices.h"
#include "qzovffcharacteritem.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffnode.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDockWidget>

// Each row holds the action's text, the binder's property number, the shortcut number and the
// object name of the panel's checkbox. The row index is also the index into m_displayActions:
// registerShortcuts() pairs the two by position, and characterUpdated() takes 6, 7 and 8 for the
// three asc/dsc rows, so a row inserted above those changes what the indices mean.
const QZOVDisplayOption kDisplayOptions[23] = {
    {QT_TRANSLATE_NOOP("FN", "Image"), 2, 78, "m_image_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "Outline"), 3, 79, "m_outline_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "Points"), 4, 80, "m_points_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "Point Indices"), 5, 81, "m_numbers_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "Contour Indices"), 6, 82, "m_numberscnt_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "Baseline"), 9, 83, "m_baseline_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "hhea asc/dsc"), 10, 84, "m_adsc_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "typo asc/dsc"), 11, 85, "m_typoadsc_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "win asc/dsc"), 12, 86, "m_winadsc_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "Hints"), 23, 93, "m_hinting_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "Winding Fill"), 21, 101, "m_winding_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "Inflections"), 13, 87, "m_inflection_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "Flat Curves"), 14, 88, "m_flatcurve_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "V-Stems"), 16, 90, "m_stemV_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "H-Stems"), 15, 89, "m_stemH_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "D-Stems"), 17, 91, "m_stemD_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "C-Stems"), 18, 92, "m_stemC_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "V-Guidelines"), 25, 95, "m_vguide_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "H-Guidelines"), 24, 94, "m_hguide_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "Grid"), 26, 96, "m_grid_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "G-Guidelines"), 27, 97, "m_cguide_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "Background"), 30, 100, "m_background_checkbox"},
    {QT_TRANSLATE_NOOP("FN", "2nd Options"), 31, 102, "m_secondary_checkbox"},
};

namespace {

struct FileAction {
    const char *text;
    const char *icon;
    const char *slot; // of the application object, or null: the function's save
    int shortcut;
};
// The row is also the index into m_fileActions and the n of fileAction(n). The size 4 is repeated
// in the loops below and in the header, so a new row means changing those as well.
const FileAction kFileActions[4] = {
    {QT_TRANSLATE_NOOP("FN", "&Save"), ":/diskette.png", nullptr, 29},
    {QT_TRANSLATE_NOOP("FN", "Pre&ferences ..."), ":/preferences.png", "doPreferencesDialog()", 21},
    {QT_TRANSLATE_NOOP("FN", "&Messages ..."), ":/messages.png", "showMessenger()", 22},
    {QT_TRANSLATE_NOOP("FN", "Clipboar&d ..."), ":/clipboard.png", "doClipboardDialog()", 23},
};

// QT_TRANSLATE_NOOP only marks the literals in the tables; the lookup happens here, in the same
// context "FN". Without a matching translation the text itself comes back.
QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

// Guide flags of the target image and target outline.
constexpr int32_t kTargetGuides = 0x400 | 0x800;

// Gives 0 both for no item and for an item without a font node, so callers may pass null.
int fileKindOf(QZOVffCharacterItem *item)
{
    QZOVffNode *node = item ? item->fontNode() : nullptr;
    return node ? node->fileType() : 0;
}

// A string-based connection made only where both ends exist, so that an
// application without the slot (a test's) gets no warning.
void connectIfPresent(QObject *sender, const char *signal, QObject *receiver, const char *slot)
{
    if (!sender || !receiver)
        return;
    // The meta-object finds signatures only in normalized form, without extra spaces, so both are
    // normalized before the lookup.
    const QByteArray s = QMetaObject::normalizedSignature(signal);
    const QByteArray r = QMetaObject::normalizedSignature(slot);
    if (sender->metaObject()->indexOfSignal(s.constData()) < 0 || receiver->metaObject()->indexOfSlot(r.constData()) < 0)
        return;
    // The digits are the codes that the SIGNAL() and SLOT() macros put before a signature, 2 for a
    // signal and 1 for a slot; connect() needs them in its string form. "triggered(bool)" thus
    // becomes "2triggered(bool)". A repeated call adds no second connection.
    QObject::connect(sender, QByteArray("2" + s).constData(), receiver, QByteArray("1" + r).constData(),
                     Qt::UniqueConnection);
}

} // namespace

// --- the panel ---------------------------------------------------------------------

QZOVffFrgCharSetupWidget::QZOVffFrgCharSetupWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_profiles(0)
{
    // The starting flags go into the profile before the binder exists and before anything is
    // connected, so nobody is told of them.
    QZOVCharSettings s = m_profiles.current();
    s.setShowFlags(0x800000);
    s.setGuideFlags(0);
    m_profiles.setCurrent(s);
    m_ui.setupUi(this);
    m_binder = QZOVEditorServices::newCharSettingsBinder(this);
    for (const QZOVDisplayOption &o : kDisplayOptions) {
        // Boxes are found by object name, so this has to follow setupUi(). A name that the form
        // lacks is skipped without a message, and that option then has no box bound to it.
        auto *box = findChild<QCheckBox *>(QString::fromLatin1(o.checkBox));
        if (box && m_binder)
            m_binder->setPropertyButton(o.property, box);
    }
    m_ui.m_trgimage_checkbox->hide();
    m_ui.m_trgoutline_checkbox->hide();
    if (m_binder)
        connect(m_binder, &QZOVCharSettingsBinder::propertyChanged, this, &QZOVffFrgCharSetupWidget::onPropertyChanged);
}

QZOVffFrgCharSetupWidget::~QZOVffFrgCharSetupWidget() = default;

// Takes a user's change from the binder into m_profiles and announces it. Unlike the function's
// slot of the same name, it changes m_profiles directly and emits by itself, as the panel has no
// item to update.
void QZOVffFrgCharSetupWidget::onPropertyChanged(int n)
{
    if (!m_binder)
        return;
    if (n == QZOVCharSettingsBinder::ProfileProperty) {
        // When the user switches profiles, only the index is wanted. Reading into a scratch object
        // keeps the binder's values, which still belong to the profile being left, out of the
        // newly chosen one. The binder then gets m_profiles back, to show the settings of the new
        // profile.
        QZOVCharProfiles scratch(1);
        m_binder->getProfiles(scratch);
        m_profiles.setCurrentIndex(scratch.currentIndex());
        m_binder->setProfiles(m_profiles);
    } else {
        m_binder->getProfiles(m_profiles);
    }
    emit profilesChanged(m_profiles);
}

void QZOVffFrgCharSetupWidget::setProfiles(const QZOVCharProfiles &p)
{
    // The equality test ends the two-way exchange with the function.
    if (p == m_profiles)
        return;
    // Stored before the binder and the listeners hear of it, so that a call coming back with the
    // same value ends at the test above.
    m_profiles = p;
    if (m_binder)
        m_binder->setProfiles(m_profiles);
    emit profilesChanged(m_profiles);
}

void QZOVffFrgCharSetupWidget::updateUi(QZOVffCharacterItem *item)
{
    QZOVEditorServices::applyAscenderMode(m_ui.m_adsc_checkbox, m_ui.m_typoadsc_checkbox, m_ui.m_winadsc_checkbox,
                                          fileKindOf(item));
}

// --- the set-up function --------------------------------------------------------------

QZOVffFuncCharSetup::QZOVffFuncCharSetup(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                         QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    m_binder = QZOVEditorServices::newCharSettingsBinder(this);
    m_profiles.reset();
    m_profiles.setDefaults(1);
    // Actions are appended in table order, which the lookups by index rely on. The binder's signal
    // is connected only after this loop, so binding the actions cannot run onPropertyChanged().
    for (const QZOVDisplayOption &o : kDisplayOptions) {
        QAction *a = createAction(this, fn(o.text), nullptr, Checkable);
        if (m_binder)
            m_binder->setPropertyAction(o.property, a);
        m_displayActions.append(a);
    }
    if (m_binder)
        connect(m_binder, &QZOVCharSettingsBinder::propertyChanged, this, &QZOVffFuncCharSetup::onPropertyChanged);
    for (int i = 0; i < 4; ++i)
        m_fileActions[i] = createAction(this, fn(kFileActions[i].text));
    // The dialogs belong to the application object and are reached by slot name only, which spares
    // this code its class. The row with a null slot goes to this function's saveCharacter()
    // instead.
    QObject *app = QCoreApplication::instance();
    for (int i = 0; i < 4; ++i) {
        m_fileActions[i]->setIcon(QIcon(QString::fromLatin1(kFileActions[i].icon)));
        if (kFileActions[i].slot)
            connectIfPresent(m_fileActions[i], "triggered(bool)", app, kFileActions[i].slot);
        else
            connectIfPresent(m_fileActions[i], "triggered(bool)", this, "saveCharacter()");
    }
    connectIfPresent(app, "prefsChanged()", this, "readSettings()");
    completeRegistration(this);
    // Comes last, since it needs the display actions; it starts m_profiles off with the settings
    // of the item, if there is one.
    characterUpdated();
}

void QZOVffFuncCharSetup::registerShortcuts()
{
    QZOVffCharacterFunction::registerShortcuts();
    for (int i = 0; i < m_displayActions.size(); ++i)
        QZOVEditorServices::applyShortcut(m_displayActions[i], kDisplayOptions[i].shortcut);
    for (int i = 0; i < 4; ++i)
        QZOVEditorServices::applyShortcut(m_fileActions[i], kFileActions[i].shortcut);
}

// Installing and removing follow the same path, with the flag handed down to each helper. Only the
// dock differs: on removal it is pruned, and no panel is filled or connected.
void QZOVffFuncCharSetup::installActions(QWidget *window, bool remove)
{
    QMenu *file = menu(window, {fn(QT_TRANSLATE_NOOP("FN", "&File"))}, remove);
    for (QAction *a : m_fileActions)
        installMenuAction(file, a, remove);
    QToolBar *bar = toolBar(window, QStringLiteral("File"), remove);
    for (QAction *a : m_fileActions)
        installToolBarAction(bar, a, remove);
    if (QDockWidget *dock = dockWidget(window, QStringLiteral("Properties"), remove)) {
        auto *panel = dockContent<QZOVffFrgCharSetupWidget>(dock, QStringLiteral("Foreground Character"), remove);
        if (remove) {
            pruneDockWidget(dock);
        } else if (panel) {
            // The panel is filled before it is connected, so on a first installation its own
            // profilesChanged() does not come back here. Installing again on the same window
            // leaves the connections single.
            panel->updateUi(characterItem());
            panel->setProfiles(m_profiles);
            connect(panel, &QZOVffFrgCharSetupWidget::profilesChanged, this, &QZOVffFuncCharSetup::setProfiles,
                    Qt::UniqueConnection);
            connect(this, &QZOVffFuncCharSetup::profilesChanged, panel, &QZOVffFrgCharSetupWidget::setProfiles,
                    Qt::UniqueConnection);
            connect(this, &QZOVffCharacterFunction::characterChanged, panel, &QZOVffFrgCharSetupWidget::updateUi,
                    Qt::UniqueConnection);
        }
    }
    QMenu *options = menu(window, {fn(QT_TRANSLATE_NOOP("FN", "&View")), fn(QT_TRANSLATE_NOOP("FN", "Display Options"))},
                          remove);
    for (QAction *a : m_displayActions)
        installMenuAction(options, a, remove);
}

// Every change of the profiles passes through here, whether from the panel, the actions, the
// settings or the item.
void QZOVffFuncCharSetup::setProfiles(const QZOVCharProfiles &p)
{
    if (p == m_profiles)
        return;
    // Set before the item is touched: should the update lead to characterUpdated(), that reads the
    // same settings back and stops at the equality test.
    m_profiles = p;
    QZOVffCharacterItem *item = characterItem();
    // An item that already has these settings is left alone, as when characterUpdated() has just
    // read them from it; no update is opened then.
    if (item && m_profiles.current() != item->charSettings()) {
        item->beginUpdate();
        item->setCharSettings(m_profiles.current());
        item->finishUpdate();
    }
    if (m_binder)
        m_binder->setProfiles(m_profiles);
    emit profilesChanged(m_profiles);
}

void QZOVffFuncCharSetup::onPropertyChanged(int n)
{
    if (!m_binder)
        return;
    // The change is made in a copy because setProfiles() compares with m_profiles. Edited in
    // place, the two would be equal and neither the item nor the panel would be updated.
    QZOVCharProfiles copy = m_profiles;
    if (n == QZOVCharSettingsBinder::ProfileProperty) {
        QZOVCharProfiles scratch(1);
        m_binder->getProfiles(scratch);
        copy.setCurrentIndex(scratch.currentIndex());
    } else {
        m_binder->getProfiles(copy);
    }
    setProfiles(copy);
}

void QZOVffFuncCharSetup::exchangeSettings(bool write)
{
    // The preferences store the profiles and announce them by prefsChanged().
    if (write)
        return;
    QZOVCharProfiles loaded(1);
    loaded.exchange(settingsKey(), false);
    // Guide flags are the editor's own, never taken from the settings.
    for (int i = 0; i < loaded.count() && i < m_profiles.count(); ++i) {
        QZOVCharSettings s = loaded.profile(i);
        s.setGuideFlags(m_profiles.profile(i).guideFlags());
        loaded.setProfile(i, s);
    }
    if (loaded.current().guideFlags() & kTargetGuides) {
        QZOVCharSettings s = m_profiles.current();
        s.setGuideFlags(s.guideFlags() & ~kTargetGuides);
        m_profiles.setCurrent(s);
    }
    setProfiles(loaded);
}

void QZOVffFuncCharSetup::characterUpdated()
{
    QZOVffCharacterItem *item = characterItem();
    // 6, 7 and 8 are the hhea, typo and win rows of kDisplayOptions. The size test covers a call
    // made before the actions exist.
    if (m_displayActions.size() > 8)
        QZOVEditorServices::applyAscenderMode(m_displayActions[6], m_displayActions[7], m_displayActions[8],
                                              fileKindOf(item));
    // Here the item wins: its settings replace those of the current profile only. Without an item
    // the copy stays equal to m_profiles and setProfiles() does nothing.
    QZOVCharProfiles copy = m_profiles;
    if (item)
        copy.setCurrent(item->charSettings());
    setProfiles(copy);
}

// --- the window title -----------------------------------------------------------------

QZOVffFuncMainWindowTitleSetup::QZOVffFuncMainWindowTitleSetup(QZOVffCharacterItem *item,
                                                               QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    completeRegistration(this);
}

QString QZOVffFuncMainWindowTitleSetup::windowTitle(QZOVffCharacterItem *item) const
{
    // -1 stands for no glyph. It is kept for a missing item, for NoGlyph and for ids above
    // INT32_MAX, which would not fit the int.
    int gid = -1;
    if (item && item->gid() != QZOVffCharacter::NoGlyph && item->gid() <= uint32_t(INT32_MAX))
        gid = int(item->gid());
    return QZOVEditorServices::currentGlyphWindowTitle(tr("Glyph Editor"), item ? item->fontNode() : nullptr, gid);
}

void QZOVffFuncMainWindowTitleSetup::installActions(QWidget *window, bool remove)
{
    if (!window)
        return;
    // Dropping the connections in both directions first serves removal and also keeps a repeated
    // installation from connecting the window twice.
    disconnect(window, nullptr, this, nullptr);
    disconnect(this, nullptr, window, nullptr);
    if (remove)
        return;
    // The window starts with the title for no item; the glyph appears with the next itemChanged().
    window->setWindowTitle(windowTitle(nullptr));
    connect(this, &QZOVffFuncMainWindowTitleSetup::windowTitleChanged, window, &QWidget::setWindowTitle);
}

void QZOVffFuncMainWindowTitleSetup::itemChanged(QGraphicsItem *item, const QRectF &area)
{
    QZOVffCharacterFunction::itemChanged(item, area);
    // The null test is needed: without an item, a null argument would compare equal and fontNode()
    // would be called on null.
    if (characterItem() && item == static_cast<QGraphicsItem *>(characterItem())) {
        emit windowTitleChanged(windowTitle(characterItem()));
        // The callback asks for characterItem() when it runs instead of keeping today's pointer,
        // and windowTitle() accepts null should there be none by then.
        followFilePath(this, characterItem()->fontNode(),
                       [this] { emit windowTitleChanged(windowTitle(characterItem())); });
    }
}
