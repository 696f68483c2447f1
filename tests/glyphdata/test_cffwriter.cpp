// The CFF writer fed glyph by glyph and its output read back by the
// project's CFF reader and glyph name reader: charsets, encodings, FDs,
// widths, stems and hint masks, flex, and the statuses of bad glyphs.
#include "cffnames.h"
#include "cffreaderprobe.h"
#include "cffwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

// Codes 0 to 255 spread over glyphs in every way the encoding must carry:
// first codes, further codes of one glyph, glyphs without a code between
// coded ones, code 0 itself.
TEST(CffWriter, EncodingCarriesEveryCode)
{
    struct Case {
        const char *what;
        std::vector<std::vector<int>> codes; // per glyph 1..n
        int predefined;                      // 0 Standard, -1 custom
    } cases[] = {
        {"standard names and codes", {{32}, {33}, {65}}, 0},
        {"one code each, in a run", {{100}, {101}, {102}, {103}}, -1},
        {"several codes of one glyph", {{65, 97, 200}, {66}}, -1},
        {"a glyph without code between", {{70}, {}, {72}}, -1},
        {"code 0 used", {{0}, {1}, {2}}, -1},
        {"256 codes", {}, -1},
    };
    for (int code = 0; code < 256; ++code)
        cases[5].codes.push_back({code});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.glyph(".notdef", 500);
        std::vector<std::string> names;
        for (size_t g = 0; g < c.codes.size(); ++g)
            names.push_back(c.predefined == 0 ? CffStandardString(CffPredefinedEncodingSid(0, uint32_t(c.codes[g][0])))
                                              : "g" + std::to_string(g + 1));
        for (size_t g = 0; g < c.codes.size(); ++g)
            rig.glyph(names[g].c_str(), 500, 0, 0, c.codes[g]);
        ASSERT_EQ(rig.finish(), 0);
        Names n(rig.out);
        ASSERT_NE(n.n, nullptr);
        if (c.predefined >= 0)
            EXPECT_EQ(n.n->encodingOffset, uint32_t(c.predefined));
        else
            EXPECT_GT(n.n->encodingOffset, 1u);
        int32_t want[256];
        for (int &v : reinterpret_cast<int(&)[256]>(want))
            v = -1;
        for (size_t g = 0; g < c.codes.size(); ++g)
            for (int code : c.codes[g])
                want[code] = int32_t(g + 1);
        for (int code = 0; code < 256; ++code)
            if (want[code] >= 0)
                EXPECT_EQ(n.n->codes[code], want[code]) << "code " << code;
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

} // namespace
