/*
 * Exercises QZOVffValue leaf nodes: how they accept, refuse, store and display integers, floating
 * point numbers, text and raw bytes. Each test builds its own TestRoot and hangs values under it,
 * so error messages name them by paths such as /b. Refusals are seen in captured stdout, while
 * accepted edits show in the value's forms, in its changed flag and in the paths gathered in
 * root.changes. The display override of QZOVValidator is shared by all values, so the tests that
 * switch it finish by setting it back to 0.
 */
#include "nodefixtures.h"
#include "qzovvalidator.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>

namespace {

struct Posted {
    std::string text;
};

// Runs f with stdout captured; returns what was posted.
template <class F>
std::string posted(F &&f)
{
    // The capture has to be in place before f runs, and its text is taken before the object goes
    // out of scope.
    StdoutCapture out;
    f();
    return out.take();
}

} // namespace

TEST(Values, IntegerRangeErrorsKeepTheOldValue)
{
    TestRoot root;
    // The display mode also shapes the message: the same 256 is reported as 0x100 with limits 0x00
    // - 0xff when hex is set. For type 10 the bad -1 is reported as 4294967295, its 32 bits read
    // as unsigned, while types 3 and 6 have negative lower limits.
    struct Case {
        int type;
        bool hex;
        int start, bad;
        const char *message;
    } cases[] = {
        {5, false, 7, 256, "[ERROR] Node \"/b\" value 256 out of range (0 - 255).\n"},
        {5, true, 7, 256, "[ERROR] Node \"/b\" value 0x100 out of range (0x00 - 0xff).\n"},
        {6, false, -3, 40000, "[ERROR] Node \"/b\" value 40000 out of range (-32768 - 32767).\n"},
        {10, false, 3, -1, "[ERROR] Node \"/b\" value 4294967295 out of range (0 - 65535).\n"},
        {3, false, 1, 200, "[ERROR] Node \"/b\" value 200 out of range (-128 - 127).\n"},
    };
    for (const Case &c : cases) {
        QZOVffValue v(&root, c.type, c.start, c.hex, "b");
        std::string out = posted([&] { v.setInt(c.bad); });
        EXPECT_EQ(out, c.message);
        EXPECT_EQ(v.intValue(), c.start);
        EXPECT_FALSE(v.isChanged());
    }
}

TEST(Values, NewNodeOutOfRangeEndsWithAValidValue)
{
    TestRoot root;
    // Starting at -1 makes sure that a 0 found later was really read from a node.
    int v = -1, s = -1, d = -1;
    QString text;
    std::string out = posted([&] {
        // A constructor has no earlier value to fall back on, so a refused 256 ends as 0 and is
        // still reported. The nodes live only inside the lambda, which is why their results are
        // copied out here.
        QZOVffValue b(&root, 5, 256, false, "b");
        v = b.intValue();
        text = b.text();
        s = QZOVffValue(&root, 6, 70000, false, "s").intValue();
        // A date before 1970 (5 seconds after 1904) is kept as it is.
        d = QZOVffValue(&root, 16, 5, false, "d").intValue();
    });
    EXPECT_EQ(v, 0);
    EXPECT_EQ(text, QStringLiteral("0"));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(d, 5);
    EXPECT_NE(out.find("value 256 out of range (0 - 255)"), std::string::npos);
}

TEST(Values, FloatingRangeErrors)
{
    TestRoot root;
    // 1e39 lies beyond the largest single precision number, about 3.4e38. Type 18 refuses it,
    // while type 19 stores the same number at the end of this test and refuses infinity and NaN.
    struct Case {
        int type;
        double bad;
        const char *shown;
    } cases[] = {
        {18, 1e39, "1e+39"},
        {19, std::numeric_limits<double>::infinity(), "inf"},
        {19, std::nan(""), "nan"},
    };
    for (const Case &c : cases) {
        QZOVffValue v(&root, c.type, 2.5, "f");
        std::string out = posted([&] { v.setFloat(c.bad); });
        EXPECT_EQ(out, std::string("[ERROR] Node \"/f\" floating point value ") + c.shown + " out of range.\n");
        EXPECT_DOUBLE_EQ(v.floatValue(), 2.5);
    }
    QZOVffValue ok(&root, 19, 1e39, "g");
    EXPECT_DOUBLE_EQ(ok.floatValue(), 1e39);
}

TEST(Values, MalformedTextIsRefusedAndLeavesAllFormsAlone)
{
    TestRoot root;
    struct Case {
        int type;
        const char *text;
        const char *message;
    } cases[] = {
        {10, "12x!", "[ERROR] Node \"/v\" invalid integer number format \"12x!\".\n"},
        {16, "yesterday", "[ERROR] Node \"/v\" invalid date/time string \"yesterday\".\n"},
        {18, "1.5.6", "[ERROR] Node \"/v\" invalid floating point number format \"1.5.6\".\n"},
        // A decimal text one past LONG's range, which the parser's unsigned
        // reading would otherwise wrap to -2147483648.
        {13, "2147483648", "[ERROR] Node \"/v\" value 2147483648 out of range (-2147483648 - 2147483647).\n"},
        {13, "4294967295", "[ERROR] Node \"/v\" value 4294967295 out of range (-2147483648 - 2147483647).\n"},
    };
    for (const Case &c : cases) {
        // For type 16 the start value is 3000000000 seconds after 1904, a moment in January 1999.
        // As an int the same 32 bits read -1294967296.
        QZOVffValue v(&root, c.type, c.type == 16 ? int(3000000000u) : 42, false, "v");
        // The constructor used for all rows takes an integer, so the floating point row gets its
        // value here. setFloat leaves the changed flag down, which the last check in the loop
        // relies on.
        if (c.type == 18)
            v.setFloat(42.0);
        // All four forms are read before the edit, so a refused text that altered just one of them
        // would be noticed.
        QString text = v.text();
        QByteArray raw = v.rawData();
        int i = v.intValue();
        double d = v.floatValue();
        EXPECT_EQ(posted([&] { v.changeText(QString::fromLatin1(c.text)); }), c.message);
        EXPECT_EQ(v.text(), text);
        EXPECT_EQ(v.rawData(), raw);
        EXPECT_EQ(v.intValue(), i);
        EXPECT_DOUBLE_EQ(v.floatValue(), d);
        EXPECT_FALSE(v.isChanged());
    }
    // The quotes do not count towards the length: 'abcde' is refused for its five inner
    // characters, not for seven.
    QZOVffValue raw(&root, 4, "abcd", "r");
    EXPECT_EQ(posted([&] { raw.changeText(QStringLiteral("'abcde'")); }),
              "[ERROR] Node \"/r\" string \"'abcde'\" has more than 4 characters.\n");
    EXPECT_EQ(raw.rawData(), QByteArray("abcd"));
}

TEST(Values, EachKindParsesAndFormatsInBothDisplayModes)
{
    TestRoot root;
    // The value column is the stored integer. Type 15 scales by 65536, so 1.5 becomes 98304 or
    // 0x00018000; type 9 scales by 16384, so 1 becomes 0x4000. Type 14 packs four characters into
    // one number, first character highest. Type 17 reads 4294967295 as unsigned, which intValue
    // returns as -1.
    struct Case {
        int type;
        const char *input;
        int value;
        const char *decimal, *hex;
    } cases[] = {
        {5, "0x1f", 31, "31", "0x1f"},
        {6, "-2", -2, "-2", "0xfffe"},
        {10, "65535", 65535, "65535", "0xffff"},
        {12, "16777215", 16777215, "16777215", "0xffffff"},
        {13, "-1", -1, "-1", "0xffffffff"},
        {14, "'cmap'", 0x636d6170, "'cmap'", "0x636d6170"},
        {15, "1.5", 98304, "1.500", "0x00018000"},
        {9, "1", 16384, "1.000000", "0x4000"},
        {17, "4294967295", -1, "4294967295", "0xffffffff"},
    };
    for (const Case &c : cases) {
        QZOVffValue v(&root, c.type, 0, false, "v");
        v.changeText(QString::fromLatin1(c.input));
        EXPECT_EQ(v.intValue(), c.value) << c.input;
        EXPECT_EQ(v.text(), QString::fromLatin1(c.decimal)) << c.input;
        EXPECT_TRUE(v.isChanged());
        // Lowering the flag after the real edit lets the later check prove that setHexMode does
        // not raise it.
        v.setChangedFlag(false);
        v.setHexMode(true);
        // The new display form is built on the next read and is no edit.
        EXPECT_EQ(v.text(), QString::fromLatin1(c.hex)) << c.input;
        EXPECT_FALSE(v.isChanged());
        EXPECT_TRUE(v.isHexMode());
        // And the hexadecimal text reads back to the same value.
        v.changeText(QString::fromLatin1(c.hex));
        EXPECT_EQ(v.intValue(), c.value) << c.hex;
    }
}

TEST(Values, TextRawAndFloatKindsKeepTheirForms)
{
    TestRoot root;
    QZOVffValue text(&root, QStringLiteral("Hello"), "t");
    EXPECT_EQ(text.valueType(), 1);
    EXPECT_EQ(text.text(), QStringLiteral("Hello"));
    EXPECT_EQ(text.rawData(), QByteArray("Hello"));

    QZOVffValue raw(&root, 4, "ab\0\0", "r");
    // The length is spelled out because the one-argument QByteArray constructor would stop at the
    // first zero byte and compare just "ab".
    EXPECT_EQ(raw.rawData(), QByteArray("ab\0\0", 4));
    QZOVffValue raw2(&root, 4, "ab\x20\x20", "r2");
    EXPECT_EQ(raw2.text(), QStringLiteral("'ab  '"));
    raw2.changeText(QStringLiteral("'wxyz'"));
    EXPECT_EQ(raw2.rawData(), QByteArray("wxyz"));

    QZOVffValue f(&root, 18, 2.6, "f");
    // The value length only shapes the text: 999 shows 2.6 rounded to 3, and 2 shows two decimals.
    // The stored number stays 2.6 throughout.
    f.setValueLength(999);
    EXPECT_EQ(f.text(), QStringLiteral("3"));
    f.setValueLength(2);
    EXPECT_EQ(f.text(), QStringLiteral("2.60"));
    EXPECT_DOUBLE_EQ(f.floatValue(), 2.6);
}

TEST(Values, ChangeOperationsNotifyOnlyOnRealChange)
{
    TestRoot root;
    auto *v = new QZOVffValue(&root, 10, 5, false, "v");
    // The change operations compare first: writing 5 over 5 adds no path to root.changes, and
    // writing 6 adds exactly one.
    v->changeInt(5);
    EXPECT_TRUE(root.changes.empty());
    EXPECT_FALSE(v->isChanged());
    v->changeInt(6);
    ASSERT_EQ(root.changes.size(), 1u);
    EXPECT_EQ(root.changes[0], QByteArray("/v"));
    EXPECT_TRUE(v->isChanged());
    // Text that denotes the same value shows the same text: no change.
    v->changeText(QStringLiteral("0x6"));
    EXPECT_EQ(root.changes.size(), 1u);
    auto *f = new QZOVffValue(&root, 19, 1.0, "f");
    f->changeFloat(1.0);
    EXPECT_EQ(root.changes.size(), 1u);
    f->changeFloat(1.25);
    EXPECT_EQ(root.changes.size(), 2u);
}

TEST(Values, DisplayOverrideRebuildsEveryText)
{
    TestRoot root;
    QZOVffValue v(&root, 10, 255, false, "v");
    EXPECT_EQ(v.text(), QStringLiteral("255"));
    // Override 2 shows hexadecimal even though the node's own mode is decimal, and 0 gives the
    // node its own mode back. The text has to be rebuilt on the next read although the value never
    // changed.
    QZOVValidator::setDisplayOverride(2);
    EXPECT_EQ(v.text(), QStringLiteral("0x00ff"));
    QZOVValidator::setDisplayOverride(0);
    EXPECT_EQ(v.text(), QStringLiteral("255"));
    EXPECT_FALSE(v.isChanged());
}

TEST(Values, TheShownTextIsNoEdit)
{
    TestRoot root;
    // 0x019c39ee shows as 412.226; that text read back would be 0x019c39db.
    auto *v = new QZOVffValue(&root, 15, int(0x019c39ee), false, "fontRevision");
    const QString shown = v->text();
    EXPECT_EQ(shown, QStringLiteral("412.226"));
    // Three decimals cannot carry the whole fraction: 0x39ee is 14830/65536, about 0.226288, while
    // 0.226 reads back as 14811, or 0x39db. Submitting the text already shown must therefore leave
    // the stored bits alone.
    v->changeText(shown);
    EXPECT_EQ(v->intValue(), int(0x019c39ee));
    EXPECT_FALSE(v->isChanged());
    EXPECT_TRUE(root.changes.empty());
    // This text differs from the one shown, so it is parsed: 412.5 * 65536 is 27033600.
    v->changeText(QStringLiteral("412.5"));
    EXPECT_EQ(v->intValue(), int(412.5 * 65536));

    // Switching the display back and forth never rounds the value either.
    auto *w = new QZOVffValue(&root, 15, int(0x019c39ee), false, "again");
    for (int override : {2, 1, 0}) {
        QZOVValidator::setDisplayOverride(override);
        // Called for its effect: reading the text makes the node build the form for the current
        // override before the integer is checked.
        w->text();
        EXPECT_EQ(w->intValue(), int(0x019c39ee)) << override;
    }
    w->setHexMode(true);
    EXPECT_EQ(w->text(), QStringLiteral("0x019c39ee"));
    w->setHexMode(false);
    EXPECT_EQ(w->text(), QStringLiteral("412.226"));
    EXPECT_EQ(w->intValue(), int(0x019c39ee));
    EXPECT_FALSE(w->isChanged());
}
