#include "ttdumpwrite.h"

#include "layoutcoverage.h"
#include "ttdumplayout.h"

#include "outfileio.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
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
    // The listing grows in a file beside its target, which takes its place
    // when it is closed: a listing stopped half way leaves the target as it
    // was, never padded with the growth's zeros.
    std::string temp, target;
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
    bool kept = !m->base || munmap(m->base, m->capacity) == 0;
    kept = ftruncate(m->fd, off_t(m->used)) == 0 && kept;
    kept = close(m->fd) == 0 && kept;
    // What was written before a failure stays, as with a plain stream.
    if (kept)
        kept = outfile_rename(m->temp.c_str(), m->target.c_str()) == 0;
    if (!kept)
        outfile_remove(m->temp.c_str());
    const bool ok = kept && !m->failed;
    delete m;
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

namespace {

// The target's text so far into the new file: a listing appends to it.
bool copyInto(int to, const char *path, size_t *size)
{
    *size = 0;
    const int from = open(path, O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return errno == ENOENT;
    char buffer[1 << 16];
    bool ok = true;
    for (ssize_t n; ok && (n = read(from, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        ok = pwrite(to, buffer, size_t(n), off_t(*size)) == n;
        *size += size_t(n);
    }
    close(from);
    return ok;
}

} // namespace

FILE *ttOpenListing(const char *path)
{
    if (!path)
        return nullptr;
    struct stat st {};
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode))
        return fopen(path, "a+");
    std::string temp(strlen(path) + 64, '\0');
    FILE *beside = outfile_create_beside(path, temp.data(), temp.size());
    if (!beside)
        return nullptr;
    temp.resize(strlen(temp.c_str()));
    const int fd = fcntl(fileno(beside), F_DUPFD_CLOEXEC, 0);
    outfile_close(beside);
    size_t size = 0;
    auto *m = fd < 0 ? nullptr : new (std::nothrow) MappedListing{fd, nullptr, 0, 0, false, temp, path};
    if (!m || !copyInto(fd, path, &size)) {
        if (fd >= 0)
            close(fd);
        outfile_remove(temp.c_str());
        delete m;
        return nullptr;
    }
    m->capacity = m->used = size;
    if (!reserve(m, m->used + 1)) {
        // A file system without shared mappings: the plain stream.
        close(fd);
        outfile_remove(temp.c_str());
        delete m;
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
