/*
 * Measures text and takes the metrics that glyph programs declare. stringwidth adds up one advance
 * per character, from the font's Metrics, from a run of BuildChar for Type 3, or from the
 * charstring's hsbw command, and converts the sum by the FontMatrix at the end. setcachedevice and
 * setcharwidth store their operands in env->charMetrics, while the two cache operators only
 * satisfy programs that call them.
 */
#include "psmetrics.h"

#include "psdict.h"
#include "pserror.h"
#include "psfontdict.h"
#include "psmatrix.h"
#include "psopshared.h"
#include "pspath.h"
#include "psshow.h"

#include <cmath>
#include <cstring>

namespace {

// Operand types are bit flags, so one mask accepts either kind of number.
constexpr int kNum = PS_TYPE_INTEGER | PS_TYPE_REAL;

// Does no checking of its own; callers run PS_Check_Operands first.
float popNumber(PS_Environment *env)
{
    PS_Item *item = PS_Pop_Operand(env);
    const float v = PS_Number_Value(item);
    PS_Release_Item(env, &item);
    return v;
}

// The advance a Metrics entry gives in stringwidth: a number, or the second element of an
// array of two or more; 278 otherwise.
float metricsWidth(const PS_Item *m)
{
    if (m->type == PS_TYPE_INTEGER || m->type == PS_TYPE_REAL)
        return PS_Number_Value(m);
    if (m->type == PS_TYPE_ARRAY && PS_Array_Length(m) >= 2) {
        const PS_Item *second = PS_Array_Element(m, 2);
        if (second && (second->type == PS_TYPE_INTEGER || second->type == PS_TYPE_REAL))
            return PS_Number_Value(second);
    }
    return 278;
}

} // namespace

// Decrypts the charstring just far enough to find hsbw and does not execute it, so measuring
// leaves the graphics state untouched. A missing or malformed string, or one without hsbw, gives
// 0.
float PS_Font_Charstring_Width(const PS_Item *charstring)
{
    if (!charstring || charstring->type != PS_TYPE_STRING || !charstring->value.string ||
        !charstring->value.string->body)
        return 0;
    const PS_String_Interval *iv = charstring->value.string;
    const PS_String &body = iv->body->text;
    // The interval's start counts from 1. The sum with the length is made in 64 bits so that it
    // cannot overflow before the comparison.
    const int64_t first = int64_t(iv->start) - 1;
    if (iv->length <= 0 || first < 0 || first + iv->length > body.length() || !body.data())
        return 0;
    const uint8_t *c = reinterpret_cast<const uint8_t *>(body.data()) + first;
    const int32_t n = iv->length;
    uint16_t r = 4330;
    int32_t i = 0;
    // The key for each byte depends on the encrypted bytes before it, so bytes must be read in
    // order, even those thrown away. Past the end it decrypts zeros, which lets a truncated number
    // finish without reading outside the string.
    auto next = [&]() -> uint8_t {
        const uint8_t b = i < n ? c[i] : 0;
        ++i;
        const uint8_t plain = uint8_t(b ^ (r >> 8));
        r = uint16_t((b + r) * 52845u + 22719u);
        return plain;
    };
    // The first four decrypted bytes are random padding in the Type 1 format, but reading them
    // brings the key to the right state.
    for (int k = 0; k < 4 && i < n; ++k)
        next();
    // The numbers since the last command, so that a div before the hsbw is done.
    float numbers[24];
    int32_t count = 0;
    auto push = [&](float v) {
        if (count < 24)
            numbers[count++] = v;
    };
    while (i < n) {
        const uint8_t v = next();
        // The first byte chooses the form: 239 gives 100, the pair 248, 10 gives 256 + 10 + 108 =
        // 374, the pair 251, 144 gives -252, and 255 introduces a signed 32-bit number, high byte
        // first.
        if (v >= 32) {
            if (v <= 246) {
                push(float(int32_t(v) - 139));
            } else if (v <= 250) {
                push(float((int32_t(v) - 247) * 256 + next() + 108));
            } else if (v <= 254) {
                push(float(-(int32_t(v) - 251) * 256 - next() - 108));
            } else {
                uint32_t u = 0;
                for (int k = 0; k < 4; ++k)
                    u = u << 8 | next();
                push(float(int32_t(u)));
            }
        } else if (v == 12) {
            // Replaces the two top numbers by their quotient, so 1001 2 div leaves 500.5. The
            // second byte of any other escape is consumed here too and is not mistaken for a
            // command.
            if (next() == 12 && count >= 2 && numbers[count - 1] != 0) {
                numbers[count - 2] /= numbers[count - 1];
                --count;
            }
        } else if (v == 13) {
            // hsbw takes the side bearing and then the width, so the width is the last number: 50
            // 600 hsbw gives 600.
            return count > 0 ? std::round(numbers[count - 1]) : 0;
        }
    }
    return 0;
}

// Runs BuildChar for its width alone, with fill and stroke disabled and the caller's path set
// aside. Only the horizontal advance is returned.
void PS_Font_BuildChar_Width(PS_Environment *env, int32_t code, const float *fontMatrix, PS_Item *buildChar,
                             float *width)
{
    *width = 0;
    PS_GState *gs = PS_Current_GState(env);
    if (!gs)
        return;
    PS_Item *painters[2] = {PS_Dict_Get(env->systemdict, PS_String("fill")),
                            PS_Dict_Get(env->systemdict, PS_String("stroke"))};
    int32_t opcodes[2] = {};
    PS_Operator_Function functions[2] = {};
    for (int i = 0; i < 2; ++i) {
        PS_Item *p = painters[i];
        if (!p || p->type != PS_TYPE_OpCode)
            continue;
        opcodes[i] = p->value.opcode;
        functions[i] = p->function;
        p->value.opcode = 0;
        p->function = PS_Null_Function;
    }
    float ctm[9];
    std::memcpy(ctm, gs->CTM, sizeof ctm);
    PS_Subpath *path = gs->path, *current = gs->currentSubpath;
    PS_Segment *last = gs->lastSegment;
    // The path is moved out, not copied. Clearing the pointers keeps BuildChar from extending or
    // freeing it.
    gs->path = nullptr;
    gs->currentSubpath = nullptr;
    gs->lastSegment = nullptr;
    const float ux = gs->ux, uy = gs->uy, dx = gs->dx0, dy = gs->dy0;
    const uint8_t defined = gs->hasCurrentPoint;
    const int32_t reserved[2] = {gs->reserved[0], gs->reserved[1]};
    PS_Font_Glyph_Matrix(fontMatrix, 0, 0, ctm, gs);
    PS_MTH_Invert3(gs->CTM, gs->inverseCTM);
    float wx = 0, wy = 0;
    PS_Font_Run_BuildChar(env, code, gs->currentFont, buildChar, &wx, &wy);
    *width = wx;
    // BuildChar may have replaced the graphics state; the kept path goes to the one in force.
    if ((gs = PS_Current_GState(env))) {
        std::memcpy(gs->CTM, ctm, sizeof ctm);
        PS_MTH_Invert3(gs->CTM, gs->inverseCTM);
        // Frees what BuildChar left of its own path before the pointers are overwritten.
        PS_Clear_Current_Path(env);
        gs->path = path;
        gs->currentSubpath = current;
        gs->lastSegment = last;
        gs->ux = ux;
        gs->uy = uy;
        gs->dx0 = dx;
        gs->dy0 = dy;
        gs->hasCurrentPoint = defined;
        gs->reserved[0] = reserved[0];
        gs->reserved[1] = reserved[1];
    } else {
        // With no graphics state to take the path back, it is freed here.
        PS_Free_Path(env, &path);
    }
    for (int i = 0; i < 2; ++i) {
        if (painters[i] && painters[i]->type == PS_TYPE_OpCode) {
            painters[i]->value.opcode = opcodes[i];
            painters[i]->function = functions[i];
        }
        PS_Release_Item(env, &painters[i]);
    }
}

PS_Item *PS_Function_stringwidth(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING))
        return e;
    PS_Item *string = PS_Pop_Operand(env);
    // A refused string goes back on the stack, so the operand is still there when the error is
    // reported.
    if (string->access != 0 && string->access != 1) {
        PS_Push_Back(env, string);
        return PS_Error(env, "invalidaccess");
    }
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *fontType = nullptr, *encoding = nullptr, *metrics = nullptr, *kerning = nullptr, *charStrings = nullptr,
            *buildChar = nullptr;
    float f[9];
    if (PS_Item *e = PS_Font_Unpack(env, gs ? gs->currentFont : nullptr, &fontType, f, &encoding, &metrics, &kerning,
                                    &charStrings, &buildChar)) {
        PS_Push_Back(env, string);
        return e;
    }
    const bool type3 = fontType->value.integer == 3;
    float w = 0, y = 1000;
    const PS_String text = PS_String_Text(string);
    for (int32_t p = 1; p <= text.length() && !env->halted; ++p) {
        const int32_t c = PS_Font_Decode_Char(encoding, text, &p);
        const PS_Item *name = PS_Font_Glyph_Name(encoding, c);
        const PS_String glyph = PS_Font_Key_Text(name);
        // An entry in Metrics takes precedence over the width in the glyph's own program.
        PS_Item *m = name && metrics ? PS_Dict_Get(metrics, glyph) : nullptr;
        if (m) {
            w += metricsWidth(m);
            PS_Release_Item(env, &m);
        } else if (type3) {
            float bw = 0;
            PS_Font_BuildChar_Width(env, c, f, buildChar, &bw);
            w += bw;
        } else {
            PS_Item *cs = name && charStrings ? PS_Dict_Get(charStrings, glyph) : nullptr;
            // A glyph without a charstring counts as 278 units, whereas one whose charstring has
            // no hsbw counts as 0.
            w += cs ? PS_Font_Charstring_Width(cs) : 278.0f;
            PS_Release_Item(env, &cs);
        }
    }
    // The advances were summed in character space; an advance of 600 under an unskewed matrix with
    // scale 0.012 becomes 7.2.
    PS_MTH_Transform_Delta(&w, &y, f);
    PS_Push_Operand(env, PS_Create_Real_Item(env, w));
    PS_Push_Operand(env, PS_Create_Real_Item(env, y));
    for (PS_Item **item : {&string, &fontType, &encoding, &metrics, &kerning, &charStrings, &buildChar})
        PS_Release_Item(env, item);
    return nullptr;
}

PS_Item *PS_Function_cachestatus(PS_Environment *env)
{
    // Fixed numbers in place of real cache figures; the first one pushed ends up deepest.
    for (int32_t v : {89572, 243216, 35, 242, 857, 3038, 12500})
        PS_Push_Operand(env, PS_Create_Integer_Item(env, v));
    return nullptr;
}

PS_Item *PS_Function_setcachedevice(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNum, kNum, kNum, kNum, kNum, kNum))
        return e;
    // The last operand is on top, so filling from index 5 down keeps the operands in written
    // order, with the advance in elements 0 and 1.
    for (int i = 5; i >= 0; --i)
        env->charMetrics[i] = popNumber(env);
    return nullptr;
}

PS_Item *PS_Function_setcharwidth(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNum, kNum))
        return e;
    // Sets the advance alone; the other four elements keep their earlier values.
    env->charMetrics[1] = popNumber(env);
    env->charMetrics[0] = popNumber(env);
    return nullptr;
}

PS_Item *PS_Function_setcachelimit(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER))
        return e;
    // The limit is checked for type and then discarded.
    PS_Drop_Operand(env);
    return nullptr;
}
