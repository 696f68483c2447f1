// The line writer of the listings: a listing opened for appending keeps what
// the file held, formats as printf does, and holds every line once written.
#include "layoutlistingfixture.h"

#include "ttdumpwrite.h"
#include "ttlines.h"

namespace {

std::string printed(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char *format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

TEST(ListingWrite, LinesAreFormattedAsPrintfWouldAndAppendedToWhatTheFileHeld)
{
    Scratch scratch;
    const std::string path = scratch.file("lines.txt");
    {
        std::ofstream out(path);
        out << "title\n";
    }
    FILE *f = ttOpenListing(path.c_str());
    ASSERT_NE(f, nullptr);
    std::string expected = "title\n";
    auto line = [&](int indent, const std::string &text) { expected += std::string(size_t(indent), ' ') + text + "\n"; };
    ttLine(f, 4, "#%d GlyphIndex %05d VertOriginY %05d", 0, 7, -12);
    line(4, printed("#%d GlyphIndex %05d VertOriginY %05d", 0, 7, -12));
    ttLine(f, 0, "X/Yanc %5d/%5d  %-4d| %x %03x %8d %6.2f %s <%s> %c%%", -5, 700, 3, 0x12F0u, 0x41u, -40000, 1.0,
           "text", "", 'q');
    line(0, printed("X/Yanc %5d/%5d  %-4d| %x %03x %8d %6.2f %s <%s> %c%%", -5, 700, 3, 0x12F0u, 0x41u, -40000, 1.0,
                    "text", "", 'q'));
    ttLine(f, 70, "%ld %u %d %d", -123456789012L, 4000000000u, -2147483647 - 1, 0);
    line(70, printed("%ld %u %d %d", -123456789012L, 4000000000u, -2147483647 - 1, 0));
    ttPart(f, 2, "part ");
    ttPart(f, 0, "%s", "and more");
    ttEnd(f);
    line(2, "part and more");
    ttEnd(f);
    line(0, "");
    // More than the first megabyte of the mapping, each line in the file at once.
    const std::string wide(200, 'w');
    for (int i = 0; i < 8000; ++i) {
        ttLine(f, 8, "%d %s", i, wide.c_str());
        line(8, std::to_string(i) + " " + wide);
    }
    // Before the close the file holds every line, then zeros to the end of
    // the megabyte the mapping has grown to.
    const std::string open = fileText(path);
    ASSERT_GE(open.size(), expected.size());
    EXPECT_TRUE(open.compare(0, expected.size(), expected) == 0);
    EXPECT_EQ(open.find_first_not_of('\0', expected.size()), std::string::npos);
    EXPECT_EQ(fclose(f), 0);
    const std::string closed = fileText(path);
    EXPECT_EQ(closed.size(), expected.size());
    EXPECT_TRUE(closed == expected) << closed.substr(0, 400);
    EXPECT_EQ(ttOpenListing((scratch.dir + "/missing/listing.txt").c_str()), nullptr);
}

// The table listers' own line helpers keep to the mapping too: on a listing
// opened through ttOpenListing they give the bytes a plain stream gets, in
// order, and each line is in the file before the close.
TEST(ListingWrite, TableLineHelpersWriteThroughTheMappingInOrder)
{
    Scratch scratch;
    const std::string mappedPath = scratch.file("mapped.txt");
    const std::string plainPath = scratch.file("plain.txt");
    auto write = [](FILE *f) {
        ttRule(f, '*', 40);
        ttLine(f, "   Version:  %6d", 1);
        ttFragment(f, "   %3d.", 2);
        ttPart(f, 1, "%s", "mixed");
        ttNewline(f);
        const std::string longText(3000, 'L');
        ttLine(f, "%s", longText.c_str());
        for (int i = 0; i < 5000; ++i)
            ttRow(f, "%6d %11d", i, -i);
        ttWrite(f, "raw\n", 4);
        ttRowEnd(f);
    };
    FILE *plain = fopen(plainPath.c_str(), "w");
    ASSERT_NE(plain, nullptr);
    write(plain);
    ASSERT_EQ(fclose(plain), 0);
    const std::string expected = fileText(plainPath);
    FILE *mapped = ttOpenListing(mappedPath.c_str());
    ASSERT_NE(mapped, nullptr);
    write(mapped);
    const std::string open = fileText(mappedPath);
    ASSERT_GE(open.size(), expected.size());
    EXPECT_TRUE(open.compare(0, expected.size(), expected) == 0);
    EXPECT_EQ(ttClose(mapped, 0), 0);
    EXPECT_TRUE(fileText(mappedPath) == expected);
}

} // namespace
