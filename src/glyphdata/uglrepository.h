#pragma once
// The glyph repository: every glyph of an open font as a glyph record that
// says where its data lives (a source: the font's own 'glyf' or CFF data,
// glyph data inserted from another font) or holds an edited outline that
// replaces the source data. Source 0 is the target: its kind decides the
// format and unit in which outlines are handed out and glyphs written back.
// Plain C style: a handle, statuses, frees that clear the owner's pointer.
#include "sfntglyf.h"
#include "sfntstatus.h"
#include "t1hints.h"

#include <cstddef>
#include <cstdint>

struct RwbCharacter;
struct CffBuildContext;
struct CffGlyphNames;
struct CffGlyphCallbacks;
struct CffGlyphInfo;
struct CffTopDict;
struct StemArrays;

// Source kinds; a repository's target type is the kind of its source 0.
enum : uint32_t {
    UGL_SOURCE_NONE = 0,
    UGL_SOURCE_FONTFILE = 1,
    UGL_SOURCE_RECORDS = 2,
    UGL_TARGET_GLYF = 3,
    UGL_TARGET_CFF = 4,
    UGL_TARGET_CID = 5,
};

// Operation flags, held for the length of one write or scan.
enum : uint32_t {
    UGL_OP_NO_HINTS = 0x01,
    UGL_OP_AUTOHINT = 0x02,
    UGL_OP_NO_COMPOSITE = 0x04,
    UGL_OP_NEW_CFF = 0x08,
    UGL_OP_CID_OUTPUT = 0x10,
    UGL_OP_LONG_LOCA = 0x20,
    UGL_OP_SUBROUTINIZE = 0x40,
    // A scan of metrics that leaves the point and contour counts of CFF
    // glyphs out (a 'maxp' of version 0.5 has no field for them).
    UGL_OP_NO_POINT_COUNTS = 0x80,
};

// Options of uglGetOutline.
enum : int {
    UGL_OUTLINE_PREPARED = 0x1, // reduced (QQ) and tangent-marked (BE)
    UGL_OUTLINE_FROM_SOURCE = 0x2, // the source's outline even when edited
};

// The outline is larger than the caller's arrays.
enum : SfntStatus { UGL_TOO_MANY_POINTS = 7030 };

struct UGLSource {
    uint32_t kind;
    void *handle; // owned
};

// A 'glyf' source: glyph i is bytes loca[i] to loca[i+1] of the copy.
struct UGLGlyfSource {
    uint16_t unitsPerEm;
    LocaTable loca;
    uint8_t *glyf;
    uint32_t glyfLength;
    bool borrowed; // glyf is the caller's and outlives the source
};

// A CFF source: its own copy of the table bytes, the build context of the
// CFF reader over them (outlines, metrics, FD indices, units), and the
// charset and encoding as the glyph name reader gives them.
struct UGLCffSource {
    uint8_t *bytes;
    uint32_t length;
    bool borrowed; // bytes are the caller's and outlive the source
    CffBuildContext *context;
    CffGlyphNames *names;
    int unitsPerEm;
    // The boxes and advances of the glyphs last measured, by glyph id modulo
    // the size (the id plus one; 0 for none): a viewer asks for a glyph's
    // box again when it draws the glyph, and the charstrings never change.
    static constexpr int kMetricsCache = 64;
    uint32_t metricsGid[kMetricsCache];
    double metrics[kMetricsCache][5];
};

struct UGLGlyph {
    char *name; // owned; null: the source's name applies
    int32_t charNumber; // -1 none
    RwbCharacter *outline; // owned edited outline; null: the source data apply
    int32_t index; // glyph id (or character number) in the source, -1 none
    UGLSource *source;
    int32_t fd; // FD index override, -1: the source's
    uint16_t advanceWidth;
    int16_t lsb;
    uint16_t advanceHeight;
    int16_t tsb;
    uint8_t cffInfo[32];
};

struct UGLAutohintParams {
    int32_t flags;
    float stemTolerance;
    float stemLength;
    float bodySize;
    float guidelines[11];
};

struct UGLRepository {
    int32_t currentGlyph;
    uint32_t operationFlags;
    uint32_t orderState; // 0x1 ascending character numbers, 0x2 strictly
    int32_t codeTable[256];
    uint32_t sourceCount;
    UGLSource *sources;
    uint32_t glyphCount;
    UGLGlyph *glyphs;
    uint8_t *scratch;
    uint32_t scratchLength;
    UGLAutohintParams autohint;
    void *cffWrite; // the state of a CFF write, between begin and end
    void *autohinted; // the autohinted descriptions made so far, by what they were made from
};

// Creation and destruction.
UGLRepository *uglNew();
// n+1 'loca' entries give n glyph records over a new 'glyf' source. 1 when
// the repository cannot be made; else the source's status, and *out keeps
// the partly built repository for its owner to free. borrowGlyf: the
// source reads the caller's 'glyf' bytes instead of a copy; they must stay
// unchanged for as long as the repository lives.
SfntStatus uglExtIntGlyfData(const uint8_t *glyf, uint32_t glyfLength, const uint8_t *loca, uint32_t locaLength,
                             int indexToLocFormat, int unitsPerEm, UGLRepository **out, bool borrowGlyf = false);
// A repository over a copy of a 'CFF ' table: 1 missing argument, 2 the
// copy or the font cannot be read; *out stays null on failure. borrowBytes:
// the source reads the caller's bytes instead of a copy; they must stay
// unchanged for as long as the repository lives.
SfntStatus uglExtIntCff(const uint8_t *bytes, uint32_t length, UGLRepository **out, bool borrowBytes = false);
void uglDelete(UGLRepository **repository);
void uglDeleteCff(UGLRepository **repository);

// Sources.
SfntStatus uglGlyfSourceNew(const uint8_t *glyf, uint32_t glyfLength, const uint8_t *loca, uint32_t locaLength,
                            int indexToLocFormat, int unitsPerEm, UGLGlyfSource **out, bool borrowGlyf = false);
// Glyph n's bytes, checked against the 'glyf' length and for ascending
// offsets: 1 beyond the glyph count, 7006 for offsets that do not fit, and
// for bytes that do not decode between entries out of order with their
// neighbours (the damage is then the entry's).
SfntStatus uglGlyfSourceGlyph(const UGLGlyfSource *source, uint32_t n, const uint8_t **bytes, uint32_t *length,
                              uint32_t *offset);
uint32_t uglGlyfSourceCount(const UGLGlyfSource *source);
// What is wrong with glyph n as read from 'glyf', in words into text: 1 its
// 'loca' entry is damaged, as uglGlyfSourceGlyph finds it (it draws nothing
// and is written empty), 2 its data cannot be decoded (it draws nothing and
// is written as read), 3 its range runs on past its data by more than the
// padding readers allow (it draws as read and is written with its data
// alone), 0 nothing, or the glyph is not taken as read from 'glyf' data.
int uglGlyfGlyphFault(UGLRepository *repository, int n, char *text, size_t size);
void uglGlyfSourceFree(UGLGlyfSource **source);
// Takes the bytes (freed with the source) unless they are borrowed.
SfntStatus uglCffSourceNew(const uint8_t *bytes, uint32_t length, UGLCffSource **out, bool borrowed = false);
void uglCffSourceFree(UGLCffSource **source);
SfntStatus uglAddSource(UGLRepository *repository, void *handle, uint32_t kind);
SfntStatus uglSpliceGlyphs(UGLRepository *repository, uint32_t position, int32_t count);

// Glyphs from further sources at position (-1 appends); their metrics
// records (stride sizeof(UGLGlyph)) are scaled by target unit / source unit.
SfntStatus uglInsertGlyfData(UGLRepository *repository, int position, const uint8_t *glyf, uint32_t glyfLength,
                             const uint8_t *loca, uint32_t locaLength, int indexToLocFormat, int unitsPerEm,
                             const UGLGlyph *metrics, uint32_t metricsCount);
// The source's glyph 0 (".notdef") is not inserted.
SfntStatus uglInsertCff(UGLRepository *repository, int position, const uint8_t *bytes, uint32_t length,
                        const UGLGlyph *metrics, uint32_t metricsCount);
double uglSourceScale(const UGLRepository *repository, const UGLSource *source);
// Advances rounded to nearest, bearings rounded down.
void uglScaleGlyphMetrics(UGLGlyph *glyph, const UGLGlyph *from, double scale);

// Glyph records; all accept a null handle.
uint32_t uglGetGlyphCount(const UGLRepository *repository);
UGLGlyph *uglGetGlyph(UGLRepository *repository, int n);
uint32_t uglGetRecordSize();
UGLSource *uglGetSource(UGLRepository *repository, int n);
int uglGetTargetType(const UGLRepository *repository);
int uglGetTargetFormat(const UGLRepository *repository);
int uglGetTargetUnit(const UGLRepository *repository);
const int32_t *uglGetCodeTable(const UGLRepository *repository);
RwbCharacter *uglGetEditedOutline(UGLRepository *repository, int n);
int uglGetSourceFormat(const UGLSource *source);
int uglGetSourceUnit(const UGLSource *source);
int uglGetGlyphUnit(const UGLRepository *repository, int n);
int uglGetGlyphFormat(const UGLRepository *repository, int n);
int uglFindInSource(const UGLSource *source, int id);
// N for a name "ZOV%ld" with N > 0, else dflt.
long uglParseCharName(const char *name, long dflt);
int uglGetCharNumber(const UGLRepository *repository, int n);
void uglUpdateOrderState(UGLRepository *repository);
void uglSetGlyphNameAndFD(UGLRepository *repository, int n, const char *name, int fd);
// pairs holds count 4-byte pairs for glyphs first.. (advance and bearing as
// the metrics lists keep them); the index after the last one set.
uint32_t uglSetAdvanceWidths(UGLRepository *repository, uint32_t first, const void *pairs, uint32_t count);
uint32_t uglSetAdvanceHeights(UGLRepository *repository, uint32_t first, const void *pairs, uint32_t count);
SfntStatus uglGetAdvanceWidths(const UGLRepository *repository, uint8_t **pairs, uint32_t *count);
SfntStatus uglGetAdvanceHeights(const UGLRepository *repository, uint8_t **pairs, uint32_t *count);
SfntStatus uglSetPackedMetrics(UGLRepository *repository, const uint8_t *hmtx, uint32_t hmtxLength,
                               const uint8_t *vmtx, uint32_t vmtxLength);
int uglFreeGlyphNames(UGLRepository *repository, int first, int last);
SfntStatus uglRemoveGlyphs(UGLRepository *repository, int first, int last);
int uglClampRange(uint32_t count, int *first, int *last);
// The position after the last glyph, -1 when no glyph id is left.
int uglNextFreeGid(const UGLRepository *repository);

// Outlines. uglGetOutline never gives null unless memory is short: a glyph
// whose data cannot be read comes out empty in the target's format and unit.
RwbCharacter *uglGetOutline(UGLRepository *repository, int n, int options);
void uglReleaseOutline(UGLRepository *repository, int n, RwbCharacter **outline);
SfntStatus uglLoadOutline(UGLRepository *repository, int n, RwbCharacter *outline);
void uglResetOutline(UGLRepository *repository, int n, RwbCharacter *outline);
// 0 stored, -1 nothing changed, 1 no glyph n, 2 no memory.
int uglIndexSetRwb(UGLRepository *repository, int n, const RwbCharacter *outline, int keepNumber);
// 0 reverted, -1 nothing to revert, -2 a glyph the target lacks, 1 otherwise.
int uglIndexRevertGlyph(UGLRepository *repository, int n);
// Direction 0 tests glyph n; > 0 the next differing glyph after n (from 0
// for -1); < 0 the previous one (from the end for -1); -1 for none.
int uglNextChangedGlyph(const UGLRepository *repository, int n, int direction);
// Whether any glyph differs from the font as read.
bool uglHasChangedGlyphs(const UGLRepository *repository);
bool uglGlyphIsUnchanged(const UGLRepository *repository, int n, int option);
void uglApplyGlyphMetrics(RwbCharacter *outline, const UGLGlyph *glyph);
// Every output optional; defaults index -1, source null, name null, CID -1,
// FD -1, advance 0, zero box. Names from static buffers live until the next
// call.
void uglGetGlyphInfo(UGLRepository *repository, int n, int *index, UGLSource **source, const char **name, int *cid,
                     int *fd, int *advance, int *xMin, int *yMin, int *xMax, int *yMax);
// The glyph's outline points into the caller's arrays: contours start with
// type 12, further points 13 on-curve, 14 control and 15 the smooth joins
// of a cubic source outline, each closed by its first point again. UGL_TOO_MANY_POINTS (count 0) beyond capacity; the
// load's status for glyph data that cannot be read.
SfntStatus uglOutlinePoints(UGLRepository *repository, int n, int options, int capacity, int *count, float *x,
                            float *y, int16_t *types, int *mark);
// The same points in the record's own arrays (up to capacity or the
// arrays' room, the smaller), scaled as uglScalePoints scales them unless
// both factors are 1, then taken as rwb_set_points takes them: the status
// is the load's, and the record's own status says whether it took them.
SfntStatus uglOutlineRecord(UGLRepository *repository, int n, int options, int capacity, double sx, double sy,
                            RwbCharacter *rec, int *mark);
// Each x times sx and each y times sy, the products rounded to float.
void uglScalePoints(float *x, float *y, int n, double sx, double sy);

// TrueType glyph data.
SfntStatus uglIndexGlyfData(UGLRepository *repository, int n, int allowHints, const uint8_t **data, uint32_t *length,
                            uint32_t *offset);
SfntStatus uglWriteGlyfLoca(UGLRepository *repository, uint32_t count, const uint32_t *list, uint32_t flags,
                            uint8_t **glyf, uint32_t *glyfLength, uint8_t **loca, uint32_t *locaLength,
                            int *indexToLocFormat, int *unitsPerEm);
SfntStatus uglIntExtGlyfData(UGLRepository *repository, uint32_t flags, uint8_t **glyf, uint32_t *glyfLength,
                             uint8_t **loca, uint32_t *locaLength, int *indexToLocFormat, int *unitsPerEm);
SfntStatus uglGetGlyfLocation(UGLRepository *repository, int n, uint32_t *offset, uint32_t *length);
SfntStatus uglDecodeGlyfData(UGLRepository *repository, int n, GlyfGlyph *glyph);
SfntStatus uglRwbDrawGlyfDataGlyph(UGLRepository *repository, int n, RwbCharacter *outline);
// Components are followed with a visit table: a cycle ends the walk.
int uglGlyphHasInstructions(UGLRepository *repository, int n);
int uglGlyfIsComposite(const UGLGlyph *glyph);
SfntStatus uglGlyphStats(UGLRepository *repository, int n, uint8_t *visits, uint32_t *contours, uint32_t *points,
                         uint32_t *instructionSize, uint32_t *components, uint32_t *composites, int *xMin, int *yMin,
                         int *xMax, int *yMax);
bool uglGlyphReferences(UGLRepository *repository, int a, int b);
bool uglGlyphHasHints(UGLRepository *repository, int n);
bool uglGlyphNeedsAutohint(UGLRepository *repository, int n);
bool uglAnyGlyphMarked(UGLRepository *repository);
// How often the TrueType autohinter ran in this program: a glyph whose
// outline, parameters and options are unchanged is hinted once and its
// description reused.
int uglAutohintCallCount();

// Autohinting parameters and the reference heights they are computed from.
// Stem tolerance and length are scaled from body size to the working body,
// which becomes the parameters' body size.
void uglSetAutohintParams(UGLRepository *repository, double workingBody, int flags, double stemTolerance,
                          double stemLength, double bodySize);
// The former name of uglSetAutohintParams.
void uglSetAutohintParameters(UGLRepository *repository, double unit, int flags, double stemTolerance,
                              double stemLength, double bodySize);
// For each of the 11 reference glyphs the bottom (baseline and its
// overshoot, descender) or top of its outline, scaled to unit when unit > 0,
// stored as the repository's guideline; 0 for a negative glyph number, whose
// guideline keeps its value. Counts its calls.
SfntStatus uglEvalAutohintingGuidelines(UGLRepository *repository, double unit, const int glyphs[11],
                                        float values[11]);
// 1 when the name the repository gives the glyph of every code 0 to 255 by
// its encoding (".notdef" for none) is Adobe's StandardEncoding name there,
// else 2 when it is the MacExpert encoding's, else 0.
int uglGetPredefEncoding(UGLRepository *repository);
// Bits 0x1 ISOAdobe, 0x2 Expert, 0x4 Expert Subset: the predefined charsets
// whose names the glyphs carry in order (all three for no glyphs).
int uglGetPredefCharset(UGLRepository *repository);

// CFF glyph data. uglWriteCffGlyphs writes glyphs list[0..count-1] (all for
// a null list) of a CFF target as a complete CFF, padded to a multiple of 4,
// into a new buffer (std::free) and its length; nothing on failure. 1 when
// the target is not CFF; the writer's status when it cannot begin or end;
// otherwise that of the first glyph failing: 1 its name or CID cannot be
// given, 2 its outline cannot be drawn, 3 its source charstring cannot be
// copied, 4 no CFF source for a glyph without outline.
SfntStatus uglWriteCffGlyphs(UGLRepository *repository, uint32_t count, const uint32_t *list, uint32_t flags,
                             uint8_t **bytes, uint32_t *length);
SfntStatus uglIntExtCff(UGLRepository *repository, uint32_t flags, uint8_t **bytes, uint32_t *length);
SfntStatus uglCffBegin(UGLRepository *repository, uint32_t count, const uint32_t *list, uint32_t flags);
SfntStatus uglWriteCffGlyph(UGLRepository *repository, int n);
SfntStatus uglCffEnd(UGLRepository *repository, uint8_t **bytes, uint32_t *length);
// The outline and Type 1 hints of glyph n for a CFF write. A glyph of a BE
// target that needs autohinting gets a copy of its outline, whose contours
// may be put into another order (the one the hints count), and a hint
// block; both are the caller's (rwb_delete, t1hints_delete). Otherwise the
// outline is its edited outline (or null) and the block null. Status 1 no
// block, 2 no outline, 3 or 5 a failed unit conversion, 4 a failed
// autohinting: the outputs are then those of a glyph without autohinting,
// after a warning naming the glyph.
SfntStatus uglIndexRwbDataT1HintsAlloc(UGLRepository *repository, int n, RwbCharacter **outline, T1Hints **hints);
// Feeds one outline through glyph callbacks, with the hint set in force at
// each point sent as stems (edges times unit / 1000, vertical ones moved by
// the left side bearing) where the set changes; nonzero when begin answered
// quit or fail.
int uglCffDrawOutline(const RwbCharacter *outline, const T1Hints *hints, CffGlyphInfo *info,
                      CffGlyphCallbacks *callbacks);
// The stems of glyph n for the display; null when it has none to show.
SfntStatus uglGetGlyphHints(UGLRepository *repository, int n, StemArrays **stems);
CffBuildContext *uglGetCffContext(UGLRepository *repository);
CffTopDict *uglGetCffFontInfo(UGLRepository *repository);
int uglGetCffCid(UGLRepository *repository, int tag);
// The top dictionary of a font written with UGL_OP_NEW_CFF: initial values
// and one FD "UGLGlyphRepository" in the target unit.
CffTopDict *uglNewCffTopDict(int unit);
void uglDeleteCffTopDict(CffTopDict **top);

// Glyph statistics: 25 rows of values and the glyphs where each was reached
// (maxp, head, hhea and vhea extremes; UGL_STAT_* rows).
enum : int {
    UGL_STAT_MAX_POINTS = 0,
    UGL_STAT_MAX_CONTOURS = 1,
    UGL_STAT_MAX_COMPOSITE_POINTS = 2,
    UGL_STAT_MAX_COMPOSITE_CONTOURS = 3,
    UGL_STAT_MAX_SIZE_OF_INSTRUCTIONS = 10,
    UGL_STAT_MAX_COMPONENTS = 11,
    UGL_STAT_MAX_COMPONENT_RECURSION = 12,
    UGL_STAT_XMIN = 13,
    UGL_STAT_YMIN = 14,
    UGL_STAT_XMAX = 15,
    UGL_STAT_YMAX = 16,
    UGL_STAT_ADVANCE_WIDTH_MAX = 17,
    UGL_STAT_MIN_LSB = 18,
    UGL_STAT_MIN_RSB = 19,
    UGL_STAT_X_MAX_EXTENT = 20,
    UGL_STAT_ADVANCE_HEIGHT_MAX = 21,
    UGL_STAT_MIN_TSB = 22,
    UGL_STAT_MIN_BSB = 23,
    UGL_STAT_Y_MAX_EXTENT = 24,
    UGL_STAT_ROWS = 25,
};
void maxp_stats_reset(int32_t values[25], int32_t gids[25]);
void maxp_stats_raise(int32_t values[25], int32_t gids[25], int row, int32_t value, int32_t gid);
void maxp_stats_lower(int32_t values[25], int32_t gids[25], int row, int32_t value, int32_t gid);
void maxp_stats_print(const int32_t values[25], const int32_t gids[25]);
void maxp_stats_compare(const int32_t values[25], const int32_t gids[25], const int32_t other[25]);
const char *maxp_stats_name(int row);
// Every glyph measured: 0, or 1 when the visit table cannot be allocated.
// Flags are operation flags (UGL_OP_AUTOHINT: instruction sizes after
// autohinting).
SfntStatus uglEvalGlyphMetrics(UGLRepository *repository, uint32_t flags, int32_t values[25], int32_t gids[25]);
// The font box (xMin, yMin, xMax, yMax) after the outline edits of a CFF
// target, from the box the font stores, counted as a scan of every glyph
// counts (a glyph without outline as 0 0 0 0): 0 and the box updated when
// the edited glyphs tell it; 1, box unchanged, when only a scan can: an
// edited glyph that reached a side of the stored box as read and no longer
// does, a glyph that differs otherwise, or a count that changed.
int uglUpdateCffFontBox(UGLRepository *repository, int box[4]);
SfntStatus uglCffGlyphStats(UGLRepository *repository, int n, uint32_t *contours, uint32_t *points, int *xMin,
                            int *yMin, int *xMax, int *yMax);
// Metrics for fonts without 'hmtx' (which 0x1) or 'vmtx' (0x2); the glyph
// count.
uint32_t uglSetDefaultMetrics(UGLRepository *repository, int which);
// Maxima of a 'glyf' table: entries 0 to 3 maxPoints, maxContours,
// maxCompositePoints, maxCompositeContours, 11 and 12 maxComponentElements
// and maxComponentDepth; the bounding box of all glyphs in box.
void uglGlyfMaxima(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t glyphCount,
                   uint32_t maxima[25], int16_t box[4]);
