/*
 * Puts one handle in front of two file layers: direct-access files of type be, zr, qq and sc, and
 * chunked files of type xq and qj. rws_open picks the layer from the two type letters, and later
 * calls go by whether the chunked pointer is set. A direct file works through the header and
 * buffer arrays of the handle, a chunked one through its own QjFontFile. Both occupy a slot number
 * while open, and a non-null name marks the handle as open. Characters travel in an RwbCharacter,
 * which also receives the status of reading and writing; other calls leave theirs in the handle.
 */
#include "rwsfontfile.h"

#include "chunkchar.h"
#include "chunkfile.h"
#include "dafile.h"
#include "dapack.h"
#include "hintchar.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbselect.h"
#include "zovalloc.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Ignores case in the file's type, but t itself must be given in lower case.
bool isType(const RwsFontFile *f, const char *t)
{
    return f && std::tolower(static_cast<unsigned char>(f->type[0])) == t[0] &&
           std::tolower(static_cast<unsigned char>(f->type[1])) == t[1];
}

bool isChunkedType(const RwsFontFile *f)
{
    return isType(f, "xq") || isType(f, "qj");
}

bool isDirectType(const RwsFontFile *f)
{
    return isType(f, "be") || isType(f, "zr") || isType(f, "qq") || isType(f, "sc");
}

bool isChunkedOpen(const RwsFontFile *f)
{
    return f && f->name && f->chunked;
}

// The character table of a direct-access header, checked against the
// buffer; null when the header does not describe one.
const int16_t *entries(const RwsFontFile *f, int *count)
{
    *count = 0;
    ZrLayout lay;
    if (!f->header || !zr_header_layout(f->header, f->headerCapacity, &lay))
        return nullptr;
    *count = lay.count;
    // Skips three words to reach the first entry. Entries are three words apart, with the
    // character number in the first.
    return f->header + lay.index + 3;
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double v)
{
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

void freeBuffers(RwsFontFile *f)
{
    std::free(f->header);
    std::free(f->buffer);
    f->header = nullptr;
    f->buffer = nullptr;
    f->headerCapacity = 0;
    f->bufferCapacity = 0;
}

// Tries to open an existing file first and creates one only in a create mode, when the layer
// reports that it was not opened. Buffers left from an earlier failed open are used again.
int openDirect(RwsFontFile *f, int mode)
{
    if (!f->header)
        f->header = static_cast<int16_t *>(std::calloc(RWS_BUFFER_WORDS, sizeof(int16_t)));
    if (!f->buffer)
        f->buffer = static_cast<int16_t *>(std::calloc(RWS_BUFFER_WORDS, sizeof(int16_t)));
    if (!f->header || !f->buffer) {
        freeBuffers(f);
        return RWB_NO_MEMORY;
    }
    f->headerCapacity = RWS_BUFFER_WORDS;
    f->bufferCapacity = RWS_BUFFER_WORDS;
    int16_t *h = f->header;
    // The mode constants are ordered: those up to RWS_READ_WRITE_CREATE open for writing, the ones
    // above it for reading.
    const int m = mode <= RWS_READ_WRITE_CREATE ? 1 : 4;
    int status = 0;
    zrfile_control(&m, &f->slot, f->name, h, &f->headerCapacity, &f->kind, &status);
    if (status == 0) {
        // Fills gaps in the header from word 60. If that word is below 1 it becomes 15000, and
        // empty words 59 and 61 then get 10000 and 7500, the same values a new file starts with.
        const int u = h[60] < 1 ? 15000 : h[60];
        h[60] = int16_t(u);
        if (h[59] == 0)
            h[59] = int16_t(2 * u / 3);
        if (h[61] == 0)
            h[61] = int16_t(u / 2);
    } else if (status == ZR_NOT_OPENED && (mode == RWS_READ_WRITE_CREATE || mode == RWS_READ_ONLY_CREATE)) {
        const int create = 2;
        status = 0;
        zrfile_control(&create, &f->slot, f->name, h, &f->headerCapacity, &f->kind, &status);
        if (status)
            return status;
        const char *base = f->name;
        // The first separator in this list that occurs in the name decides, so "d:x/roman.be" is
        // cut after the slash.
        for (char sep : {'/', '\\', ':'})
            if (const char *p = std::strrchr(f->name, sep)) {
                base = p + 1;
                break;
            }
        size_t n = std::strlen(base);
        if (const char *dot = std::strrchr(base, '.'))
            n = size_t(dot - base);
        // The font name is the file name without directory and extension, cut or padded to 10
        // characters: "fonts/roman.be" gives "roman" and five blanks.
        char font[11];
        std::memset(font, ' ', 10);
        std::memcpy(font, base, n < 10 ? n : 10);
        font[10] = '\0';
        zrfile_set_name(h, font, f->type);
        h[59] = 10000;
        h[60] = 15000;
        h[61] = 7500;
        h[62] = 3750;
    }
    if (status == 0)
        f->count = uint16_t(h[58]);
    return status;
}

// Follows the same open-then-create order as openDirect, but creates only if the file was not
// found.
int openChunked(RwsFontFile *f, int mode)
{
    int status = 0;
    uint32_t capacity = uint32_t(f->chunkedCapacity);
    qjfile_control(mode <= RWS_READ_WRITE_CREATE ? 1 : 4, &f->chunked, f->name, &capacity, &status);
    if (status == QJ_NOT_FOUND_FILE && (mode == RWS_READ_WRITE_CREATE || mode == RWS_READ_ONLY_CREATE)) {
        status = 0;
        // The capacity was passed by address to the first attempt, so it is set again.
        capacity = uint32_t(f->chunkedCapacity);
        qjfile_control(2, &f->chunked, f->name, &capacity, &status);
    }
    if (status) {
        // The pointer must be null after a failure, since the rest of the code takes a set pointer
        // for an open chunked file.
        f->chunked = nullptr;
        return status;
    }
    // The chunked layer does not use the slot itself. The marker makes it count as taken, so that
    // rws_find_slot does not hand it out again; rws_close clears it.
    zr_slot_set_marker(f->slot, reinterpret_cast<void *>(uintptr_t(1)));
    f->count = rws_get_character_count(f);
    return 0;
}

// Takes the words as plain bytes and strips blanks and zero bytes at both ends. The target needs
// chars + 1 bytes; a field of blanks gives an empty string.
void copyText(char *to, const int16_t *words, int chars)
{
    const char *s = reinterpret_cast<const char *>(words);
    int a = 0, b = chars;
    while (a < b && (s[a] == ' ' || s[a] == '\0'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\0'))
        --b;
    std::memcpy(to, s + a, size_t(b - a));
    to[b - a] = '\0';
}

// The counterpart of copyText: longer text is cut, shorter text is padded with blanks, and no
// terminator is stored.
void putText(int16_t *words, const char *from, int chars)
{
    char *s = reinterpret_cast<char *>(words);
    int n = 0;
    while (n < chars && from[n])
        ++n;
    std::memcpy(s, from, size_t(n));
    std::memset(s + n, ' ', size_t(chars - n));
}

// Defaults of a header that is missing.
void defaultHeader(int16_t *h)
{
    std::memset(h, 0, RWS_HEADER_WORDS * sizeof(int16_t));
    // Words 3 to 49 are the text fields: 12 characters of name from word 3, 80 of text from word 9
    // and the 2 of the type in word 49.
    std::memset(h + 3, ' ', (49 - 3 + 1) * 2);
    h[57] = 1;
    h[59] = 10000;
    h[60] = 15000;
    h[61] = 7500;
    h[62] = 3750;
    h[66] = 12;
}

// The point-index pair lists that a chunked file shares among its
// characters, entry by entry; the destination grows when it is shorter.
int copyPairLists(QjLists *dst, const QjLists *src)
{
    for (int k = 0; k < 2; ++k) {
        const QjPairList &s = src->list[k];
        QjPairList &d = dst->list[k];
        // A count larger than the capacity is not believed, and the list is then copied as empty.
        const int n = s.count <= (s.capacity > 0 ? s.capacity : 0) ? s.count : 0;
        if (n > 0 && (!s.first || !s.second))
            return RWB_BAD_DATA;
        if (d.capacity < n && qjlists_grow(&d, n))
            return RWB_NO_MEMORY;
        for (int i = 0; i < n; ++i) {
            d.first[i] = s.first[i];
            d.second[i] = s.second[i];
        }
        d.count = uint16_t(n);
    }
    return 0;
}

} // namespace

// Overwrites the handle without releasing anything, so it must not hold an open file or buffers.
// Slot 0 leaves the choice of a slot to rws_open.
void rws_init(RwsFontFile *f, int slot)
{
    if (!f)
        return;
    std::memset(f, 0, sizeof *f);
    f->kind = ' ';
    f->type[0] = f->type[1] = ' ';
    f->slot = slot;
}

RwsFontFile *rws_new(int slot)
{
    auto *f = static_cast<RwsFontFile *>(std::malloc(sizeof(RwsFontFile)));
    // Passes over a null pointer, so a failed allocation simply returns null.
    rws_init(f, slot);
    return f;
}

void rws_delete(RwsFontFile **f)
{
    if (!f || !*f)
        return;
    rws_close(*f);
    // rws_close returns early for a handle that is not open, yet a failed open may have left
    // buffers behind, so they are released here as well.
    freeBuffers(*f);
    std::free(*f);
    *f = nullptr;
}

// A request from 1 to ZR_SLOTS gets exactly that slot or 0. Request 0 gets the highest free slot,
// and other values get 0, which stands for no slot.
int rws_find_slot(int requested)
{
    if (requested >= 1 && requested <= ZR_SLOTS)
        return zr_slot_is_free(requested) ? requested : 0;
    if (requested != 0)
        return 0;
    for (int s = ZR_SLOTS; s >= 1; --s)
        if (zr_slot_is_free(s))
            return s;
    return 0;
}

// The name is stored before the layers are called because they take it from the handle. On failure
// it is removed again, so the handle counts as closed and can be used for another attempt.
int rws_open(RwsFontFile *f, const char *name, const char *type, int mode)
{
    if (!f)
        return RWB_NO_HANDLE;
    if (!name || mode < RWS_READ_WRITE || mode > RWS_READ_ONLY_CREATE || rws_is_open(f))
        return f->status = RWB_BAD_ARGUMENT;
    f->name = static_cast<char *>(std::malloc(std::strlen(name) + 1));
    if (!f->name)
        return f->status = RWB_NO_MEMORY;
    std::strcpy(f->name, name);
    const char *t = type;
    if (!t) {
        const char *dot = std::strrchr(name, '.');
        // Without a type the extension decides: "roman.zr" gives zr, while "roman" and "roman."
        // give be.
        t = dot && dot[1] ? dot + 1 : "be";
    }
    f->type[0] = t[0] ? t[0] : ' ';
    // The second letter is read only if the first exists, since an empty type ends at its first
    // character. Missing letters become blanks.
    f->type[1] = t[0] && t[1] ? t[1] : ' ';
    f->type[2] = '\0';
    int status = 0;
    const int slot = rws_find_slot(f->slot);
    if (!slot)
        status = RWB_NO_SLOT;
    else if (isDirectType(f) && std::strlen(name) > ZR_NAME_FIELD)
        status = RWB_BAD_ARGUMENT; // the layer would cut it and open another file
    else {
        f->slot = slot;
        if (isDirectType(f))
            status = openDirect(f, mode);
        else if (isChunkedType(f)) {
            // A capacity set by the caller is kept. rws_close resets it to 0, so after a close the
            // default applies again.
            if (!f->chunkedCapacity)
                f->chunkedCapacity = RWS_CHUNKED_CAPACITY;
            status = openChunked(f, mode);
        } else
            status = RWB_BAD_FILE_TYPE;
        // A requested slot is not remembered after a failure; the next open chooses for itself.
        if (status)
            f->slot = 0;
    }
    if (status) {
        std::free(f->name);
        f->name = nullptr;
        f->count = 0;
    }
    return f->status = status;
}

// Closing a handle that is not open is no error. Afterwards the handle can be opened again, with
// slot 0 and so with a free choice of slot.
int rws_close(RwsFontFile *f)
{
    if (!f)
        return RWB_NO_HANDLE;
    f->status = 0;
    if (!rws_is_open(f))
        return 0;
    if (f->chunked) {
        int status = 0;
        uint32_t capacity = 0;
        qjfile_control(6, &f->chunked, f->name, &capacity, &status);
        f->chunked = nullptr;
        f->chunkedCapacity = 0;
        // Takes back the marker set by openChunked and frees the slot for others.
        zr_slot_clear(f->slot);
    } else {
        const int m = 5;
        int status = 0;
        zrfile_control(&m, &f->slot, f->name, f->header, &f->headerCapacity, &f->kind, &status);
        freeBuffers(f);
    }
    f->slot = 0;
    std::free(f->name);
    f->name = nullptr;
    f->count = 0;
    return 0;
}

int rws_flush(RwsFontFile *f)
{
    if (!f)
        return RWB_NO_HANDLE;
    f->status = 0;
    if (!rws_is_open(f))
        return 0;
    int status = 0;
    if (f->chunked) {
        uint32_t capacity = uint32_t(f->chunkedCapacity);
        qjfile_control(3, &f->chunked, f->name, &capacity, &status);
    } else {
        int n = 0;
        entries(f, &n);
        // The count is taken from the character table itself, so that word 58 agrees with it when
        // the header goes to the file.
        f->header[58] = int16_t(n);
        const int m = 3;
        zrfile_control(&m, &f->slot, f->name, f->header, &f->headerCapacity, &f->kind, &status);
    }
    return f->status = status;
}

// With next set, the read is done in the layer's "next" mode and the number that comes back is
// stored in the record. The result is left in rec, including its status; on failure the number is
// -1 and the point count, width and lsb are 0.
int rws_read_character(RwsFontFile *f, RwbCharacter *rec, int number, int next)
{
    if (!f)
        return RWB_NO_HANDLE;
    if (!rec)
        return RWB_NO_RECORD;
    rec->status = 0;
    if (rwb_allocate(rec))
        return rwb_get_status(rec);
    float *h = rec->header;
    int format = 0, unit = 15000;
    int read = number;
    if (!rws_is_open(f)) {
        rec->status = RWB_NO_HANDLE;
    } else if (f->chunked) {
        // In next mode a negative start becomes 0, because as an unsigned number -1 would be
        // 4294967295.
        uint32_t n = next ? uint32_t(number < 0 ? 0 : number) : uint32_t(number);
        int status = 0;
        qjchar_io(next ? 2 : 1, f->chunked, &n, h, rec->contours, rec->contourCapacity, rec->types, rec->x, rec->y,
                  rec->pointCapacity, &status);
        rec->status = status;
        if (status == 0) {
            read = int(n);
            // The extra data isn't among the outputs of qjchar_io; it is taken from part 3 of the
            // file's read parts. extra_from_qj makes a native copy, which is freed once the record
            // has been given it.
            uint8_t *extra = nullptr;
            const QjRecordParts &parts = f->chunked->readParts;
            if (extra_from_qj(f->chunked, parts.part[3], parts.length[3], &extra) ||
                rwb_set_extra(rec, extra))
                rec->status = RWB_NO_MEMORY;
            extra_free(&extra);
        }
        // Uses the same pairing as rws_get_format: xq goes with the be format and qj with the zr
        // format.
        format = isType(f, "xq") ? RWB_FORMAT_BE : RWB_FORMAT_ZR;
        unit = rws_get_unit(f);
    } else {
        const char *mode = next ? "next" : "read";
        int status = 0;
        if (isType(f, "be") || isType(f, "qq")) {
            format = isType(f, "be") ? RWB_FORMAT_BE : RWB_FORMAT_QQ;
            // The point count comes back in its own word: the record's
            // capacity must stay what its arrays hold for the next read.
            int points = rec->pointCapacity;
            bechar_io(mode, &f->slot, &read, &f->kind, f->header, &f->headerCapacity, h, rec->contours,
                      &rec->contourCapacity, f->buffer, &f->bufferCapacity, rec->types, rec->x, rec->y, &points,
                      f->type, &rec->pointCapacity, &status);
        } else if (isType(f, "zr")) {
            format = RWB_FORMAT_ZR;
            int points = rec->pointCapacity;
            zrchar_io(mode, &f->slot, &read, &f->kind, f->type, f->header, &f->headerCapacity, h, rec->contours,
                      &rec->contourCapacity, f->buffer, &f->bufferCapacity, rec->types, rec->x, rec->y, &points,
                      &status);
        } else if (isType(f, "sc")) {
            // This type delivers bitmap runs and a table instead of points, so the record's bitmap
            // arrays are passed.
            format = RWB_FORMAT_BITMAP;
            scchar_io(mode, &f->slot, &read, &f->kind, f->header, &f->headerCapacity, h, rec->contours,
                      &rec->contourCapacity, f->buffer, &f->bufferCapacity, rec->bitmapRuns,
                      &rec->bitmapRunCapacity, rec->bitmapTable, &rec->bitmapTableCapacity, &status);
        } else
            status = RWB_BAD_FILE_TYPE;
        rec->status = status;
        unit = f->header[60];
    }
    rwb_set_format(rec, format);
    rec->number = rec->status ? -1 : read;
    const int points = int(h[RWB_H_POINT_COUNT]);
    // For a bitmap the header's count is compared with the room for runs, for the other formats
    // with the room for points.
    const int room = format == RWB_FORMAT_BITMAP ? rec->bitmapRunCapacity : rec->pointCapacity;
    // The count comes from the file and is checked before it enters the record, as later code uses
    // it to walk the arrays.
    if (rec->status || points < 0 || points > room) {
        if (rec->status == 0) {
            std::printf("[ERROR] rws_read_character() : character %ld of \"%s\" claims %d points, more than the "
                        "record holds.\n",
                        long(read), f->name, points);
            rec->status = RWB_BAD_DATA;
        }
        rec->pointCount = 0;
        rec->width = 0;
        rec->lsb = 0;
    } else {
        rec->pointCount = points;
        rec->width = h[RWB_H_WIDTH];
        rec->lsb = h[RWB_H_LSB];
    }
    rec->unit = unit;
    // Stands in when the handle has no header to ask.
    int w62 = 3750;
    if (f->chunked) {
        uint16_t qh[RWS_HEADER_WORDS] = {};
        qjfile_get_header(f->chunked, qh);
        w62 = int16_t(qh[62]);
    } else if (f->header)
        w62 = f->header[62];
    rec->height = unit;
    // With unit 15000, a top of 11000 and word 62 at 3750, this gives 250.
    rec->tsb = double(unit) - h[RWB_H_YMAX] - w62;
    return rec->status;
}

// A direct file takes the record's arrays as they are. For a chunked file the contours, points and
// extra data are first converted into the file's write parts, then the header is added and the
// character saved. The first step that fails stops the rest, and its status ends up in the record.
int rws_write_character(RwsFontFile *f, RwbCharacter *rec)
{
    if (!f)
        return RWB_NO_HANDLE;
    if (!rec)
        return RWB_NO_RECORD;
    rec->status = 0;
    if (rwb_allocate(rec))
        return rwb_get_status(rec);
    if (!rws_is_open(f))
        return rec->status = RWB_NO_HANDLE;
    float *h = rec->header;
    if (f->chunked) {
        // Must come first: the scale and the conversions below read the header.
        rwb_update_header(rec, 1, 1);
        if (rec->status)
            return rec->status;
        QjFontFile *q = f->chunked;
        if (q->openMode == 4)
            return rec->status = QJ_READ_ONLY;
        // The number becomes unsigned next, so a negative one has to be refused here.
        if (rec->number < 0)
            return rec->status = RWB_BAD_ARGUMENT;
        uint32_t number = uint32_t(rec->number);
        int scale = 1;
        // One scale is worked out from the header and used for both points and header, which keeps
        // the two consistent.
        zrtoqj_scale(h, &scale);
        uint32_t contours = 0, points = 0, extra = 0;
        int rc = zrtoqj_contours(rec->contours, &contours, q);
        if (rc == 0)
            rc = zrtoqj_points(h, scale, rec->x, rec->y, rec->types, &points, q);
        if (rc == 0 && extra_size(static_cast<const uint8_t *>(rec->extra)) > 0) {
            uint8_t *block = nullptr;
            rc = extra_to_qj(q, static_cast<const uint8_t *>(rec->extra), &block) ? RWB_NO_MEMORY : 0;
            // The size is read from the record's own block, since the converted one is in the
            // file's byte order.
            extra = extra_size(static_cast<const uint8_t *>(rec->extra));
            // Room is made in part 3 before the copy, and the length is set after it, so the part
            // does not claim bytes it lacks.
            if (rc == 0)
                rc = qj_parts_reserve(&q->writeParts, 3, extra);
            if (rc == 0) {
                std::memcpy(q->writeParts.part[3], block, extra);
                q->writeParts.length[3] = extra;
            }
            // Runs after a failure too, so the temporary block is released on either path.
            extra_free(&block);
        } else if (rc == 0)
            rc = zrtoqj_extra_size(&extra, q);
        // The header comes last because it records the total size, which needs the sizes of all
        // the other parts.
        if (rc == 0)
            rc = zrtoqj_header(h, scale, number, uint32_t(q->headerPartSize) + contours + points + extra, q);
        if (rc == 0)
            rc = SaveQJChar(q, 3, &number);
        return rec->status = rc;
    }
    rwb_update_header(rec, 1, isType(f, "sc") ? 0 : 1);
    if (rec->status)
        return rec->status;
    int number = rec->number, status = 0;
    if (isType(f, "be") || isType(f, "qq"))
        bechar_io("write", &f->slot, &number, &f->kind, f->header, &f->headerCapacity, h, rec->contours,
                  &rec->contourCapacity, f->buffer, &f->bufferCapacity, rec->types, rec->x, rec->y,
                  &rec->pointCapacity, f->type, &rec->pointCapacity, &status);
    else if (isType(f, "zr"))
        zrchar_io("write", &f->slot, &number, &f->kind, f->type, f->header, &f->headerCapacity, h, rec->contours,
                  &rec->contourCapacity, f->buffer, &f->bufferCapacity, rec->types, rec->x, rec->y,
                  &rec->pointCapacity, &status);
    else if (isType(f, "sc"))
        scchar_io("write", &f->slot, &number, &f->kind, f->header, &f->headerCapacity, h, rec->contours,
                  &rec->contourCapacity, f->buffer, &f->bufferCapacity, rec->bitmapRuns, &rec->bitmapRunCapacity,
                  rec->bitmapTable, &rec->bitmapTableCapacity, &status);
    else
        status = RWB_BAD_FILE_TYPE;
    return rec->status = status;
}

// Turns the record into an empty character of the file's format: no selection, extra data or
// points, and metrics based on the unit (15000 and 7500 for a unit of 15000). Each step runs only
// if the one before it succeeded. The file is not changed; rws_write_character has to store the
// record.
int rws_new_character(RwsFontFile *f, RwbCharacter *rec, int number)
{
    if (!rec)
        return RWB_NO_RECORD;
    const int unit = rws_get_unit(f);
    if (rwb_set_flags(rec, rws_get_format(f)) == 0 && rwb_set_selection(rec, nullptr, 0) == 0 &&
        rwb_set_extra(rec, nullptr) == 0 && rwb_set_points(rec, 0, nullptr, nullptr, nullptr) == 0 &&
        rwb_set_unit(rec, unit) == 0)
        rwb_set_metrics(rec, number, unit, unit / 2, 0, 0);
    return rwb_get_status(rec);
}

int rws_delete_character(RwsFontFile *f, int number)
{
    if (!f)
        return RWB_NO_HANDLE;
    if (!rws_is_open(f))
        return f->status = RWB_NO_HANDLE;
    // The layer calls want a full set of character arrays even for deleting, so a scratch record
    // supplies them.
    RwbCharacter *tmp = rwb_new();
    if (!tmp || rwb_allocate(tmp)) {
        rwb_delete(&tmp);
        return f->status = RWB_NO_MEMORY;
    }
    int status = 0;
    if (f->chunked) {
        uint32_t n = uint32_t(number);
        qjchar_io(6, f->chunked, &n, tmp->header, tmp->contours, tmp->contourCapacity, tmp->types, tmp->x, tmp->y,
                  tmp->pointCapacity, &status);
    } else {
        int n = number;
        // Deleting goes through this one call for the direct types, unlike reading and writing.
        zrchar_io("del", &f->slot, &n, &f->kind, f->type, f->header, &f->headerCapacity, tmp->header, tmp->contours,
                  &tmp->contourCapacity, f->buffer, &f->bufferCapacity, tmp->types, tmp->x, tmp->y,
                  &tmp->pointCapacity, &status);
    }
    rwb_delete(&tmp);
    return f->status = status;
}

// Removes the characters that keep does not name. Both lists are walked once side by side, so keep
// must be in ascending order. With characters 3, 5, 8 and keep 3, 8, the walk keeps 3, finds 8
// above 5 and deletes 5, then keeps 8.
int rws_delete_obsolete(RwsFontFile *f, const int *keep, int nkeep)
{
    if (!f)
        return RWB_NO_HANDLE;
    if ((!keep && nkeep != 0) || nkeep < 0)
        return f->status = RWB_BAD_ARGUMENT;
    int *list = nullptr, count = 0;
    // The numbers are copied out beforehand, so deleting does not disturb the walk.
    int status = rws_character_numbers(f, 1, &list, &count);
    // With no keep numbers, or a first one that isn't positive, j starts at the end and every
    // character is deleted.
    int j = nkeep > 0 && keep[0] > 0 ? 0 : nkeep;
    for (int i = 0; i < count && status == 0; ++i) {
        const int c = list[i];
        while (j < nkeep && keep[j] < c) {
            ++j;
            // A number of 0 or less ends the keep list early.
            if (j < nkeep && keep[j] <= 0)
                j = nkeep;
        }
        if (j >= nkeep || keep[j] > c) {
            status = rws_delete_character(f, c);
            std::printf("rws_delete_obsolete() : character %ld removed from font file \"%s\".\n", long(c), f->name);
        }
    }
    std::free(list);
    return f->status = status;
}

// Mode 0 reads header words into the outputs. Mode 1 writes the given values but leaves the type,
// date, word 58 and, for sc files, word 72 alone; from mode 2 on those are written too. Null
// arguments are skipped in both directions. The text outputs need 13, 81 and 3 characters.
int rws_header(RwsFontFile *f, int mode, int *number, char *name, char *text, char *type, int *created,
               int *date, int *w57, int *w58, int *w59, int *w60, int *w61, int *w62, int *w63, int *w64,
               double *w65, int *w66, int *w67, int *w68, int *w69, int *w70, int *w71, int *w72, int *w73,
               int *w74)
{
    int16_t lent[RWS_HEADER_WORDS];
    int16_t *h = nullptr;
    const bool chunked = isChunkedOpen(f);
    if (chunked) {
        // A chunked file has no header array in the handle, so the words are assembled in this
        // local one.
        std::memset(lent, 0, sizeof lent);
        if (mode == 0) {
            qjfile_get_header(f->chunked, reinterpret_cast<uint16_t *>(lent));
            lent[58] = int16_t(rws_get_character_count(f));
        }
        h = lent;
    } else if (f && f->name && f->header)
        h = f->header;
    const bool sc = isType(f, "sc");
    int *const extra[7] = {w68, w69, w70, w71, w72, w73, w74};
    if (mode == 0) {
        // Reading works without an open file, or without a handle: the outputs then get the
        // defaults.
        if (!h) {
            defaultHeader(lent);
            h = lent;
        }
        auto get = [&](int *to, int w) {
            if (to)
                *to = h[w];
        };
        get(number, 2);
        if (name)
            copyText(name, h + 3, 12);
        if (text)
            copyText(text, h + 9, 80);
        if (type)
            copyText(type, h + 49, 2);
        for (int i = 0; i < 3; ++i) {
            if (created)
                created[i] = h[50 + i];
            if (date)
                date[i] = h[53 + i];
        }
        int *const words[] = {w57, w58, w59, w60, w61, w62, w63, w64};
        for (int i = 0; i < 8; ++i)
            get(words[i], 57 + i);
        // Word 65 holds tenths, so a stored 125 is returned as 12.5.
        if (w65)
            *w65 = h[65] / 10.0;
        get(w66, 66);
        get(w67, 67);
        // Words 68 to 74 are used for sc files; for other types they read as 0 and are not
        // written.
        for (int i = 0; i < 7; ++i)
            if (extra[i])
                *extra[i] = sc ? h[68 + i] : 0;
        return f ? (f->status = 0) : 0;
    }
    if (!f)
        return RWB_NO_HANDLE;
    f->status = 0;
    if (!h)
        return 0;
    const bool all = mode >= 2;
    auto put = [&](const int *from, int w) {
        if (from)
            h[w] = int16_t(*from);
    };
    put(number, 2);
    if (name)
        putText(h + 3, name, 12);
    if (text)
        putText(h + 9, text, 80);
    if (type && all)
        putText(h + 49, type, 2);
    for (int i = 0; i < 3; ++i) {
        if (created)
            h[50 + i] = int16_t(created[i]);
        if (date && all)
            h[53 + i] = int16_t(date[i]);
    }
    put(w57, 57);
    if (all)
        put(w58, 58);
    int *const words[] = {w59, w60, w61, w62, w63, w64};
    for (int i = 0; i < 6; ++i)
        put(words[i], 59 + i);
    // Rounding rather than cutting matters here, as a product such as 0.3 * 10 may fall just short
    // of a whole number.
    if (w65)
        h[65] = int16_t(roundHalfAway(*w65 * 10.0));
    put(w66, 66);
    put(w67, 67);
    if (sc)
        for (int i = 0; i < 7; ++i)
            if (extra[i] && (all || i != 4))
                h[68 + i] = int16_t(*extra[i]);
    // The words set above are still in the local array and reach the file's header only through
    // this call.
    if (chunked)
        qjfile_set_header(reinterpret_cast<const uint16_t *>(lent), f->chunked);
    return 0;
}

// Reads all fields from src and writes them in mode 1, so dst keeps its own type, date and
// character count. A src that is null or not open supplies the defaults.
int rws_copy_header(RwsFontFile *dst, RwsFontFile *src)
{
    if (!dst)
        return RWB_NO_HANDLE;
    // The 17 integers are words 57 to 64 and 66 to 74; word 65 travels separately as the angle.
    int number, created[3], date[3], w[17];
    char name[13], text[81], type[3];
    double angle;
    rws_header(src, 0, &number, name, text, type, created, date, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6],
               &w[7], &angle, &w[8], &w[9], &w[10], &w[11], &w[12], &w[13], &w[14], &w[15], &w[16]);
    int status = rws_header(dst, 1, &number, name, text, type, created, date, &w[0], &w[1], &w[2], &w[3], &w[4],
                            &w[5], &w[6], &w[7], &angle, &w[8], &w[9], &w[10], &w[11], &w[12], &w[13], &w[14],
                            &w[15], &w[16]);
    // The pair lists lie outside the header words, so they are copied separately, and only when
    // both files are chunked and have lists.
    if (status == 0 && isChunkedOpen(dst) && isChunkedOpen(src) && dst->chunked->lists && src->chunked->lists)
        status = copyPairLists(dst->chunked->lists, src->chunked->lists);
    return dst->status = status;
}

int rws_get_character_count(RwsFontFile *f)
{
    if (!rws_is_open(f))
        return 0;
    if (f->chunked)
        return int(f->chunked->count);
    int n = 0;
    entries(f, &n);
    return n;
}

// Returns the position in the file's character table, or -1 if the number isn't there.
// rws_character_number goes the other way.
int rws_character_index(RwsFontFile *f, int number)
{
    if (!rws_is_open(f) || number <= 0)
        return -1;
    if (f->chunked) {
        QjCharLocation loc;
        return GetActQJChar(f->chunked, uint32_t(number), &loc) == 0 ? loc.index : -1;
    }
    int n = 0;
    const int16_t *e = entries(f, &n);
    if (number > 65534)
        return -1; // no stored form
    // Direct files store numbers above 32767 one higher: 32767 stays, 32768 becomes 32769 and
    // 40000 becomes 40001. The largest that fits into 16 bits this way is 65534.
    const uint16_t stored = uint16_t(number > 32767 ? number + 1 : number);
    for (int i = 0; i < n; ++i)
        if (uint16_t(e[3 * i]) == stored)
            return i;
    return -1;
}

int rws_character_number(RwsFontFile *f, int index)
{
    if (!rws_is_open(f) || index < 0)
        return -1;
    if (f->chunked) {
        QjFontFile *q = f->chunked;
        const QjChunk &dir = q->chunk[QJ_ZRDR];
        const uint32_t width = uint32_t(q->keyWidth == 4 ? 4 : 2);
        // An entry is a key of 2 or 4 bytes followed by 8 more bytes, so entry 10 with 2-byte keys
        // starts at byte 100. The product is formed in 64 bits so that a large index cannot wrap
        // round.
        const uint64_t at = uint64_t(index) * (width + 8);
        // The index must be within the count, and the whole key within the directory data.
        if (uint32_t(index) >= q->count || !dir.data || at + width > dir.length)
            return -1;
        const uint8_t *p = dir.data + at;
        return width == 4 ? int(qj_rd32(q, p)) : int(qj_rd16(q, p));
    }
    int n = 0;
    const int16_t *e = entries(f, &n);
    if (index >= n)
        return -1;
    const int stored = uint16_t(e[3 * index]);
    // Undoes the shift made in rws_character_index: 40001 gives 40000.
    return stored > 32767 ? stored - 1 : stored;
}

// Comparison for qsort: positive numbers ascending, then the others, which count as equal among
// themselves. This puts the -1 of an unreadable entry at the end.
int rws_compare_numbers(const void *a, const void *b)
{
    const int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
    if (x > 0 && y > 0)
        return x < y ? -1 : x > y;
    return x > 0 ? -1 : y > 0 ? 1 : 0;
}

// The caller receives the list and releases it with std::free, as rws_delete_obsolete does. A file
// without characters gives status 0 and a null list. Unsorted, the numbers stand in table order.
int rws_character_numbers(RwsFontFile *f, int sort, int **list, int *count)
{
    if (list)
        *list = nullptr;
    if (count)
        *count = 0;
    if (!list || !count)
        return RWB_BAD_ARGUMENT;
    const int n = rws_get_character_count(f);
    if (n <= 0)
        return 0;
    int *l = static_cast<int *>(zovmalloc(int(sizeof(int)) * n));
    if (!l)
        return RWB_NO_MEMORY;
    for (int i = 0; i < n; ++i)
        l[i] = rws_character_number(f, i);
    if (sort && n >= 2)
        std::qsort(l, size_t(n), sizeof(int), rws_compare_numbers);
    *list = l;
    *count = n;
    return 0;
}

// Falls back to 15000 without an open file, and for a chunked file whose word 60 isn't positive.
// In a direct file openDirect has already put a positive value there.
int rws_get_unit(RwsFontFile *f)
{
    if (isChunkedOpen(f)) {
        uint16_t h[RWS_HEADER_WORDS] = {};
        qjfile_get_header(f->chunked, h);
        return int16_t(h[60]) > 0 ? int16_t(h[60]) : 15000;
    }
    if (!f || !f->name || !f->header)
        return 15000;
    return f->header[60];
}

// Depends on the type letters alone, so it also works before opening once the type is set; an
// unknown type gives 0.
int rws_get_format(RwsFontFile *f)
{
    if (rws_is_be(f) || rws_is_xq(f))
        return RWB_FORMAT_BE;
    if (rws_is_zr(f) || rws_is_qj(f))
        return RWB_FORMAT_ZR;
    if (rws_is_qq(f))
        return RWB_FORMAT_QQ;
    return rws_is_sc(f) ? RWB_FORMAT_BITMAP : 0;
}

int rws_is_be(const RwsFontFile *f) { return isType(f, "be"); }
int rws_is_zr(const RwsFontFile *f) { return isType(f, "zr"); }
int rws_is_qq(const RwsFontFile *f) { return isType(f, "qq"); }
int rws_is_sc(const RwsFontFile *f) { return isType(f, "sc"); }
int rws_is_xq(const RwsFontFile *f) { return isType(f, "xq"); }
int rws_is_qj(const RwsFontFile *f) { return isType(f, "qj"); }

// The name exists only from rws_open to rws_close, so it serves as the open flag.
int rws_is_open(const RwsFontFile *f)
{
    return f && f->name ? 1 : 0;
}

const char *rws_get_filename(const RwsFontFile *f)
{
    return f ? f->name : nullptr;
}

int rws_get_status(const RwsFontFile *f)
{
    return f ? f->status : -1;
}

// Goes through rws_header in mode 0, so it gives 0 for types other than sc, and it resets the
// handle's status.
int rws_get_word72(RwsFontFile *f)
{
    if (!f)
        return 0;
    int w72 = 0;
    rws_header(f, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               &w72, nullptr, nullptr);
    return w72;
}

// Null for direct files and closed handles. The file stays with the handle and is gone after
// rws_close.
QjFontFile *rws_get_chunked_file(const RwsFontFile *f)
{
    return f && f->name ? f->chunked : nullptr;
}
