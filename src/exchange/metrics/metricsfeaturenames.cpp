/*
 * Looks up readable feature names in a fixed table and builds wrapped lines of escaped glyph
 * names. The line writer keeps its text in a module buffer, beside a count of characters already
 * sent to the file for the same output line. A class is therefore written as begin, any number of
 * adds, then flush; buffered text reaches the file only by a wrap, an overlong name or the flush.
 * As the state is shared, two classes cannot be written in turns, even to different files.
 */
#include "metricsfeaturenames.h"

#include <cstring>

namespace {

struct FriendlyName {
    const char *tag;
    const char *name;
};

// Searched from top to bottom, so the order matters only for equal tags. The rows are not strictly
// sorted (c2sc follows curs), which rules out a binary search.
const FriendlyName kNames[] = {
    {"aalt", "Access All Alternates"},
    {"abvf", "Above-base Forms"},
    {"abvm", "Above-base Mark Positioning"},
    {"abvs", "Above-base Substitutions"},
    {"afrc", "Alternative Fractions"},
    {"akhn", "Akhands"},
    {"blwf", "Below-base Forms"},
    {"blwm", "Below-base Mark Positioning"},
    {"blws", "Below-base Substitutions"},
    {"calt", "Contextual Alternates"},
    {"case", "Case-Sensitive Forms"},
    {"ccmp", "Glyph Composition / Decomposition"},
    {"clig", "Contextual Ligatures"},
    {"cpsp", "Capital Spacing"},
    {"cswh", "Contextual Swash"},
    {"curs", "Cursive Positioning"},
    {"c2sc", "Small Capitals From Capitals"},
    {"c2pc", "Petite Capitals From Capitals"},
    {"dist", "Distances"},
    {"dlig", "Discretionary Ligatures"},
    {"dnom", "Denominators"},
    {"expt", "Expert Forms"},
    {"falt", "Final Glyph on Line Alternates"},
    {"fin2", "Terminal Forms #2"},
    {"fin3", "Terminal Forms #3"},
    {"fina", "Terminal Forms"},
    {"frac", "Fractions"},
    {"fwid", "Full Widths"},
    {"half", "Half Forms"},
    {"haln", "Halant Forms"},
    {"halt", "Alternate Half Widths"},
    {"hist", "Historical Forms"},
    {"hkna", "Horizontal Kana Alternates"},
    {"hlig", "Historical Ligatures"},
    {"hngl", "Hangul"},
    {"hojo", "Hojo Kanji Forms"},
    {"hwid", "Half Widths"},
    {"init", "Initial Forms"},
    {"isol", "Isolated Forms"},
    {"ital", "Italics"},
    {"jalt", "Justification Alternates"},
    {"jp04", "JIS2004 Forms"},
    {"jp78", "JIS78 Forms"},
    {"jp83", "JIS83 Forms"},
    {"jp90", "JIS90 Forms"},
    {"kern", "Kerning"},
    {"lfbd", "Left Bounds"},
    {"liga", "Standard Ligatures"},
    {"ljmo", "Leading Jamo Forms"},
    {"lnum", "Lining Figures"},
    {"locl", "Localized Forms"},
    {"mark", "Mark Positioning"},
    {"med2", "Medial Forms #2"},
    {"medi", "Medial Forms"},
    {"mgrk", "Mathematical Greek"},
    {"mkmk", "Mark to Mark Positioning"},
    {"mset", "Mark Positioning via Substitution"},
    {"nalt", "Alternate Annotation Forms"},
    {"nlck", "NLC Kanji Forms"},
    {"nukt", "Nukta Forms"},
    {"numr", "Numerators"},
    {"onum", "Oldstyle Figures"},
    {"opbd", "Optical Bounds"},
    {"ordn", "Ordinals"},
    {"ornm", "Ornaments"},
    {"palt", "Proportional Alternate Widths"},
    {"pcap", "Petite Capitals"},
    {"pnum", "Proportional Figures"},
    {"pres", "Pre-Base Substitutions"},
    {"pstf", "Post-base Forms"},
    {"psts", "Post-base Substitutions"},
    {"pwid", "Proportional Widths"},
    {"qwid", "Quarter Widths"},
    {"rand", "Randomize"},
    {"rlig", "Required Ligatures"},
    {"rphf", "Reph Forms"},
    {"rtbd", "Right Bounds"},
    {"rtla", "Right-to-left Alternates"},
    {"ruby", "Ruby Notation Forms"},
    {"salt", "Stylistic Alternates"},
    {"sinf", "Scientific Inferiors"},
    {"size", "Optical size"},
    {"smcp", "Small Capitals"},
    {"smpl", "Simplified Forms"},
    {"ss01", "to 'ss20' Stylistic Set 1 to 20"},
    {"subs", "Subscript"},
    {"sups", "Superscript"},
    {"swsh", "Swash"},
    {"titl", "Titling"},
    {"tjmo", "Trailing Jamo Forms"},
    {"tnam", "Traditional Name Forms"},
    {"tnum", "Tabular Figures"},
    {"trad", "Traditional Forms"},
    {"twid", "Third Widths"},
    {"unic", "Unicase"},
    {"valt", "Alternate Vertical Metrics"},
    {"vatu", "Vattu Variants"},
    {"vert", "Vertical Writing"},
    {"vhal", "Alternate Vertical Half Metrics"},
    {"vjmo", "Vowel Jamo Forms"},
    {"vkna", "Vertical Kana Alternates"},
    {"vkrn", "Vertical Kerning"},
    {"vpal", "Proportional Alternate Vertical Metrics"},
    {"vrt2", "Vertical Alternates and Rotation"},
    {"zero", "Slashed Zero"},
};

// Includes the terminator. At most 80 characters are buffered once the wrap test is done, so a
// name of up to 117 characters fits in any case.
constexpr size_t kLineSize = 200;
char line[kLineSize];
// Characters of the current output line already written past the buffer
// (by a name too long for it).
size_t written = 0;

} // namespace

const char *featureFriendlyName(const char *tag)
{
    // A null tag matches no row and gets the default text.
    for (const FriendlyName &row : kNames)
        if (tag && strcmp(row.tag, tag) == 0)
            return row.name;
    return "no_friendly_name_available";
}

void classLineBegin()
{
    // Discards buffered text without writing it, so the previous class must have been flushed
    // before.
    memset(line, 0, sizeof line);
    written = 0;
}

void classLineAdd(const char *glyphName, FILE *file)
{
    const char *name = glyphName ? glyphName : "";
    // Tested before the name is added, so a line may end beyond 80: at 78 characters a name of 5
    // still goes on, making 85, and the next add wraps.
    if (written + strlen(line) > 80) {
        fputs(line, file);
        memset(line, 0, sizeof line);
        written = 0;
        fputs("\n", file);
        // The indent counts towards the new line's length; with the space put before each name,
        // the first backslash lands in column 10.
        strcpy(line, "        ");
    }
    const size_t used = strlen(line);
    const size_t n = strlen(name);
    // The strict comparison leaves one byte for the terminator, which the copy of n + 1 bytes
    // brings along.
    if (used + 2 + n < kLineSize) {
        line[used] = ' ';
        line[used + 1] = '\\';
        memcpy(line + used + 2, name, n + 1);
        return;
    }
    // The buffer goes out first to keep the names in order.
    fputs(line, file);
    fputs(" \\", file);
    fputs(name, file);
    // Remembers the length now in the file, since the buffer is emptied: 8 buffered characters and
    // a name of 300 make 310, so the next add starts a new line.
    written += used + 2 + n;
    memset(line, 0, sizeof line);
}

// Needed after the last add, or the tail of the class would be missing from the file. The count is
// reset as well, so the next class does not wrap early.
void classLineFlush(FILE *file)
{
    fputs(line, file);
    memset(line, 0, sizeof line);
    written = 0;
}
