/*
 * Draws the current font glyph by glyph and collects the captured outlines as Signets in a
 * TGF_Font. PS_Next_Font_Glyph supplies the codes, drawGlyph runs the glyph's program with the
 * painting operators switched to paintGlyph, and the outline arrives in env->captureSignet, where
 * it is labelled, measured and appended. The painting and step functions receive no context of the
 * conversion, so they share the file's paint and budget variables, which the conversion saves,
 * sets and puts back. The limits kept there either drop one glyph or end the run.
 */
#include "psfontsignets.h"

#include "psdict.h"
#include "pserror.h"
#include "psexec.h"
#include "psfontdict.h"
#include "psgstate.h"
#include "psmatrix.h"
#include "psopshared.h"
#include "pspath.h"
#include "pst1fo.h"
#include "tgfboxes.h"
#include "tgfservices.h"

#include <cstdio>
#include <cstring>

namespace {

// The order matters: entry i serves as extra code 256 + i up to ydieresis at index 52, so
// inserting a name earlier shifts the codes after it. The entries from scaron on are reached by
// name alone, when a Type 3 glyph is labelled.
const struct {
    const char *name;
    int32_t code;
} kAccented[PS_ACCENTED_GLYPHS] = {
    {"copyright", 169},   {"Agrave", 192},      {"Aacute", 193},     {"Acircumflex", 194}, {"Atilde", 195},
    {"Adieresis", 196},   {"Aring", 197},       {"Ccedilla", 199},   {"Egrave", 200},      {"Eacute", 201},
    {"Ecircumflex", 202}, {"Edieresis", 203},   {"Igrave", 204},     {"Iacute", 205},      {"Icircumflex", 206},
    {"Idieresis", 207},   {"Ntilde", 209},      {"Ograve", 210},     {"Oacute", 211},      {"Ocircumflex", 212},
    {"Otilde", 213},      {"Odieresis", 214},   {"Ugrave", 217},     {"Uacute", 218},      {"Ucircumflex", 219},
    {"Udieresis", 220},   {"Ydieresis", 221},   {"agrave", 224},     {"aacute", 225},      {"acircumflex", 226},
    {"atilde", 227},      {"adieresis", 228},   {"aring", 229},      {"ccedilla", 231},    {"egrave", 232},
    {"eacute", 233},      {"ecircumflex", 234}, {"edieresis", 235},  {"igrave", 236},      {"iacute", 237},
    {"icircumflex", 238}, {"idieresis", 239},   {"ntilde", 241},     {"ograve", 242},      {"oacute", 243},
    {"ocircumflex", 244}, {"otilde", 245},      {"odieresis", 246},  {"ugrave", 249},      {"uacute", 250},
    {"ucircumflex", 251}, {"udieresis", 252},   {"ydieresis", 253},  {"scaron", 256},      {"Scaron", 257},
    {"zcaron", 258},      {"Zcaron", 259},      {"trademark", 260},  {"registered", 261},  {"logicalnot", 262},
    {"minus", 263},
};

// Accepts 3 as an integer or a real; a null item counts as not Type 3.
bool isType3(const PS_Item *fontType)
{
    return fontType && (fontType->type == PS_TYPE_INTEGER || fontType->type == PS_TYPE_REAL) &&
           PS_Number_Value(fontType) == 3;
}

// The format must consume exactly one long. With "%3.3ld" the value is padded with zeros to three
// digits, so 65 gives "065".
PS_String decimal(long v, const char *format = "%ld")
{
    char text[24];
    std::snprintf(text, sizeof text, format, v);
    return PS_String(text);
}

// The painting operators bound to the glyph capture for the conversion's run, and given back
// their own action afterwards.
struct PaintBinding {
    // Holds a reference from bindPainters to unbindPainters, so the item is still there to get its
    // function back even if a glyph program drops it from its dictionary. Null means this painter
    // was not switched.
    PS_Item *item = nullptr;
    PS_Operator_Function function = nullptr;
};
constexpr const char *kPainters[] = {"fill", "eofill", "stroke"};
constexpr int kPainterCount = int(sizeof kPainters / sizeof kPainters[0]);

void bindPainters(PS_Environment *env, PS_Operator_Function capture, PaintBinding *bindings)
{
    // Without a capture the bindings stay null, and unbindPainters then has nothing to undo.
    if (!capture)
        return;
    for (int i = 0; i < kPainterCount; ++i) {
        PS_Item *item = PS_Dict_Get(env->systemdict, PS_String(kPainters[i]));
        if (!item || item->type != PS_TYPE_OpCode) {
            PS_Release_Item(env, &item);
            continue;
        }
        bindings[i].item = item;
        bindings[i].function = item->function;
        // The function is exchanged inside the operator item itself, not by a new definition under
        // the name.
        item->function = capture;
    }
}

void unbindPainters(PS_Environment *env, PaintBinding *bindings)
{
    for (int i = 0; i < kPainterCount; ++i) {
        if (!bindings[i].item)
            continue;
        bindings[i].item->function = bindings[i].function;
        PS_Release_Item(env, &bindings[i].item);
    }
}

// The glyph capture behind the painting operators. A glyph's paints are counted against limits
// of points and contours and pay for their placing by containment against the step budget: the
// capture places each contour against those before it, so a loop of paints, or one paint of a
// great many subpaths, would otherwise cost the square of their number.
struct GlyphPaint {
    PS_Operator_Function capture = nullptr;
    int64_t points = 0, contours = 0;
    bool over = false;
};
// File state, because an operator function is handed the environment alone. Its value from before
// a conversion is put back afterwards.
GlyphPaint paint;

// Stands in for fill, eofill and stroke during a conversion. It measures the path, charges for it,
// and passes it to the capture while the glyph is within its limits.
PS_Item *paintGlyph(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->path || !paint.capture)
        return nullptr;
    // A path of one line and two curves, for instance, adds 1 + 3 + 3 = 7 points.
    int64_t points = 0, contours = 0;
    for (const PS_Subpath *sp = gs->path; sp; sp = sp->next, ++contours)
        for (const PS_Segment *s = sp->segments; s; s = s->next)
            // An arc becomes at most 37 points, a curve 3.
            points += s->kind == PS_SEG_ARC ? 37 : s->kind == PS_SEG_CURVETO ? 3 : 1;
    paint.points += points;
    paint.contours += contours;
    // The charge grows with the contours painted so far: 3 contours of 20 points after 5 earlier
    // ones cost 4 * (8 + 20) = 112. It comes before the limit test, so paints of a glyph already
    // over its limits still cost steps and a loop of them ends.
    PS_Charge_Work(env, 4 * (paint.contours + points));
    if (paint.over || paint.points > PS_FONT_GLYPH_POINTS || paint.contours > PS_FONT_GLYPH_CONTOURS) {
        // Once set, the mark lasts for the rest of the glyph. Later paints just clear the path,
        // and the conversion drops whatever was captured before.
        paint.over = true;
        return PS_Newpath(env);
    }
    return paint.capture(env);
}

// The budgets of one glyph program and of the whole conversion, counted beside the budget the
// environment already keeps (whose hook still runs at every step).
struct GlyphBudget {
    // The hook takes no arguments, so the environment is kept here. The two flags tell the
    // conversion which of its own counters ran out; a halt with both false came from elsewhere.
    PS_Environment *env = nullptr;
    void (*outer)() = nullptr;
    int64_t left = 0, total = 0;
    bool spent = false, totalSpent = false;
};
GlyphBudget budget;

void countGlyphStep()
{
    // The environment's own hook goes first. If it halts the run, neither flag is set and the
    // conversion leaves that halt standing.
    if (budget.outer)
        budget.outer();
    if (budget.env->halted)
        return;
    // The whole conversion's count is tested before the glyph's, so when both would run out on the
    // same step the run ends instead of going on to the next glyph. A count of n allows n steps
    // and halts on the next.
    if (--budget.total < 0) {
        budget.totalSpent = true;
        PS_Halt(budget.env);
    } else if (--budget.left < 0) {
        budget.spent = true;
        PS_Halt(budget.env);
    }
}

// The stacks a glyph program may leave deeper than it found them, put back to their heights.
struct StackHeights {
    int32_t operands, dicts, gstates;
};

StackHeights heightsOf(PS_Environment *env)
{
    return {PS_Stack_Height(env->operandStack), PS_Stack_Height(env->dictStack), PS_Stack_Height(env->gstateStack)};
}

// Only lowers the stacks: entries a glyph program took away below the old height are not put back.
void restoreHeights(PS_Environment *env, const StackHeights &h)
{
    while (PS_Stack_Height(env->operandStack) > h.operands)
        PS_Drop_Operand(env);
    while (PS_Stack_Height(env->dictStack) > h.dicts) {
        PS_Item *d = PS_Pop_Dict(env);
        PS_Release_Item(env, &d);
    }
    while (PS_Stack_Height(env->gstateStack) > h.gstates)
        PS_Function_grestore(env);
}

// Draws one glyph; the outline is left as the environment's current Signet when the program
// painted one.
void drawGlyph(PS_Environment *env, PS_Item *font, int32_t code, const PS_Item *name, bool type3,
               PS_Item *buildChar, PS_Item *charStrings)
{
    // Starts each glyph with an empty path and zero metrics, so that a program which sets no width
    // does not inherit the previous glyph's.
    PS_GState *gs = PS_Current_GState(env);
    if (!gs)
        return;
    PS_Newpath(env);
    gs->advanceWidth = 0;
    gs->sideBearingX = 0;
    // In character space even after a glyph program that took back more graphics states than
    // it saved.
    PS_MTH_Identity3(gs->CTM);
    PS_MTH_Invert3(gs->CTM, gs->inverseCTM);
    if (type3) {
        // BuildChar expects the font below the character code. Room for both is checked before
        // either is pushed; without it the glyph is skipped.
        if (PS_Exec_Full(env) || !PS_Operand_Room(env, 2))
            return;
        PS_Push_Operand(env, font);
        PS_Push_New(env, PS_Create_Integer_Item(env, code));
        PS_Push_Exec(env, buildChar);
        PS_Run_Exec(env);
        // A BuildChar that constructs a path but does not paint it still gives its outline here.
        // After a halt the path may be half built, so it is left alone.
        if (!env->captureSignet && !env->halted)
            paintGlyph(env);
    } else {
        PS_Item *charstring = PS_Dict_Get(charStrings, PS_Font_Key_Text(name));
        if (!charstring)
            return;
        // The flag is up only while the charstring runs. The graphics state is fetched again
        // afterwards because the program may have changed which one is current.
        gs->fontCodeFlag = 1;
        PS_Item *ignored = nullptr;
        T1FO(env, charstring, &ignored);
        PS_Release_Item(env, &ignored);
        PS_Release_Item(env, &charstring);
        if ((gs = PS_Current_GState(env)))
            gs->fontCodeFlag = 0;
    }
}

// Takes over the Signet: it ends up in the font's list or, when no node can be allocated, is
// released.
void appendSignet(TGF_Font *font, TGF_Signet *signet)
{
    TGF_Signet_Node *node = nullptr;
    VM_New(int32_t(sizeof(TGF_Signet_Node)), &node, nullptr);
    if (!node) {
        TGF_Release_Signet(signet);
        return;
    }
    node->signet = signet;
    // Walks to the end of the list, so the Signets stay in the order the glyphs were drawn.
    TGF_Signet_Node **tail = &font->list;
    while (*tail)
        tail = &(*tail)->next;
    const bool first = !font->list;
    *tail = node;
    // The first Signet sets the font's box outright, so whatever the box held before does not
    // enter the union.
    if (first)
        font->box = signet->EE;
    else
        TGF_Box_Union(&font->box, &font->box, &signet->EE);
}

} // namespace

void PS_Build_Accented_Table(PS_Accented_Table *table)
{
    for (int32_t i = 0; i < PS_ACCENTED_GLYPHS; ++i) {
        table->entries[i].name = kAccented[i].name;
        table->entries[i].code = kAccented[i].code;
    }
}

void PS_Font_Extra_Stub(const PS_String &, const PS_Item *, int32_t &a, int32_t &b, int32_t &c)
{
    a = b = c = 0;
}

// From 255 it returns false but still leaves the code at 256, and PS_Next_Font_Glyph relies on
// that to go on into the extra codes.
bool PS_Next_Code(int32_t &code)
{
    ++code;
    if (code < 32)
        code = 32;
    return code < 256;
}

// The name is overwritten without being released, so the caller must release the previous glyph's
// name before each call. A true result can still come with a null name if the Encoding element is
// null.
bool PS_Next_Font_Glyph(PS_Environment *env, PS_Item **name, int32_t &code, const PS_Item *fontType,
                        const PS_Item *encoding, const PS_Accented_Table &table)
{
    *name = nullptr;
    const int32_t length = PS_Array_Length(encoding);
    if (isType3(fontType)) {
        ++code;
        if (code < 0 || code >= length)
            return false;
    } else {
        // The result is ignored on purpose: for a Type 1 font 256 is not the end but the first
        // extra code, whose name comes from the table and not from the Encoding.
        PS_Next_Code(code);
        if (code > PS_LAST_EXTRA_CODE)
            return false;
        if (code >= PS_FIRST_EXTRA_CODE) {
            *name = PS_Create_Name_Item(env, table.entries[code - PS_FIRST_EXTRA_CODE].name);
            PS_Ref_Item(*name);
            return *name != nullptr;
        }
        if (code >= length)
            return false;
    }
    *name = PS_Array_Element(encoding, code + 1);
    PS_Ref_Item(*name);
    return true;
}

// The tests run from the highest codes down. Code 257 gives "192" from the table, code 225 gives
// "198" from the fixed list, and code 65 gives "065".
PS_String PS_Glyph_Label_Text(int32_t code, const PS_Item *name, const PS_Item *fontType,
                              const PS_Accented_Table &table)
{
    if (code > PS_LAST_EXTRA_CODE)
        return PS_Font_Key_Text(name);
    if (code >= PS_FIRST_EXTRA_CODE)
        return decimal(table.entries[code - PS_FIRST_EXTRA_CODE].code);
    // The two lists pair up by index. They are searched before the Type 3 test, so they apply to
    // both kinds of font.
    static const int32_t fixedCodes[] = {225, 227, 233, 234, 235, 241, 249, 250, 251};
    static const char *const fixedLabels[] = {"198", "170", "216", "215", "186", "230", "248", "247", "223"};
    for (size_t i = 0; i < sizeof fixedCodes / sizeof fixedCodes[0]; ++i)
        if (code == fixedCodes[i])
            return PS_String(fixedLabels[i]);
    // Above 127 a Type 3 glyph is labelled by its name: eacute gives "233", and a name not in the
    // table becomes the label itself.
    if (isType3(fontType) && code > 127) {
        const PS_String glyph = PS_Font_Key_Text(name);
        for (const PS_Accented_Glyph &a : table.entries)
            if (a.name == glyph)
                return decimal(a.code);
        return glyph;
    }
    return decimal(code, "%3.3ld");
}

void PS_Glyph_Label(PS_Environment *env, int32_t code, const PS_Item *name, const PS_Item *fontType,
                    const PS_Accented_Table &table)
{
    if (env && env->captureSignet)
        env->captureSignet->name = PS_Glyph_Label_Text(code, name, fontType, table);
}

bool PS_Find_Code(const PS_Item *encoding, const PS_String &name, int32_t &code)
{
    if (name.length() == 1) {
        // The cast keeps characters above 127 from becoming negative codes.
        code = uint8_t(*name.data());
        return true;
    }
    const int32_t last = PS_Array_Length(encoding) < 256 ? PS_Array_Length(encoding) : 256;
    for (int32_t c = 32; c < last; ++c) {
        const PS_Item *e = PS_Array_Element(encoding, c + 1);
        // The type test matters for an empty name, since PS_Font_Key_Text gives empty text for
        // items of other types and they would match it.
        if (e && (e->type == PS_TYPE_NAME || e->type == PS_TYPE_STRING) && PS_Font_Key_Text(e) == name) {
            code = c;
            return true;
        }
    }
    return false;
}

// With "ab  cd", position 1 gives "ab" and position 3, the next call gives "cd" and position 7,
// and a further call gives an empty word, which marks the end. Only the space character separates
// words.
void PS_Next_Word(int32_t &position, const PS_String &text, PS_String &word)
{
    word.clear();
    const int32_t n = text.length();
    const char *c = text.data();
    int32_t p = position < 1 ? 1 : position;
    while (p <= n && c[p - 1] == ' ')
        ++p;
    const int32_t start = p;
    while (p <= n && c[p - 1] != ' ')
        ++p;
    if (p > start)
        word.append(c + start - 1, p - start);
    position = p;
}

PS_Item *PS_Font_To_Signets(PS_Environment *env, PS_String &fontName, const PS_String &extra, TGF_Font *&font,
                            int32_t &count, uint8_t flag)
{
    font = nullptr;
    count = 0;
    fontName.clear();
    if (!env)
        return nullptr;
    PS_Accented_Table table;
    PS_Build_Accented_Table(&table);
    TGF_Create_Font(font);
    if (!font)
        return PS_Error(env, "VMerror");
    // A Signet left from an earlier capture would otherwise be taken for the first glyph's
    // outline.
    TGF_Release_Signet(env->captureSignet);
    env->captureSignet = nullptr;

    PS_GState *gs = PS_Current_GState(env);
    if (!gs) {
        TGF_Delete_Font(font);
        return PS_Error(env, "invalidfont");
    }
    // With no usable current font, the one registered under currentFontName takes its place. The
    // reference from the lookup passes to the graphics state, so found is not released here.
    if (!gs->currentFont || gs->currentFont->type != PS_TYPE_DICT) {
        PS_Item *found = PS_Dict_Get(env->FontDirectory, env->currentFontName);
        if (!found || found->type != PS_TYPE_DICT) {
            PS_Release_Item(env, &found);
            TGF_Delete_Font(font);
            return PS_Error(env, "invalidfont");
        }
        PS_Release_Item(env, &gs->currentFont);
        gs->currentFont = found;
    }
    PS_Item *fontDict = gs->currentFont;
    // A glyph program may select another font or drop this graphics state, so the dictionary needs
    // a reference of its own for the run.
    PS_Ref_Item(fontDict);

    // From here on errors are kept in a variable instead of returned at once, so that every path
    // reaches the release of the entries and the return of the matrices below.
    float ctm[9], inverse[9];
    std::memcpy(ctm, gs->CTM, sizeof ctm);
    std::memcpy(inverse, gs->inverseCTM, sizeof inverse);
    PS_MTH_Identity3(gs->CTM);
    PS_MTH_Invert3(gs->CTM, gs->inverseCTM);

    PS_Item *nameItem = PS_Dict_Get(fontDict, PS_String("FontName"));
    fontName = PS_Font_Key_Text(nameItem);
    PS_Release_Item(env, &nameItem);

    PS_Item *fontType = nullptr, *buildChar = nullptr, *encoding = nullptr, *matrix = nullptr,
            *charStrings = nullptr;
    PS_Item *error = PS_Get_FontType(env, fontDict, &fontType);
    const bool type3 = isType3(fontType);
    if (!error)
        error = type3 ? PS_Get_Type3_Entries(env, fontDict, &buildChar, &encoding)
                      : PS_Get_Type1_Entries(env, fontDict, &matrix, &charStrings, &encoding);
    // Entries of the wrong type are as good as missing: every glyph would look them up in vain.
    if (!error && (!encoding || encoding->type != PS_TYPE_ARRAY || (!type3 && charStrings->type != PS_TYPE_DICT)))
        error = PS_Error(env, "invalidfont");

    if (!error) {
        int32_t a = 0, b = 0;
        PS_Font_Extra_Stub(extra, encoding, a, b, count);
        const TGF_Services *services = TGF_Registered_Services();
        const PS_Operator_Function capture = services ? services->captureGlyph : nullptr;
        void (*const tidy)(TGF_Signet *, float) = services ? services->tidySignet : nullptr;
        PaintBinding bindings[kPainterCount];
        const GlyphPaint paintBefore = paint;
        paint = {capture, 0, 0, false};
        bindPainters(env, capture ? paintGlyph : nullptr, bindings);
        const GlyphBudget before = budget;
        // The budget, with the previous hook in it, must be filled before countGlyphStep is
        // installed, because the hook reads the environment from it.
        budget = {env, env->stepHook, 0, PS_FONT_STEPS, false, false};
        env->stepHook = countGlyphStep;

        // One below the first code wanted: the step to the first glyph makes it 32 for both kinds
        // of font.
        int32_t code = 31;
        PS_Item *name = nullptr;
        while (!env->halted && PS_Next_Font_Glyph(env, &name, code, fontType, encoding, table)) {
            const PS_String glyph = PS_Font_Key_Text(name);
            // Unused codes give no Signet. Code 32 goes on even as .notdef, because the font
            // always gets its empty space.
            if (glyph == ".notdef" && code != 32) {
                PS_Release_Item(env, &name);
                continue;
            }
            const StackHeights heights = heightsOf(env);
            budget.left = PS_FONT_GLYPH_STEPS;
            budget.spent = false;
            paint.points = paint.contours = 0;
            paint.over = false;
            drawGlyph(env, fontDict, code, name, type3, buildChar, charStrings);
            // Covers a halt by the environment and one by the conversion's total. The unfinished
            // outline is dropped, and the loop ends because halted stays set.
            if (env->halted && !budget.spent) {
                // The environment's budget, or the conversion's, is spent: nothing more runs.
                TGF_Release_Signet(env->captureSignet);
                env->captureSignet = nullptr;
            } else if (budget.spent || paint.over) {
                // A glyph program that ran out of steps or points leaves no glyph; the run goes
                // on.
                env->halted = 0;
                TGF_Release_Signet(env->captureSignet);
                env->captureSignet = nullptr;
            } else if (code == 32) {
                // The space was drawn like any other glyph, because its program sets the advance
                // used below for a Type 1 font. Whatever it painted is replaced by an empty
                // Signet.
                TGF_Release_Signet(env->captureSignet);
                TGF_Create_Signet(env->captureSignet, "032");
                if (env->captureSignet)
                    env->captureSignet->EE = {0, 0, 0, 0};
            } else {
                PS_Glyph_Label(env, code, name, fontType, table);
                if (tidy && env->captureSignet)
                    tidy(env->captureSignet, 1e-6f);
                // Measured after the tidying, so the box fits the outline that is kept.
                TGF_Signet_Bounds(env->captureSignet);
            }
            if (TGF_Signet *s = env->captureSignet) {
                // A Type 1 glyph reaching from -20 to 520 with an advance of 500 gets LSB 0, RSB
                // 500, LMin -20 and RMax 520. For Type 3 the RSB is the right edge, 520.
                PS_GState *now = PS_Current_GState(env);
                s->LSB = 0;
                s->RSB = type3 || !now ? s->EE.XMax : float(now->advanceWidth);
                s->LMin = s->EE.XMin < s->LSB ? s->EE.XMin : s->LSB;
                s->RMax = s->RSB > s->EE.XMax ? s->RSB : s->EE.XMax;
                s->copyOnRef = flag;
                env->captureSignet = nullptr;
                appendSignet(font, s);
            }
            // Must follow the reading of the advance above, since it may discard the graphics
            // state that holds it. The path is cleared afterwards, in the state that remains.
            restoreHeights(env, heights);
            PS_Newpath(env);
            PS_Release_Item(env, &name);
        }
        PS_Release_Item(env, &name);
        // The conversion's own budget ends the conversion only; the environment's stays spent.
        if (budget.totalSpent)
            env->halted = 0;
        // The hook has to be taken back out of the budget before the next line overwrites it.
        env->stepHook = budget.outer;
        budget = before;
        unbindPainters(env, bindings);
        paint = paintBefore;
    }

    for (PS_Item **item : {&fontType, &buildChar, &encoding, &matrix, &charStrings})
        PS_Release_Item(env, item);
    // The saved matrices go to whichever graphics state is current now, as glyph programs may have
    // replaced the one they came from.
    if ((gs = PS_Current_GState(env))) {
        std::memcpy(gs->CTM, ctm, sizeof ctm);
        std::memcpy(gs->inverseCTM, inverse, sizeof inverse);
    }
    PS_Release_Item(env, &fontDict);
    if (error) {
        TGF_Delete_Font(font);
        return error;
    }
    // The flag again and the containment trees, over the whole font as the font-wide operations
    // of the geometry do it (they live above this floor).
    for (TGF_Signet_Node *n = font->list; n; n = n->next)
        if (n->signet) {
            n->signet->copyOnRef = flag;
            TGF_Signet_Sort_Contours(n->signet);
        }
    return nullptr;
}

PS_Item *PS_Load_Font_Signets(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING))
        return e;
    PS_Item *text = PS_Pop_Operand(env);
    // The text only has to be non-empty; its content is not used, and the current font is what
    // gets converted. An empty string goes back on the stack before the error, so the operand is
    // still there.
    if (PS_String_Length(text) == 0) {
        PS_Push_Back(env, text);
        return PS_Error(env, "rangecheck");
    }
    PS_Release_Item(env, &text);
    PS_String fontName;
    TGF_Font *font = nullptr;
    int32_t count = 0;
    PS_Item *e = PS_Font_To_Signets(env, fontName, PS_String(), font, count, 1);
    TGF_Delete_Font(font);
    return e;
}
