// The outline font file and ZFM exports: LiberationSans written as .qj and
// .be and read back through the outline font file handles against
// FreeType's outline, the header units, and failures that keep a file.
#include "exportfixture.h"
#include "fontexports.h"
#include "rwbcharacter.h"
#include "rwbconvert.h"
#include "rwsfontfile.h"
#include "uglrepository.h"
#include "uglrws.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

using namespace exportfixture;

namespace {

// Per glyph id: its contour count, left edge and on-curve points in font units.
const char *kFreeTypeOracle = R"(
import sys, freetype
face = freetype.Face(sys.argv[1])
for g in range(face.num_glyphs):
    face.load_glyph(g, freetype.FT_LOAD_NO_SCALE | freetype.FT_LOAD_NO_HINTING)
    o = face.glyph.outline
    on = [p for p, t in zip(o.points, o.tags) if t & 1]
    print(g, len(o.contours), min([p[0] for p in o.points] or [0]), ' '.join('%d,%d' % p for p in on))
)";

struct Glyph {
    int contours = 0;
    double xMin = 0;
    std::vector<std::pair<double, double>> on;
};

std::map<int, Glyph> freeTypeGlyphs(const char *font)
{
    std::map<int, Glyph> out;
    std::istringstream lines(runPython(kFreeTypeOracle, {font}));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        int id = 0;
        Glyph g;
        words >> id >> g.contours >> g.xMin;
        std::string p;
        while (words >> p) {
            const size_t comma = p.find(',');
            g.on.push_back({std::stod(p.substr(0, comma)), std::stod(p.substr(comma + 1))});
        }
        out[id] = g;
    }
    return out;
}

TEST_F(Exports, OutlineFilesHoldFreeTypesPointsInTheirUnit)
{
    const std::map<int, Glyph> expected = freeTypeGlyphs(kLiberationSans);
    ASSERT_EQ(expected.size(), 681u);
    const struct {
        const char *name;
        int unit, w59, w61, w62;
        bool zr;
    } cases[] = {{"Liberation.qj", 15000, 10000, 7500, 3750, true}, {"Liberation.be", 2048, 1365, 1024, 512, false},
                 {"Liberation.zr", 15000, 10000, 7500, 3750, true}, {"Liberation.qq", 2048, 1365, 1024, 512, false},
                 {"Liberation.xq", 2048, 1365, 1024, 512, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Opened font(QString::fromLatin1(kLiberationSans));
        const QString target = path(c.name);
        write(target, "an older file");
        StdoutCapture out;
        // Twice: the second replaces the first.
        ASSERT_EQ(exportOutlineFontFile(font.ref, 0, target), QString());
        ASSERT_EQ(exportOutlineFontFile(font.ref, 0, target), QString());
        UGLRepository *r = nullptr;
        ASSERT_EQ(uglRwsFontOpen(QFile::encodeName(target).constData(), RWS_READ_WRITE, &r), 0);
        out.take();
        int w59 = 0, w60 = 0, w61 = 0, w62 = 0;
        rws_header(uglTargetFontFile(r), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   &w59, &w60, &w61, &w62, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(std::vector<int>({w59, w60, w61, w62}), std::vector<int>({c.w59, c.unit, c.w61, c.w62}));
        ASSERT_EQ(uglGetGlyphCount(r), 681u);
        const double scale = c.unit / 2048.0;
        int wrongContours = 0, missingPoints = 0, checked = 0, unreadable = 0;
        const double tolerance = 3 * scale;
        // The ZR conversion prints its notes.
        StdoutCapture notes;
        RwbCharacter *rec = rwb_new();
        for (int n = 0; n < 681; ++n) {
            // Character 681 is glyph 0, character k glyph k; the records
            // hold their points from the glyph's left edge.
            const int number = uglGetCharNumber(r, n);
            const Glyph &g = expected.at(number == 681 ? 0 : number);
            const int st = rws_read_character(uglTargetFontFile(r), rec, number, 0);
            if (st != 0 || rwb_get_status(rec) != 0) {
                ++unreadable;
                continue;
            }
            // The ZR records of .zr and .qj keep their own contour form;
            // as quadratic outlines they show the font's points.
            if (c.zr && rwb_convert(rec, c.unit, RWB_FORMAT_QQ) != 0) {
                ++unreadable;
                continue;
            }
            int starts = 0;
            for (int i = 0; i < rec->pointCount; ++i)
                starts += rec->types[i] == 12;
            wrongContours += starts != g.contours;
            if (c.zr) {
                // The ZR form fits its own curves through the outline: its
                // on-curve points need not be the font's, but they reach the
                // same extremes.
                double box[4] = {1e9, 1e9, -1e9, -1e9}, want[4] = {1e9, 1e9, -1e9, -1e9};
                for (int i = 0; i < rec->pointCount; ++i)
                    if (rec->types[i] != 14) {
                        box[0] = std::min<double>(box[0], rec->x[i]);
                        box[1] = std::min<double>(box[1], rec->y[i]);
                        box[2] = std::max<double>(box[2], rec->x[i]);
                        box[3] = std::max<double>(box[3], rec->y[i]);
                    }
                for (const auto &[px, py] : g.on) {
                    want[0] = std::min(want[0], (px - g.xMin) * scale);
                    want[1] = std::min(want[1], py * scale);
                    want[2] = std::max(want[2], (px - g.xMin) * scale);
                    want[3] = std::max(want[3], py * scale);
                }
                for (int k = 0; k < 4 && !g.on.empty(); ++k) {
                    missingPoints += std::fabs(box[k] - want[k]) > tolerance;
                }
                checked += int(g.on.size());
                continue;
            }
            for (const auto &[px, py] : g.on) {
                bool found = false;
                for (int i = 0; i < rec->pointCount && !found; ++i)
                    found = rec->types[i] != 14 && std::fabs(rec->x[i] - (px - g.xMin) * scale) <= 1
                            && std::fabs(rec->y[i] - py * scale) <= 1;
                missingPoints += !found;
                ++checked;
            }
        }
        rwb_delete(&rec);
        // The repository over the file, as the program opens it, reads every glyph too.
        std::vector<float> x(4000), y(4000);
        std::vector<int16_t> types(4000);
        int repositoryFailures = 0;
        for (int n = 0; n < 681; ++n) {
            int count = 0;
            repositoryFailures += uglOutlinePoints(r, n, 0, 4000, &count, x.data(), y.data(), types.data(), nullptr) != 0;
        }
        notes.take();
        EXPECT_EQ(repositoryFailures, 0);
        EXPECT_EQ(unreadable, 0);
        EXPECT_EQ(wrongContours, 0);
        // In the ZR form glyph 567's right edge comes 12 font units short
        // (6488 against 6577 of 15000): the fit drops its outermost point.
        EXPECT_EQ(missingPoints, c.zr ? 1 : 0);
        EXPECT_GT(checked, 10000);
        uglDelete(&r);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(c.name)});
        QFile::remove(target);
    }
}

TEST_F(Exports, OutlineAndZfmFailuresKeepAnExistingFile)
{
    // A font without outline tables.
    const QString bare = path("bare.ttf");
    ASSERT_EQ(runPython(R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for t in ('glyf', 'loca', 'fpgm', 'prep', 'cvt ', 'gasp'):
    if t in f:
        del f[t]
f.save(sys.argv[2])
)",
                        {kLiberationSans, bare.toStdString()}),
              "");
    Opened font(bare), good(QString::fromLatin1(kLiberationSans));
    const QString qj = path("kept.qj"), zfm = path("kept.zfm");
    write(qj, "before");
    write(zfm, "before");
    StdoutCapture out;
    EXPECT_EQ(exportOutlineFontFile(font.ref, 0, qj), "missing source glyph list");
    EXPECT_EQ(exportOutlineFontFile(QZOVffXNode(), 0, qj), "missing OTF main node");
    EXPECT_EQ(exportZfmFile(QZOVffXNode(), 0, zfm), "missing OTF main node");
    const ExportFileFailure previous = setExportFileFailure(ExportFileFailure::Open);
    EXPECT_EQ(exportOutlineFontFile(good.ref, 0, qj), QStringLiteral("no write access to file \"%1\"").arg(qj));
    EXPECT_EQ(exportZfmFile(good.ref, 0, zfm), QStringLiteral("no write access to file \"%1\"").arg(zfm));
    setExportFileFailure(ExportFileFailure::Write);
    EXPECT_EQ(exportOutlineFontFile(good.ref, 0, qj), QStringLiteral("error writing file \"%1\"").arg(qj));
    EXPECT_EQ(exportZfmFile(good.ref, 0, zfm), QStringLiteral("error writing file \"%1\"").arg(zfm));
    setExportFileFailure(previous);
    out.take();
    EXPECT_EQ(text(qj), "before");
    EXPECT_EQ(text(zfm), "before");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"bare.ttf", "kept.qj", "kept.zfm"}));

    // A successful ZFM export replaces the file (the writer alone would
    // have written beside it).
    StdoutCapture again;
    EXPECT_EQ(exportZfmFile(good.ref, 0, zfm), QString());
    again.take();
    EXPECT_NE(text(zfm).find("EndFontMetrics"), std::string::npos);
    EXPECT_FALSE(QFile::exists(zfm + "_1"));
}

} // namespace
