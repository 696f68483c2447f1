/*
 * Gives the glyph editor its edit and glyph navigation actions, together with a tool bar field in
 * which a character code or glyph name can be typed to load that glyph. The actions are built once
 * from a table and then installed in or removed from a window's menu and tool bar. When the glyph
 * changes, characterUpdated() brings the enabled states, the validator and the field into line
 * with it. Typed text goes through the validator to become a code, is looked up in the glyph list,
 * and a neighbour is offered if the list lacks it. The validator's type and mode serve both
 * reading and writing of the field, so they must be set before either.
 */
#include "qzovfffunccharedit.h"

#include "qzoveditorclipboard.h"
#include "qzoveditorservices.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharset.h"
#include "qzovfffont.h"
#include "qzovhelpers.h"
#include "qzovoutline.h"
#include "qzovsettings.h"
#include "qzovvalidator.h"
#include "zovgid.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QToolBar>

#include <cmath>

namespace {

QString fn(const char *text)
{
    // The context has to be the one in the QT_TRANSLATE_NOOP marks below; under another one the
    // lookup finds nothing and the source text appears.
    return QCoreApplication::translate("FN", text);
}

struct ActionRow {
    const char *text;
    const char *icon;
    // SLOT() yields a string, so a renamed slot still compiles here and can only fail at run time.
    const char *slot;
    // Only the state at creation; the constructor ends with updateActions(), which sets the real
    // one.
    bool enabled;
    // An id of its own and not the row number: row 8, Previous, has id 10, and 9 is not used.
    int shortcutId;
};

// The rows must stand in the order of the action enumerators, because m_actions, kRows and
// defaultKeys() are all indexed by the same number. The texts are only marked here and translated
// when the actions are made, since a static table is filled before main() can install a
// translator.
const ActionRow kRows[QZOVffFuncCharEdit::ActionCount] = {
    {QT_TRANSLATE_NOOP("FN", "Revert to Saved"), ":/reverttosaved.png", SLOT(resetCharacter()), false, 1},
    {QT_TRANSLATE_NOOP("FN", "&Undo"), ":/undo.png", SLOT(undoChanges()), false, 2},
    {QT_TRANSLATE_NOOP("FN", "Redo"), ":/redo.png", SLOT(redoChanges()), false, 3},
    {QT_TRANSLATE_NOOP("FN", "&Delete"), ":/delete.png", SLOT(removeSelected()), false, 4},
    {QT_TRANSLATE_NOOP("FN", "Cu&t"), ":/cut.png", SLOT(cutSelected()), false, 5},
    {QT_TRANSLATE_NOOP("FN", "&Copy"), ":/copy.png", SLOT(copyToClipboard()), false, 6},
    {QT_TRANSLATE_NOOP("FN", "P&aste"), ":/paste.png", SLOT(pasteFromClipboard()), false, 7},
    {QT_TRANSLATE_NOOP("FN", "Paste && Shift"), ":/pasteshift.png", SLOT(shiftPasteFromClipboard()), false, 8},
    {QT_TRANSLATE_NOOP("FN", "&Previous"), ":/previous.png", SLOT(previousCharacter()), true, 10},
    {QT_TRANSLATE_NOOP("FN", "&Next"), ":/next.png", SLOT(nextCharacter()), true, 11},
};

const char *const kEditMenu = QT_TRANSLATE_NOOP("FN", "&Edit");
const char *const kEditBar = QT_TRANSLATE_NOOP("FN", "Edit");

// The keys the actions have until the shortcut table says otherwise.
QList<QKeySequence> defaultKeys(int n)
{
    // The standard bindings depend on the platform and may hold several keys for one action, hence
    // a list for each.
    switch (n) {
    case QZOVffFuncCharEdit::RevertAction: return {QKeySequence(QStringLiteral("Ctrl+Alt+Z"))};
    case QZOVffFuncCharEdit::UndoAction: return QKeySequence::keyBindings(QKeySequence::Undo);
    case QZOVffFuncCharEdit::RedoAction: return QKeySequence::keyBindings(QKeySequence::Redo);
    case QZOVffFuncCharEdit::DeleteAction:
        return {QKeySequence(QStringLiteral("Del")), QKeySequence(QStringLiteral("Backspace"))};
    case QZOVffFuncCharEdit::CutAction: return QKeySequence::keyBindings(QKeySequence::Cut);
    case QZOVffFuncCharEdit::CopyAction: return QKeySequence::keyBindings(QKeySequence::Copy);
    case QZOVffFuncCharEdit::PasteAction: return QKeySequence::keyBindings(QKeySequence::Paste);
    case QZOVffFuncCharEdit::PasteShiftAction: return {QKeySequence(QStringLiteral("Ctrl+Shift+V"))};
    case QZOVffFuncCharEdit::PreviousAction: return QKeySequence::keyBindings(QKeySequence::MoveToPreviousWord);
    case QZOVffFuncCharEdit::NextAction: return QKeySequence::keyBindings(QKeySequence::MoveToNextWord);
    default: return {};
    }
}

// Settings keep font-unit lengths in an em of 15000 units.
constexpr double kSettingsEm = 15000.0;

} // namespace

QZOVffFuncCharEdit::QZOVffFuncCharEdit(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    // All actions must exist before updateActions() runs below, as it uses every entry of
    // m_actions without a null check.
    for (int n = 0; n < ActionCount; ++n) {
        const ActionRow &row = kRows[n];
        QAction *a = createAction(this, fn(row.text), row.slot, row.enabled ? 0 : Disabled);
        a->setIcon(QIcon(QString::fromLatin1(row.icon)));
        a->setShortcuts(defaultKeys(n));
        m_actions[n] = a;
    }
    m_validator = new QZOVValidator(this, QZOVValidator::VT_TEXT, QZOVValidator::MODE_DEC);
    connect(QZOVEditorClipboard::instance(), &QZOVEditorClipboard::clipboardChanged, this,
            &QZOVffFuncCharEdit::enableDisablePaste);
    completeRegistration(this);
    updateActions();
}

void QZOVffFuncCharEdit::registerShortcuts()
{
    QZOVffCharacterFunction::registerShortcuts();
    for (int n = 0; n < ActionCount; ++n)
        QZOVEditorServices::applyShortcut(m_actions[n], kRows[n].shortcutId);
}

void QZOVffFuncCharEdit::installActions(QWidget *window, bool remove)
{
    QMenu *edit = menu(window, {fn(kEditMenu)}, remove);
    // The menu takes all the actions in table order; the tool bar leaves out Delete and puts the
    // code field between Previous and Next.
    for (QAction *a : m_actions)
        installMenuAction(edit, a, remove);
    QToolBar *bar = toolBar(window, fn(kEditBar), remove);
    for (int n : {RevertAction, UndoAction, RedoAction, CutAction, CopyAction, PasteAction, PasteShiftAction,
                  PreviousAction})
        installToolBarAction(bar, m_actions[n], remove);
    QLineEdit *line = toolBarLineEdit(bar, QStringLiteral("codeEdit"), remove);
    installToolBarAction(bar, m_actions[NextAction], remove);
    if (!remove && line) {
        m_codeEdit = line;
        // A field without a validator is one not set up yet; a field that has one keeps its text
        // and its connection.
        if (!line->validator()) {
            line->setValidator(m_validator);
            line->setFixedWidth(120);
            line->setAlignment(Qt::AlignHCenter);
            connect(line, &QLineEdit::editingFinished, this, &QZOVffFuncCharEdit::loadLineEditCode,
                    Qt::UniqueConnection);
            // Only a new field is filled: a re-installation, as a code load
            // announces, must not overwrite the code being typed.
            updateCodeValidator();
            updateCodeEdit();
        }
    }
    if (!remove && window) {
        // loadLineEditCode() sets m_freeze around its work: an installation that comes while it is
        // 1 suspends the window's updates, one at 3 resumes them, and at 0 they are left alone.
        if (m_freeze == 1)
            setViewUpdatesSuspended(window, true);
        else if (m_freeze == 3)
            setViewUpdatesSuspended(window, false);
    }
}

void QZOVffFuncCharEdit::characterUpdated()
{
    // Previous and Next step through the glyph list, which must know the
    // glyph shown, also in a window without the glyph set function.
    syncCharset(charset());
    updateActions();
    // Has to come before the field is filled, or the code would be written in the type and mode of
    // the previous state.
    updateCodeValidator();
    updateCodeEdit();
}

void QZOVffFuncCharEdit::updateActions()
{
    updateUndoRedoActions();
    enableDisablePaste();
    updateSelectionActions();
    updateNavigationActions();
}

void QZOVffFuncCharEdit::updateUndoRedoActions()
{
    // After all changes are undone canRedo() still holds, so Revert stays available while there is
    // any history in either direction.
    m_actions[RevertAction]->setEnabled(isModified() || canUndo() || canRedo());
    const struct {
        int n;
        const char *text;
        bool undo;
    } rows[] = {{UndoAction, kRows[UndoAction].text, true}, {RedoAction, kRows[RedoAction].text, false}};
    for (const auto &r : rows) {
        QAction *a = m_actions[r.n];
        // "&Undo" gives the name "Undo" and the format "Undo %1".
        const QString name = fn(r.text).remove(QLatin1Char('&'));
        const QString format = name + QStringLiteral(" %1");
        a->setText(r.undo ? undoText(format) : redoText(format));
        // A tool bar button keeps the short name, so that the buttons after it
        // keep their places; the menu and the tool tip say what it undoes.
        a->setIconText(name);
        a->setEnabled(r.undo ? canUndo() : canRedo());
        setActionToolTip(a);
    }
}

void QZOVffFuncCharEdit::enableDisablePaste()
{
    const bool on = canPaste();
    m_actions[PasteAction]->setEnabled(on);
    m_actions[PasteShiftAction]->setEnabled(on);
}

void QZOVffFuncCharEdit::updateSelectionActions()
{
    QZOVOutline *o = outline();
    const bool on = o && o->selection().hasItems();
    for (int n : {DeleteAction, CutAction, CopyAction})
        m_actions[n]->setEnabled(on);
}

void QZOVffFuncCharEdit::updateNavigationActions()
{
    QZOVffCharset *list = charset();
    // The flags must match those previousCharacter() and nextCharacter() pass on, so that an
    // action is enabled just when it has an entry to go to; -1 means there is none.
    m_actions[PreviousAction]->setEnabled(list && list->nextIndex(true, false) != -1);
    m_actions[NextAction]->setEnabled(list && list->nextIndex(false, false) != -1);
}

void QZOVffFuncCharEdit::updateCodeValidator()
{
    QZOVffCharset *list = charset();
    QZOVffFont *f = font();
    int type = QZOVValidator::VT_ULONG;
    int mode = QZOVValidator::MODE_DEC;
    // Without an encoding the glyphs go by number: the type stays VT_ULONG and the font chooses
    // the display mode, with decimal if there is no font or index.
    if (!list || list->fontEncoding() == -1) {
        mode = f && fontIndex() >= 0 ? f->codeDisplayMode(fontIndex()) : QZOVValidator::MODE_DEC;
    } else {
        const ZOVCodeGidList &codes = list->encoding();
        // Character codes read best in hexadecimal, other numbers in decimal.
        mode = codes.hasCharCodes() ? QZOVValidator::MODE_HEX : QZOVValidator::MODE_DEC;
        // Text codes accept names, and the code size limits the numbers: one byte gives VT_BYTE,
        // two give VT_USHORT, and any other size keeps VT_ULONG.
        if (codes.codeType() == ZOVCode::String)
            type = QZOVValidator::VT_TEXT;
        else if (codes.codeSize() == 1)
            type = QZOVValidator::VT_BYTE;
        else if (codes.codeSize() == 2)
            type = QZOVValidator::VT_USHORT;
    }
    m_validator->setType(type);
    m_validator->setMode(mode);
    m_validator->setChanged(false);
}

QString QZOVffFuncCharEdit::codeText(const ZOVCode &code) const
{
    if (!code.isValid())
        return QString();
    if (code.type() == ZOVCode::String)
        return m_validator->normalizeText(QString::fromUtf8(code.text() ? code.text() : ""));
    return m_validator->intToText(int(code.number()));
}

void QZOVffFuncCharEdit::updateCodeEdit()
{
    QZOVffCharset *list = charset();
    if (!list || !m_codeEdit)
        return;
    ZOVCode code;
    // With no current entry the field is emptied. setText() does not emit editingFinished, so this
    // does not start another load.
    m_codeEdit->setText(list->currentEntryInfo(&code, nullptr) ? codeText(code) : QString());
}

void QZOVffFuncCharEdit::nextCharacter()
{
    loadAdjacentCharacter(false, false);
}

void QZOVffFuncCharEdit::previousCharacter()
{
    loadAdjacentCharacter(true, false);
}

// Offers a neighbour for a code missing from the list and returns it on OK. An invalid code comes
// back if there is nothing to offer, the code does exist or the user cancels, and that ends the
// caller's loop.
ZOVCode QZOVffFuncCharEdit::askForExistingCode(const ZOVCode &typed)
{
    QZOVffCharset *list = charset();
    if (!list || !typed.isValid())
        return ZOVCode();
    const IndexMatch match = list->codeNeighbours(typed);
    if (!match.equal.empty())
        return ZOVCode();
    QString message = tr("%1 %2 does not exist, ");
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    ZOVCode current;
    const bool hasCurrent = list->currentEntryInfo(&current, nullptr);
    ZOVCode candidate;
    // Sets the candidate and completes the message. Cancel is offered only if the candidate is not
    // the entry already loaded, since otherwise there is nothing to choose.
    auto take = [&](unsigned index, const char *other, const char *loaded) {
        list->entryInfo(int(index), &candidate, nullptr);
        if (int(index) != list->currentIndex()) {
            message += tr(other);
            buttons |= QMessageBox::Cancel;
        } else {
            message += tr(loaded);
        }
    };
    // The search goes on in the direction of the typed code. With 65, 70 and 80 in the list,
    // typing 72 offers 80 when 65 is loaded, but 70 when 80 is loaded. Typing 60 finds nothing
    // lower and takes 65. The candidate is thus the loaded entry only at an end of the list, as
    // the "first" and "last" texts say.
    if ((!hasCurrent || typed.compare(current) > 0 || match.lower.empty()) && !match.upper.empty())
        take(match.upper.front(), QT_TR_NOOP("load next existing %3 instead?"),
             QT_TR_NOOP("first existing %3 is currently loaded."));
    else if (!match.lower.empty())
        take(match.lower.front(), QT_TR_NOOP("load previous existing %3 instead?"),
             QT_TR_NOOP("last existing %3 is currently loaded."));
    else
        return ZOVCode();
    QZOVffFont *f = font();
    const QString kind = list->fontEncoding() == -1 && f ? f->keyName(fontIndex(), -1) : tr("Character Code");
    // The three texts go in with one arg() call, so a percent sign in a glyph name is not taken
    // for a placeholder.
    const QString text = message.arg(kind, codeText(typed), codeText(candidate));
    const auto answer = QMessageBox::warning(QApplication::activeWindow(), tr("Load %1").arg(kind), text, buttons,
                                             QMessageBox::Ok);
    return answer == QMessageBox::Ok ? candidate : ZOVCode();
}

void QZOVffFuncCharEdit::loadLineEditCode()
{
    QZOVffCharset *list = charset();
    if (!list || !m_codeEdit)
        return;
    // Updates suspended from here are resumed by the value 3 at the end, so no path in between may
    // return early.
    m_freeze = 1;
    notifyEditor();
    ZOVCode typed;
    const QString text = m_codeEdit->text();
    if (m_validator->type() == QZOVValidator::VT_TEXT) {
        // Kept in a member because the code made from its data is used after this block.
        m_typedName = m_validator->normalizeText(text).toUtf8();
        if (!m_typedName.isEmpty())
            typed = ZOVCode(m_typedName.constData());
    } else {
        bool ok = false;
        const int v = m_validator->textToInt(text, &ok);
        // Empty or unreadable text leaves the code invalid: the loop below is skipped and nothing
        // is loaded.
        if (ok && !text.trimmed().isEmpty())
            typed = ZOVCode(uint32_t(v));
    }
    ZOVCode current;
    const bool hasCurrent = list->currentEntryInfo(&current, nullptr);
    int index = -1;
    // Leaving the field unchanged also ends the editing; the loaded code is then not looked up or
    // loaded again.
    if (!hasCurrent || typed.compare(current) != 0) {
        while (typed.isValid() && (index = list->indexOfCode(typed, 0)) < 0) {
            // The message box takes the focus from the field, which would emit editingFinished and
            // enter this method a second time.
            const QSignalBlocker blocker(m_codeEdit.data());
            ZOVCode next = askForExistingCode(typed);
            if (next.isValid() && next.type() == ZOVCode::String) {
                // The candidate's name lives in the list; keep a copy of it.
                m_candidateName = QByteArray(next.text() ? next.text() : "");
                next = ZOVCode(m_candidateName.constData());
            }
            typed = next;
            if (!m_codeEdit)
                break;
        }
    }
    ZOVGid g;
    if (index >= 0 && list->entryInfo(index, nullptr, &g)) {
        // The index tells which entry was meant; the glyph id alone does not when several codes
        // share a glyph.
        list->setCurrentIndex(index);
        loadCharacter(g);
    }
    // Also replaces refused or unreadable input with the code of the current entry.
    updateCodeEdit();
    m_freeze = 3;
    notifyEditor();
    m_freeze = 0;
}

QPointF QZOVffFuncCharEdit::shiftPasteOffset() const
{
    double x = QZOVSettings::lengthValue(QStringLiteral("/function/edit/shiftpastex"), m_shiftPasteX);
    double y = QZOVSettings::lengthValue(QStringLiteral("/function/edit/shiftpastey"), m_shiftPasteY);
    QZOVffFont *f = nullptr;
    int fi = -1;
    double em = characterInfo(&f, &fi) ? f->unitsPerEm(fi) : unitsPerEm();
    // An em of 0 would scale every offset to nothing and paste right on top of the original; the
    // settings' em leaves the values as they are.
    if (em == 0)
        em = kSettingsEm;
    // Scales to the font's em and rounds to whole units: a setting of 300 becomes 300 * 1000 /
    // 15000 = 20 in an em of 1000, and 40.96, so 41, in one of 2048.
    if (em != kSettingsEm) {
        x = std::round(x * em / kSettingsEm);
        y = std::round(y * em / kSettingsEm);
    }
    return QPointF(x, y);
}

void QZOVffFuncCharEdit::shiftPasteFromClipboard()
{
    // The offset is worked out at each paste, so a changed setting or another font's em counts
    // from the next one on.
    pasteOutline(&QZOVEditorClipboard::instance()->current(), shiftPasteOffset());
}
