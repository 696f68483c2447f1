/*
 * Manages numbered slots of open font files, their fixed-size records and the character index in
 * the header. zrfile_control opens, creates, writes back and closes; opening detects the byte
 * order and decides between an image of the whole file and the header alone. zrfile_index works
 * only on the header in memory, so its changes reach the file with a mode 3 call. Rewrites run on
 * a copy between zr_begin_rewrite and zr_end_rewrite, which must be paired, and both change the
 * slot's stream. The slot table and scratch record are shared by all calls.
 */
#include "dafile.h"

#include "outfileio.h"

#include <cstring>

namespace {

struct Slot {
    FILE *stream = nullptr;
    // A slot with a marker counts as taken even when it has no stream.
    void *marker = nullptr;
    bool readOnly = false;
    // Kept because ending a rewrite renames the copy to this name and opens it again.
    char name[ZR_NAME_FIELD + 1] = {};
    FILE *saved = nullptr; // the file's own stream while a rewrite runs
    char temp[ZR_NAME_FIELD + 32] = {};
    // Renewed on open, create, close and clear, so a value remembered elsewhere shows whether the
    // slot still has the same file.
    unsigned serial = 0;
};

Slot g_slots[ZR_SLOTS];
// One counter for all slots, so two slots do not share a serial.
unsigned g_serial = 0;
// Holds the probe of record 1 and the partly used last record while writing back.
int16_t g_scratch[ZR_RECORD_WORDS];

constexpr int kTextFirst = 3; // words 3 to 49 hold text
constexpr int kTextLast = 49;
constexpr int kShortSection2 = 12;
constexpr int kLongSection2 = 19;

// Slots are counted from 1; any other number gives null, which each caller turns into its own
// failure answer.
Slot *slotAt(int slot)
{
    return slot >= 1 && slot <= ZR_SLOTS ? &g_slots[slot - 1] : nullptr;
}

int u16(int16_t w)
{
    return int(uint16_t(w));
}

// The unsigned form of a stored character number and back.
int unsignedNumber(int stored)
{
    // The offset is 65535, not 65536: 40000 is stored as -25535 and 65534 as -1. The number 65535
    // would be stored as 0 and be mistaken for character 0.
    return stored < 0 ? stored + 65535 : stored;
}
int storedNumber(int number)
{
    return number > 32767 ? number - 65535 : number;
}

// Applying it twice restores the words, which swapRecord and zr_write_record rely on.
void swapWords(int16_t *words, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint16_t w = uint16_t(words[i]);
        words[i] = int16_t(uint16_t((w >> 8) | (w << 8)));
    }
}

// Swaps count words of a record; the text of record 1 keeps the file's byte
// sequence.
void swapRecord(int16_t *words, int count, int record)
{
    swapWords(words, count);
    if (record == 1 && count > kTextFirst) {
        const int last = count - 1 < kTextLast ? count - 1 : kTextLast;
        // The second swap undoes the first for the text words. In a short read only the words
        // present are touched: with 10 words, those from 3 to 9.
        swapWords(words + kTextFirst, last - kTextFirst + 1);
    }
}

// Word of L4 from the fixed start of the header, or -1 when sections 1 to 3
// leave record 1 or are too short to hold what later words rely on.
int indexWord(const int16_t *h, int available)
{
    // At least 60 words, so that the fixed fields up to the character count in word 58 can be used
    // without a further check.
    if (available < 60 || h[1] != ZR_SECTION1)
        return -1;
    const int l2 = u16(h[1 + ZR_SECTION1]);
    // Each section's length word leads to the next one, so it is checked before it is followed.
    if (l2 < kShortSection2 || 1 + ZR_SECTION1 + l2 >= available)
        return -1;
    const int l3 = u16(h[1 + ZR_SECTION1 + l2]);
    const int at = 1 + ZR_SECTION1 + l2 + l3;
    // Two words behind L4 must be present too, since they hold the end position of the data.
    if (l3 < 1 || at + 2 >= available)
        return -1;
    return at;
}

// Word position counted from 1 at the start of the file, the same scale for the header and the
// runs.
int64_t position(int record, int word)
{
    return int64_t(record - 1) * ZR_RECORD_WORDS + word;
}

// A view of three header words, not a copy: writing through w changes the index itself. The number
// is returned in its stored, signed form.
struct Entry {
    int16_t *w;
    int number() const { return w[0]; }
    int record() const { return u16(w[1]); }
    int word() const { return u16(w[2]); }
    int64_t at() const { return position(record(), word()); }
};

Entry entry(int16_t *h, const ZrLayout &lay, int k)
{
    // The entries follow L4 and the two end words, three words each: entry 2 starts nine words
    // behind L4.
    return Entry{h + lay.index + 3 + 3 * k};
}

bool lowerOrUpperIs(const char *text, const char *upper)
{
    const size_t n = strlen(upper);
    bool up = true, low = true;
    for (size_t i = 0; i < n; ++i) {
        up = up && text[i] == upper[i];
        // Digits have no lower case, so "g1" and "G1" both match "G1". The text needs as many
        // readable characters as upper has.
        const char lower = upper[i] >= 'A' && upper[i] <= 'Z' ? char(upper[i] - 'A' + 'a') : upper[i];
        low = low && text[i] == lower;
    }
    return up || low;
}

// Accepts null as an empty name, limits the length to the slot's field and drops trailing blanks,
// so a blank-padded name works as a path.
void cutName(const char *name, char *out)
{
    int n = 0;
    while (name && n < ZR_NAME_FIELD && name[n] != '\0') {
        out[n] = name[n];
        ++n;
    }
    while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\0'))
        --n;
    out[n] = '\0';
}

// The end position and index entries of a header just read lie where the
// image and the record words allow.
bool positionsSound(int16_t *h, const ZrLayout &lay)
{
    const int endRecord = u16(h[lay.index + 1]);
    const int endWord = u16(h[lay.index + 2]);
    if (endRecord < 1 || endWord < 1 || endWord > ZR_RECORD_WORDS)
        return false;
    for (int k = 0; k < lay.count; ++k) {
        const Entry e = entry(h, lay, k);
        // Every run must start behind the header and no later than the end of the data. An index
        // without entries is judged by its end position alone.
        if (e.record() < 1 || e.word() < 1 || e.word() > ZR_RECORD_WORDS
            || e.at() <= lay.total || e.at() > position(endRecord, endWord))
            return false;
    }
    return true;
}

int openFile(int mode, Slot *s, const char *path, int16_t *h, int capacity, char *kind)
{
    if (!outfile_exists(path))
        return ZR_NOT_OPENED;
    // Checked apart from existence, so the caller can tell a missing file from one that may not be
    // opened this way.
    if (!outfile_readable(path) || (mode == 1 && !outfile_writable(path)))
        return ZR_NOT_ACCESSIBLE;
    FILE *f = outfile_open(path, mode == 4 ? "rb" : "r+b");
    if (!f)
        return ZR_NOT_OPENED;
    // The slot owns the stream from here on, even when a later check fails; a mode 5 call then
    // closes it.
    s->stream = f;
    s->readOnly = mode == 4;
    strcpy(s->name, path);

    int st = 0;
    const int one = 1, whole = ZR_RECORD_WORDS;
    // Read without swapping, because the byte order is known only after looking at word 1.
    zr_read_record(f, &one, &whole, h, "s", &st);
    if (st != 0)
        return ZR_READ_FAILED;
    // Word 1 holds the fixed length of section 1, so its swapped value shows a file of the other
    // byte order.
    const bool swapped = h[1] == ZR_SECTION1_SWAPPED;
    if (swapped)
        swapRecord(h, ZR_RECORD_WORDS, 1);
    const int at = indexWord(h, ZR_RECORD_WORDS);
    if (at < 0)
        return ZR_READ_FAILED;
    const int total = u16(h[0]);
    const int endRecord = u16(h[at + 1]);
    const int endWord = u16(h[at + 2]);
    if (endRecord < 1 || endWord < 1 || endWord > ZR_RECORD_WORDS)
        return ZR_READ_FAILED;

    int image;
    // The whole file is loaded only if all its records take fewer words than the buffer has and
    // the caller did not ask for block access by 'B' or 'b'.
    if (int64_t(ZR_RECORD_WORDS) * endRecord < capacity && *kind != 'B' && *kind != 'b') {
        *kind = swapped ? 'S' : 's';
        image = int(position(endRecord, endWord));
        // The data cannot end inside the header.
        if (image < total)
            return ZR_READ_FAILED;
    } else {
        *kind = swapped ? 'B' : 'b';
        // Block access loads the header only; runs are read from the file when needed.
        image = total;
        if (capacity < total)
            return ZR_TOO_SMALL;
    }
    // Rounds up: one word more than a full record needs a second record.
    const int last = (image + ZR_RECORD_WORDS - 1) / ZR_RECORD_WORDS;
    for (int r = 2; r <= last; ++r) {
        // The last record is read only up to the end of the image, which keeps the read inside the
        // buffer.
        const int count = r < last ? ZR_RECORD_WORDS : image - (r - 1) * ZR_RECORD_WORDS;
        zr_read_record(f, &r, &count, h + (r - 1) * ZR_RECORD_WORDS, kind, &st);
        if (st != 0)
            return ZR_READ_FAILED;
    }
    ZrLayout lay;
    if (!zr_header_layout(h, image < capacity ? image : capacity, &lay) || !positionsSound(h, lay))
        return ZR_READ_FAILED;
    return ZR_OK;
}

// Writes record r of the image in the buffer to the slot's stream.
int writeImageRecord(FILE *f, int r, int last, int image, int16_t *h, const char *kind)
{
    int st = 0;
    int16_t *words = h + (r - 1) * ZR_RECORD_WORDS;
    // Words of the image from this record on. Fewer than a record means the rest must be filled,
    // because records are written whole.
    const int used = image - (r - 1) * ZR_RECORD_WORDS;
    if (r == last && used < ZR_RECORD_WORDS) {
        if (zr_whole_file(*kind)) {
            memset(g_scratch, 0, sizeof g_scratch);
        } else {
            // The character data behind a partly covered header record
            // survive.
            const int whole = ZR_RECORD_WORDS;
            zr_read_record(f, &r, &whole, g_scratch, kind, &st);
            if (st != 0)
                return ZR_READ_FAILED;
        }
        // The image words replace the front of the scratch record, leaving the zeros or the old
        // file words behind them.
        memcpy(g_scratch, words, size_t(used) * sizeof(int16_t));
        words = g_scratch;
    }
    zr_write_record(f, &r, words, kind, &st);
    return st == 0 ? ZR_OK : ZR_WRITE_FAILED;
}

int writeBack(Slot *s, int slot, int16_t *h, int capacity, const char *kind)
{
    if (!s->stream || s->readOnly)
        return ZR_WRITE_FAILED;
    ZrLayout lay;
    if (!zr_header_layout(h, capacity, &lay))
        return ZR_READ_FAILED;
    int day, month, year;
    zr_today(&day, &month, &year);
    // Words 53 to 55 take the date of this write and word 58 the number of entries, in the
    // caller's header as well as in the file.
    h[53] = int16_t(day);
    h[54] = int16_t(month);
    h[55] = int16_t(year);
    h[58] = int16_t(lay.count);

    const int endRecord = u16(h[lay.index + 1]);
    const int endWord = u16(h[lay.index + 2]);
    int image = lay.total;
    if (zr_whole_file(*kind)) {
        const int64_t end = position(endRecord, endWord);
        // The end may equal the header length, as with no data behind it, but must not lie inside
        // the header or beyond the buffer.
        if (endRecord < 1 || end < lay.total || end > capacity)
            return ZR_TOO_SMALL;
        image = int(end);
    }
    const int last = (image + ZR_RECORD_WORDS - 1) / ZR_RECORD_WORDS;

    // A file without a first record is one this write back creates.
    int st = 0;
    const int one = 1, whole = ZR_RECORD_WORDS;
    zr_read_record(s->stream, &one, &whole, g_scratch, kind, &st);
    const bool created = st != 0;
    // The records go to a copy of the file, which replaces it only when all
    // were written: they can go in order.
    if (zr_begin_rewrite(slot) != ZR_OK)
        return ZR_WRITE_FAILED;
    int result = ZR_OK;
    // The stream is taken from the slot here because zr_begin_rewrite has just put the copy there.
    for (int r = 1; r <= last && result == ZR_OK; ++r)
        result = writeImageRecord(s->stream, r, last, image, h, kind);
    // Called after a failure too, so that the copy is discarded and the original stream comes
    // back.
    const int ended = zr_end_rewrite(slot, result == ZR_OK);
    if (result == ZR_OK)
        result = ended;
    // Only a file that had no first record is given up, and its slot is emptied with it.
    if (result == ZR_WRITE_FAILED && created) {
        outfile_close(s->stream);
        zr_slot_clear(slot);
    }
    return result;
}

} // namespace

bool zr_header_layout(const int16_t *header, int available, ZrLayout *layout)
{
    if (!header || available < 2)
        return false;
    const int total = u16(header[0]);
    // The stored length limits every later read, so it is compared with the buffer first.
    if (total > available)
        return false;
    const int at = indexWord(header, total);
    if (at < 0)
        return false;
    const int l4 = u16(header[at]);
    // L4 counts itself, the two end words and three words an entry, and its section must close the
    // header exactly. With L4 at word 69 and a value of 6 there is one entry, and the header is 75
    // words long.
    if (l4 < 3 || (l4 - 3) % 3 != 0 || at + l4 != total)
        return false;
    layout->total = total;
    layout->section2 = u16(header[1 + ZR_SECTION1]);
    layout->index = at;
    layout->count = (l4 - 3) / 3;
    return true;
}

int zrfile_control(const int *mode, const int *slot, const char *name, int16_t *header,
                   const int *capacity, char *kind, int *status)
{
    char path[ZR_NAME_FIELD + 1];
    cutName(name, path);
    Slot *s = slotAt(*slot);
    if (!s) {
        *status = ZR_BAD_SLOT;
        return *status;
    }
    // Demanded in every mode, because opening reads a full first record into the header before its
    // length is known.
    if (*capacity < ZR_RECORD_WORDS) {
        *status = ZR_TOO_SMALL;
        return *status;
    }
    *status = ZR_OK;
    // Mode 3 is left out: writing back keeps the same file in the slot.
    if (*mode == 1 || *mode == 2 || *mode == 4 || *mode == 5)
        s->serial = ++g_serial;
    switch (*mode) {
    case 1:
    case 4:
        *status = openFile(*mode, s, path, header, *capacity, kind);
        break;
    case 2: {
        // Empties an existing file of that name. The file gets its first record only with a mode 3
        // call, for which zrfile_set_name can prepare the header.
        FILE *f = outfile_open(path, "w+b");
        if (!f) {
            *status = ZR_BAD_SLOT;
            break;
        }
        s->stream = f;
        s->readOnly = false;
        strcpy(s->name, path);
        *kind = 's';
        break;
    }
    case 3:
        *status = writeBack(s, *slot, header, *capacity, kind);
        break;
    case 5:
        // The stream is forgotten with the close so that a second close of
        // the same slot does nothing.
        if (s->stream)
            outfile_close(s->stream);
        s->stream = nullptr;
        break;
    // Other modes do nothing and report success.
    default:
        break;
    }
    return *status;
}

int zrfile_set_name(int16_t *header, const char *name, const char *type)
{
    // Takes at most two letters and does not read past the end of a shorter type.
    char t[3] = {type[0], type[0] ? type[1] : '\0', '\0'};
    static const char *const longTypes[] = {"SC", "BI", "SN", "GS", "G1", "G2", "G3",
                                            "G4", "G5", "VC", "VS", "V1", "VE"};
    int l2 = kShortSection2;
    for (const char *lt : longTypes)
        if (lowerOrUpperIs(t, lt))
            l2 = kLongSection2;
    // For the short section 2 of 12 words, the last word set below is header[71], so the header is
    // 72 words long.
    const int total = ZR_SECTION1 + l2 + 5;
    memset(header, 0, size_t(total) * sizeof(int16_t));
    header[0] = int16_t(total);
    header[1] = ZR_SECTION1;

    char joined[16];
    int n = 0;
    // Leaves out blanks and stops at 14 characters: "AB CD" with type "zr" gives "ABCD.zr", padded
    // with blanks afterwards.
    auto add = [&](char c) {
        if (c != ' ' && c != '\0' && n < 14)
            joined[n++] = c;
    };
    for (int i = 0; i < 10 && name[i]; ++i)
        add(name[i]);
    add('.');
    for (int i = 0; i < 2; ++i)
        add(t[i] ? t[i] : ' ');
    while (n < 14)
        joined[n++] = ' ';
    char *text = reinterpret_cast<char *>(header + kTextFirst);
    memset(text, ' ', size_t(kTextLast - kTextFirst + 1) * 2);
    memcpy(text, joined, 14);
    char *typeWord = reinterpret_cast<char *>(header + kTextLast);
    typeWord[0] = t[0] ? t[0] : ' ';
    typeWord[1] = t[1] ? t[1] : ' ';

    int day, month, year;
    zr_today(&day, &month, &year);
    const int16_t date[3] = {int16_t(day), int16_t(month), int16_t(year)};
    memcpy(header + 50, date, sizeof date);
    // Both dates start equal; writeBack later renews only this second one.
    memcpy(header + 53, date, sizeof date);

    header[56] = int16_t(l2);
    header[57] = 1;
    header[56 + l2] = 1;
    // An L4 of 3 is an index without entries: the length word itself and the end position.
    header[57 + l2] = 3;
    header[58 + l2] = 1;
    header[59 + l2] = ZR_NEW_END_WORD;
    return ZR_OK;
}

// Works on the header alone; entries are in no required order, so each search scans them all.
// Modes 1, 2, 5, 9 and 10 search, 3 sets or adds, 4 and 7 set and get the end, 6 deletes, 8 shifts
// and 11 proposes a number.
int zrfile_index(const int *mode, int *number, int *record, int *word, int16_t *header,
                 const int *delta, int *status)
{
    ZrLayout lay;
    // The size of the buffer is not known here, so only the header's own consistency is checked.
    // Before adding an entry the caller must have three free words behind the header.
    if (!zr_header_layout(header, 65535, &lay)) {
        *status = ZR_READ_FAILED;
        return *status;
    }
    *status = ZR_OK;
    const int n = lay.count;
    const int stored = storedNumber(*number);
    int16_t *end = header + lay.index + 1;
    const int m = *mode;
    // Modes that set, shift or number still work on an empty index.
    if (n == 0 && (m == 1 || m == 2 || m == 5 || m == 6 || m == 9 || m == 10)) {
        *status = ZR_NOT_FOUND;
        return *status;
    }
    int found = -1;
    auto find = [&] {
        // With equal numbers the first entry counts.
        for (int k = 0; k < n; ++k)
            if (entry(header, lay, k).number() == stored)
                return k;
        return -1;
    };
    auto give = [&](int k) {
        const Entry e = entry(header, lay, k);
        *number = e.number();
        *record = e.record();
        *word = e.word();
    };
    switch (m) {
    case 1:
        found = find();
        if (found >= 0) {
            const Entry e = entry(header, lay, found);
            *record = e.record();
            *word = e.word();
        }
        break;
    case 2:
    case 10: {
        // Both directions compare unsigned numbers; the start value -33000
        // lies below every one.
        const int from = stored >= -32767 && stored <= -1 ? stored + 65535 : stored;
        int best = 0;
        for (int k = 0; k < n; ++k) {
            const int v = unsignedNumber(entry(header, lay, k).number());
            const bool qualifies = m == 2 ? v > from : v < from;
            // Keeps the closest number so far in the wanted direction. With 5, 9 and 40000 in the
            // index, mode 2 from 9 gives 40000 and mode 10 gives 5.
            if (qualifies && (found < 0 || (m == 2 ? v <= best : v >= best))) {
                found = k;
                best = v;
            }
        }
        if (found >= 0)
            give(found);
        break;
    }
    case 3:
        found = find();
        if (found >= 0) {
            Entry e = entry(header, lay, found);
            e.w[1] = int16_t(*record);
            e.w[2] = int16_t(*word);
        } else if (lay.total + 3 >= 65536 || u16(header[lay.index]) + 3 >= 65536) {
            *status = ZR_TOO_SMALL;
            return *status;
        } else {
            // The new entry goes right behind the last one, where the header used to end.
            int16_t *w = header + lay.total;
            w[0] = int16_t(stored);
            w[1] = int16_t(*record);
            w[2] = int16_t(*word);
            // Count, L4 and total length must change together; zr_header_layout refuses a header
            // in which L4 and the total disagree.
            header[58] = int16_t(header[58] + 1);
            header[lay.index] = int16_t(u16(header[lay.index]) + 3);
            header[0] = int16_t(lay.total + 3);
            // Marks the added entry as found, so the common exit does not report it missing.
            found = n;
        }
        break;
    case 4:
        end[0] = int16_t(*record);
        end[1] = int16_t(*word);
        return *status;
    case 5:
    case 9: {
        // For mode 5 the limit lies below every position, so the run nearest the start of the file
        // wins; mode 9 takes the nearest one behind the given place.
        const int64_t after = m == 9 ? position(*record, *word) : -1;
        for (int k = 0; k < n; ++k) {
            const int64_t at = entry(header, lay, k).at();
            if (at > after && (found < 0 || at < entry(header, lay, found).at()))
                found = k;
        }
        if (found >= 0)
            give(found);
        break;
    }
    case 6: {
        found = find();
        if (found < 0)
            break;
        const Entry gone = entry(header, lay, found);
        bool lastInFile = true;
        for (int k = 0; k < n; ++k)
            if (k != found && entry(header, lay, k).at() > gone.at())
                lastInFile = false;
        // Removing the last run in the file gives its words back by moving the end before it. Any
        // other run leaves a hole and the end stays.
        if (lastInFile) {
            int r = gone.record(), w = gone.word() - 1;
            // A run at word 1 is preceded by the last word of the record before.
            if (w == 0) {
                --r;
                w = ZR_RECORD_WORDS;
            }
            end[0] = int16_t(r);
            end[1] = int16_t(w);
        }
        // Closes the gap in the index: deleting entry 1 of 5 moves the three entries after it
        // down.
        memmove(gone.w, gone.w + 3, size_t(n - 1 - found) * 3 * sizeof(int16_t));
        memset(header + lay.total - 3, 0, 3 * sizeof(int16_t));
        header[58] = int16_t(header[58] - 1);
        header[lay.index] = int16_t(u16(header[lay.index]) - 3);
        header[0] = int16_t(lay.total - 3);
        return *status;
    }
    case 7:
        *record = u16(end[0]);
        *word = u16(end[1]);
        return *status;
    case 8: {
        // Computes the shifted place and tells whether its record number still fits a word; it
        // stores the result only when asked.
        auto moved = [&](int16_t *w, bool apply) {
            const int64_t at = position(u16(w[0]), u16(w[1])) + *delta;
            const int64_t r = (at - 1) / ZR_RECORD_WORDS + 1;
            if (apply) {
                w[0] = int16_t(r);
                w[1] = int16_t((at - 1) % ZR_RECORD_WORDS + 1);
            }
            return r <= 65535;
        };
        // First pass without storing, so a shift that does not fit leaves the whole index as it
        // was.
        bool fits = moved(end, false);
        for (int k = 0; k < n; ++k)
            fits = fits && moved(entry(header, lay, k).w + 1, false);
        if (!fits) {
            *status = ZR_TOO_SMALL;
            return *status;
        }
        moved(end, true);
        for (int k = 0; k < n; ++k)
            moved(entry(header, lay, k).w + 1, true);
        return *status;
    }
    case 11: {
        // Starts from the caller's number, which therefore acts as a lower bound: 500 with a
        // highest entry of 200 gives 501.
        int greatest = *number;
        for (int k = 0; k < n; ++k) {
            const int v = unsignedNumber(entry(header, lay, k).number());
            if (v > greatest)
                greatest = v;
        }
        // 65534 is the highest number given out, because 65535 would share the stored form of 0.
        if (greatest + 1 >= 65535) {
            *status = ZR_TOO_SMALL;
            return *status;
        }
        *number = greatest + 1;
        return *status;
    }
    default:
        return *status;
    }
    if (found < 0)
        *status = ZR_NOT_FOUND;
    // Turns a stored number into its unsigned form for the caller: -25535 becomes 40000. The start
    // value -33000 is outside the range and stays.
    if (*number >= -32767 && *number < 0)
        *number += 65535;
    return *status;
}

int zr_read_record(FILE *stream, const int *record, const int *count, int16_t *buffer,
                   const char *kind, int *status)
{
    *status = 1;
    // A count below a full record is allowed and reads only the front of the record.
    if (!stream || *record < 1 || *count < 0 || *count > ZR_RECORD_WORDS)
        return *status;
    if (outfile_seek(stream, int64_t(*record - 1) * ZR_RECORD_WORDS * 2, SEEK_SET) != 0)
        return *status;
    // A short read counts as a failure, though part of the buffer may already be overwritten.
    if (outfile_read(buffer, sizeof(int16_t), size_t(*count), stream) != size_t(*count))
        return *status;
    if (zr_swapped(*kind))
        swapRecord(buffer, *count, *record);
    *status = 0;
    return *status;
}

// Always writes a full record, so the buffer must hold ZR_RECORD_WORDS words even if fewer matter.
int zr_write_record(FILE *stream, const int *record, int16_t *buffer, const char *kind,
                    int *status)
{
    *status = 1;
    if (!stream || *record < 1)
        return *status;
    const bool swap = zr_swapped(*kind);
    if (swap)
        swapRecord(buffer, ZR_RECORD_WORDS, *record);
    const bool ok = outfile_seek(stream, int64_t(*record - 1) * ZR_RECORD_WORDS * 2, SEEK_SET) == 0
        && outfile_write(buffer, sizeof(int16_t), ZR_RECORD_WORDS, stream) == ZR_RECORD_WORDS;
    // The buffer was swapped in place for the write; it is swapped back even after a failure, so
    // the caller keeps its own byte order.
    if (swap)
        swapRecord(buffer, ZR_RECORD_WORDS, *record);
    *status = ok ? 0 : 1;
    return *status;
}

int zr_swap_words(const int *count, int16_t *words)
{
    // Swaps every word given, without the exception swapRecord makes for text.
    if (*count > 0)
        swapWords(words, *count);
    return 0;
}

int zr_today(int *day, int *month, int *year)
{
    // Without a date from the system the first day of 1900 is used, so callers get a complete date
    // either way.
    if (!outfile_today(day, month, year)) {
        *day = 1;
        *month = 1;
        *year = 1900;
    }
    return 0;
}

// The answer changes when a rewrite begins or ends, so callers must ask again instead of keeping
// the pointer.
FILE *zr_slot_stream(int slot)
{
    Slot *s = slotAt(slot);
    return s ? s->stream : nullptr;
}

bool zr_slot_is_free(int slot)
{
    Slot *s = slotAt(slot);
    return s && !s->stream && !s->marker;
}

void zr_slot_set_marker(int slot, void *marker)
{
    if (Slot *s = slotAt(slot))
        s->marker = marker;
}

void *zr_slot_marker(int slot)
{
    Slot *s = slotAt(slot);
    return s ? s->marker : nullptr;
}

void zr_slot_clear(int slot)
{
    if (Slot *s = slotAt(slot)) {
        *s = Slot();
        s->serial = ++g_serial;
    }
}

unsigned zr_slot_serial(int slot)
{
    Slot *s = slotAt(slot);
    return s ? s->serial : 0;
}

int zr_begin_rewrite(int slot)
{
    Slot *s = slotAt(slot);
    // A second rewrite cannot start while one is running, as the saved stream would be lost.
    if (!s || !s->stream || s->saved || s->readOnly)
        return ZR_WRITE_FAILED;
    // The copy lies next to the file, so that the final rename only has to replace a name in the
    // same place.
    FILE *copy = outfile_create_beside(s->name, s->temp, sizeof s->temp);
    if (!copy)
        return ZR_WRITE_FAILED;
    // The copy must hold every byte of the file, whatever a short read says.
    bool ok = outfile_seek(s->stream, 0, SEEK_END) == 0;
    const int64_t size = ok ? outfile_tell(s->stream) : -1;
    ok = size >= 0 && outfile_seek(s->stream, 0, SEEK_SET) == 0;
    char piece[4096];
    for (int64_t done = 0; ok && done < size;) {
        const size_t want = size - done < int64_t(sizeof piece) ? size_t(size - done) : sizeof piece;
        ok = outfile_read(piece, 1, want, s->stream) == want
            && outfile_write(piece, 1, want, copy) == want;
        done += int64_t(want);
    }
    if (!ok) {
        outfile_close(copy);
        outfile_remove(s->temp);
        return ZR_WRITE_FAILED;
    }
    // From here on, reads and writes through the slot go to the copy, while the original stays
    // untouched.
    s->saved = s->stream;
    s->stream = copy;
    return ZR_OK;
}

int zr_end_rewrite(int slot, bool ok)
{
    Slot *s = slotAt(slot);
    if (!s || !s->saved)
        return ZR_WRITE_FAILED;
    FILE *copy = s->stream;
    // The copy must be flushed and closed without error before it may take the file's name;
    // otherwise incomplete data could replace the original.
    ok = ok && outfile_flush(copy) == 0;
    ok = outfile_close(copy) == 0 && ok;
    ok = ok && outfile_rename(s->temp, s->name) == 0;
    if (!ok) {
        outfile_remove(s->temp);
        // After a failure the slot goes on with the original file.
        s->stream = s->saved;
        s->saved = nullptr;
        return ZR_WRITE_FAILED;
    }
    outfile_close(s->saved);
    s->saved = nullptr;
    // The saved stream belonged to the replaced file, so the slot needs a new one on the file that
    // now has the name.
    s->stream = outfile_open(s->name, "r+b");
    return s->stream ? ZR_OK : ZR_WRITE_FAILED;
}
