#pragma once
// Outlines for the interpolation preparation tests: BE records from
// FreeType's cubic outlines or from point lists, contour tables over point
// arrays, and a run of python3-fonttools in a temporary folder.
#include "contouridentify.h"
#include "rwbcharacter.h"
#include "rwbheader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using RecordPtr = std::unique_ptr<RwbCharacter, void (*)(RwbCharacter *)>;

inline RecordPtr newRecord()
{
    return RecordPtr(rwb_new(), [](RwbCharacter *p) { rwb_delete(&p); });
}

// Point arrays of one outline with a contour table built from them.
struct Points {
    std::vector<int16_t> types;
    std::vector<float> x, y;
    std::vector<int16_t> table = std::vector<int16_t>(6000, 0);

    int count() const { return int(types.size()); }
    void add(int16_t t, float px, float py)
    {
        types.push_back(t);
        x.push_back(px);
        y.push_back(py);
    }
    // A closed polygon contour of corners (12 first, 13 others, first repeated).
    void polygon(const std::vector<std::pair<float, float>> &corners)
    {
        for (size_t i = 0; i < corners.size(); ++i)
            add(i == 0 ? 12 : 13, corners[i].first, corners[i].second);
        add(13, corners[0].first, corners[0].second);
    }
    void square(float x0, float y0, float size)
    {
        polygon({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
    }
    int map()
    {
        int n = count(), cap = int(table.size()), st = 0;
        segmap(types.data(), x.data(), y.data(), &n, table.data(), &cap, &st);
        return st;
    }
};

// The glyph's cubic outline as BE points: 12 first, 13 on-curve, 14
// control, each contour closed by a repeat of its first point.
inline bool loadBe(const char *path, unsigned long code, Points &out)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Face(lib, path, 0, &face) == 0;
    if (ok)
        ok = FT_Load_Char(face, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0;
    if (ok) {
        const FT_Outline &o = face->glyph->outline;
        int start = 0;
        for (int c = 0; c < o.n_contours; ++c) {
            const int end = o.contours[c];
            for (int p = start; p <= end; ++p) {
                const bool on = FT_CURVE_TAG(o.tags[p]) == FT_CURVE_TAG_ON;
                out.add(p == start ? 12 : (on ? 13 : 14), float(o.points[p].x), float(o.points[p].y));
            }
            out.add(13, float(o.points[start].x), float(o.points[start].y));
            start = end + 1;
        }
    }
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}

inline RecordPtr beRecord(const Points &p)
{
    RecordPtr r = newRecord();
    rwb_set_points(r.get(), p.count(), p.types.data(), p.x.data(), p.y.data());
    rwb_set_format(r.get(), RWB_FORMAT_BE);
    rwb_set_unit(r.get(), 1000);
    return r;
}

// Runs a python3 script with the given files written beside it in a fresh
// folder; its standard output, or "" when python3 failed.
inline std::string runPython(const std::string &script,
                             const std::vector<std::pair<std::string, std::string>> &files)
{
    char dir[] = "/tmp/kyv_interp_XXXXXX";
    if (!mkdtemp(dir))
        return "";
    const std::string d = dir;
    auto write = [&](const std::string &name, const std::string &text) {
        if (FILE *f = std::fopen((d + "/" + name).c_str(), "w")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    };
    write("run.py", script);
    for (const auto &[name, text] : files)
        write(name, text);
    const std::string cmd = "cd " + d + " && /usr/bin/python3 run.py 2>&1";
    std::string out;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    std::system(("rm -rf " + d).c_str());
    return out;
}
