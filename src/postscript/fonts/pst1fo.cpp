/*
 * Interprets Type 1 charstrings. T1FO decrypts the bytes, pushes numbers onto the charstring stack
 * and sends each command to its PS_Function, which checks its arguments, pops them and extends the
 * path of the current graphics state. hsbw or sbw sets the starting point that the relative moves
 * count from, and endchar fills the outline. callsubr and seac enter T1FO again, and callothersubr
 * can do so through PostScript code, so the nesting and work counters are shared by all runs of a
 * glyph. The flex points are shared state too, gathered over several calls before they become
 * curves.
 */
#include "pst1fo.h"

#include "psdict.h"
#include "pserror.h"
#include "psexec.h"
#include "psfile.h"
#include "psmatrix.h"
#include "psopshared.h"
#include "pspath.h"
#include "psstdencoding.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// The device points of the flex under way. Slot 0 is its start, and count is the slot the next
// point goes to. OtherSubr 1 starts the table, 2 adds points and 0 turns them into two curves.
PS_Flex_Table PS_Flex_Points;

namespace {

constexpr int kInt = PS_TYPE_INTEGER;
constexpr int kNum = PS_TYPE_INTEGER | PS_TYPE_REAL;

// Nesting of the interpreter: subroutine calls, an accented glyph under way, and every T1FO
// run, which a PostScript OtherSubrs procedure or BuildChar can enter again through show.
int32_t subrDepth = 0;
// True while the base or accent of a composed glyph runs; seac refuses to start in that time.
bool inSeac = false;
int32_t runDepth = 0;
// A run at this depth is refused by T1FO. It bounds every kind of nesting, while
// PS_T1_MAX_SUBR_DEPTH bounds callsubr alone.
constexpr int32_t kMaxRunDepth = 24;
// Bytes interpreted for one glyph, its Subrs and accents included: Subrs that call each other
// several times each would otherwise multiply the work by the nesting depth's power.
int64_t glyphWork = 0;

// Gives null when the item isn't a stack; the push helpers then act as if the stack were full.
PS_Stack *t1Stack(PS_Environment *env)
{
    PS_Item *s = env ? env->charstringStack : nullptr;
    return s && s->type == PS_TYPE_STACK ? s->value.stack : nullptr;
}

// A number pushed onto a full argument stack is dropped (before an item is made for it).
void pushT1(PS_Environment *env, PS_Item *item)
{
    PS_Stack *s = t1Stack(env);
    if (!s || s->top >= s->capacity) {
        PS_Release_Item(env, &item);
        return;
    }
    PS_Push_T1(env, item);
}

void pushT1Integer(PS_Environment *env, int32_t v)
{
    PS_Stack *s = t1Stack(env);
    if (!s || s->top >= s->capacity)
        return;
    PS_Push_T1(env, PS_Create_Integer_Item(env, v));
}

float popT1(PS_Environment *env)
{
    PS_Item *item = PS_Pop_T1(env);
    const float v = PS_Number_Value(item);
    PS_Release_Item(env, &item);
    return v;
}

// An integer item is read directly; a real is cut toward zero.
int32_t popT1Integer(PS_Environment *env)
{
    PS_Item *item = PS_Pop_T1(env);
    const int32_t v = item && item->type == PS_TYPE_INTEGER ? item->value.integer : int32_t(PS_Number_Value(item));
    PS_Release_Item(env, &item);
    return v;
}

// The masks run from the top of the stack down, so the first one belongs to the last argument of
// the command. Nothing is popped.
template <typename... M> PS_Item *checkT1(PS_Environment *env, M... masks)
{
    const int m[] = {int(masks)...};
    return PS_Check_T1_Args(env, m, int32_t(sizeof...(M)));
}

// The command's result, with the argument stack emptied as every clearing command does.
PS_Item *cleared(PS_Environment *env, PS_Item *e)
{
    PS_Clear_T1(env);
    return e;
}

void toDevice(const PS_GState *gs, float x, float y, float *dx, float *dy)
{
    *dx = x;
    *dy = y;
    PS_MTH_Transform_Point(dx, dy, gs->CTM);
}

// A null result also means that gs isn't null, which the drawing commands rely on when they use it
// next.
PS_Item *needPoint(PS_Environment *env, PS_GState *gs)
{
    return gs && gs->hasCurrentPoint ? nullptr : PS_Error(env, "nocurrentpoint");
}

// A line or curve before any move of the path starts a subpath at the current point, as
// FreeType does: the segment then has a subpath to belong to.
PS_Item *ensureSubpath(PS_Environment *env, PS_GState *gs)
{
    if (gs->currentSubpath && gs->lastSegment)
        return nullptr;
    return PS_Path_Moveto(env, gs, gs->ux, gs->uy);
}

PS_Item *lineTo(PS_Environment *env, PS_GState *gs, float x, float y)
{
    if (PS_Item *e = ensureSubpath(env, gs))
        return e;
    return PS_Path_Lineto(env, gs, x, y);
}

// u holds three user-space points as x and y pairs: the two control points and the end.
PS_Item *curveTo(PS_Environment *env, PS_GState *gs, const float *u)
{
    if (PS_Item *e = ensureSubpath(env, gs))
        return e;
    return PS_Path_Curveto(env, gs, u);
}

// Keeps the user-space and device positions in step. It opens no subpath; a drawing command that
// follows without a move gets one from ensureSubpath.
void setPoint(PS_GState *gs, float x, float y)
{
    gs->ux = x;
    gs->uy = y;
    toDevice(gs, x, y, &gs->dx0, &gs->dy0);
    gs->hasCurrentPoint = 1;
}

// Private's array under key in the current font: "undefined" without one, "typecheck" (the
// value on the operand stack) when it is no array.
PS_Item *privateArray(PS_Environment *env, const char *key, PS_Item **array)
{
    *array = nullptr;
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *font = gs ? gs->currentFont : nullptr;
    if (!font || font->type != PS_TYPE_DICT)
        return PS_Error(env, "undefined");
    PS_Item *priv = PS_Dict_Get(font, PS_String("Private"));
    if (!priv || priv->type != PS_TYPE_DICT) {
        PS_Release_Item(env, &priv);
        return PS_Error(env, "undefined");
    }
    PS_Item *a = PS_Dict_Get(priv, PS_String(key));
    PS_Release_Item(env, &priv);
    if (!a)
        return PS_Error(env, "undefined");
    if (a->type != PS_TYPE_ARRAY) {
        // The value goes to the operand stack for the error, so it isn't released here.
        PS_Push_Back(env, a);
        return PS_Error(env, "typecheck");
    }
    *array = a;
    return nullptr;
}

// Takes the current subpath out of the path; its predecessor, when there is one, becomes the
// current subpath with its own last segment.
void dropCurrentSubpath(PS_Environment *env, PS_GState *gs)
{
    PS_Subpath *sp = gs->currentSubpath;
    if (!sp)
        return;
    PS_Subpath *before = nullptr;
    int64_t walked = 0;
    // The list is linked forwards only, so the predecessor has to be found from the head.
    for (PS_Subpath *p = gs->path; p && p != sp; p = p->next, ++walked)
        before = p;
    // The walk is the glyph's work too: flex points after many moves would otherwise walk the
    // whole path each.
    glyphWork += walked;
    PS_Charge_Work(env, walked);
    if (!before && gs->path != sp)
        return; // not in the path: nothing to take out
    if (before)
        before->next = sp->next;
    else
        gs->path = sp->next;
    // The subpath is cut from its successors before it is freed, since those stay in the path.
    sp->next = nullptr;
    PS_Free_Segment_List(env, &sp->segments);
    PS_Free_Subpath(env, &sp);
    gs->currentSubpath = before;
    gs->lastSegment = nullptr;
    if (before)
        for (PS_Segment *s = before->segments; s; s = s->next)
            gs->lastSegment = s;
}

// Draws the flex as two curves: slots 0, 2, 3, 4 and slots 4, 5, 6, 7, joined at slot 4. Slot 1,
// the flex reference point, isn't part of the outline. The points are already in device space and
// are used as they are.
PS_Item *flexEnd(PS_Environment *env, PS_GState *gs)
{
    PS_Flex_Table &f = PS_Flex_Points;
    if (!gs->currentSubpath || !gs->lastSegment) {
        // A flex that opens the path starts its subpath at its first point.
        PS_Subpath *local = gs->currentSubpath;
        PS_Subpath *sp = PS_New_Subpath(env, local ? &local : &gs->path);
        if (!sp)
            return PS_Error(env, "VMerror");
        sp->width = gs->lineWidth;
        gs->currentSubpath = sp;
        gs->lastSegment = PS_Add_Moveto_Segment(env, &sp->segments, f.x[0], f.y[0]);
        if (!gs->lastSegment)
            return PS_Error(env, "VMerror");
    }
    // The segment functions take the address of a pointer. A local copy is passed, so
    // gs->lastSegment changes only by the assignment below.
    PS_Segment *local = gs->lastSegment;
    PS_Segment *a = PS_Add_Curve_Segment(env, &local, f.x[0], f.y[0], f.x[2], f.y[2], f.x[3], f.y[3], f.x[4], f.y[4]);
    if (!a)
        return PS_Error(env, "VMerror");
    local = a;
    PS_Segment *b = PS_Add_Curve_Segment(env, &local, f.x[4], f.y[4], f.x[5], f.y[5], f.x[6], f.y[6], f.x[7], f.y[7]);
    // If the second curve fails, the first is already in the path, so it becomes the last segment.
    gs->lastSegment = b ? b : a;
    f.count = 0;
    // y goes first so that x is on top. The two pops that follow in the charstring then move x and
    // y in that order to the argument stack, where setcurrentpoint expects y on top.
    PS_Push_Operand(env, PS_Create_Real_Item(env, gs->uy));
    PS_Push_Operand(env, PS_Create_Real_Item(env, gs->ux));
    return b ? nullptr : PS_Error(env, "VMerror");
}

// The charstring bytes of a string item, decrypted with the charstring key; four zero bytes
// beyond the end stand for what a number read past the end finds.
bool decrypted(const PS_Item *item, std::vector<uint8_t> &plain)
{
    if (!item || item->type != PS_TYPE_STRING || !item->value.string || !item->value.string->body)
        return false;
    const PS_String_Interval *iv = item->value.string;
    const PS_String &body = iv->body->text;
    // A string item is a window into a shared body with a 1-based start. The sum is taken in 64
    // bits so that a large start and length can't overflow before the bounds test.
    const int64_t first = int64_t(iv->start) - 1;
    if (iv->length <= 0 || first < 0 || first + iv->length > body.length() || !body.data())
        return false;
    const uint8_t *c = reinterpret_cast<const uint8_t *>(body.data()) + first;
    plain.resize(size_t(iv->length) + 4);
    uint16_t r = 4330;
    for (int32_t i = 0; i < iv->length + 4; ++i) {
        const uint8_t b = i < iv->length ? c[i] : 0;
        // Each byte is combined with the high byte of the key, and the key moves on by the
        // encrypted byte, not the plain one. With the key at 4330 the high byte is 16, so a first
        // byte of 16 decrypts to 0 and the key becomes 48945.
        plain[size_t(i)] = uint8_t(b ^ (r >> 8));
        r = uint16_t((b + r) * 52845u + 22719u);
    }
    return true;
}

} // namespace

PS_Item *PS_Check_T1(PS_Environment *env, int32_t n)
{
    return PS_Stack_Height(env->charstringStack) >= n ? nullptr : PS_Error(env, "stackunderflow");
}

// The height is checked first, so each depth read afterwards exists. masks[0] describes the top of
// the stack.
PS_Item *PS_Check_T1_Args(PS_Environment *env, const int *masks, int32_t n)
{
    if (PS_Item *e = PS_Check_T1(env, n))
        return e;
    for (int32_t d = 1; d <= n; ++d)
        if (PS_Item *e = PS_Check_Type(env, PS_Get_T1(env, d), masks[d - 1]))
            return e;
    return nullptr;
}

// All three entries or none: if one is missing, those already found are released and the font is
// invalid. On success the caller releases them.
PS_Item *PS_Get_Type1_Entries(PS_Environment *env, PS_Item *font, PS_Item **matrix, PS_Item **charStrings,
                              PS_Item **encoding)
{
    const bool dict = font && font->type == PS_TYPE_DICT;
    *matrix = dict ? PS_Dict_Get(font, PS_String("FontMatrix")) : nullptr;
    *charStrings = dict ? PS_Dict_Get(font, PS_String("CharStrings")) : nullptr;
    *encoding = dict ? PS_Dict_Get(font, PS_String("Encoding")) : nullptr;
    if (*matrix && *charStrings && *encoding)
        return nullptr;
    PS_Release_Item(env, matrix);
    PS_Release_Item(env, charStrings);
    PS_Release_Item(env, encoding);
    return PS_Error(env, "invalidfont");
}

// Works as the Type 1 lookup does: both entries must be there, and on success the caller releases
// them.
PS_Item *PS_Get_Type3_Entries(PS_Environment *env, PS_Item *font, PS_Item **buildChar, PS_Item **encoding)
{
    const bool dict = font && font->type == PS_TYPE_DICT;
    *buildChar = dict ? PS_Dict_Get(font, PS_String("BuildChar")) : nullptr;
    *encoding = dict ? PS_Dict_Get(font, PS_String("Encoding")) : nullptr;
    if (*buildChar && *encoding)
        return nullptr;
    PS_Release_Item(env, buildChar);
    PS_Release_Item(env, encoding);
    return PS_Error(env, "invalidfont");
}

PS_Item *PS_Get_FontType(PS_Environment *env, PS_Item *font, PS_Item **fontType)
{
    *fontType = font && font->type == PS_TYPE_DICT ? PS_Dict_Get(font, PS_String("FontType")) : nullptr;
    return *fontType ? nullptr : PS_Error(env, "invalidfont");
}

// Stem hints don't change the outline here, so the arguments are only checked. The check is an
// argument of cleared and therefore runs before the stack is emptied.
PS_Item *PS_Function_hstem(PS_Environment *env)
{
    return cleared(env, checkT1(env, kNum, kNum));
}

PS_Item *PS_Function_vstem(PS_Environment *env)
{
    return cleared(env, checkT1(env, kNum, kNum));
}

PS_Item *PS_Function_vstem3(PS_Environment *env)
{
    return cleared(env, checkT1(env, kNum, kNum, kNum, kNum, kNum, kNum));
}

PS_Item *PS_Function_hstem3(PS_Environment *env)
{
    return cleared(env, checkT1(env, kNum, kNum, kNum, kNum, kNum, kNum));
}

PS_Item *PS_Function_dotsection(PS_Environment *env)
{
    return cleared(env, nullptr);
}

// Like the other path commands, it tests the current point, then the arguments, and only then
// pops. The stack is emptied on success and on error alike, so a failed command leaves nothing for
// the next one.
PS_Item *PS_Function_vmoveto(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *e = needPoint(env, gs);
    if (!e)
        e = checkT1(env, kNum);
    if (!e) {
        const float dy = popT1(env);
        e = PS_Path_Moveto(env, gs, gs->ux, gs->uy + dy);
    }
    return cleared(env, e);
}

PS_Item *PS_Function_hmoveto(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *e = needPoint(env, gs);
    if (!e)
        e = checkT1(env, kNum);
    if (!e) {
        const float dx = popT1(env);
        e = PS_Path_Moveto(env, gs, gs->ux + dx, gs->uy);
    }
    return cleared(env, e);
}

PS_Item *PS_Function_T1_rmoveto(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *e = needPoint(env, gs);
    if (!e)
        e = checkT1(env, kNum, kNum);
    if (!e) {
        // The last argument is on top, so dy must be popped before dx. The declarators are
        // evaluated from left to right, which makes their order part of the logic.
        const float dy = popT1(env), dx = popT1(env);
        e = PS_Path_Moveto(env, gs, gs->ux + dx, gs->uy + dy);
    }
    return cleared(env, e);
}

PS_Item *PS_Function_T1_rlineto(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *e = needPoint(env, gs);
    if (!e)
        e = checkT1(env, kNum, kNum);
    if (!e) {
        const float dy = popT1(env), dx = popT1(env);
        e = lineTo(env, gs, gs->ux + dx, gs->uy + dy);
    }
    return cleared(env, e);
}

PS_Item *PS_Function_hlineto(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *e = needPoint(env, gs);
    if (!e)
        e = checkT1(env, kNum);
    if (!e) {
        const float dx = popT1(env);
        e = lineTo(env, gs, gs->ux + dx, gs->uy);
    }
    return cleared(env, e);
}

PS_Item *PS_Function_vlineto(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *e = needPoint(env, gs);
    if (!e)
        e = checkT1(env, kNum);
    if (!e) {
        const float dy = popT1(env);
        e = lineTo(env, gs, gs->ux, gs->uy + dy);
    }
    return cleared(env, e);
}

PS_Item *PS_Function_rrcurveto(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *e = needPoint(env, gs);
    if (!e)
        e = checkT1(env, kNum, kNum, kNum, kNum, kNum, kNum);
    if (!e) {
        float d[6];
        for (int i = 5; i >= 0; --i)
            d[i] = popT1(env);
        // Each point is relative to the one before it: from (100, 0) the arguments 10 20 30 40 50
        // 60 give (110, 20), (140, 60) and (190, 120).
        const float x1 = gs->ux + d[0], y1 = gs->uy + d[1];
        const float x2 = x1 + d[2], y2 = y1 + d[3];
        const float u[6] = {x1, y1, x2, y2, x2 + d[4], y2 + d[5]};
        e = curveTo(env, gs, u);
    }
    return cleared(env, e);
}

// The curve leaves vertically and arrives horizontally, so two of the six deltas are zero and
// aren't given. From (0, 0) the arguments 10 20 30 40 give (0, 10), (20, 40) and (60, 40).
PS_Item *PS_Function_vhcurveto(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *e = needPoint(env, gs);
    if (!e)
        e = checkT1(env, kNum, kNum, kNum, kNum);
    if (!e) {
        const float dx3 = popT1(env), dy2 = popT1(env), dx2 = popT1(env), dy1 = popT1(env);
        const float x = gs->ux, y = gs->uy;
        const float u[6] = {x, y + dy1, x + dx2, y + dy1 + dy2, x + dx2 + dx3, y + dy1 + dy2};
        e = curveTo(env, gs, u);
    }
    return cleared(env, e);
}

// The mirror case, leaving horizontally and arriving vertically: from (0, 0) the arguments 10 20
// 30 40 give (10, 0), (30, 30) and (30, 70).
PS_Item *PS_Function_hvcurveto(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *e = needPoint(env, gs);
    if (!e)
        e = checkT1(env, kNum, kNum, kNum, kNum);
    if (!e) {
        const float dy3 = popT1(env), dy2 = popT1(env), dx2 = popT1(env), dx1 = popT1(env);
        const float x = gs->ux, y = gs->uy;
        const float u[6] = {x + dx1, y, x + dx1 + dx2, y + dy2, x + dx1 + dx2, y + dy2 + dy3};
        e = curveTo(env, gs, u);
    }
    return cleared(env, e);
}

// Adds a closing segment from the current device point to the first point of the subpath. ux and
// uy aren't changed here, so the next relative move counts from the last point drawn, as Type 1
// requires. Without an open subpath it does nothing and raises no error.
PS_Item *PS_Function_T1_closepath(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (gs && gs->currentSubpath && gs->lastSegment && gs->currentSubpath->segments) {
        const PS_Segment *first = gs->currentSubpath->segments;
        PS_Segment *local = gs->lastSegment;
        if (PS_Segment *c = PS_Add_Closepath_Segment(env, &local, gs->dx0, gs->dy0, first->x, first->y))
            gs->lastSegment = c;
    }
    return cleared(env, nullptr);
}

PS_Item *PS_Function_hsbw(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    // Fonts give widths as quotients (8125 9 div hsbw): any number serves, and the width is
    // rounded to whole units as FreeType and ghostscript round it.
    PS_Item *e = checkT1(env, kNum, kNum);
    if (!e && !gs)
        e = PS_Error(env, "undefined");
    if (!e) {
        // The width is on top, above the side bearing. The glyph then starts at the side bearing
        // on the baseline.
        const float wx = popT1(env), sbx = popT1(env);
        gs->sideBearingX = sbx;
        gs->advanceWidth = std::round(wx);
        setPoint(gs, sbx, 0);
    }
    return cleared(env, e);
}

PS_Item *PS_Function_sbw(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *e = checkT1(env, kNum, kNum, kNum, kNum);
    if (!e && !gs)
        e = PS_Error(env, "undefined");
    if (!e) {
        // The vertical width is on top; it is taken off and not kept.
        popT1(env);
        const float wx = popT1(env), sby = popT1(env), sbx = popT1(env);
        // The width is recorded as hsbw records it, so that show advances by it.
        gs->sideBearingX = sbx;
        gs->advanceWidth = std::round(wx);
        setPoint(gs, sbx, sby);
    }
    return cleared(env, e);
}

PS_Item *PS_Function_T1_endchar(PS_Environment *env)
{
    // The operator is looked up in systemdict itself, so a fill that the program defines in
    // another dictionary isn't used for glyphs. If the entry isn't an operator, the outline stays
    // unpainted.
    PS_Item *fill = PS_Dict_Get(env->systemdict, PS_String("fill"));
    PS_Item *e = fill && fill->type == PS_TYPE_OpCode ? PS_Execute_Operator(env, fill) : nullptr;
    PS_Release_Item(env, &fill);
    return cleared(env, e);
}

// The argument stack isn't cleared, because the quotient is an argument of a later command, as in
// 8125 9 div hsbw.
PS_Item *PS_Function_T1_div(PS_Environment *env)
{
    if (PS_Item *e = checkT1(env, kNum, kNum))
        return e;
    // The divisor is tested in place, so both numbers are still on the stack when the error is
    // raised.
    if (PS_Number_Value(PS_Get_T1(env, 1)) == 0)
        return PS_Error(env, "undefinedresult");
    const float b = popT1(env), a = popT1(env);
    pushT1(env, PS_Create_Real_Item(env, a / b));
    return nullptr;
}

// Moves the top of the PostScript operand stack to the argument stack. This is how a charstring
// fetches the results of an OtherSubr, such as the end point of a flex.
PS_Item *PS_Function_T1_pop(PS_Environment *env)
{
    PS_Item *top = PS_Pop_Operand(env);
    if (!top) {
        std::printf("POP ????\n");
        return PS_Error(env, "stackunderflow");
    }
    // A full argument stack drops it.
    PS_Stack *s = t1Stack(env);
    if (s && s->top < s->capacity)
        PS_Push_T1(env, top);
    PS_Release_Item(env, &top);
    return nullptr;
}

// Takes absolute coordinates, not deltas, and draws nothing. After a flex it confirms the end
// point without opening a subpath.
PS_Item *PS_Function_setcurrentpoint(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (PS_Item *e = checkT1(env, kNum, kNum))
        return e;
    const float y = popT1(env), x = popT1(env);
    if (gs)
        setPoint(gs, x, y);
    return nullptr;
}

// Runs an entry of Subrs as a nested charstring. Arguments below the subroutine number stay on the
// stack for it. An error inside the subroutine is dealt with by the nested run and doesn't come
// back from here.
PS_Item *PS_Function_callsubr(PS_Environment *env)
{
    PS_Item *subrs = nullptr;
    if (PS_Item *e = privateArray(env, "Subrs", &subrs))
        return e;
    PS_Item *e = checkT1(env, kInt);
    if (!e && subrDepth >= PS_T1_MAX_SUBR_DEPTH)
        e = PS_Error(env, "limitcheck");
    if (e) {
        PS_Release_Item(env, &subrs);
        return e;
    }
    PS_Item *number = PS_Pop_T1(env);
    const int32_t n = number->value.integer;
    if (n < 0 || n >= PS_Array_Length(subrs)) {
        // The array and the number are left on the operand stack with the error; neither is
        // released here.
        PS_Push_Back(env, subrs);
        PS_Push_Back(env, number);
        return PS_Error(env, "rangecheck");
    }
    PS_Release_Item(env, &number);
    // Subroutine numbers start at 0 and array positions at 1.
    PS_Item *subr = PS_Array_Element(subrs, n + 1);
    // Keeps the subroutine alive while it runs, even if a procedure it calls alters the array.
    PS_Ref_Item(subr);
    ++subrDepth;
    PS_Item *ignored = nullptr;
    T1FO(env, subr, &ignored);
    --subrDepth;
    PS_Release_Item(env, &subr);
    PS_Release_Item(env, &subrs);
    return nullptr;
}

// The top argument is the OtherSubr number, below it the argument count, then the arguments.
// Numbers 0 to 2 are the flex routines and are handled here without running the font's own
// procedures; the others run as PostScript.
PS_Item *PS_Function_callothersubr(PS_Environment *env)
{
    PS_Item *others = nullptr;
    if (PS_Item *e = privateArray(env, "OtherSubrs", &others))
        return e;
    PS_Item *e = checkT1(env, kInt);
    if (!e)
        e = PS_Check_T1(env, 2);
    if (!e)
        e = PS_Check_Type(env, PS_Get_T1(env, 2), kInt);
    if (e) {
        PS_Release_Item(env, &others);
        return e;
    }
    PS_Item *which = PS_Pop_T1(env);
    PS_Item *count = PS_Pop_T1(env);
    const int32_t k = which->value.integer, n = count->value.integer;
    if (k < 0 || k >= PS_Array_Length(others)) {
        PS_Push_Back(env, others);
        PS_Push_Back(env, which);
        PS_Push_Back(env, count);
        return PS_Error(env, "rangecheck");
    }
    PS_Release_Item(env, &which);
    PS_Release_Item(env, &count);
    PS_GState *gs = PS_Current_GState(env);
    PS_Flex_Table &f = PS_Flex_Points;
    if (k == 1 && gs) {
        f.x[0] = gs->dx0;
        f.y[0] = gs->dy0;
        f.count = 1;
    } else if (k == 2 && gs) {
        // Each flex point is reached with a relative move, which opened a subpath of its own. It
        // is removed so that the move leaves no trace in the outline; the device point just
        // reached is still in gs.
        dropCurrentSubpath(env, gs);
        // The seven points after the start fill slots 1 to 7. The count stops at 7, so a surplus
        // point overwrites the last slot instead of running past the table.
        const int32_t at = f.count < 0 ? 0 : f.count > 7 ? 7 : f.count;
        f.x[at] = gs->dx0;
        f.y[at] = gs->dy0;
        if (f.count <= 6)
            f.count = f.count < 0 ? 1 : f.count + 1;
    } else if (k == 0 && gs) {
        e = flexEnd(env, gs);
    } else {
        // The arguments move one at a time, which reverses them: the last argument ends up deepest
        // on the operand stack. A count larger than the stack stops when the stack is empty.
        for (int32_t i = 0; i < n && PS_Stack_Height(env->charstringStack) > 0; ++i) {
            PS_Item *arg = PS_Pop_T1(env);
            PS_Push_Back(env, arg);
        }
        PS_Item *proc = PS_Array_Element(others, k + 1);
        PS_Item *font = gs ? gs->currentFont : nullptr;
        if (proc && font && !PS_Exec_Full(env)) {
            const int32_t dicts = PS_Stack_Height(env->dictStack);
            // The font goes on top of systemdict, so the procedure finds the font's entries first.
            PS_Push_Dict(env, env->systemdict);
            PS_Push_Dict(env, font);
            PS_Push_Exec(env, proc);
            PS_Run_Exec(env);
            // Only the dictionaries pushed here come off, however the procedure left the stack.
            while (PS_Stack_Height(env->dictStack) > dicts) {
                PS_Item *d = PS_Pop_Dict(env);
                PS_Release_Item(env, &d);
            }
        }
    }
    PS_Release_Item(env, &others);
    return e;
}

// Composes an accented glyph from two others of the font, running the base first and then the
// accent with a shifted CTM.
PS_Item *PS_Function_seac(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *e = checkT1(env, kInt, kInt, kInt, kInt, kInt);
    // An accent inside an accented glyph would compose without end.
    if (!e && (inSeac || !gs))
        e = PS_Error(env, "invalidfont");
    PS_Item *matrix = nullptr, *charStrings = nullptr, *encoding = nullptr;
    if (!e)
        e = PS_Get_Type1_Entries(env, gs->currentFont, &matrix, &charStrings, &encoding);
    if (e)
        return cleared(env, e);
    // The font's own Encoding only has to exist. The two character codes always refer to the
    // standard encoding.
    PS_Release_Item(env, &encoding);
    PS_Item *standard = nullptr;
    if (!PS_Function_StandardEncoding(env))
        standard = PS_Pop_Operand(env);
    // The arguments come off in reverse: accent code, base code, ady, adx and the accent's side
    // bearing.
    const int32_t achar = popT1Integer(env), bchar = popT1Integer(env);
    const int32_t ady = popT1Integer(env), adx = popT1Integer(env), asb = popT1Integer(env);
    // The accent goes where FreeType and ghostscript put it: adx + sbx - asb.
    const float dx = float(adx) + gs->sideBearingX - float(asb);
    PS_Item *base = nullptr, *accent = nullptr;
    if (achar < 0 || achar > 255 || bchar < 0 || bchar > 255) {
        e = PS_Error(env, "rangecheck");
    } else {
        const PS_Item *bn = PS_Array_Element(standard, bchar + 1), *an = PS_Array_Element(standard, achar + 1);
        base = bn && bn->type == PS_TYPE_NAME ? PS_Dict_Get(charStrings, *bn->value.name) : nullptr;
        accent = an && an->type == PS_TYPE_NAME ? PS_Dict_Get(charStrings, *an->value.name) : nullptr;
        if (!base)
            e = PS_Error(env, "undefined");
    }
    inSeac = true;
    PS_Item *ignored = nullptr;
    if (!e) {
        // The base is painted even when the accent is missing; the error is raised after it.
        T1FO(env, base, &ignored);
        if (!accent)
            e = PS_Error(env, "undefined");
    }
    if (!e) {
        float ctm[9], inverse[9], shift[9];
        std::memcpy(ctm, gs->CTM, sizeof ctm);
        std::memcpy(inverse, gs->inverseCTM, sizeof inverse);
        // Taken after the base has run, so the composed glyph keeps the width that the base left,
        // not the accent's.
        const float sbx = gs->sideBearingX, width = gs->advanceWidth;
        PS_MTH_Identity3(shift);
        shift[2] = dx;
        shift[5] = float(ady);
        // The shift is the right-hand factor, so it acts in glyph units before the font matrix
        // scales it.
        PS_MTH_Mult_Matrix3(ctm, shift, gs->CTM);
        PS_MTH_Invert3(gs->CTM, gs->inverseCTM);
        T1FO(env, accent, &ignored);
        // The accent's own state may have changed; the caller's comes back.
        if ((gs = PS_Current_GState(env))) {
            std::memcpy(gs->CTM, ctm, sizeof ctm);
            std::memcpy(gs->inverseCTM, inverse, sizeof inverse);
            gs->sideBearingX = sbx;
            gs->advanceWidth = width;
        }
    }
    // Cleared on the error paths too; otherwise every later accented glyph would be refused.
    inSeac = false;
    PS_Release_Item(env, &base);
    PS_Release_Item(env, &accent);
    PS_Release_Item(env, &standard);
    PS_Release_Item(env, &charStrings);
    PS_Release_Item(env, &matrix);
    return cleared(env, e);
}

PS_Item *PS_Function_eexec(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_FILE))
        return e;
    PS_Item *file = PS_Pop_Operand(env);
    // The operator only checks and pops the file; PS_Start_Eexec does the work on it.
    PS_Start_Eexec(env, file);
    PS_Release_Item(env, &file);
    return nullptr;
}

// Runs one charstring, at the top level or nested. Command errors are printed and interpretation
// goes on with the next byte; error receives null and nothing else, so callers can't learn of a
// failure from it.
void T1FO(PS_Environment *env, PS_Item *charstring, PS_Item **error)
{
    if (error)
        *error = nullptr;
    if (!env)
        return;
    std::vector<uint8_t> plain;
    // A run nested too deeply, or an item that isn't a usable string, draws nothing but still
    // empties the argument stack.
    if (runDepth >= kMaxRunDepth || !decrypted(charstring, plain)) {
        PS_Clear_T1(env);
        return;
    }
    // The item stays alive while it runs, whatever an OtherSubrs procedure does to the font.
    PS_Ref_Item(charstring);
    // Only the outermost run resets the count, so subroutines and accents draw on the same
    // allowance.
    if (runDepth == 0)
        glyphWork = 0;
    ++runDepth;
    const int32_t length = int32_t(plain.size()) - 4;
    PS_Item *pending = nullptr;
    int32_t pendingHeight = 0;
    uint8_t command = 0, second = 0;
    // The first four decrypted bytes are random padding of the Type 1 format and are skipped. The
    // work grows by one for each number or command.
    for (int32_t i = 4; i < length && glyphWork < PS_T1_MAX_GLYPH_WORK; ++glyphWork) {
        // An error is reported one step late, at the start of the next pass, where the command
        // bytes are still those of the command that failed.
        if (pending) {
            std::printf(">>> Decryption-Formel ---> %c %c\n", char(command), char(second));
            PS_Release_Item(env, &pending);
            // A command that left operands behind for its report gives its top one back; one
            // that pushed nothing takes nothing of the program's operands.
            if (PS_Stack_Height(env->operandStack) > pendingHeight)
                PS_Drop_Operand(env);
        }
        const uint8_t v = plain[size_t(i++)];
        if (v >= 32) {
            int32_t number;
            if (v <= 246) {
                // One byte covers -107 to 107, so 139 stands for 0.
                number = int32_t(v) - 139;
            } else if (v <= 250) {
                second = plain[size_t(i++)];
                // Two bytes cover 108 to 1131: 248 followed by 10 is 256 + 10 + 108 = 374.
                number = (int32_t(v) - 247) * 256 + second + 108;
            } else if (v <= 254) {
                second = plain[size_t(i++)];
                // The negative twin covers -108 to -1131: 252 followed by 10 is -256 - 10 - 108 =
                // -374.
                number = -(int32_t(v) - 251) * 256 - second - 108;
            } else {
                // A byte of 255 introduces a 32-bit number, high byte first, in two's complement.
                // If it is the last byte of the string, the four extra bytes in the buffer keep
                // these reads inside it.
                const uint32_t u = uint32_t(plain[size_t(i)]) << 24 | uint32_t(plain[size_t(i + 1)]) << 16 |
                                   uint32_t(plain[size_t(i + 2)]) << 8 | plain[size_t(i + 3)];
                i += 4;
                number = int32_t(u);
            }
            pushT1Integer(env, number);
            continue;
        }
        command = v;
        // The height before the command shows afterwards whether the command left operands behind
        // with its error.
        pendingHeight = PS_Stack_Height(env->operandStack);
        PS_Item *e = nullptr;
        switch (v) {
        case 1: e = PS_Function_hstem(env); break;
        case 3: e = PS_Function_vstem(env); break;
        case 4: e = PS_Function_vmoveto(env); break;
        case 5: e = PS_Function_T1_rlineto(env); break;
        case 6: e = PS_Function_hlineto(env); break;
        case 7: e = PS_Function_vlineto(env); break;
        case 8: e = PS_Function_rrcurveto(env); break;
        case 9: e = PS_Function_T1_closepath(env); break;
        case 10: e = PS_Function_callsubr(env); break;
        case 11: break;
        case 13: e = PS_Function_hsbw(env); break;
        case 14: e = PS_Function_T1_endchar(env); break;
        case 15: PS_Clear_T1(env); break;
        case 21: e = PS_Function_T1_rmoveto(env); break;
        case 22: e = PS_Function_hmoveto(env); break;
        case 30: e = PS_Function_vhcurveto(env); break;
        case 31: e = PS_Function_hvcurveto(env); break;
        case 12: {
            // An escape at the very end of the string takes its second byte from the extra bytes
            // of the buffer.
            second = plain[size_t(i++)];
            switch (second) {
            case 0: e = PS_Function_dotsection(env); break;
            case 1: e = PS_Function_vstem3(env); break;
            case 2: e = PS_Function_hstem3(env); break;
            case 6: e = PS_Function_seac(env); break;
            case 7: e = PS_Function_sbw(env); break;
            case 12: e = PS_Function_T1_div(env); break;
            case 15: PS_Clear_T1(env); break;
            case 16: e = PS_Function_callothersubr(env); break;
            case 17: e = PS_Function_T1_pop(env); break;
            case 33: e = PS_Function_setcurrentpoint(env); break;
            // An unknown command is printed and skipped, and the arguments on the stack are left
            // for the next one.
            default: std::printf(">*> T1FO : invalid code (%c,%c\n", char(12), char(second)); break;
            }
            break;
        }
        default: std::printf(">** T1FO : invalid code %c\n", char(v)); break;
        }
        pending = e;
        // A halt raised inside a command, for instance by an OtherSubrs procedure, ends this run
        // at once; the cleanup below still happens.
        if (env->halted)
            break;
    }
    // The last command's error goes without a report.
    PS_Release_Item(env, &pending);
    PS_Clear_T1(env);
    --runDepth;
    PS_Release_Item(env, &charstring);
}
