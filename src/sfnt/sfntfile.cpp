/*
 * Reads a font file into a directory of tables, lets callers find, add and remove tables, and
 * writes the font back. SfntRead loads the whole file into one image; table entries point into it
 * where they can and own a separate block otherwise, and SfntFreeTableData tells the two apart by
 * address. Directory entries are kept in ascending tag order, which lookup and insertion depend
 * on. SfntWrite copies the numbers in info into head, hhea and maxp, computes the checksums, and
 * replaces the target through a temporary file and a rename.
 */
#include "sfntfile.h"

#include "sfntcursor.h"
#include "sfntfileio.h"
#include "outfileio.h"
#include "zovalloc.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Packs four letters high byte first, so "head" becomes 0x68656164 and comparing tags as numbers
// orders them like their bytes. The uint8_t casts keep a negative char from spreading its sign
// bits.
constexpr uint32_t tagOf(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

constexpr uint32_t TAG_HEAD = tagOf("head");
constexpr uint32_t TAG_HHEA = tagOf("hhea");
constexpr uint32_t TAG_MAXP = tagOf("maxp");

constexpr size_t HEADER_SIZE = 12;

// A word as loaded from memory, read big-endian.
inline uint32_t toBigEndian32(uint32_t w)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return w;
#else
    return __builtin_bswap32(w);
#endif
}

// Smallest sizes that hold the fields patched on write.
constexpr uint32_t HHEA_MIN = 36;
// Each minimum is the patched field's offset plus its two bytes: 34 + 2 for hhea, 4 + 2 here.
constexpr uint32_t MAXP_MIN = 6;

// Bytes sfntPutBytes may still write, shared by all writers in the process; -1 means no limit.
long writeBudget = -1;

} // namespace

// Every byte a writer puts into a file passes here, so a test can make the
// file system fail part way.
bool sfntPutBytes(FILE *file, const void *data, size_t n)
{
    if (n == 0)
        return true;
    size_t allowed = n;
    bool refuse = false;
    if (writeBudget >= 0) {
        // With a budget of 10, a write of 8 passes and leaves 2; a following write of 4 puts out 2
        // bytes and then reports failure, like a disk that fills up. At 0 every further non-empty
        // write is refused.
        if (static_cast<unsigned long>(writeBudget) < n) {
            allowed = size_t(writeBudget);
            refuse = true;
        }
        writeBudget -= long(allowed);
    }
    if (allowed && fwrite(data, 1, allowed, file) != allowed)
        return false;
    return !refuse;
}

void sfntPreallocate(FILE *file, uint64_t size)
{
#if defined(__linux__)
    // Keeping the size means a short emit leaves no tail of zeros behind.
    if (file && size > 0 && size <= uint64_t(INT64_MAX))
        (void)fallocate(fileno(file), FALLOC_FL_KEEP_SIZE, 0, off_t(size));
#else
    (void)file;
    (void)size;
#endif
}

char *sfntCopyString(const char *s)
{
    size_t n = strlen(s) + 1;
    // zovmalloc is given an int, so a longer string is refused rather than cut.
    if (n > size_t(INT_MAX))
        return nullptr;
    char *p = static_cast<char *>(zovmalloc(int(n)));
    if (p)
        memcpy(p, s, n);
    return p;
}

namespace {

bool strictlyAscending(const SfntDirectory *dir)
{
    // Equal neighbours count as out of order too, so a directory with duplicate tags does not skip
    // the clean-up in sortEntries.
    for (uint32_t i = 1; i < dir->numTables; ++i)
        if (dir->entries[i - 1].tag >= dir->entries[i].tag)
            return false;
    return true;
}

// Lookups need ascending tags; a malformed file may not have them. Of equal
// tags the first one in the file wins.
void sortEntries(SfntFont *font, SfntDirectory *dir)
{
    if (strictlyAscending(dir))
        return;
    SfntTableEntry *e = dir->entries;
    uint32_t n = dir->numTables;
    // The sort must be stable: it keeps equal tags in file order, and the loop below keeps the
    // first of each run.
    std::stable_sort(e, e + n, [](const SfntTableEntry &a, const SfntTableEntry &b) { return a.tag < b.tag; });
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // Tags B, A, A sort to A, A, B: the second A is released and B moves down to slot 1,
        // leaving two entries. A dropped entry's data must be released here, as no entry refers to
        // it afterwards.
        if (kept > 0 && e[kept - 1].tag == e[i].tag)
            SfntFreeTableData(font, &e[i].data);
        else
            e[kept++] = e[i];
    }
    // Clears the slots behind the kept entries, which still hold stale copies of data pointers.
    memset(e + kept, 0, sizeof(SfntTableEntry) * (n - kept));
    dir->numTables = uint16_t(kept);
}

} // namespace

// Fills info from the tables in the order head, hhea, maxp and stops at the first one missing or
// too short. The status names that table, and the fields after it keep their former values.
SfntStatus sfntReadInfo(SfntFont *font)
{
    SfntFontInfo *info = font->info;
    SfntTableEntry *e = nullptr;

    if (!SfntFindTable(font, TAG_HEAD, &e))
        return SFNT_NO_HEAD;
    // The date in head is a 64-bit value at offset 28; only its low half, at 32, is kept.
    SfntCursor c = sfntCursor(e->data, e->length, 32);
    uint32_t modified = sfntU32(&c);
    if (c.failed)
        return SFNT_NO_HEAD;
    info->modified = modified;

    if (!SfntFindTable(font, TAG_HHEA, &e))
        return SFNT_NO_HHEA;
    c = sfntCursor(e->data, e->length, 34);
    uint16_t hmetrics = sfntU16(&c);
    if (c.failed)
        return SFNT_NO_HHEA;
    info->numberOfHMetrics = hmetrics;

    if (!SfntFindTable(font, TAG_MAXP, &e))
        return SFNT_NO_MAXP;
    c = sfntCursor(e->data, e->length, 4);
    uint16_t glyphs = sfntU16(&c);
    if (c.failed)
        return SFNT_NO_MAXP;
    info->numGlyphs = glyphs;
    return SFNT_OK;
}

long long sfntFileSize(FILE *file)
{
    struct stat st;
    if (!file || fstat(fileno(file), &st) != 0 || st.st_size < 0)
        return -1;
    return (long long)st.st_size;
}

bool sfntPatchedOnWrite(uint32_t tag)
{
    // These are the tables SfntWrite changes in place, so sfntPlaceTable gives each its own copy.
    return tag == TAG_HEAD || tag == TAG_HHEA || tag == TAG_MAXP;
}

SfntStatus sfntReadImage(FILE *file, uint64_t fileSize, uint8_t **image, uint64_t *imageSize)
{
    *image = nullptr;
    *imageSize = 0;
    // Room for the zero padding of a table that ends the file unaligned.
    const uint64_t size = sfntPadded(uint32_t(std::min<uint64_t>(fileSize, UINT32_MAX))) + 4;
    // The clamp above only keeps the padding arithmetic within 32 bits; a file it would have
    // shortened is turned away here. The int limit comes from zovmalloc and ttReadExact.
    if (fileSize > UINT32_MAX || size > uint64_t(INT_MAX))
        return SFNT_READ_FAILED;
    auto *bytes = static_cast<uint8_t *>(zovmalloc(int(size)));
    if (!bytes)
        return SFNT_READ_FAILED;
    // The header and records have already been read from this file, so it has to be rewound first.
    if (fseeko(file, 0, SEEK_SET) != 0 || ttReadExact(file, bytes, int(fileSize))) {
        free(bytes);
        return SFNT_READ_FAILED;
    }
    *image = bytes;
    *imageSize = size;
    return SFNT_OK;
}

// Points the entry at its bytes in the image when it can, which saves a copy. That needs zero
// padding behind the table, because saving and checksumming both run over the padded length, and a
// table that SfntWrite does not patch. Otherwise the entry gets a block of its own.
SfntStatus sfntPlaceTable(SfntFont *font, SfntTableEntry *e)
{
    // The caller has checked that offset + length lies in the file.
    const uint8_t *from = font->image + e->offset;
    const uint64_t padded = sfntPadded(e->length);
    bool zeroPadding = e->offset + padded <= font->imageSize;
    // A table of 5 bytes is padded to 8, so bytes 5, 6 and 7 are looked at. A following table that
    // starts unaligned can put its own data there.
    for (uint64_t k = e->length; zeroPadding && k < padded; ++k)
        zeroPadding = from[k] == 0;
    if (zeroPadding && !sfntPatchedOnWrite(e->tag)) {
        e->data = font->image + e->offset;
        return SFNT_OK;
    }
    // The block has the padded size although only length bytes are copied, since later reads cover
    // the padding as well.
    e->data = static_cast<uint8_t *>(zovmalloc(int(padded)));
    if (!e->data)
        return SFNT_READ_FAILED;
    memcpy(e->data, from, e->length);
    return SFNT_OK;
}

namespace {

// Loads the header and records, checks every record against the file size, and only then reads the
// image and sets data pointers. On failure it leaves what it has attached to font, for SfntClose
// to release.
SfntStatus readTables(SfntFont *font, FILE *file)
{
    const long long size = sfntFileSize(file);
    if (size < 0)
        return SFNT_READ_FAILED;
    const uint64_t fileSize = uint64_t(size);

    font->directory = static_cast<SfntDirectory *>(zovmalloc(sizeof(SfntDirectory)));
    if (!font->directory)
        return SFNT_NO_MEMORY;
    SfntDirectory *dir = font->directory;

    uint8_t header[HEADER_SIZE];
    if (fileSize < HEADER_SIZE || ttReadExact(file, header, int(HEADER_SIZE)))
        return SFNT_READ_FAILED;
    SfntCursor hc = sfntCursor(header, sizeof header);
    dir->sfntVersion = sfntU32(&hc);
    // Kept in a local at first: dir->numTables may only count entries that own or point to data.
    const uint16_t numTables = sfntU16(&hc);
    dir->searchRange = sfntU16(&hc);
    dir->entrySelector = sfntU16(&hc);
    dir->rangeShift = sfntU16(&hc);

    const uint64_t recordBytes = uint64_t(numTables) * SFNT_RECORD_SIZE;
    if (HEADER_SIZE + recordBytes > fileSize)
        return SFNT_READ_FAILED;
    // A font without tables is no error here; it has no entries array, and sfntReadInfo then
    // reports the missing head.
    if (numTables == 0)
        return SFNT_OK;

    dir->entries = static_cast<SfntTableEntry *>(zovmalloc(int(sizeof(SfntTableEntry) * numTables)));
    if (!dir->entries)
        return SFNT_NO_MEMORY;
    uint8_t *records = static_cast<uint8_t *>(zovmalloc(int(recordBytes)));
    if (!records)
        return SFNT_NO_MEMORY;
    SfntStatus status = SFNT_OK;
    if (ttReadExact(file, records, int(recordBytes)))
        status = SFNT_READ_FAILED;
    SfntCursor rc = sfntCursor(records, size_t(recordBytes));
    for (uint16_t i = 0; i < numTables && status == SFNT_OK; ++i) {
        SfntTableEntry *e = &dir->entries[i];
        e->tag = sfntU32(&rc);
        e->checkSum = sfntU32(&rc);
        e->offset = sfntU32(&rc);
        e->length = sfntU32(&rc);
    }
    free(records);
    if (status != SFNT_OK)
        return status;
    for (uint16_t i = 0; i < numTables; ++i) {
        const SfntTableEntry *e = &dir->entries[i];
        // The sum is made in 64 bits so a large offset plus length cannot wrap below fileSize. The
        // second test protects the int passed to zovmalloc in sfntPlaceTable.
        if (uint64_t(e->offset) + e->length > fileSize || sfntPadded(e->length) > uint64_t(INT_MAX))
            return SFNT_READ_FAILED;
    }
    status = sfntReadImage(file, fileSize, &font->image, &font->imageSize);
    if (status != SFNT_OK)
        return status;
    font->ownsImage = 1;
    // numTables counts the entries whose data is set, so that SfntClose frees
    // exactly those when a later table fails.
    for (uint16_t i = 0; i < numTables; ++i) {
        if ((status = sfntPlaceTable(font, &dir->entries[i])) != SFNT_OK)
            return status;
        dir->numTables = uint16_t(i + 1);
    }
    // Runs last because it may release the data of duplicate entries, which must be set by then.
    sortEntries(font, dir);
    return SFNT_OK;
}

// Opens the file just for the length of the load: once the image is in memory, font->file is
// closed and reset. A failure before the info step leaves font->info unallocated.
SfntStatus readFont(SfntFont *font, const char *path)
{
    if (!path)
        return SFNT_OPEN_FAILED;
    font->path = sfntCopyString(path);
    if (!font->path)
        return SFNT_NO_MEMORY;
    font->file = fopen(path, "rb");
    if (!font->file)
        return SFNT_OPEN_FAILED;
    SfntStatus status = readTables(font, font->file);
    if (status == SFNT_OK) {
        font->info = static_cast<SfntFontInfo *>(zovmalloc(sizeof(SfntFontInfo)));
        if (font->info)
            status = sfntReadInfo(font);
        else
            status = SFNT_NO_MEMORY;
    }
    fclose(font->file);
    font->file = nullptr;
    return status;
}

} // namespace

// Derives the binary search fields from the largest power of two not above the table count. For 10
// tables p is 8 and log is 3, giving searchRange 128, entrySelector 3 and rangeShift 160 - 128 =
// 32.
void sfntComputeSearchFields(SfntDirectory *dir)
{
    // 32-bit arithmetic so the loop ends for every count; the stored values
    // are cut to 16 bits from 4096 tables on.
    uint32_t n = dir->numTables;
    uint32_t p = 1;
    uint32_t log = 0;
    while (p * 2 <= n) {
        p *= 2;
        ++log;
    }
    dir->searchRange = uint16_t(16 * p);
    dir->entrySelector = uint16_t(log);
    dir->rangeShift = uint16_t(16 * n - 16 * p);
}

namespace {

// The file a write replaces: a symbolic link is written through, as opening
// it for writing would.
char *writeTarget(const char *path)
{
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char *resolved = realpath(path, nullptr);
        if (resolved) {
            char *copy = sfntCopyString(resolved);
            free(resolved);
            return copy;
        }
    }
    return sfntCopyString(path);
}

// "<dir>/.<name>.XXXXXX", so the new file lies on the target's file system
// and the rename that replaces the target is atomic.
char *tempTemplate(const char *target)
{
    const char *slash = strrchr(target, '/');
    const char *name = slash ? slash + 1 : target;
    // A target that ends in a slash names no file, so there is nothing to build a temporary name
    // from.
    if (!*name)
        return nullptr;
    // A target in the root folder gives dirLen 0 and so "/.<name>.XXXXXX".
    const size_t dirLen = slash ? size_t(slash - target) : 1;
    const char *dir = slash ? target : ".";
    // Counts the "/." (2), then ".XXXXXX" and the terminator (8). For "a/b.ttf" that is 1 + 2 + 5
    // + 8 = 16 bytes, holding "a/.b.ttf.XXXXXX".
    size_t n = dirLen + 2 + strlen(name) + 8;
    if (n > size_t(INT_MAX))
        return nullptr;
    char *t = static_cast<char *>(zovmalloc(int(n)));
    if (!t)
        return nullptr;
    memcpy(t, dir, dirLen);
    snprintf(t + dirLen, n - dirLen, "/.%s.XXXXXX", name);
    return t;
}

// What emitSfnt needs, passed through the untyped context pointer of sfntWriteReplacing. It
// borrows both pointers; SfntWrite frees the header afterwards.
struct SfntEmit {
    SfntFont *font;
    const uint8_t *header;
    size_t headerSize;
};

// Writes the header and then the tables in directory order, each with its padding. SfntWrite
// assigned the offsets by the same order and padded lengths, so changing one side alone would make
// the records point to the wrong bytes.
SfntStatus emitSfnt(FILE *file, void *context)
{
    auto *e = static_cast<SfntEmit *>(context);
    e->font->file = file;
    const SfntDirectory *dir = e->font->directory;
    uint64_t size = e->headerSize;
    for (uint32_t i = 0; i < dir->numTables; ++i)
        size += sfntPadded(dir->entries[i].length);
    sfntPreallocate(file, size);
    bool ok = sfntPutBytes(file, e->header, e->headerSize);
    // An empty table may have null data; sfntPutBytes returns on a zero size before using the
    // pointer.
    for (uint32_t i = 0; ok && i < dir->numTables; ++i)
        ok = sfntPutBytes(file, dir->entries[i].data, size_t(sfntPadded(dir->entries[i].length)));
    e->font->file = nullptr;
    return ok ? SFNT_OK : SFNT_WRITE_FAILED;
}

} // namespace

// Lets emit write a temporary file beside the target and renames it over the target only after
// everything succeeded, so a failed write leaves the old file as it was. The emit callback must
// not close the file, since that is done here.
SfntStatus sfntWriteReplacing(const char *path, SfntStatus (*emit)(FILE *file, void *context), void *context)
{
    char *target = writeTarget(path);
    char *temp = target ? tempTemplate(target) : nullptr;
    // A failure in any of the three steps ends up as fd -1, and free accepts the null pointers
    // that result.
    int fd = temp ? mkstemp(temp) : -1;
    if (fd < 0) {
        free(temp);
        free(target);
        return SFNT_WRITE_FAILED;
    }
    (void)fchmod(fd, outfile_new_mode(target));
    FILE *file = fdopen(fd, "wb");
    SfntStatus status = SFNT_WRITE_FAILED;
    if (!file) {
        close(fd);
    } else {
        status = emit(file, context);
        // Buffered bytes may not reach the file until fclose, so its result counts as part of the
        // write. It must also come before the rename, or an incomplete file could take the
        // target's place.
        if (fclose(file) != 0 && status == SFNT_OK)
            status = SFNT_WRITE_FAILED;
    }
    if (status == SFNT_OK && rename(temp, target) != 0)
        status = SFNT_WRITE_FAILED;
    // Covers a failed fdopen, emit, fclose and rename alike; after a successful rename the
    // temporary name no longer exists.
    if (status != SFNT_OK)
        unlink(temp);
    free(temp);
    free(target);
    return status;
}

void SfntSetWriteFailAfter(long bytes)
{
    // Every negative value becomes -1, the value for no limit.
    writeBudget = bytes < 0 ? -1 : bytes;
}

// Adds the data up as big-endian 32-bit words, wrapping at 32 bits. The data must be readable up
// to the padded length: a length of 5 reads two words, 8 bytes. Null data gives 0.
uint32_t SfntTableChecksum(const uint8_t *data, uint32_t length)
{
    if (!data)
        return 0;
    // Every byte of a save passes here: whole words swapped, which the
    // compiler vectorizes to the speed of memory (assembling each word from
    // its bytes ran at half that). The bounds are those of the padded length
    // the caller vouches for.
    const uint64_t words = sfntPadded(length) / 4;
    uint32_t sum = 0;
    for (uint64_t i = 0; i < words; ++i) {
        uint32_t w;
        // memcpy because the data may be unaligned: a table in the image starts wherever its
        // offset says.
        std::memcpy(&w, data + 4 * i, sizeof w);
        sum += toBigEndian32(w);
    }
    return sum;
}

int SfntNameIsUnicodeRecord(int platformID, int encodingID)
{
    // Platform 0 is Unicode in all its encodings; on platform 3, Windows, encoding 1 covers the
    // basic plane and 10 the full range.
    return platformID == 0 || (platformID == 3 && (encodingID == 1 || encodingID == 10));
}

SfntStatus SfntRead(SfntFont **font, const char *path)
{
    if (!font)
        return SFNT_INVALID;
    *font = static_cast<SfntFont *>(zovmalloc(sizeof(SfntFont)));
    if (!*font)
        return SFNT_NO_MEMORY;
    SfntStatus status = readFont(*font, path);
    // A font whose head, hhea or maxp is missing or too short stays open, with a status that says
    // so, and the caller still has to close it. Other failures release everything.
    if (status != SFNT_OK && status != SFNT_NO_HEAD && status != SFNT_NO_HHEA && status != SFNT_NO_MAXP)
        SfntClose(font);
    return status;
}

// Checks the font, patches the three tables from info, builds the header with fresh checksums, and
// hands both to sfntWriteReplacing. The tables and directory in memory are changed even if writing
// the file then fails.
SfntStatus SfntWrite(SfntFont *font, const char *path)
{
    if (!font || !font->directory || !font->directory->entries || font->directory->numTables == 0 || !path ||
        !*path)
        return SFNT_WRITE_FAILED;
    if (!font->info)
        return SFNT_INVALID;
    SfntDirectory *dir = font->directory;
    const uint32_t n = dir->numTables;

    // Everything that can refuse the font is checked before a byte changes.
    SfntTableEntry *hhea = nullptr, *maxp = nullptr, *head = nullptr;
    if (!SfntFindTable(font, TAG_HHEA, &hhea) || hhea->length < HHEA_MIN || !SfntFindTable(font, TAG_MAXP, &maxp) ||
        maxp->length < MAXP_MIN || !SfntFindTable(font, TAG_HEAD, &head) || head->length < SFNT_HEAD_WRITE_MIN)
        return SFNT_INVALID;
    const size_t headerSize = HEADER_SIZE + SFNT_RECORD_SIZE * n;
    uint64_t end = headerSize;
    for (uint32_t i = 0; i < n; ++i) {
        if (!dir->entries[i].data && dir->entries[i].length)
            return SFNT_INVALID;
        end += sfntPadded(dir->entries[i].length);
    }
    // Offsets in the table records are 32 bits wide, so the whole file has to stay within that
    // range.
    if (end > UINT32_MAX)
        return SFNT_INVALID;

    uint8_t *header = static_cast<uint8_t *>(zovmalloc(int(headerSize)));
    if (!header)
        return SFNT_NO_MEMORY;

    // The values in info win over the table bytes: an edit made directly to these fields is lost
    // unless SfntReadInfo is called before saving.
    SfntWriter w = sfntWriter(hhea->data, hhea->length, 34);
    sfntPutU16(&w, font->info->numberOfHMetrics);
    w = sfntWriter(maxp->data, maxp->length, 4);
    sfntPutU16(&w, font->info->numGlyphs);
    w = sfntWriter(head->data, head->length, 8);
    // The adjustment field has to be zero while head's own checksum and the file's sum are taken;
    // it is filled in at the end.
    sfntPutU32(&w, 0);
    sfntWriterSeek(&w, 28);
    // Clears the upper half of the 64-bit date, as info holds only the lower 32 bits.
    sfntPutU32(&w, 0);
    sfntPutU32(&w, font->info->modified);

    sfntComputeSearchFields(dir);
    SfntWriter hw = sfntWriter(header, headerSize);
    sfntPutU32(&hw, dir->sfntVersion);
    sfntPutU16(&hw, dir->numTables);
    sfntPutU16(&hw, dir->searchRange);
    sfntPutU16(&hw, dir->entrySelector);
    sfntPutU16(&hw, dir->rangeShift);
    uint32_t offset = uint32_t(headerSize);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        SfntTableEntry *e = &dir->entries[i];
        // Must follow the patches above, or the records would carry the sums of the old bytes.
        e->checkSum = SfntTableChecksum(e->data, e->length);
        sfntPutU32(&hw, e->tag);
        sfntPutU32(&hw, e->checkSum);
        sfntPutU32(&hw, offset);
        sfntPutU32(&hw, e->length);
        offset += uint32_t(sfntPadded(e->length));
        sum += e->checkSum;
    }
    // Chosen so that the sum over the whole finished file comes to 0xB1B0AFBA, the constant the
    // font format prescribes. Table sums are added up instead of reading the tables a second time;
    // unsigned wrap-around is intended.
    const uint32_t adjustment = 0xB1B0AFBAu - (SfntTableChecksum(header, uint32_t(headerSize)) + sum);
    w = sfntWriter(head->data, head->length, 8);
    sfntPutU32(&w, adjustment);

    SfntEmit emit{font, header, headerSize};
    SfntStatus status = sfntWriteReplacing(path, emitSfnt, &emit);
    free(header);
    return status;
}

// Releases table data before the image, because SfntFreeTableData compares each pointer with the
// image's address range to decide whether it may be freed.
void SfntClose(SfntFont **font)
{
    if (!font || !*font)
        return;
    SfntFont *f = *font;
    if (f->directory) {
        if (f->directory->entries) {
            for (uint32_t i = 0; i < f->directory->numTables; ++i)
                SfntFreeTableData(f, &f->directory->entries[i].data);
            zovfree(&f->directory->entries);
        }
        zovfree(&f->directory);
    }
    if (f->ownsImage)
        zovfree(&f->image);
    zovfree(&f->info);
    zovfree(&f->path);
    zovfree(font);
}

// Brings info up to date after a caller has changed or added head, hhea or maxp.
SfntStatus SfntReadInfo(SfntFont *font)
{
    return font && font->info ? sfntReadInfo(font) : SFNT_INVALID;
}

int SfntIsFileBlock(const SfntFont *font, const uint8_t *data)
{
    if (!font || !font->image || !data)
        return 0;
    const uintptr_t at = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(font->image);
    // An empty table at the very end of the file still counts as inside, because imageSize is at
    // least 4 bytes more than the file.
    return at >= begin && at - begin < font->imageSize;
}

void SfntFreeTableData(const SfntFont *font, uint8_t **data)
{
    if (!data || !*data)
        return;
    if (!SfntIsFileBlock(font, *data))
        free(*data);
    *data = nullptr;
}

// Walks the ascending tags and returns whether the tag is there. When it is not, entry receives
// the slot where it would be inserted, possibly one past the last, so callers must go by the
// return value and not by a non-null entry.
int SfntFindTable(SfntFont *font, uint32_t tag, SfntTableEntry **entry)
{
    SfntTableEntry *at = nullptr;
    int found = 0;
    if (font && font->directory && font->directory->entries) {
        SfntDirectory *dir = font->directory;
        uint32_t i = 0;
        while (i < dir->numTables && dir->entries[i].tag < tag)
            ++i;
        at = dir->entries + i;
        found = i < dir->numTables && dir->entries[i].tag == tag;
    }
    if (entry)
        *entry = at;
    return found;
}

// Inserts an entry at its place in tag order. The data pointer is taken over, not copied: after
// success SfntClose or SfntRemoveTable frees it, while on failure it remains the caller's. Entry
// pointers obtained earlier are no longer valid afterwards.
SfntStatus SfntAddTable(SfntFont *font, const SfntTableEntry *entry)
{
    if (!font || !font->directory || !entry)
        return SFNT_INVALID;
    SfntDirectory *dir = font->directory;
    SfntTableEntry *at = nullptr;
    uint32_t index = 0;
    if (dir->entries) {
        if (SfntFindTable(font, entry->tag, &at))
            return SFNT_TABLE_PRESENT;
        if (dir->numTables == UINT16_MAX)
            return SFNT_INVALID;
        // Kept as an index because the reallocation may move the array and leave at dangling.
        index = uint32_t(at - dir->entries);
        void *grown = zovrealloc(dir->entries, sizeof(SfntTableEntry) * (dir->numTables + 1u));
        if (!grown)
            return SFNT_NO_MEMORY;
        dir->entries = static_cast<SfntTableEntry *>(grown);
        memmove(dir->entries + index + 1, dir->entries + index, sizeof(SfntTableEntry) * (dir->numTables - index));
    } else {
        // Reached when the font has no entries array, for example after SfntDetachTable took out
        // the last table.
        dir->entries = static_cast<SfntTableEntry *>(zovmalloc(sizeof(SfntTableEntry)));
        if (!dir->entries)
            return SFNT_NO_MEMORY;
        dir->numTables = 0;
    }
    SfntTableEntry *e = &dir->entries[index];
    e->data = entry->data;
    e->tag = entry->tag;
    e->checkSum = entry->checkSum;
    // The table has no place in a file yet; SfntWrite works out offsets itself and does not use
    // this member.
    e->offset = 0;
    e->length = entry->length;
    ++dir->numTables;
    return SFNT_OK;
}

// Takes the entry out without freeing its data, so a caller who needs the data must fetch the
// pointer beforehand. Returns the number of tables left; 0 can mean that the last one went or that
// the tag was not found.
int SfntDetachTable(SfntFont *font, uint32_t tag)
{
    SfntTableEntry *e = nullptr;
    if (!SfntFindTable(font, tag, &e))
        return 0;
    SfntDirectory *dir = font->directory;
    uint32_t index = uint32_t(e - dir->entries);
    memmove(e, e + 1, sizeof(SfntTableEntry) * (dir->numTables - index - 1));
    --dir->numTables;
    if (dir->numTables == 0) {
        zovfree(&dir->entries);
    } else {
        // A failed shrink keeps the larger block, which is just as good.
        void *shrunk = zovrealloc(dir->entries, sizeof(SfntTableEntry) * dir->numTables);
        if (shrunk)
            dir->entries = static_cast<SfntTableEntry *>(shrunk);
    }
    return dir->numTables;
}

void SfntRemoveTable(SfntFont *font, uint32_t tag)
{
    SfntTableEntry *e = nullptr;
    if (!SfntFindTable(font, tag, &e))
        return;
    // Saved first, because detaching shifts the next entry into this slot or frees the array.
    uint8_t *data = e->data;
    SfntDetachTable(font, tag);
    SfntFreeTableData(font, &data);
}

void SfntPrintDirectory(const char *label, SfntFont *font)
{
    if (!font || !font->directory || !font->directory->entries)
        return;
    const SfntDirectory *dir = font->directory;
    for (uint32_t i = 0; i < dir->numTables; ++i)
        printf("text %s Table #%u AdressExt %lx len %u\n", label ? label : "", i,
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(dir->entries[i].data)), dir->entries[i].length);
}
