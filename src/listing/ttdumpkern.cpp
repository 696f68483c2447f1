// Listing of 'kern': pairs of format 0, state tables of format 1.
#include "ttdump.h"

#include "sfntfile.h"
#include "sfntkern.h"
#include "sfntnum.h"
#include "ttdumpwrite.h"
#include "ttlines.h"

#include <cstring>

namespace {

// The body of a format 1 subtable: in a version 1 table the codec has put
// its words in host order, in a version 0 table it keeps the file's bytes.
struct StateBody {
    // May be null, but then the caller sets size to 0, so that fits() refuses every read of one
    // byte or more.
    const uint8_t *data;
    uint32_t size;
    bool native;
    // The order of the two tests matters: size - at would wrap round if at were larger than size.
    // With size 10, two bytes at 8 fit, while two bytes at 9 do not because only 1 is left.
    bool fits(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }
    // Reads one 16-bit word at a byte offset into the body. A word that is not wholly inside reads
    // as 0, so callers that must tell this from a stored 0 ask fits() first.
    uint16_t word(uint32_t at) const
    {
        if (!fits(at, 2))
            return 0;
        if (native) {
            // Copied with memcpy because the offset comes from the font and may be odd, where a
            // direct 16-bit load would be misaligned.
            uint16_t v;
            memcpy(&v, data + at, 2);
            return v;
        }
        // File order is high byte first: the bytes 01 02 give 0x0102, which is 258.
        return uint16_t((data[at] << 8) | data[at + 1]);
    }
};

const char *stateName(uint32_t s)
{
    switch (s) {
    case 0:
        return "start of text state";
    case 1:
        return "start of line state";
    case 2:
        return "in-word state";
    default:
        return "vendor specific";
    }
}

// "%*d" without the cost of printf, for the many pair lines.
char *padded(char *at, int value, int width)
{
    // Holds the digits in reverse order. The longest int takes 10 digits and a sign, so 12 is
    // enough.
    char digits[12];
    int n = 0;
    // The sign is removed in unsigned arithmetic because negating the smallest int would overflow.
    // -2147483648 becomes 2147483648 here.
    unsigned v = value < 0 ? 0u - unsigned(value) : unsigned(value);
    // The body runs at least once, so that the value 0 still yields the digit "0".
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0)
        digits[n++] = '-';
    // Width is a minimum, as in printf, and longer numbers are not cut. For -45 and width 6 the
    // buffer holds '5', '4', '-', so three blanks are written and then "-45". No NUL is added; the
    // caller continues at the returned position.
    for (int i = n; i < width; ++i)
        *at++ = ' ';
    while (n)
        *at++ = digits[--n];
    return at;
}

// The widths include the gaps between columns: 11 is 5 blanks and a 6-wide number, 14 is 8 blanks
// and a 6-wide number. An int needs at most 11 characters, so a row takes at most 11 + 11 + 11 +
// 14 + 1 = 48 of the 64 bytes. The length is passed on, so no NUL is needed.
void pairRow(FILE *f, int j, int left, int right, int value)
{
    char line[64];
    char *at = padded(line, j, 6);
    at = padded(at, left, 11);
    at = padded(at, right, 11);
    at = padded(at, value, 14);
    *at++ = '\n';
    ttWrite(f, line, size_t(at - line));
}

void listFormat0(FILE *f, const KernSubtable *s)
{
    ttLine(f, "   Kerning pairs subtable (Format 0)");
    ttRule(f, '-', 33);
    ttNewline(f);
    const KernFormat0Header *h = SfntKernFormat0(s);
    const KernPair *pairs = SfntKernPairs(s);
    // Header and pairs are fetched separately and either may be null. Without a header the count
    // is 0 and no pair is read; without pairs the header values are still printed.
    const uint32_t n = h ? h->nPairs : 0;
    ttLine(f, "   NPairs:         %6d", int(n));
    ttLine(f, "   SearchRange:    %6d", h ? int(h->searchRange) : 0);
    ttLine(f, "   EntrySelector:  %6d", h ? int(h->entrySelector) : 0);
    ttLine(f, "   RangeShift:     %6d", h ? int(h->rangeShift) : 0);
    ttNewline(f);
    ttLine(f, "   pair:  left Index:  right Index:  value:");
    ttRule(f, '-', 40);
    for (uint32_t j = 0; pairs && j < n; ++j)
        pairRow(f, int(j), int(pairs[j].left), int(pairs[j].right), int(pairs[j].value)); // "%6d     %6d     %6d        %6d"
    ttNewline(f);
    ttNewline(f);
}

// Every part is read only where it lies inside the body; a part outside is
// left out and no count goes below zero.
void listFormat1(FILE *f, const StateBody &b)
{
    ttLine(f, "   State subtable (Format 1) (Offset = 16)");
    ttRule(f, '-', 39);
    ttNewline(f);
    ttLine(f, "   StateHeader:");
    ttRule(f, '-', 12);
    ttNewline(f);
    // Five words at the start of the body: the size of a state row, then four offsets counted from
    // the same start. The size is taken as signed, so a word above 32767 turns negative and yields
    // no states below.
    const int16_t stateSize = int16_t(b.word(0));
    const uint32_t classTable = b.word(2), stateArray = b.word(4), entryTable = b.word(6), valueTable = b.word(8);
    ttLine(f, "   StateSize:   %6d", int(stateSize));
    ttLine(f, "   ClassTable:  %6d", int(classTable));
    ttLine(f, "   StateArray:  %6d", int(stateArray));
    ttLine(f, "   EntryTable:  %6d", int(entryTable));
    ttNewline(f);
    ttLine(f, "   ValueTable:  %6d", int(valueTable));
    ttNewline(f);

    // The class table starts with two words, the first glyph and the number of glyphs, followed by
    // one class byte per glyph.
    const bool classFits = b.fits(classTable, 4);
    const int16_t firstGlyph = classFits ? int16_t(b.word(classTable)) : 0;
    int32_t nGlyphs = classFits ? int16_t(b.word(classTable + 2)) : 0;
    ttLine(f, "   Class Subtable");
    ttRule(f, '-', 14);
    ttNewline(f);
    ttLine(f, "   FirstGlyph:  %6d", int(firstGlyph));
    ttLine(f, "   NGlyphs:     %6d", int(nGlyphs));
    ttNewline(f);
    ttLine(f, "   ClassArray");
    ttRule(f, '-', 10);
    ttNewline(f);
    ttLine(f, "   Class Code Description:");
    ttRule(f, '-', 23);
    ttLine(f, "   0 =        End of text");
    ttLine(f, "   1 =        Out of bounds");
    ttLine(f, "   2 =        Deleted");
    ttLine(f, "   3 =        End of line");
    // A state row has one byte per class, so the highest class is the row size less 1: a size of 8
    // gives "4 -> 7".
    ttLine(f, "   4 -> %3d = Defined by font developer", int(stateSize) - 1);
    ttNewline(f);
    ttLine(f, "   Glyph:                Class Code:");
    ttRule(f, '-', 33);
    ttNewline(f);
    // The negative count must go before the unsigned comparison below, where it would turn into a
    // huge number and list everything up to the end of the body.
    if (nGlyphs < 0 || !classFits)
        nGlyphs = 0;
    // Limits the count to the class bytes that are present. classFits guarantees that the
    // subtraction cannot wrap. With a body of 100 bytes and the class table at 10, at most 86
    // glyphs are listed. The NGlyphs line above shows the count as stored.
    if (classFits && uint64_t(nGlyphs) > b.size - classTable - 4)
        nGlyphs = int32_t(b.size - classTable - 4);
    ttFragment(f, "   %5d:", int(firstGlyph));
    for (int32_t i = 0; i < nGlyphs; ++i) {
        ttFragment(f, "%4d  ", int(b.data[classTable + 4 + uint32_t(i)]));
        if ((i + 1) % 10 == 0) {
            ttRowEnd(f);
            // Each row is labelled with the glyph of its first column: from first glyph 36, the
            // label after ten codes is 36 + 9 + 1 = 46.
            ttFragment(f, "   %5d:", int(firstGlyph) + i + 1);
        }
    }
    ttNewline(f);
    ttNewline(f);
    ttNewline(f);

    // stateSize 0 or a state array behind the entry table holds no states.
    uint32_t states = stateSize > 0 && entryTable >= stateArray ? (entryTable - stateArray) / uint32_t(stateSize) : 0;
    // The number of states follows from the gap between the state array and the entry table:
    // offsets 30 and 62 with rows of 8 give 4. If the body ends at 50, only (50 - 30) / 8 = 2
    // whole rows remain. The loop below indexes data directly and relies on this limit.
    if (states && stateArray <= b.size && uint64_t(states) * uint32_t(stateSize) > b.size - stateArray)
        states = (b.size - stateArray) / uint32_t(stateSize);
    // The limit above is skipped when the array starts beyond the body, as its subtraction would
    // wrap, so that case is settled here.
    if (stateArray > b.size)
        states = 0;
    if (states) {
        ttLine(f, "   StateArray");
        ttRule(f, '-', 10);
        ttNewline(f);
    }
    for (uint32_t s = 0; s < states; ++s) {
        // Byte offset of the row within the body. It is printed because the new state of an entry
        // is given as such an offset, not as a state number.
        const uint32_t row = stateArray + s * uint32_t(stateSize);
        ttLine(f, "   %3d. State (%s)\t(Offset = %6d)", int(s), stateName(s), int(row));
        ttRule(f, '-', 10);
        ttNewline(f);
        ttFragment(f, "   %5d:", 0);
        for (int e = 0; e < stateSize; ++e) {
            ttFragment(f, "%4d  ", int(b.data[row + uint32_t(e)]));
            if ((e + 1) % 10 == 0) {
                ttNewline(f);
                // A label is written only if more classes follow, so a row of exactly 10 ends
                // without an empty one.
                if (e + 1 < stateSize)
                    ttFragment(f, "   %5d:", e + 1);
            }
        }
        ttNewline(f);
        ttNewline(f);
        ttNewline(f);
    }

    ttLine(f, "   Entry Subtable");
    ttRule(f, '-', 14);
    ttNewline(f);
    ttLine(f, "   Entry:    Offset:    Action (hex):      Description:");
    ttRule(f, '-', 52);
    ttNewline(f);
    // The entry count is not stored, so the entries are taken to run up to the value table, or to
    // the end of the body if that comes first. At 4 bytes each, an entry table at 62 and a value
    // table at 74 give 3 entries.
    const uint32_t entryEnd = valueTable < b.size ? valueTable : b.size;
    const uint32_t entries = entryTable <= entryEnd ? (entryEnd - entryTable) / 4 : 0;
    for (uint32_t e = 0; e < entries; ++e) {
        const uint16_t newState = b.word(entryTable + 4 * e);
        const uint16_t flags = b.word(entryTable + 4 * e + 2);
        char description[256];
        if (flags == 0) {
            snprintf(description, sizeof description, "- No action");
        } else {
            // The top two bits are separate flags and the low 14 bits are the offset of the
            // values. 0x8040 prints the push line and offset 64. The line breaks and blanks inside
            // the strings line up the description column.
            snprintf(description, sizeof description, "%s%s- Offset from start of state table = %d",
                     flags & 0x8000 ? "- Push this glyph onto the kerning stack\n                                       "
                                    : "",
                     flags & 0x4000 ? "- Don't advance to the next glyph before going to the new state\n"
                                      "                                      "
                                    : "",
                     int(flags & 0x3FFF));
        }
        ttRow(f, "   %6d    %6d        %6x      %s", int(e), int(newState), int(flags), description);
    }
    ttNewline(f);
    ttNewline(f);
    ttNewline(f);

    // The values fill the rest of the body, and an odd last byte is dropped: size 81 with the
    // table at 74 gives 3. An entry with offset 76 refers to row (76 - 74) / 2 = 1.
    const uint32_t values = valueTable <= b.size ? (b.size - valueTable) / 2 : 0;
    if (values) {
        ttLine(f, "   Value Table (Offset = %d)", int(valueTable));
        ttRule(f, '-', 11);
        ttNewline(f);
        ttLine(f, "   action:    value (hex):    value (dec):");
        ttRule(f, '-', 39);
        ttNewline(f);
        for (uint32_t v = 0; v < values; ++v) {
            const uint16_t w = b.word(valueTable + 2 * v);
            // The same word is shown raw and as a signed number, since kerning can be negative:
            // 0xffce is -50.
            ttRow(f, "   %6d       %6x             %6d", int(v), int(w), int(int16_t(w)));
        }
    }
}

} // namespace

// Returns 16 if the font has no 'kern' table, the decoder's status if decoding fails, 10 if the
// listing cannot be opened, and otherwise the result of ttClose.
uint16_t ttdumpKern(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("kern"), &entry))
        return 16;
    KernTable *t = nullptr;
    const SfntStatus st = SfntExtIntKern(entry->data, entry->length, &t);
    // The listing is opened only after decoding has succeeded, so a table that cannot be decoded
    // leaves the file untouched. Both failures then share the branch below, which releases the
    // table and lets the decoder's status take precedence over 10.
    FILE *f = st ? nullptr : ttOpenListing(path);
    if (!f) {
        SfntFreeKern(&t);
        return st ? st : 10;
    }
    ttBanner(f, 40, "   ******** 'kern' - kerning table ********", entry);
    ttLine(f, "   Kerning table header");
    ttRule(f, '-', 20);
    ttNewline(f);
    ttLine(f, "   Version:  %6d", int(t->version));
    ttLine(f, "   NTables:  %6d", int(t->nTables));
    ttNewline(f);
    for (uint32_t i = 0; t->subtables && i < t->nTables; ++i) {
        const KernSubtable *s = &t->subtables[i];
        ttLine(f, "   %3d. Kerning Subtable:", int(i + 1));
        ttRule(f, '-', 22);
        ttNewline(f);
        ttLine(f, "   Kerning table subtable header");
        ttRule(f, '-', 29);
        ttNewline(f);
        ttLine(f, "   Format:         %6d", int(s->format));
        ttLine(f, "   Version:        %6d", int(s->version));
        ttLine(f, "   Length:         %6d", int(s->length));
        ttLine(f, "   Coverage (hex): %6x", int(s->coverage));
        if (t->version == 1)
            ttLine(f, "   TupleIndex:     %6d", int(s->tupleIndex));
        ttNewline(f);
        // Dispatch is by subtable format, while the byte order of a format 1 body depends on the
        // table version. An unknown format gets a message and the loop goes on to the next
        // subtable.
        if (s->format == 0)
            listFormat0(f, s);
        else if (s->format == 1)
            listFormat1(f, StateBody{s->data, s->data ? KernSubtableDataSize(s, t->version) : 0, t->version == 1});
        else
            ttLine(f, "   Kerning Table Format %d not implemented yet", int(s->format));
    }
    // The subtables and the bodies that StateBody points into are reached through t, so it may be
    // released only after the loop.
    SfntFreeKern(&t);
    return ttClose(f, 0);
}
