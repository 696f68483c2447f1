/*
 * Turns a string operand into painted glyphs. An operator checks its operands, showWith pops them
 * and sorts the numbers into Extras, and showString walks the characters. For each one it decodes
 * the code, kerns, sets the CTM for that glyph, runs a charstring or a BuildChar procedure, and
 * advances a pen kept in user space. The path built before the show is set aside meanwhile, and
 * endShow links it back and moves the current point to the pen. A glyph procedure can replace the
 * graphics state, so it is fetched again instead of being held across the glyphs.
 */
#include "psshow.h"

#include "psdict.h"
#include "pserror.h"
#include "psexec.h"
#include "psfontdict.h"
#include "psmatrix.h"
#include "psopshared.h"
#include "pspath.h"
#include "pst1fo.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kNum = PS_TYPE_INTEGER | PS_TYPE_REAL;

// Line feed and return move the pen only under kShow; the other modes paint them like any other
// code.
enum Mode { kShow, kAshow, kWidthshow, kAwidthshow };

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// ax and ay are added after every glyph, cx and cy only after a glyph whose decoded code equals
// ch. Decoded codes are never negative, so the default of -1 matches none.
struct Extras {
    float ax = 0, ay = 0, cx = 0, cy = 0;
    int32_t ch = -1;
};

// Puts the path that painting left behind the kept one, then opens a subpath at the current
// point as every show ends.
void endShow(PS_Environment *env, PS_Subpath *kept, float x, float y)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs) {
        // Without a graphics state nothing else owns the kept path, so it is freed here.
        PS_Free_Path(env, &kept);
        return;
    }
    gs->ux = x;
    gs->uy = y;
    gs->dx0 = x;
    gs->dy0 = y;
    PS_MTH_Transform_Point(&gs->dx0, &gs->dy0, gs->CTM);
    // The kept subpaths go in front, so the path stays in the order in which it was built.
    if (kept) {
        PS_Subpath *last = kept;
        while (last->next)
            last = last->next;
        last->next = gs->path;
        gs->path = kept;
    }
    PS_Subpath *tail = gs->path;
    while (tail && tail->next)
        tail = tail->next;
    // The address of the local tail is passed when the path has subpaths, so that gs->path goes on
    // pointing at the first one.
    PS_Subpath *sp = PS_New_Subpath(env, tail ? &tail : &gs->path);
    gs->currentSubpath = sp;
    gs->lastSegment = nullptr;
    if (sp) {
        sp->width = gs->lineWidth;
        gs->lastSegment = PS_Add_Moveto_Segment(env, &sp->segments, gs->dx0, gs->dy0);
    } else {
        // When no subpath could be made, the current subpath and last segment fall back to the
        // last ones in the path, or to null when the path is empty.
        for (PS_Subpath *s = gs->path; s; s = s->next)
            gs->currentSubpath = s;
        for (PS_Segment *s = gs->currentSubpath ? gs->currentSubpath->segments : nullptr; s; s = s->next)
            gs->lastSegment = s;
    }
    gs->hasCurrentPoint = 1;
}

PS_Item *showString(PS_Environment *env, PS_Item *string, Mode mode, const Extras &extra)
{
    if (string->access != 0 && string->access != 1)
        return PS_Error(env, "invalidaccess");
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *fontType = nullptr, *encoding = nullptr, *metrics = nullptr, *kerning = nullptr, *charStrings = nullptr,
            *buildChar = nullptr;
    float f[9];
    // A font that can't be unpacked ends the show before the path or the CTM is touched, so
    // showWith has only the operands to restore.
    if (PS_Item *e = PS_Font_Unpack(env, gs->currentFont, &fontType, f, &encoding, &metrics, &kerning, &charStrings,
                                    &buildChar))
        return e;
    const bool type3 = fontType->value.integer == 3;
    PS_Item *font = gs->currentFont;
    // A BuildChar procedure may select another font, so the one being shown is held until the end.
    PS_Ref_Item(font);
    float saved[9];
    std::memcpy(saved, gs->CTM, sizeof saved);
    PS_Subpath *kept = gs->path;
    // Each glyph starts from an empty path; otherwise the fill at its end would paint the older
    // path as well.
    gs->path = nullptr;
    gs->currentSubpath = nullptr;
    gs->lastSegment = nullptr;
    float x = gs->ux, y = gs->uy;
    const float x0 = x;
    // A line is 1200 glyph units high, scaled by the vertical element of the font matrix: with
    // f[4] at 0.012 a line feed lowers the pen by 14.4.
    const float lineSpacing = 1200 * f[4];
    const PS_String text = PS_String_Text(string);
    int32_t previous = -1;
    // The position is 1-based, and PS_Font_Decode_Char moves it past the digits of an octal
    // escape.
    for (int32_t p = 1; p <= text.length() && !env->halted; ++p) {
        // Line feed and return are read before the Encoding could turn them into spaces.
        const uint8_t raw = uint8_t(text.data()[p - 1]);
        const int32_t c = mode == kShow && (raw == 10 || raw == 13) ? raw : PS_Font_Decode_Char(encoding, text, &p);
        if (mode == kShow && c == 10) {
            y -= lineSpacing;
        } else if (mode == kShow && c == 13) {
            x = x0;
        } else {
            if (previous >= 0 && !type3) {
                float k = 0;
                PS_Font_Kern(env, previous, c, encoding, kerning, &k);
                if (k != 0) {
                    // The kerning value is in glyph units and goes through the font matrix as a
                    // distance, without its translation, before the glyph is placed.
                    float kx = k, ky = 0;
                    PS_MTH_Transform_Delta(&kx, &ky, f);
                    x += kx;
                    y += ky;
                }
            }
            if (!(gs = PS_Current_GState(env)))
                break;
            // The matrix is built from the saved CTM each time; building on gs->CTM would pile one
            // glyph's scale and offset onto the next.
            PS_Font_Glyph_Matrix(f, x, y, saved, gs);
            PS_MTH_Invert3(gs->CTM, gs->inverseCTM);
            float wx = 0, wy = 0;
            if (type3)
                PS_Font_Run_BuildChar(env, c, font, buildChar, &wx, &wy);
            else
                PS_Font_Paint_Charstring(env, c, encoding, charStrings, metrics, &wx, &wy);
            // The advance is turned from glyph units into user space: 500 units under a plain
            // scale of 0.012 move the pen by 6.
            PS_MTH_Transform_Delta(&wx, &wy, f);
            x += wx;
            y += wy;
            if (mode == kAshow || mode == kAwidthshow) {
                x += extra.ax;
                y += extra.ay;
            }
            // The comparison uses the decoded code, so an escaped \040 counts as a space, code 32.
            if ((mode == kWidthshow || mode == kAwidthshow) && c == extra.ch) {
                x += extra.cx;
                y += extra.cy;
            }
        }
        // Line feed and return are recorded too. Both lie below 33, so PS_Font_Kern adds nothing
        // across a line break.
        previous = c;
    }
    if ((gs = PS_Current_GState(env))) {
        std::memcpy(gs->CTM, saved, sizeof saved);
        PS_MTH_Invert3(gs->CTM, gs->inverseCTM);
    }
    endShow(env, kept, x, y);
    for (PS_Item **item : {&font, &fontType, &encoding, &metrics, &kerning, &charStrings, &buildChar})
        PS_Release_Item(env, item);
    return nullptr;
}

// Pops the string and the numbers below it, paints, and gives every operand back on an error.
PS_Item *showWith(PS_Environment *env, Mode mode, int32_t numbers)
{
    PS_GState *gs = PS_Current_GState(env);
    // This is tested before anything is popped, so the operands are still in place when the error
    // is raised.
    if (!gs || !gs->hasCurrentPoint)
        return PS_Error(env, "nocurrentpoint");
    PS_Item *string = PS_Pop_Operand(env);
    PS_Item *operands[6] = {};
    // The topmost number comes off first and fills the highest index, so operands[0] is the
    // deepest: for awidthshow the array reads cx, cy, char, ax, ay.
    for (int32_t i = numbers - 1; i >= 0; --i)
        operands[i] = PS_Pop_Operand(env);
    Extras extra;
    switch (mode) {
    case kAshow:
        extra.ax = PS_Number_Value(operands[0]);
        extra.ay = PS_Number_Value(operands[1]);
        break;
    case kWidthshow:
        extra.cx = PS_Number_Value(operands[0]);
        extra.cy = PS_Number_Value(operands[1]);
        extra.ch = operands[2]->value.integer;
        break;
    case kAwidthshow:
        extra.cx = PS_Number_Value(operands[0]);
        extra.cy = PS_Number_Value(operands[1]);
        extra.ch = operands[2]->value.integer;
        extra.ax = PS_Number_Value(operands[3]);
        extra.ay = PS_Number_Value(operands[4]);
        break;
    default:
        break;
    }
    PS_Item *e = showString(env, string, mode, extra);
    if (e) {
        // The deepest operand goes back first and the string last, which restores the order the
        // program had.
        for (int32_t i = 0; i < numbers; ++i)
            PS_Push_Back(env, operands[i]);
        PS_Push_Back(env, string);
        return e;
    }
    for (int32_t i = 0; i < numbers; ++i)
        PS_Release_Item(env, &operands[i]);
    PS_Release_Item(env, &string);
    return nullptr;
}

} // namespace

// Array elements are 1-based, so code 65 is read from element 66. An element that is neither a
// name nor a string counts as no glyph.
const PS_Item *PS_Font_Glyph_Name(const PS_Item *encoding, int32_t code)
{
    if (code < 0 || code >= PS_Array_Length(encoding))
        return nullptr;
    const PS_Item *n = PS_Array_Element(encoding, code + 1);
    return n && (n->type == PS_TYPE_NAME || n->type == PS_TYPE_STRING) ? n : nullptr;
}

// An escape is taken only when all three octal digits lie inside the text: \344 gives 64*3 + 8*4 +
// 4 = 228. A position outside the text gives 0. An escape can reach 511, and a code the Encoding
// has no element for comes back unchanged.
int32_t PS_Font_Decode_Char(const PS_Item *encoding, const PS_String &text, int32_t *position)
{
    const int32_t p = *position;
    if (p < 1 || p > text.length())
        return 0;
    const char *t = text.data();
    int32_t code = uint8_t(t[p - 1]);
    if (code == 92 && p + 3 <= text.length() && isOctal(t[p]) && isOctal(t[p + 1]) && isOctal(t[p + 2])) {
        code = 64 * (t[p] - '0') + 8 * (t[p + 1] - '0') + (t[p + 2] - '0');
        *position = p + 3;
    }
    const PS_Item *name = PS_Font_Glyph_Name(encoding, code);
    if (name) {
        const PS_String n = PS_Font_Key_Text(name);
        if (n.find(PS_String("notdef")) > 0) {
            static const int32_t from[] = {128, 133, 134, 138, 154, 159};
            static const int32_t to[] = {131, 214, 220, 228, 246, 252};
            // Under .notdef a code from the table moves to its counterpart, such as 138 to 228
            // (adieresis), 0 stays 0 and the rest become a space.
            int32_t mapped = code == 0 ? 0 : 32;
            for (int i = 0; i < 6; ++i)
                if (code == from[i])
                    mapped = to[i];
            code = mapped;
        }
    }
    return code;
}

// The rightmost factor acts first: a glyph point is scaled by the font matrix, then shifted to the
// pen, then taken to the device. Elements 2 and 5 hold the translation.
void PS_Font_Glyph_Matrix(const float *fontMatrix, float x, float y, const float *savedCTM, PS_GState *gs)
{
    float t[9], st[9];
    PS_MTH_Identity3(t);
    t[2] = x;
    t[5] = y;
    PS_MTH_Mult_Matrix3(savedCTM, t, st);
    PS_MTH_Mult_Matrix3(st, fontMatrix, gs->CTM);
}

void PS_Font_Kern(PS_Environment *env, int32_t previous, int32_t code, const PS_Item *encoding,
                  const PS_Item *kerning, float *k)
{
    *k = 0;
    // A space is never kerned, nor a code outside the printable ASCII range.
    if (!kerning || !encoding || previous < 33 || previous > 126 || code < 33 || code > 126)
        return;
    const PS_Item *a = PS_Font_Glyph_Name(encoding, previous), *b = PS_Font_Glyph_Name(encoding, code);
    if (!a || !b)
        return;
    const PS_String first = PS_Font_Key_Text(a), second = PS_Font_Key_Text(b);
    // Joined names past a string's length have no entry: the text is never cut to a shorter key.
    if (int32_t(first.length()) + second.length() > PS_String::kMaxLength)
        return;
    // The key is the two glyph names joined, so A followed by V looks up AV. A fractional value is
    // cut toward zero: -80.6 kerns by -80.
    PS_Item *value = PS_Dict_Get(kerning, first + second);
    if (value && (value->type == PS_TYPE_INTEGER || value->type == PS_TYPE_REAL))
        *k = float(int32_t(PS_Number_Value(value)));
    PS_Release_Item(env, &value);
}

// Paints the glyph by running its charstring, whose endchar fills it, and returns the advance in
// glyph units. A code without a name or charstring paints nothing and has width 0.
PS_Item *PS_Font_Paint_Charstring(PS_Environment *env, int32_t code, const PS_Item *encoding,
                                  const PS_Item *charStrings, const PS_Item *metrics, float *wx, float *wy)
{
    *wx = 278;
    *wy = 0;
    const PS_Item *name = PS_Font_Glyph_Name(encoding, code);
    const PS_String glyph = PS_Font_Key_Text(name);
    PS_Item *charstring = name && charStrings ? PS_Dict_Get(charStrings, glyph) : nullptr;
    if (!charstring) {
        *wx = 0;
        return nullptr;
    }
    if (PS_GState *gs = PS_Current_GState(env))
        gs->fontCodeFlag = 1;
    PS_Item *ignored = nullptr;
    T1FO(env, charstring, &ignored);
    PS_Release_Item(env, &charstring);
    // An OtherSubrs procedure run by the charstring may have changed the graphics state, so it is
    // looked up again.
    PS_GState *gs = PS_Current_GState(env);
    if (gs)
        gs->fontCodeFlag = 0;
    PS_Item *m = metrics ? PS_Dict_Get(metrics, glyph) : nullptr;
    if (!m) {
        *wx = gs ? gs->advanceWidth : 0;
        return nullptr;
    }
    // An entry in the metrics dictionary overrides the charstring's own width: a number is the
    // width, and in an array of two the second element is. An entry of another form leaves 278.
    if (m->type == PS_TYPE_INTEGER || m->type == PS_TYPE_REAL) {
        *wx = PS_Number_Value(m);
    } else if (m->type == PS_TYPE_ARRAY && PS_Array_Length(m) == 2) {
        const PS_Item *second = PS_Array_Element(m, 2);
        if (second && (second->type == PS_TYPE_INTEGER || second->type == PS_TYPE_REAL))
            *wx = PS_Number_Value(second);
    }
    PS_Release_Item(env, &m);
    return nullptr;
}

PS_Item *PS_Font_Run_BuildChar(PS_Environment *env, int32_t code, PS_Item *font, PS_Item *buildChar, float *wx,
                               float *wy)
{
    *wx = 278;
    *wy = 0;
    PS_GState *gs = PS_Current_GState(env);
    // Without a procedure, or without room on the stacks, nothing is painted and the pen still
    // advances by 278 units.
    if (!buildChar || !gs || PS_Exec_Full(env) || !PS_Operand_Room(env, 2))
        return nullptr;
    PS_Item *held = gs->currentFont;
    PS_Ref_Item(held);
    // The procedure expects the font dictionary with the character code on top of it.
    PS_Push_Operand(env, font);
    PS_Push_Operand(env, PS_Create_Integer_Item(env, code));
    PS_Push_Exec(env, buildChar);
    PS_Run_Exec(env);
    // The procedure may have changed the font, or the whole graphics state: the font in force
    // before it comes back.
    if ((gs = PS_Current_GState(env))) {
        // The font the procedure left is released first; the reference taken above then passes to
        // the graphics state.
        PS_Release_Item(env, &gs->currentFont);
        gs->currentFont = held;
    } else {
        PS_Release_Item(env, &held);
    }
    *wx = env->charMetrics[0];
    return nullptr;
}

PS_Item *PS_Function_show(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING))
        return e;
    return showWith(env, kShow, 0);
}

PS_Item *PS_Function_ashow(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, kNum, kNum))
        return e;
    return showWith(env, kAshow, 2);
}

PS_Item *PS_Function_widthshow(PS_Environment *env)
{
    // The masks run from the top of the stack down: the string, the character code, then cy and
    // cx.
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, PS_TYPE_INTEGER, kNum, kNum))
        return e;
    return showWith(env, kWidthshow, 3);
}

PS_Item *PS_Function_awidthshow(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, kNum, kNum, PS_TYPE_INTEGER, kNum, kNum))
        return e;
    return showWith(env, kAwidthshow, 5);
}

PS_Item *PS_Function_kshow(PS_Environment *env)
{
    if (!env) {
        std::printf("(PS_Image_Font : PS_Function_kshow) Environment NIL !!!\n");
        return nullptr;
    }
    for (int i = 0; i < 2; ++i) {
        PS_Item *top = PS_Pop_Operand(env);
        PS_Release_Item(env, &top);
    }
    std::printf(">>> KSHOW Called not ready\n");
    return nullptr;
}
