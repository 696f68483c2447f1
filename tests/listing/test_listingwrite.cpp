// The line writer of the listings: a listing opened for appending keeps what
// the file held, formats as printf does, and holds every line once written.
#include "layoutlistingfixture.h"

#include "ttdumpwrite.h"
#include "ttlines.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Until the close the file holds what it held; the listing grows beside
    // it and then takes its place.
    EXPECT_EQ(fileText(path), "title\n");
    EXPECT_EQ(fclose(f), 0);
    const std::string closed = fileText(path);
    EXPECT_EQ(closed.size(), expected.size());
    EXPECT_TRUE(closed == expected) << closed.substr(0, 400);
    EXPECT_EQ(ttOpenListing((scratch.dir + "/missing/listing.txt").c_str()), nullptr);
}

// The table listers' own line helpers keep to the mapping too: on a listing
// opened through ttOpenListing they give the bytes a plain stream gets, in
// order.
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
    EXPECT_EQ(ttClose(mapped, 0), 0);
    EXPECT_TRUE(fileText(mappedPath) == expected);
}

} // namespace

// A listing stopped half way (the process ends before the close) leaves the
// file as it was, without the zeros its mapping grew by; the file keeps its
// permissions when a listing is put in its place.
TEST(ListingWrite, AListingStoppedHalfWayLeavesTheFileAsItWas)
{
    Scratch scratch;
    const std::string path = scratch.file("stopped.txt");
    {
        std::ofstream out(path);
        out << "   True Type Table Listing\n";
    }
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FILE *f = ttOpenListing(path.c_str());
        for (int i = 0; f && i < 20000; ++i)
            ttLine(f, 3, "%6d %s", i, "line of a long listing");
        _exit(f ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(fileText(path), "   True Type Table Listing\n");
    FILE *f = ttOpenListing(path.c_str());
    ASSERT_NE(f, nullptr);
    ttLine(f, 3, "%s", "done");
    ASSERT_EQ(fclose(f), 0);
    EXPECT_EQ(fileText(path), "   True Type Table Listing\n   done\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
