// Listings of 'EBLC' and 'EBDT': strikes, index subtables and every bitmap
// drawn as rows of '*' and '.'.
#include "ttdump.h"

#include "sfntebdt.h"
#include "sfnteblcstrikes.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttdumpwrite.h"
#include "sfntcause.h"
#include "ttlines.h"
#include "ttreaders.h"

#include <algorithm>
#include <vector>

namespace {

// Writes the embedded bitmaps of a font as text and turns listing statuses into messages.
// ttdumpEBLC and ttdumpEBDT both decode the two tables through decodeBoth; the first walks a
// strike subtable by subtable, the second glyph by glyph. Both end in drawImage, which asks
// ImageBase for the bytes and draws them if they lie inside the table. Image positions come from
// 'EBLC', the pixels from 'EBDT', so both decoded records must stay alive while a listing is
// written. The texts below are indexed by status, so their order is fixed: 44 is 'EBLC', 45 is
// 'EBDT'.
const char *const kStatusTexts[58] = {
    "Buffer too small !", "Bad Index !", "'post' table not found !", "'head' table not found !",
    "'loca' table not found !", "'maxp' table not found !", "'hmtx' table not found !", "'hhea' table not found !",
    "'glyp' table not found !", "'cmap' table not found !", "Can't open file !", "'name' table not found !",
    "'OS/2' table not found !", "'cvt' table not found !", "'fpgm' table not found !", "'hdmx' table not found !",
    "'kern' table not found !", "'LTSH' table not found !", "'prep' table not found !", "'WIN' table not found !",
    "Can't read file !", "'VDMX' table not found !", "'FOCA' table not found !", "'PCLT' table not found !",
    "ZOV Number not found !", "'mort' table not found !", "Character layout file ($lg/tt.cha) not found !",
    "'bsln' table not found !", "'fdsc' table not found !", "'feat' table not found !", "Can't write file !",
    "'cvar' table not found !", "'gvar' table not found !", "'fvar' table not found !", "'prop' table not found !",
    "'vmtx' table not found !", "'vhea' table not found !", "'trak' table not found !", "'opbd' table not found !",
    "'lcar' table not found !", "Can't close file !", "'just' table not found !",
    "ZOV_LINE_PRINTER environment not found !", "ZOV_PS_PRINTER environment not found !",
    "'EBLC' table not found !", "'EBDT' table not found !", "'gasp' table not found !", "'BASE' table not found !",
    "'GPOS' table not found !", "'GSUB' table not found !", " Allocation Failure !", "'HFMX' table not found !",
    "'CID' table not found !", "'BBOX' table not found !", "'ALMX' table not found !", "'FNAM' table not found !",
    "'VFMX' table not found !", "Unused Error Message   !",
};

} // namespace

// Picks the text in three steps: the fixed table for codes below 58, then the cause left by the
// codec, then a general phrase chosen by the code. The result is never null.
const char *ttdumpStatusText(uint16_t status)
{
    if (status < 58)
        return kStatusTexts[status];
    // SfntCause takes no status, so its text is not matched against the one passed in. Ask for the
    // words right after the failure, before other codec calls. An empty cause falls through to the
    // switch.
    if (const char *cause = SfntCause(); *cause)
        return cause;
    switch (status) {
    case SFNT_NO_MEMORY:
        return "out of memory";
    case SFNT_INVALID:
        return "the table's data are malformed";
    default:
        return "a table cannot be read";
    }
}

namespace {

// The bytes [at, at + n) of the 'EBDT' table, counted from its start, or
// null when they do not all lie inside it.
struct ImageBase {
    // Borrowed from the decoded record, not owned; while it is null, at() answers null for any
    // range.
    const EbdtRecord *data;
    const uint8_t *at(uint64_t offset, uint64_t n) const
    {
        // Offsets count from the start of the table, but the stored data begin after its 4-byte
        // version, hence the 4 taken off. Comparing n with what remains, instead of adding it to
        // the offset, cannot wrap. With size 100 and offset 24, 80 bytes remain: n = 80 passes and
        // n = 81 gives null.
        if (!data || offset < 4 || offset - 4 > data->size || n > data->size - (offset - 4))
            return nullptr;
        return data->data + (offset - 4);
    }
};

// Bits are numbered from 1, the highest bit of a byte first. Bit 1 is byte 0 shifted by 7; bit 10
// is byte 1 shifted by 6. A number of 0 would wrap around and must not be passed.
int ttdumpGetBit(const uint8_t *bits, uint64_t n)
{
    return (bits[(n - 1) / 8] >> (7 - (n - 1) % 8)) & 1;
}

// Byte-aligned rows are padded to whole bytes one by one, packed rows follow each other bit by bit
// and the padding comes once at the end. A bitmap 10 wide and 3 high takes 6 bytes aligned and 4
// packed.
uint64_t bitmapBytes(int width, int height, bool byteAligned)
{
    return byteAligned ? uint64_t(height) * uint64_t((width + 7) / 8) : (uint64_t(width) * uint64_t(height) + 7) / 8;
}

// Expects bits to hold at least bitmapBytes() bytes for the same arguments; drawImage checks that
// before it calls.
void drawBitmap(FILE *f, const uint8_t *bits, int width, int height, bool byteAligned)
{
    ttRowEnd(f);
    ttFragment(f, "                ");
    // Room for 256 pixels and the closing zero, so width must not exceed 256; one-byte widths stay
    // below that.
    char row[257];
    uint64_t bit = 1;
    for (int y = 0; y < height; ++y) {
        // An aligned row skips the padding of the one before: for width 10, row 2 starts at 2 * 2
        // * 8 + 1 = bit 33. In a packed bitmap bit simply runs on, and row 2 starts at bit 21.
        if (byteAligned)
            bit = uint64_t(y) * uint64_t((width + 7) / 8) * 8 + 1;
        for (int x = 0; x < width; ++x)
            row[x] = ttdumpGetBit(bits, bit++) ? '*' : '.';
        row[width] = 0;
        ttFragment(f, "%s", row);
        ttRowEnd(f);
        ttFragment(f, "                ");
    }
}

// Draws the bitmap when all its bytes lie inside 'EBDT'; an image outside
// is listed without its drawing.
void drawImage(FILE *f, const ImageBase &base, uint64_t offset, int width, int height, bool byteAligned)
{
    // The size is worked out from the same width, height and alignment that the drawing uses, so
    // the check covers exactly the bytes that will be read.
    if (const uint8_t *bits = base.at(offset, bitmapBytes(width, height, byteAligned)))
        drawBitmap(f, bits, width, height, byteAligned);
}

void ttdumpLineMetrics(FILE *f, const SbitLineMetrics &m)
{
    ttLine(f, "           ascender:                 %8d", int(m.ascender));
    ttLine(f, "           descender:                %8d", int(m.descender));
    ttLine(f, "           widthMax:                 %8d", int(m.widthMax));
    ttLine(f, "           caretSlopeNumerator:      %8d", int(m.caretSlopeNumerator));
    ttLine(f, "           caretSlopeDenominator:    %8d", int(m.caretSlopeDenominator));
    ttLine(f, "           caretOffset:              %8d", int(m.caretOffset));
    ttLine(f, "           minOriginSB:              %8d", int(m.minOriginSB));
    ttLine(f, "           minAdvanceSB:             %8d", int(m.minAdvanceSB));
    ttLine(f, "           maxBeforeBL:              %8d", int(m.maxBeforeBL));
    ttLine(f, "           minAfterBL:               %8d", int(m.minAfterBL));
    ttLine(f, "           pad1:                     %8d", int(m.pad1));
    ttLine(f, "           pad2:                     %8d", int(m.pad2));
}

void bigMetricLines(FILE *f, const BigGlyphMetrics &m)
{
    ttRow(f, "             height           %8d", int(m.height));
    ttRow(f, "             width            %8d", int(m.width));
    ttRow(f, "             horiBearingX     %8d", int(m.horiBearingX));
    ttRow(f, "             horiBearingY     %8d", int(m.horiBearingY));
    ttRow(f, "             horiAdvance      %8d", int(m.horiAdvance));
    ttRow(f, "             vertBearingX     %8d", int(m.vertBearingX));
    ttRow(f, "             vertBearingY     %8d", int(m.vertBearingY));
    ttRow(f, "             vertAdvance      %8d", int(m.vertAdvance));
}

// Reads the eight metric bytes in their stored order; p must have all eight. The four bearings are
// signed, so a byte 0xFE there is -2, while sizes and advances run from 0 to 255.
BigGlyphMetrics bigMetricsAt(const uint8_t *p)
{
    return BigGlyphMetrics{p[0], p[1], int8_t(p[2]), int8_t(p[3]), p[4], int8_t(p[5]), int8_t(p[6]), p[7]};
}

// One image of an index format 1 subtable: its metrics and its drawing.
// Image formats 6 and 7 carry big metrics, 1, 2 and 8 small ones (height,
// width, bearings and advance); 8 and 9 hold components, which are not
// drawn; 5 carries no metrics of its own.
void listImage(FILE *f, const ImageBase &base, uint64_t offset, int imageFormat)
{
    // Other image formats set neither flag, and nothing is listed for them here.
    const bool big = imageFormat == 6 || imageFormat == 7 || imageFormat == 9;
    const bool small = imageFormat == 1 || imageFormat == 2 || imageFormat == 8;
    if (big) {
        // The metrics stand in front of the pixels. When even these 8 bytes fall outside the
        // table, the glyph gets no lines at all.
        const uint8_t *m = base.at(offset, 8);
        if (!m)
            return;
        const BigGlyphMetrics b = bigMetricsAt(m);
        bigMetricLines(f, b);
        // The pixels start right after the 8 metric bytes. Format 6 has byte-aligned rows and
        // format 7 packed ones.
        if (imageFormat != 9)
            drawImage(f, base, offset + 8, b.width, b.height, imageFormat == 6);
    } else if (small) {
        // Small metrics take 5 bytes, so the pixels follow at offset + 5.
        const uint8_t *m = base.at(offset, 5);
        if (!m)
            return;
        ttRow(f, "             height           %8d", int(m[0]));
        ttRow(f, "             width            %8d", int(m[1]));
        ttRow(f, "             BearingX         %8d", int(int8_t(m[2])));
        ttRow(f, "             BearingY         %8d", int(int8_t(m[3])));
        ttRow(f, "             Advance          %8d", int(m[4]));
        // Height is stored before width, whereas drawImage takes width first, hence m[1] before
        // m[0]. Format 1 is byte-aligned, format 2 packed.
        if (imageFormat != 8)
            drawImage(f, base, offset + 5, m[1], m[0], imageFormat == 1);
    }
}

// Lists one strike: its header values, the index array, then the subtables with their images.
// Entry k of arrays and entry k of subtables describe the same subtable, and both must hold
// numberOfIndexSubTables entries.
void ttdumpStrike(FILE *f, const EblcStrikeListing &s, const ImageBase &base)
{
    ttLine(f, "       indexSubTableArrayOffset:     %8d", int(s.indexSubTableArrayOffset));
    ttLine(f, "       indexTableSize:               %8d", int(s.indexTablesSize));
    ttLine(f, "       NumberOfIndexSubTables:       %8d", int(s.numberOfIndexSubTables));
    ttLine(f, "       colorRef:                     %8d", int(s.colorRef));
    ttLine(f, "       horizontal line metrics:");
    ttdumpLineMetrics(f, s.hori);
    ttLine(f, "       vertical line metrics:");
    ttdumpLineMetrics(f, s.vert);
    ttLine(f, "       startGlyphIndex:              %8d", int(s.startGlyphIndex));
    ttLine(f, "       endGlyphIndex:                %8d", int(s.endGlyphIndex));
    ttLine(f, "       horizontal pixels per em:     %8d", int(s.ppemX));
    ttLine(f, "       vertical pixels per em:       %8d", int(s.ppemY));
    ttLine(f, "       bitDepth:                     %8d", int(s.bitDepth));
    ttLine(f, "       flags:                        %8d", int(s.flags));
    ttNewline(f);
    ttLine(f, "       List Of Index Sub Table Arrays:");
    ttNewline(f);
    ttLine(f, "             #  firstGlyph  lastGlyph  AddOffset");
    ttLine(f, "           -------------------------------------");
    for (uint32_t k = 0; k < s.numberOfIndexSubTables; ++k)
        ttLine(f, "          %4d      %6d     %6d     %6d", int(k + 1), int(s.arrays[k].firstGlyphIndex),
               int(s.arrays[k].lastGlyphIndex), int(s.arrays[k].additionalOffsetToIndexSubtable));
    ttLine(f, " ");
    ttLine(f, "       List Of Index Sub Tables:");
    for (uint32_t k = 0; k < s.numberOfIndexSubTables; ++k) {
        const EblcIndexSubtable &t = s.subtables[k];
        const EblcIndexArrayEntry &a = s.arrays[k];
        ttRowEnd(f);
        ttRow(f, "             %d. Index Sub Table", int(k + 1));
        ttRow(f, "             -------------------------------");
        ttRow(f, "             Index Format:                %d", int(t.indexFormat));
        ttRow(f, "             Image Format:                %d", int(t.imageFormat));
        ttRow(f, "             Image Data Offset:           %d", int(t.imageDataOffset));
        ttRowEnd(f);
        if (t.indexFormat == 1) {
            ttRow(f, "             Offsets:        ");
            for (uint32_t j = 0; j < t.offsetCount; ++j) {
                // Ten numbers to a row: the first of a row carries the indent, the tenth ends it.
                // Twelve offsets give a row of ten and a row of two.
                ttFragment(f, j % 10 == 0 ? "             %6d" : " %6d", int(t.offsets[j]));
                if ((j + 1) % 10 == 0)
                    ttRowEnd(f);
            }
            ttRowEnd(f);
            ttRowEnd(f);
            // An image lies between two neighbouring offsets, so n offsets describe n - 1 glyphs.
            // Writing the test as j + 1 < offsetCount also covers a count of 0, where offsetCount
            // - 1 would wrap to a huge number.
            for (uint32_t j = 0; j + 1 < t.offsetCount; ++j) {
                ttRow(f, " %6d", int(t.offsets[j]));
                // Format 1 stores no glyph ids; they run on from the first glyph of the range, so
                // with first glyph 37 the offset at j = 3 belongs to glyph 40.
                ttRow(f, "          GlyphID (test)      %8d", int(a.firstGlyphIndex + j));
                // Equal offsets mark a glyph without an image.
                if (t.offsets[j + 1] > t.offsets[j])
                    listImage(f, base, uint64_t(t.imageDataOffset) + t.offsets[j], t.imageFormat);
            }
        } else if (t.indexFormat == 5) {
            ttRow(f, "             image size       %8d", int(t.imageSize));
            bigMetricLines(f, t.bigMetrics);
            ttRow(f, "             numGlyphs        %8d", int(t.numGlyphs));
            ttRowEnd(f);
            ttRow(f, "             Glyph Codes:        ");
            for (uint32_t j = 0; j < t.numGlyphs; ++j) {
                ttFragment(f, j % 10 == 0 ? "           %6d" : " %6d", int(t.glyphCodes[j]));
                if ((j + 1) % 10 == 0)
                    ttRowEnd(f);
            }
            ttRowEnd(f);
            ttRowEnd(f);
            // The images of format 5 share one size and one set of metrics, so the metrics were
            // printed once above and here each glyph gets just its id and drawing.
            for (uint32_t j = 0; j < t.numGlyphs; ++j) {
                ttRow(f, " %6d", int(t.glyphCodes[j]));
                // Image j is found by multiplying: data offset 100 and size 12 put image 3 at 136.
                // The sum is made in 64 bits so that large table values cannot wrap into a valid
                // offset.
                drawImage(f, base, uint64_t(t.imageDataOffset) + uint64_t(t.imageSize) * j, t.bigMetrics.width,
                          t.bigMetrics.height, t.imageFormat == 6);
            }
            ttRowEnd(f);
            ttRowEnd(f);
        } else {
            // Index formats other than 1 and 5 get this line in place of their images; the loop
            // goes on with the next subtable.
            ttRow(f, "       Unimplemented Index Format !!!");
        }
    }
}

// The images of glyph g in one strike; active holds, in array order, the
// index subtables whose glyph range holds g.
void ttdumpStrikeGlyph(FILE *f, const EblcStrikeListing &s, const ImageBase &base, uint16_t g,
                       const std::vector<uint32_t> &active)
{
    ttRow(f, "       horizontal pixels per em:     %8d", int(s.ppemX));
    ttRow(f, "       vertical pixels per em:       %8d", int(s.ppemY));
    for (const uint32_t k : active) {
        const EblcIndexSubtable &t = s.subtables[k];
        const EblcIndexArrayEntry &a = s.arrays[k];
        if (t.indexFormat == 1) {
            // The caller keeps in active only subtables whose range holds g, so the subtraction
            // cannot go below 0.
            const uint32_t j = uint32_t(g - a.firstGlyphIndex);
            // The range comes from the index array and the offsets from the subtable, so j is
            // checked against the real number of offsets before two of them are read.
            if (j + 1 < t.offsetCount && t.offsets[j + 1] > t.offsets[j])
                listImage(f, base, uint64_t(t.imageDataOffset) + t.offsets[j], t.imageFormat);
        } else if (t.indexFormat == 5) {
            // The position j, not the glyph id, locates the image, so the codes are searched one
            // by one. The loop does not stop at a match: an id listed twice is drawn twice.
            for (uint32_t j = 0; j < t.numGlyphs; ++j) {
                if (t.glyphCodes[j] != g)
                    continue;
                ttRow(f, "             image size       %8d", int(t.imageSize));
                bigMetricLines(f, t.bigMetrics);
                ttRow(f, " %6d", int(g));
                drawImage(f, base, uint64_t(t.imageDataOffset) + uint64_t(t.imageSize) * j, t.bigMetrics.width,
                          t.bigMetrics.height, false);
                ttRowEnd(f);
            }
        } else {
            ttRow(f, "       Unimplemented Index Format !!!");
        }
    }
}

// Owns both decoded records and frees them on every way out of a listing, also when decoding
// stopped halfway and one is still null. Hand it on by pointer or reference; a copy would free the
// same records again.
struct Decoded {
    EblcStrikes *location = nullptr;
    EbdtRecord *data = nullptr;
    ~Decoded()
    {
        SfntEblcFreeStrikes(&location);
        SfntFreeEbdt(&data);
    }
};

// Fills d in two steps and returns 0 when both worked. 'EBLC' is looked up and decoded first, so
// its failure hides one in 'EBDT'. After a failure d may hold the first record, which its
// destructor releases.
uint16_t decodeBoth(SfntFont *font, Decoded *d)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("EBLC"), &entry))
        return 44;
    if (const SfntStatus st = SfntEblcDecodeStrikes(entry->data, entry->length, &d->location))
        return st;
    if (!SfntFindTable(font, SfntStringToTag("EBDT"), &entry))
        return 45;
    // The decoder's status is passed on as it is, 0 for success included.
    return SfntExtIntEbdt(entry->data, &d->data, entry->length);
}

// Strikes are counted from 1 in the text, from 0 in the code.
void strikeHeading(FILE *f, uint32_t s)
{
    ttNewline(f);
    ttLine(f, "   strike number %6d", int(s + 1));
    ttRule(f, '-', 20);
    ttNewline(f);
}

} // namespace

uint16_t ttdumpEBLC(SfntFont *font, const char *path)
{
    Decoded d;
    // Both tables must decode before the file is opened, so a failure returns its status and
    // leaves the listing as it was.
    if (const uint16_t st = decodeBoth(font, &d))
        return st;
    FILE *f = ttOpenListing(path);
    if (!f)
        return 10;
    ttRule(f, '*', 44);
    ttLine(f, "   **'EBLC' - embedded Bitmap Location Table **");
    ttLine(f, "   **'EBDT' - embedded Bitmap Data Table     **");
    ttRule(f, '*', 44);
    ttNewline(f);
    ttLine(f, "   Embedded Bitmap Location Table header");
    ttRule(f, '-', 37);
    ttNewline(f);
    double version = 0;
    SfntFixedToDouble(int32_t(d.location->version), &version);
    ttLine(f, "   Version  :               %6.4f", version);
    ttLine(f, "   # strikes:               %6d", int(d.location->numStrikes));
    ttNewline(f);
    // Borrows d.data; d is declared earlier and so outlives it.
    const ImageBase base{d.data};
    for (uint32_t s = 0; s < d.location->numStrikes; ++s) {
        strikeHeading(f, s);
        ttdumpStrike(f, d.location->strikes[s], base);
    }
    return ttClose(f, 0);
}

uint16_t ttdumpEBDT(SfntFont *font, const char *path, uint32_t firstGlyph, uint32_t glyphCount)
{
    // The file is opened before decoding, the reverse of ttdumpEBLC, because a missing table is
    // reported inside the listing.
    FILE *f = ttOpenListing(path);
    if (!f)
        return 10;
    Decoded d;
    const uint16_t st = decodeBoth(font, &d);
    if (st == 0) {
        ttRule(f, '*', 44);
        ttLine(f, "   **'EBDT' - embedded Bitmap Data Table     **");
        ttRule(f, '*', 44);
        ttNewline(f);
        const ImageBase base{d.data};
        // glyphCount is an end, not a length: firstGlyph 10 and glyphCount 12 list glyphs 10 and
        // 11. The cap keeps g within 16 bits, since the cast to uint16_t further down would start
        // again at glyph 0. A firstGlyph at or past the end lists no glyphs.
        const uint32_t end = std::min<uint32_t>(glyphCount, 0x10000);
        for (uint32_t s = 0; s < d.location->numStrikes; ++s) {
            const EblcStrikeListing &k = d.location->strikes[s];
            strikeHeading(f, s);
            // The subtables by first glyph; as the glyph id grows, those whose
            // range begins join the active list and those that ended leave it.
            std::vector<uint32_t> order(k.numberOfIndexSubTables);
            for (uint32_t i = 0; i < order.size(); ++i)
                order[i] = i;
            // Sorts indices, not the entries, so that arrays and subtables keep matching by index.
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
                return k.arrays[a].firstGlyphIndex < k.arrays[b].firstGlyphIndex;
            });
            std::vector<uint32_t> active;
            // Moves forward only: a subtable joins the active list once, and the order is not
            // searched again for each glyph.
            size_t next = 0;
            for (uint32_t g = firstGlyph; g < end; ++g) {
                // At the first glyph this takes in every range that began at or before it,
                // including those already over. With firstGlyph 50, a range 10 to 20 joins here
                // and is dropped by the erase below before anything is printed.
                while (next < order.size() && k.arrays[order[next]].firstGlyphIndex <= g) {
                    // Inserting at the sorted position keeps active in array order, which can
                    // differ from the order of first glyphs: 1 added to {0, 2} gives {0, 1, 2}.
                    active.insert(std::upper_bound(active.begin(), active.end(), order[next]), order[next]);
                    ++next;
                }
                // Has to follow the insertion, since a range just added may have ended before g. A
                // range whose last glyph is g stays.
                active.erase(std::remove_if(active.begin(), active.end(),
                                            [&](uint32_t a) { return k.arrays[a].lastGlyphIndex < g; }),
                             active.end());
                // The heading is printed for every glyph asked for, whether or not a subtable of
                // this strike covers it.
                ttRow(f, "      *****************************************");
                ttRow(f, "      ************ glyph [%6d] *************", int(g));
                ttRow(f, "      *****************************************");
                ttRowEnd(f);
                ttdumpStrikeGlyph(f, k, base, uint16_t(g), active);
                ttRowEnd(f);
            }
        }
    } else if (st >= 1 && st <= 57) {
        // decodeBoth gives 44 or 45 for a missing table; the bounds above keep the index inside
        // the table of texts.
        ttLine(f, "%s", kStatusTexts[st]);
    }
    // A missing table does not show in the result; the caller finds it in the text alone.
    return ttClose(f, 0);
}
