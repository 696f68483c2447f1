/*
 * Checks how QZOVff::moveValue copies a value node into a field of given length or into a
 * heap-allocated C string, and what remainingColumnNames leaves over. Tables of cases hold makers
 * instead of nodes, because a node needs a parent and the TestRoot is created after the table. The
 * fixed-length tests compare the field byte by byte, mostly against a 0xCC marker, and read posted
 * errors from captured stdout. In the string tests moveValue frees the old string, and the test
 * frees whatever the field holds at the end.
 */
#include "nodefixtures.h"
#include "qzovff.h"
#include "zovalloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Takes the bytes as they lie in memory, so the expected values follow the byte order of the host.
// On a little-endian machine int16_t(-2) gives FE FF. T must be trivially copyable.
template <class T>
Bytes bytesOf(T v)
{
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

// Heap field of exactly the given length, filled with a marker, so that
// ASan sees any write past it and a test sees any byte left unwritten.
Bytes markedField(size_t length)
{
    // Parentheses are needed here: braces would ask for a list of two elements instead of length
    // copies of 0xCC.
    return Bytes(length, 0xCC);
}

char *heapString(const char *s)
{
    // The extra byte is the terminator. The memory comes from malloc because moveValue releases
    // the old string and the tests release the result with std::free. s must not be null.
    const size_t n = std::strlen(s) + 1;
    char *p = static_cast<char *>(std::malloc(n));
    std::memcpy(p, s, n);
    return p;
}

using Maker = std::function<QZOVffValue *(QZOVffNode *)>;

// Captures by value, since the lambda runs long after this call has returned. The fixed name "x"
// is what makes the mismatch messages below read "/x".
Maker intValue(int type, int v)
{
    return [=](QZOVffNode *p) { return new QZOVffValue(p, type, v, false, "x"); };
}

Maker floatValue(int type, double v)
{
    return [=](QZOVffNode *p) { return new QZOVffValue(p, type, v, "x"); };
}

Maker textValue(const QString &t)
{
    return [=](QZOVffNode *p) { return new QZOVffValue(p, t, "x"); };
}

// Builds a node whose declared length can exceed the bytes it was given, for example 4 with only
// "ab" set. The lambda keeps the pointer and not the text, so bytes must outlive the maker; string
// literals do.
Maker rawValue(unsigned length, const char *bytes, unsigned used)
{
    return [=](QZOVffNode *p) {
        auto *v = new QZOVffValue(p, length, nullptr, "x");
        v->setRaw(bytes, used);
        return v;
    };
}

// Gives a list column names without a table behind it, by filling the inherited m_columnNames
// directly.
class ColumnList : public QZOVffList
{
public:
    ColumnList(QZOVffNode *parent, std::vector<std::string> names) : QZOVffList(parent, "L")
    {
        m_columnNames = std::move(names);
    }
};

} // namespace

TEST(MoveValue, WritesEachSizeClass)
{
    // Sizes are those of the stored type, not of the name: UINT24 fills four bytes. 3000000000 is
    // too large for int, so it goes in as a negative int and must come out with the same 32 bits.
    // The accented text is five bytes of UTF-8 but three of Latin-1, and three are expected.
    struct Case {
        const char *what;
        Maker make;
        Bytes expected;
    } cases[] = {
        {"raw padded with zeros", rawValue(4, "ab", 2), {'a', 'b', 0, 0}},
        {"raw full", rawValue(3, "xyz", 3), {'x', 'y', 'z'}},
        {"CHAR", intValue(3, -5), {0xFB}},
        {"CHAR(1)", intValue(4, 'A'), {'A'}},
        {"BYTE", intValue(5, 200), {200}},
        {"SHORT", intValue(6, -2), bytesOf<int16_t>(-2)},
        {"CHAR(2)", intValue(7, 0x4142), bytesOf<int16_t>(0x4142)},
        {"FWORD", intValue(8, -32768), bytesOf<int16_t>(-32768)},
        {"F2DOT14", intValue(9, -16384), bytesOf<int16_t>(-16384)},
        {"USHORT", intValue(10, 65535), bytesOf<uint16_t>(65535)},
        {"UFWORD", intValue(11, 40000), bytesOf<uint16_t>(40000)},
        {"UINT24", intValue(12, 0x123456), bytesOf<uint32_t>(0x123456)},
        {"LONG", intValue(13, -100000), bytesOf<int32_t>(-100000)},
        {"CHAR(4)", intValue(14, 0x68656164), bytesOf<int32_t>(0x68656164)},
        {"Fixed", intValue(15, 0x00018000), bytesOf<int32_t>(0x00018000)},
        {"LONGDATETIME", intValue(16, int(3000000000u)), bytesOf<uint32_t>(3000000000u)},
        {"ULONG", intValue(17, -1), bytesOf<uint32_t>(0xFFFFFFFFu)},
        {"float", floatValue(18, 0.1), bytesOf<float>(0.1f)},
        {"double", floatValue(19, 0.1), bytesOf<double>(0.1)},
        {"text", textValue(QStringLiteral("abc")), {'a', 'b', 'c'}},
        {"Latin-1 text", textValue(QString::fromUtf8("\xC3\xA9t\xC3\xA9")), {0xE9, 't', 0xE9}},
    };
    TestRoot root;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QZOVffValue *v = c.make(&root);
        Bytes field = markedField(c.expected.size());
        StdoutCapture out;
        EXPECT_TRUE(QZOVff::moveValue(field.data(), v, field.size()));
        EXPECT_EQ(out.take(), "");
        EXPECT_EQ(field, c.expected);
        // All cases use the name "x" under one root, so the node has to go before the next one is
        // made.
        delete v;
    }
}

TEST(MoveValue, FloatHoldsSinglePrecision)
{
    TestRoot root;
    QZOVffValue v(&root, 18, 0.1, "f");
    float f = 0;
    ASSERT_TRUE(QZOVff::moveValue(&f, &v, sizeof f));
    EXPECT_EQ(f, 0.1f);
    // Widened back to double, 0.1f is not 0.1. This shows that the value really was rounded to
    // single precision on its way.
    EXPECT_NE(double(f), 0.1);
}

TEST(MoveValue, SizeMismatchPostsAndLeavesTheField)
{
    // In the message, source is the size the value needs and target is the length of the field. A
    // raw value counts with its declared length, so 4 with two bytes used still reports source=4.
    struct Case {
        const char *what;
        Maker make;
        size_t length;
        const char *message;
    } cases[] = {
        {"SHORT into 4", intValue(6, 7), 4, "source=2,target=4"},
        {"BYTE into 2", intValue(5, 7), 2, "source=1,target=2"},
        {"LONG into 2", intValue(13, 7), 2, "source=4,target=2"},
        {"UINT24 into 3", intValue(12, 7), 3, "source=4,target=3"},
        {"float into 8", floatValue(18, 1.5), 8, "source=4,target=8"},
        {"double into 4", floatValue(19, 1.5), 4, "source=8,target=4"},
        {"raw 4 into 3", rawValue(4, "ab", 2), 3, "source=4,target=3"},
        {"raw 4 into 5", rawValue(4, "abcd", 4), 5, "source=4,target=5"},
        // Three Latin-1 characters are six bytes of UTF-8: only 3 fits.
        {"text into 2", textValue(QString::fromUtf8("\xC3\xA4\xC3\xB6\xC3\xBC")), 2, "source=3,target=2"},
        {"text into 4", textValue(QString::fromUtf8("\xC3\xA4\xC3\xB6\xC3\xBC")), 4, "source=3,target=4"},
        {"text into 6", textValue(QString::fromUtf8("\xC3\xA4\xC3\xB6\xC3\xBC")), 6, "source=3,target=6"},
        {"empty text into 1", textValue(QString()), 1, "source=0,target=1"},
    };
    TestRoot root;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QZOVffValue *v = c.make(&root);
        Bytes field = markedField(c.length);
        StdoutCapture out;
        EXPECT_FALSE(QZOVff::moveValue(field.data(), v, field.size()));
        EXPECT_EQ(out.take(),
                  std::string("[ERROR] QZOVff::moveValue(/x) : size mismatch (") + c.message + ").\n");
        // The marker must be intact over the whole length, which means the sizes are compared
        // before the first byte is written.
        EXPECT_EQ(field, markedField(c.length));
        delete v;
    }
}

TEST(MoveValue, LatinTextFitsOnlyItsOwnLength)
{
    TestRoot root;
    QZOVffValue v(&root, QString::fromUtf8("\xC3\xA4\xC3\xB6\xC3\xBC"), "t");
    // Exactly three bytes: the text is written without a terminator, and a fourth byte would land
    // outside the array.
    unsigned char field[3] = {0, 0, 0};
    StdoutCapture out;
    EXPECT_TRUE(QZOVff::moveValue(field, &v, 3));
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(Bytes(field, field + 3), (Bytes{0xE4, 0xF6, 0xFC}));
}

TEST(MoveValue, RawLongerThanAShrunkLengthStaysInTheField)
{
    TestRoot root;
    QZOVffValue v(&root, 4u, "abcd", "r");
    // The node was given four bytes and now declares two. The size check passes with 2 against 2,
    // so the copy has to be limited by the length and not by the bytes held.
    v.setValueLength(2);
    Bytes field = markedField(2);
    EXPECT_TRUE(QZOVff::moveValue(field.data(), &v, field.size()));
    EXPECT_EQ(field, (Bytes{'a', 'b'}));
}

TEST(MoveValue, NullNodeIsSuccessWithoutEffect)
{
    Bytes field = markedField(4);
    char *s = heapString("keep");
    StdoutCapture out;
    EXPECT_TRUE(QZOVff::moveValue(field.data(), nullptr, field.size()));
    EXPECT_TRUE(QZOVff::moveValue(&s, nullptr));
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(field, markedField(4));
    EXPECT_STREQ(s, "keep");
    std::free(s);
}

TEST(MoveValue, StringFieldTakesACopyAndFreesTheOld)
{
    TestRoot root;
    struct Case {
        const char *before;
        QString text;
        const char *after;
    } cases[] = {
        {"old name", QStringLiteral("new"), "new"},
        {nullptr, QStringLiteral("first"), "first"},
        {"x", QString(), ""},
        {"", QString::fromUtf8("caf\xC3\xA9"), "caf\xE9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        QZOVffValue v(&root, c.text, "s");
        // The old string is freed by moveValue; LeakSanitizer reports it otherwise.
        char *field = c.before ? heapString(c.before) : nullptr;
        // Takes the address of the pointer, because the string is replaced and not overwritten in
        // place. A null field is accepted, and empty text yields an allocated "" instead of null.
        EXPECT_TRUE(QZOVff::moveValue(&field, &v));
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field, c.after);
        std::free(field);
    }
}

TEST(MoveValue, StringOutOfMemoryKeepsTheOldString)
{
    TestRoot root;
    QZOVffValue v(&root, QStringLiteral("new"), "s");
    char *field = heapString("old");
    char *before = field;
    StdoutCapture out;
    // Makes the next allocation through zovalloc fail. The result is kept in ok so that -1 can
    // switch the failure off before the checks run.
    zovSetAllocFailAfter(0);
    const bool ok = QZOVff::moveValue(&field, &v);
    zovSetAllocFailAfter(-1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(out.take(), "[ERROR] QZOVff::moveValue(/s) : out of memory.\n");
    // The same pointer with the same text shows that the copy is allocated before the old string
    // is given up.
    EXPECT_EQ(field, before);
    EXPECT_STREQ(field, "old");
    std::free(field);
}

TEST(MoveValue, RemainingColumnNamesDropsFirstOccurrences)
{
    TestRoot root;
    // Each taken name removes one occurrence, the first still left: taking "a" from a, b, a, c
    // leaves b, a, c, and taking it twice removes both. Unknown names such as "x" are ignored, and
    // the order of the rest is kept.
    struct Case {
        std::vector<std::string> columns, taken, rest;
    } cases[] = {
        {{"a", "b", "a", "c"}, {"a", "x"}, {"b", "a", "c"}},
        {{"a", "b", "a"}, {"a", "a"}, {"b"}},
        {{"a", "b"}, {}, {"a", "b"}},
        {{}, {"a"}, {}},
    };
    for (const Case &c : cases) {
        ColumnList list(&root, c.columns);
        EXPECT_EQ(QZOVff::remainingColumnNames(&list, c.taken), c.rest);
    }
    EXPECT_TRUE(QZOVff::remainingColumnNames(nullptr, {"a"}).empty());
}
