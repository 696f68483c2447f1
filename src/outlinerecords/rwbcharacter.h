#pragma once
// The character outline record: points of all contours in three parallel
// arrays, a contour table, a 100-float character header, metrics, unit size,
// number and a flag word. Plain struct and free functions; every operation
// takes the record first, a null record gives 103 and neutral getters.
#include <cstdint>

// Status codes of the outline library.
enum RwbStatus {
    RWB_OK = 0,
    RWB_NOT_FOUND = 18, // passed through from the outline font files
    RWB_NO_MEMORY = 100,
    RWB_BAD_ARGUMENT = 101,
    RWB_NO_HANDLE = 102,
    RWB_NO_RECORD = 103,
    RWB_NO_SLOT = 104,
    RWB_BAD_FILE_TYPE = 105,
    RWB_POINT_CAPACITY = 106,
    RWB_CONTOUR_CAPACITY = 107,
    RWB_PATH_STATE = 108,
    RWB_BUFFER_TOO_SMALL = 109,
    RWB_BAD_DATA = 110,
    RWB_BAD_CONVERSION = 112,
    RWB_USER_STATUS = 1000, // + the caller's own status
};

// Point types of the type array.
enum RwbPointType {
    RWB_DROP = 0,
    RWB_FIRST = 12,
    RWB_CORNER = 13,
    RWB_CURVE = 14,
    RWB_TANGENT = 15,
};

// Flag word bits, formats and selection modes, plain ints so that they
// combine freely.
constexpr int RWB_FORMAT_MASK = 0x000F;
constexpr int RWB_SELECTION_MODE_MASK = 0x00F0;
constexpr int RWB_PATH_OPEN = 0x0100;
constexpr int RWB_CONTOUR_OPEN = 0x0200;
constexpr int RWB_AUTO_CLOSE = 0x0400;
constexpr int RWB_PATH_BLOCKED = 0x0800;
constexpr int RWB_MARK = 0x1000;
// The contour table holds the contours' ranges only, without their boxes,
// directions and nesting: for a record whose points are copied out and
// whose table nobody reads. The statuses are those of the whole table.
constexpr int RWB_RANGES_ONLY = 0x2000;

constexpr int RWB_FORMAT_UNSET = 0;
constexpr int RWB_FORMAT_ZR = 1;
constexpr int RWB_FORMAT_BE = 2;
constexpr int RWB_FORMAT_QQ = 4;
constexpr int RWB_FORMAT_BITMAP = 5;

constexpr int RWB_SELECT_POINTS = 16;
constexpr int RWB_SELECT_CONTOURS = 32;

enum {
    RWB_HEADER_SIZE = 100,
    RWB_INITIAL_CONTOUR_WORDS = 6000,
    RWB_INITIAL_POINTS = 30000,
    RWB_BITMAP_ROW_END = 32000,
};

// Indices into the character header.
enum RwbHeaderIndex {
    RWB_H_NUMBER = 3,
    RWB_H_POINT_COUNT = 7,
    RWB_H_WIDTH = 8,
    RWB_H_LSB = 9,
    RWB_H_XSIZE = 10,
    RWB_H_RSB = 11,
    RWB_H_XMIN = 12,
    RWB_H_XMAX = 13,
    RWB_H_YMIN = 14,
    RWB_H_YMAX = 15,
    RWB_H_SCALE = 16,
};

struct RwbCharacter {
    float *header; // 100 values; its presence marks the arrays allocated
    int16_t *contours; // contour table
    int32_t contourCapacity; // in 16-bit words
    int16_t *types;
    float *x;
    float *y;
    void *extra; // first 32-bit word: the block's length in bytes
    int32_t *selection; // selection flags, or null
    int32_t pointCapacity;
    uint16_t *bitmapRuns; // the x storage seen as 16-bit words
    int32_t bitmapRunCapacity; // 2 x pointCapacity
    int32_t *bitmapTable; // the y storage seen as 32-bit words
    int32_t bitmapTableCapacity; // pointCapacity
    int32_t unit; // units per body; 0 or below: not set
    int32_t number; // character number; -1: none
    int32_t pointCount;
    double width;
    double lsb;
    double height;
    double tsb;
    double originX;
    double originY;
    int32_t pathStart; // first point of the contour the path builder has open
    uint32_t flags;
    int32_t status;
};

// Lifecycle.
RwbCharacter *rwb_new();
void rwb_delete(RwbCharacter **rec);
// rwb_delete for a record whose contour table was written once since it
// got its arrays, by a successful build (rwb_set_points on a new record):
// nothing past the table's length words was touched, so the arrays serve
// the next record without clearing the rest of the table (12 KB a glyph).
// The record's own block is kept for the next rwb_new as well, or with its
// arrays for rwb_new_allocated.
void rwb_delete_built(RwbCharacter **rec);
// rwb_new then rwb_allocate, in one step for a record dropped as built
// before: it comes with its arrays. Null when there is no memory for the
// record; a failure of the arrays is in its status.
RwbCharacter *rwb_new_allocated();
void rwb_init(RwbCharacter *rec);
void rwb_free_arrays(RwbCharacter *rec);
int rwb_allocate(RwbCharacter *rec);

// Capacities. Mode bit 1 allows growing, bit 2 shrinking.
int rwb_resize_points(RwbCharacter *rec, int mode, int n);
int rwb_resize_contours(RwbCharacter *rec, int mode, int n);
int rwb_used_slots(const RwbCharacter *rec);
// Points the bitmap views at the point storage and its capacity, after the
// arrays or pointCapacity change.
void pointBitmapViews(RwbCharacter *rec);

// Status.
int rwb_get_status(const RwbCharacter *rec);
int rwb_set_user_status(RwbCharacter *rec, int n);
int rwb_get_user_status(const RwbCharacter *rec);
int rwb_is_not_found(const RwbCharacter *rec);

// Flag word.
int rwb_get_flags(const RwbCharacter *rec);
int rwb_set_flags(RwbCharacter *rec, int value);
void rwb_change_flags(RwbCharacter *rec, int bits, int on);
int rwb_kxytype(const RwbCharacter *rec);
void rwb_set_format(RwbCharacter *rec, int f);
int rwb_get_selection_mode(const RwbCharacter *rec);
void rwb_set_selection_mode(RwbCharacter *rec, int m);
int rwb_get_mark(const RwbCharacter *rec);
void rwb_set_mark(RwbCharacter *rec, int on);

// Getters; those that hand out arrays or capacities allocate first.
float *rwb_get_header(RwbCharacter *rec);
int16_t *rwb_get_contours(RwbCharacter *rec);
int32_t *rwb_get_contour_capacity(RwbCharacter *rec);
int16_t *rwb_get_types(RwbCharacter *rec);
float *rwb_get_x(RwbCharacter *rec);
float *rwb_get_y(RwbCharacter *rec);
int rwb_get_point_capacity(RwbCharacter *rec);
int rwb_get_point_count(const RwbCharacter *rec);
void *rwb_get_extra(const RwbCharacter *rec);
int rwb_get_unit(const RwbCharacter *rec, int dflt);
int rwb_get_number(const RwbCharacter *rec);
double rwb_get_width(const RwbCharacter *rec);
double rwb_get_lsb(const RwbCharacter *rec);
double rwb_get_height(const RwbCharacter *rec);
double rwb_get_tsb(const RwbCharacter *rec);
float rwb_get_xsize(const RwbCharacter *rec);
float rwb_get_rsb(const RwbCharacter *rec);
float rwb_get_xmin(const RwbCharacter *rec);
float rwb_get_xmax(const RwbCharacter *rec);
float rwb_get_ymin(const RwbCharacter *rec);
float rwb_get_ymax(const RwbCharacter *rec);
float rwb_get_ysize(const RwbCharacter *rec);
float rwb_get_bsb(const RwbCharacter *rec);
void rwb_get_bbox(const RwbCharacter *rec, double *xmin, double *xmax, double *ymin, double *ymax);
int rwb_get_header_value4(const RwbCharacter *rec);
int rwb_get_header_value6(const RwbCharacter *rec);
int rwb_get_header_value16(const RwbCharacter *rec);
uint16_t *rwb_get_bitmap_runs(const RwbCharacter *rec);
int rwb_get_bitmap_run_count(const RwbCharacter *rec);
int rwb_get_bitmap_rows(const RwbCharacter *rec);
int32_t *rwb_get_bitmap_row_index(const RwbCharacter *rec);
int rwb_get_bitmap_capacity(RwbCharacter *rec);
int rwb_get_bitmap_size(RwbCharacter *rec);

// Simple setters.
int rwb_set_unit(RwbCharacter *rec, int unit);
int rwb_set_number(RwbCharacter *rec, int n);
int rwb_set_height(RwbCharacter *rec, double h);
int rwb_set_tsb(RwbCharacter *rec, double t);
int rwb_set_extra(RwbCharacter *rec, const void *block);

// Copy, clone and compare (0 equal, 1 different).
int rwb_copy(RwbCharacter *dst, const RwbCharacter *src);
// All that rwb_copy copies but the points, their types and the contour
// table, for which dst gets room; dst's point count is src's.
int rwb_copy_all_but_points(RwbCharacter *dst, const RwbCharacter *src);
RwbCharacter *rwb_clone(const RwbCharacter *src);
int rwb_compare(const RwbCharacter *a, const RwbCharacter *b, int with_number);

// "ZOV<number>", or "ZOVNONAME" without a record or number; one buffer that
// every call overwrites.
const char *rwb_default_name(const RwbCharacter *rec);
