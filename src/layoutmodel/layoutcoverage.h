#pragma once
// Decoders of the tables every layout subtable shares (coverage, class
// definition, device table), the two questions asked of a coverage, and the
// releases of what the decoders allocate.
//
// Each decoder gets the bytes of its table and the number of bytes from there
// to the end of the enclosing table; a count or array that runs past them
// gives 7006 and nothing is read outside. Errors of the data (an unknown
// format, an index outside a coverage) are printed as one line on standard
// output; nothing else is printed.
#include "layoutmodel.h"
#include "sfntstatus.h"

#include <cstddef>
#include <cstdint>

// Fills coverageFormat and, for formats 1 and 2, the format part. Another
// format leaves the part null and is no error. 7002 without memory, 7006 for
// a truncated table; out holds no part on failure.
SfntStatus fillCoverageTable(const uint8_t *bytes, size_t length, CoverageTable *out);

// *out is set for formats 1 and 2 only; another format prints
// "<ExtIntClassDefTab> Bad Class %d" and gives 7022. 7002 without memory,
// 7006 for a truncated table.
SfntStatus ExtIntClassDefTab(const uint8_t *bytes, size_t length, ClassDefTable **out);

// The delta format of a variation index: its three words are the outer
// index, the inner index (into the item variation store) and the format.
constexpr uint16_t kVariationIndexFormat = 0x8000;

// Fills the sizes, the format and the packed words; a variation index fills
// the indices into startSize and endSize and has no words. An unknown delta
// format prints "<ExtIntDeviceTable> unexpected DeltaFormat: %d" and gives
// 7006 with no words; a truncated table, or one of delta format 1 to 3 whose
// endSize lies below its startSize, gives 7006 as well (tell the two apart
// with DeviceDeltaWordCount).
SfntStatus ExtIntDeviceTable(const uint8_t *bytes, size_t length, DeviceTable *out);

// Words holding sizeCount deltas of deltaFormat (none for a variation
// index); *status 7006 and 0 words for a format other than 0 to 3 and 0x8000.
uint32_t DeviceDeltaWordCount(uint32_t sizeCount, uint16_t deltaFormat, SfntStatus *status);

// The glyph at a coverage index, or -1 for an index outside the coverage or
// an unknown format (each printed). Format 2 counts through the ranges in
// stored order; startCoverageIndex is not consulted.
void GetSingleCoverageValue(const CoverageTable *coverage, int32_t index, int32_t *glyph);

// Glyphs covered (a range whose end is below its start covers none); 0 with a
// printed line for an unknown format.
void GetNumberOfCoverageValues(const CoverageTable *coverage, int32_t *count);

// Release the arrays and format parts; the records stay with their owners.
// Another coverage format prints "freeCoverageTable: unknown format %d" on
// standard error.
SfntStatus freeCoverageTable(CoverageTable *coverage);
// Format 1 frees the class values, format 2 the ranges; another format
// releases nothing. A null class definition is accepted.
SfntStatus freeClassDefTable(ClassDefTable *classDef, uint16_t format);
// The class definition with its arrays, through the owner's pointer.
void freeClassDefPointer(ClassDefTable **classDef);
void freeDeviceTable(DeviceTable *device);
