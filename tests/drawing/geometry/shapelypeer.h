#pragma once
// Fitted DejaVuSans glyphs offset and united here, and the same chains buffered and united by
// shapely in bench/shapely_offset_union.py (the script the whole-font bench runs): its "O", "W" and
// "U" lines come back as records.
#include "fittedglyphs.h"
#include "pythonrun.h"
#include "testpaths.h"
#include "tgfcombine.h"
#include "tgfoffset.h"
#include "tgftransform.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// What the script samples arcs within; both sides go through it, so a distance measured between the
// sampled outlines may differ from the true one by twice this.
constexpr double kShapelySagitta = 0.001;
// The same for the unions, which the script compares more finely: the crossing of two arcs at a
// shallow angle moves along by the sampling over the sine of the angle.
constexpr double kShapelyUnionSagitta = 0.0001;

struct ShapelyFigures {
    std::string skipped; // the script's reason when shapely, numpy or fontTools
                         // is missing
    std::string text; // its whole output, for messages
    struct Offset {
        double h = 1e9, hRound = 1e9;
        double hTips = 1e9; // away from the tips of mitres longer than twice the distance
        std::vector<double> before,
            after; // runs along the stem line, where measured
    };
    std::map<std::string, std::map<double, Offset>> offsets; // by glyph, then distance
    struct Union {
        double ratio = 1, h = 1e9;
    };
    std::map<std::string, Union> unions;
};

// what: "o" offsets by +d and -d, "u" unions with the copy moved by (dx, dy), or both.
inline ShapelyFigures compareWithShapely(const std::vector<std::string> &names, const std::string &what, float d,
                                         float dx, float dy)
{
    ShapelyFigures f;
    const std::string rings = runPython(kFittedGlyphRings, names);
    if (rings.rfind("SKIP", 0) == 0) {
        f.skipped = rings;
        return f;
    }
    const std::vector<FittedGlyph> glyphs = parseGlyphRings(rings);
    const std::string path = "kyv-shapely-peer-" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream out(path);
        out.precision(9);
        out << "D " << d << ' ' << dx << ' ' << dy << ' ' << what << '\n';
        for (const FittedGlyph &g : glyphs) {
            TGF_Signet *s = fitGlyph(g);
            out << "G " << g.name << '\n';
            writeFittedChains(out, 'a', s->contours);
            if (what.find('o') != std::string::npos) {
                for (const auto &[tag, x] : {std::pair{'p', d}, std::pair{'m', -d}}) {
                    TGF_Contour *o = nullptr;
                    TGF_Offset_Tree(s->contours, o, x, nullptr);
                    writeFittedChains(out, tag, o);
                    TGF_Delete_Contour_Tree(o, nullptr);
                }
            }
            if (what.find('u') != std::string::npos) {
                TGF_Signet *moved = fitGlyph(g);
                TGF_Signet_Translate(moved, dx, dy);
                TGF_Contour *u = nullptr;
                TGF_Union_Trees(s->contours, moved->contours, u, nullptr);
                writeFittedChains(out, 'u', u);
                TGF_Delete_Contour_Tree(u, nullptr);
                TGF_Release_Signet(moved);
            }
            TGF_Release_Signet(s);
        }
    }
    f.text = runPython("exec(open('" KYV_SOURCE_DIR "/bench/shapely_offset_union.py').read())", {path});
    std::remove(path.c_str());
    if (f.text.rfind("SKIP", 0) == 0) {
        f.skipped = f.text;
        return f;
    }
    std::istringstream in(f.text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string tag, name;
        double x = 0;
        l >> tag >> name;
        if (tag == "O" && l >> x) {
            ShapelyFigures::Offset &o = f.offsets[name][x];
            // "nan" where the round joins were not compared, which >> does not read.
            std::string h, hRound, hTips;
            if (l >> h >> hRound >> hTips) {
                o.h = std::stod(h);
                o.hRound = std::stod(hRound);
                o.hTips = std::stod(hTips);
            }
        } else if (tag == "W" && l >> x) {
            ShapelyFigures::Offset &o = f.offsets[name][x];
            std::vector<double> *runs = &o.before;
            for (std::string w; l >> w;) {
                if (w == "/")
                    runs = &o.after;
                else
                    runs->push_back(std::stod(w));
            }
        } else if (tag == "U") {
            // Read as words: >> reads "inf", an empty side beside a full one, as 0.
            std::string ratio, h;
            if (l >> ratio >> h) {
                f.unions[name].ratio = std::stod(ratio);
                f.unions[name].h = std::stod(h);
            }
        }
    }
    return f;
}
