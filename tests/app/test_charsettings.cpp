/*
 * Checks how the look of drawn characters is kept, edited and stored: a record of 32 colours and
 * two flag words, a pair of such records with a current index, and the widgets that edit them.
 * Settings go into the widgets with setSettings() or setProfiles() and come back with
 * getSettings() or getProfiles(), while exchange() writes them to the store when its second
 * argument is true and reads them when it is false. Colours and properties are addressed by plain
 * numbers, so the tables here fix which number owns which colour, mask and key. The store and its
 * path are shared by the whole process, so tests that touch them release or reopen the store
 * before they read back.
 */
#include "appfixture.h"
#include "qzovcharsettings.h"
#include "qzovcharsettingssetup.h"
#include "qzovsettings.h"
#include "settingsfixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <memory>
#include <string>

namespace {

// Adds nothing to its base. The name groups the tests that go through the store and use the base's
// reopen() and m_dir.
class CharStore : public SettingsStore
{
};

// Tests that build widgets belong here and not under a plain TEST, since Qt allows no widget
// before an application object exists.
class CharPage : public WidgetTest
{
};

// Colours are compared as text because QColor's own comparison also looks at the colour model and
// at 16-bit channels. The text holds the four 8-bit values, and a failure prints them readably:
// QColor(1, 2, 3) gives "(1,2,3,255)".
std::string rgba(const QColor &c)
{
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha())
        .toStdString();
}

// Works out independently what the paler scheme should hold. The distance to white shrinks to two
// thirds in integer arithmetic, so 0 gives 255 - 510 / 3 = 85. The result is built from three
// channels and is therefore opaque whatever alpha came in.
QColor pale(const QColor &c)
{
    QColor p = c;
    p.setAlpha(255);
    return QColor(255 - (255 - p.red()) * 2 / 3, 255 - (255 - p.green()) * 2 / 3,
                  255 - (255 - p.blue()) * 2 / 3);
}

// Answers the next colour dialog: a valid colour accepts with it, an
// invalid one cancels.
void answerColorDialog(const QColor &answer)
{
    // The timer fires once an event loop runs, which is the dialog's own loop, because the click
    // that opens it does not return until it closes. The answer must therefore be queued before
    // the click; queued after it, nothing would close the dialog.
    QTimer::singleShot(0, [answer] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QColorDialog *>(w);
            // A dialog that is closed but not yet deleted can still be among the top-level
            // widgets, so hidden ones are passed over.
            if (!dialog || !dialog->isVisible())
                continue;
            if (answer.isValid()) {
                // The colour has to be set first, since accept() takes whatever colour is current
                // at that moment.
                dialog->setCurrentColor(answer);
                dialog->accept();
            } else {
                dialog->reject();
            }
        }
    });
}

} // namespace

TEST(CharSettings, SchemeDefaultsFollowTheTables)
{
    // Scheme 0 colours as the table gives them, with Qt's global colours
    // spelled out.
    const QColor black(0, 0, 0), red(255, 0, 0), darkRed(0x80, 0, 0), green(0, 255, 0), blue(0, 0, 255),
        cyan(0, 255, 255), magenta(255, 0, 255), gray(0xA0, 0xA0, 0xA4), guide(0, 0, 255, 32);
    // The position in this array is the colour number used by color(), setColor() and colorKey().
    // Numbers 21 to 24 are the translucent ones, with alpha 32.
    const QColor scheme0[32] = {black, black,   red,   red,   darkRed, red,   QColor(Qt::red).lighter(150),
                                blue,  red,     blue,  gray,  gray,    red,   green,
                                blue,  gray,    red,   QColor(255, 192, 0), gray, gray,
                                red,   guide,   guide, guide, guide,   red,   green,
                                blue,  magenta, cyan,  QColor(Qt::blue).lighter(150), blue};
    struct Case {
        int scheme;
        int32_t show;
    };
    // Every scheme fills with the nonzero rule, as renderers do.
    const Case cases[] = {{0, 0x820C091}, {7, 0x820C091}, {-1, 0x820C091}, {1, 0xCA64307}, {2, 0x8A600A3}};
    // Schemes 7 and -1 do not exist and must give the values of scheme 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scheme);
        const QZOVCharSettings s(c.scheme);
        EXPECT_EQ(s.showFlags(), c.show);
        EXPECT_EQ(s.guideFlags(), 0);
        for (int n = 0; n < 32; ++n) {
            SCOPED_TRACE(n);
            QColor expected = scheme0[n];
            // Scheme 1 differs from scheme 0 in one colour only: number 1 becomes slightly
            // translucent.
            if (c.scheme == 1 && n == 1)
                expected.setAlpha(196);
            // Scheme 2 is scheme 0 made paler throughout, which also turns the translucent guide
            // colours opaque.
            if (c.scheme == 2)
                expected = pale(expected);
            EXPECT_EQ(rgba(s.color(n)), rgba(expected));
        }
    }
    EXPECT_EQ(QZOVCharSettings(7), QZOVCharSettings(0));
    // Two results written out, so that a mistake shared by pale() and the tested code would still
    // show: colour 21 goes from (0,0,255,32) to (85,85,255,255).
    EXPECT_EQ(rgba(QZOVCharSettings(2).color(21)), "(85,85,255,255)");
    EXPECT_EQ(rgba(QZOVCharSettings(2).color(0)), "(85,85,85,255)");
    // The keys stay fixed by index.
    EXPECT_EQ(QZOVCharSettings::colorKey(0), QStringLiteral("/char/col/default"));
    // The stored values are found by these keys, so renumbering a colour would make existing
    // stores load into the wrong one. An index past the last colour has an empty key.
    EXPECT_EQ(QZOVCharSettings::colorKey(17), QStringLiteral("/char/col/selection"));
    EXPECT_EQ(QZOVCharSettings::colorKey(31), QStringLiteral("/char/col/trgoutline"));
    EXPECT_TRUE(QZOVCharSettings::colorKey(32).isEmpty());
}

TEST(CharSettings, LightenColorMovesEachChannelAThirdTowardsWhite)
{
    // The pairs pin down the rounding of 255 - (255 - in) * 2 / 3. For 128 that is 127 * 2 / 3 =
    // 84, giving 171; for 254 it is 1 * 2 / 3 = 0, giving 255.
    const struct {
        int in, out;
    } cases[] = {{0, 85}, {1, 86}, {128, 171}, {160, 192}, {254, 255}, {255, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        // The other channels cover both ends, with 0 becoming 85 and 255 staying put, and the
        // alpha of 7 must come back as 255.
        const QColor out = QZOVCharSettings::lightenColor(QColor(c.in, 0, 255, 7));
        EXPECT_EQ(rgba(out), rgba(QColor(c.out, 85, 255, 255)));
    }
}

TEST(CharSettings, IndicesOutsideTheColoursAndSettersReportChanges)
{
    // Colour 0 gets a value of its own so that the reads below prove the fallback: an index
    // outside 0 to 31 reads colour 0.
    QZOVCharSettings s(0);
    s.setColor(0, QColor(1, 2, 3));
    EXPECT_EQ(rgba(s.color(32)), "(1,2,3,255)");
    EXPECT_EQ(rgba(s.color(-1)), "(1,2,3,255)");
    const QZOVCharSettings before = s;
    // Reading falls back to colour 0 but writing does not: a bad index is refused and leaves
    // colour 0 alone. The third call is refused for another reason, as colour 2 is red already.
    EXPECT_FALSE(s.setColor(32, Qt::white));
    EXPECT_FALSE(s.setColor(-1, Qt::white));
    EXPECT_FALSE(s.setColor(2, Qt::red));
    EXPECT_EQ(s, before);

    // A difference of one step in alpha alone must count as a change.
    QColor translucent = s.color(2);
    translucent.setAlpha(254);
    EXPECT_TRUE(s.setColor(2, translucent));
    EXPECT_NE(s, before);

    QZOVCharSettings f(0);
    EXPECT_TRUE(f.setFlag(true, 0x2));
    EXPECT_FALSE(f.setFlag(true, 0x2));
    // One call may cover several bits, and it reports a change if at least one of them moves. From
    // 0x820C091 the flags go to 0x820C093 and then, with both low bits cleared, to 0x820C090.
    EXPECT_TRUE(f.setFlag(false, 0x3));
    EXPECT_EQ(f.showFlags(), 0x820C090);
    EXPECT_TRUE(f.setGuideFlag(true, 0x1010));
    // The word already holds 0x1010 from the line before, so setting it again is no change.
    EXPECT_FALSE(f.setGuideFlags(0x1010));
    EXPECT_TRUE(f.setGuideFlag(false, 0x10));
    EXPECT_EQ(f.guideFlags(), 0x1000);
}

TEST(CharProfiles, ConstructionAndIndexValidation)
{
    // The scheme given to the constructor fills both profiles, not just the current one.
    const QZOVCharProfiles two(2);
    EXPECT_EQ(two.count(), 2);
    EXPECT_EQ(two.currentIndex(), 0);
    EXPECT_EQ(two.profile(0), QZOVCharSettings(2));
    EXPECT_EQ(two.profile(1), QZOVCharSettings(2));
    EXPECT_EQ(QZOVCharProfiles().profile(1), QZOVCharSettings(0));

    QZOVCharProfiles p(1);
    // An index out of range means 0. From 0, asking for 5 therefore changes nothing and returns
    // false, while from 1 asking for -3 moves to 0 and returns true.
    EXPECT_FALSE(p.setCurrentIndex(5));
    EXPECT_TRUE(p.setCurrentIndex(1));
    EXPECT_FALSE(p.setCurrentIndex(1));
    EXPECT_TRUE(p.setCurrentIndex(-3));
    EXPECT_EQ(p.currentIndex(), 0);

    QZOVCharSettings odd(0);
    odd.setGuideFlags(0x40);
    // Profile 9 lands in profile 0 by the same rule, which is why storing the same record in 0
    // right after is no change.
    EXPECT_TRUE(p.setProfile(9, odd));
    EXPECT_FALSE(p.setProfile(0, odd));
    EXPECT_EQ(p.profile(0), odd);
    EXPECT_EQ(p.profile(9), odd);
    EXPECT_EQ(p.profile(1), QZOVCharSettings(1));

    // The reset goes to scheme 0 and index 0, not back to scheme 1 that p was built with.
    p.reset();
    EXPECT_EQ(p, QZOVCharProfiles());
}

TEST_F(CharStore, SettingsAndProfilesRoundTripThroughTheStore)
{
    QZOVCharSettings bkg(2);
    bkg.setShowFlags(0x2000000F);
    // 0x1FFF sets all thirteen guide bits that properties use, so a bit lost on the way to the
    // store would show.
    bkg.setGuideFlags(0x1FFF);
    // The first and last colours are changed, both with an alpha below 255, to catch a range cut
    // short or an alpha dropped in the stored text.
    bkg.setColor(0, QColor(10, 20, 30, 40));
    bkg.setColor(31, QColor(250, 1, 2, 3));
    bkg.exchange(QStringLiteral("/tool/gedt/bkg"), true);

    QZOVCharProfiles frg(1);
    QZOVCharSettings second = frg.profile(1);
    second.setFlag(false, 0x2);
    second.setColor(17, QColor(1, 1, 1, 1));
    frg.setProfile(1, second);
    frg.setCurrentIndex(1);
    frg.exchange(QStringLiteral("/tool/gedt/frg"), true);
    reopen();

    // The layout of the keys is part of the contract: the first profile sits directly under the
    // prefix, the second under the prefix with a 2 added, and the current index beside the first.
    EXPECT_TRUE(QZOVSettings::contains(QStringLiteral("/tool/gedt/frg/profile")));
    EXPECT_TRUE(QZOVSettings::contains(QStringLiteral("/tool/gedt/frg/char/col/image")));
    EXPECT_TRUE(QZOVSettings::contains(QStringLiteral("/tool/gedt/frg2/char/showflags")));
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/tool/gedt/frg1/char/showflags")));

    // The reading record starts from another scheme than the written one, so a value that is not
    // read stays different and fails the comparison.
    QZOVCharSettings bkgRead(0);
    bkgRead.exchange(QStringLiteral("/tool/gedt/bkg"), false);
    EXPECT_EQ(bkgRead, bkg);
    QZOVCharProfiles frgRead(0);
    frgRead.exchange(QStringLiteral("/tool/gedt/frg"), false);
    EXPECT_EQ(frgRead, frg);
    EXPECT_EQ(frgRead.current(), second);
}

TEST_F(CharStore, AnEmptyStoreKeepsTheRecords)
{
    // The records are moved away from their defaults first; a read that reset missing values would
    // otherwise go unnoticed.
    QZOVCharSettings s(1);
    s.setGuideFlags(0x5);
    const QZOVCharSettings before = s;
    s.exchange(QStringLiteral("/tool/gedt/bkg"), false);
    EXPECT_EQ(s, before);

    QZOVCharProfiles p(2);
    p.setCurrentIndex(1);
    const QZOVCharProfiles pBefore = p;
    p.exchange(QStringLiteral("/tool/gedt/frg"), false);
    EXPECT_EQ(p, pBefore);
}

TEST_F(CharStore, TheStoredProfileIndexIsValidated)
{
    QZOVCharProfiles written(1);
    QZOVCharSettings second(2);
    written.setProfile(1, second);
    written.exchange(QStringLiteral("/tool/gedt/frg"), true);

    const struct {
        QVariant stored;
        // A number out of range selects profile 0, while text that is no number leaves the index
        // the reader had. Text that is a number counts as that number.
        int index;
    } cases[] = {{5, 0}, {-1, 0}, {1, 1}, {QStringLiteral("one"), 1}, {QStringLiteral("1"), 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        QZOVSettings::setValue(QStringLiteral("/tool/gedt/frg/profile"), c.stored);
        reopen();
        QZOVCharProfiles read(1);
        // Starting at 1 tells the two outcomes apart: 5 must move the index to 0, whereas "one"
        // must leave it at 1.
        read.setCurrentIndex(1);
        read.exchange(QStringLiteral("/tool/gedt/frg"), false);
        EXPECT_EQ(read.currentIndex(), c.index);
        // The profiles hold different schemes, so this also proves that the index selects the
        // right record.
        EXPECT_EQ(read.current(), c.index == 1 ? second : QZOVCharSettings(1));
    }
}

TEST_F(CharStore, HandEditedValuesOfTheWrongTypeOrRangeReadAsTheDefault)
{
    const QString prefix = QStringLiteral("/tool/gedt/bkg");
    struct Case {
        const char *name;
        const char *key;
        QVariant stored;
        bool taken; // whether the stored value replaces the default
    };
    // The numbers sit on the edge of the bits in use. 4096 is 0x1000, the highest guide bit, and
    // 8192 is 0x2000, the first one above it; 1073741824 is 0x40000000, a show bit that no
    // property owns.
    const Case cases[] = {
        {"number text", "/char/showflags", QStringLiteral("3"), true},
        {"not a number", "/char/showflags", QStringLiteral("lots"), false},
        {"negative", "/char/showflags", QStringLiteral("-1"), false},
        {"beyond 32 bits", "/char/showflags", QStringLiteral("99999999999"), false},
        {"unused show bit", "/char/showflags", QStringLiteral("1073741824"), false},
        {"empty", "/char/showflags", QString(), false},
        {"guide bits in use", "/char/guideflags", QStringLiteral("4096"), true},
        {"unused guide bit", "/char/guideflags", QStringLiteral("8192"), false},
        {"colour name", "/char/col/outline", QStringLiteral("#102030"), true},
        {"not a colour", "/char/col/outline", QStringLiteral("banana"), false},
        {"a number", "/char/col/outline", 12, false},
        {"a list", "/char/col/outline", QStringList{QStringLiteral("1"), QStringLiteral("2")}, false},
    };
    const QZOVCharSettings defaults(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the value of the case before would still be stored and could decide the
        // result.
        QZOVSettings::clear();
        QZOVSettings::setValue(prefix + QLatin1String(c.key), c.stored);
        reopen();
        QZOVCharSettings read(2);
        read.exchange(prefix, false);
        // The copy has the three fields that the cases edit put back to their defaults below. What
        // remains must equal the defaults, so a bad value cannot spill into its neighbours.
        QZOVCharSettings others = read;
        if (c.taken) {
            EXPECT_NE(read, defaults);
        } else {
            EXPECT_EQ(read, defaults);
        }
        // Only the edited field may differ.
        others.setShowFlags(defaults.showFlags());
        others.setGuideFlags(defaults.guideFlags());
        others.setColor(2, defaults.color(2));
        EXPECT_EQ(others, defaults);
    }
}

TEST_F(CharStore, AFailingWriteIsReported)
{
    // A file where the store's folder should be: nothing can be written.
    QTemporaryDir blocked;
    ASSERT_TRUE(blocked.isValid());
    QFile file(blocked.filePath(QStringLiteral("ZOV++")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // The writable case is the counterpart: it shows that the message comes from the failure and
    // not from every write.
    const struct {
        const char *name;
        bool blocked;
        bool profiles;
    } cases[] = {{"settings", true, false}, {"profiles", true, true}, {"writable", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // QSettings::setPath() has no effect on settings objects that already exist, so the open
        // store has to go before the path changes.
        QZOVSettings::release();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           c.blocked ? blocked.path() : m_dir->path());
        testing::internal::CaptureStdout();
        if (c.profiles) {
            QZOVCharProfiles p(1);
            p.exchange(QStringLiteral("/tool/gedt/frg"), true);
        } else {
            QZOVCharSettings s(2);
            s.exchange(QStringLiteral("/tool/gedt/bkg"), true);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.blocked) {
            // rfind() with position 0 can match at the very start only, so this tests that the
            // output begins with the tag.
            EXPECT_EQ(out.rfind("[ERROR] ", 0), 0u) << out;
            EXPECT_NE(out.find(c.profiles ? "/tool/gedt/frg" : "/tool/gedt/bkg"), std::string::npos) << out;
        } else {
            EXPECT_EQ(out, "");
        }
    }
    // The path holds for the whole process, and the blocked folder is deleted at the end of this
    // test, so the fixture's folder is put back.
    QZOVSettings::release();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
}

// Every property bound to a check box of its own.
struct BoundBoxes {
    // The parent owns the boxes. Members are destroyed in reverse order, so the mediator goes
    // first, while the boxes it is bound to still exist.
    QWidget parent;
    QCheckBox *boxes[32] = {};
    QZOVCharSettingsMediator mediator;
    BoundBoxes()
    {
        for (int n = 0; n < 32; ++n) {
            boxes[n] = new QCheckBox(&parent);
            mediator.setPropertyButton(n, boxes[n]);
        }
    }
};

TEST_F(CharPage, PropertiesSetAndShowTheirMasks)
{
    struct Case {
        int n;
        bool guide;
        // The bits that are set or cleared together when the box is read back.
        int32_t mask;
        // A bit that is enough on its own to show the box checked. Property 10 is listed twice
        // because either bit of its mask does so.
        int32_t test;
    };
    const Case cases[] = {
        {1, false, 0x1, 0x1},           {2, false, 0x60001, 0x1},        {3, false, 0x2, 0x2},
        {4, false, 0x4, 0x4},           {5, false, 0x8, 0x8},            {6, false, 0x20000000, 0x20000000},
        {7, false, 0xC090, 0x10},       {8, false, 0xC0A0, 0x20},        {9, false, 0x400C000, 0x4000000},
        {10, false, 0x300, 0x200},      {10, false, 0x300, 0x100},       {11, false, 0xC00, 0x800},
        {12, false, 0x3000, 0x1000},    {13, true, 0x10, 0x10},          {14, true, 0x20, 0x20},
        {15, true, 0x40, 0x40},         {16, true, 0x80, 0x80},          {17, true, 0x100, 0x100},
        {18, true, 0x200, 0x200},       {19, false, 0x100000, 0x100000}, {20, false, 0x200000, 0x200000},
        {21, false, 0x8000000, 0x8000000}, {22, false, 0x10000000, 0x10000000},
        {23, false, 0x400000, 0x400000}, {24, true, 0x1, 0x1},           {25, true, 0x2, 0x2},
        {26, true, 0x4, 0x4},           {27, true, 0x8, 0x8},            {28, true, 0x400, 0x400},
        {29, true, 0x800, 0x800},       {30, true, 0x1000, 0x1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        // Only property n is bound, so no other mask interferes.
        QWidget parent;
        auto *box = new QCheckBox(&parent);
        QZOVCharSettingsMediator m;
        m.setPropertyButton(c.n, box);

        QZOVCharSettings s(0);
        s.setShowFlags(0);
        s.setGuideFlags(0);
        (c.guide ? s.setGuideFlags(c.test) : s.setShowFlags(c.test));
        m.setSettings(s);
        EXPECT_TRUE(box->isChecked());
        s.setShowFlags(0);
        s.setGuideFlags(0);
        m.setSettings(s);
        EXPECT_FALSE(box->isChecked());

        box->setChecked(true);
        QZOVCharSettings set(0);
        // These two bits lie outside every mask in the table and must survive. For property 7 the
        // show flags end as 0x40000000 | 0xC090 = 0x4000C090, and the guide flags stay 0x2000.
        set.setShowFlags(0x40000000);
        set.setGuideFlags(0x2000);
        m.getSettings(set);
        EXPECT_EQ(c.guide ? set.guideFlags() : set.showFlags(), (c.guide ? 0x2000 : 0x40000000) | c.mask);
        EXPECT_EQ(c.guide ? set.showFlags() : set.guideFlags(), c.guide ? 0x40000000 : 0x2000);
        box->setChecked(false);
        // With all bits set beforehand, an unchecked box must clear its whole mask and nothing
        // else.
        set.setShowFlags(-1);
        set.setGuideFlags(-1);
        m.getSettings(set);
        EXPECT_EQ(c.guide ? set.guideFlags() : set.showFlags(), ~c.mask);
    }
}

TEST_F(CharPage, OverlappingMasksFollowTheLaterProperty)
{
    BoundBoxes b;
    QZOVCharSettings s(0);
    s.setShowFlags(0);
    // Box (7) on, narrowed box (8) off: 8 comes later and clears the label
    // and side bearings; Baseline (9) later still sets the side bearings.
    b.boxes[7]->setChecked(true);
    b.boxes[9]->setChecked(true);
    b.mediator.getSettings(s);
    // Properties are applied in rising order: 7 sets 0xC090, 8 clears 0xC0A0 and leaves 0x10, then
    // 9 sets 0x400C000, which makes 0x400C010. Another order would give another result.
    EXPECT_EQ(s.showFlags() & 0x400C0F0, 0x400C010);
    // Image (1) on, editor image (2) off: 2 wins on bit 0.
    b.boxes[1]->setChecked(true);
    b.mediator.getSettings(s);
    // The mask of property 2 is 0x60001 and shares bit 0 with property 1, so the unchecked box 2
    // clears what box 1 has just set.
    EXPECT_EQ(s.showFlags() & 0x1, 0);
    // Property 0 is bound but moves no flag.
    const QZOVCharSettings before = s;
    b.boxes[0]->setChecked(true);
    b.mediator.getSettings(s);
    EXPECT_EQ(s, before);
}

TEST_F(CharPage, BindingOutsideTheIndicesAndRebindingAreSafe)
{
    QWidget parent;
    auto *box = new QCheckBox(&parent);
    auto *other = new QCheckBox(&parent);
    auto *button = new QPushButton(&parent);
    auto *label = new QLabel(&parent);
    QZOVCharSettingsMediator m;
    QSignalSpy spy(&m, &QZOVCharSettingsMediator::propertyChanged);
    // The numbers just outside 0 to 31 on either side. Binding to them must leave the widgets
    // alone, as the click and the flatness check after the loop confirm.
    for (int n : {-1, 32}) {
        m.setPropertyButton(n, box);
        m.setColorButton(n, button, label);
        EXPECT_EQ(m.propertyButton(n, false), nullptr);
        EXPECT_EQ(m.colorButton(n, false), nullptr);
        EXPECT_EQ(m.colorLabel(n, false), nullptr);
        EXPECT_FALSE(m.setColor(n, Qt::red));
    }
    box->click();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(button->isFlat());

    // Bound twice, a click is still told once.
    m.setPropertyButton(3, box);
    m.setPropertyButton(3, box);
    box->click();
    // Fatal on failure, because reading the first entry of an empty spy would be invalid.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
    // Replaced, the first box is released.
    m.setPropertyButton(3, other);
    box->click();
    EXPECT_EQ(spy.count(), 1);
    other->click();
    EXPECT_EQ(spy.count(), 2);

    m.setColorButton(4, button, label);
    EXPECT_TRUE(button->isFlat());
    EXPECT_TRUE(button->autoFillBackground());
    // Binding null releases the button and must undo the changes that binding made to its
    // appearance.
    m.setColorButton(4, nullptr, nullptr);
    EXPECT_FALSE(button->isFlat());
    EXPECT_FALSE(button->autoFillBackground());
    EXPECT_EQ(m.colorButton(4, false), nullptr);

    // A bound widget deleted by its owner is forgotten.
    m.setColorButton(5, button, label);
    // The mediator does not own what it is bound to, so it has to notice the deletion. Otherwise
    // getSettings() below would read through a dangling pointer; instead it finds nothing bound
    // and leaves the record as it was.
    delete other;
    delete button;
    EXPECT_EQ(m.propertyButton(3, false), nullptr);
    EXPECT_EQ(m.colorButton(5, false), nullptr);
    QZOVCharSettings s(1);
    m.getSettings(s);
    EXPECT_EQ(s, QZOVCharSettings(1));
}

TEST_F(CharPage, ActionsWinOverBoxesAndAreToldOnce)
{
    QWidget parent;
    auto *box = new QCheckBox(&parent);
    QAction action(nullptr);
    action.setCheckable(true);
    QZOVCharSettingsMediator m;
    m.setPropertyButton(4, box);
    m.setPropertyAction(4, &action);
    m.setPropertyAction(4, &action);
    QSignalSpy spy(&m, &QZOVCharSettingsMediator::propertyChanged);

    // The return value tells whether anything changed. A change made from code reaches both the
    // box and the action but sends no signal, which is kept for the user's own clicks.
    EXPECT_TRUE(m.setPropertyState(4, true));
    EXPECT_FALSE(m.setPropertyState(4, true));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(action.isChecked());
    EXPECT_EQ(spy.count(), 0);

    // The action was on, so triggering it turns it off, and propertyState() must report that.
    action.trigger();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 4);
    bool ok = false;
    EXPECT_FALSE(m.propertyState(4, &ok));
    EXPECT_TRUE(ok);

    // Hidden objects are neither read nor written.
    action.setVisible(false);
    // The parent is never shown, so isVisible() would be false for the box from the start. It is
    // the explicit hide that takes it out of use.
    box->hide();
    EXPECT_FALSE(m.setPropertyState(4, true));
    m.propertyState(4, &ok);
    EXPECT_FALSE(ok);
    QZOVCharSettings s(0);
    // With no usable object for property 4, its bit must be kept rather than cleared as for an
    // unchecked box.
    s.setFlag(true, 0x4);
    m.getSettings(s);
    EXPECT_EQ(s.showFlags() & 0x4, 0x4);
}

TEST_F(CharPage, TheForegroundPageShowsEditsAndResetsTheProfiles)
{
    QZOVCharSettingsSetup page;
    page.setReducedMode(false);
    page.setProfiles(QZOVCharProfiles(1));
    // The boxes follow the show flags of scheme 1, 0xCA64307: bits 0x1 and 0x2 check image and
    // outline, and 0x4000000 checks Baseline.
    EXPECT_TRUE(page.m_image_checkbox->isChecked());
    EXPECT_TRUE(page.m_outline_checkbox->isChecked());
    EXPECT_TRUE(page.m_points_checkbox->isChecked());
    EXPECT_FALSE(page.m_numbers_checkbox->isChecked());
    EXPECT_TRUE(page.m_baseline_checkbox->isChecked());
    EXPECT_TRUE(page.m_adsc_checkbox->isChecked());
    EXPECT_FALSE(page.m_typoadsc_checkbox->isChecked());
    EXPECT_FALSE(page.m_secondary_checkbox->isChecked());
    EXPECT_EQ(rgba(page.m_image_color_button->palette().color(QPalette::Active, QPalette::Button)),
              "(0,0,0,196)");
    EXPECT_TRUE(page.m_image_color_button->isFlat());
    // The page itself is never shown, so the checks ask whether a widget would be visible if the
    // page were.
    EXPECT_FALSE(page.m_trgimage_color_button->isVisibleTo(&page));
    EXPECT_FALSE(page.m_trgoutline_color_label->isVisibleTo(&page));
    EXPECT_TRUE(page.m_numberscnt_checkbox->isVisibleTo(&page));

    // Accepting untouched: only what the page's boxes set, and bit 23.
    QZOVCharProfiles accepted(1);
    page.getProfiles(accepted);
    EXPECT_EQ(accepted.currentIndex(), 0);
    // Against the 0xCA64307 that went in, 0x8000 is new, because a checked Baseline writes its
    // whole mask 0x400C000, and 0x200000 is gone, because no checked box sets it.
    EXPECT_EQ(accepted.current().showFlags(), 0xC86C307);
    EXPECT_EQ(accepted.current().guideFlags(), 0);
    for (int n = 0; n < 32; ++n)
        EXPECT_EQ(rgba(accepted.current().color(n)), rgba(QZOVCharSettings(1).color(n))) << n;
    EXPECT_EQ(accepted.profile(1), QZOVCharSettings(1));

    // Clearing Baseline takes the side bearings with it.
    page.m_baseline_checkbox->click();
    page.getProfiles(accepted);
    EXPECT_EQ(accepted.current().showFlags() & 0x400C000, 0);
    page.m_numberscnt_checkbox->click();
    page.getProfiles(accepted);
    EXPECT_EQ(accepted.current().showFlags() & 0x20000000, 0x20000000);

    // The defaults action hands the unread defaults back.
    page.setProfiles(QZOVCharProfiles(1));
    // Setting the profiles again discards the edits made by the two clicks above.
    EXPECT_TRUE(page.m_baseline_checkbox->isChecked());
    EXPECT_FALSE(page.m_numberscnt_checkbox->isChecked());
    page.getProfiles(accepted);
    EXPECT_EQ(accepted.current().showFlags(), 0xC86C307);
}

TEST_F(CharPage, SecondOptionsSwitchesProfilesAndKeepsEdits)
{
    QZOVCharSettingsSetup page;
    page.setReducedMode(false);
    QZOVCharProfiles given(1);
    QZOVCharSettings second = given.profile(1);
    // A colour of its own for the second profile lets the contour button show which profile is on
    // the page.
    second.setColor(2, QColor(0, 128, 0));
    given.setProfile(1, second);
    page.setProfiles(given);

    page.m_outline_checkbox->click();
    EXPECT_FALSE(page.m_outline_checkbox->isChecked());
    // Switching must first save the page into the profile being left; the outline edit would be
    // lost otherwise. The outline box is on again because the second profile never had it cleared.
    page.m_secondary_checkbox->click();
    EXPECT_TRUE(page.m_secondary_checkbox->isChecked());
    EXPECT_TRUE(page.m_outline_checkbox->isChecked());
    EXPECT_EQ(rgba(page.m_contour_color_button->palette().color(QPalette::Active, QPalette::Button)),
              "(0,128,0,255)");

    page.m_secondary_checkbox->click();
    EXPECT_FALSE(page.m_secondary_checkbox->isChecked());
    EXPECT_FALSE(page.m_outline_checkbox->isChecked());
    EXPECT_EQ(rgba(page.m_contour_color_button->palette().color(QPalette::Active, QPalette::Button)),
              "(255,0,0,255)");

    QZOVCharProfiles accepted(1);
    page.getProfiles(accepted);
    EXPECT_EQ(accepted.currentIndex(), 0);
    EXPECT_EQ(accepted.current().showFlags() & 0x2, 0);
    // The second profile was shown and left without an edit, so it must come back exactly as
    // given.
    EXPECT_EQ(accepted.profile(1), second);

    // Accepted with the second profile current, it is what the store keeps.
    page.m_secondary_checkbox->click();
    page.getProfiles(accepted);
    EXPECT_EQ(accepted.currentIndex(), 1);
    accepted.exchange(QStringLiteral("/tool/gedt/frg"), true);
    // Dropping the open store makes the read below open it afresh.
    QZOVSettings::release();
    QZOVCharProfiles read(1);
    read.exchange(QStringLiteral("/tool/gedt/frg"), false);
    EXPECT_EQ(read, accepted);
    QZOVCharSettingsSetup again;
    again.setProfiles(read);
    EXPECT_TRUE(again.m_secondary_checkbox->isChecked());
    QZOVCharProfiles reaccepted(1);
    again.getProfiles(reaccepted);
    // Accepting once may adjust the flags to what the boxes can express; accepting that result
    // again must change nothing more.
    EXPECT_EQ(reaccepted, accepted);
}

TEST_F(CharPage, TheBackgroundPageHidesAndKeepsTheReducedEntries)
{
    QZOVCharSettingsSetup page;
    page.setReducedMode(true);
    // The element type is spelled out because the list mixes pointers to different widget classes,
    // from which none can be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{
             page.m_numberscnt_checkbox, page.m_secondary_checkbox, page.m_inflection_color_button,
             page.m_inflection_color_label, page.m_flatcurve_color_button, page.m_stemHV_color_button,
             page.m_stemD_color_label, page.m_stemC_color_button, page.m_hguide_color_button,
             page.m_vguide_color_label, page.m_cguide_color_button, page.m_grid_color_button,
             page.m_selection_color_button, page.m_selection_color_label})
        EXPECT_FALSE(w->isVisibleTo(&page)) << w->objectName().toStdString();
    EXPECT_TRUE(page.m_largelsbrsb_checkbox->isVisibleTo(&page));
    EXPECT_TRUE(page.m_winadsc_color_button->isVisibleTo(&page));

    QZOVCharSettings given(2);
    given.setFlag(true, 0x20000000);
    // Hidden entries are given values unlike scheme 2, so it shows below whether they leak through
    // the page. Colour 11 is still on offer and must get through.
    given.setColor(17, Qt::white);
    given.setColor(21, Qt::white);
    given.setColor(11, QColor(1, 2, 3));
    page.setSettings(given);

    // For the hidden colours the record passed to getSettings() keeps its own values, not the
    // white ones given to the page. The hidden flag, by contrast, comes back cleared.
    QZOVCharSettings accepted(2);
    page.getSettings(accepted);
    EXPECT_EQ(accepted.showFlags() & 0x20000000, 0);
    EXPECT_EQ(accepted.showFlags() & 0x800000, 0x800000);
    for (int n : {17, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
        EXPECT_EQ(rgba(accepted.color(n)), rgba(QZOVCharSettings(2).color(n))) << n;
    EXPECT_EQ(rgba(accepted.color(11)), "(1,2,3,255)");

    // The mediator alone leaves a hidden property's bit as it was.
    QZOVCharSettingsMediator m;
    QWidget parent;
    auto *box = new QCheckBox(&parent);
    m.setPropertyButton(6, box);
    m.setReducedMode(true);
    QZOVCharSettings s(0);
    s.setFlag(true, 0x20000000);
    m.getSettings(s);
    EXPECT_EQ(s.showFlags() & 0x20000000, 0x20000000);
    m.setReducedMode(false);
    // In full mode the same unchecked box counts again, so the bit kept a moment ago is now
    // cleared.
    m.getSettings(s);
    EXPECT_EQ(s.showFlags() & 0x20000000, 0);
}

TEST_F(CharPage, ColourButtonsAskTheColourDialogAndTellAPickOnce)
{
    QZOVCharSettingsSetup page;
    page.setReducedMode(false);
    page.setProfiles(QZOVCharProfiles(1));

    // An invalid colour makes the helper cancel, and colour 11 must then stay as it was.
    answerColorDialog(QColor());
    page.m_base_line_color_button->click();
    QZOVCharProfiles accepted(1);
    page.getProfiles(accepted);
    EXPECT_EQ(rgba(accepted.current().color(11)), rgba(QZOVCharSettings(1).color(11)));

    const QColor picked(12, 34, 56, 78);
    answerColorDialog(picked);
    page.m_base_line_color_button->click();
    EXPECT_EQ(rgba(page.m_base_line_color_button->palette().color(QPalette::Active, QPalette::Button)),
              rgba(picked));
    // Both palette groups must carry the colour, or the button would change its look when its
    // window loses the focus.
    EXPECT_EQ(rgba(page.m_base_line_color_button->palette().color(QPalette::Inactive, QPalette::Button)),
              rgba(picked));
    page.getProfiles(accepted);
    EXPECT_EQ(rgba(accepted.current().color(11)), rgba(picked));

    // Through the mediator: one signal for a changed colour, none for a
    // cancel or the same colour.
    QWidget parent;
    auto *button = new QPushButton(&parent);
    QZOVCharSettingsMediator m;
    m.setColorButton(7, button, nullptr);
    // Set before the spy exists, and to blue, so that picking blue below is a pick without a
    // change.
    m.setColor(7, Qt::blue);
    QSignalSpy spy(&m, &QZOVCharSettingsMediator::colorChanged);
    answerColorDialog(QColor());
    button->click();
    EXPECT_EQ(spy.count(), 0);
    answerColorDialog(QColor(Qt::blue));
    button->click();
    EXPECT_EQ(spy.count(), 0);
    answerColorDialog(QColor(Qt::green));
    button->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 7);
}
