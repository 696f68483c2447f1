#pragma once
// The glyph repository of a font's outline table: per glyph an edited
// outline record and a change mark over the saved glyph data, outlines read
// from 'glyf' (composites resolved as FreeType resolves them) or from a CFF
// font through FreeType, and the 'glyf'/'loca' rebuild of edited TrueType
// glyphs. Plain C style; statuses, no messages.
#include "sfntstatus.h"

#include <cstdint>

struct RwbCharacter;

enum : int {
    UGL_TARGET_GLYF = 3,
    UGL_TARGET_CFF = 4,
    UGL_TARGET_CID = 5,
};

// Statuses beside SfntStatus: an outline beyond the caller's capacity, and
// an edit the repository cannot write back.
enum : SfntStatus {
    UGL_TOO_MANY_POINTS = 7030,
    UGL_CFF_READ_ONLY = 7031,
    UGL_NO_OUTLINE = 7032,
};

struct UGLGlyph {
    RwbCharacter *outline; // the edited outline; null while the glyph is as saved
    uint8_t changed; // differs from the saved data
    uint8_t hasHmtx;
    uint8_t hasVmtx;
    uint8_t hmtx[4]; // advance and bearing as the metrics nodes hold them
    uint8_t vmtx[4];
};

struct UGLRepository {
    int target;
    uint32_t glyphCount;
    UGLGlyph *glyphs;
    // TrueType: the glyph data as saved, glyphCount + 1 offsets.
    uint8_t *glyf;
    uint32_t glyfLength;
    uint32_t *offsets;
    // CFF: the face FreeType reads the saved file through.
    char *path;
    int faceIndex;
    void *ftLibrary;
    void *ftFace;
    int unitsPerEm;
    int autohintFlags;
    double autohintUnit;
    double stemTolerance;
    double stemLength;
};

// A repository over a copy of 'glyf' and its offsets (glyphCount + 1 of
// them, each checked against the table length). Null with a status.
UGLRepository *uglNewGlyf(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t glyphCount,
                          int unitsPerEm, SfntStatus *status);
// A CFF repository whose outlines FreeType reads from the font file on disk.
UGLRepository *uglNewCff(const char *path, int faceIndex, uint32_t glyphCount, bool cid, int unitsPerEm,
                         SfntStatus *status);
void uglFree(UGLRepository **repository);

int uglGetTargetType(const UGLRepository *repository);
// Null for a glyph outside the repository.
UGLGlyph *uglGetGlyph(UGLRepository *repository, int glyph);
// The index under which the glyph is rendered: the glyph itself here.
int uglGetGlyphInfo(const UGLRepository *repository, int glyph, int *renderIndex);
// 1 standard, 2 expert encoding names; CFF names are not kept here: 0.
int uglGetPredefEncoding(const UGLRepository *repository);
bool uglIsComponentOf(const UGLRepository *repository, int a, int b);
bool uglHasChangedGlyphs(const UGLRepository *repository);
// False for an edited glyph (mode 2 does not ask) or one without saved data.
bool uglGlyphFromFontData(const UGLRepository *repository, int glyph, int mode);
int uglNextFreeGlyph(const UGLRepository *repository);

// The glyph's outline into the caller's arrays: contours start with type
// 12, further points 13 on-curve and 14 control, each closed by its first
// point again; TrueType implied on-curve points are explicit. Kind 1 or 3
// (the stored outline) read alike here. UGL_TOO_MANY_POINTS when capacity
// does not hold it (count 0), 7006 for damaged glyph data, UGL_NO_OUTLINE
// when FreeType gives none. mark receives the record's mark flag.
SfntStatus uglOutlinePoints(UGLRepository *repository, int glyph, int kind, int capacity, int *count, float *x,
                            float *y, int16_t *types, int *mark);

// Stores a copy of the record as the glyph's edited outline and marks it
// changed: 0; UGL_CFF_READ_ONLY for a CFF repository, 7006 for a glyph
// outside the repository or a record without points arrays.
SfntStatus uglIndexSetRwb(UGLRepository *repository, int glyph, const RwbCharacter *outline);
// 0 reverted, -1 nothing to revert, -2 a glyph the saved data lacks.
int uglRevertGlyph(UGLRepository *repository, int glyph);
// Step 0: glyph when changed, else -1; step > 0 the next changed glyph after
// it, step < 0 the previous one (from the end for glyph -1); -1 for none.
int uglChangedGlyph(const UGLRepository *repository, int glyph, int step);

void uglSetAutohintParameters(UGLRepository *repository, double unit, int flags, double stemTolerance,
                              double stemLength, double bodySize);
// For each of the 11 reference glyphs the bottom (baseline and its
// overshoot, descender) or top of its outline, scaled by body size / units
// per em when body size > 0; 0 for a negative glyph number. Counts its calls.
SfntStatus uglEvalAutohintingGuidelines(UGLRepository *repository, double bodySize, const int glyphs[11],
                                        float values[11]);
void uglSetHmtxEntries(UGLRepository *repository, uint32_t first, const uint8_t *entries, uint32_t count);
void uglSetVmtxEntries(UGLRepository *repository, uint32_t first, const uint8_t *entries, uint32_t count);

// The rebuilt TrueType table: every glyph as saved except the edited ones,
// which are written from their records (no instructions), each padded to
// an even length. offsets gets glyphCount + 1 entries; the buffers are
// freed with std::free. 7006 for an edited point outside 16 bits or a
// contour table the glyph format cannot hold.
SfntStatus uglBuildGlyf(const UGLRepository *repository, uint8_t **glyf, uint32_t *glyfLength, uint32_t **offsets);
// Maxima of a 'glyf' table: entries 0 to 3 maxPoints, maxContours,
// maxCompositePoints, maxCompositeContours, 11 and 12 maxComponentElements
// and maxComponentDepth; the bounding box of all glyphs in box.
void uglGlyfMaxima(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t glyphCount,
                   uint32_t maxima[25], int16_t box[4]);
