// The lexer's tokens per mode, the token attributes and the display names.
#include "pedfixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds complete messages, so its size is the number of reports. It outlives scan, which clears it
// at the start, and lets a test check the messages of the scan it has just run.
std::vector<std::string> g_messages;
std::string g_pending;

// A message may arrive in several pieces. They are joined in g_pending, and only a call with a
// non-zero last makes an entry, so a report in three pieces still counts as one.
void collect(const char *text, int last)
{
    g_pending += text;
    if (last) {
        g_messages.push_back(g_pending);
        g_pending.clear();
    }
}

// The same text as a string read character by character, or as bytes read
// in place: both must scan alike.
void input(const std::string &text, bool inPlace)
{
    // In place, the lexer gets a pointer to the first byte and one past the last, so the caller's
    // string must stay alive and unchanged until its last token is read. The other branch passes a
    // zero-terminated string with no length.
    if (inPlace)
        lexInputFromMemory(reinterpret_cast<const uint8_t *>(text.data()),
                           reinterpret_cast<const uint8_t *>(text.data() + text.size()));
    else
        lexInputFromString(text.c_str());
}

// "number:text" for every token up to the end of the input.
std::vector<std::string> scan(const std::string &text, int mode = 0, bool inPlace = false)
{
    g_messages.clear();
    pedSetMessageSink(collect);
    // The order matters: the reset clears what the previous scan left, then the input is attached.
    // The mode comes last, so the scan starts in the requested one whatever the first two steps
    // leave.
    lexReset(PED_LEX_BUFFER);
    input(text, inPlace);
    setLexMode(mode);
    std::vector<std::string> out;
    // The guard stops after 100 tokens, so a lexer that never reaches TOK_EOF fails the comparison
    // instead of hanging the test. The end token itself is not stored.
    for (int guard = 0; guard < 100 && nextToken() != TOK_EOF; ++guard)
        out.push_back(std::to_string(lexToken()) + ":" + lexText());
    // Detaching the sink keeps later reports out of g_messages, whose contents the caller still
    // has to examine.
    pedSetMessageSink(nullptr);
    return out;
}

using Tokens = std::vector<std::string>;

} // namespace

TEST(PedLexer, TokensOfTheStartAndTagModes)
{
    // The tokens are written as scan returns them, number and then text. The mode is the one the
    // scan starts in, and the text itself may change it: after "feature", the "{" comes out as tag
    // 7 and not as 139.
    struct Case {
        std::string text;
        int mode;
        Tokens tokens;
        size_t messages;
    } cases[] = {
        {"features", 0, {"130:features"}, 0},
        {"feature{", 0, {"35:feature", "7:{"}, 0},  // the keyword puts the lexer in tag mode
        {"OS/2", 0, {"102:OS/2"}, 0},
        {"OS/2a", 0, {"102:OS/2", "130:a"}, 0},
        {"OS", 0, {"130:OS"}, 0},
        {"OS/x b", 0, {"130:b"}, 1},  // one character given back: "OS/" is an invalid token
        {"-12", 0, {"127:-12"}, 0},
        {"- 12", 0, {"133:-", "127:12"}, 0},
        {"-0", 0, {"133:-", "127:0"}, 0},
        {"007 08 0x1F 0X1F 1.005 0x 1.", 0,
         {"126:007", "130:08", "126:0x1F", "130:0X1F", "125:1.005", "130:0x", "130:1."}, 0},
        {"\\123 \\a.b @c.d [ ] ' , = ; { } < >", 0,
         {"129:\\123", "130:\\a.b", "128:@c.d", "132:[", "134:]", "135:'", "136:,", "137:=", "138:;", "139:{",
          "140:}", "55:<", "56:>"},
         0},
        {"# comment\nsub", 0, {"60:sub"}, 0},
        {"abcde", 1, {"7:abcd", "130:e"}, 0},
        {"; x", 1, {"130:x"}, 0},  // the tag-mode semicolon is skipped
        {"incl;", 1, {"7:incl", "138:;"}, 0},
        {"incluxy;", 1, {"7:y", "138:;"}, 1},  // no fall-back to the tag incl
        {"include(a b.fea);", 0, {"138:;"}, 0},
        {"include(a b.fea)x", 1, {"130:x"}, 0},  // without a context the lexer returns to mode 0
        {"\"ab c ; }\" x", 0, {"131:\"", "130:x"}, 0},
        {"\"a\tzb\" x", 0, {"131:\"", "130:x"}, 1},  // the tab and the character after it
        {"\"open", 0, {"131:\""}, 0},
        {"include(open", 0, {}, 1},
        {"L1.x_2 {", 2, {"11:L1.x_2", "139:{"}, 0},
        {"$ @ sub", 0, {"60:sub"}, 2},
    };
    // The whole table runs once for each kind of input, so a difference between the two readers
    // shows up as a failure in one pass only.
    for (bool inPlace : {false, true})
        for (const Case &c : cases) {
            EXPECT_EQ(scan(c.text, c.mode, inPlace), c.tokens) << c.text << (inPlace ? " in place" : "");
            // The messages belong to the scan in the line above, since each scan empties the list
            // first. Comparing the tokens alone would miss a bad character that was dropped
            // silently.
            EXPECT_EQ(g_messages.size(), c.messages) << c.text;
            for (const std::string &m : g_messages)
                EXPECT_NE(m.find("invalid token"), std::string::npos) << m;
        }
}

TEST(PedLexer, EveryKeywordScansAsItsToken)
{
    // The whole keyword list of mode 0 but include, which the lexer takes itself.
    const std::pair<const char *, int> keywords[] = {
        {"feature", 35}, {"table", 36}, {"script", 37}, {"language", 38}, {"languagesystem", 39},
        {"subtable", 40}, {"lookup", 41}, {"lookupflag", 42}, {"RightToLeft", 43}, {"IgnoreBaseGlyphs", 44},
        {"IgnoreLigatures", 45}, {"IgnoreMarks", 46}, {"UseMarkFilteringSet", 47}, {"MarkAttachmentType", 48},
        {"anon", 49}, {"anonymous", 49}, {"includeDFLT", 50}, {"excludeDFLT", 51}, {"include_dflt", 52},
        {"exclude_dflt", 53}, {"useExtension", 54}, {"<", 55}, {">", 56}, {"enum", 57}, {"enumerate", 57},
        {"except", 58}, {"ignore", 59}, {"sub", 60}, {"substitute", 60}, {"rsub", 61}, {"reversesub", 61},
        {"by", 62}, {"from", 63}, {"pos", 64}, {"position", 64}, {"parameters", 65}, {"featureNames", 66},
        {"sizemenuname", 67}, {"contourpoint", 68}, {"device", 69}, {"anchor", 70}, {"anchorDef", 71},
        {"valueRecordDef", 72}, {"mark", 73}, {"markClass", 74}, {"cursive", 75}, {"base", 76}, {"lig", 77},
        {"ligature", 77}, {"ligComponent", 78}, {"caret", 79}, {"NULL", 80}, {"BASE", 81},
        {"HorizAxis.BaseTagList", 82}, {"HorizAxis.BaseScriptList", 83}, {"VertAxis.BaseTagList", 84},
        {"VertAxis.BaseScriptList", 85}, {"GDEF", 86}, {"GlyphClassDef", 87}, {"Attach", 88},
        {"MarkAttachClass", 89}, {"LigatureCaretByPos", 90}, {"LigatureCaretByIndex", 91},
        {"LigatureCaretByDev", 92}, {"head", 93}, {"FontRevision", 94}, {"hhea", 95}, {"Ascender", 96},
        {"Descender", 97}, {"LineGap", 98}, {"CaretOffset", 99}, {"name", 100}, {"nameid", 101}, {"OS/2", 102},
        {"FSType", 103}, {"fsType", 104}, {"Panose", 105}, {"TypoAscender", 106}, {"TypoDescender", 107},
        {"TypoLineGap", 108}, {"winAscent", 109}, {"winDescent", 110}, {"XHeight", 111}, {"CapHeight", 112},
        {"UnicodeRange", 113}, {"CodePageRange", 114}, {"WeightClass", 115}, {"WidthClass", 116},
        {"Vendor", 117}, {"vhea", 118}, {"VertTypoAscender", 119}, {"VertTypoDescender", 120},
        {"VertTypoLineGap", 121}, {"vmtx", 122}, {"VertOriginY", 123}, {"VertAdvanceY", 124},
    };
    // Each keyword gets a scan of its own, because a word such as "feature" changes the mode for
    // what follows it. Spellings that share a number keep their own text: "anonymous" must give
    // "49:anonymous", not "49:anon".
    for (const auto &k : keywords)
        EXPECT_EQ(scan(k.first), Tokens{std::to_string(k.second) + ":" + k.first}) << k.first;
}

TEST(PedLexer, LongTokensKeep1999CharactersAndSetTheOverflowFlag)
{
    for (bool inPlace : {false, true}) {
        // The name is 501 characters longer than what is kept. The " x" behind it shows where
        // reading resumes.
        const std::string text = std::string(2500, 'g') + " x";
        lexReset(PED_LEX_BUFFER);
        input(text, inPlace);
        EXPECT_EQ(nextToken(), T_GNAME);
        EXPECT_EQ(strlen(lexText()), 1999u);
        EXPECT_TRUE(lexOverflow());
        // Both offsets count from 1 and include their character, so the name runs from 1 to 2500.
        // They measure the input consumed, not the shortened text.
        EXPECT_EQ(lexEnd() - lexBegin() + 1, 2500u);  // every character is consumed
        // The next token must be "x" and not the 501 characters that were cut off, and the
        // overflow flag must describe this token alone.
        EXPECT_EQ(nextToken(), T_GNAME);
        EXPECT_STREQ(lexText(), "x");
        EXPECT_FALSE(lexOverflow());
    }
    // Around the buffer's end both inputs give the same text and flag, with
    // and without a character after the name.
    for (size_t length : {1998u, 1999u, 2000u})
        for (const char *after : {"", " x"}) {
            // The three lengths lie just below, at and just above the 1999 characters that are
            // kept. With an empty ending the name runs into the end of the input, which each
            // reader detects in its own way.
            const std::string text = std::string(length, 'n') + after;
            // Indexed by inPlace: 0 for the string input, 1 for the bytes in place.
            bool flag[2];
            std::string kept[2];
            for (bool inPlace : {false, true}) {
                lexReset(PED_LEX_BUFFER);
                input(text, inPlace);
                EXPECT_EQ(nextToken(), T_GNAME);
                flag[inPlace] = lexOverflow();
                kept[inPlace] = lexText();
                // The end offset follows the input even where the text is cut: a name of 2000
                // characters ends at 2000.
                EXPECT_EQ(lexEnd(), length);
            }
            // Only agreement is required here; the test does not state which of these lengths sets
            // the flag.
            EXPECT_EQ(flag[0], flag[1]) << length << after;
            EXPECT_EQ(kept[0], kept[1]) << length << after;
        }
}

TEST(PedLexer, CountsLinesAndOffsetsAndRefusesABadMode)
{
    for (bool inPlace : {false, true}) {
        const std::string text = "a\r\nb\rc\n  d";
        lexReset(PED_LEX_BUFFER);
        input(text, inPlace);
        for (int line : {1, 2, 3, 4}) {
            nextToken();
            EXPECT_EQ(lexLine(), line);
        }
        // Counted from 0, "d" is at offset 9, after the two blanks at 7 and 8. lexBegin counts
        // from 1 and gives 10, while lexLineStart counts from 0 and gives 7, the first character
        // after the last break.
        EXPECT_EQ(lexBegin() - 1, 9u);
        EXPECT_EQ(lexLineStart(), 7u);
    }
    // Blanks, breaks and comments between tokens, at the start and at the
    // end: the in-place reader skips them at once, and must leave every
    // count where reading them as tokens does.
    for (const char *layout : {" \t a #x\r\n\r\rb\n\n#c\n\t c", "#only", "a#\r", "\n\r\n \r", "a ; \t# c\n\rb # d"}) {
        // One transcript for each input, again indexed by inPlace. The string reader's transcript
        // serves as the reference, so no expected counts are written out.
        std::string seen[2];
        for (bool inPlace : {false, true}) {
            const std::string text = layout;
            lexReset(PED_LEX_BUFFER);
            input(text, inPlace);
            for (int guard = 0; guard < 20; ++guard) {
                const int t = nextToken();
                seen[inPlace] += std::to_string(t) + ":" + lexText() + " line " + std::to_string(lexLine()) + " at " +
                                 std::to_string(lexBegin()) + "-" + std::to_string(lexEnd()) + " from " +
                                 std::to_string(lexLineStart()) + " next " + std::to_string(lexCurrentChar()) + "\n";
                // The end is tested after its state has been recorded, so the counts left by
                // trailing blanks, breaks and comments are compared too.
                if (t == TOK_EOF)
                    break;
            }
        }
        EXPECT_EQ(seen[1], seen[0]) << layout;
    }
    g_messages.clear();
    pedSetMessageSink(collect);
    // A mode the lexer does not have is reported once and replaced by mode 0, so scanning can go
    // on.
    setLexMode(9);
    EXPECT_EQ(lexMode(), 0);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find("Invalid automaton mode = 9 "), std::string::npos);
    pedSetMessageSink(nullptr);
    lexSetErrorHook(nullptr);
    EXPECT_STREQ(pedModeName(7), "string mode");
    EXPECT_STREQ(pedModeName(8), "unknown mode");
}

TEST(PedLexer, AttributesOfTokens)
{
    // isNumber selects the member that is checked, number or text; the expected value for the
    // other is only a filler. An empty message means that nothing may be reported.
    struct Case {
        int token;
        std::string text;
        bool isNumber;
        // The token decides the base: "0042" as T_NUM is decimal 42, while "017" as T_NUMEXT is
        // octal, 1 * 8 + 7 = 15. A tag is packed with its first character highest and padded with
        // blanks, so "ab" gives 0x61622020.
        int32_t number;
        // The text after a leading backslash is removed and the length is cut to 63. A bad first
        // character is reported but kept, as is a CID out of range: 65536 stays 65536.
        std::string kept;
        std::string message;
    } cases[] = {
        {T_GNAME, ".notdef", false, 0, ".notdef", ""},
        {T_GNAME, ".x", false, 0, ".x", "invalid first character in name"},
        {T_GNAME, "1a", false, 0, "1a", "invalid first character in name"},
        {T_LABEL, "9x", false, 0, "9x", "invalid first character in name"},
        {T_GNAME, "\\a", false, 0, "a", ""},
        {T_GNAME, "\\.null", false, 0, ".null", ""},
        {T_GNAME, "\\1a", false, 0, "1a", "invalid first character in name"},
        {T_LABEL, ".x", false, 0, ".x", "invalid first character in name"},
        {T_GNAME, std::string(70, 'g'), false, 0, std::string(63, 'g'), "token too long; max length is 63"},
        {T_CID, "\\65536", true, 65536, "", "not in range 0 .. 65535"},
        {T_CID, "\\65535", true, 65535, "", ""},
        {T_NUM, "-12", true, -12, "", ""},
        // Clamped to 32 bits on either side of the digits read directly (18)
        // and those left to the library (19 and more).
        {T_NUM, "0042", true, 42, "", ""},
        {T_NUM, "2147483648", true, INT32_MAX, "", ""},
        {T_NUM, "-2147483649", true, INT32_MIN, "", ""},
        {T_NUM, "999999999999999999", true, INT32_MAX, "", ""},
        {T_NUM, "-9999999999999999999", true, INT32_MIN, "", ""},
        {T_NUM, "99999999999999999999999", true, INT32_MAX, "", ""},
        {T_CID, "\\000000000000000000012", true, 12, "", ""},
        {T_NUMEXT, "0x1F", true, 31, "", ""},
        {T_NUMEXT, "017", true, 15, "", ""},
        {T_TAG, "ab", true, int32_t(0x61622020), "", ""},
        {K_OS_2, "OS/2", true, int32_t(0x4F532F32), "", ""},
        {T_GCLASS, "@top", false, 0, "@top", ""},
    };
    pedSetMessageSink(collect);
    for (const Case &c : cases) {
        g_messages.clear();
        const TokenAttribute a = pedCreateAttribute(c.token, c.text.c_str());
        if (c.isNumber)
            EXPECT_EQ(a.number, c.number) << c.text;
        else
            EXPECT_EQ(std::string(a.text), c.kept) << c.text;
        if (c.message.empty()) {
            EXPECT_TRUE(g_messages.empty()) << c.text;
        } else {
            ASSERT_EQ(g_messages.size(), 1u) << c.text;
            // Only the start of the message is compared, since the line number after it depends on
            // where the lexer last stood.
            EXPECT_EQ(g_messages[0].rfind("[WARNING] Parser message: " + c.message + " near line ", 0), 0u)
                << g_messages[0];
        }
    }
    pedSetMessageSink(nullptr);
    // Unpacking keeps the padding, so a short tag comes back with four characters.
    EXPECT_STREQ(pedTagText(pedPackTag("ab")), "ab  ");
}

TEST(PedLexer, DisplayNamesOfTokens)
{
    const std::pair<int, const char *> cases[] = {
        {138, "\";\""}, {132, "\"[\""}, {64, "position"}, {102, "OS/2"}, {130, "GNAME"},
        {1, "Eof"},     {133, "\"-\""}, {55, "BeginValue"}, {2, "[\\ \\t]+"}, {27, "\""},
    };
    // The caller supplies the buffer and its size. Punctuation is shown in quotes, and a keyword
    // with two spellings has one name: 64 is "position", although "pos" scans to it as well.
    for (const auto &[token, name] : cases) {
        char out[64];
        EXPECT_STREQ(pedTokenDisplayName(token, out, sizeof out), name) << token;
    }
    EXPECT_STREQ(pedStatementTypeName(13), "reverse chaining single substitution");
    // A number without a name is shown as itself, negative ones included, so the call can take any
    // of these values without a check beforehand.
    EXPECT_STREQ(pedStatementTypeName(29), "type 29");
    EXPECT_STREQ(pedStatementTypeName(-1), "type -1");
}
