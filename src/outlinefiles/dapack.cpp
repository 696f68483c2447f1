/*
 * Packs character outlines and bitmaps into 16-bit words before a record is written, and unpacks
 * them after one is read. The outline entry points pick a packing and a direction from the mode
 * word, then share outlineIo, which runs packPoints, zrrecord_io and unpackPoints in that order as
 * needed; scchar_io does the same for bitmaps with packBitmap and unpackBitmap. Outline packing
 * changes copies of the header and contour table, while the word array B is filled in place. The
 * scale at H(P1 + 14) and the lower y extent at H(P1 + 12) link both directions: the reader needs
 * them to restore outline coordinates.
 */
#include "dapack.h"

#include "dachar.h"
#include "dafile.h"
#include "rwbcontours.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// PACK_NONE passes the arrays through as they are. ZR and RO derive the contour table from the
// point types, SB stores an empty one, and BE keeps the caller's table but recomputes its offsets,
// counts and the extents from the points.
enum Packing { PACK_NONE, PACK_ZR, PACK_RO, PACK_SB, PACK_BE };

constexpr int kMetrics = 8; // H(P1 + 6) ... H(P1 + 13)
constexpr int kMaxStored = 32767;
// Closes each line of positions in R, so a position must stay below it.
constexpr int kRowEnd = 32000;

// Point counts above 32767 sit in a signed word as negative numbers: 40000 is held as -25536 and
// comes back as 40000 here.
int u16(int16_t w)
{
    return int(uint16_t(w));
}

// Rounds halves away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3.
double nint(double v)
{
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

// The header parts of a caller's header: false unless P1 and P2 leave the
// words the packers use inside the 100 floats.
bool parts(const float *h, int *p1, int *p2)
{
    // The negated range also refuses NaN, and it must pass before P1 is used as an index on the
    // next lines.
    if (!(h[2] >= ZR_PART1 && h[2] <= ZR_HEADER_FLOATS - ZR_PART2 - 2))
        return false;
    *p1 = int(h[2]);
    const float second = h[*p1 + 2];
    if (!(second >= ZR_PART2 && *p1 + int(second) + 2 <= ZR_HEADER_FLOATS))
        return false;
    *p2 = int(second);
    return true;
}

// Words of H counted from 1 at offset P1: H(P1 + k).
struct Header {
    float *h;
    int p1;
    int p2;
    float &at(int k) { return h[p1 + k - 1]; }
};

// Smallest whole divisor used to bring the metrics into a signed word, or 0 when one is infinite.
// With extents the width and height plus 1 count too, because coordinates are stored from 1: xmin
// 0 and xmax 32767 span 32768, which gives scale 2.
int scaleOf(Header &hd, bool withExtents)
{
    double m = kMaxStored;
    for (int k = 6; k < 6 + kMetrics; ++k)
        m = std::fmax(m, std::fabs(double(hd.at(k))));
    if (withExtents) {
        m = std::fmax(m, double(hd.at(11)) - hd.at(10) + 1);
        m = std::fmax(m, double(hd.at(13)) - hd.at(12) + 1);
    }
    if (!std::isfinite(m))
        return 0;
    return m <= kMaxStored ? 1 : int(m / kMaxStored) + 1;
}

// Rounds after dividing, so unpacking returns metrics only to the nearest multiple of s.
void divideMetrics(Header &hd, int s)
{
    for (int k = 6; k < 6 + kMetrics; ++k)
        hd.at(k) = float(nint(double(hd.at(k)) / s));
    hd.at(14) = float(s);
}

// The 32-bit record length goes into the first two header floats, one 16-bit half each; the first
// is kept unsigned and the second signed.
void putLength(float *h, int length)
{
    int16_t w[2];
    rwbSplitWords(length, w);
    h[0] = float(uint16_t(w[0]));
    h[1] = float(w[1]);
}

// Sign coding of a point type.
void signed_(int type, int *x, int *y)
{
    if (type == 12 || type == 13)
        *x = -*x;
    if (type == 13 || type == 15)
        *y = -*y;
}

// Inverse of signed_: (+,+) is 14, (+,-) is 15, (-,+) is 12 and (-,-) is 13. It works only because
// stored coordinates are never 0, which could carry no sign.
int typeOf(int x, int y)
{
    if (x < 0)
        return y < 0 ? 13 : 12;
    return y < 0 ? 15 : 14;
}

// The lower bound of 1 keeps the sign free for the point type; it also leaves x = 0 unused, so RO
// can mark its special points with it.
bool storable(double v)
{
    return v >= 1 && v <= kMaxStored;
}

struct Outline {
    const int16_t *types;
    const float *x;
    const float *y;
    int capacity;
};

// Packs into the copies hh (header) and aa (contour table) and into b.
int packPoints(Packing p, const Outline &o, Header &hh, std::vector<int16_t> &aa, int acap,
               int16_t *b, int bcap)
{
    // Checked as a float before the conversion, so a negative, NaN or oversized count never
    // becomes a loop bound.
    const float countF = hh.at(5);
    if (!(countF >= 0 && countF <= float(o.capacity)))
        return ZR_TOO_SMALL;
    int n = int(countF);
    double xmin = 0, ymin = 0;
    if (p == PACK_BE) {
        // BE takes its extents from the points, not from the header. The x origin moves to 0,
        // while the y extents keep their place.
        float lo, hi, ylo, yhi;
        minmax(o.types, o.x, &n, &lo, &hi);
        minmax(o.types, o.y, &n, &ylo, &yhi);
        xmin = lo;
        ymin = ylo;
        hh.at(10) = 0;
        hh.at(11) = float(nint(double(hi) - lo));
        hh.at(12) = float(nint(ylo));
        hh.at(13) = float(nint(yhi));
    } else {
        // The header's lower x extent becomes the origin and is not stored, so unpacked x values
        // are relative to it: xmin 100 turns x = 120 into 20.
        xmin = hh.at(10);
        hh.at(11) -= float(xmin);
        hh.at(10) = 0;
    }
    const int s = scaleOf(hh, true);
    if (s < 1)
        return ZR_TOO_SMALL;
    // BE at scale 1 skips the division and with it the rounding of its remaining metrics; the
    // other packings round them even at scale 1.
    if (p != PACK_BE || s != 1)
        divideMetrics(hh, s);
    hh.at(14) = float(s);

    int st = 0;
    if (p == PACK_ZR || p == PACK_RO) {
        fkhzr_(o.types, o.x, o.y, &n, aa.data(), &acap, &st);
        if (st != 0)
            return st;
    } else if (p == PACK_SB) {
        aa.assign(2, 0);
        rwbSplitWords(2, aa.data());
    }
    // The table is its two length words plus six words for each contour, so 2 means no contours.
    const int la = rwbJoinWords(aa.data());
    if (la < 2 || la > int(aa.size()))
        return ZR_TOO_SMALL;
    // Two length words and an x, y pair for each point; 64 bits keep the product from overflowing
    // before the capacity test.
    const int64_t lb = 2 * int64_t(n) + 2;
    if (lb > bcap)
        return ZR_TOO_SMALL;
    rwbSplitWords(int(lb), b);
    putLength(hh.h, int(lb) + hh.p1 + hh.p2 + 2 + la);

    // For the other packings H(P1 + 12) is already divided by s here, so the loop must subtract it
    // after dividing y, whereas BE subtracts the unscaled minimum first.
    const double storedYmin = p == PACK_BE ? ymin : double(hh.at(12));
    for (int i = 0; i < n; ++i) {
        const int type = o.types[i];
        int px, py;
        // A negative type carries only a rounded y value, without scale or offset; x = 0 marks it
        // for unpackPoints.
        if (p == PACK_RO && type < 0) {
            const double v = nint(o.y[i]);
            if (!(std::fabs(v) <= kMaxStored))
                return ZR_TOO_SMALL;
            px = 0;
            py = int(v);
        } else {
            double vx, vy;
            if (p == PACK_BE) {
                vx = nint((double(o.x[i]) - xmin) / s + 1);
                vy = nint((double(o.y[i]) - ymin) / s + 1);
            } else {
                vx = nint((double(o.x[i]) - xmin) / s + 1);
                // With s = 2, y = -100 and a lower extent of -400, the stored extent is -200 and
                // vy is -50 + 1 + 200 = 151. The reader gets 2 * (151 - 1 - 200) = -100.
                vy = nint(double(o.y[i]) / s + 1 - storedYmin);
            }
            if (!storable(vx) || !storable(vy))
                return ZR_TOO_SMALL;
            px = int(vx);
            py = int(vy);
            int coded = type;
            // In BE a 15 that does not directly follow a 14 is stored with both signs negative, so
            // it reads back as 13.
            if (p == PACK_BE && type == 15 && (i == 0 || o.types[i - 1] != 14))
                coded = 13;
            signed_(coded, &px, &py);
        }
        b[2 + 2 * i] = int16_t(px);
        b[3 + 2 * i] = int16_t(py);
    }

    int contours = (la - 2) / 6;
    if (p == PACK_BE && la > 2) {
        int c = 0;
        for (int i = 0; i < n; ++i) {
            // A contour begins at the first point, whatever its type, and at every 12 after it.
            if (i > 0 && o.types[i] != 12)
                continue;
            int last = i + 1;
            while (last < n && o.types[last] != 12)
                ++last;
            // The table is not enlarged: more contours than the caller's table has entries for is
            // an error.
            if (c >= (acap - 2) / 6 || c >= contours)
                return ZR_TOO_SMALL;
            int16_t *e = aa.data() + 2 + 6 * c;
            // Offset of the contour's first point in B, counted in words from 1: point 0 lies at
            // word 3, right after the length. The last word of the entry takes the point count.
            rwbSplitWords(2 * (i + 1) + 1, e);
            e[5] = int16_t(last - i);
            ++c;
        }
        contours = c;
    }
    // A count beyond a signed word is replaced by the negated number of contours; unpackPoints
    // then recovers it by adding up the table's counts.
    if (n > kMaxStored)
        hh.at(5) = float(-contours);
    return ZR_OK;
}

// Lengths and counts are checked against each other and the capacities before the arrays are
// filled. The header is scaled back in place, so a second call on the same header would not see
// the stored values.
int unpackPoints(Packing p, float *h, const int16_t *a, int acap, const int16_t *b, int bcap,
                 int16_t *types, float *x, float *y, int capacity)
{
    int p1, p2;
    if (!parts(h, &p1, &p2))
        return ZR_READ_FAILED;
    Header hd{h, p1, p2};
    const float sF = hd.at(14);
    if (!(sF >= 1 && sF <= 65535))
        return ZR_READ_FAILED;
    const int s = int(sF);
    // Taken before the metrics are multiplied below, since the point formula needs the extents in
    // stored units.
    const double xs = hd.at(10), ys = hd.at(12);
    const int la = rwbJoinWords(a);
    const int lb = rwbJoinWords(b);
    if (la < 2 || la > acap || (la - 2) % 6 != 0 || lb < 2 || lb > bcap)
        return ZR_READ_FAILED;
    int64_t count = 0;
    // Without contours to add up, the header's count is the only source, and a negative one counts
    // as no points.
    if (p == PACK_SB || la == 2) {
        count = hd.at(5) > 0 ? int64_t(hd.at(5)) : 0;
    } else {
        for (int c = 0; c < (la - 2) / 6; ++c)
            count += u16(a[2 + 6 * c + 5]);
    }
    if (count > capacity)
        return ZR_TOO_SMALL;
    if (2 * count + 2 > lb)
        return ZR_READ_FAILED;
    for (int k = 6; k < 6 + kMetrics; ++k)
        hd.at(k) = float(double(hd.at(k)) * s);
    // Replaces a possible negated contour count by the real number of points, which outlineIo then
    // hands to the caller.
    hd.at(5) = float(count);
    for (int i = 0; i < count; ++i) {
        const int px = b[2 + 2 * i], py = b[3 + 2 * i];
        if (p == PACK_RO && px == 0) {
            types[i] = -1;
            x[i] = 0;
            y[i] = float(py);
            continue;
        }
        types[i] = int16_t(typeOf(px, py));
        const double ax = std::abs(px), ay = std::abs(py);
        x[i] = float(p == PACK_BE ? s * (ax - 1 - xs) : s * (ax - 1));
        y[i] = float(s * (ay - 1 + ys));
    }
    hd.at(14) = 1;
    return ZR_OK;
}

bool isReading(const char *mode)
{
    return zr_mode_is(mode, "READ") || zr_mode_is(mode, "NEXT") || zr_mode_is(mode, "PREV")
        || zr_mode_is(mode, "DEL");
}

bool anyOf(const char *mode, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (zr_mode_is(mode, w))
            return true;
    return false;
}

struct Record {
    const int *slot;
    int *number;
    char *kind;
    int16_t *header;
    const int *capacity;
};

// Packs on copies, writes or reads, unpacks into the caller's arrays.
int outlineIo(Packing p, bool packs, bool unpacks, bool checkOnly, const char *mode,
              const Record &rec, float *h, int16_t *a, const int *acap, int16_t *b,
              const int *bcap, int16_t *types, float *x, float *y, int *npoints, int *status)
{
    if (*acap < 2 || *bcap < 2 || *npoints < 0) {
        *status = ZR_TOO_SMALL;
        return *status;
    }
    // The copies outlive the branch: the write below reads them.
    std::vector<float> hcopy;
    std::vector<int16_t> acopy;
    float *hh = h;
    int16_t *aa = a;
    int aaCap = *acap;
    if (packs && p != PACK_NONE) {
        // Extents, scale and contour table are rewritten while packing; the copies keep the
        // caller's arrays in unpacked form.
        hcopy.assign(h, h + ZR_HEADER_FLOATS);
        acopy.assign(a, a + *acap);
        Header hd{hcopy.data(), 0, 0};
        if (!parts(hcopy.data(), &hd.p1, &hd.p2)) {
            *status = ZR_READ_FAILED;
            return *status;
        }
        const Outline o{types, x, y, *npoints};
        *status = packPoints(p, o, hd, acopy, *acap, b, *bcap);
        if (*status != ZR_OK || checkOnly)
            return *status;
        hh = hcopy.data();
        aa = acopy.data();
        // SB shrinks the table to its two length words, so the capacity passed on must follow the
        // copy, not the caller's array.
        aaCap = int(acopy.size());
    } else if (checkOnly) {
        *status = ZR_OK;
        return *status;
    }
    zrrecord_io(mode, rec.slot, rec.number, rec.kind, rec.header, rec.capacity, hh, aa, &aaCap, b,
                bcap, status);
    if (*status != ZR_OK)
        return *status;
    // The record call worked on the copy, so after an append this header value has to be carried
    // back by hand.
    if (hh != h && zr_mode_is(mode, "APP"))
        h[3] = hh[3];
    if (unpacks && p != PACK_NONE) {
        *status = unpackPoints(p, h, a, *acap, b, *bcap, types, x, y, *npoints);
        // npoints goes in as the room in the point arrays and comes out as the number of points
        // read.
        if (*status == ZR_OK)
            *npoints = int(h[int(h[2]) + 4]);
    }
    return *status;
}

// Bitmap byte stream of B from word 3 on, high half first.
struct ByteWriter {
    int16_t *b;
    int capacity;
    int64_t at = 4; // byte index from the start of B
    bool put(int byte)
    {
        const int64_t word = at / 2;
        if (word >= capacity)
            return false;
        // Writing the high half clears the low one, so an odd number of bytes ends in a zero byte.
        uint16_t w = uint16_t(b[word]);
        w = at % 2 == 0 ? uint16_t(byte << 8) : uint16_t((w & 0xFF00) | byte);
        b[word] = int16_t(w);
        ++at;
        return true;
    }
    // Values below 128 take one byte, larger ones two, with 128 added to the first: 300 becomes
    // 130 and 44, read back as 2 * 128 + 44. 16383 is the largest value that fits.
    bool number(int v)
    {
        if (v < 0 || v > 16383)
            return false;
        if (v < 128)
            return put(v);
        return put(128 + v / 128) && put(v % 128);
    }
    int words() const { return int((at + 1) / 2); }
};

// The words of line l of the bitmap up to its 32000, or false.
bool lineOf(const uint16_t *r, const int32_t *s, int l, int *first, int *length)
{
    // S holds the words used in R, the number of lines, then each line's start in R counted from
    // 1. A start outside the used words or a line without its end mark fails.
    const int used = s[0];
    const int start = s[2 + l];
    if (start < 1 || start > used)
        return false;
    int k = start;
    while (k <= used && r[k - 1] != kRowEnd)
        ++k;
    if (k > used)
        return false;
    *first = start;
    *length = k - start;
    return true;
}

// Each line becomes its first position minus 1, the steps between positions, an optional repeat
// count and a closing 0. Positions 3 and 8 followed by two equal lines give 2, 5, 2, 0. Scaled
// bitmaps are refused.
int packBitmap(bool fold, Header &hd, const uint16_t *r, int rcap, const int32_t *s, int scap,
               int16_t *b, int bcap, int *lb)
{
    if (scaleOf(hd, false) != 1)
        return ZR_BITMAP_SCALED;
    hd.at(14) = 1;
    if (scap < 2 || s[0] < 0 || s[0] > rcap || s[1] < 0 || int64_t(s[1]) + 2 > scap)
        return ZR_TOO_SMALL;
    ByteWriter out{b, bcap};
    if (bcap < 2)
        return ZR_TOO_SMALL;
    const int lines = s[1];
    for (int l = 0; l < lines;) {
        int first, length;
        if (!lineOf(r, s, l, &first, &length))
            return ZR_READ_FAILED;
        int repeat = 0;
        if (fold) {
            // Counts the directly following lines with the same positions; they are stored only as
            // a repeat count and skipped by the outer step.
            for (int m = l + 1; m < lines; ++m) {
                int f2, l2;
                if (!lineOf(r, s, m, &f2, &l2))
                    return ZR_READ_FAILED;
                if (l2 != length || memcmp(r + f2 - 1, r + first - 1, size_t(length) * 2) != 0)
                    break;
                ++repeat;
            }
        }
        int previous = 1;
        for (int k = 0; k < length; ++k) {
            const int v = r[first - 1 + k];
            // The first position may be 1 and give 0, but later ones must rise strictly, because a
            // step of 0 would read as the end of the line.
            if (v < previous + (k > 0 ? 1 : 0) || !out.number(v - previous))
                return ZR_TOO_SMALL;
            previous = v;
        }
        // An empty line always writes its repeat count, even 0, since the reader expects a number
        // before the closing 0.
        if ((repeat > 0 || length == 0) && !out.number(repeat))
            return ZR_TOO_SMALL;
        if (!out.number(0))
            return ZR_TOO_SMALL;
        l += 1 + repeat;
    }
    *lb = out.words();
    // The length is known only now; the writer started at byte 4 to leave these two words free.
    rwbSplitWords(*lb, b);
    return ZR_OK;
}

// Rebuilds R and S from the byte stream. The used and line counts in S are set only on success, so
// after an error they do not describe what was partly stored.
int unpackBitmap(float *h, const int16_t *b, int bcap, uint16_t *r, int rcap, int32_t *s, int scap)
{
    int p1, p2;
    if (!parts(h, &p1, &p2))
        return ZR_READ_FAILED;
    Header hd{h, p1, p2};
    if (hd.at(14) >= 2)
        return ZR_BITMAP_SCALED;
    const int lb = rwbJoinWords(b);
    if (lb < 2 || lb > bcap)
        return ZR_READ_FAILED;
    if (scap < 2)
        return ZR_TOO_SMALL;
    const int64_t bytes = 2 * int64_t(lb - 2);
    int64_t at = 0;
    auto byteAt = [&](int64_t i) {
        const uint16_t w = uint16_t(b[2 + i / 2]);
        return i % 2 == 0 ? int(w >> 8) : int(w & 0xFF);
    };
    auto next = [&](int *v) {
        if (at >= bytes)
            return false;
        int first = byteAt(at++);
        if (first >= 128) {
            if (at >= bytes)
                return false;
            first = (first - 128) * 128 + byteAt(at++);
        }
        *v = first;
        return true;
    };
    int used = 0, lines = 0;
    auto store = [&](int v) {
        if (used >= rcap)
            return false;
        r[used++] = uint16_t(v);
        return true;
    };
    auto startLine = [&] {
        // S needs two count words before the line starts, so scap words hold at most scap - 2
        // lines.
        if (lines + 2 >= scap)
            return false;
        s[2 + lines++] = used + 1;
        return true;
    };
    std::vector<int> numbers;
    for (;;) {
        int first;
        if (!next(&first))
            break;
        numbers.clear();
        int v;
        bool closed = false;
        while (next(&v)) {
            if (v == 0) {
                closed = true;
                break;
            }
            numbers.push_back(v);
        }
        if (!closed)
            break; // a half-filled last word or a cut stream
        int repeat = 0;
        const int start = used;
        if (!startLine())
            return ZR_TOO_SMALL;
        if (numbers.empty()) {
            // A lone number before the closing 0 is the repeat count of an empty line, not a
            // position.
            repeat = first;
        } else {
            // Positions come in pairs, so the first one leaves an odd number of steps; an even
            // number means the last is a repeat count. From 2, 5, 2, 0 the steps 5, 2 yield repeat
            // 2 and positions 3 and 8.
            if (numbers.size() % 2 == 0) {
                repeat = numbers.back();
                numbers.pop_back();
            }
            int position = 1 + first;
            if (position >= kRowEnd || !store(position))
                return ZR_TOO_SMALL;
            for (int d : numbers) {
                position += d;
                if (position >= kRowEnd || !store(position))
                    return ZR_TOO_SMALL;
            }
        }
        if (!store(kRowEnd))
            return ZR_TOO_SMALL;
        // Includes the end mark, so each repeated line is copied complete and gets its own start
        // in S.
        const int length = used - start;
        for (int k = 0; k < repeat; ++k) {
            if (!startLine())
                return ZR_TOO_SMALL;
            for (int w = 0; w < length; ++w)
                if (!store(r[start + w]))
                    return ZR_TOO_SMALL;
        }
    }
    s[0] = used;
    s[1] = lines;
    hd.at(14) = 1;
    return ZR_OK;
}

// A null or unknown subtype selects no packing, and the record is then transferred with the
// caller's arrays unchanged.
Packing zrPacking(const char *subtype)
{
    if (!subtype)
        return PACK_NONE;
    if (zr_mode_is(subtype, "ZR"))
        return PACK_ZR;
    if (zr_mode_is(subtype, "RO"))
        return PACK_RO;
    if (zr_mode_is(subtype, "SB"))
        return PACK_SB;
    return PACK_NONE;
}

} // namespace

// Only ZR packs for APP and CHECK. CHECK never reaches the file: it reports whether the outline
// can be packed, and for the other subtypes returns ZR_OK at once.
int zrchar_io(const char *mode, const int *slot, int *number, char *kind, const char *subtype,
              int16_t *header, const int *capacity, float *h, int16_t *a, const int *acap,
              int16_t *b, const int *bcap, int16_t *types, float *x, float *y, int *npoints,
              int *status)
{
    const Packing p = zrPacking(subtype);
    const bool packs = !isReading(mode)
        && (p == PACK_ZR ? anyOf(mode, {"WRITE", "NEW", "APP", "CHECK"})
                         : anyOf(mode, {"WRITE", "NEW"}));
    const bool unpacks = !anyOf(mode, {"WRITE", "NEW", "DEL", "APP"});
    const Record rec{slot, number, kind, header, capacity};
    return outlineIo(p, packs, unpacks, zr_mode_is(mode, "CHECK"), mode, rec, h, a, acap, b, bcap,
                     types, x, y, npoints, status);
}

int bechar_io(const char *mode, const int *slot, int *number, char *kind, int16_t *header,
              const int *capacity, float *h, int16_t *a, const int *acap, int16_t *b,
              const int *bcap, int16_t *types, float *x, float *y, int *npoints,
              const char *filetype, const int *limit, int *status)
{
    (void)filetype;
    (void)limit;
    const bool packs = !isReading(mode) && anyOf(mode, {"WRITE", "NEW"});
    const bool unpacks = !anyOf(mode, {"WRITE", "NEW", "DEL"});
    const Record rec{slot, number, kind, header, capacity};
    return outlineIo(PACK_BE, packs, unpacks, false, mode, rec, h, a, acap, b, bcap, types, x, y,
                     npoints, status);
}

// WWRF is a write that folds equal neighbouring lines; the record call sees it as an ordinary
// write. The other packing modes store each line separately, and both forms are read by the same
// unpackBitmap.
int scchar_io(const char *mode, const int *slot, int *number, char *kind, int16_t *header,
              const int *capacity, float *h, int16_t *a, const int *acap, int16_t *b,
              const int *bcap, uint16_t *r, const int *rcap, int32_t *s, const int *scap,
              int *status)
{
    if (*acap < 2 || *bcap < 2 || *rcap < 0 || *scap < 0) {
        *status = ZR_TOO_SMALL;
        return *status;
    }
    const bool fold = zr_mode_is(mode, "WWRF");
    const char *word = fold ? "write" : mode;
    const bool packs = fold || anyOf(mode, {"WRITE", "NEW", "APP"});
    const bool unpacks = !anyOf(word, {"WRITE", "NEW", "DEL", "APP"});
    std::vector<float> hcopy(h, h + ZR_HEADER_FLOATS);
    // A contour table of length 2, that is without entries, written in place of the caller's A.
    int16_t empty[2] = {0, 2};
    int16_t *aa = a;
    int aaCap = *acap;
    float *hh = h;
    if (packs) {
        Header hd{hcopy.data(), 0, 0};
        if (!parts(hcopy.data(), &hd.p1, &hd.p2)) {
            *status = ZR_READ_FAILED;
            return *status;
        }
        int lb = 0;
        *status = packBitmap(fold, hd, r, *rcap, s, *scap, b, *bcap, &lb);
        if (*status != ZR_OK)
            return *status;
        // The 4 covers the two words of the empty table and the same 2 that packPoints adds.
        putLength(hcopy.data(), lb + hd.p1 + hd.p2 + 4);
        aa = empty;
        aaCap = 2;
        hh = hcopy.data();
    }
    zrrecord_io(word, slot, number, kind, header, capacity, hh, aa, &aaCap, b, bcap, status);
    if (*status != ZR_OK)
        return *status;
    if (hh != h && zr_mode_is(word, "APP"))
        h[3] = hh[3];
    if (unpacks)
        *status = unpackBitmap(h, b, *bcap, r, *rcap, s, *scap);
    return *status;
}
