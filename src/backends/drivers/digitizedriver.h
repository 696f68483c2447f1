#pragma once
// Digitizing: one mouse click of the glyph editor's Digitize tool starts,
// extends or closes a contour of a record through the path builder. The
// kind is the editor's button code: 1 left (a new contour), 2 middle (an
// on-curve point), 3 right (a curve point), 4 to 6 the same with Control
// (a tangent point, closing, nothing). snap is a squared distance: the
// last point of an open contour of four points or more that lies that
// close to its start lands on it and closes the contour.
struct RwbCharacter;

// Dispatches on the record's format (1 ZR, 2 BE, 4 QQ); any other format,
// a null record or a non-finite position gives 0 and leaves it alone.
// Non-zero: the click changed the record (commit it); 0: it did not.
int rwb_digitize(RwbCharacter *rec, int kind, float x, float y, float snap);

// The change of the point count, the points of a pending BE curve that a
// click rewrote in place counted as changed, a contour closed by moving
// its last point as one change. A click that adds no point (none open to
// take it) leaves the record as it was, its status included.
int rwb_digitize_zr(RwbCharacter *rec, int kind, float x, float y, float snap);
int rwb_digitize_be(RwbCharacter *rec, int kind, float x, float y, float snap);
// 1 when the click changed the record, else 0; after a contour closes the
// implied on-curve points are made explicit. Kind 4 is not supported and
// says so on standard output.
int rwb_digitize_qq(RwbCharacter *rec, int kind, float x, float y, float snap);
