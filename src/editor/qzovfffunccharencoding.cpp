/*
 * Fills two exclusive groups of checkable actions and keeps their checks in step with the font and
 * the glyph list. The display group writes two bits of the font's flags; the encoding group
 * chooses the order of the glyph list, and its actions are made on demand as fonts with more keys
 * turn up. A user's click goes from group to slot to the base class, while characterUpdated goes
 * the other way and reads flags and list back into the checks. Position 0 of the encoding group
 * stands for the list's encoding -1, so positions run one ahead of encodings. A second, stateless
 * function passes the glyph list to syncCharset on each update.
 */
#include "qzovfffunccharencoding.h"

#include "qzoveditorservices.h"
#include "qzovviewerservices.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharset.h"
#include "qzovfffont.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>

namespace {

// Translates at run time, so the literals handed in are wrapped in QT_TRANSLATE_NOOP for lupdate
// to collect them.
QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

struct DisplayRow {
    const char *text;
    int bits;
    int shortcutId;
    const char *keys;
};

// The rows stand in the order of DisplayAction, because one index picks both the row and the
// action in m_display.
const DisplayRow kDisplayRows[QZOVffFuncCharEncoding::DisplayActionCount] = {
    {QT_TRANSLATE_NOOP("FN", "&Decimal"), 0, 32, "0,d"},
    {QT_TRANSLATE_NOOP("FN", "&Hexadecimal"), 128, 33, "0,x"},
    {QT_TRANSLATE_NOOP("FN", "&Composite"), 256, 34, "0,c"},
};

// Covers both display bits, 128 and 256; the other font flags must pass through unchanged.
constexpr int kDisplayMask = 0x180;

const char *const kViewMenu = QT_TRANSLATE_NOOP("FN", "&View");
const char *const kGlyphSetMenu = QT_TRANSLATE_NOOP("FN", "Glyph Set");
const char *const kNumberMenu = QT_TRANSLATE_NOOP("FN", "Character Number");

} // namespace

QZOVffFuncCharEncoding::QZOVffFuncCharEncoding(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                               QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    auto *displayGroup = new QActionGroup(this);
    displayGroup->setExclusive(true);
    for (int n = 0; n < DisplayActionCount; ++n) {
        QAction *a = createAction(this, fn(kDisplayRows[n].text), nullptr, Checkable);
        a->setShortcut(QKeySequence(QString::fromLatin1(kDisplayRows[n].keys)));
        displayGroup->addAction(a);
        m_display[n] = a;
    }
    m_display[DecimalAction]->setChecked(true);
    // The group's triggered signal comes from a user's choice, not from setChecked, so
    // characterUpdated can set checks without writing the flags again.
    connect(displayGroup, &QActionGroup::triggered, this, &QZOVffFuncCharEncoding::setGidDisplayMode);
    m_encodings = new QActionGroup(this);
    m_encodings->setExclusive(true);
    connect(m_encodings, &QActionGroup::triggered, this, &QZOVffFuncCharEncoding::selectFontCharSetEncoding);
    completeRegistration(this);
}

void QZOVffFuncCharEncoding::registerShortcuts()
{
    QZOVffCharacterFunction::registerShortcuts();
    for (int n = 0; n < DisplayActionCount; ++n)
        QZOVEditorServices::applyShortcut(m_display[n], kDisplayRows[n].shortcutId);
}

void QZOVffFuncCharEncoding::installActions(QWidget *window, bool remove)
{
    QMenu *glyphSet = menu(window, {fn(kViewMenu), fn(kGlyphSetMenu)}, remove);
    for (QAction *a : m_encodings->actions())
        installMenuAction(glyphSet, a, remove);
    QMenu *numbers = menu(window, {fn(kViewMenu), fn(kNumberMenu)}, remove);
    for (QAction *a : m_display)
        installMenuAction(numbers, a, remove);
    // The menu's own action is kept so that characterUpdated can show or hide the whole submenu
    // later; the QPointer turns null when the menu goes.
    if (!remove && numbers) {
        m_numberMenu = numbers->menuAction();
        m_numberMenu->setVisible(canChangeDisplayMode(font(), fontIndex()));
    }
}

// Finds out by trying: flips both display bits, and if the font accepts, writes the old flags
// back. With flags 128 the trial value is 256, with 0 it is 384, so the trial always differs from
// the present value.
bool QZOVffFuncCharEncoding::canChangeDisplayMode(QZOVffFont *font, int fontIndex)
{
    if (!font)
        return false;
    const int flags = font->fontFlags(fontIndex);
    if (!font->setFontFlags(fontIndex, flags ^ kDisplayMask))
        return false;
    font->setFontFlags(fontIndex, flags);
    return true;
}

void QZOVffFuncCharEncoding::characterUpdated()
{
    QZOVffFont *f = nullptr;
    int index = -1;
    characterInfo(&f, &index);
    const int bits = f ? (f->fontFlags(index) & kDisplayMask) : 0;
    // Neither bit set, or both at once, counts as decimal; so does a missing font.
    const int checked = bits == 256 ? CompositeAction : bits == 128 ? HexadecimalAction : DecimalAction;
    m_display[checked]->setChecked(true);
    if (m_numberMenu)
        m_numberMenu->setVisible(canChangeDisplayMode(f, index));
    QZOVffCharset *list = charset();
    updateEncodingActions(list);
    checkCurrentEncoding(list);
}

// Positions are laid out as encoding -1 first, then the font's keys, then the stroke data names.
// With 3 keys and 2 stroke names, 6 actions are wanted and the stroke names sit at 4 and 5.
// Actions are reused between fonts and hidden when surplus, never removed.
void QZOVffFuncCharEncoding::updateEncodingActions(QZOVffCharset *list)
{
    QZOVffFont *f = list ? list->font() : nullptr;
    const int index = list ? list->fontIndex() : -1;
    const int keys = f ? std::max(f->keyCount(index), 0) : 0;
    // The stroke data's two orders follow the font's keys while it is on.
    QZOVViewerServices *services = QZOVViewerServices::instance();
    const QStringList stroke = services ? services->strokeDataKeyNames() : QStringList();
    int wanted = keys + 1 + int(stroke.size());
    const int before = int(m_encodings->actions().size());
    // The text is a placeholder that the font's key name replaces below. At least one action
    // exists after this loop, even without a font, so actions[0] is valid.
    for (int n = before; n < wanted; ++n) {
        QAction *a = createAction(this, QStringLiteral("encoding%1").arg(n), nullptr, Checkable);
        m_encodings->addAction(a);
    }
    const QList<QAction *> actions = m_encodings->actions();
    if (f) {
        actions[0]->setText(f->keyName(index, -1));
        for (int n = 0; n < keys; ++n) {
            const QString name = f->keyName(index, n);
            actions[n + 1]->setText(name);
            // Such a key stays visible to keep the positions aligned with the key numbers, but
            // cannot be chosen.
            actions[n + 1]->setEnabled(!name.contains(QStringLiteral("Variation Sequences")));
        }
        for (int n = 0; n < int(stroke.size()); ++n) {
            actions[keys + 1 + n]->setText(stroke[n]);
            actions[keys + 1 + n]->setEnabled(true);
        }
    } else {
        // Without a font every action is hidden.
        wanted = 0;
    }
    for (int n = 0; n < actions.size(); ++n)
        actions[n]->setVisible(n < wanted);
    // Only newly made actions need announcing, since they are not in a window's menu yet; changed
    // texts show by themselves.
    if (actions.size() > before)
        notifyEditor();
}

void QZOVffFuncCharEncoding::checkCurrentEncoding(QZOVffCharset *list)
{
    const QList<QAction *> actions = m_encodings->actions();
    if (actions.isEmpty())
        return;
    // Encoding -1, or no list, gives position 0; a position outside the group falls back to 0 as
    // well.
    const int position = (list ? list->fontEncoding() : -1) + 1;
    actions[position >= 0 && position < actions.size() ? position : 0]->setChecked(true);
}

void QZOVffFuncCharEncoding::setGidDisplayMode(QAction *action)
{
    for (int n = 0; n < DisplayActionCount; ++n)
        if (action == m_display[n])
            QZOVffCharacterFunction::setGidDisplayMode(kDisplayRows[n].bits);
}

void QZOVffFuncCharEncoding::selectFontCharSetEncoding(QAction *action)
{
    // The position is passed on as it stands, without taking off the one that checkCurrentEncoding
    // adds. An action that is not in the group gives -1 and is ignored.
    const int position = int(m_encodings->actions().indexOf(action));
    if (position >= 0)
        selectFontEncoding(position);
}

QZOVffFuncCharsetUpdate::QZOVffFuncCharsetUpdate(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                                 QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    completeRegistration(this);
}

void QZOVffFuncCharsetUpdate::characterUpdated()
{
    syncCharset(charset());
}
