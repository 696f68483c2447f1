// Reading a variation-sequence description file into a mapping list.
#include "sfntcmap.h"

#include "readtable.h"
#include "zovalloc.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool separator(char c)
{
    return c == ' ' || c == '\t' || c == ';';
}

// Stops at the terminating zero too, since that is no separator, so the walk cannot leave the
// string.
void skipSeparators(const char **p)
{
    while (separator(**p))
        ++*p;
}

// Accepts one leading x and digits of either case, and leaves *p behind the last digit. Fails
// without a digit or when the value passes 32 bits, as 1FFFFFFFF does at its ninth digit.
bool hexNumber(const char **p, uint32_t *value)
{
    if (**p == 'x')
        ++*p;
    // Wider than the result: v is at most FFFFFFFF before each step, so the next digit cannot wrap
    // it and the excess is seen.
    uint64_t v = 0;
    int digits = 0;
    while (isxdigit((unsigned char)**p)) {
        v = v * 16 + uint32_t(isdigit((unsigned char)**p) ? **p - '0' : (tolower((unsigned char)**p) - 'a' + 10));
        if (v > 0xFFFFFFFFu)
            return false;
        ++*p;
        ++digits;
    }
    *value = uint32_t(v);
    return digits > 0;
}

bool collectionChar(char c)
{
    return isalnum((unsigned char)c) || c == '+' || c == '-' || c == '.' || c == '_';
}

bool nameChar(char c)
{
    return isalnum((unsigned char)c) || c == '.' || c == '_';
}

// LineComment also covers blank lines. LineSkipped is what readFile counts for the caller, and the
// mapping is set only with LineRead.
enum LineKind { LineComment, LineSkipped, LineRead };

// The glyph of one line; skipped when it does not parse or its sequence is
// not in the lists.
LineKind parseLine(const char *line, const uclList *cids, const uclList *names, CmapMapping *out)
{
    const char *p = line;
    skipSeparators(&p);
    if (*p == 0 || *p == '\n' || *p == '\r' || *p == '#')
        return LineComment;
    uint32_t base = 0, selector = 0;
    // The separator is required so that a number with other text attached, such as 4E00-4E05, is
    // not taken for 4E00.
    if (!hexNumber(&p, &base) || !separator(*p))
        return LineSkipped;
    skipSeparators(&p);
    if (!hexNumber(&p, &selector) || !separator(*p))
        return LineSkipped;
    skipSeparators(&p);
    const char *collection = p;
    while (collectionChar(*p))
        ++p;
    // The collection name has to be present but is not compared with anything.
    if (p == collection || !separator(*p))
        return LineSkipped;
    skipSeparators(&p);
    uclValue key{};
    char nameBuffer[256];
    int32_t index = -1;
    const uclList *list = nullptr;
    if (strncmp(p, "CID+", 4) == 0) {
        p += 4;
        uint32_t cid = 0;
        int digits = 0;
        // The limit is tested after each digit, so cid never grows beyond 655359 and cannot wrap,
        // however many digits follow.
        while (isdigit((unsigned char)*p)) {
            cid = cid * 10 + uint32_t(*p++ - '0');
            if (cid > 65535)
                return LineSkipped;
            ++digits;
        }
        if (!digits)
            return LineSkipped;
        uclValueSetNumber(&key, cid);
        list = cids;
    } else {
        const char *name = p;
        while (nameChar(*p))
            ++p;
        // The name must end at another character; the line end counts.
        if (p == name || *p == 0)
            return LineSkipped;
        // Leaves room for the terminating zero: at most 255 characters of the name are kept.
        const size_t n = size_t(p - name) < sizeof nameBuffer ? size_t(p - name) : sizeof nameBuffer - 1;
        memcpy(nameBuffer, name, n);
        nameBuffer[n] = 0;
        uclValueSetString(&key, nameBuffer);
        list = names;
    }
    index = uclFindCode(list, &key);
    if (index < 0)
        return LineSkipped;
    const uclGid *gid = uclEntryGidAt(list, uint32_t(index));
    // Only entries whose glyph is held as a number can give a mapping.
    if (uclGidValueType(gid) != UCLNumType)
        return LineSkipped;
    *out = CmapMapping{base, selector, uint16_t(uclGidNumber(gid)), 0};
    return LineRead;
}

// Counts (out null) or fills the mappings of the file; *skipped counts the
// lines that give none.
uint32_t readFile(FILE *f, const uclList *cids, const uclList *names, CmapMapping *out, uint32_t limit,
                  uint32_t *skipped)
{
    char line[256];
    uint32_t n = 0;
    *skipped = 0;
    bool tail = false;
    while (read_line(line, sizeof line, f) == line) {
        // A line longer than the buffer comes in pieces: its first is read,
        // the rest belong to it and count for nothing.
        const bool inTail = tail;
        // A piece without a newline is continued by the next one, unless it is the unterminated
        // last line of the file.
        tail = !strchr(line, '\n') && !feof(f);
        if (inTail)
            continue;
        CmapMapping m;
        const LineKind kind = parseLine(line, cids, names, &m);
        if (kind == LineSkipped)
            ++*skipped;
        if (kind != LineRead)
            continue;
        if (out) {
            // The array has room only for what the first pass counted; the file may have grown
            // since.
            if (n >= limit)
                break;
            out[n] = m;
        }
        ++n;
    }
    return n;
}

} // namespace

SfntStatus ttcmapUvsAllocCodeGidList(const char *path, const uclList *cids, const uclList *names,
                                     CmapMappingList *out)
{
    return ttcmapUvsReadCodeGidList(path, cids, names, out, nullptr);
}

// Reads the file twice: the first pass counts the mappings, the second fills an array of exactly
// that size.
SfntStatus ttcmapUvsReadCodeGidList(const char *path, const uclList *cids, const uclList *names,
                                    CmapMappingList *out, uint32_t *skipped)
{
    uint32_t skippedLines = 0;
    if (skipped)
        *skipped = 0;
    if (!out)
        return SFNT_INVALID;
    *out = CmapMappingList{};
    FILE *f = path ? fopen(path, "rb") : nullptr;
    if (!f)
        return 0;
    const uint32_t count = readFile(f, cids, names, nullptr, 0, &skippedLines);
    // Stored before the allocation, so the caller gets the count of skipped lines even when memory
    // runs out.
    if (skipped)
        *skipped = skippedLines;
    // zovmalloc takes an int. With 12 bytes per mapping the largest count that passes is
    // 178956970.
    if (count > INT32_MAX / sizeof(CmapMapping)) {
        fclose(f);
        return SFNT_NO_MEMORY;
    }
    out->entries = static_cast<CmapMapping *>(zovmalloc(int(count * sizeof(CmapMapping))));
    if (!out->entries) {
        fclose(f);
        return SFNT_NO_MEMORY;
    }
    rewind(f);
    // The count is taken from the second pass, so it covers only filled entries even if the file
    // has become shorter.
    out->count = readFile(f, cids, names, out->entries, count, &skippedLines);
    out->capacity = count;
    fclose(f);
    return 0;
}
