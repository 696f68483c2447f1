/*
 * Compiles a feature file into a font of the layout tables alone, passes a Type 1 source to a
 * registered converter, and writes the kerning pairs of an AFM file as feature text. The two font
 * entries copy their arguments into fixed buffers, work inside a try block and turn a fatal
 * message or exhausted memory into result 1. Progress and problems go through featureMessage to a
 * callback or to stderr. Glyph names and GIDs come from a table that is loaded first, sorted once
 * and then searched. Buffers, callback and table are shared file state, so calls must not overlap.
 */
#include "featurecompile.h"

#include "featurebuild.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// ---- Module state: one compile at a time ----

// Any path the system takes (PATH_MAX with its zero); a longer one is
// refused with a message.
constexpr int kArgument = 4096;
constexpr int kDirectory = 4096;

// Doubles as the prefix of messages; while it is empty they start with "HOT".
char g_program[kArgument];
char g_feature[kArgument];
char g_name2gid[kArgument];
char g_alias[kArgument];
char g_cmap[3][kArgument];
char g_menu[kArgument];
char g_source[kArgument];
char g_output[kArgument];
// copyDirectory fills all five slots with the same folder. Slot 0 goes before the source font,
// slot 2 before the output, and slot 4 is handed on as the folder for includes.
char g_directory[5][kDirectory];
FeatureMessageCallback g_callback = nullptr;
// Outlives a conversion, unlike g_callback, which both font entries set back to null when they
// end.
Type1FontConverter g_converter = nullptr;

// The fatal exit: thrown by a FATAL message, caught by the entry.
struct FatalExit {};

// The name points into the pool of the table and is not owned by the entry.
struct Name2GidEntry {
    const char *name;
    uint16_t gid;
};

// Owns three malloc blocks that name2gidClear frees. While loading, byName is in load order;
// finishTable sorts it and makes byGid, a copy in GID order whose names point into the same pool.
// The capacity counts entries, poolCapacity counts bytes.
struct Name2GidTable {
    int count;
    int capacity;
    Name2GidEntry *byName;
    Name2GidEntry *byGid;
    char *pool;
    int poolSize;
    int poolCapacity;
} g_table;

int compareNames(const void *a, const void *b)
{
    return std::strcmp(static_cast<const Name2GidEntry *>(a)->name, static_cast<const Name2GidEntry *>(b)->name);
}

int compareGids(const void *a, const void *b)
{
    const uint16_t x = static_cast<const Name2GidEntry *>(a)->gid, y = static_cast<const Name2GidEntry *>(b)->gid;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Name, then the number as in "%d;name": a decimal, a semicolon, blanks, a name.
bool parseLine(const char *line, long *number, std::string *name)
{
    char *end = nullptr;
    const long n = std::strtol(line, &end, 10);
    // No digits leaves end at the start of the line, and the semicolon must follow the digits
    // directly. "34;a.alt" gives 34 and "a.alt", while "34 ;a.alt" is refused.
    if (end == line || *end != ';')
        return false;
    const char *p = end + 1;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    const char *q = p;
    // The name ends at the first blank, which also drops the line end that fgets keeps. The cast
    // keeps bytes above 127 within the range isspace accepts.
    while (*q && !std::isspace(uint8_t(*q)))
        ++q;
    if (q == p)
        return false;
    *number = n;
    name->assign(p, size_t(q - p));
    return true;
}

// Appends one entry with its own copy of the name, or returns false when memory runs out, leaving
// the table fit for name2gidClear. Entries must all be added before finishTable: growing the pool
// moves the names of byName but not those of byGid.
bool addEntry(const std::string &name, uint16_t gid)
{
    Name2GidTable &t = g_table;
    const int length = int(name.size());
    // Both arrays grow by half again (at least by 128 bytes and 16 entries):
    // steps of a fixed size make a list of 65,536 names take seconds.
    if (t.poolSize + length >= t.poolCapacity) {
        // The test uses >= because the closing zero needs a byte too. Starting from nothing the
        // pool grows to 128, 256, 384 and then 576 bytes; the loop below covers a name longer than
        // one such step.
        int capacity = std::max(t.poolCapacity + t.poolCapacity / 2, t.poolCapacity + 128);
        while (t.poolSize + length >= capacity)
            capacity += 128;
        char *grown = static_cast<char *>(std::malloc(size_t(capacity)));
        if (!grown)
            return false;
        if (t.pool)
            std::memcpy(grown, t.pool, size_t(t.poolSize));
        // Entries point into the pool: move them with it.
        for (int i = 0; i < t.count; ++i)
            t.byName[i].name = grown + (t.byName[i].name - t.pool);
        // The old pool may go only now, since the loop above works out each name's offset from it.
        std::free(t.pool);
        t.pool = grown;
        t.poolCapacity = capacity;
    }
    if (t.count == t.capacity) {
        const int capacity = std::max(t.capacity + t.capacity / 2, t.capacity + 16);
        // The result is kept apart from t.byName, so that after a failure the old array is still
        // there to be freed.
        auto *grown = static_cast<Name2GidEntry *>(std::realloc(t.byName, size_t(capacity) * sizeof(Name2GidEntry)));
        if (!grown)
            return false;
        t.byName = grown;
        t.capacity = capacity;
    }
    char *at = t.pool + t.poolSize;
    std::memcpy(at, name.c_str(), size_t(length) + 1);
    t.poolSize += length + 1;
    t.byName[t.count++] = {at, gid};
    return true;
}

// Kind 0 is a finished message, which gets a line end on stderr; any other kind is text passed
// through as it is. A message lives in a buffer on featureMessage's stack, so a callback must copy
// what it wants to keep.
void emit(int kind, const char *text)
{
    if (g_callback)
        g_callback(kind, text);
    else if (kind == 0)
        fprintf(stderr, "%s\n", text);
    else
        fputs(text, stderr);
}

// The limit reported is one less than the buffer, whose last byte holds the zero: 4095 for a
// buffer of 4096.
void tooLong(const char *what, const char *text, int size)
{
    featureMessage(FEATURE_ERROR, "the %s is %zu characters long, longer than the %d a path may have", what,
                   std::strlen(text), size - 1);
}

// The three arrays run in parallel, and the first text that does not fit ends the copying with 1.
// Both callers put the program name first, so messages about the later paths already carry it.
int copyAll(const char *const *sources, char (*const *buffers)[kArgument], const char *const *what, int n)
{
    for (int i = 0; i < n; ++i)
        if (copyBounded(*buffers[i], kArgument, sources[i])) {
            tooLong(what[i], sources[i], kArgument);
            return 1;
        }
    return 0;
}

// The folder is later put directly before file names with nothing between, so it has to bring its
// own final separator: "out/" and "features.otf" give "out/features.otf".
int copyDirectory(const char *directory)
{
    for (auto &slot : g_directory)
        if (copyBounded(slot, kDirectory, directory)) {
            tooLong("directory", directory, kDirectory);
            return 1;
        }
    return 0;
}

// What a source font is, from its first bytes: a Type 1 or CID-keyed source
// (the kinds the conversion takes), an sfnt or CFF font, or null.
const char *sourceKind(const char *head, size_t n)
{
    // Plain char may be signed, and then a byte such as 0x80 would never equal the constant below.
    const auto *b = reinterpret_cast<const unsigned char *>(head);
    if (n >= 2 && b[0] == 0x80 && b[1] == 0x01)
        return "a Type 1 font";
    if (n >= 2 && b[0] == '%' && b[1] == '!') {
        // Built with its length, so a zero byte among those read does not end the search early.
        const std::string text(head, n);
        return text.find("Resource-CIDFont") != std::string::npos || text.find("/CIDFontType") != std::string::npos
                   ? "a CID-keyed font"
                   : "a Type 1 font";
    }
    if (n >= 4) {
        // Put together with the first byte highest, so the comparison does not depend on the byte
        // order of the machine.
        const uint32_t tag = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        if (tag == 0x4F54544F || tag == 0x00010000 || tag == 0x74727565)
            return "an OpenType or TrueType font";
        if (tag == 0x74746366)
            return "an OpenType font collection";
        if (b[0] == 1 && b[1] == 0 && b[2] >= 4)
            return "a bare CFF font";
    }
    return nullptr;
}

// Reports an ERROR and not a FATAL because it runs inside a catch handler: a FatalExit thrown
// there would not be caught by the handler beside it and would leave the entry.
int outOfMemory()
{
    featureMessage(FEATURE_ERROR, "out of memory");
    return 1;
}

bool readableFile(const char *path)
{
    FILE *f = path ? fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    fclose(f);
    return true;
}

// The folder of a path up to its last separator, "./" without one.
std::string folderOf(const char *path)
{
    const std::string p = path ? path : "";
    const size_t slash = p.find_last_of('/');
    // "fonts/latin/a.fea" gives "fonts/latin", without the slash.
    return slash == std::string::npos ? std::string("./") : p.substr(0, slash);
}

} // namespace

// Writes prefix and text into one line of 256 bytes, cutting what does not fit, and sends it out.
// A FATAL does not return, and callers count on that: the code after one runs only when the
// condition did not hold. It may therefore be raised only beneath an entry that catches FatalExit.
void featureMessage(int level, const char *format, ...)
{
    static const char *const kPrefixes[] = {"%s [NOTE] ", "%s [WARNING] ", "%s [ERROR] ", "%s [FATAL] "};
    char line[256];
    // snprintf returns the length the whole prefix would need, which can exceed the buffer; the
    // text is added only if the prefix fitted. "HOT [ERROR] " takes 12 bytes and leaves 244 for
    // the text and its zero.
    int n = snprintf(line, sizeof line, kPrefixes[std::clamp(level, 0, 3)], g_program[0] ? g_program : "HOT");
    if (n < 0)
        n = 0;
    if (n < int(sizeof line)) {
        va_list args;
        va_start(args, format);
        vsnprintf(line + n, sizeof line - size_t(n), format, args);
        va_end(args);
    }
    emit(0, line);
    // Thrown after the message has gone out, so the reason is reported before the work unwinds.
    if (level >= FEATURE_FATAL)
        throw FatalExit{};
}

// Returns the previous callback so that a caller can put it back. Both font entries replace it
// with their own argument and end with null, so one set here does not last through them.
FeatureMessageCallback featureSetMessageCallback(FeatureMessageCallback callback)
{
    const FeatureMessageCallback old = g_callback;
    g_callback = callback;
    return old;
}

Type1FontConverter featureSetType1Converter(Type1FontConverter converter)
{
    const Type1FontConverter old = g_converter;
    g_converter = converter;
    return old;
}

void featureStreamText(const char *text) { emit(1, text ? text : ""); }

// Returns 0 when the whole text fitted, and 1 when it was cut or there is no room at all. With a
// size of 1 or more the destination ends in a zero either way: at size 4 "abc" fits, while "abcd"
// is stored as "abc" and gives 1. A null source counts as empty.
int copyBounded(char *destination, int size, const char *source)
{
    if (!destination || size <= 0)
        return 1;
    if (!source) {
        destination[0] = 0;
        return 0;
    }
    const size_t length = std::strlen(source);
    if (length < size_t(size)) {
        std::memcpy(destination, source, length + 1);
        return 0;
    }
    std::memcpy(destination, source, size_t(size) - 1);
    destination[size - 1] = 0;
    return 1;
}

// Allocates, resizes and frees through one function: size 0 frees, a null block allocates,
// anything else resizes. When resizing fails the result is null and the old block still belongs to
// the caller.
void *manageMemory(void *, void *block, size_t size)
{
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return block ? std::realloc(block, size) : std::malloc(size);
}

// ---- Name-to-GID table ----

void name2gidReset() { g_table = {}; }

// Zeroes the table after freeing it, so a second call does no harm. Names returned earlier by
// name2gidFindName point into the freed pool and must not be used afterwards.
void name2gidClear()
{
    std::free(g_table.byName);
    std::free(g_table.byGid);
    std::free(g_table.pool);
    g_table = {};
}

void name2gidResetEntry() { name2gidReset(); }
void name2gidClearEntry() { name2gidClear(); }

int name2gidCount() { return g_table.count; }

namespace {
// Both sorted arrays of the loaded entries, and the notes on names and GIDs
// that several entries share.
void finishTable()
{
    // Runs once after the last addEntry, since both lookups use bsearch and need sorted arrays.
    // Without memory for byGid the table still serves lookups by name, and lookups by GID give the
    // fallback name.
    Name2GidTable &t = g_table;
    if (t.count)
        qsort(t.byName, size_t(t.count), sizeof(Name2GidEntry), compareNames);
    if (t.capacity) {
        t.byGid = static_cast<Name2GidEntry *>(std::malloc(size_t(t.capacity) * sizeof(Name2GidEntry)));
        if (t.byGid) {
            std::memcpy(t.byGid, t.byName, size_t(t.count) * sizeof(Name2GidEntry));
            qsort(t.byGid, size_t(t.count), sizeof(Name2GidEntry), compareGids);
        }
    }
    // Sorting puts equal keys side by side, so comparing neighbours finds every repeat; three
    // entries with one name give two notes. The entries stay in the table, and the notes go to
    // stderr even when a callback is set.
    if (t.count >= 2) {
        for (int i = 1; i < t.count; ++i)
            if (std::strcmp(t.byName[i - 1].name, t.byName[i].name) == 0)
                fprintf(stderr, "[NOTE] GIDs %d and %d share the same name \"%s\"\n", t.byName[i - 1].gid,
                        t.byName[i].gid, t.byName[i].name);
        for (int i = 1; t.byGid && i < t.count; ++i)
            if (t.byGid[i - 1].gid == t.byGid[i].gid)
                fprintf(stderr, "[NOTE] Glyphs \"%s\" and \"%s\" share the same GID %d\n", t.byGid[i - 1].name,
                        t.byGid[i].name, t.byGid[i].gid);
    }
}
} // namespace

// Replaces the table with the "number;name" lines of a file. Lines of another form are skipped, so
// a file without any such line still gives 0 and an empty table; 1 means the file did not open or
// memory ran out.
int name2gidLoad(const char *path)
{
    name2gidClear();
    FILE *f = path ? fopen(path, "r") : nullptr;
    if (!f)
        return 1;
    char line[256];
    bool failed = false;
    while (!failed && fgets(line, sizeof line, f)) {
        long number;
        std::string name;
        if (parseLine(line, &number, &name))
            failed = !addEntry(name, uint16_t(number));
    }
    if (failed) {
        fclose(f);
        name2gidClear();
        return 1;
    }
    finishTable();
    fclose(f);
    return 0;
}

// The position in the list becomes the GID. A null name is stored as an empty one rather than left
// out, and the texts are copied, so the caller may release its own afterwards.
int name2gidSetNames(const char *const *names, int count)
{
    name2gidClear();
    for (int i = 0; i < count; ++i)
        if (!addEntry(names[i] ? names[i] : "", uint16_t(i))) {
            name2gidClear();
            return 1;
        }
    finishTable();
    return 0;
}

// Gives -1 for an unknown name as well as for an empty table. When several entries share the name,
// which of their GIDs comes back is not defined.
int name2gidFindGid(const char *name)
{
    if (!name || !g_table.byName || !g_table.count)
        return -1;
    const Name2GidEntry key{name, 0};
    const auto *hit = static_cast<const Name2GidEntry *>(
        bsearch(&key, g_table.byName, size_t(g_table.count), sizeof(Name2GidEntry), compareNames));
    return hit ? hit->gid : -1;
}

// Never returns null: an unknown GID gives the fallback text below, which a caller has to compare
// if it must tell the two apart. A name that was found stays valid until the table is cleared or
// loaded again.
const char *name2gidFindName(int gid)
{
    if (g_table.byGid && g_table.count) {
        const Name2GidEntry key{nullptr, uint16_t(gid)};
        const auto *hit = static_cast<const Name2GidEntry *>(
            bsearch(&key, g_table.byGid, size_t(g_table.count), sizeof(Name2GidEntry), compareGids));
        if (hit)
            return hit->name;
    }
    return "name2gid_noname";
}

// ---- The compile ----

void convertFeaturesOnly(void *, int, const char *name2gidFile, const char *outputName, const char *featureFile,
                         int)
{
    // A missing feature file is an ERROR followed by a return, not a FATAL, so no output is
    // touched and the result of compileFeatureFont stays 0.
    if (featureFile) {
        FILE *f = fopen(featureFile, "r");
        if (!f) {
            featureMessage(FEATURE_ERROR, "Specifed feature file not found: %s \n", featureFile);
            return;
        }
        fclose(f);
    }
    if (name2gidLoad(name2gidFile) != 0)
        featureMessage(FEATURE_FATAL, "could not read name to gid info from file \"%s\"", name2gidFile);
    const std::string output = std::string(g_directory[2]) + (outputName ? outputName : "features.otf");
    // A new file in place of an old one: ext4 writes a truncated file back to
    // the disk at its close, which costs more than the whole compile.
    std::remove(output.c_str());
    FILE *out = fopen(output.c_str(), "w+b");
    if (!out)
        featureMessage(FEATURE_FATAL, "file error <%s> [%s]", std::strerror(errno), output.c_str());
    // The file is closed on every way out, the fatal exit included.
    struct Closer {
        FILE *f;
        ~Closer() { fclose(f); }
    } closer{out};
    // Without a feature file this stays empty and free of errors, and a stub with no tables is
    // written.
    FeatureBuildResult built;
    if (featureFile)
        built = featureBuild(featureFile, folderOf(featureFile), g_directory[4]);
    if (built.errors)
        featureMessage(FEATURE_FATAL, "aborting because of errors");
    if (featureWriteStub(out, built.tables) != 0)
        featureMessage(FEATURE_FATAL, "file error <%s> [%s]", std::strerror(errno), output.c_str());
    featureMessage(FEATURE_NOTE, "Wrote new feature stub file '%s'.", output.c_str());
}

int compileFeatureFont(const char *programName, const char *directory, const char *featureFile,
                       const char *aliasDatabase, const char *name2gidFile, FeatureMessageCallback callback)
{
    name2gidReset();
    // Set before the arguments are copied, so that a complaint about a path that is too long
    // reaches the caller's callback.
    g_callback = callback;
    g_program[0] = 0;
    const char *sources[] = {programName ? programName : "HOT", featureFile, name2gidFile, aliasDatabase};
    // The order must match sources and what, and the count given to copyAll must match all three.
    char(*const buffers[])[kArgument] = {&g_program, &g_feature, &g_name2gid, &g_alias};
    const char *const what[] = {"program name", "feature file path", "glyph list path", "glyph alias database path"};
    if (copyAll(sources, buffers, what, 4) || copyDirectory(directory)) {
        g_program[0] = 0;
        g_callback = nullptr;
        return 1;
    }
    int result = 0;
    try {
        // The alias database is only tried for reading here, and a failure is reported with the
        // text of ENOENT whatever the cause was.
        if (aliasDatabase && !readableFile(aliasDatabase))
            featureMessage(FEATURE_FATAL, "file error <%s> [%s]", std::strerror(ENOENT), aliasDatabase);
        // A missing feature file is passed on as null and not as its empty buffer, because
        // convertFeaturesOnly decides by the pointer.
        convertFeaturesOnly(nullptr, 0, g_name2gid, nullptr, featureFile ? g_feature : nullptr, 0);
    } catch (const FatalExit &) {
        result = 1;
    } catch (const std::bad_alloc &) {
        result = outOfMemory();
    }
    // Reached after success and after both handlers, so the table and the module state do not
    // carry over into the next call.
    name2gidClear();
    g_callback = nullptr;
    g_program[0] = 0;
    return result;
}

int convertFontFile(const char *programName, const char *directory, const char *featureFile, const char *cmap1,
                    const char *cmap2, const char *cmap3, const char *fontMenuDatabase, const char *aliasDatabase,
                    const char *sourceFont, const char *outputFont, uint16_t, uint16_t,
                    FeatureMessageCallback callback)
{
    name2gidReset();
    g_callback = callback;
    g_program[0] = 0;
    const char *sources[] = {programName ? programName : "HOT", featureFile, cmap1, cmap2, cmap3,
                             fontMenuDatabase, aliasDatabase, sourceFont, outputFont};
    char(*const buffers[])[kArgument] = {&g_program, &g_feature, &g_cmap[0], &g_cmap[1], &g_cmap[2],
                                         &g_menu,    &g_alias,   &g_source,  &g_output};
    const char *const what[] = {"program name",         "feature file path",    "first CMap path",
                                "second CMap path",     "third CMap path",      "font menu name database path",
                                "glyph alias database path", "source font path", "output font path"};
    if (copyAll(sources, buffers, what, 9) || copyDirectory(directory)) {
        g_program[0] = 0;
        g_callback = nullptr;
        return 1;
    }
    // Starts as a failure. A finished conversion sets it to 0, and so does a source font or
    // feature file that was not found, which is reported as an ERROR.
    int result = 1;
    try {
        const std::string source = std::string(g_directory[0]) + g_source;
        FILE *f = sourceFont ? fopen(source.c_str(), "rb") : nullptr;
        if (!f) {
            featureMessage(FEATURE_ERROR, "Specifed source font file not found: %s \n", source.c_str());
            result = 0;
        } else {
            // One byte is held back from fread, so the zeroed buffer stays terminated however much
            // is read.
            char head[1024] = {};
            const size_t n = fread(head, 1, sizeof head - 1, f);
            fclose(f);
            // The returned text serves both as wording for messages and as the value compared
            // below; changing it in sourceKind means changing these comparisons as well.
            const char *kind = sourceKind(head, n);
            if (featureFile && !readableFile(featureFile)) {
                featureMessage(FEATURE_ERROR, "Specifed feature file not found: %s \n", featureFile);
                result = 0;
            } else if (!kind) {
                featureMessage(FEATURE_FATAL, "unknown file type [%s]\n", source.c_str());
            } else if (std::strcmp(kind, "a Type 1 font") != 0 && std::strcmp(kind, "a CID-keyed font") != 0) {
                featureMessage(FEATURE_FATAL, "unknown file type [%s]: %s, not a Type 1 or CID-keyed source\n",
                               source.c_str(), kind);
            } else {
                const bool cid = std::strcmp(kind, "a CID-keyed font") == 0;
                if (cid && !cmap1)
                    featureMessage(FEATURE_FATAL, "no CMaps specified [%s]\n", source.c_str());
                const char *const given[] = {cmap1, cmap2, cmap3, fontMenuDatabase, aliasDatabase};
                // Only files that were given are tried, and the first one that cannot be opened
                // ends the conversion before any output exists.
                for (const char *file : given)
                    if (file && !readableFile(file))
                        featureMessage(FEATURE_FATAL, "file error <%s> [%s]", std::strerror(ENOENT), file);
                // CID-keyed sources need the CMaps' mapping of codes to CIDs and an
                // FDArray build of their own; nothing here reads either.
                if (cid)
                    featureMessage(FEATURE_FATAL,
                                   "a CID-keyed font cannot be converted here: the program converts Type 1 "
                                   "fonts (PFA, PFB) only [%s]",
                                   source.c_str());
                if (!g_converter)
                    featureMessage(FEATURE_FATAL,
                                   "%s (%s) cannot be converted here: no font converter is registered [%s]", kind,
                                   head[0] == '%' ? "PFA" : "PFB", source.c_str());
                // The kit names the output after the font when none is given.
                std::string output = std::string(g_directory[2]) + (outputFont && *outputFont ? g_output : "");
                // The folder and the last extension of the source are dropped: "src/Name.bold.pfb"
                // becomes "Name.bold.otf" in the output folder. A dot in first place is kept, so
                // that the stem does not become empty.
                if (!outputFont || !*outputFont) {
                    const char *base = std::strrchr(g_source, '/');
                    std::string stem = base ? base + 1 : g_source;
                    const size_t dot = stem.rfind('.');
                    if (dot != std::string::npos && dot > 0)
                        stem.erase(dot);
                    output += stem + ".otf";
                }
                // Zeroed so that a converter that fails without writing a reason gets the general
                // text instead.
                char error[512] = {};
                if (g_converter(source.c_str(), output.c_str(), featureFile ? g_feature : nullptr, g_directory[4],
                                error, sizeof error) != 0)
                    featureMessage(FEATURE_FATAL, "%s [%s]", error[0] ? error : "the conversion failed",
                                   source.c_str());
                featureMessage(FEATURE_NOTE, "Wrote new font file '%s'.", output.c_str());
                result = 0;
            }
        }
    } catch (const FatalExit &) {
        result = 1;
    } catch (const std::bad_alloc &) {
        result = outOfMemory();
    }
    name2gidClear();
    g_callback = nullptr;
    g_program[0] = 0;
    return result;
}

// ---- Kerning from an AFM file ----

namespace {
// The letter after the last '.' of a path, 0 without one.
char extensionLetter(const char *path)
{
    const char *dot = std::strrchr(path, '.');
    // A path that ends in its dot also gives 0.
    return dot && dot[1] ? dot[1] : 0;
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
// alone would give -2. Opposite kerning values thus stay equal in size.
long roundAway(double v) { return v < 0 ? -long(std::floor(-v + 0.5)) : long(std::floor(v + 0.5)); }
} // namespace

// Scales the KPX pairs of an AFM file to the target units and writes them as a kern feature.
// Returns 0 when done, 1 when the AFM file did not open, and 2 when the output did not, which
// takes precedence over 1. With a null afmPath, or after result 1, the output still gets a comment
// saying there is no kerning.
int kernFeatureFromAfm(const char *afmPath, const char *outputPath, int targetUnitsPerEm)
{
    int result = 0;
    FILE *afm = nullptr;
    if (afmPath) {
        afm = fopen(afmPath, "r");
        if (!afm)
            result = 1;
    }
    FILE *out = outputPath ? fopen(outputPath, "w") : nullptr;
    if (!out) {
        if (afm)
            fclose(afm);
        return 2;
    }
    if (!afm) {
        fputs("# no kerning data available", out);
        fclose(out);
        return result;
    }
    const int target = targetUnitsPerEm > 0 ? targetUnitsPerEm : 1000;
    char line[256];
    int source = 0;
    while (fgets(line, sizeof line, afm)) {
        int units;
        // The first such line decides; a value of zero or less counts as 1000, which also keeps
        // the division below from having a zero divisor.
        if (sscanf(line, "Comment UnitsPerEm %d", &units) == 1) {
            source = units > 0 ? units : 1000;
            break;
        }
    }
    // With no units stated, the extension decides: ".afm" means 1000, an extension starting with t
    // means 2048, and any other takes the target, which leaves the values unscaled.
    if (!source) {
        const char letter = extensionLetter(afmPath);
        source = letter == 'a' || letter == 'A' ? 1000 : letter == 't' || letter == 'T' ? 2048 : target;
    }
    // Divided as doubles, since whole numbers would lose the fraction. From 2048 to 1000 units the
    // scale is about 0.488, and a pair of -50 becomes -24.
    const double scale = double(target) / double(source);
    // The search for the units has used up lines, possibly the whole file, and the scale had to be
    // known before the first pair is written.
    rewind(afm);
    char first[256], second[256];
    int value;
    bool started = false;
    while (fgets(line, sizeof line, afm)) {
        // The width of 255 leaves room for the zero in each 256-byte name. A line that does not
        // yield two names and a number is passed over.
        if (sscanf(line, "KPX %255s %255s %d", first, second, &value) != 3)
            continue;
        // The block is opened only at the first pair, so a file without pairs gives the comment at
        // the end and not an empty feature.
        if (!started) {
            fputs("feature kern {\n", out);
            started = true;
        }
        fprintf(out, "pos %s %s %d;\n", first, second, int(roundAway(value * scale)));
    }
    fputs(started ? "} kern;\n" : "# no kerning data available", out);
    fclose(afm);
    fclose(out);
    return result;
}
