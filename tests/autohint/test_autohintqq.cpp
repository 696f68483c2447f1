// TrueType autohinting of one glyph: the codes of its stems in the glyph's
// own points, the lists that go with them, and the failures that leave
// nothing handed out.
#include "ahglyph.h"
#include "instrcodes.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

TEST(AutohintRealGlyphs, EverySimpleGlyphGetsCodesOfItsOwnPoints)
{
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
        SCOPED_TRACE(path);
        int glyphs = 0, coded = 0;
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        const bool opened = forEachSimpleGlyph(path, [&](int gid, AhGlyph &g) {
            const int n = g.n();
            AhResult r;
            r.status = g.hint(ahParams(), &r.lists, &r.glyph);
            ++glyphs;
            ASSERT_EQ(r.status, 0) << "glyph " << gid;
            ASSERT_NE(r.glyph, nullptr);
            ASSERT_EQ(int(r.glyph->pointCount), n);
            bool any = false;
            for (int kind = 1; kind <= 26; ++kind) {
                const QjInstrBlock &b = r.block(kind);
                const int words = b.usNumOfBytes / 2, points = instr_point_words(kind);
                any = any || b.usNumOfInstr > 0;
                if (b.usNumOfInstr)
                    ASSERT_TRUE(kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 9 || kind == 10) << kind;
                for (int i = 0; i < b.usNumOfInstr; ++i)
                    for (int w = 0; w < words; ++w)
                        if (points & (1 << w))
                            ASSERT_LT(int(b.data[i * words + w]), n) << "glyph " << gid << " kind " << kind;
            }
            coded += any;
        });
        const std::string out = testing::internal::GetCapturedStdout();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(opened);
        std::printf("%d glyphs, %d with codes, %.1f s\n", glyphs, coded, seconds);
        EXPECT_GT(coded, glyphs / 2);
        EXPECT_EQ(out, "") << out.substr(0, 2000);
    }
}

TEST(AutohintRealGlyphs, DumpH)
{
    forEachSimpleGlyph("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", [&](int gid, AhGlyph &g) {
        if (gid != 43) return;
        AhResult r;
        r.status = g.hint(ahParams(), &r.lists, &r.glyph);
        for (int i = 0; i < int(r.glyph->pointCount); ++i)
            std::printf("%d: %d %g %g\n", i, r.glyph->points[i].type, r.glyph->points[i].x * 2048 / 15000, r.glyph->points[i].y * 2048 / 15000);
        code_blocks_dump(r.glyph->blocks);
    });
}
