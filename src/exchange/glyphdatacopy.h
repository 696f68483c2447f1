#pragma once
// One glyph copied from a font of one open file into a font of the same or
// another: its outline, optionally its hints, its name and, between TrueType
// fonts of one units per em, its components; then a character code mapped
// to the copy and the target's statistics recomputed. Each returns an empty
// text on success, otherwise why it failed.
#include <QString>

#include <cstdint>

class QZOVffXNode;

// targetIndex -1 appends; code 0 maps nothing.
QString copyGlyphData(const QZOVffXNode &source, int sourceFont, const QZOVffXNode &target, int targetFont,
                      int sourceIndex, int targetIndex, uint32_t code, bool copyHints, bool updateStatistics);
// A (3,10) format 12 subtable, made from the preferred Unicode subtable, for
// a code above the BMP.
QString ensureUcs4CmapSubtable(const QZOVffXNode &target, int targetFont, uint32_t code);
QString mapCodeInUnicodeSubtables(const QZOVffXNode &target, int targetFont, uint32_t code, int glyph);
QString setCmapCodeGlyph(const QZOVffXNode &target, int targetFont, int subtable, uint32_t code, int glyph);
// The font-wide box, extents and 'maxp' maxima from the glyphs.
QString updateFontStatistics(const QZOVffXNode &font);
QString writeFontStatistics(const QZOVffXNode &font, const int32_t values[25], const int32_t sources[25]);
void raiseMaxpValue(const QZOVffXNode &targetMaxp, const QZOVffXNode &sourceMaxp, const char *field);
