/*
 * Checks the table of keyboard shortcuts against a full list of expected defaults, and follows it
 * through the settings store and into actions. The expected list holds symbolic keys that
 * sequences() turns into key sequences at run time, because some of them depend on the platform.
 * Tables travel through QZOVSettings::exchange(), whose last argument is true for writing the
 * table to the store and false for filling it from there. The later tests put QZOVShortcutObject
 * on top of that: it takes its table from the store, signals when a check finds a different table,
 * and hands entries to QAction objects. Each test that reads stored values prepares the store
 * first.
 */
#include "qzovhelpers.h"
#include "qzovsettings.h"
#include "qzovshortcuts.h"
#include "settingspagefixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <memory>
#include <vector>

namespace {

// An application for the platform's key bindings and a settings store of the
// test's own; neither outlives the test.
class Shortcuts : public SettingsPage
{
};

// One expected key in one of three forms. The kind tells which of the other fields counts, and
// sequences() reads no other. The text pointer is not owned, so it has to point to something
// lasting such as a string literal.
struct Key {
    enum Kind { Text, Standard, Code } kind;
    const char *text;
    QKeySequence::StandardKey standard;
    QKeyCombination code;
};
// This and the next two functions set the kind together with its field and give the unused fields
// neutral values, so a kind never goes with a field that was not filled in.
Key text(const char *t) { return {Key::Text, t, QKeySequence::UnknownKey, {}}; }
Key standard(QKeySequence::StandardKey k) { return {Key::Standard, nullptr, k, {}}; }
Key code(QKeyCombination c) { return {Key::Code, nullptr, QKeySequence::UnknownKey, c}; }

// A standard key gives the platform's primary binding, or nothing.
QList<QKeySequence> sequences(const std::vector<Key> &keys)
{
    // The order of the keys is kept, because the tables compare equal only if the sequences of an
    // entry come in the same order.
    QList<QKeySequence> list;
    for (const Key &k : keys) {
        switch (k.kind) {
        case Key::Text:
            list.append(QKeySequence(QString::fromLatin1(k.text)));
            break;
        case Key::Standard: {
            // A platform may have no binding for a standard key, and first() must not be called on
            // an empty list. Such a key adds nothing, so an entry with only that key is expected
            // to be empty.
            const QList<QKeySequence> bindings = QKeySequence::keyBindings(k.standard);
            if (!bindings.isEmpty())
                list.append(bindings.first());
            break;
        }
        case Key::Code:
            // Built from the key code without parsing any text. In the text form a comma also
            // separates the strokes of a sequence, as in \"0,d\".
            list.append(QKeySequence(k.code));
            break;
        }
    }
    return list;
}

// Shorthand for expected lists written as text. An empty argument list gives an empty list, and no
// text is dropped, not even one that does not parse.
QList<QKeySequence> seq(std::initializer_list<const char *> texts)
{
    QList<QKeySequence> list;
    for (const char *t : texts)
        list.append(QKeySequence(QString::fromLatin1(t)));
    return list;
}

// What one entry of the table should be: its number, its settings key below the shortcuts group,
// its action name and its default keys in order.
struct EntryCase {
    int n;
    const char *key;
    const char *name;
    std::vector<Key> defaults;
};

const std::vector<EntryCase> &entryCases()
{
    using K = QKeySequence;
    // Built at the first call and kept until the program ends, so references to it stay valid. The
    // rows hold standard keys unresolved, and the platform is asked only when a test calls
    // sequences(). Rows have to stay in ascending order of their number without gaps. Defaults
    // need not be unique: entries 25 and 41 both use the key for New.
    static const std::vector<EntryCase> cases = {
        {1, "/revert", "Revert to Saved", {text("Ctrl+Alt+Z")}},
        {2, "/undo", "Undo", {standard(K::Undo)}},
        {3, "/redo", "Redo", {standard(K::Redo)}},
        {4, "/delete", "Delete", {text("Backspace"), text("Del")}},
        {5, "/cut", "Cut", {standard(K::Cut)}},
        {6, "/copy", "Copy", {standard(K::Copy)}},
        {7, "/paste", "Paste", {standard(K::Paste)}},
        {8, "/shiftpaste", "Paste & Shift", {text("Ctrl+Shift+V")}},
        {9, "/grow", "Grow", {text("Ctrl+G")}},
        {10, "/previous", "Previous", {standard(K::MoveToPreviousWord)}},
        {11, "/next", "Next", {standard(K::MoveToNextWord)}},
        {12, "/above", "Next File Above", {text("Ctrl+Up")}},
        {13, "/below", "Next File Below", {text("Ctrl+Down")}},
        {14, "/selectall", "Select All", {standard(K::SelectAll)}},
        {15, "/zoomin", "Zoom In", {text("U")}},
        {16, "/zoomout", "Zoom Out", {text("D")}},
        {17, "/resetdisplay", "Reset Display", {text("F5"), text("Ctrl+R")}},
        {18, "/import", "Import", {text("Ctrl+Shift+Alt+O")}},
        {19, "/export", "Export", {text("Ctrl+Shift+Alt+S")}},
        {20, "/print", "Print", {standard(K::Print)}},
        {21, "/appprefs", "Application Preferences", {code(Qt::CTRL | Qt::Key_Comma)}},
        {22, "/applog", "Application Messages", {text("Ctrl+L")}},
        {23, "/appclip", "Application Clipboard", {text("Ctrl+Alt+V")}},
        {24, "/appquit", "Quit Application", {standard(K::Quit)}},
        {25, "/filenew", "New File", {standard(K::New)}},
        {26, "/fileopen", "Open File", {standard(K::Open)}},
        {27, "/fileclose", "Close File", {text("Ctrl+E")}},
        {28, "/filecloseall", "Close All Files", {text("Ctrl+Shift+E")}},
        {29, "/filesave", "Save File", {standard(K::Save)}},
        {30, "/filesaveas", "Save File As", {text("Ctrl+Shift+S")}},
        {31, "/filesaveall", "Save All Files", {text("Ctrl+Alt+S")}},
        {32, "/numberdec", "Show Numbers as Decimal", {text("0,d")}},
        {33, "/numberhex", "Show Numbers as Hexadecimal", {text("0,x")}},
        {34, "/numbercmp", "Show Numbers as Composite", {text("0,c")}},
        {35, "/numberfit", "Show Numbers as Appropriate", {text("0,0")}},
        {36, "/browserviewdump", "Show Data as Text", {text("Ctrl+T")}},
        {37, "/funccharselectpoint", "Selection Level Points", {text("1")}},
        {38, "/funccharselectcontour", "Selection Level Contours", {text("2")}},
        {39, "/funccharselectgroup", "Selection Level Groups", {text("3")}},
        {40, "/funccharselectcharacter", "Selection Level Character", {text("4")}},
        {41, "/funccharnew", "New Character", {standard(K::New)}},
        {42, "/funcchardup", "Duplicate Character", {text("Ctrl+Shift+C")}},
        {43, "/funccharbkgswap", "Swap Background Character", {text("/")}},
        {44, "/toolzoom", "Tool Zoom", {text("Ctrl+U"), standard(K::ZoomIn)}},
        {45, "/toolscroll", "Tool Scroll by Hand", {text("Ctrl+ ")}},
        {46, "/toolmeasure", "Tool Measure", {text("="), text("Enter")}},
        {47, "/toolscale", "Tool Scale", {text("S")}},
        {48, "/toolscalei", "Tool Scale Intelligent", {text("Shift+S")}},
        {49, "/toolrotate", "Tool Rotate", {text("R")}},
        {50, "/toolaffine", "Tool Affine Transformation", {text("A")}},
        {51, "/toolitalic", "Tool Italization", {standard(K::Italic)}},
        {52, "/toolfold", "Tool Mirror and Fold", {text("F")}},
        {53, "/toolhl", "Tool Hidden Lines", {text("H,L")}},
        {54, "/toolcn", "Tool Contouring", {text("C,N")}},
        {55, "/tooltdiscon", "Tool T-Disconnector", {text("T")}},
        {56, "/toolxdiscon", "Tool X-Disconnector", {text("X")}},
        {57, "/toolidiscon", "Tool I-Disconnector", {text("I")}},
        {58, "/toolimprove", "Tool Improve ...", {text("$")}},
        {59, "/toolround", "Tool Rounding", {text("O")}},
        {60, "/toolstemadjust", "Tool Stem Adjustment", {standard(K::Bold)}},
        {61, "/toolsenseofrotation", "Tool Sense of Rotation", {text(".")}},
        {62, "/toolsequenceofpoints", "Tool Sequence of Points / Contours", {text(":")}},
        {63, "/toolmerge", "Tool Merge", {text("M")}},
        {64, "/toolinterpolate", "Tool Interpolation", {text("%")}},
        {65, "/toolhinting", "Tool Autohint", {text("!")}},
        {66, "/toolreview", "Tool Review Changes", {text("?")}},
        {67, "/toolconstruct", "Tool Construction", {text("K")}},
        {68, "/toolquickmode", "Tool Quick Mode", {text("Q")}},
        {69, "/tooldigitize", "Tool Digitize", {text("^")}},
        {70, "/toolshift", "Tool Shift", {text("<")}},
        {71, "/toolshiftsmooth", "Tool Shift Smooth", {text(">")}},
        {72, "/toolgrid", "Tool Grid", {text("#")}},
        {73, "/toolguidelines", "Tool Guidelines", {text("|")}},
        {74, "/toolgladjust", "Tool Adjust to Guidelines", {text("G")}},
        {75, "/toolbackground", "Tool Background Glyph", {text("B")}},
        {76, "/toolchannelize", "Tool Channelize", {text("C,H")}},
        {77, "/toolcrop", "Tool Crop", {text("C,R")}},
        {78, "/optimage", "Display Option Image", {text(",,I")}},
        {79, "/optoutline", "Display Option Outline", {text(",,O")}},
        {80, "/optpoints", "Display Option Points", {text(",,P")}},
        {81, "/optindices", "Display Option Point Indices", {text(",,N")}},
        {82, "/optindicnt", "Display Option Contour Indices", {text(",,M")}},
        {83, "/optbaseline", "Display Option Baseline", {text(",,0")}},
        {84, "/opthheaascdsc", "Display Option hhea asc/dsc", {text(",,1")}},
        {85, "/opttypoascdsc", "Display Option typo asc/dsc", {text(",,2")}},
        {86, "/optwinascdsc", "Display Option win asc/dsc", {text(",,3")}},
        {87, "/optinflections", "Display Option Inflections", {text(",,S")}},
        {88, "/optflatcurves", "Display Option Flat Curves", {text(",,L")}},
        {89, "/optstemsh", "Display Option H-Stems", {text(",,H")}},
        {90, "/optstemsv", "Display Option V-Stems", {text(",,V")}},
        {91, "/optstemsd", "Display Option D-Stems", {text(",,D")}},
        {92, "/optstemsc", "Display Option C-Stems", {text(",,C")}},
        {93, "/opthints", "Display Option Hints", {text(",,E")}},
        {94, "/optguidelinesh", "Display Option H-Guidelines", {text(",,X")}},
        {95, "/optguidelinesv", "Display Option V-Guidelines", {text(",,Y")}},
        {96, "/optgrid", "Display Option Grid", {text(",,G")}},
        {97, "/optguidelinesc", "Display Option G-Guidelines", {text(",,Z")}},
        {98, "/opttargetimage", "Display Option Target Image", {text(",,T")}},
        {99, "/opttargetoutline", "Display Option Target Outline", {text(",,U")}},
        {100, "/optbackground", "Display Option Background", {text(",,B")}},
        {101, "/optwindingfill", "Display Option Winding Fill", {text(",,F")}},
        {102, "/secondary", "Display Option 2nd Options", {text("+")}},
        {103, "/osxwindowclose", "Close Window (on Mac OS X only)", {text("Ctrl+W")}},
    };
    return cases;
}

} // namespace

TEST_F(Shortcuts, EveryEntryHasItsDefaultsNameAndKey)
{
    const auto &cases = entryCases();
    ASSERT_EQ(cases.size(), 103u);
    const QZOVShortcutTable table;
    // Writing goes through the same function as loading, which takes a non-const reference, hence
    // the cast for a table that is only read here.
    QZOVSettings::exchange(QStringLiteral("/shortcuts"), const_cast<QZOVShortcutTable &>(table), true);
    reopen();
    int n = 0;
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(c.key);
        // The rows are counted along, so a missing, doubled or swapped row stops the test here,
        // before its number is used for a lookup.
        ASSERT_EQ(c.n, ++n);
        const QList<QKeySequence> expected = sequences(c.defaults);
        EXPECT_EQ(table.entry(c.n), expected);
        EXPECT_EQ(QZOVShortcutTable::settingsKey(c.n), QLatin1String(c.key));
        EXPECT_EQ(QZOVShortcutTable::actionName(c.n), QLatin1String(c.name));
        const QString key = QStringLiteral("/shortcuts") + QLatin1String(c.key);
        // An entry without any binding has an empty text, and reading an absent key could look
        // just the same. Asking for the key first shows that such an entry was stored too.
        ASSERT_TRUE(QZOVSettings::contains(key));
        EXPECT_EQ(QZOVSettings::value(key).toString(),
                  QZOVShortcutTable::toText(expected, QKeySequence::PortableText));
    }

    // Entry 0 is never stored.
    QSettings raw;
    // Counts the keys with plain QSettings, so a surplus key shows up even if no row above asks
    // for it. With entry 0 stored as well there would be 104.
    raw.beginGroup(QStringLiteral("shortcuts"));
    EXPECT_EQ(raw.childKeys().size(), 103);

    // The stored texts give every default back, even into a cleared table.
    QZOVShortcutTable loaded;
    // A new table already has the defaults, so without clearing it a load that did nothing would
    // pass. LastEntry is itself a valid entry, hence the inclusive bound.
    for (int i = 1; i <= QZOVShortcutTable::LastEntry; ++i)
        loaded.setEntry(i, {});
    QZOVSettings::exchange(QStringLiteral("/shortcuts"), loaded, false);
    EXPECT_EQ(loaded, table);
    // The comparison of whole tables only says that something differs; this loop names the
    // settings key of the entry.
    for (const EntryCase &c : cases)
        EXPECT_EQ(loaded.entry(c.n), table.entry(c.n)) << c.key;
}

// The expected sequences of the test above come mostly from parsing the same texts, so a text that
// means another key than intended would go unnoticed there. Here they are spelled as key codes.
// For example \"0,d\" is the key 0 followed by D, \",,I\" is a comma followed by I, and \"Ctrl+ \"
// is Ctrl with the space bar.
TEST_F(Shortcuts, DefaultsMeanTheKeysTheyName)
{
    const QZOVShortcutTable table;
    struct Case {
        int n;
        QList<QKeySequence> expected;
    };
    const Case cases[] = {
        {1, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z)}},
        {4, {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete)}},
        {17, {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}},
        {21, {QKeySequence(Qt::CTRL | Qt::Key_Comma)}},
        {32, {QKeySequence(Qt::Key_0, Qt::Key_D)}},
        {35, {QKeySequence(Qt::Key_0, Qt::Key_0)}},
        {45, {QKeySequence(Qt::CTRL | Qt::Key_Space)}},
        {46, {QKeySequence(Qt::Key_Equal), QKeySequence(Qt::Key_Enter)}},
        {53, {QKeySequence(Qt::Key_H, Qt::Key_L)}},
        {78, {QKeySequence(Qt::Key_Comma, Qt::Key_I)}},
        {83, {QKeySequence(Qt::Key_Comma, Qt::Key_0)}},
        {102, {QKeySequence(Qt::Key_Plus)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(table.entry(c.n), c.expected) << c.n;
}

TEST_F(Shortcuts, OutOfRangeEntriesAreEmpty)
{
    QZOVShortcutTable table;
    // Valid entries run from 1 to 103, so 0 and 104 are the nearest numbers outside. The extreme
    // integers would expose index arithmetic that overflows.
    for (int n : {0, -1, 104, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(table.entry(n).isEmpty());
        EXPECT_TRUE(QZOVShortcutTable::settingsKey(n).isEmpty());
        // Setting an entry outside the range has to be ignored. Comparing with a new table
        // afterwards shows that the write did not land in a neighbouring entry either.
        table.setEntry(n, seq({"F1"}));
        EXPECT_TRUE(table.entry(n).isEmpty());
        EXPECT_EQ(table, QZOVShortcutTable());
    }
    // Entry 0 has a name although it has no keys and no settings key; the other numbers outside
    // the range have an empty name.
    EXPECT_EQ(QZOVShortcutTable::actionName(0), QLatin1String("Undefined Action (should never happen)"));
    EXPECT_TRUE(QZOVShortcutTable::actionName(-1).isEmpty());
    EXPECT_TRUE(QZOVShortcutTable::actionName(104).isEmpty());

    // Equality sees every entry of an action and its order.
    QZOVShortcutTable other;
    // Clearing the last entry, Ctrl+W by default, shows that the comparison reaches the end of the
    // table.
    other.setEntry(103, {});
    EXPECT_FALSE(other == table);
    other = table;
    // The same two sequences as the default of entry 17, only swapped. The order matters because
    // the first one is the primary shortcut of an action.
    other.setEntry(17, seq({"Ctrl+R", "F5"}));
    EXPECT_FALSE(other == table);
    other = table;
    EXPECT_TRUE(other == table);
}

TEST_F(Shortcuts, FromTextSplitsAtSemicolonAndBlank)
{
    struct Case {
        const char *text;
        std::vector<const char *> parts; // each parsed as one key sequence
    };
    // The separator is the semicolon together with the blank: \"F5;Ctrl+R\" stays one part, and so
    // does \"0, d\", whose blank follows a comma. Parts that are empty vanish, so \"F5; ; Ctrl+R\"
    // gives two sequences. A part that names no key is kept in its place, and the ones after it
    // are still read.
    const Case cases[] = {
        {"F5; Ctrl+R", {"F5", "Ctrl+R"}},
        {"F5;Ctrl+R", {"F5;Ctrl+R"}},
        {"", {}},
        {"F5; ", {"F5"}},
        {"; F5", {"F5"}},
        {"F5; ; Ctrl+R", {"F5", "Ctrl+R"}},
        {"0, d; Ctrl+E", {"0, d", "Ctrl+E"}},
        {"f5; ctrl+r", {"f5", "ctrl+r"}},
        {"Nonsense; F5", {"Nonsense", "F5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QList<QKeySequence> expected;
        for (const char *p : c.parts)
            expected.append(QKeySequence(QString::fromLatin1(p)));
        EXPECT_EQ(QZOVShortcutTable::fromText(QString::fromLatin1(c.text)), expected);
    }
    // The loop compares with sequences parsed from text; these checks pin the count and the actual
    // key codes.
    const QList<QKeySequence> two = QZOVShortcutTable::fromText(QStringLiteral("F5; Ctrl+R"));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.at(0), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(two.at(1), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(QZOVShortcutTable::fromText(QStringLiteral("F5;Ctrl+R")).size(), 1);
}

TEST_F(Shortcuts, ToTextJoinsAndLeavesOutEmptySequences)
{
    const QKeySequence f5(Qt::Key_F5);
    const QKeySequence ctrlR(Qt::CTRL | Qt::Key_R);
    // The empty sequence in the middle would leave a doubled separator if it were joined like the
    // others.
    const QList<QKeySequence> list = {f5, QKeySequence(), ctrlR};
    EXPECT_EQ(QZOVShortcutTable::toText(list, QKeySequence::PortableText), QStringLiteral("F5; Ctrl+R"));
    // Native key names differ between platforms, so the expected text is put together from them.
    // The separator is the same in both formats.
    EXPECT_EQ(QZOVShortcutTable::toText(list, QKeySequence::NativeText),
              f5.toString(QKeySequence::NativeText) + QStringLiteral("; ")
                  + ctrlR.toString(QKeySequence::NativeText));
    EXPECT_TRUE(QZOVShortcutTable::toText({}, QKeySequence::PortableText).isEmpty());
    EXPECT_TRUE(QZOVShortcutTable::toText({QKeySequence()}, QKeySequence::PortableText).isEmpty());
}

TEST_F(Shortcuts, LoadingTakesStoredTextsAndKeepsEntriesWithoutKey)
{
    struct Case {
        const char *name;
        int n;
        QVariant stored; // invalid: the key is absent
        QList<QKeySequence> current;
        QList<QKeySequence> expected;
    };
    // The current value differs from the default, F5 and Ctrl+R for entry 17, wherever the outcome
    // depends on it. An empty text thus clears F9, while an absent key keeps F9 and Ctrl+9 instead
    // of bringing the default back. The stored number 5 is read as the text \"5\", the key 5.
    const Case cases[] = {
        {"two sequences", 17, QStringLiteral("F5; Ctrl+R"), {}, seq({"F5", "Ctrl+R"})},
        {"no blank after the semicolon", 17, QStringLiteral("F5;Ctrl+R"), {}, seq({"F5;Ctrl+R"})},
        {"empty text clears", 17, QString(), seq({"F9"}), {}},
        {"absent key keeps", 17, QVariant(), seq({"F9", "Ctrl+9"}), seq({"F9", "Ctrl+9"})},
        {"stored int", 15, 5, {}, seq({"5"})},
        {"last entry", 103, QStringLiteral("Ctrl+Shift+W"), {}, seq({"Ctrl+Shift+W"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one store, so a key left by the case before would spoil the one with an
        // absent key.
        QZOVSettings::clear();
        // A null QString still makes a valid QVariant, so the case with the empty text does write
        // its key. Only the default-constructed QVariant skips the write.
        if (c.stored.isValid())
            QZOVSettings::setValue(QStringLiteral("/shortcuts") + QZOVShortcutTable::settingsKey(c.n),
                                   c.stored);
        reopen();
        QZOVShortcutTable table;
        table.setEntry(c.n, c.current);
        QZOVSettings::exchange(QStringLiteral("/shortcuts"), table, false);
        EXPECT_EQ(table.entry(c.n), c.expected);
        // The other entries keep their defaults.
        table.setEntry(c.n, QZOVShortcutTable().entry(c.n));
        EXPECT_EQ(table, QZOVShortcutTable());
    }
}

TEST_F(Shortcuts, ObjectSignalsOnlyWhenTheStoredTableChanged)
{
    ASSERT_NE(QZOVShortcutObject::instance(), nullptr);
    EXPECT_EQ(QZOVShortcutObject::instance(), QZOVShortcutObject::instance());
    // Without a parent, no other QObject deletes the shared instance along with its children.
    EXPECT_EQ(QZOVShortcutObject::instance()->parent(), nullptr);

    // A separate object keeps the shared instance and whatever it has loaded out of the checks
    // below.
    QZOVShortcutObject object;
    QSignalSpy spy(&object, &QZOVShortcutObject::prefsChanged);
    EXPECT_EQ(object.shortcutTable(), QZOVShortcutTable());

    // An apply that changed nothing stores the same texts.
    object.checkPrefs();
    QZOVShortcutTable table;
    QZOVSettings::exchange(QStringLiteral("/shortcuts"), table, true);
    reopen();
    object.checkPrefs();
    // The store went from no keys to a full set of default texts, yet the table read from it is
    // the same. What counts is the resulting table, not whether keys were written.
    EXPECT_EQ(spy.count(), 0);

    table.setEntry(17, seq({"F6"}));
    QZOVSettings::exchange(QStringLiteral("/shortcuts"), table, true);
    object.checkPrefs();
    // The first check after the change signals once and takes over the new table, so the second
    // check below finds no difference and the count stays at 1.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(object.shortcutTable().entry(17), seq({"F6"}));
    object.checkPrefs();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(object.reload());

    // Loading leaves an entry alone if its key is absent. To lose the F6 set above once the store
    // is empty, reload() therefore has to start from the defaults and not from the table it holds.
    QZOVSettings::clear();
    EXPECT_TRUE(object.reload());
    EXPECT_EQ(object.shortcutTable(), QZOVShortcutTable());
}

TEST_F(Shortcuts, FirstUseLoadsTheStore)
{
    QZOVSettings::setValue(QStringLiteral("/shortcuts/resetdisplay"), QStringLiteral("F7"));
    // Neither checkPrefs() nor reload() is called here, so the object has to read the store by
    // itself. The stored F7 replaces both defaults of entry 17, and entry 16, which has no key in
    // the store, keeps D.
    QZOVShortcutObject object;
    EXPECT_EQ(object.shortcutTable().entry(17), seq({"F7"}));
    EXPECT_EQ(object.shortcutTable().entry(16), seq({"D"}));
}

TEST_F(Shortcuts, ApplyGivesActionsTheirEntry)
{
    QZOVSettings::setValue(QStringLiteral("/shortcuts/resetdisplay"), QStringLiteral("F5; Ctrl+R"));
    QZOVShortcutObject object;

    QAction reset(QStringLiteral("Reset &Display"));
    // applyShortcut() sets the keys but leaves them out of the tooltip, in contrast to
    // applyShortcutText() further down.
    object.applyShortcut(&reset, 17);
    EXPECT_EQ(reset.shortcuts(), seq({"F5", "Ctrl+R"}));
    EXPECT_EQ(reset.shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(reset.toolTip().startsWith(QStringLiteral("Reset Display")));
    EXPECT_FALSE(reset.toolTip().contains(QStringLiteral("F5")));
    // An entry outside the range is empty, and applying it takes away the shortcuts the action had
    // before.
    object.applyShortcut(&reset, 104);
    EXPECT_TRUE(reset.shortcuts().isEmpty());
    // A null action has to be accepted and do nothing.
    object.applyShortcut(nullptr, 17);

    QAction cut(QStringLiteral("Cu&t"));
    // The returned text is the action's text without the mnemonic marker, so \"Cu&t\" gives
    // \"Cut\".
    EXPECT_EQ(object.applyShortcutText(&cut, 5), QStringLiteral("Cut"));
    EXPECT_EQ(cut.shortcuts(), sequences({standard(QKeySequence::Cut)}));
    // The twin gets the same shortcuts and then its tooltip by hand, which gives the expected
    // tooltip without spelling out its wording or the platform's key names.
    QAction twin(QStringLiteral("Cu&t"));
    twin.setShortcuts(cut.shortcuts());
    setActionToolTip(&twin);
    EXPECT_EQ(cut.toolTip(), twin.toolTip());

    // The action lost its shortcuts to entry 104 above, so this also shows that they come back.
    // The tooltip now names F5, which it did not after applyShortcut().
    EXPECT_EQ(object.applyShortcutText(&reset, 17), QStringLiteral("Reset Display"));
    EXPECT_EQ(reset.shortcuts(), seq({"F5", "Ctrl+R"}));
    EXPECT_TRUE(reset.toolTip().contains(QKeySequence(Qt::Key_F5).toString(QKeySequence::NativeText)));
    // Entry 17 is valid, so the empty text comes from the null action alone.
    EXPECT_TRUE(object.applyShortcutText(nullptr, 17).isEmpty());
}
