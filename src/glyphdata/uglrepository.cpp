/*
 * Keeps a font's glyphs as an array of records, each pointing at the source it is drawn from and
 * optionally holding an edited outline that replaces it. Sources sit in a second array whose first
 * entry is the target; outlines and metrics are brought to its unit. Creating and inserting both
 * make a source, add it, splice in records and fill them, in that order. Adding or splicing can
 * move an array, so pointers into it do not last. Reading an outline takes the edited one or
 * loads, converts and measures the stored one.
 */
#include "uglrepository.h"
#include "uglrws.h"

#include "rwbserial.h"
#include "rwsfontfile.h"

#include "uglbytes.h"

#include "cffnames.h"
#include "rwbcharacter.h"
#include "rwbconvert.h"
#include "rwbheader.h"
#include "rwbqq.h"
#include "uglglyfoutline.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The sign is tested before the cast, since -1 cast to uint32_t would be a huge number. A null
// repository has no glyph in range, so callers that test this first need no null check of their
// own.
bool inRange(const UGLRepository *r, int n)
{
    return r && n >= 0 && uint32_t(n) < r->glyphCount;
}

// The target is whichever source was added first; its kind, unit and format stand for the whole
// repository. The pointer goes into the sources array and so lasts only until the next
// uglAddSource.
const UGLSource *targetOf(const UGLRepository *r)
{
    return r && r->sourceCount ? &r->sources[0] : nullptr;
}

bool isCffKind(uint32_t kind)
{
    return kind == UGL_TARGET_CFF || kind == UGL_TARGET_CID;
}

// The handle is an untyped pointer, so kind alone picks the function that releases it: a source
// stored under the wrong kind would be freed as the wrong type. The entry itself stays in the
// array; only its handle is released and cleared.
void freeSource(UGLSource *s)
{
    switch (s->kind) {
    case UGL_TARGET_GLYF: {
        auto *g = static_cast<UGLGlyfSource *>(s->handle);
        uglGlyfSourceFree(&g);
        break;
    }
    case UGL_TARGET_CFF:
    case UGL_TARGET_CID: {
        auto *c = static_cast<UGLCffSource *>(s->handle);
        uglCffSourceFree(&c);
        break;
    }
    case UGL_SOURCE_FONTFILE: {
        auto *f = static_cast<RwsFontFile *>(s->handle);
        rws_delete(&f);
        break;
    }
    case UGL_SOURCE_RECORDS: {
        auto *b = static_cast<UGLRecordBlock *>(s->handle);
        uglRecordBlockFree(&b);
        break;
    }
    default:
        std::free(s->handle);
    }
    s->handle = nullptr;
}

// A record owns its name and its edited outline but not its source, which many records share and
// uglDelete releases separately.
void freeGlyph(UGLGlyph *g)
{
    std::free(g->name);
    g->name = nullptr;
    rwb_delete(&g->outline);
}

// Fills new records as every insertion does.
void initInserted(UGLRepository *r, uint32_t position, uint32_t count, UGLSource *source, int32_t firstIndex)
{
    // Record i draws glyph firstIndex + i of the source, wherever it lands in the repository:
    // inserting at position 50 with firstIndex 1 gives record 50 index 1 and record 51 index 2.
    // The value -1 marks a font dict and a character number as not set. Name, outline and metrics
    // are left alone.
    for (uint32_t i = 0; i < count; ++i) {
        UGLGlyph &g = r->glyphs[position + i];
        g.index = firstIndex + int32_t(i);
        g.source = source;
        g.fd = -1;
        g.charNumber = -1;
    }
}

// Metrics come in the inserted source's units and are stored in the target's. When fewer metrics
// than glyphs are given, the remaining records keep what they have. Without a metrics array
// nothing is written.
void insertMetrics(UGLRepository *r, uint32_t position, uint32_t count, const UGLGlyph *metrics,
                   uint32_t metricsCount, const UGLSource *source)
{
    if (!metrics)
        return;
    const double scale = uglSourceScale(r, source);
    for (uint32_t i = 0; i < count && i < metricsCount; ++i)
        uglScaleGlyphMetrics(&r->glyphs[position + i], &metrics[i], scale);
}

// A negative position turns into a very large unsigned number and so means the end: with 10
// glyphs, -1 and 25 both give 10.
uint32_t clampPosition(const UGLRepository *r, int position)
{
    const uint32_t p = uint32_t(position);
    return p < r->glyphCount ? p : r->glyphCount;
}

} // namespace

UGLRepository *uglNew()
{
    auto *r = static_cast<UGLRepository *>(zovmalloc(int(sizeof(UGLRepository))));
    if (!r)
        return nullptr;
    // In the code table and in currentGlyph, -1 means no glyph, because 0 is a valid glyph index.
    // Counts and pointers are not set here, so the code relies on zovmalloc returning zeroed
    // memory.
    r->currentGlyph = -1;
    for (int32_t &c : r->codeTable)
        c = -1;
    return r;
}

// Unlike the CFF counterpart, this hands out the repository before the source is read: after a
// failure *out can hold a repository that the caller still has to delete. A null out does nothing
// and returns 0.
SfntStatus uglExtIntGlyfData(const uint8_t *glyf, uint32_t glyfLength, const uint8_t *loca, uint32_t locaLength,
                             int indexToLocFormat, int unitsPerEm, UGLRepository **out, bool borrowGlyf)
{
    if (!out)
        return 0;
    *out = uglNew();
    if (!*out)
        return 1;
    UGLGlyfSource *source = nullptr;
    SfntStatus rc =
        uglGlyfSourceNew(glyf, glyfLength, loca, locaLength, indexToLocFormat, unitsPerEm, &source, borrowGlyf);
    if (rc == 0 && (rc = uglAddSource(*out, source, UGL_TARGET_GLYF)) != 0)
        uglGlyfSourceFree(&source);
    if (rc == 0) {
        // From here the repository owns the source, so a failing splice needs no release:
        // uglDelete on the repository takes the source with it.
        const uint32_t n = uglGlyfSourceCount(source);
        if ((rc = uglSpliceGlyphs(*out, 0, int32_t(n))) == 0)
            initInserted(*out, 0, n, &(*out)->sources[0], 0);
    }
    uglUpdateOrderState(*out);
    return rc;
}

// Ownership moves in stages, and each error path frees just what is still loose. The bytes are
// freed here only if no repository could be made; once uglCffSourceNew is called they are the
// source's concern. The source is freed here only until uglAddSource succeeds, and after that
// uglDelete covers it. *out is written on success alone.
static SfntStatus newFromCff(UGLRepository **out, uint8_t *bytes, uint32_t length, bool borrowed)
{
    UGLRepository *r = uglNew();
    if (!r) {
        if (!borrowed)
            std::free(bytes);
        return 1;
    }
    UGLCffSource *source = nullptr;
    SfntStatus rc = uglCffSourceNew(bytes, length, &source, borrowed);
    if (rc) {
        uglDelete(&r);
        return 2;
    }
    if (uglAddSource(r, source, source->names->isCid ? UGL_TARGET_CID : UGL_TARGET_CFF)) {
        uglCffSourceFree(&source);
        uglDelete(&r);
        return 1;
    }
    const uint32_t n = source->names->glyphCount;
    if (uglSpliceGlyphs(r, 0, int32_t(n))) {
        uglDelete(&r);
        return 1;
    }
    initInserted(r, 0, n, &r->sources[0], 0);
    // The source's codes hold its own glyph indices. They can be copied unchanged because the
    // glyphs were placed from record 0 on, so index and record number agree.
    for (int code = 0; code < 256; ++code)
        r->codeTable[code] = source->names->codes[code];
    *out = r;
    return 0;
}

// With borrowBytes the source works directly on the caller's memory, which must then stay valid
// and unchanged for as long as the repository lives. Otherwise a copy is made. After bad arguments
// *out is untouched; after later failures it is null.
SfntStatus uglExtIntCff(const uint8_t *bytes, uint32_t length, UGLRepository **out, bool borrowBytes)
{
    if (!bytes || !length || !out)
        return 1;
    *out = nullptr;
    // A collection's fonts share one table of megabytes: copying it for each
    // font took most of the time of reading them all.
    uint8_t *copy = borrowBytes ? const_cast<uint8_t *>(bytes) : uglCopyBytes(bytes, length);
    if (!copy)
        return 2;
    // The source owns the copy from here, also when it fails.
    const SfntStatus rc = newFromCff(out, copy, length, borrowBytes);
    if (rc == 0)
        uglUpdateOrderState(*out);
    return rc;
}

// The caller's pointer is cleared at the end, so a second call does nothing. Sources may go before
// the glyphs because freeGlyph does not look at a record's source pointer.
void uglDelete(UGLRepository **repository)
{
    if (!repository || !*repository)
        return;
    UGLRepository *r = *repository;
    uglCffWriteStateFree(r);
    uglAutohintedFree(r);
    for (uint32_t s = 0; s < r->sourceCount; ++s)
        freeSource(&r->sources[s]);
    std::free(r->sources);
    for (uint32_t g = 0; g < r->glyphCount; ++g)
        freeGlyph(&r->glyphs[g]);
    std::free(r->glyphs);
    std::free(r->scratch);
    std::free(r);
    *repository = nullptr;
}

void uglDeleteCff(UGLRepository **repository)
{
    // The CFF sources own their copies of the bytes.
    uglDelete(repository);
}

// Takes over the handle only when it returns 0; after a failure the caller still owns it and has
// to free it. The first source added becomes the target. Pointers from uglGetSource are stale
// after a successful call, as the array moves each time.
SfntStatus uglAddSource(UGLRepository *r, void *handle, uint32_t kind)
{
    if (!r)
        return 1;
    UGLSource *old = r->sources;
    auto *sources = static_cast<UGLSource *>(std::malloc((size_t(r->sourceCount) + 1) * sizeof(UGLSource)));
    if (!sources)
        return 1;
    if (r->sourceCount)
        std::memcpy(sources, old, r->sourceCount * sizeof(UGLSource));
    // Records point into the old array, so each pointer is moved to the same slot of the new one:
    // a record on old + 2 ends on sources + 2. This has to happen before the old array is freed,
    // and it is why a plain realloc would not do.
    for (uint32_t g = 0; g < r->glyphCount; ++g) {
        UGLGlyph &glyph = r->glyphs[g];
        if (glyph.source >= old && glyph.source < old + r->sourceCount)
            glyph.source = sources + (glyph.source - old);
    }
    sources[r->sourceCount] = UGLSource{kind, handle};
    std::free(old);
    r->sources = sources;
    ++r->sourceCount;
    return 0;
}

// A positive count inserts records at position, a negative one removes records from there on.
// Removed records are dropped as raw bytes, so their names and outlines must have been freed
// before, as uglRemoveGlyphs does. New records still need initInserted, and pointers to glyphs are
// stale afterwards.
SfntStatus uglSpliceGlyphs(UGLRepository *r, uint32_t position, int32_t count)
{
    if (!r)
        return 1;
    const uint64_t size = uint64_t(r->glyphCount) * sizeof(UGLGlyph);
    // The sum is taken in 64 bits so that it cannot wrap. The repository may reach 65,536 glyphs,
    // and an insertion that would pass this fails before anything changes.
    if (count > 0 && uint64_t(r->glyphCount) + uint32_t(count) > 0x10000)
        return 1;
    if (position > r->glyphCount)
        position = r->glyphCount;
    // A removal reaching past the end is cut to the glyphs that are there: with 10 glyphs,
    // position 8 and count -5 become count -2. Negating in 64 bits keeps the smallest int32_t from
    // overflowing.
    if (count < 0 && uint32_t(-int64_t(count)) > r->glyphCount - position)
        count = -int32_t(r->glyphCount - position);
    if (!r->glyphs && r->glyphCount == 0 && count > 0) {
        // A font's first records: for a collection's fonts of 65,535 glyphs,
        // megabytes each that no page held before, taken as a table's copy is.
        const size_t n = size_t(count) * sizeof(UGLGlyph);
        auto *fresh = static_cast<uint8_t *>(std::malloc(n));
        if (!fresh)
            return 1;
        // The advice has to come before the memset, because clearing is what first touches the
        // pages and makes the system choose their size.
        uglAdviseLargePages(fresh, n);
        std::memset(fresh, 0, n);
        r->glyphs = reinterpret_cast<UGLGlyph *>(fresh);
        r->glyphCount = uint32_t(count);
        return 0;
    }
    auto *bytes = memSplice(reinterpret_cast<uint8_t *>(r->glyphs), uint32_t(size), position * sizeof(UGLGlyph),
                            int32_t(count * int32_t(sizeof(UGLGlyph))));
    if (!bytes)
        return 1;
    r->glyphs = reinterpret_cast<UGLGlyph *>(bytes);
    r->glyphCount = uint32_t(int64_t(r->glyphCount) + count);
    // The codes follow their glyphs; those of removed glyphs go with them.
    for (int32_t &g : r->codeTable) {
        if (g < 0 || uint32_t(g) < position)
            continue;
        // Codes before position were skipped above. Removing 3 glyphs at 10 sets codes for 10, 11
        // and 12 to -1, since they lie below 10 + 3, and moves 13 to 10. Inserting 5 at 10 moves
        // 10 to 15.
        if (count < 0 && int64_t(g) < int64_t(position) - count)
            g = -1;
        else
            g = int32_t(int64_t(g) + count);
    }
    return 0;
}

// Missing input is not an error: without a repository or loca data nothing is inserted and 0 is
// returned. An empty glyf table is accepted, but a null pointer with a length is not. A negative
// position appends.
SfntStatus uglInsertGlyfData(UGLRepository *r, int position, const uint8_t *glyf, uint32_t glyfLength,
                             const uint8_t *loca, uint32_t locaLength, int indexToLocFormat, int unitsPerEm,
                             const UGLGlyph *metrics, uint32_t metricsCount)
{
    if (!r || !loca || !locaLength || (!glyf && glyfLength))
        return 0;
    UGLGlyfSource *source = nullptr;
    SfntStatus rc = uglGlyfSourceNew(glyf, glyfLength, loca, locaLength, indexToLocFormat, unitsPerEm, &source);
    if (rc)
        return rc;
    if ((rc = uglAddSource(r, source, UGL_TARGET_GLYF))) {
        uglGlyfSourceFree(&source);
        return rc;
    }
    const uint32_t n = uglGlyfSourceCount(source), at = clampPosition(r, position);
    if ((rc = uglSpliceGlyphs(r, at, int32_t(n))))
        return rc;
    // The entry is looked up again after the adding, because its address is known only once
    // uglAddSource has built the new array. The new source is the last one in it.
    UGLSource *added = &r->sources[r->sourceCount - 1];
    initInserted(r, at, n, added, 0);
    insertMetrics(r, at, n, metrics, metricsCount, added);
    uglUpdateOrderState(r);
    return 0;
}

// Inserts another CFF font's glyphs except its glyph 0. The font's encoding is not taken over: the
// repository's code table only shifts with the splice. Missing input counts as nothing to do and
// returns 0.
SfntStatus uglInsertCff(UGLRepository *r, int position, const uint8_t *bytes, uint32_t length,
                        const UGLGlyph *metrics, uint32_t metricsCount)
{
    if (!r || !bytes || !length)
        return 0;
    auto *copy = static_cast<uint8_t *>(std::malloc(length));
    if (!copy)
        return 1;
    std::memcpy(copy, bytes, length);
    UGLCffSource *source = nullptr;
    if (uglCffSourceNew(copy, length, &source))
        return 2;
    if (uglAddSource(r, source, source->names->isCid ? UGL_TARGET_CID : UGL_TARGET_CFF)) {
        uglCffSourceFree(&source);
        return 1;
    }
    // Glyph 0 of a CFF font is .notdef, which an insertion leaves out. A font of 5 glyphs adds 4
    // records with indices 1 to 4, and metrics[0] therefore belongs to the font's glyph 1. The
    // test on total keeps an empty font from wrapping to a huge count.
    const uint32_t total = source->names->glyphCount, n = total ? total - 1 : 0;
    const uint32_t at = clampPosition(r, position);
    if (SfntStatus rc = uglSpliceGlyphs(r, at, int32_t(n)))
        return rc;
    UGLSource *added = &r->sources[r->sourceCount - 1];
    initInserted(r, at, n, added, 1);
    insertMetrics(r, at, n, metrics, metricsCount, added);
    uglUpdateOrderState(r);
    return 0;
}

// The factor takes lengths from the source's units to the target's: a source of 1000 units in a
// target of 2048 gives 2.048, so an advance of 500 becomes 1024. The target itself, and a source
// without a usable unit, give 1.
double uglSourceScale(const UGLRepository *r, const UGLSource *source)
{
    const UGLSource *target = targetOf(r);
    if (!target || !source || source == target)
        return 1.0;
    const int from = uglGetSourceUnit(source);
    return from > 0 ? double(uglGetSourceUnit(target)) / from : 1.0;
}

void uglScaleGlyphMetrics(UGLGlyph *glyph, const UGLGlyph *from, double scale)
{
    if (!glyph || !from)
        return;
    // Advances round to the nearest unit while bearings below round down: at scale 0.5 an advance
    // of 501 becomes 251 and a bearing of -3 becomes -2. Both are held within their 16-bit fields,
    // since converting a double out of range is undefined.
    auto advance = [scale](uint16_t v) {
        const double s = std::floor(v * scale + 0.5);
        return uint16_t(s < 0 ? 0 : s > 65535 ? 65535 : s);
    };
    auto bearing = [scale](int16_t v) {
        const double s = std::floor(v * scale);
        return int16_t(s < -32768 ? -32768 : s > 32767 ? 32767 : s);
    };
    glyph->advanceWidth = advance(from->advanceWidth);
    glyph->lsb = bearing(from->lsb);
    glyph->advanceHeight = advance(from->advanceHeight);
    glyph->tsb = bearing(from->tsb);
}

uint32_t uglGetGlyphCount(const UGLRepository *r)
{
    return r ? r->glyphCount : 0;
}

// The pointer goes into the glyph array, so it must not be kept across a call that inserts or
// removes glyphs.
UGLGlyph *uglGetGlyph(UGLRepository *r, int n)
{
    return inRange(r, n) ? &r->glyphs[n] : nullptr;
}

uint32_t uglGetRecordSize()
{
    return uint32_t(sizeof(UGLGlyph));
}

// Here n counts glyphs, not sources: the result is the source that glyph n is drawn from, which
// can be null.
UGLSource *uglGetSource(UGLRepository *r, int n)
{
    return inRange(r, n) ? r->glyphs[n].source : nullptr;
}

int uglGetTargetType(const UGLRepository *r)
{
    const UGLSource *t = targetOf(r);
    return t ? int(t->kind) : 0;
}

int uglGetTargetFormat(const UGLRepository *r)
{
    return uglGetSourceFormat(targetOf(r));
}

// Without a target the unit is 0, although uglGetSourceUnit would answer 1000 for a null source.
// Callers can so tell an empty repository from a font of 1000 units.
int uglGetTargetUnit(const UGLRepository *r)
{
    const UGLSource *t = targetOf(r);
    return t ? uglGetSourceUnit(t) : 0;
}

const int32_t *uglGetCodeTable(const UGLRepository *r)
{
    return r ? r->codeTable : nullptr;
}

RwbCharacter *uglGetEditedOutline(UGLRepository *r, int n)
{
    return inRange(r, n) ? r->glyphs[n].outline : nullptr;
}

// A null source gives 0, which lets uglGetTargetFormat pass on the target without checking it. The
// same 0 stands for an unknown kind and for a record block whose first record cannot be read.
int uglGetSourceFormat(const UGLSource *s)
{
    if (!s)
        return 0;
    switch (s->kind) {
    case UGL_TARGET_GLYF:
        return RWB_FORMAT_QQ;
    case UGL_TARGET_CFF:
    case UGL_TARGET_CID:
        return RWB_FORMAT_BE;
    case UGL_SOURCE_FONTFILE:
        return rws_get_format(static_cast<RwsFontFile *>(s->handle));
    case UGL_SOURCE_RECORDS: {
        // A block's records each carry their own format: its first one stands
        // for it.
        const auto *b = static_cast<const UGLRecordBlock *>(s->handle);
        int flags = 0;
        unsigned size = b ? b->length : 0;
        if (!b || rwb_serial_read_head(nullptr, &flags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, reinterpret_cast<const char *>(b->bytes), &size) != 0)
            return 0;
        return flags & RWB_FORMAT_MASK;
    }
    default:
        return 0;
    }
}

// Where a source states no usable unit, a default stands in: 2048 for TrueType data and 1000 for
// CFF data and record blocks. An outline file's unit is passed on as it is, which is why
// uglSourceScale still tests for a positive value before dividing.
int uglGetSourceUnit(const UGLSource *s)
{
    if (!s)
        return 1000;
    switch (s->kind) {
    case UGL_TARGET_GLYF: {
        const auto *g = static_cast<const UGLGlyfSource *>(s->handle);
        return g && g->unitsPerEm ? g->unitsPerEm : 2048;
    }
    case UGL_TARGET_CFF:
    case UGL_TARGET_CID: {
        const auto *c = static_cast<const UGLCffSource *>(s->handle);
        return c && c->unitsPerEm > 0 ? c->unitsPerEm : 1000;
    }
    case UGL_SOURCE_FONTFILE:
        return rws_get_unit(static_cast<RwsFontFile *>(s->handle));
    case UGL_SOURCE_RECORDS: {
        const auto *b = static_cast<const UGLRecordBlock *>(s->handle);
        int unit = 0;
        unsigned size = b ? b->length : 0;
        if (!b || rwb_serial_read_head(nullptr, nullptr, nullptr, &unit, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, reinterpret_cast<const char *>(b->bytes), &size) != 0
            || unit <= 0)
            return 1000;
        return unit;
    }
    default:
        return 1000;
    }
}

int uglGetGlyphUnit(const UGLRepository *r, int n)
{
    return inRange(r, n) ? uglGetSourceUnit(r->glyphs[n].source) : 0;
}

int uglGetGlyphFormat(const UGLRepository *r, int n)
{
    return inRange(r, n) ? uglGetSourceFormat(r->glyphs[n].source) : 0;
}

// Answers with id itself when the source holds that glyph and with -1 when not. What id means
// depends on the kind: a glyph index starting at 0 for font tables, a character number for the
// others. Pass the wrong one and the answer can look valid for a different glyph.
int uglFindInSource(const UGLSource *s, int id)
{
    if (!s || id < 0)
        return -1;
    switch (s->kind) {
    case UGL_TARGET_GLYF:
        return uint32_t(id) < uglGlyfSourceCount(static_cast<const UGLGlyfSource *>(s->handle)) ? id : -1;
    case UGL_TARGET_CFF:
    case UGL_TARGET_CID: {
        const auto *c = static_cast<const UGLCffSource *>(s->handle);
        return c && uint32_t(id) < c->names->glyphCount ? id : -1;
    }
    // Outline files and record blocks know their glyphs by character number.
    case UGL_SOURCE_FONTFILE:
        return id > 0 && rws_character_index(static_cast<RwsFontFile *>(s->handle), id) >= 0 ? id : -1;
    case UGL_SOURCE_RECORDS: {
        uint32_t offset = 0;
        return uglRecordBlockFind(static_cast<UGLRecordBlock *>(s->handle), id, &offset) ? id : -1;
    }
    default:
        return -1;
    }
}

long uglParseCharName(const char *name, long dflt)
{
    if (!name || std::strncmp(name, "ZOV", 3) != 0)
        return dflt;
    char *end = nullptr;
    // The digits after the prefix count up to the first other character: "ZOV123" gives 123 and
    // "ZOV12a" gives 12. With no digits, as in "ZOV", or with a number that is not positive, as in
    // "ZOV0", the default is returned.
    const long n = std::strtol(name + 3, &end, 10);
    return end != name + 3 && n > 0 ? n : dflt;
}

// A number in the glyph's name wins over all else. Without one, glyphs of outline files and record
// blocks take the edited outline's number if positive, otherwise their index, which is a character
// number there. Glyphs of font tables use the number stored in the record. The result is positive
// or -1.
int uglGetCharNumber(const UGLRepository *r, int n)
{
    if (!inRange(r, n))
        return -1;
    const UGLGlyph &g = r->glyphs[n];
    const long named = uglParseCharName(g.name, -1);
    // A number in the name that does not fit an int gives -1 at once, without falling back to the
    // outline or the record.
    if (named > 0)
        return named > INT32_MAX ? -1 : int(named);
    long c = -1;
    switch (g.source ? g.source->kind : UGL_SOURCE_NONE) {
    case UGL_SOURCE_FONTFILE:
    case UGL_SOURCE_RECORDS:
        c = g.outline && rwb_get_number(g.outline) > 0 ? rwb_get_number(g.outline) : g.index;
        break;
    case UGL_TARGET_GLYF:
    case UGL_TARGET_CFF:
    case UGL_TARGET_CID:
        c = g.charNumber;
        break;
    default:
        break;
    }
    return c > 0 ? int(c) : -1;
}

// Has to run after changes to glyph order, names or character numbers, because orderState is a
// stored result that nothing refreshes by itself.
void uglUpdateOrderState(UGLRepository *r)
{
    if (!r)
        return;
    // Only outline-file targets keep their glyphs in order.
    const uint32_t kind = r->sourceCount ? r->sources[0].kind : UGL_SOURCE_NONE;
    if (kind != UGL_SOURCE_FONTFILE && kind != UGL_SOURCE_RECORDS) {
        r->orderState = 0;
        return;
    }
    // Bit 0x1 says the numbers never fall, bit 0x2 that none repeats next to itself. Numbers 3, 5,
    // 9 give 3; 3, 5, 5 give 1; 5, 3 give 0 and end the loop. Two neighbouring glyphs without a
    // number both count as -1 and so as a repeat. With one glyph or none the state is 3.
    uint32_t state = 0x3;
    for (uint32_t g = 1; g < r->glyphCount && state; ++g) {
        const int a = uglGetCharNumber(r, int(g - 1)), b = uglGetCharNumber(r, int(g));
        if (a > b)
            state = 0;
        else if (a == b)
            state &= ~0x2u;
    }
    r->orderState = state;
}

void uglSetGlyphNameAndFD(UGLRepository *r, int n, const char *name, int fd)
{
    if (!inRange(r, n))
        return;
    UGLGlyph &g = r->glyphs[n];
    bool changed = false;
    const bool same = (!name && !g.name) || (name && g.name && std::strcmp(name, g.name) == 0);
    if (!same) {
        // The new name is copied before the old one is freed, so when memory runs out the glyph
        // keeps both its old name and its old fd. The order also holds if name points into the old
        // string.
        char *copy = name ? strdup(name) : nullptr;
        if (name && !copy)
            return;
        std::free(g.name);
        g.name = copy;
        changed = true;
    }
    if (fd == -1 || g.fd == -1 || fd != g.fd) {
        changed = changed || g.fd != fd;
        g.fd = fd;
    }
    // A name can carry the character number, so renaming a glyph may change whether the glyphs are
    // in order.
    if (changed)
        uglUpdateOrderState(r);
}

// Each pair is 4 bytes in the machine's own byte order: a 16-bit advance, then a 16-bit bearing.
// Returns the index after the last glyph written, so a caller can go on from there; if nothing can
// be written, that is first itself.
static uint32_t setPairs(UGLRepository *r, uint32_t first, const void *pairs, uint32_t count, bool vertical)
{
    if (!r || !pairs || first >= r->glyphCount)
        return first;
    // Comparing count with the room left avoids the sum first + count, which could wrap. With 10
    // glyphs, first 8 and count 5, the end is 10 and the last 3 pairs are ignored.
    const uint32_t end = count < r->glyphCount - first ? first + count : r->glyphCount;
    const auto *bytes = static_cast<const uint8_t *>(pairs);
    for (uint32_t g = first; g < end; ++g) {
        UGLGlyph &glyph = r->glyphs[g];
        // The array holds count pairs, the first for glyph first.
        const uint8_t *p = bytes + 4 * size_t(g - first);
        // The caller's array carries no promise of alignment, so the values are copied as bytes
        // and not read through a 16-bit pointer.
        std::memcpy(vertical ? &glyph.advanceHeight : &glyph.advanceWidth, p, 2);
        std::memcpy(vertical ? &glyph.tsb : &glyph.lsb, p + 2, 2);
    }
    return end;
}

uint32_t uglSetAdvanceWidths(UGLRepository *r, uint32_t first, const void *pairs, uint32_t count)
{
    return setPairs(r, first, pairs, count, false);
}

uint32_t uglSetAdvanceHeights(UGLRepository *r, uint32_t first, const void *pairs, uint32_t count)
{
    return setPairs(r, first, pairs, count, true);
}

// Gives the pairs in the layout setPairs reads, for all glyphs from 0 on, in a buffer that becomes
// the caller's. A null repository counts as having no glyphs.
static SfntStatus getPairs(const UGLRepository *r, uint8_t **pairs, uint32_t *count, bool vertical)
{
    if (!pairs || !count)
        return 1;
    *pairs = nullptr;
    *count = 0;
    const uint32_t n = uglGetGlyphCount(r);
    // At least one pair's room is taken, so an empty repository yields a real buffer with a count
    // of 0 and a null result can only mean lack of memory.
    auto *out = static_cast<uint8_t *>(zovmalloc(int(4 * (n ? n : 1))));
    if (!out)
        return 1;
    for (uint32_t g = 0; g < n; ++g) {
        const UGLGlyph &glyph = r->glyphs[g];
        std::memcpy(out + 4 * g, vertical ? &glyph.advanceHeight : &glyph.advanceWidth, 2);
        std::memcpy(out + 4 * g + 2, vertical ? &glyph.tsb : &glyph.lsb, 2);
    }
    *pairs = out;
    *count = n;
    return 0;
}

SfntStatus uglGetAdvanceWidths(const UGLRepository *r, uint8_t **pairs, uint32_t *count)
{
    return getPairs(r, pairs, count, false);
}

SfntStatus uglGetAdvanceHeights(const UGLRepository *r, uint8_t **pairs, uint32_t *count)
{
    return getPairs(r, pairs, count, true);
}

// Reads the layout of the hmtx and vmtx tables: first full pairs of advance and bearing, then
// bearings alone for glyphs that repeat the last advance. The number of full pairs is not passed
// in but worked out from the length. A table that is not given leaves the metrics as they are.
static SfntStatus packedMetrics(UGLRepository *r, const uint8_t *bytes, uint32_t length, bool vertical)
{
    if (!bytes)
        return 0;
    if (length & 1)
        return 1;
    const uint32_t n = r->glyphCount, h = length / 2;
    // Each glyph has a bearing and each full pair adds an advance, so the table has n + longCount
    // words, with longCount between 1 and n. For 5 glyphs and 16 bytes, h is 8 and longCount 3.
    // Other lengths are refused before a glyph is touched.
    if (n >= h || 2 * uint64_t(n) < h)
        return 2;
    const uint32_t longCount = h - n;
    auto word = [bytes](uint32_t k) { return uint16_t((bytes[2 * k] << 8) | bytes[2 * k + 1]); };
    // Declared outside the loop so that the last advance read carries over to the glyphs that
    // store only a bearing.
    uint16_t advance = 0;
    for (uint32_t g = 0; g < n; ++g) {
        int16_t bearing = 0;
        if (g < longCount) {
            advance = word(2 * g);
            bearing = int16_t(word(2 * g + 1));
        } else {
            // Past the full pairs there is one word per glyph. With longCount 3, glyph 3 reads
            // word 6 and glyph 4 reads word 7.
            bearing = int16_t(word(2 * longCount + (g - longCount)));
        }
        UGLGlyph &glyph = r->glyphs[g];
        (vertical ? glyph.advanceHeight : glyph.advanceWidth) = advance;
        (vertical ? glyph.tsb : glyph.lsb) = bearing;
    }
    return 0;
}

SfntStatus uglSetPackedMetrics(UGLRepository *r, const uint8_t *hmtx, uint32_t hmtxLength, const uint8_t *vmtx,
                               uint32_t vmtxLength)
{
    if (!r)
        return 1;
    // The horizontal table is applied first and stays applied if the vertical one is then refused,
    // so an error does not mean that nothing changed.
    if (SfntStatus rc = packedMetrics(r, hmtx, hmtxLength, false))
        return rc;
    return packedMetrics(r, vmtx, vmtxLength, true);
}

// Returns how many glyphs the inclusive range covers after cutting last to the final glyph: for 10
// glyphs, 7 to 20 becomes 7 to 9 and gives 3. A first outside the glyphs is not moved inside; the
// range becomes -1 to 0 and the result 0.
int uglClampRange(uint32_t count, int *first, int *last)
{
    if (!first || !last)
        return 0;
    if (count == 0 || *first < 0 || uint32_t(*first) >= count || *last < *first) {
        *first = -1;
        *last = 0;
        return 0;
    }
    if (uint32_t(*last) >= count)
        *last = int(count - 1);
    return *last - *first + 1;
}

// Returns the last index of the range after clamping, not a count, and 0 when the range covers
// nothing.
int uglFreeGlyphNames(UGLRepository *r, int first, int last)
{
    if (!r || uglClampRange(r->glyphCount, &first, &last) == 0)
        return 0;
    for (int g = first; g <= last; ++g) {
        std::free(r->glyphs[g].name);
        r->glyphs[g].name = nullptr;
    }
    return last;
}

SfntStatus uglRemoveGlyphs(UGLRepository *r, int first, int last)
{
    if (!r)
        return 0;
    const int n = uglClampRange(r->glyphCount, &first, &last);
    if (n == 0)
        return 0;
    // What the records own has to be freed while they still exist, as the splice only closes the
    // gap over them.
    for (int g = first; g <= last; ++g)
        freeGlyph(&r->glyphs[g]);
    const SfntStatus rc = uglSpliceGlyphs(r, uint32_t(first), -n);
    uglUpdateOrderState(r);
    return rc;
}

// For outline files and record blocks the next id is a free character number; for font tables it
// is the index after the last glyph, up to 65,534. The result is -1 when there is no target or no
// room.
int uglNextFreeGid(const UGLRepository *r)
{
    const uint32_t kind = r && r->sourceCount ? r->sources[0].kind : UGL_SOURCE_NONE;
    if (kind == UGL_SOURCE_FONTFILE || kind == UGL_SOURCE_RECORDS)
        return uglNextFreeCharNumber(r);
    if (kind == UGL_SOURCE_NONE || r->glyphCount >= 0xFFFF)
        return -1;
    return int(r->glyphCount);
}

// Outlines.

void uglApplyGlyphMetrics(RwbCharacter *outline, const UGLGlyph *g)
{
    if (!outline || !g || !g->source)
        return;
    // Outlines from files and record blocks bring their own metrics, so only glyphs of font tables
    // take them from the record. The record's values are in the target's units, so the outline
    // must have been converted before this runs.
    if (g->source->kind != UGL_TARGET_GLYF && !isCffKind(g->source->kind))
        return;
    rwb_set_metrics(outline, rwb_get_number(outline), g->advanceWidth, g->lsb, g->advanceHeight, g->tsb);
}

void uglResetOutline(UGLRepository *r, int n, RwbCharacter *outline)
{
    if (!outline)
        return;
    // An outline file has an empty character of its own, which keeps the
    // glyph's number so that it is written in the glyph's place.
    if (RwsFontFile *file = uglTargetFontFile(r)) {
        const int c = uglGetCharNumber(r, n);
        if (rws_new_character(file, outline, c > 0 ? c : -1) == 0) {
            outline->status = 0;
            return;
        }
    }
    // Reached for font targets, and also when the outline file could not make its own empty
    // character. Left behind is an outline of the target's format and unit with no points, no
    // number and zero metrics; clearing the status drops any error from a failed load.
    rwb_set_flags(outline, uglGetTargetFormat(r));
    rwb_set_points(outline, 0, nullptr, nullptr, nullptr);
    rwb_set_unit(outline, uglGetTargetUnit(r));
    rwb_set_metrics(outline, -1, 0, 0, 0, 0);
    outline->status = 0;
}

// Reads glyph n as its source stores it, in that source's unit and format, and ignores an edited
// outline. The caller converts and applies metrics, as uglGetOutline does. A read that succeeds
// can still yield an error through the outline's own status.
SfntStatus uglLoadOutline(UGLRepository *r, int n, RwbCharacter *outline)
{
    if (!inRange(r, n) || !outline)
        return 1;
    const UGLGlyph &g = r->glyphs[n];
    if (!g.source || g.index < 0)
        return 1;
    SfntStatus rc = 0;
    switch (g.source->kind) {
    case UGL_TARGET_GLYF:
        rc = uglRwbDrawGlyfDataGlyph(r, n, outline);
        break;
    case UGL_TARGET_CFF:
    case UGL_TARGET_CID:
        rc = uglCffDrawGlyph(static_cast<UGLCffSource *>(g.source->handle), uint32_t(g.index), outline);
        break;
    case UGL_SOURCE_FONTFILE:
        rc = SfntStatus(rws_read_character(static_cast<RwsFontFile *>(g.source->handle), outline, g.index, 0));
        break;
    case UGL_SOURCE_RECORDS: {
        auto *b = static_cast<UGLRecordBlock *>(g.source->handle);
        uint32_t offset = 0;
        if (!uglRecordBlockFind(b, g.index, &offset)) {
            rc = SfntStatus(RWB_BAD_DATA);
            break;
        }
        // The record's length is not known here, so the reader gets all the bytes from the
        // record's start to the block's end as its limit.
        unsigned size = b->length - offset;
        rc = SfntStatus(rwb_deserialize(outline, reinterpret_cast<const char *>(b->bytes) + offset, &size));
        break;
    }
    default:
        return 1;
    }
    return rc ? rc : SfntStatus(rwb_get_status(outline));
}

// The result is either the glyph's own edited outline or a new one, so it has to go back through
// uglReleaseOutline, which tells them apart. Null means no memory; a glyph that cannot be read
// gives an empty outline instead. UGL_OUTLINE_PREPARED has no effect on an edited outline, which
// is returned as it is.
RwbCharacter *uglGetOutline(UGLRepository *r, int n, int options)
{
    UGLGlyph *g = uglGetGlyph(r, n);
    if (g && g->outline && !(options & UGL_OUTLINE_FROM_SOURCE))
        return g->outline;
    RwbCharacter *outline = rwb_new();
    if (!outline)
        return nullptr;
    // Conversion comes before the metrics, because the record's metrics are already in target
    // units and would otherwise be scaled a second time.
    bool ok = g && uglLoadOutline(r, n, outline) == 0
              && rwb_convert(outline, uglGetTargetUnit(r), uglGetTargetFormat(r)) == 0;
    if (ok) {
        uglApplyGlyphMetrics(outline, g);
        if (options & UGL_OUTLINE_PREPARED)
            ok = rwb_qq_reduce(outline) == 0 && rwb_be_mark_tangents(outline) == 0;
    }
    if (!ok)
        uglResetOutline(r, n, outline);
    return outline;
}

void uglReleaseOutline(UGLRepository *r, int n, RwbCharacter **outline)
{
    if (!outline || !*outline)
        return;
    const UGLGlyph *g = uglGetGlyph(r, n);
    // An outline that is the glyph's own stays with the glyph. The comparison uses the current
    // state, so release an outline before the glyph's edited outline is replaced or dropped.
    if (g && g->outline == *outline)
        return;
    rwb_delete(outline);
}

// Stores a copy, so the caller keeps its outline. Returns 0 when stored, -1 when the glyph already
// had the same outline and number, and a positive value for a missing glyph, missing outline or
// lack of memory; errors from the copying are passed on.
int uglIndexSetRwb(UGLRepository *r, int n, const RwbCharacter *outline, int keepNumber)
{
    UGLGlyph *g = uglGetGlyph(r, n);
    if (!g) {
        std::printf("Internal error pglyph == 0\n");
        return 1;
    }
    if (!outline)
        return 1;
    // Taken before anything is stored: for outline files and record blocks the number can come
    // from the edited outline, which the copy below may overwrite.
    const int c = uglGetCharNumber(r, n);
    int rc = 0;
    if (!g->outline) {
        g->outline = rwb_clone(outline);
        if (!g->outline)
            return 2;
    } else if (rwb_compare(g->outline, outline, keepNumber) != 0) {
        if ((rc = rwb_copy(g->outline, outline)))
            return rc;
    } else {
        // The outlines compare equal, so at most the number is left to correct. The header is not
        // touched on this path.
        if (keepNumber || rwb_get_number(g->outline) == c)
            return -1;
        rc = rwb_set_number(g->outline, c);
        uglUpdateOrderState(r);
        return rc;
    }
    rwb_update_header(g->outline, 0, 1);
    if (!keepNumber && rwb_get_number(g->outline) != c)
        rc = rwb_set_number(g->outline, c);
    // The numbers still differ here when keepNumber let the incoming outline's number stand. That
    // can change the glyph's place in the order, so the stored state is worked out again.
    if (rwb_get_number(g->outline) != c)
        uglUpdateOrderState(r);
    return rc;
}

// Direction 0 tests glyph n alone, a positive one searches after n and a negative one before it; n
// itself is not tested in a search. A negative n starts from the first glyph going up and from the
// last going down. The result is -1 when none is found.
int uglNextChangedGlyph(const UGLRepository *r, int n, int direction)
{
    const UGLSource *target = targetOf(r);
    if (!target)
        return -1;
    const bool numbered = target->kind == UGL_SOURCE_FONTFILE || target->kind == UGL_SOURCE_RECORDS;
    auto differs = [r, target, numbered](int g) {
        if (numbered)
            return uglGlyphNeedsWriting(r, g);
        const UGLGlyph &glyph = r->glyphs[g];
        // In a font table a glyph counts as changed when it is edited, or drawn from another
        // source at an index the target also has. With a target of 100 glyphs, an unedited foreign
        // glyph at 50 counts and one at 100 does not, as there is nothing there that it replaces.
        return glyph.outline || (glyph.source != target && uglFindInSource(target, g) >= 0);
    };
    const int count = int(r->glyphCount);
    if (direction == 0)
        return inRange(r, n) && differs(n) ? n : -1;
    if (direction > 0) {
        for (int g = n < 0 ? 0 : n + 1; g < count; ++g)
            if (differs(g))
                return g;
        return -1;
    }
    if (n == 0)
        return -1;
    for (int g = (n < 0 || n > count) ? count - 1 : n - 1; g >= 0; --g)
        if (differs(g))
            return g;
    return -1;
}

// Returns 0 when the glyph is back to the target's version, -1 when it was not changed, -2 when
// the target has no such glyph, and 1 for a bad index or a target of no known kind.
int uglIndexRevertGlyph(UGLRepository *r, int n)
{
    const UGLSource *target = targetOf(r);
    // The upper test relies on UGL_TARGET_CID being the highest of the known kinds; a kind with a
    // greater value would be refused here until this line is adapted.
    if (n < 0 || !target || target->kind == UGL_SOURCE_NONE || target->kind > UGL_TARGET_CID)
        return 1;
    if (target->kind == UGL_SOURCE_FONTFILE || target->kind == UGL_SOURCE_RECORDS) {
        if (!uglGlyphNeedsWriting(r, n))
            return -1;
        // A glyph the file does not hold has nothing to go back to.
        if (uglFindInSource(target, uglGetCharNumber(r, n)) < 0)
            return -2;
        return uglIndexRevertGlyphData(r, n);
    }
    // With direction 0 this also checks that n is in range, so the record can be used below
    // without another test.
    if (uglNextChangedGlyph(r, n, 0) < 0)
        return -1;
    if (uglFindInSource(target, n) < 0)
        return -2;
    // Only the outline and its origin go back. Name, fd and metrics of the record keep their
    // present values.
    UGLGlyph &g = r->glyphs[n];
    rwb_delete(&g.outline);
    g.index = n;
    g.source = &r->sources[0];
    return 0;
}

bool uglHasChangedGlyphs(const UGLRepository *r)
{
    return uglNextChangedGlyph(r, -1, 1) >= 0;
}

// Setting bit 0x2 in option ignores an edited outline and asks only where the glyph comes from.
// The index has to match the glyph's number as well, which uglNextChangedGlyph does not ask of
// glyphs in font tables.
bool uglGlyphIsUnchanged(const UGLRepository *r, int n, int option)
{
    if (!inRange(r, n))
        return false;
    const UGLGlyph &g = r->glyphs[n];
    if (!(option & 0x2) && g.outline)
        return false;
    const UGLSource *target = targetOf(r);
    const int number = uglGetGlyphNumber(r, n);
    return g.source == target && g.index == number && uglFindInSource(target, number) >= 0;
}

// All the out parameters may be null, and what is not asked for is not worked out where that would
// cost a decode. They get their defaults first, so a bad n leaves -1, null or 0 in them. Cheap
// answers from the record and the source's tables are tried before an outline is loaded.
void uglGetGlyphInfo(UGLRepository *r, int n, int *index, UGLSource **source, const char **name, int *cid, int *fd,
                     int *advance, int *xMin, int *yMin, int *xMax, int *yMax)
{
    if (index)
        *index = -1;
    if (source)
        *source = nullptr;
    if (name)
        *name = nullptr;
    if (cid)
        *cid = -1;
    if (fd)
        *fd = -1;
    if (advance)
        *advance = 0;
    for (int *b : {xMin, yMin, xMax, yMax})
        if (b)
            *b = 0;
    UGLGlyph *g = uglGetGlyph(r, n);
    if (!g)
        return;
    if (index)
        *index = g->index;
    if (source)
        *source = g->source;
    const char *glyphName = g->name;
    int glyphCid = -1, glyphFd = g->fd;
    // A name such as "CID123" gives the cid 123 directly. Other names leave it at -1.
    if (glyphName)
        std::sscanf(glyphName, "CID%d", &glyphCid);
    const bool needName = name && !glyphName, needCid = cid && glyphCid == -1, needFd = fd && glyphFd == -1,
               needBox = xMin || yMin || xMax || yMax;
    double width = 0, box[4] = {0, 0, 0, 0};
    bool haveAdvance = false, haveBox = false;
    // Names made up for TrueType glyphs are written here, so the returned string is overwritten by
    // the next call that makes one and must not be freed.
    static char gidName[32];
    const uint32_t kind = g->source ? g->source->kind : 0;
    if (kind == UGL_TARGET_GLYF && needName) {
        std::snprintf(gidName, sizeof gidName, "GID%d", n);
        glyphName = gidName;
    } else if (isCffKind(kind) && (needName || needCid || needFd)) {
        auto *c = static_cast<UGLCffSource *>(g->source->handle);
        if (needName && !glyphName)
            glyphName = uglCffGlyphName(c, uint32_t(g->index));
        if (needCid && !g->name)
            glyphCid = uglCffGlyphCid(c, uint32_t(g->index));
        // An fd numbers the dicts of its own font, so it is taken only from the target. A glyph
        // from another CFF source without an fd of its own ends with 0.
        if (needFd && g->source == targetOf(r))
            glyphFd = uglCffGlyphFd(c, uint32_t(g->index));
    }
    RwbCharacter *loaded = nullptr;
    // Outline files and record blocks know a glyph's name and measures only
    // from its outline.
    const bool recordKind = kind == UGL_SOURCE_FONTFILE || kind == UGL_SOURCE_RECORDS;
    if (recordKind && !g->outline && (needName || advance || needBox))
        loaded = uglGetOutline(r, n, 0);
    if ((advance || needBox) && !g->outline && !loaded) {
        if (uglGetTargetType(r) == UGL_TARGET_GLYF || kind == UGL_TARGET_GLYF) {
            width = g->advanceWidth;
            haveAdvance = true;
            GlyfGlyph decoded{};
            // The decoded box is in the glyph's own units and fits only if unit and format are
            // already the target's. Otherwise the converted outline is measured further down.
            const bool sameGrid = uglGetTargetFormat(r) == RWB_FORMAT_QQ && uglGetTargetUnit(r) == uglGetGlyphUnit(r, n);
            if (needBox && sameGrid && uglDecodeGlyfData(r, n, &decoded) == 0) {
                box[0] = decoded.xMin;
                box[1] = decoded.yMin;
                box[2] = decoded.xMax;
                box[3] = decoded.yMax;
                haveBox = true;
                SfntFreeGlyf(&decoded);
            } else if (needBox && !sameGrid) {
                loaded = uglGetOutline(r, n, 0);
            }
        } else if (isCffKind(kind)) {
            auto *c = static_cast<UGLCffSource *>(g->source->handle);
            const double s = double(uglGetTargetUnit(r)) / uglGetSourceUnit(g->source);
            double m[5];
            if (uglCffGlyphMetrics(c, uint32_t(g->index), m) == 0) {
                width = m[4] * s;
                haveAdvance = true;
                if (needBox) {
                    for (int k = 0; k < 4; ++k)
                        box[k] = m[k] * s;
                    // After scaling, the left edge is moved down to a whole unit and the right
                    // edge by the same amount, so the box keeps its width. Edges 10.6 and 50.2
                    // become 10 and 49.6, and the right one is then reported as 50 instead of 51.
                    if (s != 1.0) {
                        const double left = std::floor(box[0]);
                        box[2] -= box[0] - left;
                        box[0] = left;
                    }
                    haveBox = true;
                }
            } else {
                loaded = uglGetOutline(r, n, 0);
            }
        }
    }
    // An edited outline overrides the width and box found so far, so the answers describe the
    // glyph as it would now be written.
    const RwbCharacter *rec = g->outline ? g->outline : loaded;
    if (rec) {
        if (!glyphName)
            glyphName = rwb_default_name(rec);
        width = rwb_get_width(rec);
        haveAdvance = true;
        if (rwb_get_point_count(rec) > 0) {
            // A CFF glyph is written with its left edge on its bearing; a
            // TrueType glyph with its points where they are.
            const double left = uglGetTargetType(r) == UGL_TARGET_GLYF ? rwb_get_xmin(rec) : rwb_get_lsb(rec);
            box[0] = left;
            box[1] = rwb_get_ymin(rec);
            // The right edge keeps the outline's own width from the chosen left edge: a bearing of
            // 20 with points from 0 to 480 gives a box from 20 to 500.
            box[2] = left + rwb_get_xmax(rec) - rwb_get_xmin(rec);
            box[3] = rwb_get_ymax(rec);
            haveBox = true;
        }
    }
    if (glyphFd == -1)
        glyphFd = 0;
    if (name)
        *name = glyphName;
    if (cid)
        *cid = glyphCid;
    if (fd)
        *fd = glyphFd;
    if (advance && haveAdvance)
        *advance = int(width + 0.5);
    // Lower edges round down and upper edges round up, so the whole-unit box encloses the exact
    // one. A glyph without points leaves the zeros set at the start.
    if (haveBox) {
        if (xMin)
            *xMin = int(std::floor(box[0]));
        if (yMin)
            *yMin = int(std::floor(box[1]));
        if (xMax)
            *xMax = int(std::ceil(box[2]));
        if (yMax)
            *yMax = int(std::ceil(box[3]));
    }
    if (loaded)
        uglReleaseOutline(r, n, &loaded);
}

namespace {

// Points of a record into the arrays, types 12, 13 and 14, and 15 for the
// smooth joins of a source outline (an edited one shows them on-curve);
// dropped points are left out.
SfntStatus recordPoints(const RwbCharacter *rec, int capacity, int *count, float *x, float *y, int16_t *types,
                        bool keepTangents)
{
    const int n = rwb_get_point_count(rec);
    // An empty record returns success without writing count, so callers must have set it to 0
    // before.
    if (n <= 0)
        return 0;
    if (!rec->types || !rec->x || !rec->y)
        return SFNT_INVALID;
    int out = 0;
    for (int i = 0; i < n; ++i) {
        const int16_t t = rec->types[i];
        if (t != RWB_FIRST && t != RWB_CORNER && t != RWB_CURVE && t != RWB_TANGENT)
            continue;
        // Only kept points count against the capacity. On overflow the arrays are already partly
        // filled but count is not written.
        if (out >= capacity)
            return UGL_TOO_MANY_POINTS;
        types[out] = t == RWB_TANGENT && !keepTangents ? int16_t(RWB_CORNER) : t;
        x[out] = rec->x[i];
        y[out] = rec->y[i];
        ++out;
    }
    *count = out;
    return 0;
}

// The record a drawn glyph's points pass through, kept with its arrays for
// the thread's next glyph: a fresh record clears a contour table of 12 KB
// first, which costs more than drawing a small glyph. Each use starts from
// a fresh record's fields; the drawing then writes the points, the header
// and the contour table (ranges only) anew, and only the points are read
// back. With the allocation failure hook armed, or while in use, a record
// of its own is taken, as before.
class DrawRecord
{
public:
    DrawRecord()
    {
        Slot *shared = zovAllocFailArmed() ? nullptr : &slot();
        if (shared && !shared->inUse) {
            Slot &s = *shared;
            // Extra data or a selection would outlive a reset: such a record
            // goes.
            if (s.rec && (s.rec->extra || s.rec->selection))
                rwb_delete(&s.rec);
            if (!s.rec)
                s.rec = rwb_new();
            if (s.rec && s.rec->header) {
                // rwb_init wipes the whole record, pointers included, so the arrays are remembered
                // in a shallow copy and put back. Without that they would leak and the reuse would
                // gain nothing. The header's contents are cleared separately, since its memory is
                // kept.
                const RwbCharacter arrays = *s.rec;
                rwb_init(s.rec);
                s.rec->header = arrays.header;
                s.rec->contours = arrays.contours;
                s.rec->contourCapacity = arrays.contourCapacity;
                s.rec->types = arrays.types;
                s.rec->x = arrays.x;
                s.rec->y = arrays.y;
                s.rec->pointCapacity = arrays.pointCapacity;
                pointBitmapViews(s.rec);
                std::memset(s.rec->header, 0, RWB_HEADER_SIZE * sizeof(float));
            }
            if (s.rec) {
                m_rec = s.rec;
                m_shared = true;
                // A second DrawRecord made on the same thread while this one lives sees the mark
                // and takes a record of its own, so the two cannot overwrite each other's points.
                s.inUse = true;
            }
        }
        // Covers the cases where the shared record is off limits, busy or could not be made. If
        // this allocation fails too, get() returns null and the caller has to test it.
        if (!m_rec)
            m_rec = rwb_new();
        if (m_rec)
            rwb_change_flags(m_rec, RWB_RANGES_ONLY, 1);
    }
    ~DrawRecord()
    {
        if (!m_shared) {
            rwb_delete(&m_rec);
            return;
        }
        Slot &s = slot();
        // The mark is lifted even when the record is then deleted for its size; the next
        // constructor finds the slot empty and makes a new record.
        s.inUse = false;
        // A glyph of many points keeps no room after it.
        if (m_rec->pointCapacity > RWB_INITIAL_POINTS || m_rec->contourCapacity > RWB_INITIAL_CONTOUR_WORDS)
            rwb_delete(&s.rec);
    }
    DrawRecord(const DrawRecord &) = delete;
    DrawRecord &operator=(const DrawRecord &) = delete;
    RwbCharacter *get() const { return m_rec; }

private:
    struct Slot {
        RwbCharacter *rec = nullptr;
        bool inUse = false;
        // The record's arrays made here, so that the thread's pool of kept
        // arrays is there before this slot and still there when it goes.
        Slot()
        {
            rec = rwb_new();
            if (rec && rwb_allocate(rec))
                rwb_delete(&rec);
        }
        ~Slot() { rwb_delete(&rec); }
        Slot(const Slot &) = delete;
        Slot &operator=(const Slot &) = delete;
    };
    static Slot &slot()
    {
        // Each thread has its own slot, made at its first use, so the inUse mark needs no lock. A
        // DrawRecord must therefore be destroyed on the thread that made it.
        static thread_local Slot s;
        return s;
    }
    RwbCharacter *m_rec = nullptr;
    bool m_shared = false;
};

} // namespace

// Points of a stored glyph come in its source's own units, with neither the conversion nor the
// metrics of uglGetOutline. The mark is filled only from an edited outline and is otherwise 0. On
// failure count is 0, whatever the arrays hold by then.
SfntStatus uglOutlinePoints(UGLRepository *r, int n, int options, int capacity, int *count, float *x, float *y,
                            int16_t *types, int *mark)
{
    if (count)
        *count = 0;
    if (mark)
        *mark = 0;
    UGLGlyph *g = uglGetGlyph(r, n);
    if (!g || !count || !x || !y || !types || capacity < 0)
        return SFNT_INVALID;
    if (g->outline && !(options & UGL_OUTLINE_FROM_SOURCE)) {
        const SfntStatus rc = recordPoints(g->outline, capacity, count, x, y, types, false);
        if (rc)
            *count = 0;
        else if (mark)
            *mark = rwb_get_mark(g->outline);
        return rc;
    }
    // A stored TrueType glyph goes straight into the caller's arrays: a
    // record would build a header and contour table nobody reads here.
    if (g->source && g->source->kind == UGL_TARGET_GLYF) {
        const SfntStatus rc = uglGlyfGlyphPoints(r, n, capacity, count, x, y, types);
        if (rc)
            *count = 0;
        return rc;
    }
    // The load's status matters here: the glyph model says why an outline
    // is missing, where uglGetOutline hands out an empty one.
    // Only the points are copied out of the record.
    DrawRecord drawn;
    RwbCharacter *outline = drawn.get();
    if (!outline)
        return SFNT_NO_MEMORY;
    SfntStatus rc = g->source && g->source->kind == UGL_TARGET_GLYF ? uglDrawGlyfGlyph(r, n, outline, capacity)
                                                                     : uglLoadOutline(r, n, outline);
    if (rc == 0)
        rc = recordPoints(outline, capacity, count, x, y, types, true);
    if (rc)
        *count = 0;
    return rc;
}

// Like uglOutlinePoints, but fills a record and scales the points by sx and sy. Stored TrueType
// glyphs take a direct path that handles the scaling itself.
SfntStatus uglOutlineRecord(UGLRepository *r, int n, int options, int capacity, double sx, double sy,
                            RwbCharacter *rec, int *mark)
{
    if (mark)
        *mark = 0;
    const UGLGlyph *g = uglGetGlyph(r, n);
    if (!g || !rec || capacity < 0)
        return SFNT_INVALID;
    const bool stored = !g->outline || (options & UGL_OUTLINE_FROM_SOURCE);
    if (stored && g->source && g->source->kind == UGL_TARGET_GLYF)
        return uglGlyfGlyphRecord(r, n, capacity, sx, sy, rec);
    if (rwb_allocate(rec))
        return SFNT_NO_MEMORY;
    int count = 0;
    // The points go straight into the record's own arrays, so the limit is the smaller of the
    // caller's capacity and the room they have. Scaling has to precede rwb_set_points, which then
    // takes over the final coordinates and the count.
    const SfntStatus rc = uglOutlinePoints(r, n, options, std::min(capacity, rec->pointCapacity), &count, rec->x,
                                           rec->y, rec->types, mark);
    if (rc)
        return rc;
    if (sx != 1.0 || sy != 1.0)
        uglScalePoints(rec->x, rec->y, count, sx, sy);
    rwb_set_points(rec, count, rec->types, rec->x, rec->y);
    return 0;
}

void uglScalePoints(float *x, float *y, int n, double sx, double sy)
{
    for (int i = 0; i < n; ++i) {
        x[i] = float(x[i] * sx);
        y[i] = float(y[i] * sy);
    }
}

// Tolerance and length grow by workingBody / bodySize: with 1000 and 250 the factor is 4 and a
// tolerance of 1.5 is stored as 6. A body size below 1 leaves them as given. The body size stored
// is the working body, not the one passed as bodySize.
void uglSetAutohintParams(UGLRepository *r, double workingBody, int flags, double stemTolerance, double stemLength,
                          double bodySize)
{
    if (!r)
        return;
    // Tolerance and length are given at the user's body size; the hinter
    // works at the working body.
    const double factor = bodySize < 1 ? 1.0 : workingBody / bodySize;
    r->autohint.flags = flags;
    r->autohint.stemTolerance = float(stemTolerance * factor);
    r->autohint.stemLength = float(stemLength * factor);
    r->autohint.bodySize = float(workingBody);
}

void uglSetAutohintParameters(UGLRepository *r, double unit, int flags, double stemTolerance, double stemLength,
                              double bodySize)
{
    uglSetAutohintParams(r, unit, flags, stemTolerance, stemLength, bodySize);
}

// The bottom or top of the reference glyphs: baseline, its overshoot and the
// descender are bottoms, the other heights tops.
static const bool kGuidelineIsTop[11] = {false, false, true, true, true, true, true, true, true, true, false};

// Measures up to 11 reference glyphs and stores each result as a guideline for the hinter. A
// negative glyph index gives 0 in values but keeps the stored guideline, so the two can differ
// after the call; a glyph without points sets both to 0.
SfntStatus uglEvalAutohintingGuidelines(UGLRepository *r, double unit, const int glyphs[11], float values[11])
{
    static int calls = 0;
    std::printf("uglEvalAutohintingGuidelines() was called %d times.\n", ++calls);
    std::fflush(stdout);
    if (!r || !glyphs || !values)
        return SFNT_INVALID;
    for (int k = 0; k < 11; ++k) {
        values[k] = 0;
        // No reference glyph: the guideline measured before stays.
        if (glyphs[k] < 0)
            continue;
        RwbCharacter *outline = uglGetOutline(r, glyphs[k], 0);
        const int count = rwb_get_point_count(outline);
        if (count > 0) {
            // Starting from the first point rather than 0 lets a top below the baseline or a
            // bottom above it come out right. All the points take part, whatever their type.
            float v = outline->y[0];
            for (int i = 1; i < count; ++i)
                v = kGuidelineIsTop[k] ? (outline->y[i] > v ? outline->y[i] : v)
                                       : (outline->y[i] < v ? outline->y[i] : v);
            // The height moves from the outline's unit to the one asked for: 1434 in an outline of
            // 2048 units becomes about 700 for a unit of 1000. A unit of 0 or less keeps the
            // outline's own.
            values[k] = float(unit > 0 ? v * unit / rwb_get_unit(outline, 15000) : v);
        }
        r->autohint.guidelines[k] = values[k];
        uglReleaseOutline(r, glyphs[k], &outline);
    }
    return 0;
}

namespace {

// Whether every code names, through the repository's encoding, the glyph
// the predefined encoding names there (".notdef" on both sides for none).
bool followsEncoding(UGLRepository *r, uint32_t encoding)
{
    // Glyphs are compared by name and not by index, so the order of the glyphs does not matter. A
    // code without a glyph and a code leading to a glyph without a name both count as .notdef.
    for (uint32_t code = 0; code < 256; ++code) {
        const int32_t sid = CffPredefinedEncodingSid(encoding, code);
        const char *wanted = sid ? CffStandardString(uint32_t(sid)) : ".notdef";
        const char *name = nullptr;
        if (r->codeTable[code] >= 0)
            uglGetGlyphInfo(r, r->codeTable[code], nullptr, nullptr, &name, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
        if (std::strcmp(name ? name : ".notdef", wanted) != 0)
            return false;
    }
    return true;
}

} // namespace

// The result is not the encoding's id: encoding 0 is reported as 1 and encoding 2 as 2, which
// leaves 0 free to mean that neither matches. Encoding 0 is tried first and wins if both would
// fit.
int uglGetPredefEncoding(UGLRepository *r)
{
    if (!r)
        return 0;
    if (followsEncoding(r, 0))
        return 1;
    return followsEncoding(r, 2) ? 2 : 0;
}

// Returns a set of bits, one for each predefined charset that gives the glyphs' names in order:
// charset 0 sets 1, charset 1 sets 2 and charset 2 sets 4. An empty repository contradicts none of
// them and gives 7.
int uglGetPredefCharset(UGLRepository *r)
{
    int kinds = 0;
    const uint32_t n = uglGetGlyphCount(r);
    for (uint32_t charset = 0; charset < 3; ++charset) {
        // The charset must reach as far as the last glyph before names are compared; a font with
        // more glyphs than the charset holds is ruled out here. This keeps the loop from looking
        // up names for positions the charset does not have.
        bool match = CffPredefinedCharsetSid(charset, n ? n - 1 : 0) >= 0 || n == 0;
        for (uint32_t g = 0; g < n && match; ++g) {
            const char *name = nullptr;
            uglGetGlyphInfo(r, int(g), nullptr, nullptr, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr);
            const char *wanted = CffStandardString(uint32_t(CffPredefinedCharsetSid(charset, g)));
            match = name && wanted && std::strcmp(name, wanted) == 0;
        }
        if (match)
            kinds |= 1 << charset;
    }
    return kinds;
}
