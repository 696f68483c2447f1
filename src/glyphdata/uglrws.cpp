/*
 * Ties a repository's glyph list to the outline font file or record block it was read from, and
 * writes it back as character records. sources[0] is the target, and its kind decides whether
 * glyphs are known by character number or by position. Opening makes one glyph per stored
 * character and leaves the outlines unloaded; saving and serialising then ask uglOutlineToWrite,
 * glyph by glyph, for the outline to put out. Searches choose their method by orderState, so code
 * that changes numbers or order has to end with uglUpdateOrderState. Record blocks own their
 * bytes, and pass to the repository once they are added as a source.
 */
#include "uglrws.h"

#include "rwbcharacter.h"
#include "rwbserial.h"
#include "rwsfontfile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uint32_t targetKind(const UGLRepository *r)
{
    // The first source is the target; a null repository or one without sources counts as having
    // none.
    return r && r->sourceCount ? r->sources[0].kind : UGL_SOURCE_NONE;
}


bool inRange(const UGLRepository *r, int n)
{
    // The sign is tested before the cast, since a negative n would turn into a large unsigned
    // number.
    return r && n >= 0 && uint32_t(n) < r->glyphCount;
}

// New glyph records at position, all fields cleared, over source.
void clearInserted(UGLRepository *r, uint32_t position, uint32_t count, UGLSource *source)
{
    std::memset(r->glyphs + position, 0, size_t(count) * sizeof(UGLGlyph));
    for (uint32_t i = 0; i < count; ++i) {
        UGLGlyph &g = r->glyphs[position + i];
        // Zero is a possible value in these three fields, so -1 has to be put in after the
        // clearing to say that nothing is set.
        g.index = -1;
        g.source = source;
        g.fd = -1;
        g.charNumber = -1;
    }
}

// The records of a block walked head by head: their count, or -1 when they
// do not fill the block exactly (a damaged or cut block).
int walkRecords(const uint8_t *bytes, uint32_t length)
{
    const char *at = reinterpret_cast<const char *>(bytes);
    unsigned left = length;
    int count = 0;
    while (left > 0) {
        int n = 0;
        unsigned extra = 0, size = left;
        if (rwb_serial_read_head(&n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &extra, at,
                                 &size)
            != 0)
            return -1;
        // Head, 10 bytes for each of the n items, then the extra data: n = 3 and extra = 4 give
        // the head size plus 34. The sum is 64 bits wide so that it cannot wrap, and a negative n
        // turns into a step larger than any block, which the next test refuses.
        const unsigned long long step = RWB_SERIAL_HEAD_SIZE + 10ull * unsigned(n) + extra;
        // Tested before the subtraction, because left is unsigned and would wrap; the loop can
        // thus end only with left at exactly 0.
        if (step > left)
            return -1;
        at += step;
        left -= unsigned(step);
        ++count;
    }
    return count;
}

// Writes the glyphs of list (all without one) into file until a status other
// than 17 stops it; a 17 skips its glyph and is given back at the end.
SfntStatus writeRecords(UGLRepository *r, int count, const int *list, RwsFontFile *file)
{
    SfntStatus full = 0;
    for (int k = 0; k < count; ++k) {
        const int n = list ? list[k] : k;
        RwbCharacter *outline = nullptr;
        SfntStatus status = 0;
        // False with status 0 means the file already holds this glyph as it is. False with status
        // 1 (no positive number, or no outline to be had) ends the whole run below.
        const bool write = uglOutlineToWrite(r, file, n, &outline, &status);
        if (write)
            status = SfntStatus(rws_write_character(file, outline));
        // Released before the status is looked at, so that the early return and the skip both
        // leave no outline behind.
        uglReleaseOutline(r, n, &outline);
        if (status == 17) {
            full = 17;
            continue;
        }
        if (status != 0)
            return status;
    }
    return full;
}

// The characters of file that no glyph has are removed. Glyphs without a
// number are left out of the list: the file layer reads a number that is not
// positive as the end of the list, and would then remove every character.
SfntStatus deleteObsolete(UGLRepository *r, RwsFontFile *file)
{
    int *numbers = nullptr, count = 0;
    if (uglGlyphNumberList(r, 1, &numbers, &count) != 0)
        return 1;
    // The list is ascending, so everything after the last 0 is a real number: for -1, 0, 5, 9
    // first points at 5 and keep is 2.
    const int *first = std::upper_bound(numbers, numbers + count, 0);
    const int keep = int(numbers + count - first);
    const SfntStatus status = SfntStatus(rws_delete_obsolete(file, keep ? first : nullptr, keep));
    std::free(numbers);
    return status;
}

// Character number order; glyphs without a number last, equal to each other;
// for one number an unedited glyph first, else the lower source kind.
struct SortKey {
    int number;
    // 1 when the glyph holds an outline of its own.
    int edited;
    uint32_t kind;
    // Where the glyph stood before sorting; the glyph records are fetched through it once the keys
    // are in order.
    uint32_t position;
};

bool keyBefore(const SortKey &a, const SortKey &b)
{
    if (a.number != b.number) {
        // Only one of two numbers may be negative for this to order them: 5 comes before -1, while
        // -1 and -2 rank as equal.
        if (a.number < 0 || b.number < 0)
            return b.number < 0 && a.number >= 0;
        return a.number < b.number;
    }
    // uglSortGlyphs keeps the last glyph of a run with one number, so ranking edited glyphs later
    // makes the edited one survive.
    if (a.edited != b.edited)
        return a.edited < b.edited;
    return a.kind < b.kind;
}

} // namespace

RwsFontFile *uglTargetFontFile(const UGLRepository *r)
{
    return targetKind(r) == UGL_SOURCE_FONTFILE ? static_cast<RwsFontFile *>(r->sources[0].handle) : nullptr;
}

SfntStatus uglRwsFontOpen(const char *path, int mode, UGLRepository **out)
{
    if (!out)
        return 1;
    *out = nullptr;
    UGLRepository *r = uglNew();
    RwsFontFile *f = r ? rws_new(0) : nullptr;
    // One test covers both allocations, as f stays null when there is no repository.
    if (!f) {
        uglDelete(&r);
        return 1;
    }
    SfntStatus status = SfntStatus(rws_open(f, path, nullptr, mode));
    if (status == 0)
        status = uglAddSource(r, f, UGL_SOURCE_FONTFILE);
    if (status != 0) {
        // The file is not yet the repository's here and needs its own delete. After uglAddSource
        // has succeeded, uglDelete alone is used.
        rws_delete(&f);
        uglDelete(&r);
        return status;
    }
    const int n = rws_get_character_count(f);
    if (n > 0) {
        status = uglSpliceGlyphs(r, 0, n);
        if (status != 0) {
            uglDelete(&r);
            return status;
        }
        clearInserted(r, 0, uint32_t(n), &r->sources[0]);
        for (int i = 0; i < n; ++i) {
            const int c = rws_character_number(f, i);
            // index holds the character's number in the file, not its place i; uglOutlineToWrite
            // later compares it with the glyph's current number to detect renumbering.
            r->glyphs[i].index = c < 0 ? -1 : c;
        }
    }
    uglSortGlyphs(r, 1);
    *out = r;
    return 0;
}

// Three outcomes: true with an outline to write; false with status 0 when the file's record is
// already right; false with another status on failure. Callers release the outline in every case,
// since it may be the glyph's own or one fetched for this call.
bool uglOutlineToWrite(UGLRepository *r, RwsFontFile *file, int n, RwbCharacter **outline, SfntStatus *status)
{
    *outline = nullptr;
    *status = 0;
    const int c = uglGetCharNumber(r, n);
    if (!inRange(r, n) || c <= 0) {
        *status = 1;
        return false;
    }
    UGLGlyph &g = r->glyphs[n];
    // The glyph comes from this very file, under the same number, and the file still has that
    // character. With a null file this branch is not taken, so serialising gets an outline for
    // unedited glyphs too.
    if (file && file == uglTargetFontFile(r) && g.source == &r->sources[0] && g.index == c
        && rws_character_index(file, c) >= 0) {
        *outline = g.outline; // stored as it is unless edited
    } else {
        *outline = uglGetOutline(r, n, 0);
        if (!*outline)
            *status = 1;
    }
    // The number travels inside the outline, so a renumbered glyph has to be stamped with its new
    // one before it is written.
    if (*outline && rwb_get_number(*outline) != c)
        *status = SfntStatus(rwb_set_number(*outline, c));
    return *outline && *status == 0;
}

bool uglGlyphNeedsWriting(const UGLRepository *r, int n)
{
    const int c = uglGetCharNumber(r, n);
    if (!inRange(r, n) || c <= 0 || !r->sourceCount)
        return false;
    const UGLGlyph &g = r->glyphs[n];
    // Four reasons to write: edited, taken from another source, renumbered, or no longer present
    // in the target.
    return g.outline || g.source != &r->sources[0] || g.index != c || uglFindInSource(&r->sources[0], c) < 0;
}

// Turns a written glyph back into a plain reference to the target's record and drops its outline.
// Call it only after the record is stored, as the edits exist nowhere else; -1 means there was
// nothing to revert.
int uglIndexRevertGlyphData(UGLRepository *r, int n)
{
    if (!uglGlyphNeedsWriting(r, n))
        return -1;
    UGLGlyph &g = r->glyphs[n];
    g.index = uglGetCharNumber(r, n);
    rwb_delete(&g.outline);
    g.source = &r->sources[0];
    return 0;
}

SfntStatus uglRwsWriteGlyph(UGLRepository *r, int n)
{
    RwsFontFile *file = uglTargetFontFile(r);
    if (!file)
        return 1;
    RwbCharacter *outline = nullptr;
    SfntStatus status = 0;
    if (uglOutlineToWrite(r, file, n, &outline, &status))
        status = SfntStatus(rws_write_character(file, outline));
    uglReleaseOutline(r, n, &outline);
    // Runs even when no record had to be written, so earlier unflushed writes to the file go out
    // as well.
    if (status == 0)
        status = SfntStatus(rws_flush(file));
    // Only after a good flush: on failure the glyph keeps its outline and the write can be tried
    // again.
    if (status == 0)
        uglIndexRevertGlyphData(r, n);
    return status;
}

SfntStatus uglRwsFontSave(UGLRepository *r, const char *path)
{
    RwsFontFile *target = uglTargetFontFile(r), *file = target, *fresh = nullptr;
    if (!r)
        return 1;
    const char *name = target ? rws_get_filename(target) : nullptr;
    // A path equal to the target's own name, compared as text, saves in place; any other path gets
    // a file of its own.
    if (path && (!name || std::strcmp(path, name) != 0)) {
        fresh = rws_new(0);
        if (!fresh)
            return 1;
        SfntStatus status = SfntStatus(rws_open(fresh, path, nullptr, RWS_READ_WRITE_CREATE));
        // A repository whose target is a record block has no font header to copy and goes on with
        // the new file as it is.
        if (status == 0 && target)
            status = SfntStatus(rws_copy_header(fresh, target));
        if (status != 0) {
            rws_delete(&fresh);
            return status;
        }
        file = fresh;
    }
    // Reached without a file when the target is no font file and no path was given.
    if (!file)
        return 1;
    SfntStatus status = writeRecords(r, int(r->glyphCount), nullptr, file);
    const bool full = status == 17;
    // Status 17 does not stop the save: the remaining characters are still tidied and flushed. A
    // skipped glyph's number stays in the list, so a record already stored under it is not treated
    // as obsolete.
    if (status == 0 || full)
        status = deleteObsolete(r, file);
    if (status == 0)
        status = SfntStatus(rws_flush(file));
    if (fresh) {
        // The new file is closed and deleted on every path; a failed close is reported only when
        // nothing failed earlier.
        const SfntStatus closed = SfntStatus(rws_close(fresh));
        if (status == 0)
            status = closed;
        rws_delete(&fresh);
    }
    return status == 0 && full ? 17 : status;
}

int uglGetGlyphNumber(const UGLRepository *r, int n)
{
    switch (targetKind(r)) {
    case UGL_SOURCE_FONTFILE:
    case UGL_SOURCE_RECORDS:
        return uglGetCharNumber(r, n);
    case UGL_TARGET_GLYF:
    case UGL_TARGET_CFF:
    case UGL_TARGET_CID:
        return inRange(r, n) ? n : -1;
    default:
        return -1;
    }
}

SfntStatus uglSortGlyphs(UGLRepository *r, int removeDuplicates)
{
    if (!r)
        return 1;
    // Bit 0x1 says the list is in order, bit 0x2 that it has no duplicates. This comes before the
    // target check, so a list already in the wanted state succeeds for every kind of target.
    if ((r->orderState & 0x1) && (!removeDuplicates || (r->orderState & 0x2)))
        return 0;
    switch (targetKind(r)) {
    case UGL_SOURCE_FONTFILE:
    case UGL_SOURCE_RECORDS:
        break;
    case UGL_TARGET_GLYF:
        std::printf("UGL glyph list sorting not supported for OpenType 'glyf' table target font.\n");
        return 1;
    case UGL_TARGET_CFF:
    case UGL_TARGET_CID:
        std::printf("UGL glyph list sorting not supported for OpenType 'CFF ' table target font.\n");
        return 1;
    default:
        std::printf("UGL glyph list sorting not supported for undefined target font.\n");
        return 1;
    }
    const uint32_t n = r->glyphCount;
    std::vector<SortKey> keys(n);
    for (uint32_t g = 0; g < n; ++g) {
        const UGLGlyph &glyph = r->glyphs[g];
        // Numbers are read once into the keys, which also serve the duplicate search below after
        // the glyphs have moved.
        keys[g] = {uglGetCharNumber(r, int(g)), glyph.outline ? 1 : 0, glyph.source ? glyph.source->kind : 0, g};
    }
    std::stable_sort(keys.begin(), keys.end(), keyBefore);
    // The glyphs are gathered into a second array, since writing them straight into place would
    // overwrite records still to be read.
    std::vector<UGLGlyph> sorted(n);
    for (uint32_t g = 0; g < n; ++g)
        sorted[g] = r->glyphs[keys[g].position];
    if (n)
        std::memcpy(r->glyphs, sorted.data(), size_t(n) * sizeof(UGLGlyph));
    SfntStatus status = 0;
    if (removeDuplicates) {
        // From the end, so that the positions before a run stay; glyphs
        // without a number are not duplicates of each other.
        for (int last = int(n) - 1; last > 0 && status == 0;) {
            const int number = keys[size_t(last)].number;
            int first = last;
            while (first > 0 && keys[size_t(first - 1)].number == number)
                --first;
            // The last of the run stays. With 3, 7, 7, 7, 9 the run of sevens is first = 1 to last
            // = 3; glyphs 1 and 2 go, and the search continues at position 0.
            if (number > 0 && first < last)
                status = uglRemoveGlyphs(r, first, last - 1);
            last = first - 1;
        }
    }
    // Needed even when a removal failed, because the glyphs have been reordered by then.
    uglUpdateOrderState(r);
    return status;
}

// Gives the position of a glyph with this number, or -1. A negative number is refused at once, so
// glyphs without a number are never matched.
int uglFindCharNumber(const UGLRepository *r, int start, int backward, int number)
{
    if (!r || number < 0 || r->glyphCount == 0)
        return -1;
    const int count = int(r->glyphCount);
    // Sorted and free of duplicates, a number has at most one position, so start and backward make
    // no difference here.
    if ((r->orderState & 0x3) == 0x3) {
        int lo = 0, hi = count;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const int c = uglGetCharNumber(r, mid);
            // Glyphs without a number stand at the end and must count as larger than any number.
            // Looking for 5 in 2, 5, -1, -1: the middle at 2 is -1 and moves hi down to 2, then 5
            // at position 1 moves hi to 1, and 2 moves lo to 1.
            if (c >= 0 && c < number)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo < count && uglGetCharNumber(r, lo) == number ? lo : -1;
    }
    if (!backward) {
        const int from = start < 0 ? 0 : start;
        for (int g = from; g < count; ++g)
            if (uglGetCharNumber(r, g) == number)
                return g;
        return -1;
    }
    // A start outside the list means the last glyph, whereas the forward search takes a negative
    // start as the first.
    const int from = start < 0 || start >= count ? count - 1 : start;
    for (int g = from; g >= 0; --g)
        if (uglGetCharNumber(r, g) == number)
            return g;
    return -1;
}

// The reverse of uglGetGlyphNumber: a position stands for itself, and a character number is
// searched from the end, so an unsorted list yields its last glyph with that number.
int uglFindGlyph(const UGLRepository *r, int number)
{
    switch (targetKind(r)) {
    case UGL_SOURCE_FONTFILE:
    case UGL_SOURCE_RECORDS:
        return uglFindCharNumber(r, -1, 1, number);
    case UGL_TARGET_GLYF:
    case UGL_TARGET_CFF:
    case UGL_TARGET_CID:
        return inRange(r, number) ? number : -1;
    default:
        return -1;
    }
}

SfntStatus uglGlyphNumberList(const UGLRepository *r, int sort, int **list, int *count)
{
    if (!list || !count)
        return 1;
    *list = nullptr;
    *count = 0;
    const uint32_t n = r ? r->glyphCount : 0;
    // Room for at least one number, since malloc may return null for size 0 and an empty list
    // would look like a failure. A null repository gives such an empty list.
    auto *numbers = static_cast<int *>(std::malloc(std::max<size_t>(n, 1) * sizeof(int)));
    if (!numbers)
        return 1;
    for (uint32_t g = 0; g < n; ++g)
        numbers[g] = uglGetGlyphNumber(r, int(g));
    if (sort)
        std::sort(numbers, numbers + n);
    *list = numbers;
    *count = int(n);
    return 0;
}

int uglNextFreeCharNumber(const UGLRepository *r)
{
    int *numbers = nullptr, count = 0;
    if (uglGlyphNumberList(r, 1, &numbers, &count) != 0)
        return 1;
    // Glyphs without a number take none.
    const int *first = std::upper_bound(numbers, numbers + count, 0), *end = numbers + count;
    int next = 1;
    // The list is ascending, so end[-1] is the highest number; 1, 2, 5 gives 6. At INT_MAX adding
    // 1 would overflow, and the lowest gap is taken instead.
    if (first != end && end[-1] != INT_MAX) {
        next = end[-1] + 1;
    } else {
        // Walks up while the numbers close the gap: 1, 2, 4, INT_MAX takes next from 1 to 3 and
        // stops at 4. Repeated numbers are passed over, and with no numbers at all next stays 1.
        for (const int *p = first; p != end && *p <= next; ++p)
            if (*p == next)
                ++next;
    }
    std::free(numbers);
    return next;
}

void uglNumberGlyphs(UGLRepository *r)
{
    if (!r)
        return;
    const uint32_t n = r->glyphCount;
    // Numbers must be positive, so glyph 0 cannot take its own position and gets the one value the
    // others leave free: four glyphs become 4, 1, 2, 3.
    for (uint32_t g = 0; g < n; ++g)
        r->glyphs[g].charNumber = g == 0 ? int32_t(n) : int32_t(g);
    uglUpdateOrderState(r);
}

void uglClearGlyphNumbers(UGLRepository *r)
{
    if (!r)
        return;
    for (uint32_t g = 0; g < r->glyphCount; ++g)
        r->glyphs[g].charNumber = -1;
    uglUpdateOrderState(r);
}

// On failure without copy the bytes still belong to the caller; on success they belong to the
// block.
SfntStatus uglRecordBlockNew(UGLRecordBlock **out, const uint8_t *bytes, uint32_t length, int copy)
{
    if (!out)
        return 1;
    *out = nullptr;
    // Zeroed memory leaves places null, which is how uglRecordBlockFind knows that the index is
    // still to be built.
    auto *block = static_cast<UGLRecordBlock *>(std::calloc(1, sizeof(UGLRecordBlock)));
    if (!block)
        return 1;
    if (bytes && length) {
        if (copy) {
            block->bytes = static_cast<uint8_t *>(std::malloc(length));
            if (!block->bytes) {
                std::free(block);
                return 1;
            }
            std::memcpy(block->bytes, bytes, length);
        } else {
            block->bytes = const_cast<uint8_t *>(bytes);
        }
        block->length = length;
    } else if (bytes && !copy) {
        // Adopted bytes of length 0 are freed at once, as the block keeps no pointer to free them
        // by later.
        std::free(const_cast<uint8_t *>(bytes));
    }
    *out = block;
    return 0;
}

// One index entry: a record's character number and where it starts, in bytes from the beginning of
// the block.
struct UGLRecordPlace {
    int32_t number;
    uint32_t offset;
};

// The index holds offsets into bytes, so the bytes must not change after the first look-up.
bool uglRecordBlockFind(UGLRecordBlock *block, int number, uint32_t *offset)
{
    if (!block || !block->bytes || number < 0)
        return false;
    if (!block->places) {
        // One walk over the block; a seek per look-up made every pass over a
        // large block quadratic.
        std::vector<UGLRecordPlace> places;
        const char *base = reinterpret_cast<const char *>(block->bytes);
        const char *at = base;
        unsigned left = block->length;
        // key goes in as a step, 0 for the record at hand and 1 for the next, and comes back as
        // the number of the record reached, so it is set to 1 again each round.
        for (int key = 0; at && rwb_serial_seek(RWB_SEEK_ORDINAL, &key, &at, &left) == 0; key = 1)
            places.push_back({key, uint32_t(at - base)});
        // A stable sort keeps records of one number in block order, which lets the lower bound
        // below land on the first of them.
        std::stable_sort(places.begin(), places.end(),
                         [](const UGLRecordPlace &a, const UGLRecordPlace &b) { return a.number < b.number; });
        // At least one entry is allocated so that places is not null for a block without records,
        // which would otherwise be walked again on each look-up.
        block->places = static_cast<UGLRecordPlace *>(std::malloc(std::max<size_t>(places.size(), 1) * sizeof(UGLRecordPlace)));
        if (!block->places)
            return false;
        std::copy(places.begin(), places.end(), block->places);
        block->indexed = uint32_t(places.size());
    }
    const UGLRecordPlace *end = block->places + block->indexed;
    const UGLRecordPlace *p = std::lower_bound(static_cast<const UGLRecordPlace *>(block->places), end, number,
                                               [](const UGLRecordPlace &a, int n) { return a.number < n; });
    if (p == end || p->number != number)
        return false;
    *offset = p->offset;
    return true;
}

void uglRecordBlockFree(UGLRecordBlock **block)
{
    if (!block || !*block)
        return;
    std::free((*block)->places);
    std::free((*block)->bytes);
    std::free(*block);
    *block = nullptr;
}

SfntStatus uglSerializeGlyphs(UGLRepository *r, int count, const int *list, int option, UGLRecordBlock **out)
{
    if (!out)
        return 1;
    *out = nullptr;
    if (!r || count < 0)
        return 1;
    const int withExtra = (option & 0x1) ? 0 : 1;
    // Pass 1 measures, pass 2 writes what pass 1 measured and no more.
    unsigned long long total = 0;
    for (int k = 0; k < count; ++k) {
        const int n = list ? list[k] : k;
        RwbCharacter *outline = nullptr;
        SfntStatus status = 0;
        // Glyphs without a positive number or an outline are left out without an error, here and
        // in the second pass alike.
        if (uglOutlineToWrite(r, nullptr, n, &outline, &status)) {
            unsigned size = 0;
            if (rwb_serialize(outline, withExtra, nullptr, &size) == 0)
                total += size;
        }
        uglReleaseOutline(r, n, &outline);
    }
    // A block stores its length in 32 bits.
    if (total > UINT32_MAX)
        return 1;
    auto *bytes = static_cast<uint8_t *>(std::malloc(total ? size_t(total) : 1));
    if (!bytes)
        return 1;
    unsigned long long used = 0;
    SfntStatus status = 0;
    for (int k = 0; k < count && status == 0; ++k) {
        const int n = list ? list[k] : k;
        RwbCharacter *outline = nullptr;
        SfntStatus st = 0;
        if (uglOutlineToWrite(r, nullptr, n, &outline, &st)) {
            unsigned size = 0;
            if (rwb_serialize(outline, withExtra, nullptr, &size) == 0) {
                // used never exceeds total, so the difference cannot wrap; a record that grew
                // since the first pass is caught here before it is written.
                if (size > total - used) {
                    status = UGL_SERIAL_OVERRUN;
                } else {
                    // room goes in as the space left and is then added as the bytes written: total
                    // 100 and used 60 offer 40.
                    unsigned room = unsigned(total - used);
                    if (rwb_serialize(outline, withExtra, reinterpret_cast<char *>(bytes + used), &room) == 0)
                        used += room;
                    else
                        status = UGL_SERIAL_OVERRUN;
                }
            }
        }
        uglReleaseOutline(r, n, &outline);
    }
    // Coming out short is an error too, since the end of the block would hold bytes that were
    // never written.
    if (status == 0 && used != total)
        status = UGL_SERIAL_OVERRUN;
    if (status != 0) {
        std::free(bytes);
        return status;
    }
    // An empty result hands over no bytes, so the one-byte buffer is freed here.
    status = uglRecordBlockNew(out, total ? bytes : nullptr, uint32_t(total), 0);
    if (!total)
        std::free(bytes);
    return status;
}

SfntStatus uglSerializeRange(UGLRepository *r, int first, int last, int option, UGLRecordBlock **out)
{
    const int n = uglClampRange(r ? r->glyphCount : 0, &first, &last);
    // The clamped count may be 0 or less, which must not become a huge vector size.
    std::vector<int> list(size_t(std::max(n, 0)));
    for (int k = 0; k < n; ++k)
        list[size_t(k)] = first + k;
    return uglSerializeGlyphs(r, n, list.data(), option, out);
}

SfntStatus uglInsertRecords(UGLRepository *r, int position, const uint8_t *bytes, uint32_t length, int copy)
{
    if (!r)
        return 1;
    UGLRecordBlock *block = nullptr;
    SfntStatus status = uglRecordBlockNew(&block, bytes, length, copy);
    if (status != 0)
        return status;
    // The whole block is checked before the repository is touched, so damaged data adds neither a
    // source nor glyphs.
    const int count = walkRecords(block->bytes, block->length);
    // The list may hold at most 65536 glyphs; the sum is 64 bits wide so that it cannot wrap.
    // Freeing the block also frees bytes it adopted.
    if (count <= 0 || r->glyphCount + uint64_t(count) > 0x10000) {
        uglRecordBlockFree(&block);
        return count == 0 ? 0 : count < 0 ? UGL_DAMAGED_RECORDS : 1;
    }
    status = uglAddSource(r, block, UGL_SOURCE_RECORDS);
    if (status != 0) {
        uglRecordBlockFree(&block);
        return status;
    }
    UGLSource *source = &r->sources[r->sourceCount - 1];
    const uint32_t at = position < 0 || uint32_t(position) > r->glyphCount ? r->glyphCount : uint32_t(position);
    status = uglSpliceGlyphs(r, at, count);
    // The block is now one of the repository's sources and must not be freed here.
    if (status != 0)
        return status;
    clearInserted(r, at, uint32_t(count), source);
    // Each record's number, walking the block once: a seek from its start
    // per record would make large blocks quadratic.
    const char *walk = reinterpret_cast<const char *>(block->bytes);
    unsigned left = block->length;
    for (int k = 0; k < count; ++k) {
        int key = k == 0 ? 0 : 1;
        // After a failed seek walk stays null, and this and the remaining glyphs get index -1.
        if (walk && rwb_serial_seek(RWB_SEEK_ORDINAL, &key, &walk, &left) != 0)
            walk = nullptr;
        r->glyphs[at + uint32_t(k)].index = walk ? key : -1;
    }
    uglUpdateOrderState(r);
    return 0;
}
