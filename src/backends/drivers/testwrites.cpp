/*
 * Writes one outline as one character of a ZR, BE or QQ test font file and reports trouble on
 * standard output. Both entry points hand their points to one routine, which opens or creates the
 * file in a free slot of the file layer, gets the character's header and contour table from a
 * temporary record, writes the character, updates the file header and closes. The routine returns
 * the status together with the step that failed, and the entry points turn these into their
 * messages.
 */
#include "testwrites.h"

#include "correctionsteps.h"
#include "dachar.h"
#include "dafile.h"
#include "dapack.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbheader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The file layer takes names blank padded to its field.
std::string nameField(const char *file)
{
    std::string name = file ? file : "";
    // resize works both ways: a short name is padded, a longer one is cut to the field.
    name.resize(ZR_NAME_FIELD, ' ');
    return name;
}

int freeSlot()
{
    // The search runs from the highest slot down; slots count from 1, so 0 is free to mean that
    // none was found.
    for (int s = ZR_SLOTS; s >= 1; --s)
        if (zr_slot_is_free(s))
            return s;
    return 0;
}

// With step 0 nothing failed. Step and status belong to the same, first failure: a close that
// fails after a failed write does not replace it.
struct Written {
    int status = 0; // of the step that failed
    int step = 0;   // 1 open, 2 create, 3 write, 4 update, 5 close
    int number = 0; // the character's number in the file
};

// Opens or creates file (type "zr", "be" or "qq"), writes the points as one
// character (append: the next free number) and writes the header back.
Written writeCharacter(const char *file, const char *type, int number, bool append, int count,
                       const int16_t *types, const float *xs, const float *ys, double width, double lsb)
{
    Written w;
    const int slot = freeSlot();
    // A character without points is accepted even with null arrays; points without arrays are
    // refused before the file is touched and count as an open failure.
    if (!slot || count < 0 || (count > 0 && (!types || !xs || !ys))) {
        w.status = ZR_BAD_SLOT;
        w.step = 1;
        return w;
    }
    const std::string name = nameField(file);
    // The same buffer goes through open, write, update and close, so it has to live for the whole
    // routine.
    std::vector<int16_t> header(300000, 0);
    const int capacity = int(header.size());
    char kind = 's';
    int st = 0;
    const int open = 1;
    zrfile_control(&open, &slot, name.c_str(), header.data(), &capacity, &kind, &st);
    // Only ZR_NOT_OPENED leads to creating the file; another open error is returned as step 1
    // without trying to create one.
    if (st == ZR_NOT_OPENED) {
        const int create = 2;
        st = 0;
        zrfile_control(&create, &slot, name.c_str(), header.data(), &capacity, &kind, &st);
        if (st) {
            w.status = st;
            w.step = 2;
            return w;
        }
        const int namelength = 9, typelength = 2;
        testfile_write(header.data(), "testwrite", type, &namelength, &typelength);
        header[59] = 15000;
        header[60] = 15000;
    } else if (st) {
        w.status = st;
        w.step = 1;
        return w;
    }
    RwbCharacter *rec = rwb_new();
    std::vector<int16_t> t(size_t(count > 0 ? count : 1), 0);
    // Type 113 is written as 13, and 13 stays as it is.
    for (int i = 0; i < count; ++i)
        t[size_t(i)] = int16_t(types[i] % 100);
    int n = append ? 0 : number;
    if (rec) {
        rwb_set_number_and_widths(rec, n, width, lsb);
        rwb_set_points(rec, count, t.data(), xs, ys);
        rwb_update_header(rec, 0, 1);
    }
    std::vector<float> h(ZR_HEADER_FLOATS, 0);
    std::vector<int16_t> a(size_t(count) * 6 + 1000, 0), b(size_t(count) * 8 + 1000, 0);
    std::vector<int16_t> pt(t);
    std::vector<float> px(xs, xs + count), py(ys, ys + count);
    if (rec) {
        // The record is deleted before the write, so its header and table are copied out first.
        // The copy is bounded by a, which for 20 points has 20 x 6 + 1000 = 1120 words.
        std::memcpy(h.data(), rec->header, sizeof(float) * ZR_HEADER_FLOATS);
        std::memcpy(a.data(), rec->contours, sizeof(int16_t) * std::min<size_t>(a.size(), size_t(rwbJoinWords(rec->contours))));
    }
    rwb_delete(&rec);
    const int acap = int(a.size()), bcap = int(b.size());
    int np = count;
    st = 0;
    const char *mode = append ? "app " : "write";
    // ZR points have a call of their own; BE and QQ share the other one, which gets the type to
    // tell them apart.
    if (std::strcmp(type, "zr") == 0) {
        zrchar_io(mode, &slot, &n, &kind, "ZR", header.data(), &capacity, h.data(), a.data(), &acap, b.data(),
                  &bcap, pt.data(), px.data(), py.data(), &np, &st);
    } else {
        const int limit = 0;
        bechar_io(mode, &slot, &n, &kind, header.data(), &capacity, h.data(), a.data(), &acap, b.data(), &bcap,
                  pt.data(), px.data(), py.data(), &np, type, &limit, &st);
    }
    // An appended character has no number beforehand, so it is read back from the header after the
    // write; the callers use it only when no step failed.
    w.number = append ? int(h[3]) : number;
    int done = 0;
    if (st) {
        w.status = st;
        w.step = 3;
    } else {
        // The file header is updated only after a good write; a failed one goes straight to
        // closing.
        const int update = 3;
        zrfile_control(&update, &slot, name.c_str(), header.data(), &capacity, &kind, &done);
        if (done) {
            w.status = done;
            w.step = 4;
        }
    }
    // Closing is tried after a failed write or update too, so the file is not left open in its
    // slot.
    const int close = 5;
    done = 0;
    zrfile_control(&close, &slot, name.c_str(), header.data(), &capacity, &kind, &done);
    if (done && !w.status) {
        w.status = done;
        w.step = 5;
    }
    return w;
}

} // namespace

int testwritezrc(const char *file, const int *number, const int *count, const int16_t *types, const float *xs,
                 const float *ys)
{
    const char *name = file ? file : "";
    std::printf("testwritezrc: writing char %d into %s\n", *number, name);
    // Width and bearing go in as 0 because this entry point is given none.
    const bool append = *number == -1;
    const Written w = writeCharacter(name, "zr", *number, append, *count, types, xs, ys, 0, 0);
    switch (w.step) {
    case 0:
        if (append)
            std::printf("testwritezrc: append - written char %d into %s\n", w.number, name);
        break;
    case 1:
        std::printf(" testwrite: error rws oeffnen \n");
        break;
    case 2:
        std::printf(" testwrite: error rws oeffnen mit 2: %d\n", w.status);
        break;
    case 3:
        std::printf(" testwrite: error rwbik status %d\n", w.status);
        break;
    case 4:
        std::printf(" testwrite: error rws mit update %d\n", w.status);
        break;
    default:
        std::printf(" testwrite: error rws mit close %d\n", w.status);
        break;
    }
    std::fflush(stdout);
    return w.status;
}

int testwritec(const char *file, const int *number, const int *count, const int16_t *types, const float *x,
               const float *y, const float *width, const float *lsb)
{
    const char *name = file ? file : "";
    const char *dot = std::strrchr(name, '.');
    // The suffix is compared exactly: a.zr gives zr, while a.ZR and a name without a dot give be.
    // The result points into the caller's name and is not a copy.
    const char *type = dot && (std::strcmp(dot + 1, "zr") == 0 || std::strcmp(dot + 1, "qq") == 0) ? dot + 1 : "be";
    // The number is used as given; -1 does not append here.
    const Written w = writeCharacter(name, type, *number, false, *count, types, x, y, *width, *lsb);
    if (w.status) {
        std::printf(" testwritec: %s, step %d, status %d\n", name, w.step, w.status);
        std::fflush(stdout);
    }
    return w.status;
}
