#pragma once
// Fonts held in memory, listings captured from a stream or a scratch file,
// and a glyph-name table for the layout listers.
#include "layoutfixture.h"
#include "sfntbytes.h"
#include "testpaths.h"
#include <gtest/gtest.h>

#include "sfntfile.h"
#include "sfntnum.h"
#include "ttdump.h"
#include "ttdumplayout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Its own namespace: the listing tests of the other tables have fixtures of
// the same names, linked into the same test program.
namespace layoutlisting {

// A font of the given tables, with a directory sorted by tag, never written.
struct MemFont {
    std::string path = "/fonts/sample/mem.ttf";
    std::vector<Bytes> blobs;
    std::vector<SfntTableEntry> entries;
    SfntDirectory dir{};
    SfntFont font{};
    explicit MemFont(std::vector<std::pair<std::string, Bytes>> tables)
    {
        std::sort(tables.begin(), tables.end(), [](const auto &a, const auto &b) {
            return SfntStringToTag(a.first.c_str()) < SfntStringToTag(b.first.c_str());
        });
        blobs.reserve(tables.size());
        uint32_t offset = 12 + 16 * uint32_t(tables.size());
        for (auto &[tag, bytes] : tables) {
            blobs.push_back(bytes);
            blobs.back().resize((bytes.size() + 3) & ~size_t(3));
            SfntTableEntry e{};
            e.data = blobs.back().empty() ? nullptr : blobs.back().data();
            e.tag = SfntStringToTag(tag.c_str());
            e.offset = offset;
            e.length = uint32_t(bytes.size());
            offset += uint32_t(blobs.back().size());
            entries.push_back(e);
        }
        dir.entries = entries.empty() ? nullptr : entries.data();
        dir.numTables = uint16_t(entries.size());
        font.path = path.data();
        font.directory = &dir;
    }
    SfntFont *get() { return &font; }
};

// What a nested lister writes.
template <class F> std::string captured(F &&list)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buffer, &size);
    list(f);
    fclose(f);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

inline std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

inline std::string fileText(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder below the test build for listing files, removed with its files.
struct Scratch {
    std::string dir;
    Scratch()
    {
        mkdir(KYV_TEST_CONFIG, 0700);
        std::string tmpl = std::string(KYV_TEST_CONFIG) + "/listingXXXXXX";
        dir = mkdtemp(tmpl.data()) ? tmpl : std::string(KYV_TEST_CONFIG);
    }
    ~Scratch()
    {
        for (const std::string &f : files)
            unlink(f.c_str());
        rmdir(dir.c_str());
    }
    std::string file(const std::string &name)
    {
        files.push_back(dir + "/" + name);
        return files.back();
    }
    std::vector<std::string> files;
};

// The glyph-name table while a test runs: "GID%d" for every glyph but the
// names given.
struct GlyphNames {
    explicit GlyphNames(std::vector<std::pair<int, const char *>> names = {})
    {
        ttdumpGlyphNames = static_cast<char(*)[32]>(calloc(65536, 32));
        for (int i = 0; i < 65536; ++i)
            snprintf(ttdumpGlyphNames[i], 32, "GID%d", i);
        for (auto [g, name] : names)
            snprintf(ttdumpGlyphNames[g], 32, "%s", name);
    }
    ~GlyphNames()
    {
        free(ttdumpGlyphNames);
        ttdumpGlyphNames = nullptr;
    }
};

// Runs a lister on a listing that holds the title block; the status and the
// text after the title block.
struct Listed {
    uint16_t status;
    std::string title, text;
};

inline Listed listWith(uint16_t (*lister)(SfntFont *, const char *), SfntFont *font, Scratch &scratch,
                       const std::string &name = "listing.txt")
{
    const std::string path = scratch.file(name);
    Listed out{};
    EXPECT_EQ(ttdumpHeader(font, path.c_str()), 0);
    out.title = fileText(path);
    testing::internal::CaptureStdout();
    out.status = lister(font, path.c_str());
    testing::internal::GetCapturedStdout();
    const std::string all = fileText(path);
    out.text = all.substr(std::min(all.size(), out.title.size()));
    return out;
}

inline bool hasLine(const std::string &text, const std::string &line)
{
    const std::vector<std::string> lines = linesOf(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline int countLines(const std::string &text, const std::string &line)
{
    const std::vector<std::string> lines = linesOf(text);
    return int(std::count(lines.begin(), lines.end(), line));
}

} // namespace layoutlisting

using namespace layoutlisting;
