/*
 * Checks what the settings store gives back for plain values, widgets, window layouts and settings
 * records. The usual path is to clear the store, write a value, reopen the store so that the value
 * comes out of the file as text, and load it over a known starting state. The exchange functions
 * work both ways, with true as the last argument for writing and false for reading, and a key that
 * is absent leaves the target as it was. Two tests need no store and look at the defaults and the
 * setters of the autohint record alone.
 */
#include "qzovautohintsettings.h"
#include "qzovfilesettings.h"
#include "qzovsettings.h"
#include "settingspagefixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>
#include <functional>
#include <memory>

namespace {

// Widgets need an application; none may outlive the test, since other tests
// of this executable create their own application objects.
class SettingsWidgets : public SettingsPage
{
};

// Brings a value to the type of the expected one before the two are compared, since a number read
// from the file arrives as text. With Int, "12" becomes 12 and "abc" becomes 0, as QVariant
// converts them; a type without a case of its own is compared as text.
QVariant convertTo(const QVariant &v, int type)
{
    switch (type) {
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QByteArray:
        return v.toByteArray();
    default:
        return v.toString();
    }
}

} // namespace

// The fallback stands in for an absent key, not for an unusable value: "abc" read as an int is 0
// and not the fallback 7. All cases run twice, first on the values still in memory and then on
// those read from the file, and both runs must give the same answer.
TEST_F(SettingsStore, ValueGivesTheDefaultOnlyForAnAbsentKey)
{
    struct Case {
        const char *name;
        QVariant stored; // invalid: the key is absent
        QVariant fallback;
        int type;
        QVariant expected;
    };
    // Some values are chosen for the way through a text file. 0.1 + 0.2 has no short decimal form,
    // so digits lost on the way would show. The byte array holds a zero byte, a byte above 127 and
    // the characters = and ;, which have a meaning in such files; its length is given because the
    // zero byte would end the string early.
    const Case cases[] = {
        {"absent int", QVariant(), 7, QMetaType::Int, 7},
        {"absent text", QVariant(), QStringLiteral("dflt"), QMetaType::QString, QStringLiteral("dflt")},
        {"int", 12, 7, QMetaType::Int, 12},
        {"negative int", -1, 7, QMetaType::Int, -1},
        {"digits as int", QStringLiteral("12"), 7, QMetaType::Int, 12},
        {"text as int is 0", QStringLiteral("abc"), 7, QMetaType::Int, 0},
        {"empty text as int is 0", QString(), 7, QMetaType::Int, 0},
        {"bool", true, false, QMetaType::Bool, true},
        {"text false as bool", QStringLiteral("false"), true, QMetaType::Bool, false},
        {"text 0 as bool", QStringLiteral("0"), true, QMetaType::Bool, false},
        {"int 1 as bool", 1, false, QMetaType::Bool, true},
        {"double", 0.1 + 0.2, 1.0, QMetaType::Double, 0.1 + 0.2},
        {"digits as double", QStringLiteral("2.5"), 1.0, QMetaType::Double, 2.5},
        {"int as text", 3, QString(), QMetaType::QString, QStringLiteral("3")},
        {"path", QStringLiteral("/tmp/f\u00e4/x.otf"), QString(), QMetaType::QString,
         QStringLiteral("/tmp/f\u00e4/x.otf")},
        {"bytes", QByteArray("\x01\x00\xff=;", 5), QByteArray(), QMetaType::QByteArray,
         QByteArray("\x01\x00\xff=;", 5)},
    };
    const QString key = QStringLiteral("/test/value");
    for (bool reopened : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (reopened ? " (reopened)" : ""));
            // Without this the key of the case before would still be there, and an absent key
            // could not be tested.
            QZOVSettings::clear();
            if (c.stored.isValid())
                QZOVSettings::setValue(key, c.stored);
            if (reopened)
                reopen();
            EXPECT_EQ(QZOVSettings::contains(key), c.stored.isValid());
            EXPECT_EQ(convertTo(QZOVSettings::value(key, c.fallback), c.type), c.expected);
        }
    }
}

// A value has its own type until the store is reopened and is a QString afterwards. Code that
// reads the store must therefore convert the value and not rely on its type.
TEST_F(SettingsStore, ValuesKeepTheirTypeUntilTheFileGivesThemBackAsText)
{
    QZOVSettings::setValue(QStringLiteral("/test/int"), 12);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/test/int")).typeId(), QMetaType::Int);
    reopen();
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/test/int")).typeId(), QMetaType::QString);
    EXPECT_FALSE(QZOVSettings::value(QStringLiteral("/test/none")).isValid());
}

TEST_F(SettingsStore, ClearAndReleaseKeepTheStoreInItsOwnFolder)
{
    QZOVSettings::setValue(QStringLiteral("/browser/geometry"), QByteArray("g"));
    QZOVSettings::setValue(QStringLiteral("/tool/gedt/func/autohint/flags"), 3);
    QZOVSettings::release();
    QZOVSettings::release(); // the second one has nothing to do
    // The file is looked for right after the release, so releasing the store must have written the
    // pending values.
    EXPECT_TRUE(QFileInfo(m_dir->filePath(QStringLiteral("ZOV++/KYV.conf"))).isFile());

    // A read after the release opens the store again.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/browser/geometry")).toByteArray(), QByteArray("g"));
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/tool/gedt/func/autohint/flags")).toInt(), 3);

    QZOVSettings::clear();
    reopen();
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/browser/geometry")));
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/tool/gedt/func/autohint/flags")));
    // The record starts with its defaults, and reading from the emptied store must not change any
    // field of it.
    QZOVAutohintSettings autohint(1000.0);
    QZOVSettings::exchange(QStringLiteral("/tool/gedt/func"), autohint, false);
    EXPECT_EQ(autohint, QZOVAutohintSettings(1000.0));
}

// Runs the same cases on three kinds of widget that hold a whole number. Text that is no number
// counts as 0 here, whereas the file settings record keeps its current value in that case.
TEST_F(SettingsWidgets, WidgetValuesLoadTheStoredValueOrKeepTheirOwn)
{
    QSpinBox spin;
    // The range of the spin box and the four tabs make all tested values, 0 to 3, valid. With
    // fewer tabs a widget could refuse an index, and the test would no longer measure the loading.
    spin.setRange(0, 100);
    QTabWidget tabs;
    QTabBar bar;
    for (int i = 0; i < 4; ++i) {
        tabs.addTab(new QWidget, QString::number(i));
        bar.addTab(QString::number(i));
    }
    // Hides the different overloads and accessors behind one shape, so that a single loop can
    // serve all widgets. The lambdas refer to the widgets above and must not be used after them.
    struct Widget {
        const char *name;
        std::function<void(const QString &, bool)> exchange;
        std::function<int()> get;
        std::function<void(int)> set;
    };
    const Widget widgets[] = {
        {"spin box", [&](const QString &k, bool w) { QZOVSettings::exchange(k, &spin, w); },
         [&] { return spin.value(); }, [&](int v) { spin.setValue(v); }},
        {"tab widget", [&](const QString &k, bool w) { QZOVSettings::exchange(k, &tabs, w); },
         [&] { return tabs.currentIndex(); }, [&](int v) { tabs.setCurrentIndex(v); }},
        {"tab bar", [&](const QString &k, bool w) { QZOVSettings::exchange(k, &bar, w); },
         [&] { return bar.currentIndex(); }, [&](int v) { bar.setCurrentIndex(v); }},
    };
    struct Case {
        const char *name;
        QVariant stored; // invalid: the key is absent
        int expected;    // the widget shows 2 before the load
    };
    const Case cases[] = {
        {"absent", QVariant(), 2},
        {"int", 3, 3},
        {"zero", 0, 0},
        {"digits", QStringLiteral("1"), 1},
        {"not a number", QStringLiteral("abc"), 0},
    };
    const QString key = QStringLiteral("/test/widget");
    for (const Widget &widget : widgets) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(widget.name) + ": " + c.name);
            QZOVSettings::clear();
            if (c.stored.isValid())
                QZOVSettings::setValue(key, c.stored);
            reopen();
            // No stored case expects 2, so a 2 after the load means that the widget was left
            // alone, which is right for the absent key only.
            widget.set(2);
            widget.exchange(key, false);
            EXPECT_EQ(widget.get(), c.expected);
        }
        SCOPED_TRACE(widget.name);
        widget.set(3);
        widget.exchange(key, true);
        reopen();
        EXPECT_EQ(QZOVSettings::value(key).toInt(), 3);
        // Moves the widget away from the written 3; otherwise the check after the load would pass
        // even if nothing had been loaded.
        widget.set(1);
        widget.exchange(key, false);
        EXPECT_EQ(widget.get(), 3);
    }
}

// In the cases with a stored value, current is the opposite of expected, so the load has to flip
// the box. The absent key is tried from both states, as a box that was always switched off would
// pass one of them.
TEST_F(SettingsWidgets, ButtonsLoadTheStoredCheckStateOrKeepTheirOwn)
{
    struct Case {
        const char *name;
        QVariant stored; // invalid: the key is absent
        bool current;
        bool expected;
    };
    const Case cases[] = {
        {"absent keeps on", QVariant(), true, true},
        {"absent keeps off", QVariant(), false, false},
        {"bool", false, true, false},
        {"text true", QStringLiteral("true"), false, true},
        {"text false", QStringLiteral("false"), true, false},
        {"text 0", QStringLiteral("0"), true, false},
        {"int 1", 1, false, true},
    };
    const QString key = QStringLiteral("/display/textdumper/xml");
    QCheckBox box;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVSettings::clear();
        if (c.stored.isValid())
            QZOVSettings::setValue(key, c.stored);
        reopen();
        box.setChecked(c.current);
        QZOVSettings::exchange(key, &box, false);
        EXPECT_EQ(box.isChecked(), c.expected);
    }
    box.setChecked(true);
    QZOVSettings::exchange(key, &box, true);
    reopen();
    box.setChecked(false);
    QZOVSettings::exchange(key, &box, false);
    EXPECT_TRUE(box.isChecked());

    // Null widgets are ignored in both directions.
    QZOVSettings::exchange(key, static_cast<QAbstractButton *>(nullptr), true);
    // The casts choose the overload, since a bare nullptr would fit more than one of them.
    QZOVSettings::exchange(key, static_cast<QSpinBox *>(nullptr), false);
}

// What counts is whether a widget is a window, not its class: the geometry written from a plain
// QWidget is loaded into another QWidget and into a QDialog alike.
TEST_F(SettingsWidgets, GeometryRoundTripsForWindowsOnly)
{
    const QString key = QStringLiteral("/display/messenger");
    const QRect stored(40, 50, 320, 200);
    // Differs from the stored rectangle in position, width and height, so a geometry that is
    // restored only in part is noticed.
    const QRect other(10, 20, 150, 90);

    QWidget window;
    window.setGeometry(stored);
    QZOVSettings::exchangeGeometry(key, &window, true);
    EXPECT_TRUE(QZOVSettings::contains(key));
    reopen();

    QWidget plain;
    QDialog dialog;
    // The cast gives both elements of the braced list the same type, without which the loop would
    // not compile.
    for (QWidget *w : {&plain, static_cast<QWidget *>(&dialog)}) {
        SCOPED_TRACE(w->metaObject()->className());
        w->setGeometry(other);
        QZOVSettings::exchangeGeometry(key, w, false);
        EXPECT_EQ(w->geometry(), stored);
    }

    // A child widget is no window: nothing stored, nothing restored.
    QWidget child(&window);
    child.setGeometry(other);
    // The key holds a valid geometry at this point. The child keeps its own because it is no
    // window, not because there was nothing to read.
    QZOVSettings::exchangeGeometry(key, &child, false);
    EXPECT_EQ(child.geometry(), other);
    const QString childKey = QStringLiteral("/test/child/geometry");
    QZOVSettings::exchangeGeometry(childKey, &child, true);
    EXPECT_FALSE(QZOVSettings::contains(childKey));

    // Nothing stored, or bytes that are no geometry: the window stays.
    struct Case {
        const char *name;
        QVariant stored;
    };
    const Case cases[] = {{"absent", QVariant()},
                          {"junk", QByteArray("not a geometry")},
                          {"text", QStringLiteral("1,2,3,4")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVSettings::clear();
        if (c.stored.isValid())
            QZOVSettings::setValue(key, c.stored);
        reopen();
        QWidget w;
        w.setGeometry(other);
        QZOVSettings::exchangeGeometry(key, &w, false);
        EXPECT_EQ(w.geometry(), other);
    }
    // A null window is accepted; the call only has to return.
    QZOVSettings::exchangeGeometry(key, nullptr, true);
}

TEST_F(SettingsWidgets, MainWindowStateRoundTrips)
{
    const QString key = QStringLiteral("/browser/state");
    // A QMainWindow finds its tool bars and docks by object name when it restores a state. Both
    // windows are therefore built with the same names, and a bar or dock without its name would
    // stay where it is.
    auto build = [](QMainWindow &w, QToolBar *&bar, QDockWidget *&dock) {
        bar = w.addToolBar(QStringLiteral("Tools"));
        bar->setObjectName(QStringLiteral("tools"));
        dock = new QDockWidget(QStringLiteral("Clipboard"), &w);
        dock->setObjectName(QStringLiteral("clipboard"));
        w.setCentralWidget(new QWidget);
        w.addDockWidget(Qt::LeftDockWidgetArea, dock);
    };

    QMainWindow saved;
    QToolBar *savedBar = nullptr;
    QDockWidget *savedDock = nullptr;
    build(saved, savedBar, savedDock);
    // Adding them again moves them: the bar from top to bottom, the dock from left to right. With
    // the bar hidden as well, three things differ from what build produces.
    saved.addToolBar(Qt::BottomToolBarArea, savedBar);
    saved.addDockWidget(Qt::RightDockWidgetArea, savedDock);
    savedBar->setHidden(true);
    QZOVSettings::exchangeState(key, &saved, true);
    reopen();

    QMainWindow loaded;
    QToolBar *bar = nullptr;
    QDockWidget *dock = nullptr;
    build(loaded, bar, dock);
    // Makes sure that the second window starts in the built state, so that the differences found
    // after the load were made by the load.
    ASSERT_EQ(loaded.toolBarArea(bar), Qt::TopToolBarArea);
    ASSERT_EQ(loaded.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    QZOVSettings::exchangeState(key, &loaded, false);
    EXPECT_EQ(loaded.toolBarArea(bar), Qt::BottomToolBarArea);
    EXPECT_EQ(loaded.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    // isHidden reflects the explicit hide. Neither window is shown in this test, so isVisible
    // would be false in any case.
    EXPECT_TRUE(bar->isHidden());

    struct Case {
        const char *name;
        QVariant stored;
    };
    const Case cases[] = {{"absent", QVariant()}, {"junk", QByteArray("not a state")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVSettings::clear();
        if (c.stored.isValid())
            QZOVSettings::setValue(key, c.stored);
        reopen();
        QMainWindow w;
        // From here bar and dock point to children of this pass's window. They are deleted with it
        // at the end of the pass and may be used only until then.
        build(w, bar, dock);
        QZOVSettings::exchangeState(key, &w, false);
        EXPECT_EQ(w.toolBarArea(bar), Qt::TopToolBarArea);
        EXPECT_EQ(w.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
        EXPECT_FALSE(bar->isHidden());
    }
}

// Each pane has a key of its own, the splitter's key followed by the pane number. Restoring is all
// or nothing: a splitter of 4 panes finds the keys 0 to 2 but no 3, so it keeps the sizes it had.
TEST_F(SettingsWidgets, SplitterSizesRoundTripOnlyWhenEveryPaneIsStored)
{
    const QString key = QStringLiteral("/display/kern/splitter");
    auto makeSplitter = [](int panes) {
        auto s = std::make_unique<QSplitter>(Qt::Horizontal);
        // A fixed handle width makes the sizes predictable. Three panes have two handles, which
        // leaves 400 - 2 * 4 = 392 pixels, and the sizes requested below, 60 + 200 + 132, add up
        // to just that.
        s->setHandleWidth(4);
        for (int i = 0; i < panes; ++i)
            s->addWidget(new QWidget);
        s->resize(400, 100);
        // The splitter is shown so that its panes are laid out and sizes reports their actual
        // widths.
        s->show();
        return s;
    };

    struct Case {
        const char *name;
        int readPanes;
        std::function<void()> edit; // changes the store after the write
        bool restored;
    };
    const Case cases[] = {
        {"all panes", 3, [] {}, true},
        {"panes stored as text", 3,
         [&] {
             for (int i = 0; i < 3; ++i) {
                 const QString k = key + QString::number(i);
                 QZOVSettings::setValue(k, QZOVSettings::value(k).toString());
             }
         },
         true},
        {"last pane missing", 3,
         [&] {
             // Leaves sizes for panes 0 and 1 only. They are usable numbers, but they must not be
             // applied without the third.
             QZOVSettings::clear();
             QZOVSettings::setValue(key + QLatin1Char('0'), 50);
             QZOVSettings::setValue(key + QLatin1Char('1'), 60);
         },
         false},
        {"splitter gained a pane", 4, [] {}, false},
        {"empty store", 3, [] { QZOVSettings::clear(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVSettings::clear();
        QList<int> written;
        {
            auto s = makeSplitter(3);
            s->setSizes({60, 200, 132});
            // Read back from the splitter, because it may adjust the sizes it was asked for, and
            // it is the actual ones that are written.
            written = s->sizes();
            QZOVSettings::exchangeSplitter(key, s.get(), true);
        }
        EXPECT_TRUE(QZOVSettings::contains(key + QLatin1Char('2')));
        EXPECT_FALSE(QZOVSettings::contains(key + QLatin1Char('3')));
        // Runs before the reopen, so the change made by the case reaches the file like any other
        // value.
        c.edit();
        reopen();

        auto s = makeSplitter(c.readPanes);
        QList<int> before(c.readPanes, 0);
        before[0] = 250;
        before[1] = 100;
        s->setSizes(before);
        // The requested sizes do not add up to the width, so the splitter spreads them over the
        // room it has. What it made of them is the state to compare with later.
        before = s->sizes();
        // If the starting sizes were equal to the written ones, a load that does nothing would
        // pass. Only the first three are compared, as one case has a fourth pane.
        ASSERT_NE(before.mid(0, 3), written);
        QZOVSettings::exchangeSplitter(key, s.get(), false);
        EXPECT_EQ(s->sizes(), c.restored ? written : before);
    }
}

// Unlike the number widgets, this record keeps its current value when the stored text is no usable
// number: "on" leaves 1 and not 0. The last case is 2^32, whose lower 32 bits are all zero, so a
// number cut to size would give 0 where 1 is expected.
TEST_F(SettingsStore, FileSettingsExchangeTheFlagsWord)
{
    struct Case {
        const char *name;
        QVariant stored; // invalid: the key is absent
        int current;
        int expected;
    };
    const Case cases[] = {
        {"absent keeps the default", QVariant(), 0, 0},
        {"absent keeps the current word", QVariant(), 5, 5},
        {"subroutinize", 1, 0, 1},
        {"digits", QStringLiteral("6"), 1, 6},
        {"not a number keeps the current word", QStringLiteral("on"), 1, 1},
        {"beyond 32 bits keeps the current word", QStringLiteral("4294967296"), 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVSettings::clear();
        if (c.stored.isValid())
            QZOVSettings::setValue(QStringLiteral("/file/flags"), c.stored);
        reopen();
        QZOVFileSettings settings;
        settings.setFlags(c.current);
        QZOVSettings::exchange(QStringLiteral("/file"), settings, false);
        EXPECT_EQ(settings.flags(), c.expected);
    }

    QZOVFileSettings settings;
    EXPECT_EQ(settings.flags(), 0);
    // The result of setFlags says whether the word changed: 0 over 0 is no change, setting the bit
    // is one, and setting it again is none.
    EXPECT_FALSE(settings.setFlags(0));
    EXPECT_TRUE(settings.setFlags(QZOVFileSettings::SubroutinizeCff));
    EXPECT_FALSE(settings.setFlags(QZOVFileSettings::SubroutinizeCff));
    QZOVSettings::exchange(QStringLiteral("/file"), settings, true);
    reopen();
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/file/flags")).toInt(), 1);
    QZOVFileSettings loaded;
    QZOVSettings::exchange(QStringLiteral("/file"), loaded, false);
    EXPECT_EQ(loaded, settings);
}

// Tolerance and length grow with the body size. For 1000 they are 1000 * 10 / 15000, about 0.67,
// and 1000 * 500 / 15000, about 33.3; for 2048 they are about 1.37 and 68.3. Flags and reference
// codes are the same for both sizes.
TEST(AutohintSettings, DefaultsFollowTheBodySize)
{
    const int32_t codes[QZOVAutohintSettings::ReferenceCount] = {0, 0x4F, 0, 0, 0x78, 0x6F,
                                                                  0x48, 0x4F, 0x35, 0x30, 0x70};
    for (double body : {1000.0, 2048.0}) {
        SCOPED_TRACE(body);
        QZOVAutohintSettings s(body);
        EXPECT_EQ(s.flags(), QZOVAutohintSettings::StraightStems | QZOVAutohintSettings::CurveStems);
        EXPECT_EQ(s.flags(), 3);
        EXPECT_DOUBLE_EQ(s.bodySize(), body);
        EXPECT_DOUBLE_EQ(s.stemTolerance(), body * 10 / 15000);
        EXPECT_DOUBLE_EQ(s.stemLength(), body * 500 / 15000);
        for (int i = 0; i < QZOVAutohintSettings::ReferenceCount; ++i) {
            EXPECT_EQ(s.referenceCodes()[i], codes[i]) << i;
            // The glyph of a slot starts at -1 whether or not the slot has a code.
            EXPECT_EQ(s.referenceGlyphs()[i], -1) << i;
        }
    }

    // A body size of 0 keeps the current one and scales from it.
    QZOVAutohintSettings s(1000.0);
    s.setBodySize(2000.0);
    s.setFlags(0x1F);
    // The size stays at 2000, the tolerance is computed from it as 2000 * 10 / 15000, about 1.33,
    // and the flags go from 0x1F back to 3.
    s.setDefaults(0.0);
    EXPECT_DOUBLE_EQ(s.bodySize(), 2000.0);
    EXPECT_DOUBLE_EQ(s.stemTolerance(), 2000.0 * 10 / 15000);
    EXPECT_EQ(s.flags(), 3);
    // A new record has no earlier size to keep, so here the 0 remains.
    EXPECT_DOUBLE_EQ(QZOVAutohintSettings(0.0).bodySize(), 0.0);
}

// The setters return whether the record has changed: a value that is already there gives false, a
// new one gives true.
TEST(AutohintSettings, SettersReportChanges)
{
    QZOVAutohintSettings s(1000.0);
    EXPECT_FALSE(s.setFlags(3));
    EXPECT_TRUE(s.setFlags(0x13));
    EXPECT_FALSE(s.setBodySize(1000.0));
    EXPECT_TRUE(s.setBodySize(2048.0));
    EXPECT_FALSE(s.setStemLength(s.stemLength()));
    EXPECT_TRUE(s.setStemLength(40.0));
    EXPECT_TRUE(s.setStemTolerance(1.0));

    int32_t codes[QZOVAutohintSettings::ReferenceCount];
    // Works on a copy of the eleven codes. The same contents in another array are no change, while
    // one different slot is enough to make one.
    std::copy(s.referenceCodes(), s.referenceCodes() + QZOVAutohintSettings::ReferenceCount, codes);
    EXPECT_FALSE(s.setReferenceCodes(codes));
    codes[10] = 0x79;
    EXPECT_TRUE(s.setReferenceCodes(codes));
    EXPECT_EQ(s.referenceCodes()[10], 0x79);
    int32_t glyphs[QZOVAutohintSettings::ReferenceCount];
    std::fill(glyphs, glyphs + QZOVAutohintSettings::ReferenceCount, -1);
    EXPECT_FALSE(s.setReferenceGlyphs(glyphs));
    glyphs[0] = 3;
    EXPECT_TRUE(s.setReferenceGlyphs(glyphs));
    // Null is accepted and changes nothing, so slot 0 still has the 3 set before.
    EXPECT_FALSE(s.setReferenceGlyphs(nullptr));
    EXPECT_EQ(s.referenceGlyphs()[0], 3);
}

// The keys are the prefix, the group /autohint and a short name; codes and glyphs add their slot
// number, 0 to 10. The number has no leading zero, so there is a key unc1 but none called unc01.
TEST_F(SettingsStore, AutohintSettingsAreStoredUnderTheirKeys)
{
    const QString prefix = QStringLiteral("/tool/gedt/func");
    QZOVAutohintSettings s(1000.0);
    QZOVSettings::exchange(prefix, s, true);
    reopen();

    struct Case {
        const char *key;
        QVariant expected;
    };
    const Case cases[] = {
        {"/autohint/flags", 3},
        {"/autohint/bodysize", 1000.0},
        {"/autohint/stemtol", 1000.0 * 10 / 15000},
        {"/autohint/stemlen", 1000.0 * 500 / 15000},
        {"/autohint/unc0", 0},    {"/autohint/gid0", -1},  {"/autohint/unc1", 0x4F},
        {"/autohint/gid1", -1},   {"/autohint/unc2", 0},   {"/autohint/unc3", 0},
        {"/autohint/unc4", 0x78}, {"/autohint/unc5", 0x6F}, {"/autohint/unc6", 0x48},
        {"/autohint/unc7", 0x4F}, {"/autohint/unc8", 0x35}, {"/autohint/unc9", 0x30},
        {"/autohint/unc10", 0x70}, {"/autohint/gid10", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = prefix + QLatin1String(c.key);
        ASSERT_TRUE(QZOVSettings::contains(key));
        // The values are text after the reopen, so each is converted to the type of its expected
        // value first.
        EXPECT_EQ(convertTo(QZOVSettings::value(key), c.expected.typeId()), c.expected);
    }
    EXPECT_FALSE(QZOVSettings::contains(prefix + QLatin1String("/autohint/unc11")));
    EXPECT_FALSE(QZOVSettings::contains(prefix + QLatin1String("/autohint/unc01")));
    // Lists the keys that are really in the file, so one that no case above names would be noticed
    // as well. The count is four single values and two for each of the eleven slots, 4 + 2 * 11 =
    // 26.
    QSettings raw;
    raw.beginGroup(QStringLiteral("tool/gedt/func/autohint"));
    EXPECT_EQ(raw.childKeys().size(), 4 + 2 * QZOVAutohintSettings::ReferenceCount);
}

// Sends a complete record through the file twice, the second time with the AutohintOnSave bit,
// 0x10, removed. The flag words cover that bit alone, with others, and absent, as the remaining
// bits have to survive in each combination.
TEST_F(SettingsStore, AutohintSettingsRoundTripWithTheSaveFlagSetOrCleared)
{
    const QString prefix = QStringLiteral("/tool/gedt/func");
    for (int32_t flags : {0x13, 0x03, 0x1F, 0x10, 0x00}) {
        SCOPED_TRACE(flags);
        QZOVSettings::clear();
        QZOVAutohintSettings s(1000.0);
        s.setFlags(flags);
        s.setBodySize(2048.0);
        s.setStemTolerance(1.5);
        // 40.0 / 3 has no finite decimal form, so it shows how well a fraction survives being
        // written as text.
        s.setStemLength(40.0 / 3);
        int32_t codes[QZOVAutohintSettings::ReferenceCount];
        int32_t glyphs[QZOVAutohintSettings::ReferenceCount];
        for (int i = 0; i < QZOVAutohintSettings::ReferenceCount; ++i) {
            // All slots get different values, codes 0x41 to 0x4B and glyphs 100 to 110, so that
            // slots stored in the wrong order would be noticed.
            codes[i] = 0x41 + i;
            glyphs[i] = 100 + i;
        }
        s.setReferenceCodes(codes);
        s.setReferenceGlyphs(glyphs);
        QZOVSettings::exchange(prefix, s, true);
        reopen();

        QZOVAutohintSettings loaded(1000.0);
        QZOVSettings::exchange(prefix, loaded, false);
        EXPECT_EQ(loaded, s);
        EXPECT_EQ(loaded.flags(), flags);

        // What every start does: clear the save flag and write the record back.
        loaded.setFlags(loaded.flags() & ~QZOVAutohintSettings::AutohintOnSave);
        QZOVSettings::exchange(prefix, loaded, true);
        reopen();
        QZOVAutohintSettings next(1000.0);
        QZOVSettings::exchange(prefix, next, false);
        // Only the save bit may be gone: 0x13 becomes 0x03, 0x1F becomes 0x0F, 0x10 becomes 0, and
        // 0x03 stays as it is. The two checks below look at fields that were loaded and written
        // back untouched.
        EXPECT_EQ(next.flags(), flags & ~0x10);
        EXPECT_DOUBLE_EQ(next.bodySize(), 2048.0);
        EXPECT_EQ(next.referenceGlyphs()[10], 110);
    }
}

// Loading goes field by field. A field without a key, or with text like "abc" that is no number,
// keeps what the record held before the load, which need not be the default.
TEST_F(SettingsStore, AutohintSettingsKeepAbsentFieldsAndConvertStoredText)
{
    const QString prefix = QStringLiteral("/tool/gedt/func");
    // Flags and stem length differ from the defaults, so a load that reset the record instead of
    // leaving it alone would be caught. Each call returns a fresh record, which lets the expected
    // one be changed freely.
    auto custom = [] {
        QZOVAutohintSettings s(2048.0);
        s.setFlags(0x7);
        s.setStemLength(50.0);
        return s;
    };
    QZOVAutohintSettings untouched = custom();
    QZOVSettings::exchange(prefix, untouched, false);
    EXPECT_EQ(untouched, custom());

    // Each stored text changes its own field only, converted by QVariant.
    struct Case {
        const char *key;
        QVariant stored;
        // Makes on a second record the change that the load should have made; null if the stored
        // value must change nothing.
        std::function<void(QZOVAutohintSettings &)> expect;
    };
    const Case cases[] = {
        {"/autohint/bodysize", QStringLiteral("1000"),
         [](QZOVAutohintSettings &s) { s.setBodySize(1000.0); }},
        // No number: the field keeps its value.
        {"/autohint/stemtol", QStringLiteral("abc"), nullptr},
        {"/autohint/flags", QStringLiteral("17"), [](QZOVAutohintSettings &s) { s.setFlags(17); }},
        {"/autohint/unc1", QStringLiteral("0x4F"), nullptr},
        {"/autohint/gid10", 42.0,
         [](QZOVAutohintSettings &s) {
             // The setter takes all slots at once, so the other ten are given the -1 they already
             // have. The 42 was stored as a double and has to arrive as a whole number.
             int32_t glyphs[QZOVAutohintSettings::ReferenceCount];
             std::fill(glyphs, glyphs + QZOVAutohintSettings::ReferenceCount, -1);
             glyphs[10] = 42;
             s.setReferenceGlyphs(glyphs);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        QZOVSettings::clear();
        QZOVSettings::setValue(prefix + QLatin1String(c.key), c.stored);
        reopen();
        QZOVAutohintSettings s = custom();
        QZOVSettings::exchange(prefix, s, false);
        QZOVAutohintSettings expected = custom();
        if (c.expect)
            c.expect(expected);
        EXPECT_EQ(s, expected);
        // Checks the cases as well: the record must differ from its starting state exactly when a
        // case names a change, so a stored value equal to the old one cannot pass as loaded.
        EXPECT_EQ(s != custom(), bool(c.expect));
    }
}
