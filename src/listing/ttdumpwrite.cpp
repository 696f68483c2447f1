#include "ttdumpwrite.h"

#include "layoutcoverage.h"
#include "ttdumplayout.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

char (*ttdumpGlyphNames)[32] = nullptr;

namespace {

constexpr size_t kGrowth = size_t(1) << 20;
constexpr size_t kFirstGrowth = size_t(1) << 16;

struct MappedListing {
    int fd;
    char *base;
    size_t capacity; // the file's length while open
    size_t used;
    bool failed;
};

// The listing open through ttOpenListing: its lines go straight into the
// mapping, which is the file, so each line is in the file once written.
thread_local FILE *gMappedStream = nullptr;
thread_local MappedListing *gMapped = nullptr;

bool reserve(MappedListing *m, size_t needed)
{
    if (needed <= m->capacity)
        return true;
    // Small listings stay small; large ones grow a megabyte at a time.
    const size_t step = std::min(std::max(m->capacity, kFirstGrowth), kGrowth);
    const size_t capacity = (needed / step + 1) * step;
    // Zeros written ahead put the pages in the page cache: the faults of a
    // mapping over a hole in the file cost more than the formatting does.
    static const char zeros[1 << 16] = {};
    for (size_t at = m->capacity; at < capacity;) {
        const size_t n = std::min(sizeof zeros, capacity - at);
        if (pwrite(m->fd, zeros, n, off_t(at)) != ssize_t(n))
            return false;
        at += n;
    }
    void *base = m->base ? mremap(m->base, m->capacity, capacity, MREMAP_MAYMOVE)
                         : mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m->fd, 0);
    if (base == MAP_FAILED)
        return false;
    m->base = static_cast<char *>(base);
    m->capacity = capacity;
    return true;
}

ssize_t mappedWrite(void *cookie, const char *text, size_t size)
{
    auto *m = static_cast<MappedListing *>(cookie);
    if (m->failed || !reserve(m, m->used + size)) {
        m->failed = true;
        return 0;
    }
    memcpy(m->base + m->used, text, size);
    m->used += size;
    return ssize_t(size);
}

int mappedClose(void *cookie)
{
    auto *m = static_cast<MappedListing *>(cookie);
    if (gMapped == m) {
        gMapped = nullptr;
        gMappedStream = nullptr;
    }
    bool ok = !m->failed;
    if (m->base)
        ok = munmap(m->base, m->capacity) == 0 && ok;
    ok = ftruncate(m->fd, off_t(m->used)) == 0 && ok;
    ok = close(m->fd) == 0 && ok;
    free(m);
    return ok ? 0 : -1;
}

const char kBlanks[] = "                                                                ";

// The mapping of f when it is the open listing, else null. The listers
// write such a stream only through these helpers, so its own buffer stays
// empty and nothing can overtake a line.
MappedListing *direct(FILE *f)
{
    if (f != gMappedStream || !gMapped || gMapped->failed)
        return nullptr;
    return gMapped;
}

// The printf conversions of the listings (%d %u %x %s %c %f with flags 0 and
// -, a width and a precision, l and h) written into out, which holds at least
// room bytes; -1 for anything else, which vsnprintf then formats. The C
// library's string streams copy byte by byte, a tenth of a listing's time.
int quickFormat(char *out, size_t room, const char *format, va_list args)
{
    char *o = out;
    char *const end = out + room;
    for (const char *p = format; *p; ++p) {
        const char *percent = strchrnul(p, '%');
        if (size_t(end - o) < size_t(percent - p))
            return -1;
        memcpy(o, p, size_t(percent - p));
        o += percent - p;
        p = percent;
        if (!*p)
            break;
        ++p;
        bool zero = false, left = false;
        for (; *p == '0' || *p == '-'; ++p)
            (*p == '0' ? zero : left) = true;
        int width = 0, precision = -1;
        for (; *p >= '0' && *p <= '9'; ++p)
            width = width * 10 + (*p - '0');
        if (*p == '.') {
            precision = 0;
            for (++p; *p >= '0' && *p <= '9'; ++p)
                precision = precision * 10 + (*p - '0');
        }
        bool isLong = false;
        for (; *p == 'l' || *p == 'h'; ++p)
            isLong = isLong || *p == 'l';
        char digits[64];
        char *d = digits + sizeof digits;
        const char *text = nullptr;
        size_t length = 0;
        bool negative = false;
        switch (*p) {
        case '%':
            text = "%";
            length = 1;
            break;
        case 'd':
        case 'i': {
            const long v = isLong ? va_arg(args, long) : va_arg(args, int);
            negative = v < 0;
            unsigned long u = negative ? 0ul - (unsigned long)v : (unsigned long)v;
            do
                *--d = char('0' + u % 10);
            while (u /= 10);
            break;
        }
        case 'u':
        case 'x': {
            unsigned long u = isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned);
            const unsigned base = *p == 'x' ? 16 : 10;
            do
                *--d = "0123456789abcdef"[u % base];
            while (u /= base);
            break;
        }
        case 'c':
            digits[0] = char(va_arg(args, int));
            text = digits;
            length = 1;
            break;
        case 's':
            text = va_arg(args, const char *);
            if (!text)
                text = "(null)";
            length = strlen(text);
            if (precision >= 0 && length > size_t(precision))
                length = size_t(precision);
            break;
        case 'f':
            // Rare (version numbers): the C library's own rounding.
            length = size_t(snprintf(digits, sizeof digits, "%.*f", precision < 0 ? 6 : precision, va_arg(args, double)));
            if (length >= sizeof digits)
                return -1;
            negative = digits[0] == '-';
            text = digits + (negative ? 1 : 0);
            length -= negative ? 1 : 0;
            break;
        default:
            return -1;
        }
        if (!text) {
            text = d;
            length = size_t(digits + sizeof digits - d);
        }
        const size_t body = length + (negative ? 1 : 0);
        const size_t pad = size_t(width) > body ? size_t(width) - body : 0;
        if (size_t(end - o) < pad + body)
            return -1;
        if (!left && !zero)
            o = static_cast<char *>(memset(o, ' ', pad)) + pad;
        if (negative)
            *o++ = '-';
        if (!left && zero)
            o = static_cast<char *>(memset(o, '0', pad)) + pad;
        memcpy(o, text, length);
        o += length;
        if (left)
            o = static_cast<char *>(memset(o, ' ', pad)) + pad;
    }
    return int(o - out);
}

void writeText(FILE *f, int indent, const char *format, va_list args)
{
    if (MappedListing *m = direct(f)) {
        if (indent < 0)
            indent = 0;
        va_list again;
        va_copy(again, args);
        size_t room = m->capacity - m->used;
        if (room < size_t(indent) + 512 && !reserve(m, m->used + size_t(indent) + 512))
            m->failed = true;
        room = m->capacity - m->used;
        if (!m->failed) {
            memset(m->base + m->used, ' ', size_t(indent));
            va_list quick;
            va_copy(quick, args);
            int n = quickFormat(m->base + m->used + indent, room - size_t(indent), format, quick);
            va_end(quick);
            if (n < 0)
                n = vsnprintf(m->base + m->used + indent, room - size_t(indent), format, args);
            if (n >= 0 && size_t(n) >= room - size_t(indent)) {
                if (reserve(m, m->used + size_t(indent) + size_t(n) + 1))
                    vsnprintf(m->base + m->used + indent, size_t(n) + 1, format, again);
                else
                    m->failed = true;
            }
            if (!m->failed && n >= 0)
                m->used += size_t(indent) + size_t(n);
        }
        va_end(again);
        return;
    }
    for (; indent > 0; indent -= int(sizeof kBlanks - 1))
        fwrite(kBlanks, 1, size_t(indent < int(sizeof kBlanks - 1) ? indent : int(sizeof kBlanks - 1)), f);
    vfprintf(f, format, args);
}

} // namespace

FILE *ttOpenListing(const char *path)
{
    if (!path)
        return nullptr;
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            close(fd);
        return fopen(path, "a+");
    }
    auto *m = static_cast<MappedListing *>(calloc(1, sizeof(MappedListing)));
    if (!m) {
        close(fd);
        return nullptr;
    }
    *m = {fd, nullptr, size_t(st.st_size), size_t(st.st_size), false};
    if (!reserve(m, m->used + 1)) {
        // A file system without shared mappings: the plain stream.
        const int restored = ftruncate(fd, st.st_size);
        (void)restored;
        close(fd);
        free(m);
        return fopen(path, "a+");
    }
    cookie_io_functions_t io{};
    io.write = mappedWrite;
    io.close = mappedClose;
    FILE *f = fopencookie(m, "w", io);
    if (!f) {
        mappedClose(m);
        return nullptr;
    }
    gMappedStream = f;
    gMapped = m;
    return f;
}

bool ttListingFailed(FILE *f)
{
    if (f == gMappedStream && gMapped)
        return gMapped->failed;
    return ferror(f) != 0;
}

void ttLine(FILE *f, int indent, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    writeText(f, indent, format, args);
    va_end(args);
    ttEnd(f);
}

void ttPart(FILE *f, int indent, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    writeText(f, indent, format, args);
    va_end(args);
}

void ttPartV(FILE *f, int indent, const char *format, va_list args)
{
    writeText(f, indent, format, args);
}

void ttWrite(FILE *f, const char *text, size_t size)
{
    if (MappedListing *m = direct(f)) {
        if (reserve(m, m->used + size)) {
            memcpy(m->base + m->used, text, size);
            m->used += size;
        } else {
            m->failed = true;
        }
        return;
    }
    fwrite(text, 1, size, f);
}

void ttEnd(FILE *f)
{
    if (MappedListing *m = direct(f)) {
        if (reserve(m, m->used + 1))
            m->base[m->used++] = '\n';
        else
            m->failed = true;
        return;
    }
    fputc('\n', f);
    fflush(f);
}

CoverageWalk ttCoverageWalk(const CoverageTable *coverage)
{
    return CoverageWalk{coverage, 0, 0, 0};
}

int32_t ttCoverageGlyph(CoverageWalk *w, int32_t index)
{
    const CoverageTable *c = w->coverage;
    if (!c)
        return -1;
    int32_t glyph = -1;
    if (c->coverageFormat == 2 && c->format && index >= 0) {
        const auto *f = static_cast<const CoverageFormat2 *>(c->format);
        if (index < w->next)
            *w = CoverageWalk{c, 0, 0, 0};
        for (; f->rangeRecords && w->range < f->rangeCount; ++w->range, w->offset = 0) {
            const RangeRecord &r = f->rangeRecords[w->range];
            if (r.endGlyphId < r.startGlyphId)
                continue;
            const int64_t left = int64_t(r.endGlyphId) - r.startGlyphId + 1 - w->offset;
            if (int64_t(index) - w->next < left) {
                w->offset += index - w->next;
                w->next = index;
                return int32_t(r.startGlyphId + w->offset);
            }
            w->next = int32_t(w->next + left);
        }
    }
    // Another format, or past the end: the model's own answer and note.
    GetSingleCoverageValue(c, index, &glyph);
    return glyph;
}

const char *ttGlyphName(int32_t g)
{
    if (!ttdumpGlyphNames || g < 0 || g > 65535)
        return "?";
    // A name is at most 31 characters; a table filled by hand may lack the NUL.
    char *name = ttdumpGlyphNames[g];
    name[31] = '\0';
    return name;
}
