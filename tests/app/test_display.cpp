/*
 * Tests a display base that exchanges widget values with the stored settings, and the helper
 * functions that set up sliders and combo boxes, raise windows and show a dock. A recording
 * subclass notes the direction of each exchange and whether the window was visible at that moment,
 * so the tests can check order and count as well as values. The window tests depend on real
 * activation: losing it writes the settings, regaining it exchanges nothing. The helpers are run
 * through tables of cases and are also called with null widgets.
 */
#include "appfixture.h"
#include "qzovdisplay.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

struct DisplayFixture : WidgetTest {
};

// Records every exchange and stores a spin box value under its own key.
class RecordingDisplay : public QZOVDisplay
{
public:
    // The spin box is a child of the display, so Qt deletes it together with the display.
    RecordingDisplay(const QString &key, bool passOn, QWidget *parent = nullptr)
        : QZOVDisplay(parent), key(key), passOn(passOn), spin(new QSpinBox(this))
    {
        // A QSpinBox stops at 99 by default, which would clamp the 321 that the activation test
        // reads back.
        spin->setRange(0, 1000);
    }
    void exchangeSettings(bool write) override
    {
        // Logged before any value moves, so entry n of calls and entry n of visibleAtExchange
        // describe the same exchange. True stands for a write, false for a read.
        calls.append(write);
        visibleAtExchange.append(isVisible());
        QZOVSettings::exchange(key, spin, write);
        // The base class carries the exchange on to displays nested below this one. Without the
        // call they are reached only through an outer display that passes on.
        if (passOn)
            QZOVDisplay::exchangeSettings(write);
    }
    QString key;
    bool passOn;
    QSpinBox *spin;
    QList<bool> calls;
    QList<bool> visibleAtExchange;
};

// A fatal assertion returns from this helper only, so the calling test goes on after a failure
// here.
void makeActive(QWidget *w)
{
    // This only requests activation. The wait below runs the event loop until the window system
    // has granted it.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

} // namespace

TEST_F(DisplayFixture, ActivateReadsWhileHiddenThenShowsActiveAndRestored)
{
    struct Case {
        const char *name;
        bool minimise;
        bool showFirst;
    };
    const Case cases[] = {
        {"hidden", false, false},
        {"minimised", true, true},
        {"shown", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The spin box starts at 0, so finding 321 in it later shows that activate() read the
        // store.
        QZOVSettings::setValue(QStringLiteral("/test/display"), 321);
        RecordingDisplay display(QStringLiteral("/test/display"), false);
        if (c.showFirst)
            display.show();
        if (c.minimise)
            display.showMinimized();
        // Showing or minimising may have caused exchanges already. Only those made by activate()
        // are of interest.
        display.calls.clear();
        display.visibleAtExchange.clear();

        display.activate();
        ASSERT_FALSE(display.calls.isEmpty());
        EXPECT_FALSE(display.calls.first()) << "activate reads";
        // This holds for the case "shown" too, so a visible window has to be hidden before its
        // settings are read.
        EXPECT_FALSE(display.visibleAtExchange.first()) << "settings are applied while hidden";
        EXPECT_EQ(display.spin->value(), 321);
        EXPECT_TRUE(display.isVisible());
        EXPECT_FALSE(display.isMinimized());
        EXPECT_TRUE(QTest::qWaitForWindowActive(&display));
    }
}

TEST_F(DisplayFixture, LeavingTheWindowWritesOnceComingBackWritesNothing)
{
    RecordingDisplay display(QStringLiteral("/test/leave"), false);
    QWidget other;
    display.show();
    other.show();
    makeActive(&display);
    display.spin->setValue(77);
    // Drops whatever showing and activating logged, so the list holds just what leaving the window
    // causes.
    display.calls.clear();

    makeActive(&other);
    EXPECT_EQ(display.calls, QList<bool>{true});
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/test/leave")).toInt(), 77);

    display.calls.clear();
    // An empty list after this rules out a read as well as a write: the spin box is not reloaded
    // on return.
    makeActive(&display);
    EXPECT_TRUE(display.calls.isEmpty());
}

TEST_F(DisplayFixture, ExchangeReachesNestedDisplaysAtEveryDepth)
{
    // outer passes on; middle (inside a plain container) passes on too;
    // inner is reached by both and so twice per exchange.
    RecordingDisplay outer(QStringLiteral("/test/outer"), true);
    // The container is no display itself, so the exchange has to look through it to find middle
    // and sibling.
    QWidget *container = new QWidget(&outer);
    auto *middle = new RecordingDisplay(QStringLiteral("/test/middle"), true, container);
    auto *inner = new RecordingDisplay(QStringLiteral("/test/inner"), false, middle);
    // A display that does not pass on hides nothing from the outer one.
    auto *sibling = new RecordingDisplay(QStringLiteral("/test/sibling"), false, container);

    middle->spin->setValue(5);
    inner->spin->setValue(9);
    sibling->spin->setValue(11);
    outer.writeSettings();
    EXPECT_EQ(outer.calls.size(), 1);
    EXPECT_EQ(middle->calls.size(), 1);
    EXPECT_EQ(inner->calls.size(), 2);
    EXPECT_EQ(sibling->calls.size(), 1);

    // Set to zero so that the values found after reading can only come from the store.
    inner->spin->setValue(0);
    middle->spin->setValue(0);
    sibling->spin->setValue(0);
    outer.readSettings();
    // The log was not cleared in between: two writes from writeSettings(), then two reads from
    // readSettings().
    EXPECT_EQ(inner->calls, (QList<bool>{true, true, false, false}));
    EXPECT_EQ(middle->spin->value(), 5);
    EXPECT_EQ(inner->spin->value(), 9);
    EXPECT_EQ(sibling->spin->value(), 11);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/test/inner")).toInt(), 9);
}

TEST_F(DisplayFixture, BaseDisplayHasNoDirectionAndStoresNothing)
{
    QZOVDisplay display;
    QSignalSpy spy(&display, &QZOVDisplay::directionChanged);
    display.setDirection(QZOV::RightToLeft);
    EXPECT_EQ(display.direction(), QZOV::NoDirection);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(display.displayName(), QStringLiteral("Display"));
    display.writeSettings();
    QSettings store;
    EXPECT_TRUE(store.allKeys().isEmpty());
}

TEST_F(DisplayFixture, SetupIndexSlider)
{
    // The maximum is the last index, count - 1, but not below 0: a count of 5 gives 4, and -3
    // gives 0. The slider is enabled only from two entries up, when there is something to choose.
    struct Case {
        int count;
        int maximum;
        bool enabled;
    };
    const Case cases[] = {{-3, 0, false}, {0, 0, false}, {1, 0, false}, {2, 1, true}, {5, 4, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        QSlider slider;
        // Range, value and enabled state all start out different from what each case expects, so
        // the helper has to change every one of them.
        slider.setRange(0, 10);
        slider.setValue(3);
        slider.setEnabled(!c.enabled);
        // The spies are attached after the setup above, so a count of 0 means that the helper
        // itself changed range and value silently.
        QSignalSpy values(&slider, &QAbstractSlider::valueChanged);
        QSignalSpy ranges(&slider, &QAbstractSlider::rangeChanged);
        setupIndexSlider(&slider, c.count);
        EXPECT_EQ(slider.minimum(), 0);
        EXPECT_EQ(slider.maximum(), c.maximum);
        EXPECT_EQ(slider.value(), 0);
        EXPECT_EQ(slider.isEnabled(), c.enabled);
        EXPECT_EQ(values.count(), 0);
        EXPECT_EQ(ranges.count(), 0);
    }
    setupIndexSlider(nullptr, 5);
}

TEST_F(DisplayFixture, SelectComboText)
{
    struct Case {
        const char *text;
        int fallback;
        int index;
        bool found;
    };
    // Items a b a c; index 1 is current before each case.
    const Case cases[] = {
        {"a", 3, 2, true},   // the last of equal items
        {"c", 0, 3, true},
        {"", 3, 3, false},   // empty text: fallback
        {"zz", 0, 0, false},
        {"zz", 4, 1, false}, // fallback out of range: unchanged
        {"zz", -1, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.fallback);
        QComboBox combo;
        combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")});
        // No matching or valid fallback case ends at index 1, so an unchanged selection can be
        // told from a chosen one.
        combo.setCurrentIndex(1);
        EXPECT_EQ(selectComboText(&combo, QString::fromLatin1(c.text), c.fallback), c.found);
        EXPECT_EQ(combo.currentIndex(), c.index);
    }
    EXPECT_FALSE(selectComboText(nullptr, QStringLiteral("a"), 0));
}

TEST_F(DisplayFixture, DirectionComboRoundTrip)
{
    struct Case {
        QZOV::WritingDirection direction;
        int index;
    };
    const Case cases[] = {
        {QZOV::LeftToRight, 0}, {QZOV::RightToLeft, 1}, {QZOV::TopToBottom, 2}, {QZOV::NoDirection, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.direction));
        QComboBox combo;
        // An entry left from before must be cleared: with it the count would be 4, not 3.
        combo.addItem(QStringLiteral("stale"));
        QSignalSpy spy(&combo, &QComboBox::currentIndexChanged);
        fillDirectionCombo(&combo, c.direction);
        EXPECT_EQ(spy.count(), 0);
        ASSERT_EQ(combo.count(), 3);
        EXPECT_EQ(combo.itemText(0), QStringLiteral("left to right"));
        EXPECT_EQ(combo.itemText(1), QStringLiteral("right to left"));
        EXPECT_EQ(combo.itemText(2), QStringLiteral("top to bottom"));
        // The entries carry no data, so the index alone encodes the direction, with -1 for
        // NoDirection.
        EXPECT_FALSE(combo.itemData(0).isValid());
        EXPECT_EQ(combo.currentIndex(), c.index);
        EXPECT_EQ(directionFromIndex(combo.currentIndex()), c.direction);
    }
    EXPECT_EQ(directionFromIndex(3), QZOV::NoDirection);
    fillDirectionCombo(nullptr, QZOV::LeftToRight);
}

TEST_F(DisplayFixture, ShowAndRaiseAndOwnerWindow)
{
    QWidget window;
    window.showMinimized();
    showAndRaise(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    showAndRaise(nullptr);

    QWidget top;
    QDockWidget *dock = new QDockWidget(&top);
    // Only a child of the dock, not installed with setWidget(), so the dock has to be found
    // through the parents.
    QWidget *docked = new QWidget(dock);
    QWidget *plain = new QWidget(&top);
    dock->hide();
    top.show();
    EXPECT_FALSE(raiseOwnerWindow(plain));
    EXPECT_FALSE(dock->isVisible());
    EXPECT_TRUE(raiseOwnerWindow(docked));
    EXPECT_TRUE(dock->isVisible());
    EXPECT_FALSE(raiseOwnerWindow(nullptr));
}
