/*
 * Reads and writes character runs by a mode word. zrrecord_io looks a number up in the index of
 * the caller's header, then readPath unpacks its run into h, a and b, or writePath appends a new
 * run behind the last data and points the index entry at it. A whole-file kind keeps the runs in
 * the caller's buffer behind the header; a block kind keeps them in the file and uses that space
 * as a work area. Index changes stay in the caller's header until mode 3 of zrfile_control writes
 * it. The static buffers are shared by every slot, so calls must not overlap.
 */
#include "dachar.h"

#include "dafile.h"
#include "kernelservices_k22b.h"
#include "outfileio.h"
#include "rwbcontours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Which run the block-access work area behind the header holds: it may
// stand in for the stored run only while it is known to equal it.
struct WorkArea {
    bool valid = false;
    // Compared with the slot's current serial, so a run remembered before the slot was closed or
    // reopened no longer matches.
    unsigned serial = 0;
    int slot = 0;
    int number = 0;
    int record = 0;
    int word = 0;
};
WorkArea g_work;
int16_t g_record[ZR_RECORD_WORDS];
// Needed only when the two length words of a run fall into different records.
int16_t g_next[ZR_RECORD_WORDS];

// Record and word numbers are stored unsigned in signed words: a stored -1 stands for 65535.
int u16(int16_t w)
{
    return int(uint16_t(w));
}

// Positions count from 1 through all records, so the matching buffer index is one less: record 1,
// word 1 is position 1 and lies at header[0].
int64_t absolute(int record, int word)
{
    return int64_t(record - 1) * ZR_RECORD_WORDS + word;
}

// Inverse of absolute. Taking 1 off first keeps the last word of a record in that record instead
// of giving word 0 of the next.
void toPosition(int64_t at, int *record, int *word)
{
    *record = int((at - 1) / ZR_RECORD_WORDS + 1);
    *word = int((at - 1) % ZR_RECORD_WORDS + 1);
}

// Modes used here: 1 find, 2 next number, 3 set or add an entry, 4 set the end, 5 first run in the
// file, 6 delete, 8 shift all positions, 9 next run in the file, 10 previous number, 11 new
// highest number.
int index(int mode, int *number, int *record, int *word, int16_t *header, int delta = 0)
{
    int st = 0;
    zrfile_index(&mode, number, record, word, header, &delta, &st);
    return st;
}

struct RunShape {
    int headerWords; // P1 + P2 + 2
    // Words of A and, in lb, of B; both counts include the two length words each part starts with.
    int la;
    int lb;
};

// The parts of a run of length words held at run, checked against each
// other and against the caller's header.
bool runShape(const int16_t *run, int64_t length, RunShape *shape)
{
    // Each length is checked before it is used to reach the next one, so a damaged run is refused
    // before anything behind it is read.
    if (length < ZR_PART1 + 1)
        return false;
    const int p1 = run[2];
    if (p1 < ZR_PART1 || p1 + 3 > length)
        return false;
    // The second part length follows the first part directly. With P1 = 3 it is run[5], and with
    // P2 = 12 the header takes 3 + 12 + 2 = 17 words.
    const int p2 = run[p1 + 2];
    const int hw = p1 + p2 + 2;
    if (p2 < ZR_PART2 || hw > ZR_HEADER_FLOATS || hw + 2 > length)
        return false;
    const int la = rwbJoinWords(run + hw);
    if (la < 2 || hw + la + 2 > length)
        return false;
    const int lb = rwbJoinWords(run + hw + la);
    // The parts must fill the run exactly: 17 header words, 10 of A and 20 of B need a stored
    // length of 47.
    if (lb < 2 || int64_t(hw) + la + lb != length)
        return false;
    *shape = RunShape{hw, la, lb};
    return true;
}

// Tells by the type letters in header word 49 whether unchanged may ignore run words 4 and 6. Both
// letters must have the same case.
bool blankKind(const int16_t *header)
{
    const char *t = reinterpret_cast<const char *>(header + 49);
    return (t[0] == 'z' && t[1] == 'r') || (t[0] == 'Z' && t[1] == 'R')
        || (t[0] == 's' && t[1] == 'c') || (t[0] == 'S' && t[1] == 'C');
}

// The arguments of one zrrecord_io call with what is derived from them. The kind points to the
// caller's character, so a change to block access reaches the caller. The layout is a snapshot of
// the header, and the stream must be fetched again after anything that rewrites the file.
struct Call {
    int slot;
    char *kind;
    int16_t *header;
    int capacity;
    ZrLayout lay;
    FILE *stream;

    bool whole() const { return zr_whole_file(*kind); }
    bool relayout() { return zr_header_layout(header, capacity, &lay); }
    // Position of the last data word, read from the header on every call because index modes 3, 4
    // and 8 can be followed by another look at it.
    int64_t imageEnd()
    {
        return absolute(u16(header[lay.index + 1]), u16(header[lay.index + 2]));
    }
    // Drops the whole-file image but keeps the byte order of the file.
    void toBlock() { *kind = zr_swapped(*kind) ? 'B' : 'b'; }
    int writeBack()
    {
        int mode = 3, st = 0;
        zrfile_control(&mode, &slot, nullptr, header, &capacity, kind, &st);
        // Writing back replaces the file by a rewritten copy, so the old stream pointer is no
        // longer valid.
        stream = zr_slot_stream(slot);
        return st;
    }
};

// Brings the run at (record, word) where run points to: in place in a
// whole-file image, or into the work area behind the header.
int fetchRun(Call &c, int record, int word, int16_t **run, int64_t *length)
{
    if (record < 1 || word < 1 || word > ZR_RECORD_WORDS)
        return ZR_READ_FAILED;
    const int64_t start = absolute(record, word);
    if (c.whole()) {
        const int64_t end = c.imageEnd();
        // The run must start behind the header, its two length words must lie before the end of
        // the data, and that end must lie inside the buffer.
        if (start <= c.lay.total || start + 1 > end || end > c.capacity)
            return ZR_READ_FAILED;
        *run = c.header + start - 1;
        *length = rwbJoinWords(*run);
        // The last word of a run is at start - 1 + length: a run of 20 words at 101 ends at 120.
        if (start - 1 + *length > end)
            return ZR_READ_FAILED;
        return ZR_OK;
    }
    int st = 0;
    const int whole = ZR_RECORD_WORDS;
    if (zr_read_record(c.stream, &record, &whole, g_record, c.kind, &st) != 0)
        return ZR_READ_FAILED;
    // The word is counted from 1, so g_record[word] is already the one after it. For the last word
    // of a record, index 0 is only a placeholder until the next record is read.
    int16_t second = g_record[word < ZR_RECORD_WORDS ? word : 0];
    if (word == ZR_RECORD_WORDS) {
        const int nextRecord = record + 1;
        if (zr_read_record(c.stream, &nextRecord, &whole, g_next, c.kind, &st) != 0)
            return ZR_READ_FAILED;
        second = g_next[0];
    }
    const int16_t lengths[2] = {g_record[word - 1], second};
    const int64_t length_ = rwbJoinWords(lengths);
    // Checked before the copy, since the run goes behind the header in the caller's buffer.
    if (c.lay.total + length_ > c.capacity)
        return ZR_TOO_SMALL;
    int16_t *area = c.header + c.lay.total;
    // Words from the start of the run to the end of its first record, both included.
    int64_t done = ZR_RECORD_WORDS - word + 1;
    if (done > length_)
        done = length_;
    memcpy(area, g_record + word - 1, size_t(done) * sizeof(int16_t));
    // The remaining records go straight into the work area; the last one is read only as far as
    // the run reaches.
    for (int r = record + 1; done < length_; ++r) {
        const int count = int(length_ - done < ZR_RECORD_WORDS ? length_ - done : ZR_RECORD_WORDS);
        if (zr_read_record(c.stream, &r, &count, area + done, c.kind, &st) != 0)
            return ZR_READ_FAILED;
        done += count;
    }
    *run = area;
    *length = length_;
    return ZR_OK;
}

int readPath(Call &c, int number, int record, int word, float *h, int16_t *a, int acap,
             int16_t *b, int bcap)
{
    // fetchRun may overwrite the work area and fail halfway, so the old contents stop counting
    // before it runs.
    g_work.valid = false;
    int16_t *run = nullptr;
    int64_t length = 0;
    int st = fetchRun(c, record, word, &run, &length);
    if (st != ZR_OK)
        return st;
    RunShape shape;
    if (!runShape(run, length, &shape))
        return ZR_READ_FAILED;
    // Noted before the copies below, because an array that is too small for the caller's copy does
    // not spoil the run in the work area.
    if (!c.whole())
        g_work = WorkArea{true, zr_slot_serial(c.slot), c.slot, number, record, word};
    for (int k = 0; k < shape.headerWords; ++k)
        h[k] = float(run[k]);
    // The number is stored less 65535 when it is above 32767: a stored -535 comes back as 65000.
    if (h[3] < 0)
        h[3] += 65535;
    // The header floats are already filled in when an array turns out too small, and A is filled
    // in when only B is.
    if (shape.la > acap)
        return ZR_TOO_SMALL;
    memcpy(a, run + shape.headerWords, size_t(shape.la) * sizeof(int16_t));
    if (shape.lb > bcap)
        return ZR_TOO_SMALL;
    memcpy(b, run + shape.headerWords + shape.la, size_t(shape.lb) * sizeof(int16_t));
    return ZR_OK;
}

// The header words a write stores for H: integer parts, the length as the
// parts add up, the number in its stored form.
bool headerWords(const float *h, int number, int la, int lb, int16_t *out, int *count)
{
    // Bounds P1 before it serves as an index. At the limit of 86, P2 is read from h[88] and the
    // smallest header takes 86 + 12 + 2 = 100 floats.
    if (!std::isfinite(h[2]) || h[2] < ZR_PART1 || h[2] > ZR_HEADER_FLOATS - ZR_PART2 - 2)
        return false;
    const int p1 = int(h[2]);
    const float p2f = h[p1 + 2];
    if (!std::isfinite(p2f) || p2f < ZR_PART2 || p1 + int(p2f) + 2 > ZR_HEADER_FLOATS)
        return false;
    const int hw = p1 + int(p2f) + 2;
    for (int k = 0; k < hw; ++k) {
        const float v = std::isfinite(h[k]) ? h[k] : 0.0f;
        // Limits the value to what a word can hold as signed or unsigned: 40000 is kept and stored
        // as the word -25536, while 70000 becomes 65535.
        const float limited = v < -32768.0f ? -32768.0f : v > 65535.0f ? 65535.0f : v;
        out[k] = int16_t(int32_t(limited));
    }
    if (number > 32767)
        number -= 65535;
    // The number argument replaces whatever h[3] holds, just as the computed length below replaces
    // h[0] and h[1].
    out[3] = int16_t(number);
    const int length = hw + la + lb;
    rwbSplitWords(length, out);
    *count = hw;
    return true;
}

// Compares the caller's character with the stored run, so that WRITE can leave the file alone when
// they agree. A failure of any kind answers false, which merely leads to an ordinary write.
bool unchanged(Call &c, int number, const float *h, const int16_t *a, int acap, const int16_t *b,
               int bcap)
{
    int record = 0, word = 0, n = number;
    if (index(1, &n, &record, &word, c.header) != 0)
        return false;
    int16_t *run = nullptr;
    int64_t length = 0;
    const WorkArea held{true, zr_slot_serial(c.slot), c.slot, number, record, word};
    // The stored run is read again unless slot, serial, number and position all match what was
    // remembered.
    if (!c.whole() && g_work.valid && g_work.serial == held.serial && g_work.slot == held.slot
        && g_work.number == held.number
        && g_work.record == record && g_work.word == word) {
        run = c.header + c.lay.total;
        length = rwbJoinWords(run);
        if (c.lay.total + length > c.capacity)
            return false;
    } else {
        g_work.valid = false;
        if (fetchRun(c, record, word, &run, &length) != ZR_OK)
            return false;
        if (!c.whole())
            g_work = held;
    }
    RunShape shape;
    if (!runShape(run, length, &shape) || shape.la > acap || shape.lb > bcap)
        return false;
    // The caller's lengths must agree with the stored ones before memcmp uses them; the capacities
    // were checked above.
    if (rwbJoinWords(a) != shape.la || rwbJoinWords(b) != shape.lb)
        return false;
    int16_t words[ZR_HEADER_FLOATS];
    int hw = 0;
    // Built with the stored part lengths, so the length words compare equal and a difference comes
    // from the other header words.
    if (!headerWords(h, number, shape.la, shape.lb, words, &hw) || hw != shape.headerWords)
        return false;
    const bool datesFree = blankKind(c.header);
    for (int k = 0; k < hw; ++k)
        if (words[k] != run[k] && !(datesFree && (k == 4 || k == 6)))
            return false;
    return memcmp(a, run + hw, size_t(shape.la) * sizeof(int16_t)) == 0
        && memcmp(b, run + hw + shape.la, size_t(shape.lb) * sizeof(int16_t)) == 0;
}

// Moves every run by delta words in the file, top record first; words in
// front of the first run stay, the gap reads as zeros.
int shiftRecords(Call &c, int64_t gapStart, int delta)
{
    const int64_t oldEnd = c.imageEnd();
    // Records before the one holding gapStart keep their contents and are not written.
    const int firstRecord = int((gapStart - 1) / ZR_RECORD_WORDS + 1);
    const int lastRecord = int((oldEnd + delta - 1) / ZR_RECORD_WORDS + 1);
    const int oldLast = int((oldEnd - 1) / ZR_RECORD_WORDS + 1);
    // Records outside the old data count as zeros, so the topmost new record can be filled without
    // reading past the old end.
    auto readOld = [&](int r, int16_t *into) {
        if (r > oldLast || r < 1) {
            memset(into, 0, ZR_RECORD_WORDS * sizeof(int16_t));
            return true;
        }
        int st = 0;
        const int whole = ZR_RECORD_WORDS;
        return zr_read_record(c.stream, &r, &whole, into, c.kind, &st) == 0;
    };
    static int16_t lower[ZR_RECORD_WORDS], upper[ZR_RECORD_WORDS], out[ZR_RECORD_WORDS];
    // Downward order is essential: each new record needs the old contents of itself and the record
    // below, which an upward pass would already have replaced. Two source records suffice because
    // makeRoom never shifts by more than one record.
    for (int r = lastRecord; r >= firstRecord; --r) {
        // Record r takes its words from old records r - 1 and r.
        if (!readOld(r - 1, lower) || !readOld(r, upper))
            return ZR_READ_FAILED;
        for (int w = 1; w <= ZR_RECORD_WORDS; ++w) {
            const int64_t at = absolute(r, w);
            int16_t v = 0;
            if (at < gapStart) {
                v = upper[w - 1];
            } else if (at >= gapStart + delta && at - delta <= oldEnd) {
                // Finds the old place of the word. With a shift of exactly one record it is the
                // same word of record r - 1.
                const int64_t from = at - delta;
                const int fr = int((from - 1) / ZR_RECORD_WORDS + 1);
                const int fw = int((from - 1) % ZR_RECORD_WORDS);
                v = fr == r ? upper[fw] : lower[fw];
            }
            out[w - 1] = v;
        }
        int st = 0;
        if (zr_write_record(c.stream, &r, out, c.kind, &st) != 0)
            return ZR_WRITE_FAILED;
    }
    return ZR_OK;
}

// Makes sure three words are free between the header and the first run, the size of one index
// entry, and moves all the data up if they are not.
int makeRoom(Call &c)
{
    const int total = c.lay.total;
    // The header length is itself a 16-bit word, so the header has to stay below 65536 words.
    if (total + 3 >= 65536 || c.capacity < total + 3)
        return ZR_TOO_SMALL;
    int number = 0, record = 0, word = 0;
    // Without any run there is nothing to move; writePath keeps the entry's words free by itself.
    if (index(5, &number, &record, &word, c.header) != 0)
        return ZR_OK;
    // Number of words in front of the first run. With a header of 100 words, a run at word 104
    // leaves room for the entry, and one at word 103 does not.
    const int64_t z = absolute(record, word) - 1;
    if (z >= total + 3)
        return ZR_OK;
    // Opens a whole record at once, so that many later entries fit without moving the data again.
    int delta = ZR_RECORD_WORDS;
    // Near the limit the gap ends where the largest header would, so it is no longer than a
    // record.
    if (c.whole() && total + ZR_RECORD_WORDS >= 65536)
        delta = 65536 - total;
    const int64_t end = c.imageEnd();
    if (c.whole() && delta + end <= c.capacity) {
        memmove(c.header + z + delta, c.header + z, size_t(end - z) * sizeof(int16_t));
        memset(c.header + total, 0, size_t(z + delta - total) * sizeof(int16_t));
    } else {
        // The shifted image would not fit in the buffer, so it is written out and the work goes on
        // in the file.
        if (c.whole()) {
            const int st = c.writeBack();
            if (st != ZR_OK)
                return st;
            c.toBlock();
        }
        // The shift runs on a copy of the file, since a failure halfway would leave the runs
        // partly moved.
        if (zr_begin_rewrite(c.slot) != ZR_OK)
            return ZR_WRITE_FAILED;
        c.stream = zr_slot_stream(c.slot);
        int st = shiftRecords(c, z + 1, delta);
        const int ended = zr_end_rewrite(c.slot, st == ZR_OK);
        c.stream = zr_slot_stream(c.slot);
        if (st == ZR_OK)
            st = ended;
        if (st != ZR_OK)
            return st;
        memset(c.header + total, 0, size_t(c.capacity - total) * sizeof(int16_t));
        // The rewrite does not change the slot's serial, so the work area has to be dropped here.
        g_work.valid = false;
    }
    // Index positions follow last, because shiftRecords still needs the old end of the data.
    return index(8, &number, &record, &word, c.header, delta);
}

// Closes the holes of a whole-file image.
int compact(Call &c)
{
    const int n = c.lay.count;
    int16_t *entries = c.header + c.lay.index + 3;
    // Entries by number; a stable sort keeps equal numbers of a damaged
    // index in their order.
    if (n > 1) {
        using Entry = std::array<int16_t, 3>;
        // Lets the index words be copied to and from the vector as plain blocks.
        static_assert(sizeof(Entry) == 3 * sizeof(int16_t));
        std::vector<Entry> sorted(static_cast<size_t>(n));
        std::memcpy(sorted.data(), entries, sorted.size() * sizeof(Entry));
        // Compares stored numbers, so those above 32767, being negative, come first.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Entry &l, const Entry &r) { return l[0] < r[0]; });
        std::memcpy(entries, sorted.data(), sorted.size() * sizeof(Entry));
    }
    int number = 0, record = 0, word = 0;
    if (index(5, &number, &record, &word, c.header) != 0)
        return ZR_OK;
    const int64_t end = c.imageEnd();
    int64_t start = absolute(record, word);
    if (start <= c.lay.total || end > c.capacity)
        return ZR_READ_FAILED;
    memset(c.header + c.lay.total, 0, size_t(start - 1 - c.lay.total) * sizeof(int16_t));
    // Leaves three words free behind the header for the next index entry.
    int64_t target = c.lay.total + 4;
    for (;;) {
        if (start + 1 > end)
            return ZR_READ_FAILED;
        const int64_t length = rwbJoinWords(c.header + start - 1);
        if (length < 2 || start - 1 + length > end)
            return ZR_READ_FAILED;
        // Runs are visited in file order and move only downward, so the copy never reaches a run
        // that has not been moved yet.
        if (start > target) {
            const int count = int(length);
            zr_wordcopy(c.header + start - 1, &count, c.header + target - 1);
            int r, w;
            toPosition(target, &r, &w);
            index(3, &number, &r, &w, c.header);
        } else {
            // A run already at or before the target stays where it is; moving it up could
            // overwrite the next one.
            target = start;
        }
        target += length;
        // The search goes on from the old place of the run. Entries already moved lie below it and
        // are not found twice.
        int oldRecord = record, oldWord = word;
        if (index(9, &number, &oldRecord, &oldWord, c.header) != 0)
            break;
        record = oldRecord;
        word = oldWord;
        start = absolute(record, word);
    }
    int r, w;
    // The target is the next free word, so the data now end one word before it.
    toPosition(target - 1, &r, &w);
    return index(4, &number, &r, &w, c.header);
}

// Appends the run behind the end of the data and redirects the index entry. An earlier run of the
// same number stays behind as a hole, which compact closes in an image.
int writePath(Call &c, int number, bool isNew, const float *h, const int16_t *a, int acap,
              const int16_t *b, int bcap)
{
    const int la = rwbJoinWords(a);
    const int lb = rwbJoinWords(b);
    if (la < 2 || la > acap || lb < 2 || lb > bcap)
        return ZR_TOO_SMALL;
    int16_t words[ZR_HEADER_FLOATS];
    int hw = 0;
    if (!headerWords(h, number, la, lb, words, &hw))
        return ZR_READ_FAILED;
    const int64_t length = int64_t(hw) + la + lb;
    g_work.valid = false;

    int64_t start = 0;
    int16_t *place = nullptr;
    // At most three rounds for an image: as it is, after compact, and finally in the file as block
    // access. The end is read anew each time because compact lowers it.
    for (bool compacted = false;;) {
        const int64_t end = c.imageEnd();
        start = end + 1;
        // Never into the header, nor into the words its next entry needs.
        const int64_t lowest = c.lay.total + 1 + (isNew ? 3 : 0);
        if (start < lowest)
            start = lowest;
        if (!c.whole())
            break;
        if (start - 1 + length <= c.capacity) {
            place = c.header + start - 1;
            break;
        }
        if (!compacted) {
            const int st = compact(c);
            if (st != ZR_OK)
                return st;
            compacted = true;
            continue;
        }
        const int st = c.writeBack();
        if (st != ZR_OK)
            return st;
        c.toBlock();
    }
    if (!place) {
        // In block access the run is first put together behind the header, so the buffer must hold
        // both.
        if (c.lay.total + length > c.capacity)
            return ZR_TOO_SMALL;
        place = c.header + c.lay.total;
    }
    memcpy(place, words, size_t(hw) * sizeof(int16_t));
    memcpy(place + hw, a, size_t(la) * sizeof(int16_t));
    memcpy(place + hw + la, b, size_t(lb) * sizeof(int16_t));

    int record, word;
    toPosition(start, &record, &word);
    if (!c.whole()) {
        int64_t done = 0;
        for (int r = record; done < length; ++r) {
            int st = 0;
            const int from = r == record ? word : 1;
            const int64_t room = ZR_RECORD_WORDS - from + 1;
            const int count = int(length - done < room ? length - done : room);
            if (from > 1 || count < ZR_RECORD_WORDS) {
                // A record shared with earlier data is completed, never
                // overwritten; the tail of the last one is cleared.
                memset(g_record, 0, sizeof g_record);
                if (from > 1) {
                    // Only the words in front of the run are read: a run starting at word 11 keeps
                    // 10 words.
                    const int keep = from - 1;
                    if (zr_read_record(c.stream, &r, &keep, g_record, c.kind, &st) != 0)
                        return ZR_READ_FAILED;
                }
                memcpy(g_record + from - 1, place + done, size_t(count) * sizeof(int16_t));
                if (zr_write_record(c.stream, &r, g_record, c.kind, &st) != 0)
                    return ZR_WRITE_FAILED;
            } else {
                memcpy(g_record, place + done, sizeof g_record);
                if (zr_write_record(c.stream, &r, g_record, c.kind, &st) != 0)
                    return ZR_WRITE_FAILED;
            }
            done += count;
        }
        g_work = WorkArea{true, zr_slot_serial(c.slot), c.slot, number, record, word};
    }
    int n = number;
    // The entry changes only after the run has been stored, so a failed write leaves the index
    // pointing at the earlier run.
    int st = index(3, &n, &record, &word, c.header);
    if (st != ZR_OK) {
        g_work.valid = false;
        return st;
    }
    int endRecord, endWord;
    // Position of the run's last word, which becomes the new end of the data.
    toPosition(start + length - 1, &endRecord, &endWord);
    return index(4, &n, &endRecord, &endWord, c.header);
}

} // namespace

bool zr_mode_is(const char *word, const char *upper)
{
    if (!word)
        return false;
    const size_t n = strlen(upper);
    bool up = true, low = true;
    for (size_t i = 0; i < n; ++i) {
        up = up && word[i] == upper[i];
        low = low && word[i] == char(upper[i] - 'A' + 'a');
        // Stops at the end of a short word, before anything behind its terminator is read.
        if (word[i] == '\0')
            return false;
    }
    return up || low;
}

// No listed word is the beginning of another, so the order of the table does not matter. "APPEND"
// gives ZR_MODE_APP and "delete" gives ZR_MODE_DEL.
ZrMode zr_mode_of(const char *word)
{
    static const struct {
        const char *word;
        ZrMode mode;
    } modes[] = {{"READ", ZR_MODE_READ}, {"NEXT", ZR_MODE_NEXT}, {"PREV", ZR_MODE_PREV},
                 {"NEW", ZR_MODE_NEW}, {"WRITE", ZR_MODE_WRITE}, {"OVER", ZR_MODE_OVER},
                 {"APP", ZR_MODE_APP}, {"DEL", ZR_MODE_DEL}};
    for (const auto &m : modes)
        if (zr_mode_is(word, m.word))
            return m.mode;
    return ZR_MODE_OTHER;
}

int zrrecord_io(const char *mode, const int *slot, int *number, char *kind, int16_t *header,
                const int *capacity, float *h, int16_t *a, const int *acap, int16_t *b,
                const int *bcap, int *status)
{
    const ZrMode m = zr_mode_of(mode);
    Call c{*slot, kind, header, *capacity, {}, zr_slot_stream(*slot)};
    if (!c.stream) {
        *status = ZR_NOT_OPENED;
        return *status;
    }
    if (m == ZR_MODE_OTHER) {
        *status = ZR_NOT_ACCESSIBLE;
        return *status;
    }
    if (!c.relayout()) {
        *status = ZR_READ_FAILED;
        return *status;
    }
    int record = 0, word = 0;
    // Deleting changes only the header; the words of the run are not touched.
    if (m == ZR_MODE_DEL) {
        *status = index(6, number, &record, &word, header);
        return *status;
    }
    if (m == ZR_MODE_WRITE) {
        if (unchanged(c, *number, h, a, *acap, b, *bcap)) {
            *status = ZR_OK;
            return *status;
        }
    }
    int lookup = 1;
    int n = *number;
    if (m == ZR_MODE_NEXT || m == ZR_MODE_PREV) {
        lookup = m == ZR_MODE_NEXT ? 2 : 10;
        // A caller's -1 means before the first number. Left alone it would count as 65534, while
        // -33000 lies below every number, so NEXT finds the lowest and PREV finds nothing.
        if (n == -1)
            n = -33000;
    } else if (m == ZR_MODE_APP) {
        *status = index(11, &n, &record, &word, header);
        if (*status != ZR_OK)
            return *status;
        // The caller's header receives the number chosen for the new character.
        h[3] = float(n);
    }
    const int found = index(lookup, &n, &record, &word, header);
    const bool reading = m == ZR_MODE_READ || m == ZR_MODE_NEXT || m == ZR_MODE_PREV;
    if (found != ZR_OK && found != ZR_NOT_FOUND) {
        *status = found;
        return *status;
    }
    if (reading) {
        if (found == ZR_NOT_FOUND) {
            *status = ZR_NOT_FOUND;
            return *status;
        }
        *number = n;
        *status = readPath(c, n, record, word, h, a, *acap, b, *bcap);
        return *status;
    }
    // Only NEW refuses an existing number; WRITE and OVER replace the character or add it.
    if (found == ZR_OK && m == ZR_MODE_NEW) {
        *status = ZR_EXISTS;
        return *status;
    }
    const bool isNew = found == ZR_NOT_FOUND;
    // Room in the header comes first, since moving the data also moves the end behind which
    // writePath puts the run.
    if (isNew) {
        *status = makeRoom(c);
        if (*status != ZR_OK)
            return *status;
        c.relayout();
    }
    *status = writePath(c, n, isNew, h, a, *acap, b, *bcap);
    // A failed write leaves the caller's number as it was.
    if (*status == ZR_OK)
        *number = n;
    return *status;
}
