/*
 * Converts characters between the stored parts of a QjFontFile record and the outline arrays: a
 * float header, contour words, point types and coordinates. qjchar_io dispatches by mode. Reading
 * finds the record, lets GetQJChar fill readParts and decodes them with qj_to_record; writing
 * encodes into writeParts through record_to_qj, after which SaveQJChar stores them or
 * qj_char_differs compares them. Coordinates are kept as 16-bit numbers with one scale per
 * character, and their signs carry the point type.
 */
#include "chunkchar.h"

#include "dachar.h"
#include "rwbcontours.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Decodes f->readParts, so GetQJChar must have succeeded first. contourCapacity counts 16-bit
// words, not contours. A damaged contour entry ends the decoding midway, so after an error the
// arrays can be partly filled.
int qj_to_record(QjFontFile *f, float *h, int16_t *c, int32_t contourCapacity, float *x, float *y, int16_t *types,
                 int32_t pointCapacity)
{
    const QjRecordParts &rp = f->readParts;
    const int kw = f->keyWidth;
    // The last header word read is at offset 22 behind the key, hence 24 bytes. Parts 1 and 2 each
    // begin with a 4-byte length.
    if (rp.length[0] < uint32_t(kw + 24) || rp.length[1] < 4 || rp.length[2] < 4)
        return QJ_RECORD_LENGTH;
    // An entry takes 12 bytes per contour and 4 per point: a contour part of 28 bytes gives (28 -
    // 4) / 12 = 2 contours.
    const uint32_t n = (rp.length[1] - 4) / 12, p = (rp.length[2] - 4) / 4;
    // The 64-bit product cannot wrap for a huge contour count, and a negative capacity counts as
    // 0.
    if (uint64_t(6) * n + 2 > uint64_t(contourCapacity < 0 ? 0 : contourCapacity) ||
        p > uint32_t(pointCapacity < 0 ? 0 : pointCapacity))
        return QJ_SMALL_ARRAYS;
    const uint8_t *hp = rp.part[0];
    // Offsets are counted from behind the key, so they are the same for 2-byte and 4-byte keys.
    auto s16 = [&](int at) { return int(int16_t(qj_rd16(f, hp + kw + at))); };
    const uint32_t stored = qj_rd32(f, hp + kw + 6);
    // The caller walks word 7 points: they have to be in the point part.
    if (stored > p)
        return QJ_RECORD_LENGTH;
    const uint32_t words = 6 * n + 2;
    // Quotient and remainder rather than the shared split, which gives 0 and
    // 2048 for 2048: a multiple of 2048 keeps the words it always had.
    c[0] = int16_t(words / 2048);
    // Two contours give 6 * 2 + 2 = 14 words, stored as 0 and 14.
    c[1] = int16_t(words % 2048);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t *e = rp.part[1] + 4 + 12 * i;
        const uint32_t first = qj_rd32(f, e);
        // Point counts are unsigned: a contour may hold up to 65535 points.
        const uint32_t count = qj_rd16(f, e + 10);
        // Comparing count with p - first avoids the overflow that first + count could have; the
        // first test keeps the subtraction from going below zero.
        if (first > p || count > p - first)
            return QJ_RECORD_LENGTH;
        // Two words per point, counted from 3: a contour starting at point 5 gets address 13.
        // Writing ignores these two words and derives the start from the counts.
        const uint32_t address = 2 * first + 3;
        int16_t *w = c + 2 + 6 * i;
        rwbSplitWords(int(address), w);
        w[2] = int16_t(qj_rd16(f, e + 4));
        w[3] = int16_t(qj_rd16(f, e + 6));
        w[4] = int16_t(qj_rd16(f, e + 8));
        w[5] = int16_t(count);
    }
    const float s = float(s16(22));
    const int xMin = s16(14), yMin = s16(18);
    for (uint32_t i = 0; i < p; ++i) {
        const int px = int16_t(qj_rd16(f, rp.part[2] + 4 + 4 * i));
        const int py = int16_t(qj_rd16(f, rp.part[2] + 6 + 4 * i));
        // The signs encode the type: only x negative is 12, both negative 13, neither 14, only y
        // negative 15.
        types[i] = int16_t(px < 0 ? (py < 0 ? 13 : 12) : (py < 0 ? 15 : 14));
        // Magnitudes count from 1 at the box minimum, so that even the smallest coordinate can
        // carry a sign. With px = -151, xMin = 0 and s = 2 the result is (151 + 0 - 1) * 2 = 300.
        x[i] = float(std::abs(px) + xMin - 1) * s;
        y[i] = float(std::abs(py) + yMin - 1) * s;
    }
    const uint32_t length = words + 2 * (p + 1) + 17;
    // Split as the contour table's length above.
    h[0] = float(length / 2048);
    h[1] = float(length % 2048);
    h[2] = ZR_PART1;
    h[3] = float(kw == 2 ? qj_rd16(f, hp) : qj_rd32(f, hp));
    h[4] = 0;
    h[5] = ZR_PART2;
    h[6] = 1;
    h[7] = float(stored);
    h[8] = float(s16(10)) * s;
    h[9] = float(s16(12)) * s;
    h[12] = 0;
    h[13] = float(s16(16) - xMin) * s;
    h[10] = h[13];
    // What is left of h[8] after h[9] and the box width: stored values 1000, 100 and a box from 0
    // to 700 at scale 1 give h[10] = 700 and h[11] = 200.
    h[11] = float(s16(10) - s16(12) - (s16(16) - xMin)) * s;
    h[14] = float(yMin) * s;
    h[15] = float(s16(20)) * s;
    h[16] = 1;
    return 0;
}

// Finds one divisor that brings header words 8 to 15 into the signed 16-bit range; it stays 1 when
// they fit already.
void zrtoqj_scale(const float *h, int *scale)
{
    int s = 1;
    float values[9];
    std::memcpy(values, h + 8, 8 * sizeof(float));
    // The box height is tested as well, because points are stored relative to h[14] and can reach
    // that far even if both limits fit.
    values[8] = h[15] - h[14];
    for (float v : values) {
        const float m = std::fabs(v);
        if (m > 32767.0f) {
            // For 70000 this gives floor(2.13) + 1 = 3, and 70000 / 3 fits. The scale is itself
            // stored in 16 bits, hence the cap of 32767.
            const float k = std::floor(m / 32767.0f) + 1;
            s = k > float(s) ? (k > 32767.0f ? 32767 : int(k)) : s;
        }
    }
    *scale = s;
}

// Encodes the contour table as part 1 of writeParts and reports its size in bytes, which
// record_to_qj needs for the record length.
int zrtoqj_contours(const int16_t *c, uint32_t *partSize, QjFontFile *f)
{
    // A negative length word is a damaged table, not a large one.
    const int32_t words = c[0] < 0 || c[1] < 0 ? -1 : rwbJoinWords(c);
    if (words < 2 || (words - 2) % 6 != 0)
        return QJ_SMALL_ARRAYS;
    const uint32_t n = uint32_t(words - 2) / 6, size = 12 * n + 4;
    if (int rc = qj_parts_reserve(&f->writeParts, 1, size))
        return rc;
    uint8_t *p = f->writeParts.part[1];
    f->put32(&p, size);
    // Running index of the first point: contours of 4 and 3 points get 0 and 4.
    uint32_t first = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const int16_t *w = c + 2 + 6 * i;
        f->put32(&p, first);
        f->put16(&p, uint16_t(w[2]));
        f->put16(&p, uint16_t(w[3]));
        f->put16(&p, uint16_t(w[4]));
        f->put16(&p, uint16_t(w[5]));
        // The unsigned cast keeps counts above 32767, which are negative in the 16-bit table,
        // adding up correctly.
        first += uint16_t(w[5]);
    }
    f->writeParts.length[1] = size;
    *partSize = size;
    return 0;
}

// Encodes the points as part 2. It changes the caller's x, h[12] and h[13], moving the box to
// start at x = 0, so the header has to be encoded afterwards.
int zrtoqj_points(float *h, int scale, float *x, float *y, const int16_t *types, uint32_t *partSize, QjFontFile *f)
{
    const float points = h[7];
    // Written as a negation so that a NaN is refused too. The limit also keeps 4 + 4 * n within 32
    // bits.
    if (!(points >= 0 && points < 16777216.0f))
        return QJ_SMALL_ARRAYS;
    const uint32_t n = uint32_t(points), size = 4 + 4 * n;
    if (int rc = qj_parts_reserve(&f->writeParts, 2, size))
        return rc;
    const float shift = h[12];
    for (uint32_t i = 0; i < n; ++i)
        x[i] -= shift;
    h[13] -= std::trunc(shift);
    h[12] = 0;
    const float s = float(scale);
    uint8_t *p = f->writeParts.part[2];
    f->put32(&p, size);
    for (uint32_t i = 0; i < n; ++i) {
        // Inverse of the decoding in qj_to_record: x = 300 at scale 2 becomes 151. The sign is
        // dropped here because it is reserved for the type.
        int16_t X = int16_t(std::abs(qj_round_s16(x[i] / s + 1)));
        int16_t Y = int16_t(std::abs(qj_round_s16((y[i] - h[14]) / s + 1)));
        if (types[i] == 12 || types[i] == 13)
            X = int16_t(-X);
        if (types[i] == 13 || types[i] == 15)
            Y = int16_t(-Y);
        f->put16(&p, uint16_t(X));
        f->put16(&p, uint16_t(Y));
    }
    f->writeParts.length[2] = size;
    *partSize = size;
    return 0;
}

// Part 3 consists of nothing but its own length word, which is still needed since GetQJChar
// expects three parts behind the header.
int zrtoqj_extra_size(uint32_t *size, QjFontFile *f)
{
    if (int rc = qj_parts_reserve(&f->writeParts, 3, 4))
        return rc;
    uint8_t *p = f->writeParts.part[3];
    f->put32(&p, 4);
    f->writeParts.length[3] = 4;
    *size = 4;
    return 0;
}

int zrtoqj_header(const float *h, int scale, uint32_t number, uint32_t recordLength, QjFontFile *f)
{
    const uint32_t size = uint32_t(f->headerPartSize);
    if (int rc = qj_parts_reserve(&f->writeParts, 0, size))
        return rc;
    uint8_t *p = f->writeParts.part[0];
    // Clears the bytes beyond the known fields, as the header part of a file may be longer than
    // the key and 24 bytes.
    std::memset(p, 0, size);
    if (f->keyWidth == 2)
        f->put16(&p, uint16_t(number));
    else
        f->put32(&p, number);
    f->put32(&p, recordLength);
    f->put16(&p, 0);
    f->put32(&p, uint32_t(h[7]));
    const float s = float(scale);
    // These land at offsets 10 to 20 behind the key, where qj_to_record reads them. h[10] and
    // h[11] are not stored because they follow from the others.
    for (int w : {8, 9, 12, 13, 14, 15})
        f->put16(&p, uint16_t(qj_round_s16(h[w] / s)));
    f->put16(&p, uint16_t(scale));
    f->writeParts.length[0] = size;
    return 0;
}

// Fills all four write parts. The header comes last: it holds the length of the whole record and
// the h[12] and h[13] that zrtoqj_points adjusts. Part sizes 28, 28, 32 and 4 give a record of 92
// bytes.
int record_to_qj(QjFontFile *f, uint32_t number, float *h, const int16_t *c, uint32_t *contourPartSize, float *x,
                 float *y, const int16_t *types)
{
    int scale = 1;
    zrtoqj_scale(h, &scale);
    uint32_t points = 0, extra = 0;
    int rc = zrtoqj_contours(c, contourPartSize, f);
    if (rc == 0)
        rc = zrtoqj_points(h, scale, x, y, types, &points, f);
    if (rc == 0)
        rc = zrtoqj_extra_size(&extra, f);
    if (rc == 0)
        rc = zrtoqj_header(h, scale, number, uint32_t(f->headerPartSize) + *contourPartSize + points + extra, f);
    return rc;
}

// Compares the stored character with writeParts, which record_to_qj must have filled. A character
// that is absent or cannot be read counts as different.
int qj_char_differs(QjFontFile *f, uint32_t number)
{
    QjCharLocation loc;
    if (GetActQJChar(f, number, &loc) || GetQJChar(f, &loc))
        return 1;
    const QjRecordParts &a = f->readParts, &b = f->writeParts;
    // Skips the key, the 4-byte record length and the 2-byte word after it, so the comparison
    // starts at the point count.
    const uint32_t skip = uint32_t(f->keyWidth + 6);
    if (a.length[0] != b.length[0] || a.length[0] < skip ||
        std::memcmp(a.part[0] + skip, b.part[0] + skip, a.length[0] - skip) != 0)
        return 1;
    for (int p = 1; p <= 2; ++p)
        if (a.length[p] != b.length[p] || std::memcmp(a.part[p], b.part[p], a.length[p]) != 0)
            return 1;
    return 0;
}

namespace {

int readChar(int mode, QjFontFile *f, uint32_t *number, float *h, int16_t *c, int32_t contourCapacity,
             int16_t *types, float *x, float *y, int32_t pointCapacity)
{
    QjCharLocation loc;
    int rc = mode == 1 ? GetActQJChar(f, *number, &loc)
             : mode == 2 ? qj_next_char(f, number, &loc)
                         : qj_prev_char(f, number, &loc);
    if (rc == 0)
        rc = GetQJChar(f, &loc);
    if (rc == 0)
        rc = qj_to_record(f, h, c, contourCapacity, x, y, types, pointCapacity);
    // With openMode 4 the header is handed back as stored, without the box check below.
    if (rc || f->openMode == 4)
        return rc;
    const uint32_t n = uint32_t(h[7]);
    if (n == 0)
        return 0;
    float box[4] = {x[0], x[0], y[0], y[0]};
    for (uint32_t i = 1; i < n; ++i) {
        box[0] = std::fmin(box[0], x[i]);
        box[1] = std::fmax(box[1], x[i]);
        box[2] = std::fmin(box[2], y[i]);
        box[3] = std::fmax(box[3], y[i]);
    }
    // A header box that does not fit the points is corrected in the arrays
    // handed back; the stored character stays as it is, since reading must
    // not write.
    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = same && rwbRound(h[12 + i]) == box[i];
    if (same)
        return 0;
    for (int i = 0; i < 4; ++i)
        h[12 + i] = box[i];
    // h[10] and h[11] depend on the box and have to follow it: h[8] = 1000, h[9] = 100 and a box
    // from 0 to 650 give 650 and 250.
    h[10] = h[13] - h[12];
    h[11] = h[8] - h[9] - h[10];
    return 0;
}

} // namespace

// Returns the same code that it puts into *status; a mode outside 1 to 8 does nothing and gives 0.
// Modes 2 and 7 replace *number with the number found, mode 5 with the new one.
int qjchar_io(int mode, QjFontFile *f, uint32_t *number, float *h, int16_t *c, int32_t contourCapacity,
              int16_t *types, float *x, float *y, int32_t pointCapacity, int *status)
{
    int rc = 0;
    QjCharLocation loc;
    uint32_t contourSize = 0;
    switch (mode) {
    case 1:
    case 2:
    case 7:
        rc = readChar(mode, f, number, h, c, contourCapacity, types, x, y, pointCapacity);
        break;
    case 3:
    case 4:
    case 5:
    case 8:
        if (f->openMode == 4) {
            rc = QJ_READ_ONLY;
            break;
        }
        // Tested before encoding, so that a refused add leaves the caller's x and h unchanged.
        if (mode == 4 && GetActQJChar(f, *number, &loc) == 0) {
            rc = QJ_CHAR_EXISTS;
            break;
        }
        rc = record_to_qj(f, *number, h, c, &contourSize, x, y, types);
        if (rc)
            break;
        if (mode == 8) {
            rc = qj_char_differs(f, *number) ? QJ_DIFFERS : 0;
            break;
        }
        // An unchanged character is not saved: on disk a replacement goes to the end of the record
        // data, so each needless save would lengthen the file.
        if (mode == 3 && qj_char_differs(f, *number) == 0)
            break;
        rc = SaveQJChar(f, mode, number);
        break;
    case 6:
        rc = qj_delete_char(f, *number);
        break;
    default:
        break;
    }
    *status = rc;
    return rc;
}
