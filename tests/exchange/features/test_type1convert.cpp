// Latin Modern Roman converted from its Type 1 font into an OpenType CFF font by the feature
// compiler's conversion entry, read back by FreeType, fontTools and ots-sanitize beside the
// source; the boxes of the conversion against fontTools' bounds of the source; the conversion's
// failures and their messages.
#include "featurefixture.h"
#include "type1convert.h"

#include <gtest/gtest.h>

namespace {

const std::string kLatinModernRoman = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

// The converter registered for the test's length, as the program registers it at start-up.
struct Registered {
    Type1FontConverter before = featureSetType1Converter(type1ConvertFont);
    ~Registered() { featureSetType1Converter(before); }
};

// The PFB's segments as a PFA: text as it stands, binary eexec sections as hexadecimal lines.
std::string pfbToPfa(const std::string &pfb)
{
    std::string out;
    size_t at = 0;
    while (at + 6 <= pfb.size() && uint8_t(pfb[at]) == 0x80 && pfb[at + 1] != 3) {
        const int type = pfb[at + 1];
        const size_t n = uint8_t(pfb[at + 2]) | uint8_t(pfb[at + 3]) << 8 | uint8_t(pfb[at + 4]) << 16 |
                         size_t(uint8_t(pfb[at + 5])) << 24;
        at += 6;
        const std::string body = pfb.substr(at, n);
        at += n;
        if (type == 1) {
            out += body;
            continue;
        }
        static const char digits[] = "0123456789abcdef";
        for (size_t i = 0; i < body.size(); ++i) {
            out += digits[uint8_t(body[i]) >> 4];
            out += digits[uint8_t(body[i]) & 15];
            if (i % 32 == 31)
                out += '\n';
        }
        out += '\n';
    }
    return out;
}

std::string tableBytes(const std::string &font, const char *tag)
{
    if (font.size() < 12)
        return "";
    const auto u16 = [&](size_t o) { return size_t(uint8_t(font[o])) << 8 | uint8_t(font[o + 1]); };
    const auto u32 = [&](size_t o) { return u16(o) << 16 | u16(o + 2); };
    for (size_t i = 0, n = u16(4); i < n && 12 + 16 * i + 16 <= font.size(); ++i) {
        const size_t e = 12 + 16 * i;
        if (font.compare(e, 4, tag) == 0 && u32(e + 8) + u32(e + 12) <= font.size())
            return font.substr(u32(e + 8), u32(e + 12));
    }
    return "";
}

// What tests/exchange/features/type1boxes.py finds of the converted font's boxes.
std::string boxesAgainstSource(const std::string &source, const std::string &converted)
{
    const std::string cmd = "/usr/bin/python3 '" + std::string(KYV_SOURCE_DIR) + "/tests/exchange/features/type1boxes.py' check '" +
                            source + "' '" + converted + "' 2>&1";
    std::string out;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe))
            out += line;
        pclose(pipe);
    }
    return out;
}

TEST(Type1Convert, LatinModernRomanReadsAsItsSource)
{
    Registered registered;
    ScratchFolder dir("type1convert");
    std::filesystem::copy_file(kLatinModernRoman, dir.file("lmr10.pfb"));
    dir.write("lmr10.pfa", pfbToPfa(readText(kLatinModernRoman)));
    const std::string fea = dir.write("small.fea", "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                                                   "feature liga { sub f i by fi; } liga;\n"
                                                   "feature kern { pos T o -80; } kern;\n"
                                                   "table name { nameid 9 \"A Designer\"; } name;\n");
    for (const char *source : {"lmr10.pfb", "lmr10.pfa"}) {
        SCOPED_TRACE(source);
        CompileMessages m;
        const std::string output = std::string(source) + ".otf";
        ASSERT_EQ(convertFontFile(nullptr, dir.dir().c_str(), fea.c_str(), nullptr, nullptr, nullptr, nullptr,
                                  nullptr, source, output.c_str(), 0, 0, CompileMessages::callback),
                  0)
            << m.all();
        EXPECT_TRUE(m.has("HOT [NOTE] Wrote new font file '" + dir.file(output) + "'.")) << m.all();
        EXPECT_FALSE(m.has("[ERROR]")) << m.all();
    }
    // Both forms of the font give the same outlines.
    const std::string pfb = readText(dir.file("lmr10.pfb.otf")), pfa = readText(dir.file("lmr10.pfa.otf"));
    EXPECT_FALSE(tableBytes(pfb, "CFF ").empty());
    EXPECT_EQ(tableBytes(pfb, "CFF "), tableBytes(pfa, "CFF "));
    EXPECT_EQ(tableBytes(pfb, "GPOS"), tableBytes(pfa, "GPOS"));
    // KYV_KEEP_TYPE1=DIR keeps the converted font there, for the oracle on every glyph.
    if (const char *keep = std::getenv("KYV_KEEP_TYPE1"))
        std::filesystem::copy_file(dir.file("lmr10.pfb.otf"), std::string(keep) + "/lmr10.otf",
                                   std::filesystem::copy_options::overwrite_existing);

    // Plain letters, a flex (the serifs of A), an accented glyph (seac), a ligature, figures.
    std::string cmd = "/usr/bin/python3 '" + std::string(KYV_SOURCE_DIR) + "/tests/exchange/features/type1oracle.py' '" +
                      dir.file("lmr10.pfb") + "' '" + dir.file("lmr10.pfb.otf") +
                      "' A a g S ampersand eacute Aring fi zero dollar 2>&1";
    std::string out;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe))
            out += line;
        pclose(pipe);
    }
    EXPECT_NE(out.find("ok gpos kern"), std::string::npos) << out;
    EXPECT_EQ(out.find("bad "), std::string::npos) << out;
    EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
    std::printf("%s", out.c_str());
    // Every glyph's box, as fontTools bounds the source.
    const std::string boxes = boxesAgainstSource(dir.file("lmr10.pfb"), dir.file("lmr10.pfb.otf"));
    EXPECT_NE(boxes.find("ok side bearings"), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("bad "), std::string::npos) << boxes;
}

// The boxes of glyphs whose extremes lie inside curves, on each side: the top of H, which
// fontTools bounds at 0 0 500 750, the bottom of o, the left of x and the right of D.
TEST(Type1Convert, BoxesAreTheSourcesBounds)
{
    Registered registered;
    ScratchFolder dir("type1boxes");
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + std::string(KYV_SOURCE_DIR) + "/tests/exchange/features/type1boxes.py' build '" +
                           dir.file("boxes.pfa") + "'").c_str()),
              0);
    CompileMessages m;
    ASSERT_EQ(convertFontFile(nullptr, dir.dir().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              "boxes.pfa", "boxes.otf", 0, 0, CompileMessages::callback),
              0)
        << m.all();
    const std::string out = boxesAgainstSource(dir.file("boxes.pfa"), dir.file("boxes.otf"));
    for (const char *line : {"ok head box", "ok side bearings", "ok hhea extremes", "ok sCapHeight", "ok sxHeight"})
        EXPECT_NE(out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("bad "), std::string::npos) << out;
}

// Whole fonts of other makers converted without a feature file: every glyph's points and advance
// as FreeType reads them from the source, and ots accepts the result: a sans and a serif italic
// of the URW base 35, and a Latin Modern face.
TEST(Type1Convert, WholeFontsReadAsTheirSources)
{
    Registered registered;
    ScratchFolder dir("type1whole");
    for (const char *source : {"/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb",
                               "/usr/share/fonts/X11/Type1/C059-Italic.pfb",
                               "/usr/share/texmf/fonts/type1/public/lm/lmdunh10.pfb"}) {
        SCOPED_TRACE(source);
        const std::string name = std::filesystem::path(source).filename().string();
        ASSERT_TRUE(std::filesystem::exists(source)) << "scripts/setup.sh installs it";
        std::filesystem::copy_file(source, dir.file(name));
        CompileMessages m;
        const std::string output = name + ".otf";
        ASSERT_EQ(convertFontFile(nullptr, dir.dir().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, name.c_str(), output.c_str(), 0, 0, CompileMessages::callback),
                  0)
            << m.all();
        EXPECT_FALSE(m.has("[ERROR]")) << m.all();
        const std::string cmd = "/usr/bin/python3 '" + std::string(KYV_SOURCE_DIR) +
                                "/tests/exchange/features/type1oracle.py' --every '" + dir.file(name) + "' '" +
                                dir.file(output) + "' 2>&1";
        std::string out;
        if (FILE *pipe = popen(cmd.c_str(), "r")) {
            char line[4096];
            while (std::fgets(line, sizeof line, pipe))
                out += line;
            pclose(pipe);
        }
        std::printf("%s", out.c_str());
        EXPECT_NE(out.find("ok every glyph"), std::string::npos) << out;
        EXPECT_NE(out.find("ok ots"), std::string::npos) << out;
        EXPECT_EQ(out.find("bad "), std::string::npos) << out;
        EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
    }
}

TEST(Type1Convert, FailuresNameTheirCause)
{
    Registered registered;
    ScratchFolder dir("type1fail");
    std::filesystem::copy_file(kLatinModernRoman, dir.file("lmr10.pfb"));
    dir.write("nofont.pfa", "%!PS-AdobeFont-1.0: Test\n/x 1 def\n");
    dir.write("type3.pfa", "%!PS-AdobeFont-1.0: T3\n10 dict begin /FontType 3 def /FontName /T3 def "
                           "/FontMatrix [1 0 0 1 0 0] def /Encoding 256 array def /BuildChar { pop pop } def "
                           "currentdict end /T3 exch definefont pop\n");
    dir.write("loop.pfa", "%!PS-AdobeFont-1.0: Loop\n{ } loop\n");
    dir.write("skewed.pfa", "%!PS-AdobeFont-1.0: S\n10 dict begin /FontType 1 def /FontName /S def "
                            "/FontMatrix [0.001 0 0.0002 0.001 0 0] def /CharStrings 1 dict def "
                            "currentdict end /S exch definefont pop\n");
    const std::string bad = dir.write("bad.fea", "feature liga { sub f nosuchglyph by fi; } liga;\n");
    struct Case {
        const char *name, *source;
        std::string feature;
        int result;
        const char *message;
    } cases[] = {
        {"no font defined", "nofont.pfa", "", 1, "HOT [FATAL] the file defines no font ["},
        {"a Type 3 font", "type3.pfa", "", 1, "HOT [FATAL] a font of FontType 3, not a Type 1 font ["},
        {"a program that loops", "loop.pfa", "", 1, "HOT [FATAL] the font's program ran too long ["},
        {"a slanted FontMatrix", "skewed.pfa", "", 1,
         "HOT [FATAL] the font's FontMatrix is not a uniform scale of its own units ["},
        {"a feature file with an unknown glyph", "lmr10.pfb", bad, 1,
         "HOT [FATAL] aborting because of errors in the feature file ["},
    };
    // Latin Modern Roman takes about 50,000 steps.
    type1SetStepBudget(500000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CompileMessages m;
        EXPECT_EQ(convertFontFile(nullptr, dir.dir().c_str(), c.feature.empty() ? nullptr : c.feature.c_str(),
                                  nullptr, nullptr, nullptr, nullptr, nullptr, c.source, "out.otf", 0, 0,
                                  CompileMessages::callback),
                  c.result);
        EXPECT_TRUE(m.has(c.message)) << m.all();
        EXPECT_FALSE(dir.exists("out.otf"));
    }
    type1SetStepBudget(0);
    // Without an output name the font is named after its file; without a feature file it has no
    // layout tables.
    CompileMessages m;
    EXPECT_EQ(convertFontFile(nullptr, dir.dir().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              "lmr10.pfb", nullptr, 0, 0, CompileMessages::callback),
              0)
        << m.all();
    EXPECT_TRUE(m.has("Wrote new font file '" + dir.file("lmr10.otf") + "'.")) << m.all();
    const std::string font = readText(dir.file("lmr10.otf"));
    EXPECT_FALSE(tableBytes(font, "CFF ").empty());
    EXPECT_TRUE(tableBytes(font, "GSUB").empty());
}

} // namespace
