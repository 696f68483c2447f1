// The Macintosh file names of PostScript font names, and the naming rules of
// PostScript font files.
#include <gtest/gtest.h>

#include "fontnamesplit.h"

#include <cstring>
#include <string>

namespace {

// An output buffer of the size the callers give, with guard bytes behind it
// that no call may touch.
struct Buffer {
    // The array is larger than the size the functions may use, so a small overrun lands where
    // guardsKept() can see it instead of in a neighbouring object.
    char bytes[FontNameBufferSize + 16];
    Buffer()
    {
        // The fill comes before the copy: strcpy writes only six bytes at the front and leaves the
        // guards as 'G'. The old text shows up a call that writes nothing, since text() would then
        // still give "stale" where an empty result is expected.
        memset(bytes, 'G', sizeof bytes);
        strcpy(bytes, "stale");
    }
    char *get() { return bytes; }
    std::string text() const { return bytes; }
    bool guardsKept() const
    {
        for (size_t i = FontNameBufferSize; i < sizeof bytes; ++i)
            if (bytes[i] != 'G')
                return false;
        return true;
    }
};

TEST(FontNameSplit, WordsGiveFiveThenThreeCharacters)
{
    // The first word keeps up to five characters and each later one up to three, so "Quillon-Bold"
    // gives "Quill" + "Bol". A leading "ITC-" is dropped, and a lower-case part after a hyphen
    // adds nothing ("Font-bold"). In "-Bold" the first word is empty, so "Bold" counts as a later
    // word and is cut to three.
    const struct {
        const char *name;
        const char *file;
    } cases[] = {
        {"Quillon-Bold", "QuillBol"},
        {"Sentry-BoldItalic", "SentrBolIta"},
        {"ITC-FancyScript-Demi", "FancyScrDem"},
        {"ABC", "ABC"},
        {"Font-bold", "Font"},
        {"-Bold", "Bol"},
        {"ITC-", ""},
        {"Abc", "Abc"},
        {"Times-roman", "Times"},
        {"", ""},
    };
    for (const auto &c : cases) {
        Buffer out;
        FontNameSplit(out.get(), c.name);
        EXPECT_EQ(out.text(), c.file) << c.name;
        // Splitting only drops characters, so the result can never be longer than the name.
        EXPECT_LE(out.text().size(), strlen(c.name));
    }
    Buffer out;
    // A null name is accepted and gives an empty text, just as an empty name does.
    FontNameSplit(out.get(), nullptr);
    EXPECT_EQ(out.text(), "");
}

TEST(FontNames, ValidityCleaningAndPrefixes)
{
    EXPECT_FALSE(FontNameIsValid("My Font"));
    EXPECT_TRUE(FontNameIsValid("MyFont"));
    EXPECT_FALSE(FontNameIsValid(""));
    // The last two samples end in a byte above 127, which is negative where char is signed.
    for (const char *bad : {"a.b", "a(b", "a%b", "a[b", "a{b", "a<b", "a/b", "a;b", "a,b", "a:b", "a`b", "a'b", "a~b",
                            "a^b", "a\\b", "a\"b", "a\xBC", "a\xED"})
        EXPECT_FALSE(FontNameIsValid(bad)) << bad;
    // Cleaning removes the brackets, raises a lower-case first letter and puts an "F" before a
    // digit; an empty name becomes "F" alone. The prefix is taken from the cleaned name and ends
    // before the next word: "My(Font)" is cleaned to "MyFont" and leaves "My".
    const struct {
        const char *name, *clean, *prefix;
    } cases[] = {
        {"3dfont", "F3dfont", "F3dfont"},
        {"myfont", "Myfont", "Myfont"},
        {"My(Font)", "MyFont", "My"},
        {"QuillonBold", "QuillonBold", "Quillon"},
        {"ABCfont-Bold", "ABCfont-Bold", "ABCfont"},
        {"", "F", "F"},
    };
    for (const auto &c : cases) {
        Buffer clean, prefix;
        // These two take the name first and the output second, the reverse of FontNameSplit and
        // FontFileNamePsf.
        FontNameClean(c.name, clean.get());
        FontFamilyPrefix(c.name, prefix.get());
        EXPECT_EQ(clean.text(), c.clean) << c.name;
        EXPECT_EQ(prefix.text(), c.prefix) << c.name;
    }
}

TEST(FontNames, FileNamesAndTheirRules)
{
    Buffer psf, psfOther, afm, scr, t1, afmExt, sc, jp;
    FontFileNamePsf(psf.get(), "Quillon-Bold", nullptr);
    // With a third argument that is not empty the split name comes back without ".psf"; compare
    // the call above, which passes null.
    FontFileNamePsf(psfOther.get(), "Quillon-Bold", "Quillon");
    FontFileNameAfm("Quillon-Bold", afm.get());
    FontFileNameScr("my(font)-Bold", "ignored", scr.get());
    // The name is cut at its first dot, so both ".psf" and ".bak" go before the new extension is
    // added.
    FileNameExtT1("quillon.psf.bak", t1.get());
    FileNameExtAFM("quillon", afmExt.get());
    FileNameExtSC("quillon.psf", -12, sc.get());
    FontNameJapaneseSuffix("Mincho", jp.get());
    EXPECT_EQ(psf.text(), "QuillBol.psf");
    EXPECT_EQ(psfOther.text(), "QuillBol");
    EXPECT_EQ(afm.text(), "QuillBol.afm");
    EXPECT_EQ(scr.text(), "MyfonBol.scr");
    EXPECT_EQ(t1.text(), "quillon.T1");
    EXPECT_EQ(afmExt.text(), "quillon.AFM");
    EXPECT_EQ(sc.text(), "quillon.SC-12");
    EXPECT_EQ(jp.text(), "Mincho \x8A\xDB\x8A\xBF");

    EXPECT_FALSE(FontNameAccept("Quill:on"));
    EXPECT_FALSE(FontNameAccept(""));
    EXPECT_TRUE(FontNameAccept("Quillon"));
    // An empty file name leaves only the font name to be judged. "ITC-" is refused although its
    // characters are allowed, because its split is empty and gives no file name.
    const struct {
        const char *name, *file;
        bool accepted;
    } cases[] = {
        {"Quillon-Bold", "", true},
        {"Quillon-Bold", "QuillonBold", true},
        {"Quillon-Bold", "Sentry", false}, // another family
        {"ITC-", "", false},
        {"Quil lon", "", false},
        {"Q", "QuillonBold", false}, // the prefix is longer than the name
        // Eleven words of three give more than 31 bytes.
        {"AbcdeFghIjkLmnOpqRstUvwXyzAbcDefGhiJklMno", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FontNamesAccept(c.name, c.file), c.accepted) << c.name << " / " << c.file;

    Buffer shortened;
    EXPECT_TRUE(FontNameShorten("Quillon Bold", shortened.get()));
    EXPECT_EQ(shortened.text(), "Quillon");
    // Nothing stands before the blank here, and the shortened name falls back to "F", as cleaning
    // an empty name does.
    EXPECT_TRUE(FontNameShorten(" x", shortened.get()));
    EXPECT_EQ(shortened.text(), "F");
}

TEST(FontNames, StyleWords)
{
    // The words come in a fixed order, one for each set bit: 0x7F has seven bits and gives seven
    // words. No bits give "Normal", and the first letter of the name is raised.
    const struct {
        const char *name;
        int flags;
        const char *styled;
    } cases[] = {
        {"Quillon", 3, "QuillonBoldItalic"},
        {"Quillon", 0, "QuillonNormal"},
        {"quillon", 0x7F, "QuillonBoldItalicUnderlineOutlineShadowCondensExtend"},
    };
    for (const auto &c : cases) {
        Buffer out;
        const bool accepted = FontNameWithStyle(c.name, out.get(), c.flags);
        EXPECT_EQ(out.text(), c.styled) << c.flags;
        EXPECT_TRUE(accepted);
        Buffer psf, afm;
        FontFileNamePsf(psf.get(), out.get(), "");
        FontFileNameAfm(out.get(), afm.get());
        // The longest case still fits: "Quill" and seven words of three letters make 26
        // characters, and ".afm" brings them to 30.
        EXPECT_LE(psf.text().size(), 31u);
        EXPECT_LE(afm.text().size(), 31u);
    }
}

// Mended: every output stays in its buffer; a longer name is cut before it
// is read.
TEST(FontNames, OutputsStayInTheirBuffers)
{
    // This one just fits a buffer with its terminator; the other two are longer than any buffer.
    const std::string longest(FontNameBufferSize - 1, 'a');
    const std::string tooLong(400, 'a');
    const std::string longWords = [] {
        std::string s;
        while (s.size() < 600)
            s += "Abc";
        return s;
    }();
    for (const std::string *name : {&longest, &tooLong, &longWords}) {
        SCOPED_TRACE(name->size());
        Buffer out[12];
        FontNameSplit(out[0].get(), name->c_str());
        FontFileNamePsf(out[1].get(), name->c_str(), nullptr);
        FontFileNameAfm(name->c_str(), out[2].get());
        FontFileNameScr(name->c_str(), nullptr, out[3].get());
        FontNameClean(name->c_str(), out[4].get());
        FontFamilyPrefix(name->c_str(), out[5].get());
        FontNameWithStyle(name->c_str(), out[6].get(), 0x7F);
        FontNameShorten(name->c_str(), out[7].get());
        FileNameExtT1(name->c_str(), out[8].get());
        // The lowest 16-bit number has the longest decimal text, so the extension is at its widest
        // here.
        FileNameExtSC(name->c_str(), -32768, out[9].get());
        FontNameJapaneseSuffix(name->c_str(), out[10].get());
        FileNameExtAFM(name->c_str(), out[11].get());
        for (Buffer &b : out) {
            EXPECT_TRUE(b.guardsKept());
            EXPECT_LT(b.text().size(), size_t(FontNameBufferSize));
        }
        // The 255 bytes that were read: the split of the cut name.
        EXPECT_EQ(out[0].text().size(), name == &longWords ? 5 + 84 * 3 - 2 : 5u);
        EXPECT_EQ(out[8].text().size(), size_t(FontNameBufferSize - 1));
        // A double-byte character is never cut in half.
        EXPECT_EQ(out[10].text(), name->substr(0, FontNameBufferSize - 1));
    }
    Buffer jp;
    // This name leaves room for three more bytes: the blank and the first two-byte character fill
    // them exactly, and the second character is left out whole.
    FontNameJapaneseSuffix(std::string(FontNameBufferSize - 4, 'a').c_str(), jp.get());
    EXPECT_EQ(jp.text(), std::string(FontNameBufferSize - 4, 'a') + " \x8A\xDB");
}

} // namespace
