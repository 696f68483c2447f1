// The standard encoding table: fontTools' StandardEncoding with the added accented letters, a
// fresh array of fresh names on every execution.
#include "t1fixtures.h"

#include "psstdencoding.h"

#include <fstream>
#include <set>

// Checks the encoding by two routes: the C++ name lookup, code by code against a list that Python
// writes to a scratch file, and the PostScript operator, through programs that index the array it
// pushes. The first needs /usr/bin/python3 with fontTools installed.
TEST(StandardEncoding, PositionsAsFontToolsWithTheAddedLetters)
{
    FontScratch scratch("stdencoding");
    const std::string out = scratch.dir + "/names.txt";
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"from fontTools.encodings.StandardEncoding import StandardEncoding as S; "
                           "open('" + out + "', 'w').write(chr(10).join(S))\"").c_str()),
              0);
    std::ifstream in(out);
    std::vector<std::string> standard;
    for (std::string line; std::getline(in, line);)
        standard.push_back(line);
    // The loop below indexes all 256 entries, so a short list has to stop the test here.
    ASSERT_EQ(standard.size(), 256u);
    int named = 0, added = 0;
    std::set<std::string> distinct;
    for (int c = 0; c < 256; ++c) {
        const std::string ours = PS_Standard_Encoding_Name(c);
        if (standard[size_t(c)] != ".notdef")
            EXPECT_EQ(ours, standard[size_t(c)]) << c;
        else if (ours != ".notdef")
            ++added;
        if (ours != ".notdef") {
            ++named;
            distinct.insert(ours);
        }
    }
    // Of the 204 named codes, 149 come from fontTools and 55 are added. Two names stand at two
    // codes each, which leaves 202 distinct ones.
    EXPECT_EQ(added, 55);
    EXPECT_EQ(named, 204);
    EXPECT_EQ(distinct.size(), 202u);
}

TEST(StandardEncoding, TheOperator)
{
    FontPrograms p;
    // Expected stacks read from the bottom up. In the last row the first count pushes 0 and the
    // second counts that 0, giving 1, so the operator leaves nothing beyond its array.
    const ProgramCase cases[] = {
        {".StandardEncoding length", "256"},
        {".StandardEncoding dup 0 get exch 255 get", "/.notdef /.notdef"},
        {".StandardEncoding dup 32 get exch dup 39 get exch dup 96 get exch 127 get",
         "/space /quoteright /quoteleft /.notdef"},
        {".StandardEncoding dup 131 get exch dup 228 get exch 227 get", "/Adieresis /adieresis /ordfeminine"},
        {".StandardEncoding dup 240 get exch dup 241 get exch dup 247 get exch 248 get", "/ae /ae /lslash /lslash"},
        // Fresh arrays: changing one leaves the next alone.
        {".StandardEncoding dup 65 /X put 65 get .StandardEncoding 65 get", "/X /A"},
        {".StandardEncoding .StandardEncoding eq", "false"},
        {"StandardEncoding 65 get", "/A"},
        {"count .StandardEncoding pop count", "0 1"},
    };
    p.check(cases);
    // The .notdef name is one item, held once by each of its 52 positions.
    p.run(".StandardEncoding");
    // Elements are numbered from 1 here, so 1 and 256 are codes 0 and 255. The 52 references are
    // the 256 codes less the 204 named ones.
    const PS_Item *a = PS_Get_Operand(p.env, 1);
    EXPECT_EQ(PS_Array_Element(a, 1), PS_Array_Element(a, 256));
    EXPECT_EQ(PS_Item_Refs(PS_Array_Element(a, 1)), 52);
}
