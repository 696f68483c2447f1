// The CFF writer fed glyph by glyph and its output read back by the
// project's CFF reader and glyph name reader: charsets, encodings, FDs,
// widths, stems and hint masks, flex, and the statuses of bad glyphs.
#include "cffcharstrings.h"
#include "cffnames.h"
#include "testpaths.h"
#include "cffoutline.h"
#include "cffreaderprobe.h"
#include "cffwriter.h"
#include "pythonrun.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbpath.h"
#include "uglrepository.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// A writer whose output stream is a vector.
struct Rig {
    std::vector<uint8_t> out;
    CffMemCallbacks mem{nullptr, cffProbeManage};
    CffStmCallbacks stm{};
    CffWriter *w = nullptr;
    CffGlyphCallbacks *cb = nullptr;
    CffTopDict top{};
    CffFontDict fds[4]{};

    Rig(int fdCount = 1, bool cid = false)
    {
        stm.direct_ctx = this;
        stm.open = [](CffStmCallbacks *s, int id, size_t) -> void * {
            auto *rig = static_cast<Rig *>(s->direct_ctx);
            if (id != 11)
                return nullptr;
            rig->out.clear();
            return rig;
        };
        stm.write = [](CffStmCallbacks *, void *stream, size_t n, char *p) {
            auto *rig = static_cast<Rig *>(stream);
            rig->out.insert(rig->out.end(), p, p + n);
            return n;
        };
        stm.close = [](CffStmCallbacks *, void *) { return 0; };
        w = cffWriterNew(&mem, &stm, CFF_WRITER_VERSION);
        cb = cffWriterGlyphCallbacks(w);
        top.UnderlinePosition = -100;
        top.UnderlineThickness = 50;
        top.UniqueID = -1;
        top.FSType = -1;
        top.cid.CIDCount = 8720;
        top.cid.UIDBase = -1;
        static char name[] = "Test";
        static char fdNames[4][8] = {"FD0", "FD1", "FD2", "FD3"};
        for (int i = 0; i < 4; ++i) {
            fds[i].FontName.ptr = cid ? fdNames[i] : name;
            fds[i].Private.BlueScale = 0.039625f;
            fds[i].Private.BlueShift = 7;
            fds[i].Private.BlueFuzz = 1;
            fds[i].Private.ExpansionFactor = 0.06f;
        }
        static char registry[] = "Adobe", ordering[] = "Identity", cidName[] = "TestCID";
        if (cid) {
            top.sup.flags = CFF_SUP_CID;
            top.cid.Registry.ptr = registry;
            top.cid.Ordering.ptr = ordering;
            top.cid.CIDFontName.ptr = cidName;
        }
        top.FDArray.cnt = fdCount;
        top.FDArray.array = fds;
        cffWriterBeginSet(w, CFF_WRITE_BASE);
        cffWriterBeginFont(w);
    }
    ~Rig() { cffWriterFree(w); }
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    // Begins a glyph with a name (or a CID when name is null), an FD and codes.
    void begin(const char *name, int cid = 0, int fd = 0, std::vector<int> codes = {})
    {
        CffGlyphInfo info{};
        std::vector<CffSupCode> links(codes.size() > 1 ? codes.size() - 1 : 0);
        info.flags = name ? 0 : CFF_GLYPH_CID;
        info.gname.ptr = const_cast<char *>(name);
        info.cid = uint16_t(cid);
        info.iFD = uint8_t(fd);
        info.encoding = CffSupCode{nullptr, codes.empty() ? -1 : codes[0]};
        CffSupCode *at = &info.encoding;
        for (size_t i = 1; i < codes.size(); ++i) {
            links[i - 1] = CffSupCode{nullptr, codes[i]};
            at->next = &links[i - 1];
            at = at->next;
        }
        ASSERT_EQ(cb->beg(cb, &info), CFF_GLYPH_CONTINUE);
    }
    void square(float x, float y, float s)
    {
        cb->move(cb, x, y);
        cb->line(cb, x + s, y);
        cb->line(cb, x + s, y + s);
        cb->line(cb, x, y + s);
    }
    // A whole glyph: width and one square.
    void glyph(const char *name, float width, int cid = 0, int fd = 0, std::vector<int> codes = {})
    {
        begin(name, cid, fd, codes);
        cb->width(cb, width);
        square(10, 0, 100);
        cb->end(cb);
    }
    int finish()
    {
        const int rc = cffWriterEndFont(w, &top);
        const int rs = cffWriterEndSet(w);
        return rc ? rc : rs;
    }
};

std::string squareText(double w)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "W %g M 10 0 L 110 0 L 110 100 L 10 100 E", w);
    return buf;
}

// The bytes of the charset (or predefined charset number) and encoding
// (or predefined encoding number), as the glyph name reader finds them.
struct Names {
    CffGlyphNames *n = nullptr;
    explicit Names(const std::vector<uint8_t> &b) { CffExtIntGlyphNames(b.data(), uint32_t(b.size()), &n); }
    ~Names() { CffFreeGlyphNames(&n); }
};

TEST(CffWriter, CharsetFormatFollowsTheNames)
{
    struct Case {
        const char *what;
        std::vector<const char *> names; // glyphs 1 on
        int predefined;                  // charset operand 0..2, or -1 custom
        int format;                      // custom: its format byte
    } cases[] = {
        {"ISOAdobe prefix", {"space", "exclam", "quotedbl"}, 0, -1},
        {"Expert prefix", {"space", "exclamsmall", "Hungarumlautsmall"}, 1, -1},
        {"scattered names", {"zero", "A", "uni4E00", "a", "Z"}, -1, 0},
        {"a run of 100 ids", {}, -1, 1},
        {"a run of 290 ids", {}, -1, 2},
    };
    // Consecutive standard strings: one range of format 1 while its count
    // fits 8 bits, else one of format 2.
    for (uint32_t sid = 100; sid < 390; ++sid)
        cases[sid < 200 ? 3 : 4].names.push_back(CffStandardString(sid));
    for (uint32_t sid = 100; sid < 200; ++sid)
        cases[4].names.insert(cases[4].names.begin() + (sid - 100), CffStandardString(sid));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.glyph(".notdef", 500);
        for (const char *name : c.names)
            rig.glyph(name, 500);
        ASSERT_EQ(rig.finish(), 0);
        Names names(rig.out);
        ASSERT_NE(names.n, nullptr);
        ASSERT_EQ(names.n->glyphCount, c.names.size() + 1);
        for (size_t g = 0; g < c.names.size(); ++g) {
            char buf[64];
            ASSERT_GE(CffGlyphNameText(names.n, uint32_t(g + 1), buf, sizeof buf), 0);
            EXPECT_STREQ(buf, c.names[g]);
        }
        if (c.predefined >= 0)
            EXPECT_EQ(names.n->charsetOffset, uint32_t(c.predefined));
        else
            EXPECT_EQ(rig.out.at(names.n->charsetOffset), c.format);
    }
}

// The glyph of every code as fontTools reads a bare CFF file (argv path):
// 256 numbers, -1 for none; a word where it has none to give.
const char *const kFontToolsCodes = R"PY(
import sys
from io import BytesIO
from fontTools.cffLib import CFFFontSet
s = CFFFontSet()
s.decompile(BytesIO(open(sys.argv[1], 'rb').read()), None)
t = s.topDictIndex[0]
try:
    e = t.Encoding
except NotImplementedError:
    print('refused')
    sys.exit(0)
if e == 'StandardEncoding':
    from fontTools.encodings.StandardEncoding import StandardEncoding as e
elif isinstance(e, str):
    print(e)
    sys.exit(0)
ids = {}
for g, name in enumerate(t.charset):
    ids.setdefault(name, g)
print(' '.join(str(ids.get(n, -1)) if n != '.notdef' else '-1' for n in e))
)PY";

std::vector<int> fontToolsCodes(const std::vector<uint8_t> &cff)
{
    const std::string path = std::string(KYV_TEST_CONFIG) + "/encoding-" + std::to_string(getpid()) + ".cff";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return {};
    std::fwrite(cff.data(), 1, cff.size(), f);
    std::fclose(f);
    setenv("KYV_CODES", kFontToolsCodes, 1);
    std::vector<int> out;
    FILE *pipe = popen(("/usr/bin/python3 -c \"$KYV_CODES\" '" + path + "' 2>&1").c_str(), "r");
    if (pipe) {
        int v;
        while (std::fscanf(pipe, "%d", &v) == 1)
            out.push_back(v);
        pclose(pipe);
    }
    std::remove(path.c_str());
    return out;
}

// Codes 0 to 255 spread over glyphs in every way a font may hold them. The
// encoding written is one every reader takes: a predefined one, or formats
// 0 and 1 without supplements (fontTools and ots-sanitize refuse those).
// Of what such an encoding cannot tell (a glyph's further codes, codes of
// glyphs past 255, code 0) the encoding keeping the most codes is written,
// a predefined one where it keeps as many.
TEST(CffWriter, EncodingKeepsWhatReadersTake)
{
    struct Case {
        const char *what;
        std::vector<std::vector<int>> codes; // per glyph 1..n
        std::vector<std::string> names;      // per glyph 1..n; "gN" where none
        int predefined;                      // 0 Standard, -1 custom
        int format;                          // custom: its format byte
        std::vector<int> lost;               // codes no reader finds
    } cases[] = {
        {"standard names and codes", {{32}, {33}, {65}}, {"space", "exclam", "A"}, 0, -1, {}},
        {"one code each, in a run", {{100}, {101}, {102}, {103}}, {}, -1, 1, {}},
        {"several codes of one glyph", {{65, 97, 200}, {66}}, {}, -1, 0, {97, 200}},
        {"a glyph without code between", {{70}, {}, {72}}, {}, -1, 0, {}},
        {"code 0 used", {{0}, {1}, {2}}, {}, -1, 0, {0}},
        {"256 codes", {}, {}, -1, 0, {0, 255}},
        // A renamed glyph loses its code to the Standard Encoding, which
        // keeps those of glyphs past 255.
        {"a renamed glyph among standard ones past 255", {{65}}, {"Arenamed"}, 0, -1, {65}},
    };
    for (int code = 0; code < 256; ++code)
        cases[5].codes.push_back({code});
    for (int g = 2; g < 300; ++g) {
        cases[6].codes.push_back(g == 298 ? std::vector<int>{32} : g == 299 ? std::vector<int>{33} : std::vector<int>{});
        cases[6].names.push_back(g == 298 ? "space" : g == 299 ? "exclam" : "g" + std::to_string(g));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.glyph(".notdef", 500);
        std::vector<std::string> names = c.names;
        for (size_t g = names.size(); g < c.codes.size(); ++g)
            names.push_back("g" + std::to_string(g + 1));
        for (size_t g = 0; g < c.codes.size(); ++g)
            rig.glyph(names[g].c_str(), 500, 0, 0, c.codes[g]);
        ASSERT_EQ(rig.finish(), 0);
        Names n(rig.out);
        ASSERT_NE(n.n, nullptr);
        if (c.predefined >= 0) {
            EXPECT_EQ(n.n->encodingOffset, uint32_t(c.predefined));
        } else {
            ASSERT_GT(n.n->encodingOffset, 1u);
            EXPECT_EQ(rig.out.at(n.n->encodingOffset), c.format);
        }
        std::vector<int> want(256, -1);
        for (size_t g = 0; g < c.codes.size(); ++g)
            for (int code : c.codes[g])
                if (want[code] < 0)
                    want[code] = int(g + 1);
        for (int code : c.lost)
            want[code] = -1;
        EXPECT_EQ(std::vector<int>(n.n->codes, n.n->codes + 256), want);
        EXPECT_EQ(fontToolsCodes(rig.out), want);
        // The font kit's reader gives each glyph its codes the same way.
        CffProbe probe(rig.out);
        ASSERT_EQ(probe.status, 0);
        std::vector<int> kit(256, -1);
        for (uint32_t g = 1; g <= c.codes.size(); ++g) {
            CffGlyphInfo info{};
            int rc = -1;
            probe.glyph(g, &rc, true, false, &info);
            ASSERT_EQ(rc, 0);
            for (const CffSupCode *l = &info.encoding; l; l = l->next)
                if (l->code >= 0 && kit[size_t(l->code)] < 0)
                    kit[size_t(l->code)] = int(g);
        }
        EXPECT_EQ(kit, want);
    }
}

// CID-keyed: CIDs, FDs and each FD's own width defaults.
TEST(CffWriter, CidKeyedFontKeepsCidsFdsAndWidths)
{
    Rig rig(3, true);
    struct G {
        int cid, fd;
        float width;
    } glyphs[] = {{0, 0, 1000}, {5, 1, 500}, {6, 1, 500}, {7, 1, 612.5f}, {100, 2, 1000}, {9000, 0, 1000}, {9001, 2, 250}};
    for (const G &g : glyphs)
        rig.glyph(nullptr, g.width, g.cid, g.fd);
    ASSERT_EQ(rig.finish(), 0);
    CffProbe probe(rig.out);
    ASSERT_EQ(probe.status, 0);
    EXPECT_TRUE(probe.top->sup.flags & CFF_SUP_CID);
    EXPECT_EQ(probe.top->FDArray.cnt, 3);
    EXPECT_STREQ(probe.top->cid.CIDFontName.ptr, "TestCID");
    EXPECT_STREQ(probe.top->FDArray.array[1].FontName.ptr, "FD1");
    for (size_t i = 0; i < std::size(glyphs); ++i) {
        CffGlyphInfo info{};
        EXPECT_EQ(probe.glyph(unsigned(i), nullptr, true, false, &info), squareText(glyphs[i].width));
        EXPECT_EQ(info.cid, glyphs[i].cid);
        EXPECT_EQ(info.iFD, glyphs[i].fd);
    }
    // FD 1 has two glyphs of 500: its default; FD 2 none in common.
    EXPECT_EQ(probe.top->FDArray.array[1].Private.defaultWidthX, 500);
}

// Stems reported before the first move form the declared hints; a later
// group with the new-hints flag becomes a hint mask; a flex stays a flex.
TEST(CffWriter, StemsMasksAndFlexReadBack)
{
    struct Case {
        const char *what;
        bool masks;
    } cases[] = {{"one group", false}, {"two groups", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.glyph(".notdef", 500);
        rig.begin("a");
        rig.cb->width(rig.cb, 600);
        rig.cb->stem(rig.cb, 0, 0, 50);
        rig.cb->stem(rig.cb, 0, 400, 450);
        rig.cb->stem(rig.cb, CFF_STEM_VERT, 10, 60);
        rig.cb->move(rig.cb, 10, 0);
        rig.cb->line(rig.cb, 300, 0);
        if (c.masks) {
            rig.cb->stem(rig.cb, CFF_STEM_NEW_HINTS, 0, 50);
            rig.cb->stem(rig.cb, CFF_STEM_VERT, 250, 300);
        }
        rig.cb->flex(rig.cb, 50, 320, 0, 340, 10, 360, 10, 380, 10, 400, 0, 420, 0);
        rig.cb->line(rig.cb, 10, 400);
        rig.cb->end(rig.cb);
        ASSERT_EQ(rig.finish(), 0);
        CffProbe probe(rig.out);
        ASSERT_EQ(probe.status, 0);
        const std::string flex = "F 50 320 0 340 10 360 10 380 10 400 0 420 0";
        const std::string first = "S 0 0 50 S 0 400 450 S 1 10 60";
        const std::string want = c.masks ? "W 600 " + first + " M 10 0 L 300 0 S 8 0 50 S 1 250 300 " + flex + " L 10 400 E"
                                         : "W 600 " + first + " M 10 0 L 300 0 " + flex + " L 10 400 E";
        EXPECT_EQ(probe.glyph(1), want);
    }
}

// Glyphs no charstring can hold, and callbacks out of order: a status, the
// glyph not taken, and the font refused when it is ended.
TEST(CffWriter, BadGlyphsGiveStatuses)
{
    struct Case {
        const char *what;
        void (*feed)(Rig &);
        int status;
    } cases[] = {
        {"line before move",
         [](Rig &r) {
             r.cb->line(r.cb, 1, 1);
         },
         cffwErrBadPath},
        {"not finite",
         [](Rig &r) {
             r.cb->move(r.cb, 0, std::nanf(""));
         },
         cffwErrBadValue},
        {"step beyond 16.16",
         [](Rig &r) {
             r.cb->move(r.cb, 0, 0);
             r.cb->line(r.cb, 40000, 0);
         },
         cffwErrBadValue},
        {"97 stems",
         [](Rig &r) {
             for (int i = 0; i < 97; ++i)
                 r.cb->stem(r.cb, i & 1, float(i * 20), float(i * 20 + 10));
             r.cb->move(r.cb, 0, 0);
         },
         cffwErrTooManyStems},
        {"infinite width",
         [](Rig &r) {
             r.cb->width(r.cb, INFINITY);
         },
         cffwErrBadValue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.glyph(".notdef", 500);
        rig.begin("bad");
        c.feed(rig);
        rig.cb->end(rig.cb);
        EXPECT_EQ(cffWriterGlyphStatus(rig.w), c.status);
        EXPECT_EQ(cffWriterEndFont(rig.w, &rig.top), c.status);
        EXPECT_EQ(cffWriterEndSet(rig.w), cffwErrNoFont);
        EXPECT_TRUE(rig.out.empty());
    }
    Rig rig;
    EXPECT_EQ(rig.finish(), cffwErrNoGlyphs); // an empty font
    Rig twice;
    twice.begin(".notdef");
    CffGlyphInfo info{};
    EXPECT_EQ(twice.cb->beg(twice.cb, &info), CFF_GLYPH_FAIL);
    EXPECT_EQ(cffWriterGlyphStatus(twice.w), cffwErrState);
    Rig badFd(2, true);
    badFd.glyph(nullptr, 500, 0, 5);
    EXPECT_EQ(badFd.finish(), cffwErrBadFD);
    // Widths far apart: one of them cannot be an operand off the other.
    Rig wide;
    wide.glyph(".notdef", 0);
    wide.glyph("a", 0);
    wide.glyph("b", 900000);
    EXPECT_EQ(wide.finish(), cffwErrBadValue);
}

// More points and stems than one operator's 48 operands: split over
// several operators, read back whole.
TEST(CffWriter, HugeGlyphSplitsOverOperators)
{
    Rig rig;
    rig.glyph(".notdef", 500);
    rig.begin("huge");
    rig.cb->width(rig.cb, 1000);
    std::string want = "W 1000";
    char buf[64];
    for (int i = 0; i < 40; ++i) {
        rig.cb->stem(rig.cb, 0, float(i * 20), float(i * 20 + 10));
        std::snprintf(buf, sizeof buf, " S 0 %d %d", i * 20, i * 20 + 10);
        want += buf;
    }
    for (int i = 0; i < 40; ++i) {
        rig.cb->stem(rig.cb, CFF_STEM_VERT, float(i * 20), float(i * 20 + 10));
        std::snprintf(buf, sizeof buf, " S 1 %d %d", i * 20, i * 20 + 10);
        want += buf;
    }
    rig.cb->move(rig.cb, 0, 0);
    want += " M 0 0";
    for (int i = 1; i <= 10000; ++i) {
        const float x = float(i % 500), y = float(i / 500) + 0.5f;
        if (i % 3) {
            rig.cb->line(rig.cb, x, y);
            std::snprintf(buf, sizeof buf, " L %g %g", x, y);
        } else {
            rig.cb->curve(rig.cb, x, y, x + 1, y, x + 1, y + 1);
            std::snprintf(buf, sizeof buf, " C %g %g %g %g %g %g", x, y, x + 1, y, x + 1, y + 1);
        }
        want += buf;
    }
    rig.cb->end(rig.cb);
    want += " E";
    ASSERT_EQ(cffWriterGlyphStatus(rig.w), 0);
    ASSERT_EQ(rig.finish(), 0);
    CffProbe probe(rig.out);
    ASSERT_EQ(probe.status, 0);
    int rc = -1;
    EXPECT_EQ(probe.glyph(1, &rc), want);
    EXPECT_EQ(rc, 0);
}

// The data pass writes into exactly the bytes the size pass measured: when
// they are too few it stops with a status instead of writing past them.
TEST(CffWriter, DataPassOutgrowingTheMeasureIsAnError)
{
    for (long shortfall : {0L, 1L, 100L}) {
        SCOPED_TRACE(shortfall);
        Rig rig;
        rig.glyph(".notdef", 500);
        rig.glyph("a", 600);
        cffWriterSetMeasureShortfall(shortfall);
        const int rc = cffWriterEndFont(rig.w, &rig.top);
        cffWriterSetMeasureShortfall(0);
        EXPECT_EQ(rc, shortfall ? cffwErrOverflow : 0);
        EXPECT_EQ(cffWriterEndSet(rig.w), shortfall ? cffwErrNoFont : 0);
        EXPECT_EQ(rig.out.empty(), shortfall != 0);
    }
}

// DICT values travel: strings, reals in shortest form, Private arrays.
TEST(CffWriter, TopAndPrivateValuesReadBack)
{
    Rig rig;
    static char version[] = "1.5", notice[] = "Notice text", ps[] = "/OrigFontType /TrueType def";
    rig.top.version.ptr = version;
    rig.top.Notice.ptr = notice;
    rig.top.PostScript.ptr = ps;
    rig.top.FSType = 8;
    rig.top.ItalicAngle = -12.5f;
    rig.top.UnderlinePosition = -75;
    rig.top.FontBBox[0] = -10;
    rig.top.FontBBox[3] = 900.25f;
    rig.top.XUID.cnt = 2;
    rig.top.XUID.array[0] = 1000000;
    rig.top.XUID.array[1] = -7;
    CffPrivateDict &p = rig.fds[0].Private;
    p.BlueValues.cnt = 4;
    const float blues[4] = {-15, 0, 700, 715};
    std::memcpy(p.BlueValues.array, blues, sizeof blues);
    p.BlueScale = 0.0375f;
    p.StdVW = 88;
    p.ForceBold = 1;
    rig.fds[0].FontMatrix = CffFontMatrix{6, {0.0005f, 0, 0, 0.0005f, 0, 0}};
    rig.glyph(".notdef", 500);
    ASSERT_EQ(rig.finish(), 0);
    CffProbe probe(rig.out);
    ASSERT_EQ(probe.status, 0);
    const CffTopDict *t = probe.top;
    EXPECT_STREQ(t->version.ptr, "1.5");
    EXPECT_STREQ(t->Notice.ptr, "Notice text");
    EXPECT_STREQ(t->PostScript.ptr, "/FSType 8 def /OrigFontType /TrueType def");
    EXPECT_EQ(t->FSType, 8);
    EXPECT_EQ(t->ItalicAngle, -12.5f);
    EXPECT_EQ(t->UnderlinePosition, -75);
    EXPECT_EQ(t->FontBBox[0], -10);
    EXPECT_EQ(t->FontBBox[3], 900.25f);
    ASSERT_EQ(t->XUID.cnt, 2);
    EXPECT_EQ(t->XUID.array[0], 1000000);
    EXPECT_EQ(t->XUID.array[1], -7);
    const CffFontDict &fd = t->FDArray.array[0];
    EXPECT_STREQ(fd.FontName.ptr, "Test");
    EXPECT_EQ(fd.FontMatrix.cnt, 6);
    EXPECT_EQ(fd.FontMatrix.array[0], 0.0005f);
    ASSERT_EQ(fd.Private.BlueValues.cnt, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fd.Private.BlueValues.array[i], blues[i]);
    EXPECT_EQ(fd.Private.BlueScale, 0.0375f);
    EXPECT_EQ(fd.Private.StdVW, 88);
    EXPECT_EQ(fd.Private.ForceBold, 1);
    EXPECT_EQ(fd.Private.defaultWidthX, 500);
}

// The bytes of a bare CFF file to a scratch path, for fontTools.
std::string writeScratch(const std::vector<uint8_t> &cff, const char *what)
{
    const std::string path = std::string(KYV_TEST_CONFIG) + "/" + what + "-" + std::to_string(getpid()) + ".cff";
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(cff.data(), 1, cff.size(), f);
        std::fclose(f);
    }
    return path;
}

// An INDEX at `at`: its offset size, its last offset, and where it ends.
struct IndexShape {
    int offSize = 0;
    uint32_t last = 0;
    size_t end = 0;
};

IndexShape indexAt(const std::vector<uint8_t> &b, size_t at)
{
    IndexShape x;
    if (at + 2 > b.size())
        return x;
    const uint32_t count = uint32_t(b[at] << 8 | b[at + 1]);
    if (count == 0) {
        x.end = at + 2;
        return x;
    }
    x.offSize = b[at + 2];
    const size_t lastAt = at + 3 + size_t(count) * size_t(x.offSize);
    if (x.offSize < 1 || x.offSize > 4 || lastAt + size_t(x.offSize) > b.size())
        return x;
    for (int k = 0; k < x.offSize; ++k)
        x.last = x.last << 8 | b[lastAt + size_t(k)];
    x.end = lastAt + size_t(x.offSize) + x.last - 1;
    return x;
}

// The String INDEX: after the header, the Name and the Top DICT INDEX.
IndexShape stringIndexOf(const std::vector<uint8_t> &b)
{
    if (b.size() < 4)
        return {};
    return indexAt(b, indexAt(b, indexAt(b, b[2]).end).end);
}

TEST(CffWriter, IndexOffsetSizeAtItsBoundaries)
{
    // The Notice's length puts the String INDEX's last offset on each side of
    // where one more offset byte is needed; our reader and fontTools must
    // both read the Notice back whole.
    auto written = [](size_t noticeLength, std::string *notice) {
        Rig rig;
        static std::string text;
        text.assign(noticeLength, 'n');
        for (size_t i = 0; i < noticeLength; i += 97)
            text[i] = char('a' + i % 26);
        rig.top.Notice.ptr = text.data();
        rig.glyph(".notdef", 500);
        EXPECT_EQ(rig.finish(), 0);
        *notice = text;
        return rig.out;
    };
    std::string notice;
    // Two characters: a single letter is a standard string.
    const IndexShape base = stringIndexOf(written(2, &notice));
    ASSERT_EQ(base.offSize, 1);
    const uint32_t others = base.last - 3; // the other strings' bytes
    struct Case {
        uint32_t last;
        int offSize;
    } cases[] = {{0xFF, 1},     {0x100, 2},     {0x101, 2},      {0xFFFF, 2},
                 {0x10000, 3},  {0x10001, 3},   {0xFFFFFF, 3},   {0x1000000, 4}};
    const char *script = R"PY(
import sys
from io import BytesIO
from fontTools.cffLib import CFFFontSet
s = CFFFontSet()
s.decompile(BytesIO(open(sys.argv[1], 'rb').read()), None)
n = s.topDictIndex[0].Notice
print(len(n), sum(map(ord, n)))
)PY";
    for (const Case &c : cases) {
        const std::vector<uint8_t> out = written(c.last - 1 - others, &notice);
        const IndexShape x = stringIndexOf(out);
        EXPECT_EQ(x.last, c.last);
        EXPECT_EQ(x.offSize, c.offSize) << std::hex << c.last;
        CffProbe probe(out);
        ASSERT_EQ(probe.status, 0) << std::hex << c.last;
        EXPECT_TRUE(probe.top->Notice.ptr && probe.top->Notice.ptr == notice) << std::hex << c.last;
        long sum = 0;
        for (unsigned char ch : notice)
            sum += ch;
        const std::string path = writeScratch(out, "index");
        EXPECT_EQ(runPython(script, {path}), std::to_string(notice.size()) + " " + std::to_string(sum))
            << std::hex << c.last;
        std::remove(path.c_str());
    }
}

TEST(CffWriter, DictRealsReadBackBitExact)
{
    // A float needs up to nine significant digits to come back as itself.
    const float values[] = {0.118105225f, -0.118105225f, 0.039625f, 1.23456789e-5f, -9.87654321e7f,
                            9.87654e29f, 1.17549435e-38f, 16777217.0f, 0.1f, 1e-7f, 123456.789f};
    for (float v : values) {
        Rig r;
        r.fds[0].Private.BlueScale = v;
        r.fds[0].Private.ExpansionFactor = -v;
        r.glyph(".notdef", 500);
        ASSERT_EQ(r.finish(), 0) << v;
        CffProbe probe(r.out);
        ASSERT_EQ(probe.status, 0) << v;
        uint32_t want = 0, got = 0, negWant = 0, negGot = 0;
        const float neg = -v;
        std::memcpy(&want, &v, 4);
        std::memcpy(&got, &probe.top->FDArray.array[0].Private.BlueScale, 4);
        std::memcpy(&negWant, &neg, 4);
        std::memcpy(&negGot, &probe.top->FDArray.array[0].Private.ExpansionFactor, 4);
        EXPECT_EQ(got, want) << std::hexfloat << v;
        EXPECT_EQ(negGot, negWant) << std::hexfloat << v;
        // fontTools reads the same float.
        const std::string path = writeScratch(r.out, "reals");
        const std::string py = runPython(R"PY(
import sys, struct
from io import BytesIO
from fontTools.cffLib import CFFFontSet
s = CFFFontSet()
s.decompile(BytesIO(open(sys.argv[1], 'rb').read()), None)
p = s.topDictIndex[0].Private
print(struct.unpack('<I', struct.pack('<f', p.BlueScale))[0])
)PY",
                                         {path});
        std::remove(path.c_str());
        EXPECT_EQ(py, std::to_string(want)) << std::hexfloat << v;
    }
}

} // namespace

// ---- the repository's CFF write

namespace {

struct RepoWrite {
    SfntStatus rc = 1;
    std::vector<uint8_t> bytes;
    RepoWrite(UGLRepository *r, uint32_t flags, std::vector<uint32_t> list = {}, bool all = true)
    {
        uint8_t *b = nullptr;
        uint32_t n = 0;
        rc = all && list.empty() ? uglIntExtCff(r, flags, &b, &n)
                                 : uglWriteCffGlyphs(r, uint32_t(list.size()), list.data(), flags, &b, &n);
        if (b)
            bytes.assign(b, b + n);
        std::free(b);
    }
};

// A small name-keyed font: glyphs with stems, a flex, widths and codes.
std::vector<uint8_t> smallFont()
{
    Rig rig;
    rig.glyph(".notdef", 500);
    for (int g = 1; g < 9; ++g) {
        const std::string name = "g" + std::to_string(g);
        rig.begin(name.c_str(), 0, 0, {64 + g});
        rig.cb->width(rig.cb, float(500 + 10 * g));
        rig.cb->stem(rig.cb, 0, 0, 40);
        rig.cb->stem(rig.cb, CFF_STEM_VERT, 20, 60);
        rig.cb->move(rig.cb, 20, 0);
        rig.cb->flex(rig.cb, 50, 40, 0, 60, 10, 80, 10, 100, 10, 120, 0, 140, 0);
        rig.cb->line(rig.cb, 20, float(100 + g));
        rig.cb->end(rig.cb);
    }
    EXPECT_EQ(rig.finish(), 0);
    return rig.out;
}

std::vector<std::string> allGlyphs(const std::vector<uint8_t> &cff)
{
    CffProbe probe(cff);
    std::vector<std::string> out;
    if (probe.status != 0)
        return {"status " + std::to_string(probe.status)};
    for (long g = 0; g < probe.top->sup.nGlyphs; ++g) {
        CffGlyphInfo info{};
        const std::string text = probe.glyph(unsigned(g), nullptr, true, false, &info);
        out.push_back(std::string(info.gname.ptr ? info.gname.ptr : "CID" + std::to_string(info.cid)) + ": " + text);
    }
    return out;
}

// Unchanged, the font comes back glyph for glyph, also subroutinized (in
// no more bytes); "uglnohints" drops stems and flex.
TEST(UglCffWrite, UnchangedFontComesBackAndTheFlagsAct)
{
    const std::vector<uint8_t> source = smallFont();
    UGLRepository *r = nullptr;
    ASSERT_EQ(uglExtIntCff(source.data(), uint32_t(source.size()), &r), 0);
    const RepoWrite plain(r, 0), subrized(r, UGL_OP_SUBROUTINIZE), bare(r, UGL_OP_NO_HINTS);
    ASSERT_EQ(plain.rc, 0);
    EXPECT_EQ(plain.bytes.size() % 4, 0u);
    EXPECT_EQ(allGlyphs(plain.bytes), allGlyphs(source));
    ASSERT_EQ(subrized.rc, 0);
    EXPECT_EQ(allGlyphs(subrized.bytes), allGlyphs(source));
    EXPECT_LE(subrized.bytes.size(), plain.bytes.size());
    ASSERT_EQ(bare.rc, 0);
    const std::vector<std::string> glyphs = allGlyphs(bare.bytes);
    ASSERT_EQ(glyphs.size(), 9u);
    EXPECT_EQ(glyphs[3], "g3: W 530 M 20 0 C 40 0 60 10 80 10 C 100 10 120 0 140 0 L 20 103 E");
    Names n(plain.bytes);
    for (int g = 1; g < 9; ++g)
        EXPECT_EQ(n.n->codes[64 + g], g);
    uglDelete(&r);
}

// A new font of a glyph list: a synthetic ".notdef" of width 1000 first;
// glyph 0 of the list is written as ".not.notdef" and has its own name
// again afterwards.
TEST(UglCffWrite, NewFontOfAGlyphList)
{
    const std::vector<uint8_t> source = smallFont();
    UGLRepository *r = nullptr;
    ASSERT_EQ(uglExtIntCff(source.data(), uint32_t(source.size()), &r), 0);
    struct Case {
        std::vector<uint32_t> list;
        std::vector<std::string> names;
    } cases[] = {{{5, 7}, {".notdef", "g5", "g7"}}, {{0, 5}, {".notdef", ".not.notdef", "g5"}}};
    for (const Case &c : cases) {
        const RepoWrite w(r, UGL_OP_NEW_CFF, c.list, false);
        ASSERT_EQ(w.rc, 0);
        const std::vector<std::string> glyphs = allGlyphs(w.bytes);
        ASSERT_EQ(glyphs.size(), c.names.size());
        EXPECT_EQ(glyphs[0], ".notdef: W 1000 E");
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(glyphs[i].substr(0, glyphs[i].find(':')), c.names[i]);
        CffProbe probe(w.bytes);
        EXPECT_STREQ(probe.top->FDArray.array[0].FontName.ptr, "UGLGlyphRepository");
        EXPECT_EQ(uglGetGlyph(r, 0)->name, nullptr);
    }
    uglDelete(&r);
}

// Names, CIDs and FDs the repository gives: a glyph named "CID100" gets CID
// 100, an FD override beyond the FD array the last FD, a glyph without name
// in a name-keyed font "GID%d" for good; of two codes of one glyph the
// first reaches the encoding (readers take no second one); a CID-keyed
// glyph without CID is refused.
TEST(UglCffWrite, NamesCidsFdsAndCodesOfTheRepository)
{
    Rig cid(3, true);
    for (int g = 0; g < 4; ++g)
        cid.glyph(nullptr, 500, g * 10, g % 3);
    ASSERT_EQ(cid.finish(), 0);
    UGLRepository *r = nullptr;
    ASSERT_EQ(uglExtIntCff(cid.out.data(), uint32_t(cid.out.size()), &r), 0);
    uglSetGlyphNameAndFD(r, 1, "CID100", 7);
    RepoWrite w(r, 0);
    ASSERT_EQ(w.rc, 0);
    CffProbe probe(w.bytes);
    CffGlyphInfo info{};
    probe.glyph(1, nullptr, true, false, &info);
    EXPECT_EQ(info.cid, 100);
    EXPECT_EQ(info.iFD, 2);
    probe.glyph(2, nullptr, true, false, &info);
    EXPECT_EQ(info.cid, 20);
    EXPECT_EQ(info.iFD, 2);
    // Glyphs of a 'glyf' source have no name or CID of their own.
    const uint8_t glyf[] = {0, 0};
    const uint8_t loca[] = {0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(uglInsertGlyfData(r, 4, glyf, 0, loca, sizeof loca, 1, 1000, nullptr, 0), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RepoWrite(r, 0).rc, 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("uglWriteCffGlyph(pugl,4) failed with error code 1"),
              std::string::npos);
    uglDelete(&r);

    const std::vector<uint8_t> named = smallFont();
    ASSERT_EQ(uglExtIntCff(named.data(), uint32_t(named.size()), &r), 0);
    ASSERT_EQ(uglInsertGlyfData(r, 9, glyf, 0, loca, sizeof loca, 1, 1000, nullptr, 0), 0);
    r->codeTable[200] = 4;
    w = RepoWrite(r, 0);
    ASSERT_EQ(w.rc, 0);
    const std::vector<std::string> glyphs = allGlyphs(w.bytes);
    ASSERT_EQ(glyphs.size(), 10u);
    EXPECT_EQ(glyphs[9].substr(0, glyphs[9].find(':')), "GID9");
    EXPECT_STREQ(uglGetGlyph(r, 9)->name, "GID9");
    Names n(w.bytes);
    EXPECT_EQ(n.n->codes[68], 4);
    EXPECT_EQ(n.n->codes[200], -1);
    uglDelete(&r);
}

// A rebuild (a glyph renamed, or one given another FD) keeps the font's
// subroutines: every other glyph keeps its charstring bytes, calls and
// all, and draws as before; a glyph moved to another FD is drawn anew,
// since its calls would reach the other FD's subroutines.
TEST(UglCffWrite, RebuildKeepsTheFontsSubroutines)
{
    struct Case {
        const char *what;
        bool cid;
        int glyph, fd;    // the glyph edited: its new FD, or -1 for a new name
        bool drawnAnew;
    } cases[] = {
        {"a glyph renamed", false, 2, -1, false},
        {"a glyph moved to another FD", true, 2, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cfftest::FontSpec spec;
        const std::string calls = "0 0 rmoveto -107 callsubr -107 callgsubr endchar";
        spec.glyphs = {"endchar", calls, calls, calls};
        spec.subrs = {"100 0 rlineto return"};
        spec.gsubrs = {"0 50 rlineto return"};
        spec.cid = c.cid;
        spec.fdCount = c.cid ? 2 : 1;
        if (c.cid)
            spec.fdSelect = {0, 0, 1, 1, 0};
        const std::vector<uint8_t> source = cfftest::buildFont(spec).bytes;
        UGLRepository *r = nullptr;
        ASSERT_EQ(uglExtIntCff(source.data(), uint32_t(source.size()), &r), 0);
        if (c.fd >= 0)
            uglSetGlyphNameAndFD(r, c.glyph, nullptr, c.fd);
        else
            uglSetGlyphNameAndFD(r, c.glyph, "renamed", -1);
        const RepoWrite w(r, 0);
        uglDelete(&r);
        ASSERT_EQ(w.rc, 0);
        CffProbe before(source), after(w.bytes);
        ASSERT_EQ(after.status, 0);
        ASSERT_EQ(after.top->sup.nGlyphs, 4);
        for (unsigned g = 0; g < 4; ++g) {
            CffGlyphInfo a{}, b{};
            int rc = -1;
            const std::string drawn = after.glyph(g, &rc, true, false, &b);
            ASSERT_EQ(rc, 0) << g;
            EXPECT_EQ(drawn, before.glyph(g, nullptr, true, false, &a)) << g;
            EXPECT_EQ(drawn.find("L 100 0 L 100 50") != std::string::npos, g > 0) << g << drawn;
            const std::vector<uint8_t> was(source.begin() + a.sup.begin, source.begin() + a.sup.end),
                now(w.bytes.begin() + b.sup.begin, w.bytes.begin() + b.sup.end);
            EXPECT_EQ(was == now, !(c.drawnAnew && int(g) == c.glyph)) << g;
            if (c.cid)
                EXPECT_EQ(int(b.iFD), int(g) == c.glyph ? c.fd : spec.fdSelect[g + 1]) << g;
            else
                EXPECT_STREQ(b.gname.ptr, g == unsigned(c.glyph) ? "renamed" : a.gname.ptr) << g;
        }
    }
}

// Drawing an outline with Type 1 hint groups: the first group's stems
// before the first point, each later group's with the new-hints flag where
// its points begin; vertical edges move with the side bearing.
TEST(UglCffWrite, OutlineHintGroupsBecomeStemsAndMasks)
{
    RwbCharacter *rec = rwb_new();
    rwb_path_begin(rec);
    rwb_set_format(rec, RWB_FORMAT_BE);
    rwb_set_unit(rec, 1000);
    rwb_path_moveto(rec, 0, 0);
    rwb_path_lineto(rec, 100, 0);
    rwb_path_lineto(rec, 100, 100);
    rwb_path_moveto(rec, 200, 0);
    rwb_path_lineto(rec, 300, 0);
    rwb_path_lineto(rec, 300, 100);
    rwb_path_end(rec);
    rwb_set_metrics(rec, -1, 400, 10, 0, 0);
    T1Hints *block = t1hints_new();
    ASSERT_NE(block, nullptr);
    const int32_t hints[3][4] = {{0, 1, 0, 20}, {0, 2, 0, 30}, {1, 2, 200, 230}}; // set, axis, low, high
    for (int h = 0; h < 3; ++h) {
        block->hint_set[h] = hints[h][0];
        block->hint_axis[h] = hints[h][1];
        block->hint_low[h] = hints[h][2];
        block->hint_high[h] = hints[h][3];
    }
    block->hint_count = 3;
    block->set_count = 2;
    block->set_first_point[0] = 0;
    block->set_end_point[0] = 4;
    block->set_first_point[1] = 4;
    block->set_end_point[1] = 7; // the last point
    CffProbeGlyph g;
    CffGlyphCallbacks cb = cffProbeCallbacks(&g);
    CffGlyphInfo info{};
    EXPECT_EQ(uglCffDrawOutline(rec, block, &info, &cb), 0);
    t1hints_delete(&block);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(g.text, "W 400 S 0 0 20 S 1 10 40 M 10 0 L 110 0 L 110 100 L 10 0 S 9 210 240 M 210 0 L 310 0 L 310 100 "
                      "L 210 0 E");
    rwb_delete(&rec);
}

} // namespace

namespace {

// A source charstring that fails half way: that glyph's status, the font
// not handed out, and the writer ready for the next write.
TEST(UglCffWrite, SourceGlyphFailingHalfWay)
{
    std::vector<uint8_t> source = smallFont();
    {
        CffProbe probe(source);
        CffGlyphInfo info{};
        probe.glyph(8, nullptr, true, false, &info);
        ASSERT_GT(info.sup.end, info.sup.begin);
        source[size_t(info.sup.end - 1)] = 2; // a reserved operator for endchar
    }
    UGLRepository *r = nullptr;
    ASSERT_EQ(uglExtIntCff(source.data(), uint32_t(source.size()), &r), 0);
    testing::internal::CaptureStdout();
    const RepoWrite failed(r, 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(failed.rc, 3);
    EXPECT_TRUE(failed.bytes.empty());
    EXPECT_NE(printed.find("uglWriteCffGlyph(pugl,8) failed with error code 3"), std::string::npos);
    EXPECT_EQ(printed.find("out of order"), std::string::npos) << printed;
    const RepoWrite some(r, UGL_OP_NEW_CFF, {1, 2}, false);
    EXPECT_EQ(some.rc, 0);
    EXPECT_EQ(allGlyphs(some.bytes).size(), 3u);
    uglDelete(&r);
}

} // namespace

namespace {

// The stems the glyph display shows: those the source charstring declares,
// none once the outline is edited (new hints need the autohinter), and a
// status for a glyph that is not there.
TEST(UglCffWrite, GlyphHintsForTheDisplay)
{
    const std::vector<uint8_t> source = smallFont();
    UGLRepository *r = nullptr;
    ASSERT_EQ(uglExtIntCff(source.data(), uint32_t(source.size()), &r), 0);
    StemArrays *stems = nullptr;
    ASSERT_EQ(uglGetGlyphHints(r, 3, &stems), 0);
    ASSERT_NE(stems, nullptr);
    ASSERT_EQ(StemArraysHCount(stems), 2u);
    ASSERT_EQ(StemArraysVCount(stems), 2u);
    EXPECT_EQ(StemArraysH(stems)[0], 0);
    EXPECT_EQ(StemArraysH(stems)[1], 40);
    EXPECT_EQ(StemArraysV(stems)[0], 20);
    EXPECT_EQ(StemArraysV(stems)[1], 60);
    StemArraysFree(&stems);

    RwbCharacter *outline = uglGetOutline(r, 3, 0);
    ASSERT_NE(outline, nullptr);
    RwbCharacter *edited = rwb_clone(outline);
    uglReleaseOutline(r, 3, &outline);
    ASSERT_EQ(uglIndexSetRwb(r, 3, edited, 1), 0);
    rwb_delete(&edited);
    EXPECT_EQ(uglGetGlyphHints(r, 3, &stems), 0);
    EXPECT_EQ(stems, nullptr);
    EXPECT_EQ(uglGetGlyphHints(r, 99, &stems), 1);
    EXPECT_EQ(stems, nullptr);
    uglDelete(&r);
}

} // namespace

namespace {

// Every glyph of a font as the probe draws it, or the read status.
std::vector<std::string> drawnGlyphs(const std::vector<uint8_t> &cff)
{
    CffProbe probe(cff);
    std::vector<std::string> out;
    if (probe.status != 0)
        return {"status " + std::to_string(probe.status)};
    for (long g = 0; g < probe.top->sup.nGlyphs; ++g) {
        int rc = 0;
        const std::string text = probe.glyph(unsigned(g), &rc);
        out.push_back(rc ? "rc " + std::to_string(rc) : text);
    }
    return out;
}

std::vector<uint8_t> replaced(const std::vector<uint8_t> &font, std::vector<CffCharstringEdit> edits, int *status)
{
    uint8_t *out = nullptr;
    uint32_t length = 0;
    *status = cffWriterReplaceCharstrings(font.data(), uint32_t(font.size()), edits.data(), uint32_t(edits.size()),
                                          &out, &length);
    std::vector<uint8_t> bytes(out, out + length);
    std::free(out);
    return bytes;
}

// Where an operator of the first Top DICT and its last operand lie; the
// operator at -1 when the DICT has none.
struct DictOperator {
    long op = -1, operand = -1;
};

uint32_t cffOffset(const std::vector<uint8_t> &cff, size_t at, int size)
{
    uint32_t v = 0;
    for (int k = 0; k < size; ++k)
        v = v << 8 | cff[at + size_t(k)];
    return v;
}

// The byte after the INDEX at at.
size_t cffIndexEnd(const std::vector<uint8_t> &cff, size_t at)
{
    const uint32_t count = cffOffset(cff, at, 2);
    if (!count)
        return at + 2;
    const int size = cff[at + 2];
    return at + 3 + size_t(count + 1) * size_t(size) - 1 + cffOffset(cff, at + 3 + count * size_t(size), size);
}

DictOperator topDictOperator(const std::vector<uint8_t> &cff, int op)
{
    const size_t tops = cffIndexEnd(cff, cff[2]);
    const int size = cff[tops + 2];
    const size_t base = tops + 3 + 2 * size_t(size) - 1;
    size_t at = base + cffOffset(cff, tops + 3, size);
    const size_t end = base + cffOffset(cff, tops + 3 + size_t(size), size);
    long operand = -1;
    while (at < end) {
        const uint8_t b = cff[at];
        if (b >= 28 && b != 31)
            operand = long(at);
        if (b == 28 || b == 29)
            at += b == 28 ? 3 : 5;
        else if (b == 30)
            while (at < end && (cff[at++] & 0x0f) != 0x0f) {
            }
        else if (b >= 32)
            at += b < 247 ? 1 : 2;
        else if (b == op && b != 12)
            return {long(at), operand};
        else
            at += b == 12 ? 2 : 1;
    }
    return {};
}

// Replacing charstrings: the edited glyphs draw their new programs, every
// other glyph draws as before; a font whose structure cannot be followed
// gives a status and no bytes, and nothing is read outside it.
TEST(CffWriterReplace, OnlyTheEditedGlyphsChange)
{
    const std::vector<uint8_t> font = smallFont();
    const std::vector<std::string> before = drawnGlyphs(font);
    ASSERT_EQ(before.size(), 9u);
    // A width operand (216) and a move and two lines; then an empty glyph.
    static const uint8_t square[] = {0xf7, 0x6c, 0x8b, 0x8b, 0x15, 0xef, 0x8b, 0x05, 0x8b, 0xef, 0x05, 0x0e};
    static const uint8_t empty[] = {0x0e};
    int status = -1;
    const std::vector<uint8_t> out = replaced(font, {{3, square, sizeof square}, {7, empty, 1}}, &status);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> after = drawnGlyphs(out);
    ASSERT_EQ(after.size(), before.size());
    for (size_t g = 0; g < after.size(); ++g)
        if (g != 3 && g != 7)
            EXPECT_EQ(after[g], before[g]) << g;
    EXPECT_NE(after[3], before[3]);
    EXPECT_NE(after[3].find("M 0 0 L 100 0 L 100 100"), std::string::npos) << after[3];
    EXPECT_EQ(after[7].find('M'), std::string::npos) << after[7];
    // The first and the last glyph, the first one long enough that the
    // offsets need a wider size.
    std::vector<uint8_t> strip = {0x8b, 0x8b, 0x15};
    for (int k = 0; k < 120; ++k)
        strip.insert(strip.end(), {0x8c, 0x8b, 0x05});
    strip.push_back(0x0e);
    const std::vector<uint8_t> wide =
        replaced(font, {{0, strip.data(), uint32_t(strip.size())}, {8, empty, 1}}, &status);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> ends = drawnGlyphs(wide);
    ASSERT_EQ(ends.size(), before.size());
    for (size_t g = 1; g + 1 < ends.size(); ++g)
        EXPECT_EQ(ends[g], before[g]) << g;
    EXPECT_NE(ends[0].find("L 120 0"), std::string::npos) << ends[0];
    EXPECT_EQ(ends[8].find('M'), std::string::npos) << ends[8];
    // No edits: the same glyphs from a copy.
    EXPECT_EQ(drawnGlyphs(replaced(font, {}, &status)), before);
    EXPECT_EQ(status, 0);
}

TEST(CffWriterReplace, DamagedFontsAndEdits)
{
    const std::vector<uint8_t> font = smallFont();
    CffGlyphInfo first{}, last{};
    {
        CffProbe probe(font);
        probe.glyph(0, nullptr, true, false, &first);
        probe.glyph(8, nullptr, true, false, &last);
    }
    ASSERT_GT(first.sup.begin, 8);
    ASSERT_GE(long(font.size()), last.sup.end);
    static const uint8_t endchar[] = {14};
    struct Case {
        const char *what;
        size_t keep;       // bytes of the font kept
        long at;           // a byte set to value, -1 none
        uint8_t value;
        std::vector<CffCharstringEdit> edits;
    };
    const CffCharstringEdit one{3, endchar, 1};
    const Case cases[] = {
        {"cut inside the charstrings", size_t(last.sup.end - 1), -1, 0, {one}},
        {"cut before the Private DICT", size_t(last.sup.end), -1, 0, {one}},
        {"cut inside the header", 3, -1, 0, {one}},
        {"a CFF2 header", font.size(), 0, 2, {one}},
        {"a falling last charstring offset", font.size(), first.sup.begin - 1, 0, {one}},
        {"a glyph beyond the font", font.size(), -1, 0, {{9, endchar, 1}}},
        {"edits out of order", font.size(), -1, 0, {{5, endchar, 1}, {3, endchar, 1}}},
        {"a glyph edited twice", font.size(), -1, 0, {{3, endchar, 1}, {3, endchar, 1}}},
        {"an edit without bytes", font.size(), -1, 0, {{3, nullptr, 1}}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes(font.begin(), font.begin() + long(c.keep));
        if (c.at >= 0)
            bytes[size_t(c.at)] = c.value;
        int status = -1;
        const std::vector<uint8_t> out = replaced(bytes, c.edits, &status);
        EXPECT_EQ(status, cffwErrBadSource) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    EXPECT_STREQ(cffWriterErrStr(cffwErrBadSource), "the source font's structure cannot be followed");

    // CharStrings given twice, the first at a copy of the INDEX after the
    // font: readers follow the last, so an edit of the first would be lost.
    // The four bytes of "charset 15 encoding 16" become "28 hi lo 17".
    const DictOperator charset = topDictOperator(font, 15), encoding = topDictOperator(font, 16),
                       charstrings = topDictOperator(font, 17);
    ASSERT_TRUE(charset.op == charset.operand + 1 && encoding.operand == charset.op + 1
                && encoding.op == encoding.operand + 1 && charstrings.op > encoding.op);
    const uint8_t *b = &font[size_t(charstrings.operand)];
    ASSERT_TRUE(b[0] >= 32 && b[0] <= 246) << "a one-byte CharStrings offset";
    const size_t from = size_t(b[0] - 139);
    std::vector<uint8_t> twice = font;
    const size_t copyAt = twice.size();
    twice.insert(twice.end(), font.begin() + long(from), font.begin() + long(cffIndexEnd(font, from)));
    const uint8_t twoOffsets[] = {28, uint8_t(copyAt >> 8), uint8_t(copyAt), 17};
    std::memcpy(&twice[size_t(charset.operand)], twoOffsets, sizeof twoOffsets);
    int status = -1;
    const std::vector<uint8_t> out = replaced(twice, {one}, &status);
    EXPECT_EQ(status, cffwErrBadSource);
    EXPECT_TRUE(out.empty());
}

// A repository write with outline edits copies every other charstring as
// read, even one the font cannot draw; a write that drops hints or a top
// dictionary that was edited rebuilds every glyph instead.
TEST(UglCffWrite, EditedFontCopiesOrRebuilds)
{
    std::vector<uint8_t> source = smallFont();
    {
        CffProbe probe(source);
        CffGlyphInfo info{};
        probe.glyph(8, nullptr, true, false, &info);
        source[size_t(info.sup.end - 1)] = 2; // a reserved operator for endchar
    }
    const std::vector<std::string> before = drawnGlyphs(source);
    ASSERT_EQ(before.size(), 9u);
    ASSERT_EQ(before[8].rfind("rc ", 0), 0u);
    struct Case {
        const char *what;
        uint32_t flags;
        bool italic; // the top dictionary edited
        bool copied;
    };
    const Case cases[] = {
        {"plain", 0, false, true},
        {"subroutinized", UGL_OP_SUBROUTINIZE, false, true},
        {"without hints", UGL_OP_NO_HINTS, false, false},
        {"top dictionary edited", 0, true, false},
    };
    for (const Case &c : cases) {
        UGLRepository *r = nullptr;
        ASSERT_EQ(uglExtIntCff(source.data(), uint32_t(source.size()), &r), 0);
        uglSetDefaultMetrics(r, 0x1);
        RwbCharacter *outline = uglGetOutline(r, 3, 0);
        RwbCharacter *edited = rwb_clone(outline);
        uglReleaseOutline(r, 3, &outline);
        for (int i = 0; i < edited->pointCount; ++i)
            edited->y[i] += 40;
        rwb_update_header(edited, 0, 0);
        ASSERT_EQ(uglIndexSetRwb(r, 3, edited, 1), 0);
        rwb_delete(&edited);
        if (c.italic)
            uglGetCffFontInfo(r)->ItalicAngle = -12;
        testing::internal::CaptureStdout();
        const RepoWrite w(r, c.flags);
        const std::string printed = testing::internal::GetCapturedStdout();
        uglDelete(&r);
        if (!c.copied) {
            // The rebuild runs glyph 8 and stops there, as before.
            EXPECT_EQ(w.rc, 3) << c.what;
            EXPECT_NE(printed.find("[ERROR] "), std::string::npos) << c.what;
            continue;
        }
        ASSERT_EQ(w.rc, 0) << c.what << printed;
        EXPECT_EQ(w.bytes.size() % 4, 0u) << c.what;
        const std::vector<std::string> after = drawnGlyphs(w.bytes);
        ASSERT_EQ(after.size(), before.size()) << c.what;
        for (size_t g = 0; g < after.size(); ++g)
            if (g != 3)
                EXPECT_EQ(after[g], before[g]) << c.what << " glyph " << g;
        // Moved up, its width kept, no stems.
        EXPECT_EQ(after[3].rfind("W 530 ", 0), 0u) << after[3];
        EXPECT_EQ(after[3].find('S'), std::string::npos) << after[3];
        EXPECT_NE(after[3].find(" 140 "), std::string::npos) << after[3];
    }
}

} // namespace
