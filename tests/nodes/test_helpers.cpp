/*
 * Checks the free helper functions for messages, glyph names, file names, tool tips, connections
 * and 2D geometry, mostly with tables of inputs and expected results. Two message tests need a
 * process without an application object and skip themselves otherwise, while the tool tip test
 * creates one for its own duration. The message sink is global state too, so the test that
 * replaces it puts the old one back. Where a helper returns values through references, these start
 * with wrong or stale contents, so that a helper which leaves them untouched is caught.
 */
#include <gtest/gtest.h>

#include "qzovhelpers.h"
#include "qzovmessage.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QObject>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include <vector>

TEST(Messages, LongDateTimeConversionsClamp)
{
    // The conversion adds 2082844800 in 32 bits. 2212122495 is the last input that fits, as the
    // sum is exactly 4294967295; anything larger stays at that maximum instead of wrapping round
    // to small numbers.
    struct { uint32_t in, out; } toLong[] = {
        {0, 2082844800u},
        {1, 2082844801u},
        {2212122495u, 4294967295u},
        {2212122496u, 0xFFFFFFFFu},
        {0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (auto &c : toLong)
        EXPECT_EQ(unixToLongDateTime(c.in), c.out) << c.in;
    // The way back subtracts the same offset. Inputs below it would be negative and give 0, so
    // 2082844799 and 2082844800 both end at 0.
    struct { uint32_t in, out; } toUnix[] = {
        {0, 0},
        {2082844799u, 0},
        {2082844800u, 0},
        {2082844801u, 1},
        {0xFFFFFFFFu, 2212122495u},
    };
    for (auto &c : toUnix)
        EXPECT_EQ(longDateTimeToUnix(c.in), c.out) << c.in;
}

TEST(Messages, WithoutApplicationTextGoesToStandardOutput)
{
    if (QCoreApplication::instance())
        GTEST_SKIP() << "an application object exists in this process";
    // Field c selects postCMessage. For C text, one line end at the end of the text is merged with
    // the requested one: "C text\n" prints a single line end with newline set or not, while
    // "two\n\n" keeps both of its own. A null C string prints like an empty one.
    struct { bool c; const char *text; bool newline; std::string out; } cases[] = {
        {false, "[NOTE] plain", true, "[NOTE] plain\n"},
        {false, "[NOTE] no line end", false, "[NOTE] no line end"},
        {false, "", true, "\n"},
        {true, "C text\n", true, "C text\n"},
        {true, "C text\n", false, "C text\n"},
        {true, "C text", true, "C text\n"},
        {true, "two\n\n", true, "two\n\n"},
        {true, "\n", true, "\n"},
        {true, nullptr, true, "\n"},
    };
    for (auto &k : cases) {
        // Only one capture can be active at a time, so each row starts its own and ends it with
        // GetCapturedStdout().
        testing::internal::CaptureStdout();
        if (k.c)
            EXPECT_EQ(postCMessage(k.text, k.newline), 0);
        else
            postMessage(QString::fromLatin1(k.text), k.newline);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), k.out)
            << (k.text ? k.text : "null") << " newline " << k.newline;
    }
    // The level controls have nothing to act on and must not crash.
    quietMessages();
    normalMessages();
    reopenMessageSinks();
}

TEST(Messages, AnAttachedSinkTakesTheLinesAndTheLevelControls)
{
    // Records the calls in the order they arrive instead of printing them, so the test can compare
    // text, newline flag and levels afterwards.
    struct Sink : QZOVMessageSink {
        std::vector<std::pair<QString, bool>> lines;
        std::vector<int> levels;
        int reopened = 0;
        void message(const QString &text, bool newline) override { lines.emplace_back(text, newline); }
        void setMessageLevel(int level) override { levels.push_back(level); }
        void reopenLogs() override { ++reopened; }
    } sink;
    // The sink is a local object. The previous one is remembered and put back before the checks,
    // so the global pointer never outlives it.
    QZOVMessageSink *before = messageSink();
    setMessageSink(&sink);
    // Standard output is captured as well, to prove that an attached sink replaces it and does not
    // merely get a copy.
    testing::internal::CaptureStdout();
    postMessage(QStringLiteral("[NOTE] one"), true);
    postCMessage("two\n", true);
    quietMessages();
    normalMessages();
    reopenMessageSinks();
    setMessageSink(before);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The C text "two\n" arrives as "two" with the newline flag set: its line end is removed and
    // expressed by the flag, so a sink does not see it twice.
    const std::vector<std::pair<QString, bool>> lines = {{QStringLiteral("[NOTE] one"), true},
                                                         {QStringLiteral("two"), true}};
    EXPECT_EQ(sink.lines, lines);
    // quietMessages() sends level 1 and normalMessages() sends level 2, in the order of the calls
    // above.
    EXPECT_EQ(sink.levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(sink.reopened, 1);
}

TEST(Messages, NonAsciiTextIsWrittenInTheLocal8BitEncoding)
{
    if (QCoreApplication::instance())
        GTEST_SKIP() << "an application object exists in this process";
    const QString text = QStringLiteral("[NOTE] gr\u00FC\u00DF \u20AC");
    testing::internal::CaptureStdout();
    postMessage(text, false);
    const std::string out = testing::internal::GetCapturedStdout();
    // The expected bytes come from the same conversion, so the test holds in any locale, even one
    // whose encoding lacks some of these characters.
    const QByteArray local = text.toLocal8Bit();
    EXPECT_EQ(out, std::string(local.constData(), size_t(local.size())));
}

TEST(Helpers, GlyphNameNumbers)
{
    enum Kind { Uni, Cid, Gid };
    // The digits after "uni" are hexadecimal in either case, those after CID and GID decimal. A
    // suffix such as ".sc" is allowed for uni and GID but not for CID, prefixes are
    // case-sensitive, and a number too large for its type fails instead of being cut:
    // CID4294967295 passes and CID4294967296 does not.
    struct Case { Kind kind; const char *name; bool ok; long long value; } cases[] = {
        {Uni, "uni20AC", true, 0x20AC},
        {Uni, "uni0041.sc", true, 0x41},
        {Uni, "uni20ac", true, 0x20AC},
        {Uni, "uniFFFFFFFF", true, 0xFFFFFFFFll},
        {Uni, "uni100000000", false, 0},
        {Uni, "u20AC", false, 0},
        {Uni, "uni", false, 0},
        {Uni, "uniXYZ", false, 0},
        {Uni, "Uni0041", false, 0},
        {Cid, "CID00012", true, 12},
        {Cid, "CID4294967295", true, 4294967295ll},
        {Cid, "CID4294967296", false, 0},
        {Cid, "CID12.alt", false, 0},
        {Cid, "CID", false, 0},
        {Cid, "xCID12", false, 0},
        {Cid, "CID-1", false, 0},
        {Gid, "GID5", true, 5},
        {Gid, "GID17.alt", true, 17},
        {Gid, "GID", false, 0},
        {Gid, "GIDx", false, 0},
        {Gid, "GID99999999999", false, 0},
        {Gid, "gid5", false, 0},
    };
    for (const Case &k : cases) {
        // Preset to the wrong answer, so a function that forgets to set ok fails in both
        // directions.
        bool ok = !k.ok;
        const QString name = QString::fromLatin1(k.name);
        // Failure also returns 0, so only ok separates it from a real zero. Widening to long long
        // keeps 4294967295 from comparing equal to -1.
        long long value = k.kind == Uni ? (long long)glyphNameToUnicode(name, &ok)
                        : k.kind == Cid ? (long long)glyphNameToCid(name, &ok)
                                        : (long long)glyphNameToGid(name, &ok);
        EXPECT_EQ(ok, k.ok) << k.name;
        EXPECT_EQ(value, k.value) << k.name;
    }
    EXPECT_EQ(glyphNameToUnicode(QStringLiteral("uni0041")), 0x41u); // ok may be null
}

TEST(Helpers, ValidGlyphNames)
{
    // A name must not be empty or start with a digit, and may start with a dot only if it is
    // exactly ".notdef": ".notdef.alt" is refused. An underscore is fine in first place, while
    // hyphens, spaces and brackets are refused.
    struct { const char *name; bool valid; } cases[] = {
        {"1abc", false}, {".alt", false}, {"a[b", false}, {"", false},
        {"a-b", false}, {".notdef.alt", false}, {"a b", false},
        {"a.b_c", true}, {".notdef", true}, {"_x", true}, {"A1.ss01", true},
    };
    for (auto &c : cases)
        EXPECT_EQ(isValidGlyphName(QString::fromLatin1(c.name)), c.valid) << c.name;
}

TEST(Helpers, GlyphTextTokens)
{
    // Kind 0 is a single character and kind 1 a glyph name written as \(name). If the brackets
    // hold no valid name, as in \(a b) or \(), the backslash is dropped and the rest comes out
    // character by character. A doubled backslash gives one, and a backslash at the very end
    // stands for itself. With escapes off, the backslash is an ordinary character.
    struct Case {
        const char *text;
        bool escapes;
        std::vector<std::pair<std::string, int>> tokens; // then 2 at the end
    } cases[] = {
        {"A\\(Aring)B", true, {{"A", 0}, {"Aring", 1}, {"B", 0}}},
        {"A\\(Aring)B", false, {{"A", 0}, {"\\", 0}, {"(", 0}, {"A", 0}, {"r", 0},
                                {"i", 0}, {"n", 0}, {"g", 0}, {")", 0}, {"B", 0}}},
        {"\\\\x", true, {{"\\", 0}, {"x", 0}}},
        {"\\(a b)", true, {{"(", 0}, {"a", 0}, {" ", 0}, {"b", 0}, {")", 0}}},
        {"\\()", true, {{"(", 0}, {")", 0}}},
        {"\\(uni0041.sc)\\(x)", true, {{"uni0041.sc", 1}, {"x", 1}}},
        {"x\\", true, {{"x", 0}, {"\\", 0}}},
        {"", true, {}},
    };
    for (const Case &k : cases) {
        const QString text = QString::fromLatin1(k.text);
        // The position is carried from call to call: each call reads one token and moves pos
        // behind it, so pos must not be reset inside the inner loop.
        int pos = 0;
        QString token;
        for (const auto &[expected, kind] : k.tokens) {
            EXPECT_EQ(nextGlyphTextToken(text, pos, token, k.escapes), kind) << k.text;
            EXPECT_EQ(token.toStdString(), expected) << k.text;
        }
        // At the end of the text the token has to be emptied; the stale content would show a call
        // that only returns 2.
        token = QStringLiteral("stale");
        EXPECT_EQ(nextGlyphTextToken(text, pos, token, k.escapes), 2) << k.text;
        EXPECT_TRUE(token.isEmpty()) << k.text;
        EXPECT_EQ(pos, text.size()) << k.text;
    }
    const QString text = QStringLiteral("abc");
    // Start positions outside the text count as its end, the negative one included: pos is set to
    // 3, the length, and no token is read.
    for (int start : {-1, 3, 99}) {
        int pos = start;
        QString token = QStringLiteral("stale");
        EXPECT_EQ(nextGlyphTextToken(text, pos, token, true), 2) << start;
        EXPECT_TRUE(token.isEmpty());
        EXPECT_EQ(pos, 3);
    }
}

TEST(Helpers, CheckFileName)
{
    // The texts are templates: %1 takes the file name without its directory and %2 the extension
    // list as it was passed.
    const QString charset =
        QStringLiteral("Invalid file name \"%1\", please keep to character set \"A-Za-z0-9_-+\".");
    const QString extset =
        QStringLiteral("Invalid file name \"%1\", please keep to extension set \"%2\".");
    // An empty result means the name is accepted. The extension is everything after the first dot,
    // so font.tar.gz matches "TAR.GZ" but not "gz"; case is ignored and empty list items are
    // skipped. An empty list allows any extension, whereas a null list allows none, which makes
    // the dot itself an invalid character. The directory part is not checked, and a % in the name
    // must reach the message unchanged.
    struct Case { const char *path; const char *list; QString expected; } cases[] = {
        {"/tmp/font-1.afm", "AFM", QString()},
        {"/tmp/font 1.afm", "AFM", charset.arg(QStringLiteral("font 1.afm"))},
        {"/tmp/font.txt", "afm,cha", extset.arg(QStringLiteral("font.txt"), QStringLiteral("afm,cha"))},
        {"/tmp/font.CHA", "afm,,cha", QString()},
        {"/tmp/a+b_C-9.tar.gz", "zip,TAR.GZ", QString()},
        {"/tmp/font.tar.gz", "gz", extset.arg(QStringLiteral("font.tar.gz"), QStringLiteral("gz"))},
        {"/tmp/font", "afm", extset.arg(QStringLiteral("font"), QStringLiteral("afm"))},
        {"/tmp/font.afm", "", QString()},
        {"/tmp/font.afm", ",", QString()},
        {"/tmp/.afm", "afm", charset.arg(QStringLiteral(".afm"))},
        {"/tmp/", "afm", charset.arg(QString())},
        {"/tmp/font.afm", nullptr, charset.arg(QStringLiteral("font.afm"))},
        {"/odd dir/font_1", nullptr, QString()},
        {"font%2x.afm", "afm", charset.arg(QStringLiteral("font%2x.afm"))},
        {"/tmp/f\u00E9.afm", "afm", charset.arg(QStringLiteral("f\u00E9.afm"))},
    };
    for (const Case &k : cases)
        EXPECT_EQ(checkFileName(QString::fromUtf8(k.path), k.list), k.expected)
            << k.path << " list " << (k.list ? k.list : "null");
}

TEST(Helpers, ActionToolTip)
{
    // QAction needs a GUI application object.
    int argc = 1;
    // QGuiApplication keeps references to argc and argv, so both have to outlive it. They are
    // declared first and are therefore destroyed last.
    char arg0[] = "test_nodes";
    char *argv[] = {arg0, nullptr};
    // Lives on the stack, so no application object remains once this test ends; the message tests
    // that check for one depend on that.
    QGuiApplication app(argc, argv);
    const QKeySequence ctrlO(QKeyCombination(Qt::CTRL | Qt::Key_O));
    const QKeySequence f3(Qt::Key_F3);
    const QKeySequence ctrlShiftO(QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    // A single & marks a mnemonic and is removed, && becomes one &, and an & at the end of the
    // text stays. Shortcuts follow after a colon, joined by "; ", the first in native and the
    // others in portable notation. Without shortcuts there is no colon.
    struct Case { const char *text; QList<QKeySequence> keys; QString expected; } cases[] = {
        {"&Open File", {ctrlO},
         QStringLiteral("Open File: ") + ctrlO.toString(QKeySequence::NativeText)},
        {"&Open File", {}, QStringLiteral("Open File")},
        {"Save && &Close", {}, QStringLiteral("Save & Close")},
        {"Find&", {ctrlO, f3, ctrlShiftO},
         QStringLiteral("Find&: ") + ctrlO.toString(QKeySequence::NativeText) + QStringLiteral("; ")
             + f3.toString(QKeySequence::PortableText) + QStringLiteral("; ")
             + ctrlShiftO.toString(QKeySequence::PortableText)},
    };
    for (const Case &k : cases) {
        QAction action(QString::fromLatin1(k.text));
        action.setShortcuts(k.keys);
        setActionToolTip(&action);
        EXPECT_EQ(action.toolTip(), k.expected) << k.text;
    }
    // A null action must be accepted without a crash.
    setActionToolTip(nullptr);
}

TEST(Helpers, ToggleConnectionIsUniqueAndExact)
{
    QObject sender, relay;
    int relayed = 0;
    // Counts how often relay emits the signal. Since the sender's signal is connected to this one,
    // the count shows how many connections exist, with no need for a receiver class of its own.
    QObject::connect(&relay, &QObject::objectNameChanged, [&relayed] { ++relayed; });
    const char *signal = SIGNAL(objectNameChanged(QString));
    // The receiving end is a signal as well, so this is a signal-to-signal connection.
    const char *slot = SIGNAL(objectNameChanged(QString));
    const char *otherSignal = SIGNAL(destroyed());
    const char *otherSlot = SLOT(deleteLater());

    EXPECT_TRUE(toggleConnection(&sender, signal, &relay, slot, true));
    // A second request for the same connection is refused. Were it added again, the rename below
    // would raise relayed to 2.
    EXPECT_FALSE(toggleConnection(&sender, signal, &relay, slot, true));
    EXPECT_TRUE(toggleConnection(&sender, otherSignal, &relay, otherSlot, true));
    sender.setObjectName(QStringLiteral("a"));
    EXPECT_EQ(relayed, 1);

    EXPECT_TRUE(toggleConnection(&sender, signal, &relay, slot, false));
    // Nothing is left to disconnect, so the result is false: the return value tells whether
    // anything changed, not whether the wanted state holds.
    EXPECT_FALSE(toggleConnection(&sender, signal, &relay, slot, false));
    // The name has to differ from "a", because QObject does not emit objectNameChanged for an
    // unchanged name and the check would then prove nothing.
    sender.setObjectName(QStringLiteral("b"));
    EXPECT_EQ(relayed, 1);
    // Only that one connection went: the other is still there to disconnect.
    EXPECT_TRUE(toggleConnection(&sender, otherSignal, &relay, otherSlot, false));

    EXPECT_FALSE(toggleConnection(nullptr, signal, &relay, slot, true));
    EXPECT_FALSE(toggleConnection(&sender, signal, nullptr, slot, true));
}

TEST(Helpers, NormalizeSizeAxes)
{
    // The axis with the larger absolute value is kept with its sign and the other becomes 0: (3,
    // -4) gives (0, -4). On a tie x wins, so (-5, 5) gives (-5, 0).
    struct { QPointF in, out; } cases[] = {
        {{3, -4}, {0, -4}}, {{5, 5}, {5, 0}}, {{-5, 5}, {-5, 0}},
        {{-7, 2}, {-7, 0}}, {{0, 0}, {0, 0}}, {{0.5, -0.25}, {0.5, 0}},
    };
    for (auto &c : cases) {
        QPointF p = c.in;
        // The helper changes its argument in place and returns the same value, so both are
        // checked.
        const QPointF r = normalizeSizeAxes(p);
        EXPECT_EQ(p, c.out) << c.in.x() << "," << c.in.y();
        EXPECT_EQ(r, c.out);
    }
}

TEST(Helpers, SnapTransform)
{
    // These two values lie on either side of the tolerance: a term off by 1e-12 is snapped, one
    // off by 1e-10 is left alone.
    const double tiny = 1e-12, small = 1e-10;
    // Terms are snapped one by one. In the third row only m22 becomes 1, while the scale of 2, the
    // shift of 3 and the 1e-10 stay as they are. The result says whether any term was altered, so
    // the plain identity returns false.
    struct Case { QTransform in; bool changed; QTransform out; } cases[] = {
        {QTransform(1 + tiny, tiny, -tiny, 1 - tiny, tiny, -tiny), true, QTransform()},
        {QTransform(1 + small, 0, 0, 1, 0, 0), false, QTransform(1 + small, 0, 0, 1, 0, 0)},
        {QTransform(2, 0, 0, 1 + tiny, 3, small), true, QTransform(2, 0, 0, 1, 3, small)},
        {QTransform(), false, QTransform()},
        {QTransform(0.5, 0.5, -0.5, 0.5, 10, 20), false, QTransform(0.5, 0.5, -0.5, 0.5, 10, 20)},
    };
    for (const Case &k : cases) {
        QTransform t = k.in;
        EXPECT_EQ(snapTransform(t), k.changed);
        // Exact comparison: snapped terms must be exactly 0 or 1.
        EXPECT_EQ(t.m11(), k.out.m11());
        EXPECT_EQ(t.m12(), k.out.m12());
        EXPECT_EQ(t.m21(), k.out.m21());
        EXPECT_EQ(t.m22(), k.out.m22());
        EXPECT_EQ(t.dx(), k.out.dx());
        EXPECT_EQ(t.dy(), k.out.dy());
    }
}

TEST(Helpers, TransformScaleAndShift)
{
    // The two off-diagonal terms must be exactly 0 for a scale with shift; even 1e-15 is refused.
    // The scale of a pure shift has some tolerance: 1 + 1e-9 still counts as 1 there, although
    // transformScaleShift returns it unrounded.
    struct Case {
        QTransform t;
        bool scaleShift; double sx, sy, dx, dy;
        bool shift; double shx, shy;
    } cases[] = {
        {QTransform(2, 0, 0, 3, 4, 5), true, 2, 3, 4, 5, false, 0, 0},
        {QTransform(1, 0, 0, 1, 4, -5), true, 1, 1, 4, -5, true, 4, -5},
        {QTransform(1 + 1e-9, 0, 0, 1 - 1e-9, 7, 8), true, 1 + 1e-9, 1 - 1e-9, 7, 8, true, 7, 8},
        {QTransform(1, 1e-15, 0, 1, 4, 5), false, 1, 1, 0, 0, false, 0, 0},
        {QTransform(1, 0, -1e-15, 1, 4, 5), false, 1, 1, 0, 0, false, 0, 0},
    };
    for (const Case &k : cases) {
        // None of the rows expects -9, so the checks also prove that the outputs are written on
        // failure: scale 1 and shift 0.
        double sx = -9, sy = -9, dx = -9, dy = -9;
        EXPECT_EQ(transformScaleShift(k.t, sx, sy, dx, dy), k.scaleShift);
        EXPECT_EQ(sx, k.sx);
        EXPECT_EQ(sy, k.sy);
        EXPECT_EQ(dx, k.dx);
        EXPECT_EQ(dy, k.dy);
        double shx = -9, shy = -9;
        EXPECT_EQ(transformIsShift(k.t, shx, shy), k.shift);
        EXPECT_EQ(shx, k.shx);
        EXPECT_EQ(shy, k.shy);
    }
}

TEST(Helpers, TransformRotation)
{
    // QTransform applies the call written last to a point first: the centre moves to the origin,
    // the turn happens there, and the first translate moves it back. The point (cx, cy) therefore
    // stays fixed, which is the centre the helper has to recover.
    const auto about = [](double degrees, double cx, double cy) {
        return QTransform().translate(cx, cy).rotate(degrees).translate(-cx, -cy);
    };
    // Angles come back in radians, though rotate() takes degrees. A pure translation counts as a
    // rotation by 0 with the centre at the origin, so its shift is not reported. Scaling,
    // mirroring and shearing are refused and set the outputs to 0.
    struct Case { QTransform t; bool rotation; double angle, cx, cy; } cases[] = {
        {about(90, 10, 0), true, M_PI / 2, 10, 0},
        {about(-45, 3, -7), true, -M_PI / 4, 3, -7},
        {about(180, -2, 5), true, M_PI, -2, 5},
        {QTransform().translate(4, 5), true, 0, 0, 0},
        {QTransform().rotate(0.0001), true, 0.0001 * M_PI / 180, 0, 0},
        {QTransform().scale(2, 2).rotate(30), false, 0, 0, 0},
        {QTransform().scale(-1, 1), false, 0, 0, 0},
        {QTransform().shear(0.5, 0), false, 0, 0, 0},
    };
    for (const Case &k : cases) {
        double angle = -9, cx = -9, cy = -9;
        EXPECT_EQ(transformRotation(k.t, angle, cx, cy), k.rotation);
        // The smallest angle tested, 0.0001 degrees, is about 1.7e-6 radians, far above this
        // tolerance, so rounding it to 0 would fail.
        EXPECT_NEAR(angle, k.angle, 1e-9);
        EXPECT_NEAR(cx, k.cx, 1e-9);
        EXPECT_NEAR(cy, k.cy, 1e-9);
    }
}

TEST(Helpers, PolygonOrientation)
{
    // This is 2^30, so a product of two such coordinates is 2^60, a multiple of 2^32 whose low 32
    // bits are 0.
    const int big = 0x40000000;
    // The sign of a 32-bit sum equal to twice the enclosed area decides. The 10 by 10 square gives
    // 200 and result 0; the same corners in reverse order give -200 and result 1. A sum of zero,
    // as for an empty polygon or a single point, also yields 0.
    struct { QPolygon p; int expected; } cases[] = {
        {QPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 0},
        {QPolygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), 1},
        {QPolygon(), 0},
        {QPolygon({{5, 5}}), 0},
        // The sum 2^31 wraps negative although the rectangle runs the other way.
        {QPolygon({{0, 0}, {0x10000, 0}, {0x10000, 0x4000}, {0, 0x4000}}), 1},
        // Products of 2^60 vanish in 32 bits.
        {QPolygon({{0, 0}, {0, big}, {big, big}, {big, 0}}), 0},
        {QPolygon({{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}}), 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(polygonOrientation(c.p), c.expected) << c.p.size();
}

TEST(Helpers, AppendLine)
{
    QString text;
    EXPECT_EQ(appendLine(text, "first"), QStringLiteral("first"));
    appendLine(text, QByteArray("second"));
    // An empty line still adds its separator when text is already there, which gives the two line
    // ends in a row below.
    appendLine(text, "");
    // A C string is read as Latin-1, so the byte E9 becomes one character, U+00E9.
    appendLine(text, "caf\xE9");
    EXPECT_EQ(text, QStringLiteral("first\nsecond\n\ncaf\u00E9"));
    QString empty;
    // An empty line added to an empty text leaves it empty, so blank lines at the start are not
    // kept.
    appendLine(empty, "");
    EXPECT_TRUE(empty.isEmpty());
    // The cast selects the const char * form; a null pointer is treated like an empty line.
    appendLine(empty, static_cast<const char *>(nullptr));
    EXPECT_TRUE(empty.isEmpty());
}
