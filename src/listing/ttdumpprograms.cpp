// Listings of 'cvt ', 'fpgm' and 'prep': control values in rows of eight,
// programs as mnemonics with their pushed values in fields of 14 columns.
#include "ttdump.h"

#include "sfntfile.h"
#include "sfntgasp.h"
#include "sfntnum.h"
#include "ttinstr.h"
#include "ttdumpwrite.h"
#include "ttlines.h"

#include <cstdarg>
#include <vector>

// Decodes the table before opening the listing, so a table that fails to decode leaves the file at
// path untouched. Returns 13 without a 'cvt ', the decoder's status, 10 when the listing cannot be
// opened, or 40 from ttClose.
uint16_t ttdumpCvt(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("cvt "), &entry))
        return 13;
    CvtTable *t = nullptr;
    const SfntStatus st = SfntExtIntCvt(entry->data, &t, entry->length);
    FILE *f = st ? nullptr : ttOpenListing(path);
    if (!f) {
        SfntFreeCvt(&t);
        return st ? st : 10;
    }
    ttBanner(f, 40, "   ****** 'cvt' - Control Value Table *****", entry);
    ttLine(f, "          Cvt Values:");
    ttLine(f, "   Index:");
    ttNewline(f);
    ttFragment(f, "   %5d:    ", 0);
    for (uint32_t j = 0; t->values && j < t->count; ++j) {
        ttFragment(f, "%6d  ", int(t->values[j]));
        // The label of the next row is written as soon as the eighth value is out. With 16 values
        // the labels are 0, 8 and 16, and the last one stands alone; an empty table shows just
        // label 0.
        if ((j + 1) % 8 == 0) {
            ttRowEnd(f);
            ttFragment(f, "   %5d:    ", int(j + 1));
        }
    }
    ttNewline(f);
    ttNewline(f);
    ttNewline(f);
    SfntFreeCvt(&t);
    return ttClose(f, 0);
}

namespace {

// A field of 14 columns; a row holds five after its three blanks.
void field(FILE *f, int *column, const char *format, ...) __attribute__((format(printf, 3, 4)));
void field(FILE *f, int *column, const char *format, ...)
{
    char text[64];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passed through "%s" so that a percent sign in the finished text is not read as a conversion.
    ttFragment(f, "%s", text);
    *column += 14;
    // From column 3, four fields reach 59 and the fifth reaches 73, which ends the row. The count
    // goes up by 14 whatever the text's real width.
    if (*column > 70) {
        ttRowEnd(f);
        ttFragment(f, "   ");
        *column = 3;
    }
}

uint16_t dumpProgram(SfntFont *font, const char *path, const char *tag, uint16_t missing, const char *title)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag(tag), &entry))
        return missing;
    FILE *f = ttOpenListing(path);
    if (!f)
        return 10;
    ttBanner(f, 40, title, entry);
    ttFragment(f, "   ");
    int column = 3;
    const uint8_t *cursor = entry->data;
    const uint8_t *end = entry->data ? entry->data + entry->length : nullptr;
    std::vector<int32_t> values(2048);
    while (cursor && cursor < end) {
        // The call moves cursor past what it decoded, and the loop ends only through that. The one
        // buffer of values is reused for each instruction, with its size passed as the limit.
        int count = 0;
        // A program that ends inside a push lists the values it holds.
        const char *mnemonic = ttInstructionDisassemble(&cursor, end, values.data(), &count, int(values.size()));
        field(f, &column, "%14s", mnemonic);
        // Lists the values from last to first: a count of 3 prints values[2], values[1],
        // values[0], and a count of 0 leaves the mnemonic alone.
        for (int i = count; i-- > 0;)
            field(f, &column, "%14d", int(values[size_t(i)]));
    }
    ttNewline(f);
    ttNewline(f);
    ttNewline(f);
    return ttClose(f, 0);
}

} // namespace

uint16_t ttdumpFpgm(SfntFont *font, const char *path)
{
    return dumpProgram(font, path, "fpgm", 14, "   ********* 'fpgm' - font program ********");
}

uint16_t ttdumpPrep(SfntFont *font, const char *path)
{
    return dumpProgram(font, path, "prep", 18, "   ********** 'prep' - CVT program ********");
}
