#pragma once
// Outlines compared by sampling their curves: records of every format and
// FreeType's own outlines become closed polylines, and two of them are
// measured by their largest distance and their signed areas. For the tests
// that hold conversions and painting copies against the glyph in the file;
// built optimised, as the code under test is, since it runs on every glyph
// of whole fonts.
#include "rwbcharacter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace outlinesampling {

struct Pt {
    double x, y;
};

// Closed contours one after another, the first point of each not repeated:
// contour c holds the points from ends[c - 1] (0 for the first) to ends[c].
// Kept from glyph to glyph, so that sampling a font allocates next to
// nothing.
struct Outline {
    std::vector<Pt> points;
    std::vector<size_t> ends;

    size_t contours() const { return ends.size(); }
    size_t begin(size_t c) const { return c ? ends[c - 1] : 0; }
    size_t end(size_t c) const { return ends[c]; }
};

// Curves are sampled at a fixed number of steps each, so that two outlines
// of the same pieces pair up sample by sample, or, while gFine is set,
// finely by the length of their control polygon, so that the polyline stays
// within a fraction of a unit of the curve.
extern bool gFine;

// Every contour of a BE or QQ record that draws ink, each walked from an
// on-curve point (a quadratic one that starts off the curve from where its
// first curve begins); closing repeats are left out.
void sampleRecord(const RwbCharacter *rec, Outline &out);

// FreeType's outline, its points and tags walked from where FreeType starts
// each contour, moved by dx. Implied midpoints are taken exactly (FreeType's
// own decomposition truncates them to whole units).
void sampleFreeType(const FT_Outline &o, double dx, bool cubic, Outline &out);

// How far a converted outline lies from the original one.
struct Deviation {
    double distance = 0; // largest, in either direction
    double area = 0; // signed area difference in percent of the original's
    double offset = 0; // the same difference spread along the original outline, in units
    bool sameContours = true; // count and direction of every contour
};

// The samples and search grids of comparisons, kept from glyph to glyph.
struct Workspace {
    Workspace();
    ~Workspace();
    Outline a, b;
    struct Grids;
    std::unique_ptr<Grids> grids;
};

// A sampler fills an outline, coarse or fine as gFine says.
using Sampler = std::function<void(Outline &)>;
Deviation compareSamples(const Sampler &original, const Sampler &converted, Workspace &w);
Deviation compareOutlines(const RwbCharacter *original, const RwbCharacter *converted, Workspace &w);

} // namespace outlinesampling
