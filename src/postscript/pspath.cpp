/*
 * Builds and frees device-space paths for the graphics state and runs the path-construction
 * operators on them. An operator takes the settled state, checks and takes its operands, and hands
 * user coordinates to a path step or does the work itself; points go through the CTM and the
 * segment is appended behind lastSegment. The current point is kept twice, as ux, uy in user space
 * and dx0, dy0 in device space, and whoever moves one must move the other. Records come from four
 * shared size classes, or straight from the allocator for a private heap, and must go back the way
 * they came.
 */
#include "pspath.h"

#include "psmatrix.h"
#include "pserror.h"
#include "psopshared.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// A segment takes the bytes of its own kind only: a line is a third of a curve's record, and a
// drawing's path holds mostly lines.
int32_t segmentSize(int32_t kind)
{
    // With 8-byte pointers and doubles the shared head takes 24 bytes, so a curve needs 176, an
    // arc 60 and the rest 64. A record shorter than PS_Segment must never be copied or cleared by
    // sizeof(PS_Segment).
    switch (kind) {
    case PS_SEG_CURVETO:
        return int32_t(sizeof(PS_Segment));
    case PS_SEG_ARC:
        return int32_t(offsetof(PS_Segment, arc) + sizeof(PS_Segment::arc));
    default:
        return int32_t(offsetof(PS_Segment, line) + sizeof(PS_Segment::line));
    }
}
// Operand mask for PS_Check_Operands: an integer or a real will do.
constexpr int kNumber = PS_TYPE_INTEGER | PS_TYPE_REAL;

// A large drawing builds its path once and frees it once, so the segment records come from blocks
// of many records (one allocation for 256 of them, not one each). Freed records go back on their
// size's free list; when none of a size is live and more than a few blocks of it are held, the
// blocks are freed. Sanitizer builds and private heaps take every record on its own, so that a
// use after free is still caught and the arena is the only owner.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PS_NO_SEGMENT_BLOCKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Clang reports the sanitizer through __has_feature, GCC through this macro, so both are asked.
// The nested test above is needed because a compiler without __has_feature could not parse it
// within one condition.
#define PS_NO_SEGMENT_BLOCKS 1
#endif
#ifdef PS_NO_SEGMENT_BLOCKS
// A constant rather than a macro at each use: both branches below are still compiled and
// type-checked in every build.
constexpr bool kSegmentBlocks = false;
#else
constexpr bool kSegmentBlocks = true;
#endif
constexpr int32_t kRecordsPerBlock = 256;
constexpr int32_t kKeptBlocks = 4;

// Header at the start of each block; the records follow at kBlockHeader.
struct SegmentBlock {
    SegmentBlock *next;
    // Size of the whole block, header included, needed again to free it and to take it off the
    // kept count.
    int32_t bytes;
};
// A free record is chained through its first word, the next of a segment or a subpath.
struct FreeRecord {
    FreeRecord *next;
};
// The pool of one record size. A record of its blocks is either on the free list or counted in
// live, which is what lets releaseIdleBlocks drop everything when live reaches zero.
struct SegmentClass {
    SegmentBlock *blocks = nullptr;
    FreeRecord *free = nullptr;
    int32_t blockCount = 0;
    int64_t live = 0;
};
// Curves, arcs, lines (also moves and closepaths), and the subpaths.
SegmentClass segmentClasses[4];
// Lies outside what classIndex returns, 0 to 2, so segments and subpaths never share a free list.
constexpr int kSubpathClass = 3;

// Moves, lines and closepaths share class 2, so a record may change between these kinds while in
// use. A change to or from a curve or arc would send it back to a list of the wrong size.
int classIndex(int32_t kind)
{
    return kind == PS_SEG_CURVETO ? 0 : kind == PS_SEG_ARC ? 1 : 2;
}

// The block header rounded up to a segment's alignment, so that the first record behind it is
// aligned. With 8-byte pointers the header is 16 bytes and stays 16.
constexpr int32_t kBlockHeader = int32_t((sizeof(SegmentBlock) + alignof(PS_Segment) - 1) / alignof(PS_Segment) *
                                         alignof(PS_Segment));

// Rounds a record size up to a multiple of the alignment, so that records laid end to end all stay
// aligned: an arc's 60 bytes become 64 when the alignment is 8.
int32_t roundedStride(int32_t size)
{
    const int32_t a = int32_t(alignof(PS_Segment));
    return (size + a - 1) / a * a;
}
int32_t recordStride(int32_t kind)
{
    return roundedStride(segmentSize(kind));
}
// Subpath records lie behind the same header and stride rounding as segments, which holds only
// while their alignment is no stricter; the assertion below guards that.
const int32_t kSubpathStride = roundedStride(int32_t(sizeof(PS_Subpath)));
static_assert(alignof(PS_Subpath) <= alignof(PS_Segment));

// A new block of records on the class's free list; false when memory ran out.
__attribute__((noinline)) bool addBlock(PS_Environment *env, SegmentClass &c, int32_t stride)
{
    // For lines with a 16-byte header and a stride of 64 this is 16 + 64 * 256 = 16400 bytes.
    const int32_t bytes = kBlockHeader + stride * kRecordsPerBlock;
    // The records are written before they are read: the block is not cleared.
    auto *raw = static_cast<unsigned char *>(VM_Alloc_Uncleared(bytes, PS_Heap(env)));
    if (!raw)
        return false;
    auto *block = reinterpret_cast<SegmentBlock *>(raw);
    block->next = c.blocks;
    block->bytes = bytes;
    c.blocks = block;
    ++c.blockCount;
    // Linked from the last record to the first, so that the list hands them out in rising address
    // order and a path built in one go lies in sequence in memory.
    for (int32_t i = kRecordsPerBlock - 1; i >= 0; --i) {
        auto *r = reinterpret_cast<FreeRecord *>(raw + kBlockHeader + i * stride);
        r->next = c.free;
        c.free = r;
    }
    // The block is kept, not used, but for the records handed out.
    VM_Count_Kept(bytes);
    return true;
}

// A record of the class, its bytes not cleared: every caller writes all it reads.
inline void *takeRecord(PS_Environment *env, SegmentClass &c, int32_t stride)
{
    // The class gets a new block only when its free list is empty; if that fails, nothing has been
    // counted or changed.
    if (!c.free && !addBlock(env, c, stride))
        return nullptr;
    FreeRecord *r = c.free;
    c.free = r->next;
    // The bytes move from kept to used. Each give adds the same stride back, so the two must use
    // the same figure for a class.
    VM_Count_Kept(-int64_t(stride));
    ++c.live;
    return r;
}

// Once no record of the class is live and more than a few blocks of it are held, the blocks go.
void releaseIdleBlocks(PS_Environment *env, SegmentClass &c)
{
    if (c.live != 0 || c.blockCount <= kKeptBlocks)
        return;
    while (c.blocks) {
        // The link lies inside the block, so it is read before the block is freed.
        SegmentBlock *next = c.blocks->next;
        VM_Count_Kept(-int64_t(c.blocks->bytes));
        PS_Free(env, c.blocks->bytes, &c.blocks);
        c.blocks = next;
    }
    // With no record live, each entry of the free list lay in a block just freed, so the list is
    // dropped as a whole.
    c.free = nullptr;
    c.blockCount = 0;
}

// Returns null when memory runs out. The choice between pool and allocator depends on the
// environment's heap and is made again in giveSegment, so a record must be given back under an
// environment that answers alike.
PS_Segment *takeSegment(PS_Environment *env, int32_t kind)
{
    PS_Segment *s = nullptr;
    if (!kSegmentBlocks || PS_Heap(env)) {
        PS_Alloc(env, segmentSize(kind), &s);
        return s;
    }
    s = static_cast<PS_Segment *>(takeRecord(env, segmentClasses[classIndex(kind)], recordStride(kind)));
    // A move's record holds nothing beyond its start point; the adders of the other kinds write
    // every field of theirs.
    if (s && kind == PS_SEG_MOVETO)
        std::memset(static_cast<void *>(s), 0, size_t(recordStride(kind)));
    return s;
}

// Takes back one record and clears the caller's pointer. The size class is read from the record's
// kind, which must still be the one it was taken for, or one of the same class.
void giveSegment(PS_Environment *env, PS_Segment **segment)
{
    PS_Segment *s = *segment;
    if (!kSegmentBlocks || PS_Heap(env)) {
        PS_Free(env, segmentSize(s->kind), segment);
        return;
    }
    SegmentClass &c = segmentClasses[classIndex(s->kind)];
    auto *r = reinterpret_cast<FreeRecord *>(s);
    // Only the first word is overwritten, so kind can still be read for the count below.
    r->next = c.free;
    c.free = r;
    VM_Count_Kept(int64_t(recordStride(s->kind)));
    *segment = nullptr;
    --c.live;
    releaseIdleBlocks(env, c);
}

// A whole chain back on the free lists, counted once per class.
void giveSegmentChain(PS_Environment *env, PS_Segment *s)
{
    if (!kSegmentBlocks || PS_Heap(env)) {
        while (s) {
            PS_Segment *next = s->next;
            PS_Free(env, segmentSize(s->kind), &s);
            s = next;
        }
        return;
    }
    int64_t given[3] = {0, 0, 0};
    while (s) {
        // Read first, because chaining the record into the free list overwrites its next.
        PS_Segment *next = s->next;
        const int k = classIndex(s->kind);
        auto *r = reinterpret_cast<FreeRecord *>(s);
        r->next = segmentClasses[k].free;
        segmentClasses[k].free = r;
        ++given[k];
        s = next;
    }
    for (int k = 0; k < 3; ++k) {
        if (!given[k])
            continue;
        // One kind stands for its whole class here: moves and closepaths have the stride of a
        // line.
        const int32_t kind = k == 0 ? PS_SEG_CURVETO : k == 1 ? PS_SEG_ARC : PS_SEG_LINETO;
        VM_Count_Kept(given[k] * recordStride(kind));
        // live has to drop before the idle check, which does nothing while it is above zero.
        segmentClasses[k].live -= given[k];
        releaseIdleBlocks(env, segmentClasses[k]);
    }
}

// A subpath from the pool is cleared, since PS_New_Subpath sets only the width and relies on next
// and segments being null.
PS_Subpath *takeSubpath(PS_Environment *env)
{
    PS_Subpath *sp = nullptr;
    if (!kSegmentBlocks || PS_Heap(env)) {
        PS_Alloc(env, int32_t(sizeof(PS_Subpath)), &sp);
        return sp;
    }
    sp = static_cast<PS_Subpath *>(takeRecord(env, segmentClasses[kSubpathClass], kSubpathStride));
    if (sp)
        std::memset(static_cast<void *>(sp), 0, sizeof(PS_Subpath));
    return sp;
}

// Gives back the record alone. Its segments must have been freed or moved elsewhere before, as the
// pointer to them is lost with it.
void giveSubpath(PS_Environment *env, PS_Subpath **subpath)
{
    if (!kSegmentBlocks || PS_Heap(env)) {
        PS_Free(env, int32_t(sizeof(PS_Subpath)), subpath);
        return;
    }
    SegmentClass &c = segmentClasses[kSubpathClass];
    auto *r = reinterpret_cast<FreeRecord *>(*subpath);
    r->next = c.free;
    c.free = r;
    VM_Count_Kept(int64_t(kSubpathStride));
    *subpath = nullptr;
    --c.live;
    releaseIdleBlocks(env, c);
}

// Takes a record, fills the fields common to all kinds and links it at the end of the chain. The
// walk starts at *chain, so a caller that passes a pointer to the last segment appends without a
// search. On failure the chain is unchanged.
PS_Segment *newSegment(PS_Environment *env, PS_Segment **chain, int32_t kind, float x, float y)
{
    PS_Segment *s = takeSegment(env, kind);
    if (!s)
        return nullptr;
    s->next = nullptr;
    s->kind = kind;
    s->x = x;
    s->y = y;
    if (!*chain) {
        *chain = s;
    } else {
        PS_Segment *last = *chain;
        while (last->next)
            last = last->next;
        last->next = s;
    }
    return s;
}

// Lines and closepaths share one layout: the end point as floats, and the start with its delta as
// doubles. The subtraction is done in double, so from -1 to 16777216 the delta is 16777217, which
// a float could not hold.
PS_Segment *lineLike(PS_Environment *env, PS_Segment **chain, int32_t kind, float x0, float y0, float x1, float y1)
{
    PS_Segment *s = newSegment(env, chain, kind, x0, y0);
    if (s) {
        s->line.ex = x1;
        s->line.ey = y1;
        s->line.x0 = x0;
        s->line.dx = double(x1) - x0;
        s->line.y0 = y0;
        s->line.dy = double(y1) - y0;
    }
    return s;
}

// Turns four Bezier control values into the coefficients of a[0] + a[1]t + a[2]t^2 + a[3]t^3. For
// 0, 0, 1, 1 this gives 0, 0, 3, -2, which is 0 at t = 0 and 1 at t = 1.
void cubic(double *a, double p0, double p1, double p2, double p3)
{
    a[0] = p0;
    a[1] = 3 * (p1 - p0);
    a[2] = 3 * (p2 - p1) - a[1];
    a[3] = p3 - p0 - a[2] - a[1];
}

// Pops one operand and releases it. The type must have been checked before, and operands come off
// in reverse, the last one written first.
float popNumber(PS_Environment *env)
{
    PS_Item *item = PS_Pop_Operand(env);
    const float v = PS_Number_Value(item);
    PS_Release_Item(env, &item);
    return v;
}

void pushReal(PS_Environment *env, float v)
{
    PS_Push_Operand(env, PS_Create_Real_Item(env, v));
}

// Where the state's next segment goes: after its last segment, else at its subpath's head.
PS_Segment **appendPlace(PS_GState *gs, PS_Segment **local)
{
    if (gs->lastSegment) {
        *local = gs->lastSegment;
        return local;
    }
    return &gs->currentSubpath->segments;
}

void deviceOf(const PS_GState *gs, float x, float y, float *dx, float *dy)
{
    *dx = x;
    *dy = y;
    PS_MTH_Transform_Point(dx, dy, gs->CTM);
}

// Sets both forms of the current point from user coordinates, so that they cannot drift apart.
void setCurrent(PS_GState *gs, float ux, float uy)
{
    gs->ux = ux;
    gs->uy = uy;
    deviceOf(gs, ux, uy, &gs->dx0, &gs->dy0);
}

// The state as PS_Current_GState gives it, settled, without the call: the path operators take
// it for every segment.
PS_GState *currentState(PS_Environment *env)
{
    const PS_Item *current = env ? env->currentGState : nullptr;
    if (!current || current->type != PS_TYPE_SAVE)
        return nullptr;
    PS_GState *gs = current->value.gstate;
    PS_Settle_CTM(gs);
    return gs;
}

// Operators that extend a subpath need the current point before their operands.
bool hasPoint(const PS_GState *gs)
{
    return gs && gs->hasCurrentPoint && gs->currentSubpath;
}

PS_Item *needPoint(PS_Environment *env, PS_GState *gs)
{
    if (!hasPoint(gs))
        return PS_Error(env, "nocurrentpoint");
    return nullptr;
}

// The usual case of the path operators, every operand a number: read where they lie and dropped
// together, as popNumber would one by one. None leaves the operator to its checks.
PS_Stack *numbersOf(PS_Environment *env, int32_t n, float *v)
{
    PS_Stack *s = PS_Number_Operands(env, n, v);
    if (s)
        PS_Drop_Stack_Top(env, s, n);
    return s;
}

} // namespace

// Each move opens a subpath of its own, even straight after another move. If the subpath cannot be
// made the state is unchanged; if its move segment cannot, the state is left without a current
// point.
PS_Item *PS_Path_Moveto(PS_Environment *env, PS_GState *gs, float x, float y)
{
    // The current subpath is the path's last: the new one goes behind it without a walk.
    PS_Subpath *local = gs->currentSubpath;
    // PS_New_Subpath gets the address of a local copy, so gs->currentSubpath changes only once it
    // has succeeded. With no current subpath the new one goes at the end of gs->path, or becomes
    // its head.
    PS_Subpath *sp = PS_New_Subpath(env, local ? &local : &gs->path);
    if (!sp)
        return PS_Error(env, "VMerror");
    sp->width = gs->lineWidth;
    gs->currentSubpath = sp;
    gs->lastSegment = nullptr;
    gs->hasCurrentPoint = 0;
    float dx, dy;
    deviceOf(gs, x, y, &dx, &dy);
    PS_Segment *m = PS_Add_Moveto_Segment(env, &sp->segments, dx, dy);
    if (!m)
        return PS_Error(env, "VMerror");
    gs->lastSegment = m;
    gs->ux = x;
    gs->uy = y;
    gs->dx0 = dx;
    gs->dy0 = dy;
    gs->hasCurrentPoint = 1;
    return nullptr;
}

// Joins the current device point to the new one. The caller must have made sure of a current
// point; on failure the state keeps its old point and last segment.
PS_Item *PS_Path_Lineto(PS_Environment *env, PS_GState *gs, float x, float y)
{
    float dx, dy;
    deviceOf(gs, x, y, &dx, &dy);
    PS_Segment *local;
    PS_Segment *s = PS_Add_Line_Segment(env, appendPlace(gs, &local), gs->dx0, gs->dy0, dx, dy);
    if (!s)
        return PS_Error(env, "VMerror");
    gs->lastSegment = s;
    gs->ux = x;
    gs->uy = y;
    gs->dx0 = dx;
    gs->dy0 = dy;
    return nullptr;
}

// u holds the two control points and then the end point, as x, y pairs in user space. All three
// are transformed before the segment is made, and only the end point becomes the current point.
PS_Item *PS_Path_Curveto(PS_Environment *env, PS_GState *gs, const float *u)
{
    float d[6];
    for (int i = 0; i < 3; ++i)
        deviceOf(gs, u[2 * i], u[2 * i + 1], &d[2 * i], &d[2 * i + 1]);
    PS_Segment *local;
    PS_Segment *s = PS_Add_Curve_Segment(env, appendPlace(gs, &local), gs->dx0, gs->dy0, d[0], d[1], d[2], d[3],
                                         d[4], d[5]);
    if (!s)
        return PS_Error(env, "VMerror");
    gs->lastSegment = s;
    gs->ux = u[4];
    gs->uy = u[5];
    gs->dx0 = d[4];
    gs->dy0 = d[5];
    return nullptr;
}


// m is a 3 by 3 matrix stored by rows, of which the first two are used: m[2] and m[5] are the
// translation. With 2, 0, 10, 0, 2, 20 the point 3, 4 becomes 16, 28.
void PS_MTH_Transform_Point(float *x, float *y, const float *m)
{
    // Both inputs are saved first, since the new x is written before y is computed from the old
    // one.
    const float ox = *x, oy = *y;
    *x = m[0] * ox + m[1] * oy + m[2];
    *y = m[3] * ox + m[4] * oy + m[5];
}

// The same without the translation, for distances and directions: under that example 3, 4 becomes
// 6, 8.
void PS_MTH_Transform_Delta(float *x, float *y, const float *m)
{
    const float ox = *x, oy = *y;
    *x = m[0] * ox + m[1] * oy;
    *y = m[3] * ox + m[4] * oy;
}

// Appends an empty subpath of width 1 to the chain; callers that want another width set it
// afterwards. Passing the last subpath instead of the path's head spares the walk.
PS_Subpath *PS_New_Subpath(PS_Environment *env, PS_Subpath **chain)
{
    PS_Subpath *sp = takeSubpath(env);
    if (!sp)
        return nullptr;
    sp->width = 1.0f;
    if (!*chain) {
        *chain = sp;
    } else {
        PS_Subpath *last = *chain;
        while (last->next)
            last = last->next;
        last->next = sp;
    }
    return sp;
}

// A move directly after a move replaces it: the trailing record is given the new point and
// returned, so a chain built here never holds two in a row.
PS_Segment *PS_Add_Moveto_Segment(PS_Environment *env, PS_Segment **chain, float x, float y)
{
    PS_Segment *last = *chain;
    while (last && last->next)
        last = last->next;
    if (last && last->kind == PS_SEG_MOVETO) {
        last->x = x;
        last->y = y;
        return last;
    }
    return newSegment(env, chain, PS_SEG_MOVETO, x, y);
}

PS_Segment *PS_Add_Line_Segment(PS_Environment *env, PS_Segment **chain, float x0, float y0, float x1, float y1)
{
    return lineLike(env, chain, PS_SEG_LINETO, x0, y0, x1, y1);
}

PS_Segment *PS_Add_Closepath_Segment(PS_Environment *env, PS_Segment **chain, float x0, float y0, float x1,
                                     float y1)
{
    return lineLike(env, chain, PS_SEG_CLOSEPATH, x0, y0, x1, y1);
}

// Stores the curve in three forms: the control points as floats, the same as doubles in X and Y,
// and the polynomial coefficients of each axis. Code that changes a point later must bring all
// three into line.
PS_Segment *PS_Add_Curve_Segment(PS_Environment *env, PS_Segment **chain, float x0, float y0, float x1, float y1,
                                 float x2, float y2, float x3, float y3)
{
    PS_Segment *s = newSegment(env, chain, PS_SEG_CURVETO, x0, y0);
    if (!s)
        return nullptr;
    auto &c = s->curve;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.x3 = x3;
    c.y3 = y3;
    const double X[4] = {x0, x1, x2, x3}, Y[4] = {y0, y1, y2, y3};
    for (int i = 0; i < 4; ++i) {
        c.X[i] = X[i];
        c.Y[i] = Y[i];
    }
    cubic(c.ax, X[0], X[1], X[2], X[3]);
    cubic(c.ay, Y[0], Y[1], Y[2], Y[3]);
    return s;
}

// Stores its arguments as given, computing nothing. sx, sy is where the arc begins in device
// space, and the caller must keep it consistent with the rest.
PS_Segment *PS_Add_Arc_Segment(PS_Environment *env, PS_Segment **chain, float sx, float sy, float Xa, float Ya,
                               float R1, float R2, float R3, float R4, float P1, float P2, uint8_t O)
{
    PS_Segment *s = newSegment(env, chain, PS_SEG_ARC, sx, sy);
    if (!s)
        return nullptr;
    s->arc.Xa = Xa;
    s->arc.Ya = Ya;
    s->arc.R1 = R1;
    s->arc.R2 = R2;
    s->arc.R3 = R3;
    s->arc.R4 = R4;
    s->arc.P1 = P1;
    s->arc.P2 = P2;
    s->arc.O = O;
    return s;
}

// Does not unlink the record from a chain: a segment that still points to it must be mended by the
// caller first.
void PS_Free_Segment(PS_Environment *env, PS_Segment **segment)
{
    if (segment && *segment)
        giveSegment(env, segment);
}

// Frees from *chain to the end and leaves it null; an empty chain is fine.
void PS_Free_Segment_List(PS_Environment *env, PS_Segment **chain)
{
    if (!chain)
        return;
    giveSegmentChain(env, *chain);
    *chain = nullptr;
}

void PS_Free_Subpath(PS_Environment *env, PS_Subpath **subpath)
{
    if (subpath && *subpath)
        giveSubpath(env, subpath);
}

void PS_Free_Path(PS_Environment *env, PS_Subpath **chain)
{
    if (!chain)
        return;
    // The caller's pointer is cleared before any record goes back, so it never refers to a freed
    // path. Pointers into the path, such as currentSubpath and lastSegment, remain the caller's to
    // clear.
    PS_Subpath *sp = *chain;
    *chain = nullptr;
    if (!kSegmentBlocks || PS_Heap(env)) {
        while (sp) {
            PS_Subpath *next = sp->next;
            PS_Free_Segment_List(env, &sp->segments);
            giveSubpath(env, &sp);
            sp = next;
        }
        return;
    }
    // Every record of the path goes on its free list in the order the walk meets it; the counters
    // change once per class for the whole path, and idle blocks go once it is all given back.
    int64_t given[4] = {0, 0, 0, 0};
    while (sp) {
        // The subpath's own next and its segments are both read before its record is chained,
        // which overwrites the first word.
        PS_Subpath *next = sp->next;
        for (PS_Segment *s = sp->segments; s;) {
            PS_Segment *after = s->next;
            const int k = classIndex(s->kind);
            auto *r = reinterpret_cast<FreeRecord *>(s);
            r->next = segmentClasses[k].free;
            segmentClasses[k].free = r;
            ++given[k];
            s = after;
        }
        auto *r = reinterpret_cast<FreeRecord *>(sp);
        r->next = segmentClasses[kSubpathClass].free;
        segmentClasses[kSubpathClass].free = r;
        ++given[kSubpathClass];
        sp = next;
    }
    for (int k = 0; k < 4; ++k) {
        if (!given[k])
            continue;
        const int32_t stride = k == kSubpathClass ? kSubpathStride
                               : k == 0           ? recordStride(PS_SEG_CURVETO)
                               : k == 1           ? recordStride(PS_SEG_ARC)
                                                  : recordStride(PS_SEG_LINETO);
        VM_Count_Kept(given[k] * stride);
        segmentClasses[k].live -= given[k];
        releaseIdleBlocks(env, segmentClasses[k]);
    }
}

// Drops the path together with the state's pointers into it, which would otherwise refer to freed
// records. Does nothing without a state.
void PS_Clear_Current_Path(PS_Environment *env)
{
    PS_GState *gs = currentState(env);
    if (!gs)
        return;
    PS_Free_Path(env, &gs->path);
    gs->currentSubpath = nullptr;
    gs->lastSegment = nullptr;
    gs->hasCurrentPoint = 0;
}

// The state hangs on an item of the save type, the type currentState looks for. If the state
// cannot be allocated the item is freed again, so the caller gets a whole item or null.
PS_Item *PS_Create_GState_Item(PS_Environment *env)
{
    PS_Item *item = PS_Create_Save_Item(env);
    if (!item)
        return nullptr;
    PS_Alloc(env, int32_t(sizeof(PS_GState)), &item->value.gstate);
    if (!item->value.gstate) {
        PS_Free_Item(env, &item);
        return nullptr;
    }
    PS_Init_GState(env, item->value.gstate);
    return item;
}

// Sets the starting values, and works on a fresh state as well as on one in use: paths and items
// found in it are freed or released first. Their pointers must therefore be null or valid on
// entry.
void PS_Init_GState(PS_Environment *env, PS_GState *gs)
{
    if (!gs)
        return;
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Without an environment the CTM starts as the identity.
    const float *m = env ? env->defaultMatrix : identity;
    for (int i = 0; i < 9; ++i)
        gs->CTM[i] = m[i];
    PS_MTH_Invert3(gs->CTM, gs->inverseCTM);
    // The inverse has just been computed from this CTM and the current point is zeroed below, so
    // nothing is left to derive.
    gs->ctmPending = 0;
    gs->red = gs->green = gs->blue = 0;
    gs->gray = PS_Gray_Of_RGB(0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        gs->screenFrequency[i] = 60;
        gs->screenAngle[i] = 45;
    }
    for (PS_Item *&p : gs->procedures)
        PS_Release_Item(env, &p);
    // One empty executable array serves all four procedure slots, with a reference taken for each
    // slot because each is released on its own.
    PS_Item *proc = PS_Create_Array_Item(env, 0);
    if (proc) {
        proc->executable = 1;
        for (PS_Item *&p : gs->procedures) {
            p = proc;
            PS_Ref_Item(proc);
        }
    }
    gs->fontCodeFlag = 0;
    gs->reserved[0] = gs->reserved[1] = 0;
    gs->ux = gs->uy = gs->dx0 = gs->dy0 = 0;
    PS_Free_Path(env, &gs->path);
    gs->currentSubpath = nullptr;
    gs->lastSegment = nullptr;
    gs->hasCurrentPoint = 0;
    PS_Free_Path(env, &gs->clipPath);
    // The first clip path is the rectangle from 0, 0 to 612, 792, given in device space and not
    // sent through the CTM.
    if (PS_Subpath *clip = PS_New_Subpath(env, &gs->clipPath)) {
        clip->width = 0;
        PS_Segment *s = PS_Add_Moveto_Segment(env, &clip->segments, 0, 0);
        const float corners[4][2] = {{612, 0}, {612, 792}, {0, 792}, {0, 0}};
        float x = 0, y = 0;
        for (int i = 0; i < 4 && s; ++i) {
            // s is both the chain passed in and the result, so each side is appended straight
            // behind the one before. The fourth is a closepath back to 0, 0, and a failed
            // allocation ends the loop.
            s = i < 3 ? PS_Add_Line_Segment(env, &s, x, y, corners[i][0], corners[i][1])
                      : PS_Add_Closepath_Segment(env, &s, x, y, corners[i][0], corners[i][1]);
            x = corners[i][0];
            y = corners[i][1];
        }
    }
    gs->dashOffset = 0;
    PS_Release_Item(env, &gs->dashArray);
    gs->dashArray = PS_Create_Array_Item(env, 0);
    PS_Ref_Item(gs->dashArray);
    gs->lineWidth = 1;
    gs->lineCap = 0;
    gs->lineJoin = 0;
    gs->miterLimit = 10;
    gs->flatness = 1;
    PS_Release_Item(env, &gs->reservedItem);
}

// The paths and items must go before the record that holds the only pointers to them here.
void PS_Free_GState(PS_Environment *env, PS_GState **state)
{
    if (!state || !*state)
        return;
    PS_GState *gs = *state;
    PS_Free_Path(env, &gs->path);
    PS_Free_Path(env, &gs->clipPath);
    for (PS_Item *&p : gs->procedures)
        PS_Release_Item(env, &p);
    PS_Release_Item(env, &gs->currentFont);
    PS_Release_Item(env, &gs->dashArray);
    PS_Release_Item(env, &gs->reservedItem);
    PS_Free(env, int32_t(sizeof(PS_GState)), state);
}

// Always succeeds, even with no state or no path.
PS_Item *PS_Newpath(PS_Environment *env)
{
    PS_Clear_Current_Path(env);
    return nullptr;
}

PS_Item *PS_Function_currentpoint(PS_Environment *env)
{
    PS_GState *gs = currentState(env);
    if (PS_Item *e = needPoint(env, gs))
        return e;
    // Derived from the device point through the inverse matrix, not read from ux and uy. x is
    // pushed first, so y ends on top.
    float x = gs->dx0, y = gs->dy0;
    PS_MTH_Transform_Point(&x, &y, gs->inverseCTM);
    pushReal(env, x);
    pushReal(env, y);
    return nullptr;
}

// Needs no current point, unlike the operators that extend a path. When the quick way fails,
// operand errors are reported before a missing state.
PS_Item *PS_Function_moveto(PS_Environment *env)
{
    PS_GState *gs = currentState(env);
    float v[2];
    if (gs && numbersOf(env, 2, v))
        return PS_Path_Moveto(env, gs, v[0], v[1]);
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber))
        return e;
    if (!gs)
        return PS_Error(env, "undefined");
    const float y = popNumber(env), x = popNumber(env);
    return PS_Path_Moveto(env, gs, x, y);
}

// The offset is added in user space, before the CTM is applied, so rotation and scaling affect it
// as they do the current point.
PS_Item *PS_Function_rmoveto(PS_Environment *env)
{
    PS_GState *gs = currentState(env);
    float v[2];
    if (hasPoint(gs) && numbersOf(env, 2, v))
        return PS_Path_Moveto(env, gs, gs->ux + v[0], gs->uy + v[1]);
    if (PS_Item *e = needPoint(env, gs))
        return e;
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber))
        return e;
    const float dy = popNumber(env), dx = popNumber(env);
    return PS_Path_Moveto(env, gs, gs->ux + dx, gs->uy + dy);
}

// A missing current point is reported ahead of wrong or missing operands, and in both cases the
// operands stay on the stack.
PS_Item *PS_Function_lineto(PS_Environment *env)
{
    PS_GState *gs = currentState(env);
    float v[2];
    if (hasPoint(gs) && numbersOf(env, 2, v))
        return PS_Path_Lineto(env, gs, v[0], v[1]);
    if (PS_Item *e = needPoint(env, gs))
        return e;
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber))
        return e;
    const float y = popNumber(env), x = popNumber(env);
    return PS_Path_Lineto(env, gs, x, y);
}

PS_Item *PS_Function_rlineto(PS_Environment *env)
{
    PS_GState *gs = currentState(env);
    float v[2];
    if (hasPoint(gs) && numbersOf(env, 2, v))
        return PS_Path_Lineto(env, gs, gs->ux + v[0], gs->uy + v[1]);
    if (PS_Item *e = needPoint(env, gs))
        return e;
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber))
        return e;
    const float dy = popNumber(env), dx = popNumber(env);
    return PS_Path_Lineto(env, gs, gs->ux + dx, gs->uy + dy);
}

PS_Item *PS_Function_curveto(PS_Environment *env)
{
    PS_GState *gs = currentState(env);
    float v[6];
    if (hasPoint(gs) && numbersOf(env, 6, v))
        return PS_Path_Curveto(env, gs, v);
    if (PS_Item *e = needPoint(env, gs))
        return e;
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber, kNumber, kNumber, kNumber, kNumber))
        return e;
    float u[6];
    // Filled from the back, because the last coordinate written is the first to come off.
    for (int i = 5; i >= 0; --i)
        u[i] = popNumber(env);
    return PS_Path_Curveto(env, gs, u);
}

// Both ways of reading the operands fill the same array, then the offsets are made absolute and
// curveto's path step does the rest.
PS_Item *PS_Function_rcurveto(PS_Environment *env)
{
    PS_GState *gs = currentState(env);
    float u[6];
    if (!hasPoint(gs) || !numbersOf(env, 6, u)) {
        if (PS_Item *e = needPoint(env, gs))
            return e;
        if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber, kNumber, kNumber, kNumber, kNumber))
            return e;
        for (int i = 5; i >= 0; --i)
            u[i] = popNumber(env);
    }
    // All three points from the current point before the operator, not chained.
    for (int i = 0; i < 3; ++i) {
        u[2 * i] += gs->ux;
        u[2 * i + 1] += gs->uy;
    }
    return PS_Path_Curveto(env, gs, u);
}

// Takes x, y, radius and two angles in degrees. It works without a current point, starting a
// subpath if needed; with one, a line first joins it to the start of the arc.
PS_Item *PS_Function_arc(PS_Environment *env)
{
    PS_GState *gs = currentState(env);
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber, kNumber, kNumber, kNumber))
        return e;
    if (!gs)
        return PS_Error(env, "undefined");
    // A negative radius leaves the stack as it was: the check looks before popping.
    if (PS_Number_Value(PS_Get_Operand(env, 3)) < 0)
        return PS_Error(env, "rangecheck");
    // The operands come off as second angle, first angle, radius, y, x. Counted from 1 at the top,
    // the radius is operand 3, the one checked above.
    const float a2 = popNumber(env), a1 = popNumber(env), r = popNumber(env);
    const float y = popNumber(env), x = popNumber(env);
    if (!gs->path) {
        PS_Subpath *sp = PS_New_Subpath(env, &gs->path);
        if (!sp)
            return PS_Error(env, "VMerror");
        sp->width = gs->lineWidth;
        gs->currentSubpath = sp;
        gs->lastSegment = nullptr;
    }
    // With a path but no current subpath, the arc continues the last subpath of the path.
    if (!gs->currentSubpath) {
        gs->currentSubpath = gs->path;
        while (gs->currentSubpath->next)
            gs->currentSubpath = gs->currentSubpath->next;
    }
    const double r1 = double(a1) * PS_PI / 180, r2 = double(a2) * PS_PI / 180;
    // Both ends are computed in user space: the start is needed for the joining line, the end
    // becomes the current point.
    const float sx = float(x + r * std::cos(r1)), sy = float(y + r * std::sin(r1));
    const float ex = float(x + r * std::cos(r2)), ey = float(y + r * std::sin(r2));
    float Sx, Sy;
    deviceOf(gs, sx, sy, &Sx, &Sy);
    PS_Segment *local;
    // An empty subpath gets a move to the arc's start. Otherwise a joining line is added only if
    // the start differs from the current point by more than a millionth of its size plus one: at
    // 99 that is 0.0001, so rounding alone adds no tiny line.
    if (!gs->currentSubpath->segments) {
        PS_Segment *m = PS_Add_Moveto_Segment(env, &gs->currentSubpath->segments, Sx, Sy);
        if (!m)
            return PS_Error(env, "VMerror");
        gs->lastSegment = m;
    } else if (std::fabs(gs->dx0 - Sx) > (std::fabs(Sx) + 1) * 0.000001 ||
               std::fabs(gs->dy0 - Sy) > (std::fabs(Sy) + 1) * 0.000001) {
        PS_Segment *l = PS_Add_Line_Segment(env, appendPlace(gs, &local), gs->dx0, gs->dy0, Sx, Sy);
        if (!l)
            return PS_Error(env, "VMerror");
        gs->lastSegment = l;
    }
    float cx, cy;
    deviceOf(gs, x, y, &cx, &cy);
    const float *m = gs->CTM;
    // The radius times the linear part of the CTM maps the unit circle onto the arc's device-space
    // ellipse: radius 10 under a scale of 2 gives 20, 0, 0, 20. The angles stay in user-space
    // degrees, so no separate case is needed for rotated or skewed matrices.
    PS_Segment *a = PS_Add_Arc_Segment(env, appendPlace(gs, &local), Sx, Sy, cx, cy, r * m[0], r * m[1], r * m[3],
                                       r * m[4], a1, a2, 1);
    if (!a)
        return PS_Error(env, "VMerror");
    gs->lastSegment = a;
    setCurrent(gs, ex, ey);
    gs->hasCurrentPoint = 1;
    return nullptr;
}

// Runs arc and then turns the direction flag of the segment it has just added from 1 to 0. The end
// points depend on the angles alone, so the joining line and current point are right for both
// directions.
PS_Item *PS_Function_arcn(PS_Environment *env)
{
    PS_Item *e = PS_Function_arc(env);
    if (!e) {
        PS_GState *gs = currentState(env);
        if (gs && gs->lastSegment && gs->lastSegment->kind == PS_SEG_ARC)
            gs->lastSegment->arc.O = 0;
    }
    return e;
}

// Finds the circle of radius r touching the legs p0 to p1 and p1 to p2. For 0,0 then 10,0 then
// 10,10 and r = 2 the tangent points are 8,0 and 10,2, the centre is 8,2 and the angles come out
// as about 270 and 0.
int PS_Arcto_Geometry(double x0, double y0, double x1, double y1, double x2, double y2, double r,
                      PS_Arcto_Result *out)
{
    const double d1x = x1 - x0, d1y = y1 - y0, d2x = x2 - x1, d2y = y2 - y1;
    const double L1 = std::hypot(d1x, d1y), L2 = std::hypot(d2x, d2y);
    // A leg whose length is not finite is refused as well; out is untouched then.
    if (L1 == 0 || L2 == 0 || !std::isfinite(L1) || !std::isfinite(L2))
        return -1;
    // Unit normals to the left of each leg. s is 1 when p2 lies left of the first leg, else -1, so
    // s times a normal points to the side where the centre lies.
    const double n1x = -d1y / L1, n1y = d1x / L1, n2x = -d2y / L2, n2y = d2x / L2;
    const double s = n1x * (x2 - x0) + n1y * (y2 - y0) > 0 ? 1 : -1;
    // Both legs are shifted by r towards the centre, and the shifted lines meet there. Setting the
    // two expressions for the centre equal gives t * d1 - u * d2 = v; in the example v is 8, -2.
    const double vx = d1x + s * r * (n2x - n1x), vy = d1y + s * r * (n2y - n1y);
    const double D = d1x * d2y - d2x * d1y;
    if (D == 0) {
        out->t1x = out->t2x = x1;
        out->t1y = out->t2y = y1;
        out->cx = x1;
        out->cy = y1;
        out->angle1 = out->angle2 = 0;
        out->orientation = 0;
        return 1;
    }
    // Cramer's rule for that pair of equations. t and u are fractions along the first and second
    // leg, here 0.8 and 0.2 with D = 100. They are not limited to 0 to 1, so a large radius puts
    // tangent points beyond the legs.
    const double t = (d2y * vx - d2x * vy) / D, u = (d1y * vx - d1x * vy) / D;
    out->t1x = x0 + t * d1x;
    out->t1y = y0 + t * d1y;
    out->t2x = x1 + u * d2x;
    out->t2y = y1 + u * d2y;
    out->cx = out->t1x + s * r * n1x;
    out->cy = out->t1y + s * r * n1y;
    // The directions from the centre back to the tangent points, against the shifted normals;
    // negative angles are then raised by 360.
    double a1 = std::atan2(-s * n1y, -s * n1x) * 180 / PS_PI, a2 = std::atan2(-s * n2y, -s * n2x) * 180 / PS_PI;
    if (a1 < 0)
        a1 += 360;
    if (a2 < 0)
        a2 += 360;
    out->angle1 = a1;
    out->angle2 = a2;
    out->orientation = s > 0 ? 1 : 0;
    return 0;
}

PS_Item *PS_Function_arcto(PS_Environment *env)
{
    PS_GState *gs = currentState(env);
    if (PS_Item *e = needPoint(env, gs))
        return e;
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber, kNumber, kNumber, kNumber))
        return e;
    // Operands are counted from the top, 1 being the radius and 5 being x1. They are only looked
    // at here, so an error leaves them in place.
    if (PS_Number_Value(PS_Get_Operand(env, 1)) < 0)
        return PS_Error(env, "rangecheck");
    PS_Arcto_Result g;
    const float r = PS_Number_Value(PS_Get_Operand(env, 1));
    const float y2 = PS_Number_Value(PS_Get_Operand(env, 2)), x2 = PS_Number_Value(PS_Get_Operand(env, 3));
    const float y1 = PS_Number_Value(PS_Get_Operand(env, 4)), x1 = PS_Number_Value(PS_Get_Operand(env, 5));
    // The operands stay on the stack until the geometry is known to succeed.
    const int status = PS_Arcto_Geometry(gs->ux, gs->uy, x1, y1, x2, y2, r, &g);
    if (status < 0)
        return PS_Error(env, "undefinedresult");
    for (int i = 0; i < 5; ++i)
        popNumber(env);
    float T1x, T1y;
    deviceOf(gs, float(g.t1x), float(g.t1y), &T1x, &T1y);
    PS_Segment *local;
    // The line to the first tangent point is added in both cases; with parallel legs it runs to p1
    // and is all that is drawn.
    PS_Segment *l = PS_Add_Line_Segment(env, appendPlace(gs, &local), gs->dx0, gs->dy0, T1x, T1y);
    if (!l)
        return PS_Error(env, "VMerror");
    gs->lastSegment = l;
    if (status == 0) {
        float cx, cy;
        deviceOf(gs, float(g.cx), float(g.cy), &cx, &cy);
        const float *m = gs->CTM;
        PS_Segment *a = PS_Add_Arc_Segment(env, appendPlace(gs, &local), T1x, T1y, cx, cy, r * m[0], r * m[1],
                                           r * m[3], r * m[4], float(g.angle1), float(g.angle2), g.orientation);
        if (!a)
            return PS_Error(env, "VMerror");
        gs->lastSegment = a;
    }
    // The current point moves to the second tangent point, which is p1 for parallel legs. The two
    // tangent points are then left on the stack as the operator's results.
    setCurrent(gs, float(g.t2x), float(g.t2y));
    pushReal(env, float(g.t1x));
    pushReal(env, float(g.t1y));
    pushReal(env, float(g.t2x));
    pushReal(env, float(g.t2y));
    return nullptr;
}

// With no subpath or no segment in it there is nothing to close, and that is not an error.
PS_Item *PS_Function_closepath(PS_Environment *env)
{
    PS_GState *gs = currentState(env);
    if (!gs || !gs->currentSubpath || !gs->lastSegment || !gs->currentSubpath->segments)
        return nullptr;
    // The first segment's start is the subpath's starting point, already in device space; the
    // user-space point is got back from it through the inverse matrix.
    const float fx = gs->currentSubpath->segments->x, fy = gs->currentSubpath->segments->y;
    PS_Segment *local;
    PS_Segment *c = PS_Add_Closepath_Segment(env, appendPlace(gs, &local), gs->dx0, gs->dy0, fx, fy);
    if (!c)
        return nullptr;
    gs->lastSegment = c;
    gs->dx0 = fx;
    gs->dy0 = fy;
    float ux = fx, uy = fy;
    PS_MTH_Transform_Point(&ux, &uy, gs->inverseCTM);
    gs->ux = ux;
    gs->uy = uy;
    // A new subpath begins at the closing point, so that a line drawn next starts there and does
    // not extend the closed figure. currentSubpath is not null here, so the call links behind it
    // and leaves the pointer itself for the next line to move.
    PS_Subpath *sp = PS_New_Subpath(env, &gs->currentSubpath);
    if (!sp)
        return nullptr;
    gs->currentSubpath = sp;
    gs->lastSegment = nullptr;
    PS_Segment *m = PS_Add_Moveto_Segment(env, &sp->segments, fx, fy);
    gs->lastSegment = m;
    // Without its moveto the new subpath holds no current point.
    if (!m)
        gs->hasCurrentPoint = 0;
    return nullptr;
}
