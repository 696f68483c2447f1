#pragma once
// What the repository's modules share: the simple-glyph encoder and the CFF
// source's glyph access.
#include "uglrepository.h"

// uglRwbDrawGlyfDataGlyph, stopping at capacity points (UGL_TOO_MANY_POINTS).
SfntStatus uglDrawGlyfGlyph(UGLRepository *repository, int n, RwbCharacter *outline, int capacity);
// asRead: the glyph's bytes as read. Its points of their own stay points and
// its implied points stay implied while they are the midpoints of their
// controls as written; when no point moved, those bytes are written, less
// their instructions.
SfntStatus uglEncodeSimpleGlyph(const RwbCharacter *outline, uint8_t **bytes, uint32_t *length,
                                const uint8_t *asRead = nullptr, uint32_t asReadLength = 0);

// The parameters both autohinters work with: the repository's, or, when none
// were ever set, the preferences' defaults (straight and curve stems, the
// hinter's own tolerance and length at its 15000 units).
UGLAutohintParams uglAutohintParamsInUse(const UGLRepository *repository);
// The autohinted descriptions the repository keeps.
void uglAutohintedFree(UGLRepository *repository);

// CFF glyph gid: its outline drawn into a record (BE, the font's unit), its
// name (static buffer, valid until the next call), CID (-1 name-keyed), FD,
// and metrics: left, bottom, right, top and advance (0, or 1 when the glyph
// cannot be read).
SfntStatus uglCffDrawGlyph(UGLCffSource *source, uint32_t gid, RwbCharacter *outline);
const char *uglCffGlyphName(UGLCffSource *source, uint32_t gid);
int uglCffGlyphCid(const UGLCffSource *source, uint32_t gid);
int uglCffGlyphFd(const UGLCffSource *source, uint32_t gid);
SfntStatus uglCffGlyphMetrics(UGLCffSource *source, uint32_t gid, double metrics[5]);
// The same glyph's points straight into the caller's arrays of capacity
// entries, as the record would hold them, without a record, its header or
// contour table.
SfntStatus uglGlyfGlyphPoints(UGLRepository *repository, int n, int capacity, int *count, float *x, float *y,
                              int16_t *types);
// The same points in the record's own arrays (up to capacity or the
// arrays' room, the smaller), scaled as uglScalePoints scales them unless
// both factors are 1, and taken as rwb_set_points takes them: the status is
// the load's, the record's own status whether it took them.
SfntStatus uglGlyfGlyphRecord(UGLRepository *repository, int n, int capacity, double sx, double sy,
                              RwbCharacter *rec);

// Drops the state of a CFF write that was begun and never ended.
void uglCffWriteStateFree(UGLRepository *repository);
