// GSUB, GPOS and VORG listings of real fonts read back by a script and
// compared with fontTools' reading of the same tables.
#include "layoutlistingfixture.h"
#include "pythonrun.h"

#include "ttcfile.h"
#include "ttdumplisters.h"

namespace {

const std::string kScript = std::string(KYV_SOURCE_DIR) + "/tests/listing/layoutlistingcheck.py";

// Runs the checking script in one of two modes: "names" prints a font's glyph names, one per line
// in glyph order, and "check" takes pairs of tag and listing path and answers with text that
// starts with "OK " when they agree.
std::string runScript(const std::vector<std::string> &args)
{
    return runPythonFile(kScript, args);
}

// The font's glyph names from fontTools, the way the font node fills the
// table: "GID%d" for a name longer than 31 characters.
bool fillNames(const std::string &path, int number, GlyphNames &names)
{
    const std::vector<std::string> order = linesOf(runScript({"names", path, std::to_string(number)}));
    // Output that does not start with .notdef is not taken as a glyph order, for instance when the
    // script could not run. The caller then skips the test.
    if (order.size() < 2 || order[0] != ".notdef")
        return false;
    // A name over 31 characters leaves its slot as it was, since 32 bytes must also hold the
    // terminator.
    for (size_t g = 0; g < order.size() && g < 65536; ++g)
        if (order[g].size() <= 31)
            snprintf(ttdumpGlyphNames[g], 32, "%s", order[g].c_str());
    return true;
}

struct FontCase {
    const char *path;
    int number;
    std::vector<const char *> tags;
};

TEST(LayoutOracle, ListingsOfRealFontsAgreeWithFontTools)
{
    const FontCase cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, {"GSUB", "GPOS"}},
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 0, {"GPOS"}},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0, {"GSUB", "GPOS"}},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0, {"GSUB", "GPOS", "VORG"}},
    };
    for (const FontCase &c : cases) {
        SfntFont *font = nullptr;
        TTCFont *ttc = nullptr;
        if (std::string(c.path).find(".ttc") != std::string::npos) {
            ASSERT_EQ(TTCRead(&ttc, c.path), 0) << c.path;
            font = ttc->header->fonts[c.number];
        } else {
            ASSERT_EQ(SfntRead(&font, c.path), 0) << c.path;
        }
        GlyphNames names;
        // GTEST_SKIP returns from the test, so the font is closed first, in the way it was opened:
        // a font of a collection is closed through its TTCFont.
        if (!fillNames(c.path, c.number, names)) {
            if (ttc)
                TTCClose(&ttc);
            else
                SfntClose(&font);
            GTEST_SKIP() << "fontTools did not run";
        }
        Scratch scratch;
        std::vector<std::string> args = {"check", c.path, std::to_string(c.number)};
        for (const char *tag : c.tags) {
            // The listing starts from an empty file without a title block.
            const std::string path = scratch.file(std::string(tag) + ".txt");
            FILE *f = fopen(path.c_str(), "w");
            ASSERT_NE(f, nullptr);
            fclose(f);
            testing::internal::CaptureStdout();
            const uint16_t status = ttdumpFindLister(SfntStringToTag(tag))->list(font, path.c_str());
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(status, 0) << c.path << " " << tag;
            args.push_back(tag);
            args.push_back(path);
        }
        // One run for each font checks all its listings together. Searching at position 0 only
        // makes rfind a test for the prefix.
        const std::string verdict = runScript(args);
        EXPECT_EQ(verdict.rfind("OK ", 0), 0u) << c.path << ":\n" << verdict;
        if (ttc)
            TTCClose(&ttc);
        else
            SfntClose(&font);
    }
}

} // namespace
