/*
 * Keeps the key sequences of the program's actions and puts them on QAction objects. A constant
 * table gives each action its settings key, name and default keys; a table object holds the
 * sequences in force, indexed by the same action number. Data runs from the defaults through the
 * stored settings, which override them, into the actions. The shared object loads its table when
 * first asked and swaps it when a reload finds a difference. Actions keep the shortcuts they were
 * given until applyShortcut is called for them again, which is what prefsChanged is for.
 */
#include "qzovshortcuts.h"

#include "qzovhelpers.h"
#include "qzovsettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

// One default key sequence: a text for QKeySequence's text constructor, a
// standard key resolved to the platform's binding, or a key combination.
struct KeyDefault {
    // None is the value of an empty initializer, so {} in the table below means no key.
    enum Kind { None, Text, Standard, Code };
    Kind kind = None;
    // The kind decides which one of these three members is read; the others keep neutral values.
    const char *text = nullptr;
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    QKeyCombination code;
};

// The text is stored unparsed and turned into a QKeySequence by appendDefault, so the table itself
// is constant data that needs no code run at startup.
constexpr KeyDefault T(const char *text)
{
    return {KeyDefault::Text, text, QKeySequence::UnknownKey, QKeyCombination()};
}

constexpr KeyDefault S(QKeySequence::StandardKey key)
{
    return {KeyDefault::Standard, nullptr, key, QKeyCombination()};
}

// In key text a comma separates the steps of a sequence; a combination such as Ctrl with the comma
// key reaches QKeySequence without passing through that parser.
constexpr KeyDefault C(QKeyCombination code)
{
    return {KeyDefault::Code, nullptr, QKeySequence::UnknownKey, code};
}

// How an entry's name is shown: as it stands, or inside a frame of the
// shortcut page; the frames' inner names come from the "FN" context.
enum class NameForm { Model, Fn, Tool, DisplayOption };

// A row's position is the action number that callers use, and its key is the name its sequences
// are stored under. After a key is changed, values saved under the old one are no longer found.
struct EntryInfo {
    // Begins with a slash because it is appended directly to the group: "/shortcuts" and "/undo"
    // give "/shortcuts/undo". Null in row 0, which is why loops over the settings start at 1.
    const char *key;
    NameForm form;
    const char *name;
    // The second default is an alternative to the first, not a further step of it: either
    // Backspace or Del triggers "/delete".
    KeyDefault first;
    KeyDefault second;
};

// These only mark the text for the translation tools. The context named here must be the one
// actionName passes to translate, or the lookup fails and the English text is shown.
#define FN(text) QT_TRANSLATE_NOOP("FN", text)
#define MODEL(text) QT_TRANSLATE_NOOP("QZOVShortcutModel", text)

// Inserting a row shifts the number of every later action, and EntryCount has to grow with it: a
// surplus row does not compile, while a missing one leaves a null key at the end. Two rows may
// share the same keys, as New File and New Character do. Text such as "H,L" means H followed by L.
const EntryInfo kEntries[QZOVShortcutTable::EntryCount] = {
    {nullptr, NameForm::Model, MODEL("Undefined Action (should never happen)"), {}, {}},
    {"/revert", NameForm::Fn, FN("Revert to Saved"), T("Ctrl+Alt+Z"), {}},
    {"/undo", NameForm::Fn, FN("&Undo"), S(QKeySequence::Undo), {}},
    {"/redo", NameForm::Fn, FN("Redo"), S(QKeySequence::Redo), {}},
    {"/delete", NameForm::Fn, FN("&Delete"), T("Backspace"), T("Del")},
    {"/cut", NameForm::Fn, FN("Cu&t"), S(QKeySequence::Cut), {}},
    {"/copy", NameForm::Fn, FN("&Copy"), S(QKeySequence::Copy), {}},
    {"/paste", NameForm::Fn, FN("P&aste"), S(QKeySequence::Paste), {}},
    {"/shiftpaste", NameForm::Fn, FN("Paste && Shift"), T("Ctrl+Shift+V"), {}},
    {"/grow", NameForm::Model, MODEL("Grow"), T("Ctrl+G"), {}},
    {"/previous", NameForm::Fn, FN("&Previous"), S(QKeySequence::MoveToPreviousWord), {}},
    {"/next", NameForm::Fn, FN("&Next"), S(QKeySequence::MoveToNextWord), {}},
    {"/above", NameForm::Model, MODEL("Next File Above"), T("Ctrl+Up"), {}},
    {"/below", NameForm::Model, MODEL("Next File Below"), T("Ctrl+Down"), {}},
    {"/selectall", NameForm::Fn, FN("Select All"), S(QKeySequence::SelectAll), {}},
    {"/zoomin", NameForm::Fn, FN("Zoom In"), T("U"), {}},
    {"/zoomout", NameForm::Fn, FN("Zoom Out"), T("D"), {}},
    {"/resetdisplay", NameForm::Model, MODEL("Reset Display"), T("F5"), T("Ctrl+R")},
    {"/import", NameForm::Model, MODEL("Import"), T("Ctrl+Shift+Alt+O"), {}},
    {"/export", NameForm::Model, MODEL("Export"), T("Ctrl+Shift+Alt+S"), {}},
    {"/print", NameForm::Model, MODEL("Print"), S(QKeySequence::Print), {}},
    {"/appprefs", NameForm::Model, MODEL("Application Preferences"), C(Qt::CTRL | Qt::Key_Comma), {}},
    {"/applog", NameForm::Model, MODEL("Application Messages"), T("Ctrl+L"), {}},
    {"/appclip", NameForm::Model, MODEL("Application Clipboard"), T("Ctrl+Alt+V"), {}},
    {"/appquit", NameForm::Model, MODEL("Quit Application"), S(QKeySequence::Quit), {}},
    {"/filenew", NameForm::Model, MODEL("New File"), S(QKeySequence::New), {}},
    {"/fileopen", NameForm::Model, MODEL("Open File"), S(QKeySequence::Open), {}},
    {"/fileclose", NameForm::Model, MODEL("Close File"), T("Ctrl+E"), {}},
    {"/filecloseall", NameForm::Model, MODEL("Close All Files"), T("Ctrl+Shift+E"), {}},
    {"/filesave", NameForm::Model, MODEL("Save File"), S(QKeySequence::Save), {}},
    {"/filesaveas", NameForm::Model, MODEL("Save File As"), T("Ctrl+Shift+S"), {}},
    {"/filesaveall", NameForm::Model, MODEL("Save All Files"), T("Ctrl+Alt+S"), {}},
    {"/numberdec", NameForm::Model, MODEL("Show Numbers as Decimal"), T("0,d"), {}},
    {"/numberhex", NameForm::Model, MODEL("Show Numbers as Hexadecimal"), T("0,x"), {}},
    {"/numbercmp", NameForm::Model, MODEL("Show Numbers as Composite"), T("0,c"), {}},
    {"/numberfit", NameForm::Model, MODEL("Show Numbers as Appropriate"), T("0,0"), {}},
    {"/browserviewdump", NameForm::Model, MODEL("Show Data as Text"), T("Ctrl+T"), {}},
    {"/funccharselectpoint", NameForm::Model, MODEL("Selection Level Points"), T("1"), {}},
    {"/funccharselectcontour", NameForm::Model, MODEL("Selection Level Contours"), T("2"), {}},
    {"/funccharselectgroup", NameForm::Model, MODEL("Selection Level Groups"), T("3"), {}},
    {"/funccharselectcharacter", NameForm::Model, MODEL("Selection Level Character"), T("4"), {}},
    {"/funccharnew", NameForm::Model, MODEL("New Character"), S(QKeySequence::New), {}},
    {"/funcchardup", NameForm::Model, MODEL("Duplicate Character"), T("Ctrl+Shift+C"), {}},
    {"/funccharbkgswap", NameForm::Model, MODEL("Swap Background Character"), T("/"), {}},
    {"/toolzoom", NameForm::Tool, FN("&Zoom"), T("Ctrl+U"), S(QKeySequence::ZoomIn)},
    {"/toolscroll", NameForm::Tool, FN("&Scroll by Hand"), T("Ctrl+ "), {}},
    {"/toolmeasure", NameForm::Tool, FN("Measure"), T("="), T("Enter")},
    {"/toolscale", NameForm::Tool, FN("&Scale"), T("S"), {}},
    {"/toolscalei", NameForm::Tool, FN("Scale Intelligent"), T("Shift+S"), {}},
    {"/toolrotate", NameForm::Tool, FN("&Rotate"), T("R"), {}},
    {"/toolaffine", NameForm::Tool, FN("&Affine Transformation"), T("A"), {}},
    {"/toolitalic", NameForm::Tool, FN("Italization"), S(QKeySequence::Italic), {}},
    {"/toolfold", NameForm::Tool, FN("Mirror and Fold"), T("F"), {}},
    {"/toolhl", NameForm::Tool, FN("Hidden Lines"), T("H,L"), {}},
    {"/toolcn", NameForm::Tool, FN("Contouring"), T("C,N"), {}},
    {"/tooltdiscon", NameForm::Tool, FN("T-Disconnector"), T("T"), {}},
    {"/toolxdiscon", NameForm::Tool, FN("X-Disconnector"), T("X"), {}},
    {"/toolidiscon", NameForm::Tool, FN("I-Disconnector"), T("I"), {}},
    {"/toolimprove", NameForm::Tool, FN("Improve ..."), T("$"), {}},
    {"/toolround", NameForm::Tool, FN("Rounding"), T("O"), {}},
    {"/toolstemadjust", NameForm::Tool, FN("Stem Adjustment"), S(QKeySequence::Bold), {}},
    {"/toolsenseofrotation", NameForm::Tool, FN("Sense of &Rotation"), T("."), {}},
    {"/toolsequenceofpoints", NameForm::Tool, FN("Sequence of Points / Contours"), T(":"), {}},
    {"/toolmerge", NameForm::Tool, FN("Merge"), T("M"), {}},
    {"/toolinterpolate", NameForm::Tool, FN("Interpolation"), T("%"), {}},
    {"/toolhinting", NameForm::Tool, FN("Autohint"), T("!"), {}},
    {"/toolreview", NameForm::Tool, FN("Review Changes"), T("?"), {}},
    {"/toolconstruct", NameForm::Tool, FN("Construction"), T("K"), {}},
    {"/toolquickmode", NameForm::Tool, FN("Quick Mode"), T("Q"), {}},
    {"/tooldigitize", NameForm::Tool, FN("Digitize"), T("^"), {}},
    {"/toolshift", NameForm::Tool, FN("Shift"), T("<"), {}},
    {"/toolshiftsmooth", NameForm::Tool, FN("Shift Smooth"), T(">"), {}},
    {"/toolgrid", NameForm::Tool, FN("Grid"), T("#"), {}},
    {"/toolguidelines", NameForm::Tool, FN("Guidelines"), T("|"), {}},
    {"/toolgladjust", NameForm::Tool, FN("Adjust to Guidelines"), T("G"), {}},
    {"/toolbackground", NameForm::Tool, FN("Background Glyph"), T("B"), {}},
    {"/toolchannelize", NameForm::Tool, FN("Channelize"), T("C,H"), {}},
    {"/toolcrop", NameForm::Tool, FN("Crop"), T("C,R"), {}},
    {"/optimage", NameForm::DisplayOption, FN("Image"), T(",,I"), {}},
    {"/optoutline", NameForm::DisplayOption, FN("Outline"), T(",,O"), {}},
    {"/optpoints", NameForm::DisplayOption, FN("Points"), T(",,P"), {}},
    {"/optindices", NameForm::DisplayOption, FN("Point Indices"), T(",,N"), {}},
    {"/optindicnt", NameForm::DisplayOption, FN("Contour Indices"), T(",,M"), {}},
    {"/optbaseline", NameForm::DisplayOption, FN("Baseline"), T(",,0"), {}},
    {"/opthheaascdsc", NameForm::DisplayOption, FN("hhea asc/dsc"), T(",,1"), {}},
    {"/opttypoascdsc", NameForm::DisplayOption, FN("typo asc/dsc"), T(",,2"), {}},
    {"/optwinascdsc", NameForm::DisplayOption, FN("win asc/dsc"), T(",,3"), {}},
    {"/optinflections", NameForm::DisplayOption, FN("Inflections"), T(",,S"), {}},
    {"/optflatcurves", NameForm::DisplayOption, FN("Flat Curves"), T(",,L"), {}},
    {"/optstemsh", NameForm::DisplayOption, FN("H-Stems"), T(",,H"), {}},
    {"/optstemsv", NameForm::DisplayOption, FN("V-Stems"), T(",,V"), {}},
    {"/optstemsd", NameForm::DisplayOption, FN("D-Stems"), T(",,D"), {}},
    {"/optstemsc", NameForm::DisplayOption, FN("C-Stems"), T(",,C"), {}},
    {"/opthints", NameForm::DisplayOption, FN("Hints"), T(",,E"), {}},
    {"/optguidelinesh", NameForm::DisplayOption, FN("H-Guidelines"), T(",,X"), {}},
    {"/optguidelinesv", NameForm::DisplayOption, FN("V-Guidelines"), T(",,Y"), {}},
    {"/optgrid", NameForm::DisplayOption, FN("Grid"), T(",,G"), {}},
    {"/optguidelinesc", NameForm::DisplayOption, FN("G-Guidelines"), T(",,Z"), {}},
    {"/opttargetimage", NameForm::DisplayOption, FN("Target Image"), T(",,T"), {}},
    {"/opttargetoutline", NameForm::DisplayOption, FN("Target Outline"), T(",,U"), {}},
    {"/optbackground", NameForm::DisplayOption, FN("Background"), T(",,B"), {}},
    {"/optwindingfill", NameForm::DisplayOption, FN("Winding Fill"), T(",,F"), {}},
    {"/secondary", NameForm::DisplayOption, FN("2nd Options"), T("+"), {}},
    {"/osxwindowclose", NameForm::Model, MODEL("Close Window (on Mac OS X only)"), T("Ctrl+W"), {}},
};

#undef FN
#undef MODEL

// Row 0 counts as outside here, although actionName does give it a name.
bool inRange(int n)
{
    return n >= 1 && n <= QZOVShortcutTable::LastEntry;
}

// Adds one sequence or none, so an action with two defaults may end up with fewer. Order matters,
// because QAction treats the first sequence in its list as the primary one.
void appendDefault(QList<QKeySequence> &list, const KeyDefault &key)
{
    QKeySequence sequence;
    switch (key.kind) {
    case KeyDefault::None:
        return;
    case KeyDefault::Text:
        sequence = QKeySequence(QString::fromLatin1(key.text));
        break;
    case KeyDefault::Standard:
        // Bindings come from the platform theme, which only a GUI
        // application has.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        // Takes only the first of the platform's bindings when the standard key has several there.
        sequence = QKeySequence(key.standard);
        break;
    case KeyDefault::Code:
        sequence = QKeySequence(key.code);
        break;
    }
    // A standard key without binding on this platform gives no shortcut.
    if (!sequence.isEmpty())
        list.append(sequence);
}

// Drops an ampersand and keeps the character after it, so "Cu&t" becomes "Cut". In "Paste &&
// Shift" the first ampersand is followed by another and does not match; the second is followed by
// a space and is removed, which leaves "Paste & Shift".
QString withoutMnemonics(QString text)
{
    static const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
    return text.replace(mnemonic, QStringLiteral("\\1"));
}

} // namespace

// ---------------------------------------------------------------------------
// QZOVShortcutTable

QZOVShortcutTable::QZOVShortcutTable()
{
    // The defaults have to be in place before exchange reads, since it passes the current entries
    // along as fallback values.
    setDefaults();
}

void QZOVShortcutTable::setDefaults()
{
    // Starting at 1 leaves m_entries[0] as the empty list it was constructed as.
    for (int n = 1; n <= LastEntry; ++n) {
        QList<QKeySequence> list;
        appendDefault(list, kEntries[n].first);
        // Entry 4 ends up as Backspace, then Del; entry 2 has just the platform's undo key.
        appendDefault(list, kEntries[n].second);
        m_entries[n] = list;
    }
}

// The reference points into this table and is good only as long as the table lives. For the shared
// table that ends when a reload replaces it.
const QList<QKeySequence> &QZOVShortcutTable::entry(int n) const
{
    return inRange(n) ? m_entries[n] : m_entries[0];
}

void QZOVShortcutTable::setEntry(int n, const QList<QKeySequence> &shortcuts)
{
    // Entry 0 stays empty: it is what every unknown number yields.
    if (inRange(n))
        m_entries[n] = shortcuts;
}

// One loop serves both directions. When reading, the text of the current entry goes along as the
// default, so an action with nothing stored keeps its sequences. A stored empty text is different:
// it parses to an empty list and leaves the action without shortcut.
void QZOVShortcutTable::exchange(const QString &key, bool write)
{
    for (int n = 1; n <= LastEntry; ++n) {
        const QString entryKey = key + QLatin1String(kEntries[n].key);
        // Portable text is not translated, so stored values do not depend on the language the
        // program runs in.
        const QString text = toText(m_entries[n], QKeySequence::PortableText);
        if (write)
            QZOVSettings::setValue(entryKey, text);
        else
            m_entries[n] = fromText(QZOVSettings::value(entryKey, text).toString());
    }
}

// The order within an entry counts: Backspace, Del differs from Del, Backspace, because the
// primary shortcut is another one.
bool QZOVShortcutTable::operator==(const QZOVShortcutTable &other) const
{
    for (int n = 1; n <= LastEntry; ++n)
        if (m_entries[n] != other.m_entries[n])
            return false;
    return true;
}

QString QZOVShortcutTable::settingsKey(int n)
{
    // The range test also keeps the null key of row 0 from being wrapped as a string.
    return inRange(n) ? QLatin1String(kEntries[n].key) : QString();
}

// Tools and display options are translated in two steps, the inner name from "FN" and the frame
// around it from the model's context, so a translation can put %1 wherever its word order needs
// it.
QString QZOVShortcutTable::actionName(int n)
{
    // Zero is let through here so that an undefined action still has a text to show.
    if (n < 0 || n > LastEntry)
        return QString();
    const EntryInfo &info = kEntries[n];
    QString name;
    switch (info.form) {
    case NameForm::Model:
        name = QCoreApplication::translate("QZOVShortcutModel", info.name);
        break;
    case NameForm::Fn:
        name = QCoreApplication::translate("FN", info.name);
        break;
    case NameForm::Tool:
        name = QCoreApplication::translate("QZOVShortcutModel", "Tool %1")
                   .arg(QCoreApplication::translate("FN", info.name));
        break;
    case NameForm::DisplayOption:
        name = QCoreApplication::translate("QZOVShortcutModel", "Display Option %1")
                   .arg(QCoreApplication::translate("FN", info.name));
        break;
    }
    // Markers are removed after translation and framing, since a translated name may carry its
    // own: "&Zoom" becomes "Tool &Zoom" and then "Tool Zoom".
    return withoutMnemonics(name);
}

// Entry 4 gives "Backspace; Del" in portable format. The steps within one sequence are joined by a
// comma, so they are not confused with the separator between sequences.
QString QZOVShortcutTable::toText(const QList<QKeySequence> &shortcuts,
                                  QKeySequence::SequenceFormat format)
{
    QStringList texts;
    for (const QKeySequence &sequence : shortcuts) {
        const QString text = sequence.toString(format);
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts.join(QLatin1String("; "));
}

// The space in the separator lets a semicolon be a key: "Ctrl+;; F5" splits into "Ctrl+;" and
// "F5".
QList<QKeySequence> QZOVShortcutTable::fromText(const QString &text)
{
    QList<QKeySequence> list;
    const QStringList parts = text.split(QLatin1String("; "), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString &part : parts)
        if (!part.isEmpty())
            list.append(QKeySequence(part));
    return list;
}

// ---------------------------------------------------------------------------
// QZOVShortcutObject

namespace {
// Constructed during static initialisation, before an application object exists. Its constructor
// therefore must not read settings or platform key bindings; both wait until the table is first
// needed.
QZOVShortcutObject s_shortcutObject;
}

QZOVShortcutObject::QZOVShortcutObject(QObject *parent)
    : QObject(parent)
{
}

QZOVShortcutObject::~QZOVShortcutObject() = default;

QZOVShortcutObject *QZOVShortcutObject::instance()
{
    return &s_shortcutObject;
}

// The result of reload is ignored, so loading on demand emits no signal. Both of its outcomes
// leave m_table set, which makes the dereference valid. Fetch the table again after a reload
// rather than holding on to the reference.
const QZOVShortcutTable &QZOVShortcutObject::shortcutTable()
{
    if (!m_table)
        reload();
    return *m_table;
}

// Reads into a fresh table that starts from the defaults, so an action whose stored value was
// removed goes back to its default instead of keeping the previous keys.
bool QZOVShortcutObject::reload()
{
    auto loaded = std::make_unique<QZOVShortcutTable>();
    QZOVSettings::exchange(QStringLiteral("/shortcuts"), *loaded, false);
    // With nothing loaded yet the comparison is made against the defaults: a first load returns
    // true only if the settings change at least one action.
    if (!m_table)
        m_table = std::make_unique<QZOVShortcutTable>();
    // The new table is dropped here and the old one stays, so references into it remain valid.
    if (*loaded == *m_table)
        return false;
    // Frees the previous table, and with it the lists that entry returned references to.
    m_table = std::move(loaded);
    return true;
}

void QZOVShortcutObject::checkPrefs()
{
    // The new table is already in place when the signal goes out, so a slot that calls
    // applyShortcut gets the new sequences.
    if (reload())
        emit prefsChanged();
}

// setShortcuts replaces the action's whole list. A number out of range, or an entry without keys,
// therefore takes away the shortcuts the action had.
void QZOVShortcutObject::applyShortcut(QAction *action, int n)
{
    if (action)
        action->setShortcuts(shortcutTable().entry(n));
}

QString QZOVShortcutObject::applyShortcutText(QAction *action, int n)
{
    if (!action)
        return QString();
    // Done before the tool tip is rebuilt, so that the helper is given an action that already has
    // its new keys.
    applyShortcut(action, n);
    setActionToolTip(action);
    // The action's own text keeps its markers; only the returned copy loses them.
    return withoutMnemonics(action->text());
}
