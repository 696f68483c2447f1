#pragma once
// Records for the drawing exports: small hand-made outlines and real
// TrueType glyphs as FreeType reads them, files in a scratch folder, and
// gray rasters of the test tools' output to compare with FreeType's.
#include "rwbcharacter.h"
#include "rwbheader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

struct RecordDeleter {
    void operator()(RwbCharacter *r) const { rwb_delete(&r); }
};
using Record = std::unique_ptr<RwbCharacter, RecordDeleter>;

struct Pt {
    int16_t type;
    float x, y;
};

// A record of the given format, unit size and points; lsb is the glyph
// origin's distance to xmin.
inline Record makeRecord(int format, int unit, const std::vector<Pt> &points, double width = 600, double lsb = 50)
{
    Record rec(rwb_new());
    std::vector<int16_t> t;
    std::vector<float> x, y;
    for (const Pt &p : points) {
        t.push_back(p.type);
        x.push_back(p.x);
        y.push_back(p.y);
    }
    rwb_set_flags(rec.get(), format);
    if (unit > 0)
        rwb_set_unit(rec.get(), unit);
    rwb_set_metrics(rec.get(), 1, width, lsb, 1000, 0);
    rwb_set_points(rec.get(), int(t.size()), t.data(), x.data(), y.data());
    return rec;
}

// A QQ record of a TrueType glyph: x as FreeType gives it (the origin at
// 0), so left side bearing = xmin.
struct FontGlyph {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    Record rec;
    int unit = 0;
    double advance = 0;
    bool load(const char *path, unsigned long code)
    {
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path, 0, &face))
            return false;
        unit = face->units_per_EM;
        const FT_UInt gid = FT_Get_Char_Index(face, code);
        if (!gid || FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING))
            return false;
        const FT_Outline &o = face->glyph->outline;
        std::vector<Pt> pts;
        int start = 0;
        // Each contour from an on-curve point, the implied on-curve points
        // between two off-curve ones made explicit, closed by its start.
        for (int c = 0; c < o.n_contours; ++c) {
            const int n = o.contours[c] - start + 1;
            int first = 0;
            while (first < n && !(o.tags[start + first] & 1))
                ++first;
            if (first == n)
                return false;
            bool previousOff = false;
            float px = 0, py = 0;
            for (int k = 0; k <= n; ++k) {
                const int i = start + (first + k) % n;
                const bool on = o.tags[i] & 1;
                const float x = float(o.points[i].x), y = float(o.points[i].y);
                if (!on && previousOff)
                    pts.push_back({13, (px + x) / 2, (py + y) / 2});
                pts.push_back({int16_t(k == 0 ? 12 : on ? 13 : 14), x, y});
                previousOff = !on;
                px = x;
                py = y;
            }
            start = o.contours[c] + 1;
        }
        advance = double(face->glyph->metrics.horiAdvance);
        rec = makeRecord(4, unit, pts, advance, 0);
        // The bearing is the box's left edge, so the origin stays at x 0.
        rwb_set_metrics(rec.get(), int(gid), advance, rwb_get_xmin(rec.get()), 0, 0);
        return rwb_get_status(rec.get()) == 0;
    }
    ~FontGlyph()
    {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
};

// A gray raster, row 0 on top; left and top are the device coordinates of
// its top-left corner (y upwards), one unit a pixel.
struct Raster {
    int width = 0, height = 0;
    int left = 0, top = 0;
    std::vector<unsigned char> gray; // 0 black ink
    bool ink(int x, int y) const // device coordinates of a pixel's lower-left corner
    {
        const int col = x - left, row = top - 1 - y;
        if (col < 0 || row < 0 || col >= width || row >= height)
            return false;
        return gray[size_t(row) * size_t(width) + size_t(col)] < 128;
    }
};

// A binary PGM (P5) file.
inline bool readPgm(const std::string &path, Raster &r)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    // Comment lines may follow the magic number.
    in >> magic;
    auto skipComments = [&in] {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string line;
            std::getline(in, line);
            in >> std::ws;
        }
    };
    skipComments();
    in >> r.width;
    skipComments();
    in >> r.height;
    skipComments();
    in >> maxval;
    if (magic != "P5" || r.width <= 0 || r.height <= 0 || maxval != 255)
        return false;
    in.get();
    r.gray.resize(size_t(r.width) * size_t(r.height));
    in.read(reinterpret_cast<char *>(r.gray.data()), std::streamsize(r.gray.size()));
    return bool(in);
}

// FreeType's unhinted glyph at a pixel size per em, as ink where the
// coverage is at least half.
inline Raster freeTypeRaster(FontGlyph &g, double pixelsPerEm)
{
    Raster r;
    FT_Set_Char_Size(g.face, 0, FT_F26Dot6(pixelsPerEm * 64 + 0.5), 72, 72);
    if (FT_Load_Glyph(g.face, FT_UInt(rwb_get_number(g.rec.get())), FT_LOAD_NO_HINTING | FT_LOAD_RENDER))
        return r;
    const FT_Bitmap &b = g.face->glyph->bitmap;
    r.width = int(b.width);
    r.height = int(b.rows);
    r.left = g.face->glyph->bitmap_left;
    r.top = g.face->glyph->bitmap_top;
    for (unsigned row = 0; row < b.rows; ++row)
        for (unsigned col = 0; col < b.width; ++col)
            r.gray.push_back(255 - b.buffer[size_t(row) * size_t(b.pitch) + col]);
    return r;
}

// Pixels where the two rasters disagree, and those of them that do not lie
// on the reference's edge (a pixel whose 3 x 3 neighbourhood in the
// reference holds both ink and paper).
struct RasterDiff {
    int inked = 0, differing = 0, offEdge = 0;
};
inline RasterDiff compareRasters(const Raster &reference, const Raster &other)
{
    RasterDiff d;
    const int x0 = std::min(reference.left, other.left) - 1;
    const int x1 = std::max(reference.left + reference.width, other.left + other.width) + 1;
    const int y0 = std::min(reference.top - reference.height, other.top - other.height) - 1;
    const int y1 = std::max(reference.top, other.top) + 1;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const bool a = reference.ink(x, y);
            d.inked += a;
            if (a == other.ink(x, y))
                continue;
            ++d.differing;
            bool sawInk = false, sawPaper = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    (reference.ink(x + dx, y + dy) ? sawInk : sawPaper) = true;
            if (!(sawInk && sawPaper))
                ++d.offEdge;
        }
    }
    return d;
}

inline std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool fileExists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Runs a shell command; its exit status, with its output in *out.
inline int run(const std::string &command, std::string *out = nullptr)
{
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    const int status = pclose(p);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A scratch folder removed with its files.
struct ScratchDir {
    std::string path;
    ScratchDir()
    {
        char name[] = "/tmp/kyvdrawingXXXXXX";
        if (mkdtemp(name))
            path = name;
    }
    ~ScratchDir()
    {
        if (!path.empty())
            run("rm -rf '" + path + "'");
    }
    std::string file(const std::string &name) const { return path + "/" + name; }
    // The names in the folder, sorted, one a line.
    std::string listing() const
    {
        std::string out;
        run("ls -A '" + path + "'", &out);
        return out;
    }
};
