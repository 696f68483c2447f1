/*
 * Tests the glyph editor's preferences as plain records, as a cached object that signals changes,
 * and as a page of edit fields. The store is the state they share: exchange writes a record with
 * true and reads it with false. Tests often write, reopen the store and read into a new record, so
 * that values have to pass through the store. Bad input is handled differently by source: a bad
 * stored value reads as the default, while bad text on the page leaves the record's value alone.
 */
#include "nodefixtures.h"
#include "qzovfflineedit.h"
#include "qzovglypheditoruisettings.h"
#include "qzovglypheditoruisettingssetup.h"
#include "qzovsettings.h"
#include "settingspagefixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QString>
#include <functional>

namespace {

// Key prefixes handed to exchange. The interface record puts its keys directly below its prefix,
// while the outline record adds a "/targetoutline" level of its own.
const QString kUi = QStringLiteral("/tool/gedt/ui");
const QString kFunc = QStringLiteral("/tool/gedt/func");

using GlyphEditorUiStore = SettingsStore;
using GlyphEditorUiPage = SettingsPage;

// Builds a record in one expression for comparisons and tables. The setters' results are dropped,
// since false only means that the value was already there.
QZOVGlyphEditorUiSettings uiRecord(int snap, int zoom)
{
    QZOVGlyphEditorUiSettings s;
    s.setPointSnapDistance(snap);
    s.setZoomRate(zoom);
    return s;
}

// The default record equals targetRecord(12, 1000, 15.0f, 2), so a table row can change one
// argument and keep the others at their defaults.
QZOVTargetOutlineSettings targetRecord(int format, int grid, float tolerance, int showFlags)
{
    QZOVTargetOutlineSettings s;
    s.setFormat(format);
    s.setGrid(grid);
    s.setTolerance(tolerance);
    s.setShowFlags(showFlags);
    return s;
}

// A setter returns true only when the value differs from the one held: with a snap distance of 5,
// setting 5 gives false and setting 8 gives true.
TEST(GlyphEditorUiSettings, DefaultsAndSettersReportChanges)
{
    QZOVGlyphEditorUiSettings ui;
    EXPECT_EQ(ui.pointSnapDistance(), 5);
    EXPECT_EQ(ui.zoomRate(), 200);
    EXPECT_FALSE(ui.setPointSnapDistance(5));
    EXPECT_TRUE(ui.setPointSnapDistance(8));
    EXPECT_FALSE(ui.setZoomRate(200));
    EXPECT_TRUE(ui.setZoomRate(150));
    EXPECT_EQ(ui, uiRecord(8, 150));
    EXPECT_NE(ui, QZOVGlyphEditorUiSettings());

    QZOVTargetOutlineSettings target;
    EXPECT_EQ(target, targetRecord(12, 1000, 15.0f, 2));
    EXPECT_EQ(target.format(), 12);
    EXPECT_EQ(target.grid(), 1000);
    EXPECT_EQ(target.tolerance(), 15.0f);
    EXPECT_EQ(target.showFlags(), 2);
    // 15.0 and 15.5 are exact in binary floating point, so comparing them without a tolerance is
    // reliable.
    EXPECT_FALSE(target.setTolerance(15.0f));
    EXPECT_TRUE(target.setTolerance(15.5f));
    EXPECT_FALSE(target.setFormat(12));
    EXPECT_TRUE(target.setFormat(19));
    EXPECT_TRUE(target.setGrid(2048));
    EXPECT_TRUE(target.setShowFlags(3));
    EXPECT_EQ(target, targetRecord(19, 2048, 15.5f, 3));
}

TEST_F(GlyphEditorUiStore, RecordsRoundTripUnderTheirKeys)
{
    // None of the values written here is a default, so a read that silently did nothing would fail
    // the comparisons below.
    QZOVGlyphEditorUiSettings ui = uiRecord(9, 125);
    ui.exchange(kUi, true);
    QZOVTargetOutlineSettings target = targetRecord(17, 4096, 2.5f, 1);
    target.exchange(kFunc, true);
    reopen();

    // The keys are read directly because they are the stored format: renaming one would leave
    // preferences already saved under the old name unread.
    EXPECT_EQ(QZOVSettings::value(kUi + QLatin1String("/PDTolLow")).toInt(), 9);
    EXPECT_EQ(QZOVSettings::value(kUi + QLatin1String("/ZoomRate")).toInt(), 125);
    EXPECT_EQ(QZOVSettings::value(kFunc + QLatin1String("/targetoutline/format")).toInt(), 17);
    EXPECT_EQ(QZOVSettings::value(kFunc + QLatin1String("/targetoutline/grid")).toInt(), 4096);
    EXPECT_DOUBLE_EQ(QZOVSettings::value(kFunc + QLatin1String("/targetoutline/tolerance")).toDouble(), 2.5);
    EXPECT_EQ(QZOVSettings::value(kFunc + QLatin1String("/targetoutline/showflags")).toInt(), 1);

    QZOVGlyphEditorUiSettings uiLoaded;
    uiLoaded.exchange(kUi, false);
    EXPECT_EQ(uiLoaded, ui);
    QZOVTargetOutlineSettings targetLoaded;
    targetLoaded.exchange(kFunc, false);
    EXPECT_EQ(targetLoaded, target);

    // An empty store keeps what the records hold.
    QZOVSettings::clear();
    // 3 and 300 are not the defaults, so keeping the record's values can be told apart from
    // resetting them.
    QZOVGlyphEditorUiSettings keep = uiRecord(3, 300);
    keep.exchange(kUi, false);
    EXPECT_EQ(keep, uiRecord(3, 300));
    QZOVTargetOutlineSettings keepTarget = targetRecord(13, 10, 1.0f, 0);
    keepTarget.exchange(kFunc, false);
    EXPECT_EQ(keepTarget, targetRecord(13, 10, 1.0f, 0));
}

// Neither a negative snap distance nor a zoom step that stands still or
// runs backwards reaches a view; nor a grid of 0 the conversion.
TEST_F(GlyphEditorUiStore, StoredValuesOutsideTheirRangeReadAsTheDefault)
{
    // Only one key is stored for a case, so the other value has to come out as its default.
    struct UiCase {
        const char *key;
        const char *stored;
        int snap, zoom;
    };
    // Tries both sides of the limits. A snap distance of 0 or 100 is taken and -1 or 101 is not; a
    // zoom rate of 101 or 1000 is taken and 100 or 1001 is not. "2.5" is refused as no integer
    // rather than rounded.
    const UiCase uiCases[] = {
        {"/PDTolLow", "-1", 5, 200},   {"/PDTolLow", "0", 0, 200},     {"/PDTolLow", "100", 100, 200},
        {"/PDTolLow", "101", 5, 200},  {"/PDTolLow", "abc", 5, 200},   {"/PDTolLow", "2.5", 5, 200},
        {"/ZoomRate", "0", 5, 200},    {"/ZoomRate", "-200", 5, 200},  {"/ZoomRate", "100", 5, 200},
        {"/ZoomRate", "101", 5, 101},  {"/ZoomRate", "1000", 5, 1000}, {"/ZoomRate", "1001", 5, 200},
        {"/ZoomRate", "", 5, 200},
    };
    for (const UiCase &c : uiCases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        // Without clearing, the key of an earlier case would still be stored and affect the next
        // one.
        QZOVSettings::clear();
        // Stored as text, so that values no integer setter could take, such as "abc", can be
        // planted.
        QZOVSettings::setValue(kUi + QLatin1String(c.key), QString::fromLatin1(c.stored));
        reopen();
        QZOVGlyphEditorUiSettings s;
        s.exchange(kUi, false);
        EXPECT_EQ(s, uiRecord(c.snap, c.zoom));
    }

    struct TargetCase {
        const char *key;
        const char *stored;
        QZOVTargetOutlineSettings expected;
    };
    // The grid needs at least 1. "nan" deserves its own row because comparisons such as less-than
    // are false for it, so a plain test for negative values would let it through.
    const TargetCase targetCases[] = {
        {"/targetoutline/grid", "0", targetRecord(12, 1000, 15.0f, 2)},
        {"/targetoutline/grid", "-5", targetRecord(12, 1000, 15.0f, 2)},
        {"/targetoutline/grid", "1", targetRecord(12, 1, 15.0f, 2)},
        {"/targetoutline/tolerance", "nan", targetRecord(12, 1000, 15.0f, 2)},
        {"/targetoutline/tolerance", "-1", targetRecord(12, 1000, 15.0f, 2)},
        {"/targetoutline/tolerance", "0.25", targetRecord(12, 1000, 0.25f, 2)},
        {"/targetoutline/format", "x", targetRecord(12, 1000, 15.0f, 2)},
        // Formats outside 12 to 19 draw nothing, which is no fault.
        {"/targetoutline/format", "99", targetRecord(99, 1000, 15.0f, 2)},
        {"/targetoutline/showflags", "1.5", targetRecord(12, 1000, 15.0f, 2)},
    };
    for (const TargetCase &c : targetCases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        QZOVSettings::clear();
        QZOVSettings::setValue(kFunc + QLatin1String(c.key), QString::fromLatin1(c.stored));
        reopen();
        QZOVTargetOutlineSettings s;
        s.exchange(kFunc, false);
        EXPECT_EQ(s, c.expected);
    }
}

TEST_F(GlyphEditorUiPage, FailingWritesAreReported)
{
    // From here on writes to the store fail, which both cases below rely on.
    blockStore();
    struct Case {
        const char *name;
        // The write is kept as a function so that it runs only once the output capture is in
        // place.
        std::function<void()> write;
        const char *key;
    };
    const Case cases[] = {
        {"ui", [] { QZOVGlyphEditorUiSettings().exchange(kUi, true); }, "/tool/gedt/ui"},
        {"target", [] { QZOVTargetOutlineSettings().exchange(kFunc, true); }, "/tool/gedt/func/targetoutline"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StdoutCapture out;
        c.write();
        const std::string text = out.take();
        // With a start position of 0, rfind can match only at the beginning, so the output has to
        // start with the error tag.
        EXPECT_EQ(text.rfind("[ERROR] ", 0), 0u) << text;
        EXPECT_NE(text.find(c.key), std::string::npos) << text;
    }
}

TEST_F(GlyphEditorUiStore, ObjectLoadsOnFirstUseAndSignalsOnlyChanges)
{
    QZOVGlyphEditorUiSettingsObject object;
    QSignalSpy changed(&object, &QZOVGlyphEditorUiSettingsObject::prefsChanged);
    // An empty store: what the glyph editor sees.
    EXPECT_EQ(object.settings(), uiRecord(5, 200));
    // The shared instance is only checked for being the same on each call; the rest of the test
    // uses its own object, which starts unloaded.
    EXPECT_EQ(QZOVGlyphEditorUiSettingsObject::instance(), QZOVGlyphEditorUiSettingsObject::instance());

    // The cache holds until checkPrefs rereads.
    uiRecord(7, 150).exchange(kUi, true);
    // The store already holds 7 and 150, but the object still answers from its cache.
    EXPECT_EQ(object.settings(), uiRecord(5, 200));

    struct Step {
        QZOVGlyphEditorUiSettings stored;
        int emits;
        QZOVGlyphEditorUiSettings seen;
    };
    // The order matters, as each step is compared with what the previous one left. The first finds
    // 7/150 against a cached 5/200 and signals; the second finds the same again and stays silent.
    // The last is silent too, because the rejected values before it already read as 5/200.
    const Step steps[] = {
        {uiRecord(7, 150), 1, uiRecord(7, 150)},
        {uiRecord(7, 150), 0, uiRecord(7, 150)},
        {uiRecord(7, 250), 1, uiRecord(7, 250)},
        // Out of range: reads as the default, which is a change.
        {uiRecord(-3, 0), 1, uiRecord(5, 200)},
        {uiRecord(5, 200), 0, uiRecord(5, 200)},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.stored.pointSnapDistance() << "/" << s.stored.zoomRate());
        // Resets the spy so that the count belongs to this step alone.
        changed.clear();
        // The step is const, but exchange also serves for reading and so can modify its record; a
        // temporary copy is written instead.
        QZOVGlyphEditorUiSettings(s.stored).exchange(kUi, true);
        object.checkPrefs();
        EXPECT_EQ(changed.count(), s.emits);
        EXPECT_EQ(object.settings(), s.seen);
    }

    // A first checkPrefs on an unloaded object that finds the defaults.
    QZOVSettings::clear();
    // Nothing has asked this object for its settings, so checkPrefs does the first load itself.
    // Finding the defaults there must not count as a change.
    QZOVGlyphEditorUiSettingsObject fresh;
    QSignalSpy freshChanged(&fresh, &QZOVGlyphEditorUiSettingsObject::prefsChanged);
    fresh.checkPrefs();
    EXPECT_EQ(freshChanged.count(), 0);
}

TEST_F(GlyphEditorUiPage, ShowsAndEditsTheRecord)
{
    QZOVGlyphEditorUiSettingsSetup page;
    EXPECT_EQ(page.objectName(), QStringLiteral("QZOVUiSettingsSetup"));
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(page.m_pd_group->title(), QStringLiteral("Mouse Options"));
    EXPECT_EQ(page.m_pdtollow_label->text(), QStringLiteral("Point Snap Distance [pixel]:"));
    EXPECT_EQ(page.m_zoomrate_label->text(), QStringLiteral("Zoom Rate Up/Down [%]:"));
    for (QZOVLineEdit *edit : {page.m_pdtollow_edit, page.m_zoomrate_edit})
        EXPECT_EQ(edit->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    page.load(QZOVGlyphEditorUiSettings());
    EXPECT_EQ(page.m_pdtollow_edit->text(), QStringLiteral("5"));
    EXPECT_EQ(page.m_zoomrate_edit->text(), QStringLiteral("200"));

    // Text that does not parse, or lies outside the range, keeps the value.
    struct Case {
        const char *snap;
        const char *zoom;
        int expectedSnap, expectedZoom;
    };
    // 4294967295 is 2 to the power of 32 minus 1, which does not fit a signed 32-bit integer. It
    // must be refused like any other text outside the range.
    const Case cases[] = {
        {"12", "300", 12, 300}, {"0", "101", 0, 101}, {"100", "1000", 100, 1000},
        {"101", "1001", 7, 150}, {"-1", "0", 7, 150}, {"abc", "", 7, 150},
        {"4294967295", "100", 7, 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.snap << " / " << c.zoom);
        page.m_pdtollow_edit->setText(QLatin1String(c.snap));
        page.m_zoomrate_edit->setText(QLatin1String(c.zoom));
        // Starts from values that are not the defaults, which shows that refused text keeps the
        // record's own value rather than resetting it.
        QZOVGlyphEditorUiSettings s = uiRecord(7, 150);
        page.store(s);
        EXPECT_EQ(s, uiRecord(c.expectedSnap, c.expectedZoom));
    }
}

// The dialog's steps: load from the store, reset to the defaults, apply by
// storing the page into a default record and writing it.
TEST_F(GlyphEditorUiPage, ApplyAndResetAsTheDialogDrivesThePage)
{
    uiRecord(7, 150).exchange(kUi, true);
    QZOVGlyphEditorUiSettingsObject object;
    // Makes the object load before the spy is attached, so later signals can only come from a
    // change against 7/150.
    EXPECT_EQ(object.settings(), uiRecord(7, 150));
    QSignalSpy changed(&object, &QZOVGlyphEditorUiSettingsObject::prefsChanged);

    QZOVGlyphEditorUiSettingsSetup page;
    QZOVGlyphEditorUiSettings loaded;
    loaded.exchange(kUi, false);
    page.load(loaded);
    // The record starts from the defaults and takes its values from the page. After writing,
    // checkPrefs has to be called, since the object does not notice the new values by itself.
    auto apply = [&] {
        QZOVGlyphEditorUiSettings record;
        page.store(record);
        record.exchange(kUi, true);
        object.checkPrefs();
    };
    // The page still shows what was loaded, so the same values are written back and no signal may
    // follow.
    apply();
    EXPECT_EQ(changed.count(), 0);

    // Reset shows the defaults and leaves the store alone until apply.
    page.load(QZOVGlyphEditorUiSettings());
    EXPECT_EQ(page.m_pdtollow_edit->text(), QStringLiteral("5"));
    EXPECT_EQ(page.m_zoomrate_edit->text(), QStringLiteral("200"));
    // Read into a separate record, because the object's cache would show 7/150 even if the store
    // had changed.
    QZOVGlyphEditorUiSettings stored;
    stored.exchange(kUi, false);
    EXPECT_EQ(stored, uiRecord(7, 150));
    apply();
    // The spy was not cleared, so the single signal is that of the second apply, going from 7/150
    // to 5/200.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(object.settings(), QZOVGlyphEditorUiSettings());

    // Through a reopened store as at the next start.
    reopen();
    // A new object has no cache yet, so its values have to come from the reopened store.
    QZOVGlyphEditorUiSettingsObject next;
    EXPECT_EQ(next.settings(), QZOVGlyphEditorUiSettings());
}

} // namespace
