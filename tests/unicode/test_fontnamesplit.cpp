// The Macintosh file names of PostScript font names.
#include <gtest/gtest.h>

#include "fontnamesplit.h"

#include <cstring>
#include <string>

namespace {

TEST(FontNameSplit, WordsGiveFiveThenThreeCharacters)
{
    const struct {
        const char *name;
        const char *file;
    } cases[] = {
        {"Sample-BoldItalic", "SamplBolIta"},
        {"ITC-AvantGarde-Demi", "AvantGarDem"},
        {"Helvetica", "Helve"},
        {"DejaVuSans-Bold", "DejaVuSanBol"},
        {"Times-roman", "Times"},
        {"-Bold", "Bol"},
        {"ABC", "ABC"},
        {"", ""},
    };
    for (const auto &c : cases) {
        char out[64];
        strcpy(out, "stale");
        FontNameSplit(out, c.name);
        EXPECT_STREQ(out, c.file) << c.name;
    }
    const std::string longName(300, 'a');
    char out[301];
    FontNameSplit(out, longName.c_str());
    EXPECT_STREQ(out, "aaaaa");
}

} // namespace
