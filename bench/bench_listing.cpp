// The table listings beside fontTools' ttx of the same tables, both timed in
// the same run: the tables of DejaVuSans, the 'cmap' of the first member of
// the CJK collection, the 'post' listing of a built 65535-glyph font, the
// kerning and instruction tables of DejaVuSans and FreeSerif, and the
// embedded bitmaps of the first member of uming.ttc.
#include <benchmark/benchmark.h>

#include "sfntfile.h"
#include "sfntnum.h"
#include "ttcfile.h"
#include "ttdump.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Pairs the tag handed to ttx with the function that lists the same table, so both sides cover the
// same work. A nonzero return from the function counts as failure.
struct Lister {
    const char *tag;
    uint16_t (*list)(SfntFont *, const char *);
};

// The listers of this family whose tables DejaVuSans has.
const Lister kDejaVuListers[] = {{"head", ttdumpHead}, {"hhea", ttdumpHhea}, {"maxp", ttdumpMaxp},
                                 {"hmtx", ttdumpHmtx}, {"loca", ttdumpLoca}, {"gasp", ttdumpGasp},
                                 {"cmap", ttdumpCmap}, {"name", ttdumpName}, {"OS/2", ttdumpOS2},
                                 {"post", ttdumpPost}};

// A scratch folder for the listings and the ttx output, removed with it.
struct Scratch {
    std::string dir;
    Scratch()
    {
        // The bitmap listings and their ttx output run to hundreds of
        // megabytes: TMPDIR may put them on a disk with room.
        const char *tmp = getenv("TMPDIR");
        // An empty TMPDIR counts as unset. The template has to be a writable string because
        // mkdtemp puts the unique suffix into it in place.
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kyv-listing-bench-XXXXXX";
        dir = mkdtemp(tmpl.data()) ? tmpl.c_str() : "/tmp";
    }
    ~Scratch() { (void)!system(("rm -rf '" + dir + "'").c_str()); }
    std::string file(const char *name) const { return dir + "/" + name; }
};

// Wall-clock milliseconds of fontTools' ttx over the tables; 0 when it fails.
double ttxMs(const std::string &font, const std::vector<std::string> &tags, int member, const std::string &out)
{
    const char *python = getenv("KYV_PYTHON");
    std::string command = std::string(python && *python ? python : "/usr/bin/python3") + " -m fontTools.ttx -q -o '"
        + out + "'";
    // A negative member means a plain font file. For a collection, -y picks the member, counted
    // from 0.
    if (member >= 0)
        command += " -y " + std::to_string(member);
    // The quotes keep the trailing space of a tag such as 'cvt ', which the shell would otherwise
    // drop.
    for (const std::string &t : tags)
        command += " -t '" + t + "'";
    command += " '" + font + "' >/dev/null 2>&1";
    // The clock spans the whole command, so Python's start and the font's loading are part of the
    // fontTools figure.
    const auto start = std::chrono::steady_clock::now();
    const int rc = system(command.c_str());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? ms : 0;
}

// Our milliseconds per round beside fontTools' for the same work.
void setCounters(benchmark::State &state, double oursTotalMs, double ttx)
{
    // The total covers all rounds and is divided by their number: 500 ms over 5 rounds gives 100,
    // and with ttx at 2000 ms the ratio is 20. A failed ttx leaves the ratio at 0.
    const double ours = state.iterations() ? oursTotalMs / double(state.iterations()) : 0;
    state.counters["kyv_ms"] = ours;
    state.counters["fonttools_ms"] = ttx;
    state.counters["ratio"] = ours > 0 ? ttx / ours : 0;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ListingDejaVuTables(benchmark::State &state)
{
    SfntFont *font = nullptr;
    if (SfntRead(&font, kDejaVuSans)) {
        state.SkipWithError("DejaVuSans.ttf cannot be read");
        return;
    }
    Scratch scratch;
    const std::string listing = scratch.file("listing.txt");
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const Lister &l : kDejaVuListers) {
            // The title block is written first, and the lister runs only if that succeeded, since
            // a nonzero result ends the condition.
            if (ttdumpHeader(font, listing.c_str()) || l.list(font, listing.c_str())) {
                state.SkipWithError("a listing failed");
                break;
            }
        }
        total += msSince(start);
    }
    SfntClose(&font);
    std::vector<std::string> tags;
    for (const Lister &l : kDejaVuListers)
        tags.push_back(l.tag);
    // ttx runs after the timed loop, so its cost stays out of the benchmark's own time.
    setCounters(state, total, ttxMs(kDejaVuSans, tags, -1, scratch.file("out.ttx")));
}

void BM_ListingCjkCmap(benchmark::State &state)
{
    TTCFont *ttc = nullptr;
    if (TTCRead(&ttc, kNotoCjk)) {
        state.SkipWithError("no CJK collection installed");
        return;
    }
    Scratch scratch;
    const std::string listing = scratch.file("listing.txt");
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (ttdumpHeader(ttc->header->fonts[0], listing.c_str()) || ttdumpCmap(ttc->header->fonts[0], listing.c_str()))
            state.SkipWithError("the listing failed");
        total += msSince(start);
    }
    // The member font is reached through the collection, so only the collection is closed, and
    // only after the last listing.
    TTCClose(&ttc);
    setCounters(state, total, ttxMs(kNotoCjk, {"cmap"}, 0, scratch.file("out.ttx")));
}

// Appends the low 16 bits with the high byte first, the byte order of font files: 0x1234 becomes
// 0x12, 0x34.
void put16(std::vector<uint8_t> &b, unsigned v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void put32(std::vector<uint8_t> &b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

void addTable(SfntFont *font, const char *tag, const std::vector<uint8_t> &bytes)
{
    SfntTableEntry e{};
    e.tag = SfntStringToTag(tag);
    e.length = uint32_t(bytes.size());
    // The zeroed buffer is rounded up to a multiple of 4 with 4 to 7 spare bytes: 5 bytes of data
    // get 12. The entry's length stays the unpadded size.
    e.data = static_cast<uint8_t *>(calloc(1, (bytes.size() + 7) & ~size_t(3)));
    memcpy(e.data, bytes.data(), bytes.size());
    SfntAddTable(font, &e);
}

// 65535 glyphs named in a format 2.0 'post'; a 'cmap' whose format 4
// subtable reaches most of them through delta segments and the rest
// through one array segment, and a format 0 subtable.
SfntFont *bigPostFont()
{
    auto *font = static_cast<SfntFont *>(calloc(1, sizeof(SfntFont)));
    font->directory = static_cast<SfntDirectory *>(calloc(1, sizeof(SfntDirectory)));
    font->directory->sfntVersion = 0x00010000;
    std::vector<uint8_t> post;
    // The version and seven zero words make up the 32-byte header that comes before the glyph
    // count.
    put32(post, 0x00020000);
    for (int i = 0; i < 7; ++i)
        put32(post, 0);
    put16(post, 65535);
    // Both branches give g itself. Indices below 258 mean the standard Macintosh names, and the
    // others count into the strings that follow: glyph 300 has index 300, string 42, "g00300".
    for (unsigned g = 0; g < 65535; ++g)
        put16(post, g < 258 ? g : 258 + (g - 258));
    // Each name is a length byte followed by its characters, without a terminator. The order must
    // match the indices above, so the first string belongs to glyph 258.
    for (unsigned g = 258; g < 65535; ++g) {
        char name[16];
        const int n = snprintf(name, sizeof name, "g%05u", g);
        post.push_back(uint8_t(n));
        post.insert(post.end(), name, name + n);
    }
    addTable(font, "post", post);

    // Segments of 256 codes each from 0x0100 mapped by delta, then one array
    // segment 0x0020-0x00FF, then 0xFFFF.
    std::vector<std::vector<unsigned>> segments; // start, end, delta
    // This gives 254 segments, the last one 0xFE00-0xFEFF. The start cancels out of the delta,
    // which is 44 for each: code 0x0100 maps to glyph 300 and 0xFEFF to 65323, still below the
    // glyph count.
    for (unsigned start = 0x100; start + 255 < 0xFF00; start += 256)
        segments.push_back({start, start + 255, (start - 0x100 + 300 - start) & 0xFFFF});
    const unsigned arrayStart = 0x20, arrayEnd = 0xFF;
    // The two extra segments are the array segment and the closing 0xFFFF one, 256 in all.
    const size_t n = segments.size() + 2;
    std::vector<uint8_t> f4;
    put16(f4, 4);
    // Placeholder for the subtable's length, filled in once all of it is written.
    put16(f4, 0);
    put16(f4, 0);
    put16(f4, unsigned(2 * n));
    put16(f4, 0);
    put16(f4, 0);
    put16(f4, 0);
    // Format 4 needs its segments in ascending order of end code, so the array segment comes first
    // here. The start, delta and range offset arrays below must keep this same order.
    put16(f4, arrayEnd);
    for (const auto &s : segments)
        put16(f4, s[1]);
    put16(f4, 0xFFFF);
    put16(f4, 0);
    put16(f4, arrayStart);
    for (const auto &s : segments)
        put16(f4, s[0]);
    put16(f4, 0xFFFF);
    // A delta of 0 leaves the glyph numbers read from the array unchanged.
    put16(f4, 0);
    for (const auto &s : segments)
        put16(f4, s[2]);
    // Deltas add modulo 65536, so 0xFFFF plus 1 maps the closing segment to glyph 0.
    put16(f4, 1);
    // A range offset counts from its own position. Skipping all n two-byte offsets, 512 bytes
    // here, lands on the glyph array right behind them. The zeros that follow make the other
    // segments use their deltas.
    put16(f4, unsigned(2 * n));
    for (size_t i = 1; i < n; ++i)
        put16(f4, 0);
    // Codes take every second glyph: 0x20 gives 1, 0x41 gives 67 and 0xFF gives 447.
    for (unsigned c = arrayStart; c <= arrayEnd; ++c)
        put16(f4, 1 + (c - arrayStart) * 2);
    // The length is 2512 bytes, 0x09D0, and fits the 16-bit field. More segments or a longer array
    // must keep it below 65536.
    f4[2] = uint8_t(f4.size() >> 8);
    f4[3] = uint8_t(f4.size());
    std::vector<uint8_t> cmap;
    put16(cmap, 0);
    put16(cmap, 2);
    put16(cmap, 1);
    put16(cmap, 0);
    // Offsets count from the start of the table: 4 bytes of header and two 8-byte records put the
    // first subtable at 20. The format 4 subtable follows its 262 bytes, 6 of header and 256 of
    // glyph numbers.
    put32(cmap, 20);
    put16(cmap, 3);
    put16(cmap, 1);
    put32(cmap, 20 + 262);
    put16(cmap, 0);
    put16(cmap, 262);
    put16(cmap, 0);
    for (unsigned c = 0; c < 256; ++c)
        cmap.push_back(uint8_t(c));
    cmap.insert(cmap.end(), f4.begin(), f4.end());
    addTable(font, "cmap", cmap);
    return font;
}

void BM_ListingPost65535Glyphs(benchmark::State &state)
{
    SfntFont *font = bigPostFont();
    Scratch scratch;
    const std::string listing = scratch.file("listing.txt");
    // Only the framework's own time is reported here; no ttx run is set beside it.
    for (auto _ : state)
        if (ttdumpHeader(font, listing.c_str()) || ttdumpPost(font, listing.c_str()))
            state.SkipWithError("the listing failed");
    SfntClose(&font);
}

// One round lists each table into a fresh file after its title block.
void listTables(benchmark::State &state, SfntFont *font, const std::vector<Lister> &listers,
                const std::string &fontPath, int member)
{
    Scratch scratch;
    const std::string listing = scratch.file("listing.txt");
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const Lister &l : listers)
            if (ttdumpHeader(font, listing.c_str()) || l.list(font, listing.c_str())) {
                state.SkipWithError("a listing failed");
                break;
            }
        total += msSince(start);
    }
    std::vector<std::string> tags;
    for (const Lister &l : listers)
        tags.push_back(l.tag);
    setCounters(state, total, ttxMs(fontPath, tags, member, scratch.file("out.ttx")));
}

void BM_ListingDejaVuKernAndPrograms(benchmark::State &state)
{
    SfntFont *font = nullptr;
    if (SfntRead(&font, kDejaVuSans)) {
        state.SkipWithError("DejaVuSans.ttf cannot be read");
        return;
    }
    // The listers use the open font inside this call, so it is closed only afterwards.
    listTables(state, font, {{"kern", ttdumpKern}, {"cvt ", ttdumpCvt}, {"fpgm", ttdumpFpgm}, {"prep", ttdumpPrep}},
               kDejaVuSans, -1);
    SfntClose(&font);
}

void BM_ListingFreeSerifKern(benchmark::State &state)
{
    const char *path = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
    SfntFont *font = nullptr;
    if (SfntRead(&font, path)) {
        state.SkipWithError("FreeSerif.otf cannot be read");
        return;
    }
    listTables(state, font, std::vector<Lister>{Lister{"kern", ttdumpKern}}, path, -1);
    SfntClose(&font);
}

// Fits ttdumpEBDT, which also takes a glyph range, to the signature a Lister needs. The upper
// bound is the glyph count, read high byte first from bytes 4 and 5 of 'maxp': 0x12, 0x34 gives
// 4660. A missing or too short 'maxp' returns 5, which the caller reports as a failed listing.
uint16_t ttdumpEBDTAll(SfntFont *font, const char *path)
{
    SfntTableEntry *maxp = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("maxp"), &maxp) || maxp->length < 6)
        return 5;
    return ttdumpEBDT(font, path, 0, uint32_t(maxp->data[4] << 8 | maxp->data[5]));
}

void BM_ListingUmingBitmaps(benchmark::State &state)
{
    const char *path = "/usr/share/fonts/truetype/arphic/uming.ttc";
    TTCFont *ttc = nullptr;
    if (TTCRead(&ttc, path)) {
        state.SkipWithError("no uming.ttc installed");
        return;
    }
    // Member 0 is given to ttx as well, so both sides list the same font of the collection.
    listTables(state, ttc->header->fonts[0], {{"EBLC", ttdumpEBLC}, {"EBDT", ttdumpEBDTAll}}, path, 0);
    TTCClose(&ttc);
}

} // namespace

// Fixed round counts keep the framework from choosing its own number of repetitions, which matters
// with listings this large.
BENCHMARK(BM_ListingDejaVuKernAndPrograms)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListingFreeSerifKern)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListingUmingBitmaps)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ListingDejaVuTables)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListingCjkCmap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListingPost65535Glyphs)->Unit(benchmark::kMillisecond)->Iterations(3);
