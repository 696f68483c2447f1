/*
 * Reads a font collection into memory, lets equal tables share one block, writes the collection
 * back and frees it. Reading checks the header and the place of each directory, loads the image,
 * then reads the members in ascending order, because a later one may borrow an earlier one's
 * block. Writing makes two passes over members and entries in one order: the first fixes offsets
 * and checksums and writes the directories, the second writes the table bytes. Sharing shows only
 * as equal data pointers, with no count of users, so code that replaces or frees a block has to
 * look through the other members first.
 */
#include "ttcfile.h"

#include "sfntcause.h"
#include "sfntcursor.h"
#include "sfntfileio.h"
#include "zovalloc.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t TAG_TTCF = 0x74746366; // 'ttcf'
constexpr uint32_t TAG_HEAD = 0x68656164; // 'head'
constexpr size_t TTC_HEADER_SIZE = 12;
constexpr size_t OFFSET_TABLE_SIZE = 12;
// A version 2 header carries the signature tag, length and offset.
constexpr uint32_t VERSION_2 = 0x00020000;
constexpr size_t SIGNATURE_FIELDS_SIZE = 12;

// Gives 0 for a null handle or header, so loops over the members need no check of their own. The
// cap keeps indexes inside the fixed arrays fonts and offsets whatever numFonts holds.
uint32_t memberCount(const TTCFont *ttc)
{
    if (!ttc || !ttc->header)
        return 0;
    return std::min(ttc->header->numFonts, TTC_MAX_FONTS);
}

// A member can be null or half built after a failed read. Every walk over another member's entries
// asks this first, which also lets cleanup run at any stage of reading.
bool hasEntries(const SfntFont *font)
{
    return font && font->directory && font->directory->entries && font->directory->numTables > 0;
}

// With two members this is 12 + 8 = 20 bytes, and 32 from version 2 on. The write path lays out
// its first directory here, so the result has to match what TTCWriteDirectories puts before the
// directories.
size_t headerSize(const TTCHeaderRecord *h)
{
    return TTC_HEADER_SIZE + 4 * size_t(h->numFonts) + (h->version >= VERSION_2 ? SIGNATURE_FIELDS_SIZE : 0);
}

// Every entry of every member other than keep that points to from now points
// to to, so that freeing from leaves nothing dangling.
void repoint(TTCFont *ttc, const uint8_t *from, uint8_t *to, const SfntTableEntry *keep)
{
    const uint32_t n = memberCount(ttc);
    for (uint32_t f = 0; f < n; ++f) {
        SfntFont *font = ttc->header->fonts[f];
        if (!hasEntries(font))
            continue;
        for (uint32_t k = 0; k < font->directory->numTables; ++k) {
            SfntTableEntry *e = &font->directory->entries[k];
            if (e != keep && e->data == from)
                e->data = to;
        }
    }
}

// Records in ascending tag order; of several with one tag the first in the
// file is kept. No record holds data yet, so dropping one frees nothing.
void sortRecords(SfntDirectory *dir)
{
    SfntTableEntry *e = dir->entries;
    const uint32_t n = dir->numTables;
    // The sort has to be stable: it keeps records of one tag in file order, and the loop below
    // keeps the first of each run. Tags B, A, B become A, B, B and then A, B, with the B that came
    // first.
    std::stable_sort(e, e + n, [](const SfntTableEntry &a, const SfntTableEntry &b) { return a.tag < b.tag; });
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (kept == 0 || e[kept - 1].tag != e[i].tag)
            e[kept++] = e[i];
    // The dropped tail is cleared, so no stale copy of a moved record stays in the array behind
    // the new count.
    memset(e + kept, 0, sizeof(SfntTableEntry) * (n - kept));
    dir->numTables = uint16_t(kept);
}

// The block of an earlier member's table read from the same bytes, if any.
uint8_t *blockReadBefore(TTCHeaderRecord *header, int i, const SfntTableEntry *e)
{
    // Only members below i are searched, so they have to be in header->fonts already. Tag, offset
    // and length must all agree: the same offset with another length needs a block of its own.
    for (int j = 0; j < i; ++j) {
        SfntFont *other = header->fonts[j];
        if (!hasEntries(other))
            continue;
        for (uint32_t k = 0; k < other->directory->numTables; ++k) {
            const SfntTableEntry *o = &other->directory->entries[k];
            if (o->data && o->tag == e->tag && o->offset == e->offset && o->length == e->length)
                return o->data;
        }
    }
    return nullptr;
}

// The member's tables come from the image when there is one, else from the
// stream.
SfntStatus readMember(TTCHeaderRecord *header, int i, SfntFont *font, FILE *stream)
{
    const long long size = sfntFileSize(stream);
    // The directory starts wherever the stream stands now; the caller has done the seek. The
    // bounds below are worked out from this position in 64 bits, so the sums cannot wrap.
    const long long at = ftello(stream);
    if (size < 0 || at < 0)
        return SFNT_READ_FAILED;
    const uint64_t fileSize = uint64_t(size);

    // The directory is hung on the font before anything else is read, so that whoever frees the
    // font after a failure also finds what was built so far.
    font->directory = static_cast<SfntDirectory *>(zovmalloc(sizeof(SfntDirectory)));
    if (!font->directory)
        return SFNT_NO_MEMORY;
    SfntDirectory *dir = font->directory;

    uint8_t offsetTable[OFFSET_TABLE_SIZE];
    if (uint64_t(at) + OFFSET_TABLE_SIZE > fileSize || ttReadExact(stream, offsetTable, int(OFFSET_TABLE_SIZE)))
        return SFNT_READ_FAILED;
    SfntCursor c = sfntCursor(offsetTable, sizeof offsetTable);
    dir->sfntVersion = sfntU32(&c);
    const uint16_t numTables = sfntU16(&c);
    dir->searchRange = sfntU16(&c);
    dir->entrySelector = sfntU16(&c);
    dir->rangeShift = sfntU16(&c);

    const uint64_t recordBytes = uint64_t(numTables) * SFNT_RECORD_SIZE;
    // The count comes from the file, so the records have to fit into it before memory is taken for
    // them.
    if (uint64_t(at) + OFFSET_TABLE_SIZE + recordBytes > fileSize)
        return SFNT_READ_FAILED;
    if (numTables > 0) {
        dir->entries = static_cast<SfntTableEntry *>(zovmalloc(int(sizeof(SfntTableEntry) * numTables)));
        uint8_t *records = static_cast<uint8_t *>(zovmalloc(int(recordBytes)));
        if (!dir->entries || !records) {
            free(records);
            return SFNT_NO_MEMORY;
        }
        // The result is kept until the records are decoded and their buffer is freed; a short read
        // is then reported below.
        const bool shortRead = ttReadExact(stream, records, int(recordBytes)) != 0;
        SfntCursor rc = sfntCursor(records, size_t(recordBytes));
        for (uint16_t k = 0; k < numTables; ++k) {
            SfntTableEntry *e = &dir->entries[k];
            e->tag = sfntU32(&rc);
            e->checkSum = sfntU32(&rc);
            e->offset = sfntU32(&rc);
            e->length = sfntU32(&rc);
        }
        free(records);
        // Until the count is set, hasEntries is false for this member and cleanup does not walk
        // its entries.
        dir->numTables = numTables;
        if (shortRead)
            return SFNT_READ_FAILED;
        for (uint16_t k = 0; k < numTables; ++k) {
            const SfntTableEntry *e = &dir->entries[k];
            // Every record is checked before any table is loaded. The padded length must also fit
            // an int, which is the size type passed to zovmalloc: a length of 0x7FFFFFFD would pad
            // to 0x80000000 and is refused.
            if (uint64_t(e->offset) + e->length > fileSize || sfntPadded(e->length) > uint64_t(INT_MAX))
                return SFNT_READ_FAILED;
        }
        sortRecords(dir);
        for (uint32_t k = 0; k < dir->numTables; ++k) {
            SfntTableEntry *e = &dir->entries[k];
            // With an image, sfntPlaceTable sets up the table and the stream is not touched again.
            // The code after this branch serves fonts read without one.
            if (font->image) {
                if (SfntStatus status = sfntPlaceTable(font, e))
                    return status;
                continue;
            }
            // Reusing the earlier block keeps a table stored once in the file as one block in
            // memory. Such a block has several users from here on.
            if ((e->data = blockReadBefore(header, i, e)))
                continue;
            // The block has the padded size because TTCWriteTables later writes the padding from
            // it too.
            e->data = static_cast<uint8_t *>(zovmalloc(int(sfntPadded(e->length))));
            if (!e->data)
                return SFNT_READ_FAILED;
            // Only the table's own bytes: its padding may be missing at the end
            // of the file, or be the next table's bytes in a packed file.
            if (e->length > 0 && (fseeko(stream, off_t(e->offset), SEEK_SET) != 0 ||
                                  ttReadExact(stream, e->data, int(e->length))))
                return SFNT_READ_FAILED;
        }
    }
    font->info = static_cast<SfntFontInfo *>(zovmalloc(sizeof(SfntFontInfo)));
    if (!font->info)
        return SFNT_NO_MEMORY;
    // This comes last because it works on the finished directory and the info record just
    // attached.
    return sfntReadInfo(font);
}

// The font is stored in *font before its path is copied, so after a failure the caller still holds
// the partly built member and has to free it.
SfntStatus newMember(SfntFont **font, const char *path, FILE *stream)
{
    *font = static_cast<SfntFont *>(zovmalloc(sizeof(SfntFont)));
    if (!*font)
        return SFNT_NO_MEMORY;
    if (path && !((*font)->path = sfntCopyString(path)))
        return SFNT_NO_MEMORY;
    (*font)->file = stream;
    return SFNT_OK;
}

// Member i at the file's current position, its tables in the image.
SfntStatus readFontOf(TTCFont *ttc, int i, const char *path)
{
    SfntFont **font = &ttc->header->fonts[i];
    SfntStatus status = newMember(font, path, ttc->file);
    if (status != SFNT_OK)
        return status;
    SfntFont *f = *font;
    // The member borrows the image: ownsImage stays 0 and TTCClose frees the block once through
    // the collection. The fields have to be set before readMember, which chooses its source by
    // them.
    f->image = ttc->image;
    f->imageSize = ttc->imageSize;
    f->ownsImage = 0;
    status = readMember(ttc->header, i, f, ttc->file);
    // The stream belongs to the caller, who closes it, so the member must not keep the pointer
    // after success or failure.
    f->file = nullptr;
    return status;
}

// A member whose directory lies in the header or partly over another's
// would take foreign bytes for its records. Two members at one offset are
// the same font listed twice and read alike.
SfntStatus checkMembersApart(FILE *file, const TTCHeaderRecord *h, uint64_t fileSize)
{
    // Both arrays hold TTC_MAX_FONTS elements; the caller has already refused a larger numFonts.
    uint64_t begin[TTC_MAX_FONTS], end[TTC_MAX_FONTS];
    for (uint32_t i = 0; i < h->numFonts; ++i) {
        begin[i] = h->offsets[i];
        uint8_t table[OFFSET_TABLE_SIZE];
        // A directory past the end is the member reader's to refuse.
        if (begin[i] + OFFSET_TABLE_SIZE > fileSize)
            return SFNT_OK;
        if (fseeko(file, off_t(begin[i]), SEEK_SET) != 0 || ttReadExact(file, table, int(OFFSET_TABLE_SIZE)))
            return SFNT_READ_FAILED;
        // The table count is the big-endian 16-bit value after the 4-byte version: bytes 00 0C
        // mean 12 tables, so the directory takes 12 + 12 * 16 = 204 bytes.
        const uint32_t numTables = uint32_t(table[4]) << 8 | table[5];
        end[i] = begin[i] + OFFSET_TABLE_SIZE + SFNT_RECORD_SIZE * uint64_t(numTables);
        // Records that run past the end are also left to readMember, which refuses them as a
        // failed read.
        if (end[i] > fileSize)
            return SFNT_OK;
        // The signature fields of a version 2 header are missing in some
        // files, whose first directory follows the offsets.
        const size_t header = TTC_HEADER_SIZE + 4 * size_t(h->numFonts);
        if (begin[i] < header) {
            SfntSetCause("The table directory of collection member %u at offset %u lies inside the collection "
                         "header (%u bytes).",
                         unsigned(i), unsigned(begin[i]), unsigned(header));
            return SFNT_INVALID;
        }
        for (uint32_t j = 0; j < i; ++j) {
            // The ranges are half open, so a directory may begin exactly where another ends. With
            // ranges 20 to 192 and 192 to 396 the test 192 < 192 fails and both are accepted; a
            // second start at 180 would be refused.
            if (begin[j] != begin[i] && begin[i] < end[j] && begin[j] < end[i]) {
                SfntSetCause("The table directory of collection member %u at offset %u overlaps that of member %u "
                             "at offset %u.",
                             unsigned(i), unsigned(begin[i]), unsigned(j), unsigned(begin[j]));
                return SFNT_INVALID;
            }
        }
    }
    return SFNT_OK;
}

SfntStatus readCollection(TTCFont *ttc, const char *path)
{
    // The header is attached to ttc at once, so TTCRead can free it, and any members already in
    // it, whichever step below fails.
    ttc->header = static_cast<TTCHeaderRecord *>(zovmalloc(sizeof(TTCHeaderRecord)));
    if (!ttc->header)
        return SFNT_NO_MEMORY;
    TTCHeaderRecord *h = ttc->header;
    const long long size = sfntFileSize(ttc->file);
    if (size < 0)
        return SFNT_READ_FAILED;
    const uint64_t fileSize = uint64_t(size);

    uint8_t bytes[TTC_HEADER_SIZE];
    if (fileSize < TTC_HEADER_SIZE || ttReadExact(ttc->file, bytes, int(TTC_HEADER_SIZE)))
        return SFNT_READ_FAILED;
    SfntCursor c = sfntCursor(bytes, sizeof bytes);
    h->tag = sfntU32(&c);
    h->version = sfntU32(&c);
    const uint32_t numFonts = sfntU32(&c);
    if (h->tag != TAG_TTCF) {
        puts("bad file - ttcf tag not found ");
        return SFNT_INVALID;
    }
    // This limit has to be checked before the offsets are read, since the buffer below and the
    // header arrays are sized for TTC_MAX_FONTS.
    if (numFonts > TTC_MAX_FONTS) {
        puts("Too many Directory Tables (>MAXTTFS)");
        return SFNT_INVALID;
    }
    if (numFonts == 0) {
        puts("bad file - no font in the collection");
        return SFNT_INVALID;
    }
    if (TTC_HEADER_SIZE + 4 * uint64_t(numFonts) > fileSize)
        return SFNT_READ_FAILED;
    uint8_t offsets[4 * TTC_MAX_FONTS];
    if (ttReadExact(ttc->file, offsets, int(4 * numFonts)))
        return SFNT_READ_FAILED;
    c = sfntCursor(offsets, 4 * numFonts);
    for (uint32_t i = 0; i < numFonts; ++i)
        h->offsets[i] = sfntU32(&c);
    // The count is set only after the offsets are in place. From here memberCount covers the
    // members, including slots still null, which hasEntries skips.
    h->numFonts = numFonts;
    if (SfntStatus status = checkMembersApart(ttc->file, h, fileSize))
        return status;
    // The image has to be ready before the first member is read, because readFontOf copies its
    // pointer and size into each member.
    if (SfntStatus status = sfntReadImage(ttc->file, fileSize, &ttc->image, &ttc->imageSize))
        return status;

    for (uint32_t i = 0; i < numFonts; ++i) {
        // This check is still needed after checkMembersApart, which returns success early when it
        // meets a directory past the end.
        if (uint64_t(h->offsets[i]) + OFFSET_TABLE_SIZE > fileSize ||
            fseeko(ttc->file, off_t(h->offsets[i]), SEEK_SET) != 0)
            return SFNT_READ_FAILED;
        SfntStatus status = readFontOf(ttc, int(i), path);
        if (status != SFNT_OK)
            return status;
    }
    return SFNT_OK;
}

// Carries the collection through the untyped context argument of the write callback.
struct Emit {
    TTCFont *ttc;
};

// Callback for sfntWriteReplacing. The directories go first: that step stores the final offsets in
// the entries, and TTCWriteTables uses them to tell which tables an earlier member has already
// written. The members have to follow in ascending order, since the offsets were given out in that
// order.
SfntStatus emitCollection(FILE *file, void *context)
{
    TTCFont *ttc = static_cast<Emit *>(context)->ttc;
    ttc->file = file;
    SfntStatus status = TTCWriteDirectories(ttc, file);
    const uint32_t n = memberCount(ttc);
    for (uint32_t i = 0; status == SFNT_OK && i < n; ++i)
        status = TTCWriteTables(ttc->header, int(i), ttc->header->fonts[i], file);
    ttc->file = nullptr;
    return status;
}

// The entry of a member below i with the same tag over the same block.
const SfntTableEntry *sharedEntry(TTCFont *ttc, int i, const SfntTableEntry *entry)
{
    const uint32_t n = memberCount(ttc);
    // A null entry or an i of 0 or less ends the loop before it starts, and the result is null. An
    // i above the member count is limited by n.
    for (uint32_t j = 0; entry && j < uint32_t(std::max(i, 0)) && j < n; ++j) {
        SfntFont *other = ttc->header->fonts[j];
        if (!hasEntries(other))
            continue;
        for (uint32_t k = 0; k < other->directory->numTables; ++k) {
            const SfntTableEntry *o = &other->directory->entries[k];
            // Equal pointers decide here, not equal contents; two separate blocks with the same
            // bytes count as shared only after TTCShare has joined them.
            if (o->data && o->data == entry->data && o->tag == entry->tag)
                return o;
        }
    }
    return nullptr;
}

// Everything that can refuse the collection, before a byte changes.
SfntStatus checkWritable(TTCFont *ttc)
{
    const TTCHeaderRecord *h = ttc->header;
    // Unlike memberCount, this refuses a count above the limit instead of cutting it, so the loops
    // below can use numFonts directly.
    if (h->numFonts == 0 || h->numFonts > TTC_MAX_FONTS)
        return SFNT_WRITE_FAILED;
    // The running size is kept in 64 bits so that the comparison with UINT32_MAX at the end sees
    // the real sum and not a wrapped one.
    uint64_t end = headerSize(h);
    for (uint32_t i = 0; i < h->numFonts; ++i) {
        SfntFont *font = h->fonts[i];
        if (!hasEntries(font))
            return SFNT_WRITE_FAILED;
        SfntTableEntry *head = nullptr;
        // TTCWriteDirectories patches 'head' and reads info->modified without checking again, so
        // both have to be present here and 'head' long enough.
        if (!font->info || !SfntFindTable(font, TAG_HEAD, &head) || head->length < SFNT_HEAD_WRITE_MIN || !head->data)
            return SFNT_INVALID;
        end += OFFSET_TABLE_SIZE + SFNT_RECORD_SIZE * uint64_t(font->directory->numTables);
    }
    for (uint32_t i = 0; i < h->numFonts; ++i) {
        const SfntDirectory *dir = h->fonts[i]->directory;
        for (uint32_t k = 0; k < dir->numTables; ++k) {
            if (!dir->entries[k].data)
                return SFNT_INVALID;
            // Counting shared tables again only overestimates.
            end += sfntPadded(dir->entries[k].length);
        }
    }
    return end > UINT32_MAX ? SFNT_INVALID : SFNT_OK;
}

} // namespace

SfntStatus TTCReadFont(TTCHeaderRecord *header, int i, SfntFont **font, const char *path, FILE *stream)
{
    // The font is stored only through the font argument. For later members to find its blocks, it
    // has to end up in header->fonts[i], for example by passing the address of that slot.
    if (!header || !font || i < 0 || uint32_t(i) >= TTC_MAX_FONTS || !stream)
        return SFNT_INVALID;
    SfntStatus status = newMember(font, path, stream);
    if (status != SFNT_OK)
        return status;
    SfntFont *f = *font;
    // No image is set on this font, so its tables take the stream path. After a failure *font
    // keeps what was read, and the caller has to free it.
    status = readMember(header, i, f, stream);
    f->file = nullptr;
    return status;
}

SfntStatus TTCRead(TTCFont **ttc, const char *path)
{
    if (!ttc)
        return SFNT_INVALID;
    *ttc = static_cast<TTCFont *>(zovmalloc(sizeof(TTCFont)));
    if (!*ttc)
        return SFNT_NO_MEMORY;
    TTCFont *t = *ttc;
    SfntStatus status = SFNT_OK;
    if (!path)
        status = SFNT_OPEN_FAILED;
    else if (!(t->path = sfntCopyString(path)))
        status = SFNT_NO_MEMORY;
    else if (!(t->file = fopen(path, "rb")))
        status = SFNT_OPEN_FAILED;
    else
        status = readCollection(t, path);
    // The file is closed on every path, and the pointer cleared, before the handle is freed or
    // returned.
    if (t->file)
        fclose(t->file);
    t->file = nullptr;
    if (status != SFNT_OK) {
        TTCFreeFonts(t);
        TTCClose(ttc);
    }
    return status;
}

// The earliest member keeps the block and each later one gets a copy. If members 0, 1 and 2 share
// a block, the pass for member 0 already separates both others, and the later passes find nothing
// left to copy.
SfntStatus TTCUnShare(TTCFont *ttc)
{
    const uint32_t n = memberCount(ttc);
    if (n < 2)
        return SFNT_OK;
    SfntStatus status = SFNT_OK;
    for (uint32_t i = 0; i < n; ++i) {
        SfntFont *a = ttc->header->fonts[i];
        if (!hasEntries(a))
            continue;
        for (uint32_t ka = 0; ka < a->directory->numTables; ++ka) {
            const SfntTableEntry *ea = &a->directory->entries[ka];
            if (!ea->data)
                continue;
            for (uint32_t j = i + 1; j < n; ++j) {
                SfntFont *b = ttc->header->fonts[j];
                if (!hasEntries(b))
                    continue;
                for (uint32_t kb = 0; kb < b->directory->numTables; ++kb) {
                    SfntTableEntry *eb = &b->directory->entries[kb];
                    // File blocks stay shared: they are read-only parts of the image, which is
                    // freed as a whole.
                    if (eb->data != ea->data || eb->tag != ea->tag || eb->length != ea->length ||
                        SfntIsFileBlock(b, eb->data))
                        continue;
                    auto *copy = static_cast<uint8_t *>(zovmalloc(int(sfntPadded(eb->length))));
                    if (!copy) {
                        // The failure is remembered but the loop goes on, so the remaining entries
                        // still get their copies.
                        status = SFNT_NO_MEMORY;
                        continue;
                    }
                    memcpy(copy, ea->data, size_t(eb->length));
                    eb->data = copy;
                }
            }
        }
    }
    return status;
}

// Each entry is compared with those of later members only, so the block that survives is the
// earliest member's. Equal tables within one member are not joined.
SfntStatus TTCShare(TTCFont *ttc)
{
    const uint32_t n = memberCount(ttc);
    if (n < 2)
        return SFNT_OK;
    for (uint32_t i = 0; i < n; ++i) {
        SfntFont *a = ttc->header->fonts[i];
        if (!hasEntries(a))
            continue;
        for (uint32_t ka = 0; ka < a->directory->numTables; ++ka) {
            SfntTableEntry *ea = &a->directory->entries[ka];
            if (!ea->data)
                continue;
            for (uint32_t j = i + 1; j < n; ++j) {
                SfntFont *b = ttc->header->fonts[j];
                if (!hasEntries(b))
                    continue;
                for (uint32_t kb = 0; kb < b->directory->numTables; ++kb) {
                    SfntTableEntry *eb = &b->directory->entries[kb];
                    // The cheap tests come first, and equal lengths make the memcmp valid for both
                    // blocks. Only the table's own bytes are compared, not the padding.
                    if (!eb->data || eb->data == ea->data || eb->tag != ea->tag || eb->length != ea->length ||
                        memcmp(eb->data, ea->data, size_t(ea->length)) != 0)
                        continue;
                    uint8_t *old = eb->data;
                    // A block that already stood for several members may go
                    // only once none of them points to it.
                    repoint(ttc, old, ea->data, ea);
                    // The entry in b was already moved by repoint, so the old block can be reached
                    // only through this local pointer.
                    SfntFreeTableData(b, &old);
                }
            }
        }
    }
    return SFNT_OK;
}

// The offset is the one now stored in the earlier entry, so during a write it is right only after
// that member's directory has been laid out. Without a match *offset is left unchanged.
bool TTCSharedOffset(TTCFont *ttc, int i, const SfntTableEntry *entry, uint32_t *offset)
{
    const SfntTableEntry *o = sharedEntry(ttc, i, entry);
    if (o && offset)
        *offset = o->offset;
    return !o;
}

SfntStatus TTCWriteDirectories(TTCFont *ttc, FILE *stream)
{
    if (!ttc || !ttc->header)
        return SFNT_WRITE_FAILED;
    TTCHeaderRecord *h = ttc->header;
    // TTCWrite has checked already, but this function can also be called on its own, and the code
    // below relies on the checks.
    SfntStatus status = checkWritable(ttc);
    if (status != SFNT_OK)
        return status;
    const size_t hsize = headerSize(h);
    size_t total = hsize;
    for (uint32_t i = 0; i < h->numFonts; ++i) {
        // With version 1 and members of 10 and 12 tables, the offsets become 20 and 20 + 12 + 160
        // = 192, and total ends at 192 + 12 + 192 = 396, where the table data begins.
        h->offsets[i] = uint32_t(total);
        total += OFFSET_TABLE_SIZE + SFNT_RECORD_SIZE * h->fonts[i]->directory->numTables;
    }
    auto *buffer = static_cast<uint8_t *>(total <= size_t(INT_MAX) ? zovmalloc(int(total)) : nullptr);
    if (!buffer)
        return SFNT_NO_MEMORY;
    SfntWriter w = sfntWriter(buffer, total);
    sfntPutU32(&w, h->tag);
    sfntPutU32(&w, h->version);
    sfntPutU32(&w, h->numFonts);
    for (uint32_t i = 0; i < h->numFonts; ++i)
        sfntPutU32(&w, h->offsets[i]);
    // An empty signature: the tables are not signed any more once rewritten.
    if (h->version >= VERSION_2)
        for (int k = 0; k < 3; ++k)
            sfntPutU32(&w, 0);

    uint64_t data = total;
    for (uint32_t i = 0; i < h->numFonts; ++i) {
        SfntFont *font = h->fonts[i];
        SfntDirectory *dir = font->directory;
        // The search fields depend on the table count, which may have changed since reading, so
        // they are computed before they are written.
        sfntComputeSearchFields(dir);
        sfntPutU32(&w, dir->sfntVersion);
        sfntPutU16(&w, dir->numTables);
        sfntPutU16(&w, dir->searchRange);
        sfntPutU16(&w, dir->entrySelector);
        sfntPutU16(&w, dir->rangeShift);
        SfntTableEntry *head = nullptr;
        SfntFindTable(font, TAG_HEAD, &head);
        // In 'head' the checksum adjustment lies at byte 8 and the 8-byte modified time at byte
        // 28, of which the upper half is written as 0. The adjustment has to be 0 while checksums
        // are taken, so this comes before the entry loop.
        SfntWriter hw = sfntWriter(head->data, head->length, 8);
        sfntPutU32(&hw, 0);
        sfntWriterSeek(&hw, 28);
        sfntPutU32(&hw, 0);
        sfntPutU32(&hw, font->info->modified);
        uint32_t sum = 0;
        for (uint32_t k = 0; k < dir->numTables; ++k) {
            SfntTableEntry *e = &dir->entries[k];
            if (const SfntTableEntry *earlier = sharedEntry(ttc, int(i), e)) {
                // Only 'head' bytes change between the members' passes.
                e->checkSum = e->tag == TAG_HEAD ? SfntTableChecksum(e->data, e->length) : earlier->checkSum;
                // The earlier member's offset was assigned in this same pass, because members are
                // handled in ascending order.
                e->offset = earlier->offset;
            } else {
                e->checkSum = SfntTableChecksum(e->data, e->length);
                // Data offsets are handed out in the order in which TTCWriteTables later writes. A
                // table of 10 bytes at 396 puts the next one at 408.
                e->offset = uint32_t(data);
                data += sfntPadded(e->length);
            }
            sfntPutU32(&w, e->tag);
            sfntPutU32(&w, e->checkSum);
            sfntPutU32(&w, e->offset);
            sfntPutU32(&w, e->length);
            sum += e->checkSum;
        }
        const uint32_t dirSize = uint32_t(OFFSET_TABLE_SIZE + SFNT_RECORD_SIZE * dir->numTables);
        // The sfnt standard defines the adjustment as this constant minus the checksum of the
        // whole font. The sum is made of the directory, already complete in buffer, and the table
        // checksums gathered above; unsigned wrap-around is intended.
        const uint32_t adjustment = 0xB1B0AFBAu - (SfntTableChecksum(buffer + h->offsets[i], dirSize) + sum);
        // The value goes only into the block in memory. The record's checksum stays the one taken
        // with a zero adjustment, as the format asks.
        hw = sfntWriter(head->data, head->length, 8);
        sfntPutU32(&hw, adjustment);
    }
    sfntPreallocate(stream, data);
    // The writer's failure flag is tested first, so an incomplete buffer does not reach the
    // stream.
    status = w.failed || !sfntPutBytes(stream, buffer, total) ? SFNT_WRITE_FAILED : SFNT_OK;
    free(buffer);
    return status;
}

// Expects the stream right behind what was written for the directories and the members below i,
// since it appends without seeking. The entries must already hold the offsets set by
// TTCWriteDirectories.
SfntStatus TTCWriteTables(TTCHeaderRecord *header, int i, SfntFont *font, FILE *stream)
{
    if (!header || !hasEntries(font))
        return SFNT_WRITE_FAILED;
    const SfntDirectory *dir = font->directory;
    for (uint32_t k = 0; k < dir->numTables; ++k) {
        const SfntTableEntry *e = &dir->entries[k];
        bool written = false;
        for (int j = 0; j < i && !written; ++j) {
            const SfntFont *other = header->fonts[j];
            if (!hasEntries(other))
                continue;
            for (uint32_t m = 0; m < other->directory->numTables && !written; ++m) {
                const SfntTableEntry *o = &other->directory->entries[m];
                written = o->tag == e->tag && o->offset == e->offset;
            }
        }
        // The padding is written from the block too, which is why table blocks are allocated with
        // their padded length.
        if (!written && !sfntPutBytes(stream, e->data, size_t(sfntPadded(e->length))))
            return SFNT_WRITE_FAILED;
    }
    return SFNT_OK;
}

SfntStatus TTCWrite(TTCFont *ttc, const char *path)
{
    if (!ttc || !ttc->header || !path || !*path)
        return SFNT_WRITE_FAILED;
    // Checking here refuses an unfit collection before the replacement file is even begun.
    SfntStatus status = checkWritable(ttc);
    if (status != SFNT_OK)
        return status;
    Emit emit{ttc};
    return sfntWriteReplacing(path, emitCollection, &emit);
}

// The entries stay in place with their tags but without data, so a second call finds nothing to
// free. TTCClose relies on this after a failed TTCRead.
void TTCFreeFonts(TTCFont *ttc)
{
    const uint32_t n = memberCount(ttc);
    for (uint32_t i = 0; i < n; ++i) {
        SfntFont *font = ttc->header->fonts[i];
        if (!hasEntries(font))
            continue;
        for (uint32_t k = 0; k < font->directory->numTables; ++k) {
            SfntTableEntry *e = &font->directory->entries[k];
            if (!e->data)
                continue;
            for (uint32_t j = i + 1; j < n; ++j) {
                SfntFont *other = ttc->header->fonts[j];
                if (!hasEntries(other))
                    continue;
                for (uint32_t m = 0; m < other->directory->numTables; ++m) {
                    SfntTableEntry *o = &other->directory->entries[m];
                    // Other users of the block are cleared before it is freed, whatever their tag,
                    // so the later passes of the outer loop do not free it again.
                    if (o->data == e->data)
                        *o = SfntTableEntry{nullptr, o->tag, 0, 0, 0};
                }
            }
            SfntFreeTableData(font, &e->data);
            *e = SfntTableEntry{nullptr, e->tag, 0, 0, 0};
        }
    }
}

void TTCClose(TTCFont **ttc)
{
    if (!ttc || !*ttc)
        return;
    TTCFont *t = *ttc;
    // Table data goes first, while entries, members and image still exist: the walk needs the
    // entries, and a file block must be told from an owned one.
    TTCFreeFonts(t);
    if (t->header) {
        // Every slot is visited, not just the first numFonts, so a member stored beyond the count
        // is freed as well.
        for (uint32_t i = 0; i < TTC_MAX_FONTS; ++i) {
            SfntFont *font = t->header->fonts[i];
            if (!font)
                continue;
            if (font->directory) {
                zovfree(&font->directory->entries);
                zovfree(&font->directory);
            }
            zovfree(&font->info);
            zovfree(&font->path);
            zovfree(&t->header->fonts[i]);
        }
        zovfree(&t->header);
    }
    // The image is freed once here, after the members that borrowed it are gone.
    zovfree(&t->image);
    zovfree(&t->path);
    zovfree(ttc);
}
