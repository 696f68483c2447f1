/*
 * Converts glyphs between the record parts of a font file and a HintGlyph in memory, with
 * contours, points and hint instructions grouped by code. A read locates a character, loads its
 * record into readParts and decodes the four parts. A save encodes the glyph into writeParts and
 * hands them to SaveQJChar. Instructions refer to pairs in a file's lists by index, so a save into
 * a file with other lists first moves those indices over. A separate group of functions walks,
 * copies and converts raw instruction blocks, whose native form uses host byte order and
 * version-259 block lengths.
 */
#include "hintchar.h"

#include "rwbcontours.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// One row per instruction code. The kinds double as parser states in InstrLoopNext, where 0, 1 and
// 2 mean stopped, code word and length word, so an element kind has to be above 2.
struct InstrCode {
    const char *name;
    // Bytes per element, twice the number of kinds filled in. Row 0 has size 1, which wordsOf
    // turns into one word and InstrLoopNext treats as a run of single words of one kind.
    int size;
    int kinds[4]; // kinds of the element words; 0 past the element
};

const InstrCode kCodes[QJ_INSTR_CODES + 1] = {
    {"", 1, {22}},
    {"ABSHORIZLINE", 2, {3}},
    {"ABSVERTLINE", 2, {3}},
    {"RELLINEFOGL", 4, {3, 17}},
    {"RELHORIZLINE", 6, {3, 4, 19}},
    {"RELVERTLINE", 6, {3, 4, 19}},
    {"HORCURVEXTR", 2, {5}},
    {"VERTCURVEXTR", 2, {5}},
    {"RELCURVFOGL", 4, {3, 17}},
    {"RELHORCURVE", 6, {3, 4, 19}},
    {"RELVERTCURVE", 6, {3, 4, 19}},
    {"RELHORPOINT", 6, {3, 4, 19}},
    {"RELVERTPOINT", 6, {3, 4, 19}},
    {"HORPEAK", 2, {6}},
    {"VERTPEAK", 4, {6, 17}},
    {"HORIZSERIF", 8, {8, 7, 20, 18}},
    {"SPUR", 6, {9, 10, 20}},
    {"FLEX", 6, {11, 12, 21}},
    {"HORCOUNTER", 6, {3, 4, 19}},
    {"VERTCOUNTER", 6, {3, 4, 19}},
    {"LEFTSPOT", 2, {3}},
    {"RIGHTSPOT", 2, {3}},
    {"DIAGONAL", 8, {15, 16, 13, 14}},
    {"GENCUR", 8, {15, 16, 13, 14}},
    {"HORLGENCUR", 8, {15, 16, 13, 14}},
    {"VERTLGENCUR", 8, {15, 16, 13, 14}},
    {"DIAGLGENCUR", 8, {15, 16, 13, 14}},
};

// The row number is the code itself, so the order of kCodes is part of the file format. Codes
// outside 1 to QJ_INSTR_CODES fall back to row 0 instead of reading past the table.
const InstrCode &codeOf(int code)
{
    return kCodes[code >= 1 && code <= QJ_INSTR_CODES ? code : 0];
}

int wordsOf(int code)
{
    const int n = codeOf(code).size / 2;
    return n > 0 ? n : 1;
}

int kindOf(int code, int index)
{
    return index < 4 ? codeOf(code).kinds[index] : 0;
}

// Grows the arrays and does not shrink them; the counts are left to the caller. At least one entry
// is requested, so a glyph with no contours or points still has arrays after success. If the
// second allocation fails, the grown contour array stays owned by the glyph.
int reserveGlyph(HintGlyph *g, uint32_t contours, uint32_t points)
{
    if (contours > g->contourCapacity || !g->contours) {
        const size_t bytes = sizeof(HintContour) * (contours ? contours : 1);
        auto *c = static_cast<HintContour *>(zovrealloc(g->contours, bytes));
        if (!c)
            return QJ_NO_MEMORY;
        g->contours = c;
        g->contourCapacity = contours;
    }
    if (points > g->pointCapacity || !g->points) {
        auto *p = static_cast<HintPoint *>(zovrealloc(g->points, sizeof(HintPoint) * (points ? points : 1)));
        if (!p)
            return QJ_NO_MEMORY;
        g->points = p;
        g->pointCapacity = points;
    }
    return 0;
}

// Capacity counts elements, not words: 10 elements of a 6-byte code need 30 words. The extra word
// keeps the request above zero bytes for an empty block.
int reserveSlot(QjInstrBlock *slot, uint32_t count)
{
    if (count <= slot->capacity && slot->data)
        return 0;
    const size_t words = size_t(count) * size_t(wordsOf(slot->code)) + 1;
    auto *d = static_cast<uint16_t *>(std::realloc(slot->data, words * 2));
    if (!d)
        return QJ_NO_MEMORY;
    slot->data = d;
    slot->capacity = uint16_t(count);
    return 0;
}

uint32_t slotBytes(const QjInstrBlock &s)
{
    return uint32_t(s.usNumOfInstr) * s.usNumOfBytes;
}

// Maps one table index of a source list into the destination list: kept
// values stay, others are the destination index of the same pair. False
// drops the element.
bool remapIndex(uint16_t *word, const QjPairList *from, QjPairList *to, bool globalLines, int *rc)
{
    // 0xFFFF and, for the second list, the values 0 to 3 do not refer to a stored pair, so they
    // mean the same in both files and must not be looked up.
    if (*word == 0xFFFF || (globalLines && *word <= 3))
        return true;
    // An index past the source list has no pair to carry over, so the element is dropped without
    // an error. For a valid one, if word 7 names the pair (120, 40) and the destination holds that
    // pair at 5, the word becomes 5.
    if (*word >= from->count)
        return false;
    int index = 0;
    *rc = qjlists_find_or_add(from->first[*word], from->second[*word], to, &index);
    *word = uint16_t(index);
    return *rc == 0;
}

// The glyph's blocks with their table indices moved into the file's lists.
int remapBlocks(const HintGlyph *g, QjLists *dest, QjInstrBlock *out)
{
    for (int i = 0; i < QJ_INSTR_CODES; ++i) {
        const QjInstrBlock &src = g->blocks[i];
        QjInstrBlock &dst = out[i];
        const int code = i + 1, words = wordsOf(code);
        if (src.usNumOfInstr == 0)
            continue;
        // These codes are taken over word for word. The rest hold list indices, which mean nothing
        // without the source lists, so their blocks are left out when the glyph has none.
        const bool copied = code <= 2 || code == 6 || code == 7 || code == 13 || code >= 20 || code == 18 ||
                            code == 19;
        if (!copied && !g->lists)
            continue;
        if (int rc = reserveSlot(&dst, src.usNumOfInstr))
            return rc;
        uint16_t kept = 0;
        for (int e = 0; e < src.usNumOfInstr; ++e) {
            // The write position follows the kept count, so a dropped element is overwritten by
            // the next one and the result has no gaps.
            uint16_t *w = dst.data + size_t(kept) * words;
            std::memcpy(w, src.data + size_t(e) * words, size_t(words) * 2);
            bool keep = true;
            int rc = 0;
            // The position of the index depends on the element layout: word 1 in two-word
            // elements, word 2 in three-word ones, and words 2 and 3 for code 15, which uses both
            // lists.
            if (code == 3 || code == 8 || code == 14)
                keep = remapIndex(&w[1], &g->lists->list[1], &dest->list[1], true, &rc);
            else if (code == 15)
                keep = remapIndex(&w[2], &g->lists->list[0], &dest->list[0], false, &rc) &&
                       remapIndex(&w[3], &g->lists->list[1], &dest->list[1], true, &rc);
            else if (!copied)
                keep = remapIndex(&w[2], &g->lists->list[0], &dest->list[0], false, &rc);
            // A failed list insertion also makes remapIndex return false, so the error has to be
            // tested before the element is counted as merely dropped.
            if (rc)
                return rc;
            kept = uint16_t(kept + (keep ? 1 : 0));
        }
        dst.usNumOfInstr = kept;
    }
    return 0;
}

// Walks the blocks of a native extra block in place from the first code
// word, changing each stored block length by delta; the step is the length
// in the version-259 form.
void adjustBlockLengths(uint8_t *extra, uint32_t length, int delta)
{
    for (uint32_t pos = 4; pos + 4 <= length;) {
        uint16_t stored = 0;
        std::memcpy(&stored, extra + pos + 2, 2);
        const int changed = int(stored) + delta;
        const uint16_t put = uint16_t(changed < 0 ? 0 : changed);
        std::memcpy(extra + pos + 2, &put, 2);
        // The step must be the length that includes the 4 bytes of code and length words,
        // whichever side of the change that is. With delta 4 a stored 12 becomes 16 and the step
        // is 16; with delta -4 a stored 16 becomes 12 and the step is still 16.
        const uint16_t step = delta > 0 ? put : stored;
        // A step below 4 would not get past the block's own two header words, and a step of 0
        // would loop forever.
        if (step < 4)
            break;
        pos += step;
    }
}

} // namespace

int qj_instr_size(int code)
{
    return codeOf(code).size;
}

const char *qj_instr_name(int code)
{
    return codeOf(code).name;
}

// Slot i holds code i + 1, which lets the readers index by code - 1. The element size set here is
// the divisor in qj_to_hint_glyph, so a block array has to come from this function.
QjInstrBlock *qj_instr_blocks_new()
{
    auto *slots = static_cast<QjInstrBlock *>(ttCalloc(int(QJ_INSTR_CODES * sizeof(QjInstrBlock))));
    if (!slots)
        return nullptr;
    for (int i = 0; i < QJ_INSTR_CODES; ++i) {
        slots[i].code = uint16_t(i + 1);
        slots[i].usNumOfBytes = uint16_t(qj_instr_size(i + 1));
    }
    return slots;
}

// Releases the word buffers but keeps the array with its codes and element sizes, so the slots can
// be filled again. Whoever owns the array frees it afterwards.
void qj_instr_blocks_free(QjInstrBlock *slots)
{
    if (!slots)
        return;
    for (int i = 0; i < QJ_INSTR_CODES; ++i) {
        std::free(slots[i].data);
        slots[i].data = nullptr;
        slots[i].capacity = slots[i].usNumOfInstr = 0;
    }
}

HintGlyph *hint_glyph_new(uint32_t contourCapacity, uint32_t pointCapacity)
{
    auto *g = static_cast<HintGlyph *>(ttCalloc(int(sizeof(HintGlyph))));
    if (!g)
        return nullptr;
    g->blocks = qj_instr_blocks_new();
    if (!g->blocks || reserveGlyph(g, contourCapacity, pointCapacity)) {
        hint_glyph_free(g);
        std::free(g);
        return nullptr;
    }
    return g;
}

// Releases what the glyph owns but not the structure itself, which hint_glyph_new's caller frees
// separately. The lists pointer is borrowed from a font file and is left alone. Clearing the
// pointers makes a second call harmless.
void hint_glyph_free(HintGlyph *g)
{
    if (!g)
        return;
    std::free(g->contours);
    std::free(g->points);
    qj_instr_blocks_free(g->blocks);
    std::free(g->blocks);
    g->contours = nullptr;
    g->points = nullptr;
    g->blocks = nullptr;
    g->contourCapacity = g->pointCapacity = g->contourCount = g->pointCount = 0;
}

// Takes at most pointCapacity points and does not grow the array; the surplus is cut off. Call it
// before hintglyph_set_contours, which checks its table against the point count set here.
int hintglyph_set_points(int n, const int16_t *types, const float *x, const float *y, HintGlyph *g)
{
    uint32_t count = n > 0 ? std::min(uint32_t(n), g->pointCapacity) : 0;
    for (uint32_t i = 0; i < count; ++i)
        g->points[i] = HintPoint{types[i], x[i], y[i]};
    g->pointCount = count;
    return 0;
}

int hintglyph_set_contours(const int16_t *table, HintGlyph *g)
{
    const int total = table ? rwbContourTotal(table) : 0;
    uint32_t count = 0;
    for (int c = 1; c <= total && count < g->contourCapacity; ++c) {
        int sense = 0, nesting = 0, first = 0, last = 0, status = 0;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &status);
        // A table that names points the glyph does not hold is not followed.
        if (status || first < 1 || last < first || uint32_t(last) > g->pointCount)
            break;
        // The table counts points from 1, the glyph from 0, and only the last point is stored.
        // Points 5 to 9 give last = 8; the first is later taken as the previous contour's last
        // plus one, so contours must follow each other without gaps.
        g->contours[count++] = HintContour{int32_t(last - 1), int16_t(sense), int16_t(nesting), 0};
    }
    g->contourCount = count;
    return 0;
}

int hint_glyph_has_codes(const HintGlyph *g)
{
    if (!g->blocks)
        return 0;
    for (int i = 0; i < QJ_INSTR_CODES; ++i)
        if (g->blocks[i].usNumOfInstr)
            return 1;
    return 0;
}

// The capacity is a 16-bit signed value, hence the limit of 32767. It is raised only after both
// arrays have grown; if the second fails, the larger first array is kept and the list still works
// at its old capacity.
int qjlists_grow(QjPairList *list, int n)
{
    if (n <= 0 || list->capacity >= n)
        return 0;
    if (n > 32767)
        return QJ_NO_MEMORY;
    auto *a = static_cast<int16_t *>(zovrealloc(list->first, sizeof(int16_t) * size_t(n)));
    if (!a)
        return QJ_NO_MEMORY;
    list->first = a;
    auto *b = static_cast<int16_t *>(zovrealloc(list->second, sizeof(int16_t) * size_t(n)));
    if (!b)
        return QJ_NO_MEMORY;
    list->second = b;
    list->capacity = int16_t(n);
    return 0;
}

// Overwrites the pointers without freeing them, so it is meant for lists that hold no storage yet;
// qjlists_free does both.
void qjlists_init(QjLists *lists)
{
    lists->list[0] = lists->list[1] = QjPairList{};
}

void qjlists_free(QjLists *lists)
{
    for (auto &l : lists->list) {
        std::free(l.first);
        std::free(l.second);
        l = QjPairList{};
    }
}

// Equal pairs share one entry, so adding a pair twice gives the same index. Existing entries keep
// their positions, because instructions already written refer to them by number. On failure the
// index is not set.
int qjlists_find_or_add(int16_t first, int16_t second, QjPairList *list, int *index)
{
    for (int i = 0; i < list->count; ++i)
        if (list->first[i] == first && list->second[i] == second) {
            *index = i;
            return 0;
        }
    if (list->count >= list->capacity)
        if (int rc = qjlists_grow(list, list->capacity + 10))
            return rc;
    list->first[list->count] = first;
    list->second[list->count] = second;
    *index = list->count++;
    return 0;
}

// Decodes readParts: part 0 is the header, 1 the contours, 2 the points and 3 the instructions.
// The glyph borrows the file's lists, which must outlive its use in a save. After an error the
// glyph may be partly overwritten, so its contents count only when 0 is returned.
int qj_to_hint_glyph(QjFontFile *f, HintGlyph *g)
{
    const QjRecordParts &rp = f->readParts;
    const int kw = f->keyWidth;
    // The header fields read below end at kw + 24, and the other parts start with a 4-byte length.
    // These minimums also keep the subtractions of 4 below from wrapping.
    if (rp.length[0] < uint32_t(kw + 24) || rp.length[1] < 4 || rp.length[2] < 4 || rp.length[3] < 4)
        return QJ_RECORD_LENGTH;
    g->lists = f->lists;
    const uint8_t *h = rp.part[0];
    auto s16 = [&](const uint8_t *at) { return float(int16_t(qj_rd16(f, at))); };
    const float scale = s16(h + kw + 22);
    const uint32_t points = qj_rd32(f, h + kw + 6);
    const uint32_t contours = (rp.length[1] - 4) / 12;
    // The point count of the header has to be there in the point part.
    if (points > (rp.length[2] - 4) / 4)
        return QJ_RECORD_LENGTH;
    if (int rc = reserveGlyph(g, contours, points))
        return rc;
    g->number = kw == 2 ? qj_rd16(f, h) : qj_rd32(f, h);
    g->numPoints = points;
    g->width = s16(h + kw + 10) * scale;
    g->lsb = s16(h + kw + 12) * scale;
    const float xMin = s16(h + kw + 14), yMin = s16(h + kw + 18);
    g->xMax = (s16(h + kw + 16) - xMin) * scale;
    g->xMin = 0;
    g->xSize = g->xMax;
    g->rsb = g->width - g->lsb - g->xSize;
    g->yMin = yMin * scale;
    g->yMax = s16(h + kw + 20) * scale;
    g->filled = 1;
    for (uint32_t i = 0; i < contours; ++i) {
        const uint8_t *c = rp.part[1] + 4 + 12 * i;
        const uint32_t first = qj_rd32(f, c);
        // Point counts are unsigned: a contour may hold up to 65535 points.
        const uint32_t count = qj_rd16(f, c + 10);
        // Written as a subtraction because first + count could wrap in 32 bits and pass the test.
        if (first > points || count > points - first)
            return QJ_RECORD_LENGTH;
        g->contours[i] = HintContour{int32_t(first + count) - 1, int16_t(qj_rd16(f, c + 4)),
                                     int16_t(qj_rd16(f, c + 6)), int16_t(qj_rd16(f, c + 8))};
    }
    g->contourCount = contours;
    for (uint32_t i = 0; i < points; ++i) {
        const int x = int16_t(qj_rd16(f, rp.part[2] + 4 + 4 * i));
        const int y = int16_t(qj_rd16(f, rp.part[2] + 6 + 4 * i));
        // The signs of the stored coordinates carry the point type and the magnitudes start at 1,
        // so that a zero offset can have a sign too. With scale 1, xMin 0 and yMin -20, the stored
        // pair (-101, 51) gives type 12 at x = 100, y = 30.
        g->points[i].type = int16_t(x < 0 ? (y < 0 ? 13 : 12) : (y < 0 ? 15 : 14));
        g->points[i].x = scale * (float(std::abs(x)) + xMin - 1);
        g->points[i].y = scale * (float(std::abs(y)) + yMin - 1);
    }
    g->pointCount = points;
    const uint8_t *extra = rp.part[3];
    const uint32_t extraLength = rp.length[3];
    if (extraLength <= 4 && !g->blocks)
        return 0;
    if (!g->blocks && !(g->blocks = qj_instr_blocks_new()))
        return QJ_NO_MEMORY;
    // A reused glyph still has the previous character's instructions; codes absent from this
    // record must end up empty.
    for (int i = 0; i < QJ_INSTR_CODES; ++i)
        g->blocks[i].usNumOfInstr = 0;
    for (uint32_t pos = 4; extraLength > 4 && pos + 2 <= extraLength;) {
        const int code = qj_rd16(f, extra + pos);
        // Words that are not a known code are passed over one at a time until a block begins.
        if (code == 0 || code > QJ_INSTR_CODES) {
            pos += 2;
            continue;
        }
        if (pos + 4 > extraLength)
            return QJ_RECORD_LENGTH;
        const uint32_t blockLength = qj_rd16(f, extra + pos + 2);
        // From version 259 on, the stored length includes the code and length words. Two elements
        // of code 4 take 12 bytes, stored as 16 there and as 12 in older files.
        const uint32_t payload = f->version >= 259 ? (blockLength >= 4 ? blockLength - 4 : 0) : blockLength;
        QjInstrBlock &slot = g->blocks[code - 1];
        const uint32_t n = payload / slot.usNumOfBytes;
        if (payload > extraLength - pos - 4 || n > 0xFFFF)
            return QJ_RECORD_LENGTH;
        if (int rc = reserveSlot(&slot, n))
            return rc;
        const int words = wordsOf(code);
        for (uint32_t w = 0; w < n * uint32_t(words); ++w)
            slot.data[w] = qj_rd16(f, extra + pos + 4 + 2 * w);
        slot.usNumOfInstr = uint16_t(n);
        pos += 4 + payload;
    }
    return 0;
}

// Encodes the glyph into writeParts. It also changes the glyph: points are rounded to whole units
// and shifted so that xMin is 0, and the box is recomputed, while width and lsb stay as given.
int hint_glyph_to_qj(HintGlyph *g, QjFontFile *f)
{
    QjRecordParts &wp = f->writeParts;
    const int kw = f->keyWidth;
    uint32_t x = 4;
    for (int i = 0; g->blocks && i < QJ_INSTR_CODES; ++i)
        if (g->blocks[i].usNumOfInstr)
            x += slotBytes(g->blocks[i]) + 4;
    const QjInstrBlock *slots = g->blocks;
    QjInstrBlock *remapped = nullptr;
    if (x > 4 && g->lists != f->lists) {
        remapped = qj_instr_blocks_new();
        int rc = remapped ? remapBlocks(g, f->lists, remapped) : QJ_NO_MEMORY;
        if (rc) {
            qj_instr_blocks_free(remapped);
            std::free(remapped);
            return rc;
        }
        slots = remapped;
        // Remapping may have dropped elements or whole blocks, so the part length has to be
        // counted again.
        x = 4;
        for (int i = 0; i < QJ_INSTR_CODES; ++i)
            if (slots[i].usNumOfInstr)
                x += slotBytes(slots[i]) + 4;
    }
    const uint32_t contourPart = 4 + 12 * g->contourCount, pointPart = 4 + 4 * g->pointCount;
    // A block's length word has 16 bits: a longer block would be read back
    // as another length.
    int rc = 0;
    // The test x > 4 also protects slots, which is null for a glyph without blocks.
    for (int i = 0; x > 4 && i < QJ_INSTR_CODES; ++i)
        if (slots[i].usNumOfInstr && slotBytes(slots[i]) + (f->version >= 259 ? 4 : 0) > 0xFFFF)
            rc = QJ_RECORD_LENGTH;
    if (rc == 0)
        rc = qj_parts_reserve(&wp, 3, x);
    if (rc == 0)
        rc = qj_parts_reserve(&wp, 1, contourPart);
    if (rc == 0)
        rc = qj_parts_reserve(&wp, 2, pointPart);
    if (rc == 0)
        rc = qj_parts_reserve(&wp, 0, uint32_t(f->headerPartSize));
    if (rc == 0) {
        uint8_t *p = wp.part[3];
        f->put32(&p, x);
        for (int i = 0; x > 4 && i < QJ_INSTR_CODES; ++i) {
            const QjInstrBlock &s = slots[i];
            if (!s.usNumOfInstr)
                continue;
            f->put16(&p, s.code);
            f->put16(&p, uint16_t(slotBytes(s) + (f->version >= 259 ? 4 : 0)));
            for (uint32_t w = 0; w < slotBytes(s) / 2; ++w)
                f->put16(&p, s.data[w]);
        }
        wp.length[3] = x;
    }
    // The temporary blocks are released before the error return, so success and failure share this
    // one cleanup.
    if (remapped) {
        qj_instr_blocks_free(remapped);
        std::free(remapped);
    }
    if (rc)
        return rc;
    uint8_t *p = wp.part[1];
    f->put32(&p, contourPart);
    for (uint32_t i = 0; i < g->contourCount; ++i) {
        // The first point and the count are derived from neighbouring last values: with last
        // values 3 and 8, the second contour is written as first 4, count 5.
        const int32_t first = i == 0 ? 0 : g->contours[i - 1].last + 1;
        f->put32(&p, uint32_t(first));
        f->put16(&p, uint16_t(g->contours[i].sense));
        f->put16(&p, uint16_t(g->contours[i].nesting));
        f->put16(&p, uint16_t(g->contours[i].reserved));
        f->put16(&p, uint16_t(g->contours[i].last - first + 1));
    }
    wp.length[1] = contourPart;
    g->numPoints = g->pointCount;
    if (g->pointCount) {
        float xMin = g->xMax, xMax = g->xMin, yMin = g->yMax, yMax = g->yMin;
        for (uint32_t i = 0; i < g->pointCount; ++i) {
            HintPoint &pt = g->points[i];
            // Rounding comes before the comparison so that the box fits the coordinates that are
            // stored.
            pt.x = rwbRound(pt.x);
            pt.y = rwbRound(pt.y);
            xMin = std::fmin(xMin, pt.x);
            xMax = std::fmax(xMax, pt.x);
            yMin = std::fmin(yMin, pt.y);
            yMax = std::fmax(yMax, pt.y);
        }
        g->xMin = xMin;
        g->xMax = xMax;
        g->yMin = yMin;
        g->yMax = yMax;
        if (g->xMin != 0) {
            for (uint32_t i = 0; i < g->pointCount; ++i)
                g->points[i].x -= g->xMin;
            g->xMax -= g->xMin;
            g->xMin = 0;
        }
    }
    float m = std::fabs(g->width);
    for (float v : {g->lsb, g->xMin, g->xMax, g->yMin, g->yMax, g->xMax - g->xMin + 2, g->yMax - g->yMin + 2})
        m = std::fmax(m, std::fabs(v));
    // A scale beyond 16 bits cannot be stored; such a glyph is clamped.
    const float s = std::fmin(std::floor((m + 0.5f) / 32768.0f) + 1, 32767.0f);
    // Clears the whole header part, since the fields below fill only 24 bytes after the key. The
    // key itself stays zero here; the character number goes to SaveQJChar separately.
    std::memset(wp.part[0], 0, size_t(f->headerPartSize));
    uint8_t *h = wp.part[0] + kw;
    f->put32(&h, uint32_t(f->headerPartSize) + contourPart + pointPart + x);
    f->put16(&h, 0);
    f->put32(&h, g->pointCount);
    for (float v : {g->width, g->lsb, g->xMin, g->xMax, g->yMin, g->yMax})
        f->put16(&h, uint16_t(qj_round_s16(v / s)));
    f->put16(&h, uint16_t(int16_t(s)));
    wp.length[0] = uint32_t(f->headerPartSize);
    p = wp.part[2];
    f->put32(&p, pointPart);
    for (uint32_t i = 0; i < g->pointCount; ++i) {
        const HintPoint &pt = g->points[i];
        // The inverse of the decoding in qj_to_hint_glyph. Adding 1 keeps the smallest coordinate
        // away from 0, where a minus sign would be lost. Types other than 12, 13 and 15 are
        // written with two positive values and read back as 14.
        int16_t X = qj_round_s16(pt.x / s - g->xMin / s + 1), Y = qj_round_s16(pt.y / s - g->yMin / s + 1);
        if (pt.type == 12 || pt.type == 13)
            X = int16_t(-X);
        if (pt.type == 13 || pt.type == 15)
            Y = int16_t(-Y);
        f->put16(&p, uint16_t(X));
        f->put16(&p, uint16_t(Y));
    }
    wp.length[2] = pointPart;
    return 0;
}

namespace {

// Mode 1 looks up the given number; mode 2 and the remaining case, mode 7, step forward or back
// and get the number by pointer.
int locateByMode(int mode, QjFontFile *f, uint32_t *number, QjCharLocation *loc)
{
    if (mode == 1)
        return GetActQJChar(f, *number, loc);
    if (mode == 2)
        return qj_next_char(f, number, loc);
    return qj_prev_char(f, number, loc);
}

int readGlyph(int mode, QjFontFile *f, HintGlyph *g, uint32_t *number)
{
    QjCharLocation loc;
    int rc = locateByMode(mode, f, number, &loc);
    if (rc == 0)
        rc = GetQJChar(f, &loc);
    return rc ? rc : qj_to_hint_glyph(f, g);
}

int saveGlyph(int mode, HintGlyph *g, QjFontFile *f, uint32_t *number)
{
    // Tested before encoding, because hint_glyph_to_qj would already have rounded and shifted the
    // caller's glyph.
    if (f->openMode == 4)
        return QJ_READ_ONLY;
    const int rc = hint_glyph_to_qj(g, f);
    return rc ? rc : SaveQJChar(f, mode, number);
}

} // namespace

// Modes 1, 2 and 7 read, 3 to 5 save with the mode passed on to SaveQJChar, and 6 deletes. Other
// values do nothing and return 0.
int qj_hint_glyph_io(int mode, QjFontFile *f, HintGlyph *g, uint32_t *number)
{
    if (mode == 1 || mode == 2 || mode == 7)
        return readGlyph(mode, f, g, number);
    if (mode >= 3 && mode <= 5)
        return saveGlyph(mode, g, f, number);
    if (mode == 6)
        return qj_delete_char(f, *number);
    return 0;
}

// Reads go from the first file into the second file's glyph, saves from the first file's glyph
// into the second file, and deletion affects the first file. A glyph read this way keeps the
// source file's lists, which is how a later save into the second file knows that it must remap the
// indices.
int qj_hint_glyph_io2(int mode, QjFontFile *from, QjFontFile *to, uint32_t *number)
{
    if (mode == 1 || mode == 2 || mode == 7)
        return readGlyph(mode, from, to->glyph, number);
    if (mode >= 3 && mode <= 5)
        return saveGlyph(mode, from->glyph, to, number);
    if (mode == 6)
        return qj_delete_char(from, *number);
    return 0;
}

void qj_instr_walk_init(QjInstrWalk *w, int words, int version, void *user, QjInstrCallback callback)
{
    *w = QjInstrWalk{};
    w->words = words;
    w->version = version;
    w->user = user;
    w->callback = callback;
    w->state = 1;
}

// Takes one word per call and reports it to the callback with its state: 1 for a code, 2 for a
// length, otherwise the element kind. Returns 1 while more words are wanted. A nonzero callback
// result ends the walk and stays in w->result.
int InstrLoopNext(QjInstrWalk *w, uint16_t word)
{
    if (w->pos >= w->words || w->state == 0)
        return 0;
    // Version 259 counts the code and length words in the block length.
    const int counted = w->version >= 259 ? 0 : 4;
    // The end of a block is noticed when the next word arrives. One element of code 4 spans 5
    // words, or 10 bytes: version 259 stores length 10 and compares with 10, older versions store
    // 6 and compare with 6 + 4.
    if (w->state > 2 && (w->pos - w->codePos) * 2 >= w->length + counted)
        w->state = 1;
    if (w->state == 1) {
        w->code = word;
        w->size = qj_instr_size(word);
        w->result = w->callback(w->user, 1, word);
        if (w->result) {
            std::printf("InstrLoopNext: invalid instruction code %d\n", word);
            w->state = 0;
        } else {
            w->codePos = w->pos++;
            w->state = 2;
        }
    } else if (w->state == 2) {
        w->length = word;
        // The payload without the two leading words must be a whole number of elements; 0 is
        // accepted and the next word is then taken as a code.
        const int payload = word - (4 - counted);
        if (payload < 0 || payload % w->size != 0 || (w->result = w->callback(w->user, 2, word))) {
            std::printf("InstrLoopNext: instruction code block length mismatch\n");
            w->state = 0;
        } else {
            ++w->pos;
            w->state = kindOf(w->code, 0);
        }
    } else {
        w->result = w->callback(w->user, w->state, word);
        if (w->result) {
            w->state = 0;
        } else {
            const int taken = w->pos++;
            // Picks the kind for the next word, not the one just taken. With the code at word 0
            // and three-word elements, word 2 selects kind index 1, word 3 index 2 and word 4
            // index 0 again.
            w->state = w->size == 1 ? kindOf(w->code, 0) : kindOf(w->code, (taken - w->codePos - 1) % wordsOf(w->code));
        }
    }
    return w->pos < w->words && w->state != 0 ? 1 : 0;
}

int qj_instr_walk_native(const uint8_t *extra, void *user, QjInstrCallback callback)
{
    const uint32_t length = extra_size(extra);
    if (length < 4)
        return 0;
    QjInstrWalk w;
    // Native blocks have version-259 lengths whatever file they came from, so the version is fixed
    // here.
    qj_instr_walk_init(&w, int((length - 4) / 2), 259, user, callback);
    for (uint32_t i = 0; i < (length - 4) / 2; ++i) {
        uint16_t word;
        std::memcpy(&word, extra + 4 + 2 * i, 2);
        if (!InstrLoopNext(&w, word))
            break;
    }
    return w.result;
}

int qj_instr_walk_file(QjFontFile *f, const uint8_t *extra, uint32_t available, void *user, QjInstrCallback callback)
{
    if (available < 4)
        return 0;
    const uint32_t length = qj_rd32(f, extra);
    // A length of 4 or 5 leaves no complete word after the length field, and one beyond the
    // available bytes would read past the buffer.
    if (length <= 5 || length > available)
        return 0;
    QjInstrWalk w;
    qj_instr_walk_init(&w, int((length - 4) / 2), f->version, user, callback);
    for (uint32_t i = 0; i < (length - 4) / 2; ++i)
        if (!InstrLoopNext(&w, qj_rd16(f, extra + 4 + 2 * i)))
            break;
    return w.result;
}

void extra_free(uint8_t **block)
{
    if (block && *block) {
        std::free(*block);
        *block = nullptr;
    }
}

// The leading 4 bytes give the total size including themselves. A null block and a size below 4
// both count as empty, so the other extra functions need no separate null test.
uint32_t extra_size(const uint8_t *block)
{
    if (!block)
        return 0;
    uint32_t n;
    std::memcpy(&n, block, 4);
    return n > 3 ? n : 0;
}

// Returns 0 for equal and 1 for different, like memcmp; two empty blocks are equal.
int extra_compare(const uint8_t *a, const uint8_t *b)
{
    const uint32_t n = extra_size(a);
    return n == extra_size(b) && (n == 0 || std::memcmp(a, b, n) == 0) ? 0 : 1;
}

int extra_copy(uint8_t **destination, const uint8_t *source)
{
    const uint32_t n = extra_size(source);
    uint8_t *copy = nullptr;
    if (n) {
        copy = static_cast<uint8_t *>(std::malloc(n));
        if (!copy)
            return 1;
        std::memcpy(copy, source, n);
    }
    // The old block is freed only after the copy exists, so a failed allocation leaves the
    // destination intact and the source may be the destination's own block.
    extra_free(destination);
    *destination = copy;
    return 0;
}

// Frees the destination first, so the source must not lie inside it. A missing source or a bad
// length gives a null destination and returns 0; only a failed allocation returns 1.
int extra_from_qj(QjFontFile *f, const uint8_t *source, uint32_t available, uint8_t **destination)
{
    extra_free(destination);
    if (!source || available < 4)
        return 0;
    const uint32_t n = qj_rd32(f, source);
    if (n < 4 || n > available)
        return 0;
    auto *copy = static_cast<uint8_t *>(std::malloc(n));
    if (!copy)
        return 1;
    std::memcpy(copy, source, n);
    std::memcpy(copy, &n, 4);
    for (uint32_t at = 4; at + 2 <= n; at += 2) {
        const uint16_t w = qj_rd16(f, copy + at);
        std::memcpy(copy + at, &w, 2);
    }
    // Lengths are adjusted after the words are in host order, because adjustBlockLengths reads
    // them natively.
    if (f->version <= 258)
        adjustBlockLengths(copy, n, 4);
    *destination = copy;
    return 0;
}

int extra_to_qj(QjFontFile *f, const uint8_t *source, uint8_t **destination)
{
    const uint32_t n = extra_size(source);
    uint8_t *copy = nullptr;
    if (n) {
        copy = static_cast<uint8_t *>(std::malloc(n));
        if (!copy)
            return 1;
        std::memcpy(copy, source, n);
        // The reverse order of extra_from_qj: the lengths are reduced while still in host order,
        // and only then are the words put into the file's order.
        if (f->version <= 258)
            adjustBlockLengths(copy, n, -4);
        qj_wr32(f, copy, n);
        for (uint32_t at = 4; at + 2 <= n; at += 2) {
            uint16_t w;
            std::memcpy(&w, copy + at, 2);
            qj_wr16(f, copy + at, w);
        }
    }
    extra_free(destination);
    *destination = copy;
    return 0;
}
