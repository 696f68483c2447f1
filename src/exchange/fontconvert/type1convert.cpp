/*
 * Converts a Type 1 font to OpenType with CFF outlines by running the font's own program in a
 * PostScript interpreter and recording what each charstring paints. readType1 fills a Type1Font,
 * orderGlyphs fixes the glyph numbers, a box and a character are added to each glyph, and
 * writeFont compiles the features, encodes the tables and writes the file. Sorting has to come
 * before writeFont, because the tables refer to glyphs by their index in the list. Errors are
 * thrown as Failure and become text in type1ConvertFont. The step counter and capture target are
 * module state, so one conversion runs at a time.
 */
#include "type1convert.h"

#include "aglnames.h"
#include "cffbuild.h"
#include "cffreader.h"
#include "cffwriter.h"
#include "featurebuild.h"
#include "featurecompile.h"
#include "os2ranges.h"
#include "os2rangetable.h"
#include "psdict.h"
#include "psenv.h"
#include "psexec.h"
#include "psfontdict.h"
#include "psfonts.h"
#include "pseps.h"
#include "psinit.h"
#include "psitem.h"
#include "psmatrix.h"
#include "psopshared.h"
#include "pspath.h"
#include "pst1fo.h"
#include "sfntcmap.h"
#include "sfntfile.h"
#include "sfnthead.h"
#include "sfntmetrics.h"
#include "sfntname.h"
#include "sfntos2.h"
#include "sfntpost.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

// Steps of PostScript the font's program and its OtherSubrs may take together (Latin Modern
// takes about 50,000): a font whose program loops ends the conversion rather than the program.
constexpr int64_t kSteps = 5000000;
// Copied into g_steps at the start of readType1, so a change made during a conversion counts only
// from the next one.
int64_t g_stepBudget = kSteps;
// A glyph of more path elements than this is refused (a charstring's work is bounded, but its
// Subrs may draw the same loop many times over within it).
constexpr size_t kGlyphElements = 20000;

// One path step in absolute coordinates. A move or line uses the first two numbers of p; a curve
// uses all six, two control points and the end. The start is the end point of the element before.
struct Element {
    char op; // 'M' move, 'L' line, 'C' curve
    float p[6];
};

// The box means something only when inked is set, which measure does once the glyph draws a line
// or curve. A code of -1 says the encoding does not name the glyph, a unicode of 0 that no
// character is known for it.
struct Glyph {
    std::string name;
    float width = 0;
    std::vector<Element> path;
    bool inked = false;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint32_t unicode = 0;
    int code = -1;
};

// Carries the finished message up to type1ConvertFont; on the way the destructors release the
// interpreter, the CFF writer and the tables.
struct Failure {
    std::string text;
};

[[noreturn]] void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
void fail(const char *format, ...)
{
    char text[400];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    throw Failure{text};
}

// ---- The interpreter ----

struct Steps {
    PS_Environment *env = nullptr;
    int64_t left = 0;
    bool spent = false;
} g_steps;

// The interpreter's step hook. With a budget of 3 the fourth step halts the run. The spent flag
// keeps PS_Halt from being called again and stays set, so readType1 can tell a halted run from one
// that ended by itself.
void countStep()
{
    if (--g_steps.left < 0 && !g_steps.spent) {
        g_steps.spent = true;
        PS_Halt(g_steps.env);
    }
}

// Points at the path of the glyph being drawn and is null between glyphs, when capturePath records
// nothing.
std::vector<Element> *g_capture = nullptr;
bool g_captureOver = false;

// The painting operators while a glyph is drawn: the path is kept in font units and cleared.
PS_Item *capturePath(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !g_capture)
        return nullptr;
    for (const PS_Subpath *sp = gs->path; sp; sp = sp->next)
        for (const PS_Segment *s = sp->segments; s; s = s->next) {
            // The break leaves only this subpath; each later one stops at the same test on its
            // first segment. readType1 sees the flag afterwards and gives up the conversion.
            if (g_capture->size() >= kGlyphElements) {
                g_captureOver = true;
                break;
            }
            switch (s->kind) {
            case PS_SEG_MOVETO: g_capture->push_back({'M', {s->x, s->y}}); break;
            case PS_SEG_LINETO: g_capture->push_back({'L', {s->line.ex, s->line.ey}}); break;
            case PS_SEG_CURVETO:
                g_capture->push_back(
                    {'C', {s->curve.x1, s->curve.y1, s->curve.x2, s->curve.y2, s->curve.x3, s->curve.y3}});
                break;
            case PS_SEG_ARC: g_captureOver = true; break; // no charstring draws arcs
            default: break;                                 // closepath: a CFF contour closes itself
            }
        }
    // Clearing the path, as painting does in PostScript, lets a second paint within the same glyph
    // add only its own segments.
    return PS_Newpath(env);
}

// Owns the environment and the replaced operators. readType1 declares it before its Held items, so
// it is destroyed after them, while they still need env for their release.
struct Interpreter {
    PS_Environment *env = nullptr;
    struct Binding {
        PS_Item *item = nullptr;
        PS_Operator_Function function = nullptr;
    } bindings[3];
    ~Interpreter()
    {
        // The operators get their own functions back and are released first, since PS_Release_Item
        // needs the environment that goes next.
        for (Binding &b : bindings)
            if (b.item) {
                b.item->function = b.function;
                PS_Release_Item(env, &b.item);
            }
        if (env)
            PS_Release_Environment(&env);
        // An exception while a glyph is drawn, such as bad_alloc from push_back, would otherwise
        // leave this pointing into a destroyed Glyph.
        g_capture = nullptr;
    }
    void bindPainters()
    {
        const char *const names[] = {"fill", "eofill", "stroke"};
        for (int i = 0; i < 3; ++i) {
            PS_Item *item = PS_Dict_Get(env->systemdict, PS_String(names[i]));
            // A name that is missing or no longer an operator is passed over. Its binding stays
            // null, and the destructor skips it.
            if (!item || item->type != PS_TYPE_OpCode) {
                PS_Release_Item(env, &item);
                continue;
            }
            bindings[i] = {item, item->function};
            item->function = capturePath;
        }
    }
};

// An item of a dictionary, held for the scope.
struct Held {
    PS_Environment *env;
    PS_Item *item;
    // A null dict or an item of another type gives a null item. So the item of one Held can be
    // passed on untested, as readType1 does when the font has no FontInfo or Private.
    Held(PS_Environment *e, const PS_Item *dict, const char *key)
        : env(e), item(dict && dict->type == PS_TYPE_DICT ? PS_Dict_Get(dict, PS_String(key)) : nullptr)
    {
    }
    ~Held() { PS_Release_Item(env, &item); }
    // Two copies would release the same reference twice.
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
};

bool isNumber(const PS_Item *i) { return i && (i->type == PS_TYPE_INTEGER || i->type == PS_TYPE_REAL); }

// Gives dflt for a missing key, another type, and an infinite or NaN number. A boolean counts as 1
// or 0, so isFixedPitch and ForceBold can be read here and compared with zero.
double numberOf(PS_Environment *env, const PS_Item *dict, const char *key, double dflt)
{
    Held h(env, dict, key);
    if (isNumber(h.item)) {
        const double v = PS_Number_Value(h.item);
        return std::isfinite(v) ? v : dflt;
    }
    if (h.item && h.item->type == PS_TYPE_BOOLEAN)
        return h.item->value.boolean ? 1 : 0;
    return dflt;
}

std::string textOf(PS_Environment *env, const PS_Item *dict, const char *key)
{
    Held h(env, dict, key);
    if (!h.item || (h.item->type != PS_TYPE_STRING && h.item->type != PS_TYPE_NAME))
        return "";
    const PS_String t = PS_Font_Key_Text(h.item);
    return std::string(t.data() ? t.data() : "", t.length());
}

// Elements are counted from 1, and those beyond the limit are ignored. One element that is not a
// number empties the whole result, because leaving it out would shift the values after it; callers
// then see the same as for a missing key.
std::vector<float> numbersOf(PS_Environment *env, const PS_Item *dict, const char *key, size_t most)
{
    Held h(env, dict, key);
    std::vector<float> out;
    if (!h.item || h.item->type != PS_TYPE_ARRAY)
        return out;
    const int32_t n = PS_Array_Length(h.item);
    for (int32_t k = 1; k <= n && out.size() < most; ++k) {
        const PS_Item *e = PS_Array_Element(h.item, k);
        if (!isNumber(e))
            return {};
        out.push_back(PS_Number_Value(e));
    }
    return out;
}

// ---- Outlines ----

void extendBox(Glyph &g, double x, double y)
{
    // The first point sets both corners. Growing from the zeros a Glyph starts with would pull the
    // origin into the box.
    if (!g.inked) {
        g.xMin = g.xMax = x;
        g.yMin = g.yMax = y;
        g.inked = true;
        return;
    }
    g.xMin = std::min(g.xMin, x);
    g.xMax = std::max(g.xMax, x);
    g.yMin = std::min(g.yMin, y);
    g.yMax = std::max(g.yMax, y);
}

// The parameters in (0, 1) where one coordinate of a cubic has its extremes.
int cubicExtremes(double p0, double p1, double p2, double p3, double t[2])
{
    // The coefficients of the curve's derivative divided by 3, which leaves its roots unchanged.
    // The values 0, 100, 100, 0 give a = 0, b = -200 and c = 100, so the linear case below yields
    // t = 0.5.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    int n = 0;
    auto keep = [&](double v) {
        // The ends 0 and 1 are left out because measure adds both end points itself. A quadratic
        // has at most two roots, so t needs no more than two places.
        if (v > 0 && v < 1)
            t[n++] = v;
    };
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            keep(-c / b);
        return n;
    }
    const double d = b * b - 4 * a * c;
    // Without a real root the coordinate only rises or only falls along the curve, and its ends
    // bound it.
    if (d < 0)
        return 0;
    const double r = std::sqrt(d);
    keep((-b + r) / (2 * a));
    keep((-b - r) / (2 * a));
    return n;
}

// With the values 0, 100, 100, 0 and t = 0.5 this gives 75: the curve reaches 75 although its
// control points lie at 100, which is why measure does not use the control points for the box.
double cubicAt(double p0, double p1, double p2, double p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// The box of the drawn outline (curves by their extremes, as readers measure it).
void measure(Glyph &g)
{
    // The current point, from which the next line or curve starts; each branch below must leave it
    // at the end of its element.
    double x = 0, y = 0;
    for (const Element &e : g.path) {
        if (e.op == 'M') {
            x = e.p[0], y = e.p[1];
            continue;
        }
        // A contour's move counts only once it draws.
        extendBox(g, x, y);
        if (e.op == 'L') {
            x = e.p[0], y = e.p[1];
            extendBox(g, x, y);
            continue;
        }
        const double xs[4] = {x, e.p[0], e.p[2], e.p[4]}, ys[4] = {y, e.p[1], e.p[3], e.p[5]};
        double t[2];
        // An extreme of x is added together with the y at the same parameter. That point lies on
        // the curve, so it cannot make the box too large. The next loop does the same for the
        // extremes of y.
        for (int k = 0, n = cubicExtremes(xs[0], xs[1], xs[2], xs[3], t); k < n; ++k)
            extendBox(g, cubicAt(xs[0], xs[1], xs[2], xs[3], t[k]), cubicAt(ys[0], ys[1], ys[2], ys[3], t[k]));
        for (int k = 0, n = cubicExtremes(ys[0], ys[1], ys[2], ys[3], t); k < n; ++k)
            extendBox(g, cubicAt(xs[0], xs[1], xs[2], xs[3], t[k]), cubicAt(ys[0], ys[1], ys[2], ys[3], t[k]));
        x = e.p[4], y = e.p[5];
        extendBox(g, x, y);
    }
}

// What readType1 found, in the font's own units. matrix has six entries once readType1 returns,
// but bbox may be empty or short, so its users test the size. An fsType of -1 means that the font
// gave none.
struct Type1Font {
    std::string fontName, familyName, fullName, weight, notice, copyright, version;
    double italicAngle = 0, underlinePosition = -100, underlineThickness = 50;
    bool fixedPitch = false;
    std::vector<float> matrix, bbox;
    CffPrivateDict priv{};
    int fsType = -1;
    std::vector<Glyph> glyphs;
};

// Takes at most 14 values; an empty vector, as numbersOf gives for a missing key, leaves a count
// of 0.
void copyDelta(CffDeltaArray &to, const std::vector<float> &from)
{
    to.cnt = long(std::min<size_t>(from.size(), 14));
    for (long i = 0; i < to.cnt; ++i)
        to.array[i] = from[size_t(i)];
}

// Like copyDelta, with a limit of 12 values.
void copyStems(CffStemArray &to, const std::vector<float> &from)
{
    to.cnt = long(std::min<size_t>(from.size(), 12));
    for (long i = 0; i < to.cnt; ++i)
        to.array[i] = from[size_t(i)];
}

// Takes the first dictionary in the storage order of FontDirectory, passing over empty slots and
// values of other types. The result carries no reference of its own; readType1 adds one before it
// puts the font into the graphics state.
PS_Item *findFont(PS_Environment *env)
{
    const PS_Dict *d = env->FontDirectory && env->FontDirectory->type == PS_TYPE_DICT
                           ? env->FontDirectory->value.dict
                           : nullptr;
    for (int32_t i = 0; d && i < d->capacity; ++i) {
        PS_Item *v = d->keys[i] ? d->values[i] : nullptr;
        if (v && v->type == PS_TYPE_DICT)
            return v;
    }
    return nullptr;
}

// The font's program run, its dictionaries read and every charstring drawn in font units.
Type1Font readType1(const char *path)
{
    Interpreter in;
    PS_Register_Font_Operators();
    // The conversion runs no set-up file of the working folder's.
    PS_Init(&in.env, nullptr, nullptr);
    if (!in.env)
        fail("no memory for the PostScript interpreter");
    PS_Environment *env = in.env;
    // Set after PS_Init, so the set-up does not use up the budget, and before the hook, which
    // reads it. The font's program and all its charstrings share this one count.
    g_steps = {env, g_stepBudget, false};
    env->stepHook = countStep;
    PS_Load_File(env, PS_String(path));
    // Tested before the font is looked up: a halted program may have left no font or an unfinished
    // one, and the message should name the real cause.
    if (g_steps.spent)
        fail("the font's program ran too long");
    PS_Item *font = findFont(env);
    if (!font)
        fail("the file defines no font");
    Type1Font out;
    if (numberOf(env, font, "FontType", 1) != 1)
        fail("a font of FontType %g, not a Type 1 font", numberOf(env, font, "FontType", 1));
    // These references last until the function returns. The loop over the charstrings walks the
    // dictionary through a plain pointer and relies on them.
    Held charStrings(env, font, "CharStrings"), privateDict(env, font, "Private"), info(env, font, "FontInfo"),
        encoding(env, font, "Encoding");
    if (!charStrings.item || charStrings.item->type != PS_TYPE_DICT)
        fail("the font has no CharStrings dictionary");
    out.fontName = textOf(env, font, "FontName");
    // writeFont divides 1 by the first entry, so the test further down insists on six numbers and
    // a positive scale. [0.001 0 0 0.001 0 0] passes; a slanted matrix or one with unequal scales
    // does not.
    out.matrix = numbersOf(env, font, "FontMatrix", 6);
    out.bbox = numbersOf(env, font, "FontBBox", 4);
    out.familyName = textOf(env, info.item, "FamilyName");
    out.fullName = textOf(env, info.item, "FullName");
    out.weight = textOf(env, info.item, "Weight");
    out.notice = textOf(env, info.item, "Notice");
    out.copyright = textOf(env, info.item, "Copyright");
    out.version = textOf(env, info.item, "version");
    out.italicAngle = numberOf(env, info.item, "ItalicAngle", 0);
    out.underlinePosition = numberOf(env, info.item, "UnderlinePosition", -100);
    out.underlineThickness = numberOf(env, info.item, "UnderlineThickness", 50);
    out.fixedPitch = numberOf(env, info.item, "isFixedPitch", 0) != 0;
    out.fsType = int(numberOf(env, info.item, "FSType", -1));
    // The name cannot be done without: it names the CFF font, goes into the unique and PostScript
    // name records, and stands in for a missing family or full name.
    if (out.fontName.empty())
        fail("the font has no FontName");
    // The outlines are written in the charstrings' units, which one em of a square scale spans.
    if (out.matrix.size() != 6 || out.matrix[0] <= 0 || out.matrix[1] != 0 || out.matrix[2] != 0 ||
        std::fabs(out.matrix[3] - out.matrix[0]) > 1e-6 * out.matrix[0])
        fail("the font's FontMatrix is not a uniform scale of its own units");

    CffPrivateDict &p = out.priv;
    // Null when the font has no Private dictionary; each lookup below then gives its default or an
    // empty list.
    const PS_Item *pd = privateDict.item;
    copyDelta(p.BlueValues, numbersOf(env, pd, "BlueValues", 14));
    copyDelta(p.OtherBlues, numbersOf(env, pd, "OtherBlues", 10));
    copyDelta(p.FamilyBlues, numbersOf(env, pd, "FamilyBlues", 14));
    copyDelta(p.FamilyOtherBlues, numbersOf(env, pd, "FamilyOtherBlues", 10));
    p.BlueScale = float(numberOf(env, pd, "BlueScale", 0.039625));
    p.BlueShift = float(numberOf(env, pd, "BlueShift", 7));
    p.BlueFuzz = float(numberOf(env, pd, "BlueFuzz", 1));
    // A Type 1 font gives these two as arrays of one number, so the first element is taken, and 0
    // when there is none.
    const std::vector<float> hw = numbersOf(env, pd, "StdHW", 1), vw = numbersOf(env, pd, "StdVW", 1);
    p.StdHW = hw.empty() ? 0 : hw[0];
    p.StdVW = vw.empty() ? 0 : vw[0];
    copyStems(p.StemSnapH, numbersOf(env, pd, "StemSnapH", 12));
    copyStems(p.StemSnapV, numbersOf(env, pd, "StemSnapV", 12));
    p.ForceBold = numberOf(env, pd, "ForceBold", 0) != 0;
    p.LanguageGroup = long(numberOf(env, pd, "LanguageGroup", 0));
    p.ExpansionFactor = 0.06f;

    // Codes by name, the first code of a name that several carry.
    std::map<std::string, int> codes;
    if (encoding.item && encoding.item->type == PS_TYPE_ARRAY)
        for (int32_t k = PS_Array_Length(encoding.item); k >= 1; --k) {
            const PS_Item *e = PS_Array_Element(encoding.item, k);
            if (k <= 256 && e && e->type == PS_TYPE_NAME) {
                const PS_String t = PS_Font_Key_Text(e);
                const std::string name(t.data() ? t.data() : "", t.length());
                if (name != ".notdef")
                    codes[name] = k - 1;
            }
        }

    PS_GState *gs = PS_Current_GState(env);
    if (!gs)
        fail("no graphics state");
    // The new reference is taken before the old font is released, so the font survives even if it
    // is already the current one.
    PS_Ref_Item(font);
    PS_Release_Item(env, &gs->currentFont);
    gs->currentFont = font;
    // The painters are replaced only after the font's program has run, and before the first
    // charstring is drawn.
    in.bindPainters();

    const PS_Dict *cs = charStrings.item->value.dict;
    // Glyphs come in the dictionary's storage order, which means nothing; orderGlyphs gives them
    // their final places. A spent budget ends the loop early.
    for (int32_t i = 0; i < cs->capacity && !g_steps.spent; ++i) {
        if (!cs->keys[i] || !cs->values[i])
            continue;
        const PS_String key = PS_Font_Key_Text(cs->keys[i]);
        Glyph g;
        g.name.assign(key.data() ? key.data() : "", key.length());
        // Such a glyph costs only a warning and the rest of the font is still converted.
        if (g.name.empty() || g.name.size() > 127 || cs->values[i]->type != PS_TYPE_STRING) {
            featureMessage(FEATURE_WARNING, "glyph \"%.127s\" left out: %s", g.name.c_str(),
                           g.name.empty()        ? "no name"
                           : g.name.size() > 127 ? "a name longer than 127 characters"
                                                 : "its charstring is not a string");
            continue;
        }
        // Fetched anew before and after each drawing, because PostScript run by a charstring may
        // leave another graphics state current.
        if ((gs = PS_Current_GState(env)) == nullptr)
            fail("no graphics state");
        PS_Newpath(env);
        // Reset so that a charstring that sets no width gives 0 and not the width of the glyph
        // before.
        gs->advanceWidth = 0;
        gs->sideBearingX = 0;
        // With the identity matrix the path stays in charstring units, which capturePath can then
        // store without converting. The inverse has to be renewed along with it.
        PS_MTH_Identity3(gs->CTM);
        PS_MTH_Invert3(gs->CTM, gs->inverseCTM);
        gs->fontCodeFlag = 1;
        g_capture = &g.path;
        g_captureOver = false;
        // Operands that a charstring leaves behind are dropped down to this height afterwards, so
        // they neither pile up nor reach the next glyph.
        const int32_t operands = PS_Stack_Height(env->operandStack);
        PS_Item *ignored = nullptr;
        T1FO(env, cs->values[i], &ignored);
        PS_Release_Item(env, &ignored);
        // Cleared before g is moved into the list, since the pointer would go on naming the
        // emptied path.
        g_capture = nullptr;
        while (PS_Stack_Height(env->operandStack) > operands)
            PS_Drop_Operand(env);
        if ((gs = PS_Current_GState(env)) == nullptr)
            fail("no graphics state");
        gs->fontCodeFlag = 0;
        PS_Newpath(env);
        // Unlike a glyph without a name, this one ends the conversion, as its captured path is
        // incomplete.
        if (g_captureOver)
            fail("glyph \"%s\" draws more than %zu path elements", g.name.c_str(), kGlyphElements);
        g.width = gs->advanceWidth;
        const auto c = codes.find(g.name);
        g.code = c == codes.end() ? -1 : c->second;
        out.glyphs.push_back(std::move(g));
    }
    // The loop also ends when the budget runs out, and a list with glyphs missing must not pass
    // for the whole font.
    if (g_steps.spent)
        fail("the font's charstrings ran too long");
    return out;
}

// ---- Glyph order and characters ----

// .notdef first (made empty when the font lacks it), then the encoded glyphs by code, then the
// others by name.
void orderGlyphs(std::vector<Glyph> &glyphs)
{
    // Glyphs without a code sort as 1 << 20, above the highest code of 255, and among themselves
    // by name. With A at 65, B at 66 and an uncoded "a.alt" the order is .notdef, A, B, a.alt.
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph &a, const Glyph &b) {
        const bool an = a.name == ".notdef", bn = b.name == ".notdef";
        if (an != bn)
            return an;
        const int ac = a.code < 0 ? 1 << 20 : a.code, bc = b.code < 0 ? 1 << 20 : b.code;
        if (ac != bc)
            return ac < bc;
        return a.name < b.name;
    });
    // Glyph 0 of an OpenType font is .notdef. The one made here has no width and no outline.
    if (glyphs.empty() || glyphs[0].name != ".notdef") {
        Glyph notdef;
        notdef.name = ".notdef";
        glyphs.insert(glyphs.begin(), notdef);
    }
    // The tables store glyph numbers and their count in 16 bits, and writeFont casts the count to
    // uint16_t without another test.
    if (glyphs.size() > 65535)
        fail("the font has %zu glyphs, more than an OpenType font holds", glyphs.size());
}

// ---- The CFF ----

struct CffOut {
    std::vector<uint8_t> bytes;
};

// One callback for three tasks: size 0 frees, a null old block allocates, anything else resizes.
// Size 0 is handled first because realloc does not treat it the same way everywhere.
void *manage(CffMemCallbacks *, void *old, size_t size)
{
    if (size == 0) {
        std::free(old);
        return nullptr;
    }
    return old ? std::realloc(old, size) : std::malloc(size);
}

// Hands the glyphs to the writer in list order, so the CFF numbers them as the other tables do.
// The calls are nested: the set and the font are begun, the glyphs given, then the font is ended
// with its top dictionary, and the set last.
std::vector<uint8_t> writeCff(Type1Font &font)
{
    CffOut out;
    CffMemCallbacks mem{nullptr, manage};
    CffStmCallbacks stm{};
    stm.direct_ctx = &out;
    stm.open = [](CffStmCallbacks *s, int id, size_t) -> void * {
        // Only the destination stream can be opened; null refuses any other.
        return id == CFF_DST_STREAM_ID ? s->direct_ctx : nullptr;
    };
    stm.write = [](CffStmCallbacks *, void *stream, size_t n, char *p) {
        auto *o = static_cast<CffOut *>(stream);
        o->bytes.insert(o->bytes.end(), p, p + n);
        return n;
    };
    stm.close = [](CffStmCallbacks *, void *) { return 0; };
    // Frees the writer also when fail throws. Being declared after out, mem and stm, it is
    // destroyed while they still exist.
    struct Writer {
        CffWriter *w;
        ~Writer() { cffWriterFree(w); }
    } writer{cffWriterNew(&mem, &stm, CFF_WRITER_VERSION)};
    if (!writer.w)
        fail("no memory for the CFF writer");
    CffWriter *w = writer.w;
    if (cffWriterBeginSet(w, CFF_WRITE_BASE) || cffWriterBeginFont(w))
        fail("the CFF writer cannot begin a font");
    CffGlyphCallbacks *cb = cffWriterGlyphCallbacks(w);
    for (const Glyph &g : font.glyphs) {
        CffGlyphInfo info{};
        info.gname.ptr = const_cast<char *>(g.name.c_str());
        info.gname.impl = -1;
        info.encoding = CffSupCode{nullptr, g.code};
        if (cb->beg(cb, &info) != CFF_GLYPH_CONTINUE)
            fail("the CFF writer refuses glyph \"%s\"", g.name.c_str());
        cb->width(cb, g.width);
        for (const Element &e : g.path) {
            if (e.op == 'M')
                cb->move(cb, e.p[0], e.p[1]);
            else if (e.op == 'L')
                cb->line(cb, e.p[0], e.p[1]);
            else
                cb->curve(cb, e.p[0], e.p[1], e.p[2], e.p[3], e.p[4], e.p[5]);
        }
        cb->end(cb);
        if (const int status = cffWriterGlyphStatus(w))
            fail("the CFF writer refuses glyph \"%s\": %s", g.name.c_str(), cffWriterErrStr(status));
    }
    CffTopDict top{};
    std::string notice = font.notice, copyright = font.copyright;
    // An empty text is passed as a null pointer. The text is taken by reference because the
    // pointer leads into it; the strings used here outlive both end calls below.
    auto set = [](CffString &s, std::string &text) {
        s.ptr = text.empty() ? nullptr : const_cast<char *>(text.c_str());
        s.impl = -1;
    };
    set(top.version, font.version);
    set(top.Notice, notice);
    set(top.Copyright, copyright);
    set(top.FullName, font.fullName);
    set(top.FamilyName, font.familyName);
    set(top.Weight, font.weight);
    top.isFixedPitch = font.fixedPitch;
    top.ItalicAngle = float(font.italicAngle);
    top.UnderlinePosition = float(font.underlinePosition);
    top.UnderlineThickness = float(font.underlineThickness);
    top.UniqueID = -1;
    for (size_t i = 0; i < 4; ++i)
        top.FontBBox[i] = font.bbox.size() == 4 ? font.bbox[i] : 0;
    top.FSType = font.fsType;
    top.cid.UIDBase = -1;
    top.sup.nGlyphs = -1;
    CffFontDict fd{};
    set(fd.FontName, font.fontName);
    // 0.001 is the default matrix of CFF, so it is left out by a count of 0. A font of 2048 units
    // has about 0.000488 here and keeps all six values.
    const bool thousand = std::fabs(font.matrix[0] - 0.001) < 1e-9 && std::fabs(font.matrix[3] - 0.001) < 1e-9 &&
                          font.matrix[4] == 0 && font.matrix[5] == 0;
    fd.FontMatrix.cnt = thousand ? 0 : 6;
    for (int i = 0; i < 6; ++i)
        fd.FontMatrix.array[i] = font.matrix[size_t(i)];
    fd.Private = font.priv;
    top.FDArray.cnt = 1;
    top.FDArray.array = &fd;
    if (const int status = cffWriterEndFont(w, &top))
        fail("the CFF writer cannot end the font: %s", cffWriterErrStr(status));
    if (const int status = cffWriterEndSet(w))
        fail("the CFF writer cannot write the font: %s", cffWriterErrStr(status));
    if (out.bytes.empty())
        fail("the CFF writer wrote nothing");
    return out.bytes;
}

// ---- The sfnt tables ----

struct Table {
    uint32_t tag;
    // A block for std::free, owned by the Tables list until writeFont hands it to the font and
    // sets this to null.
    uint8_t *data = nullptr;
    uint32_t length = 0;
};

// Packs the characters with the first in the highest byte: "head" becomes 0x68656164. The array
// parameter admits only literals of four characters and the closing zero.
constexpr uint32_t tagOf(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint8_t(t[3]);
}

// Owns the encoded blocks, so a fail at a later table frees the earlier ones.
struct Tables {
    std::vector<Table> list;
    ~Tables()
    {
        for (Table &t : list)
            std::free(t.data);
    }
    // The encoder runs before its buffer is taken, in a statement of its own: passed beside the
    // buffer in one argument list, it may run after the buffer was read.
    template <class Encode> void add(const char (&what)[5], Encode encode)
    {
        uint8_t *data = nullptr;
        uint32_t length = 0;
        const SfntStatus status = encode(&data, &length);
        // Success without data counts as a failure too. The block is freed here because it is not
        // in the list yet.
        if (status || !data) {
            std::free(data);
            fail("the '%s' table cannot be written (status %d)", what, int(status));
        }
        list.push_back({tagOf(what), data, length});
    }
    void addCopy(uint32_t tag, const uint8_t *bytes, size_t length)
    {
        // The block is filled up with zeros to a multiple of 4 while the stored length stays the
        // true one: 10 bytes take a block of 12. Empty input still gets 4 bytes, so data is not
        // null.
        const size_t padded = (length + 3) & ~size_t(3);
        auto *data = static_cast<uint8_t *>(std::calloc(padded ? padded : 4, 1));
        if (!data)
            throw std::bad_alloc();
        if (length)
            std::memcpy(data, bytes, length);
        list.push_back({tag, data, uint32_t(length)});
    }
};

// Clamped before the cast, which would otherwise wrap: 40000 becomes 32767.
int16_t clamp16(double v) { return int16_t(std::lround(std::clamp(v, -32768.0, 32767.0))); }
uint16_t clampU16(double v) { return uint16_t(std::lround(std::clamp(v, 0.0, 65535.0))); }

std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

// The first word of the list found anywhere in the text decides, so longer words must stand before
// those they contain: with "bold" ahead of "semibold", "SemiBold" would give 700 instead of 600.
// Text without a known word gives 400.
int weightClass(const std::string &weight)
{
    const std::string w = lower(weight);
    static const struct {
        const char *word;
        int value;
    } kWeights[] = {{"thin", 100},     {"extralight", 200}, {"ultralight", 200}, {"light", 300},
                    {"semibold", 600}, {"demibold", 600},   {"demi", 600},       {"extrabold", 800},
                    {"ultrabold", 800}, {"heavy", 900},     {"black", 900},      {"bold", 700},
                    {"medium", 500}};
    for (const auto &k : kWeights)
        if (w.find(k.word) != std::string::npos)
            return k.value;
    return 400;
}

// Latin-1 text as UTF-16 units in host order, as the name codec takes them (a Type 1 font's
// strings are Latin-1 or ASCII).
std::vector<uint8_t> utf16(const std::string &text)
{
    std::vector<uint8_t> out(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        // Latin-1 codes equal the first 256 of Unicode, so each byte becomes one unit of the same
        // value; the cast keeps bytes above 127 from turning negative.
        const uint16_t unit = uint8_t(text[i]);
        std::memcpy(&out[2 * i], &unit, 2);
    }
    return out;
}

std::string fixed(double v)
{
    char b[32];
    snprintf(b, sizeof b, "%.3f", v);
    return b;
}

// The Windows Unicode name records: copyright, family, subfamily, unique name, full name,
// version and PostScript name.
void addName(Tables &t, const Type1Font &font, const std::string &subfamily, double revision,
             const std::vector<uint8_t> *featureNames)
{
    const std::string family = !font.familyName.empty() ? font.familyName : font.fontName;
    const std::string full = !font.fullName.empty() ? font.fullName : font.fontName;
    const std::string version = "Version " + fixed(revision);
    const std::string notice = !font.copyright.empty() ? font.copyright : font.notice;
    const std::pair<uint16_t, std::string> names[] = {
        {0, notice},     {1, family}, {2, subfamily}, {3, fixed(revision) + ";" + font.fontName},
        {4, full},       {5, version}, {6, font.fontName}};
    std::vector<std::vector<uint8_t>> strings;
    std::vector<NameRecord> records;
    for (const auto &n : names) {
        if (n.second.empty())
            continue;
        // 5000 characters take 10000 bytes here, well within the 16-bit length of a name record.
        strings.push_back(utf16(n.second.substr(0, 5000)));
    }
    // Counts only the names that are not empty, in step with the loop above. The records point
    // into strings, which must therefore last until the table is encoded.
    size_t k = 0;
    for (const auto &n : names) {
        if (n.second.empty())
            continue;
        std::vector<uint8_t> &s = strings[k++];
        // Platform 3, encoding 1 and language 0x409 stand for Windows, Unicode and US English.
        records.push_back({3, 1, 0x409, n.first, uint16_t(s.size()), s.data()});
    }
    // The feature file's own names (stylistic set and size names) join the font's.
    NameTable *given = nullptr;
    // Records taken over from the feature file still point into this table, so it is freed on
    // return, after the encoding.
    struct Freer {
        NameTable **t;
        ~Freer() { SfntFreeName(t); }
    } freer{&given};
    if (featureNames && SfntExtIntName(featureNames->data(), uint32_t(featureNames->size()), &given) == 0)
        for (uint16_t i = 0; i < given->count; ++i) {
            const NameRecord &r = given->records[i];
            // A nameID already in the list is passed over, so the feature file cannot replace the
            // font's own family or version.
            bool taken = false;
            for (const NameRecord &own : records)
                taken = taken || own.nameID == r.nameID;
            if (!taken)
                records.push_back(r);
        }
    NameTable table{0, uint16_t(records.size()), records.data()};
    t.add("name", [&](uint8_t **data, uint32_t *length) { return SfntIntExtName(&table, data, length); });
}

void addCmap(Tables &t, const std::vector<Glyph> &glyphs)
{
    std::vector<CmapMapping> bmp, full;
    // Being sorted by code, the map also puts the mappings in the rising order that cmap formats 4
    // and 12 need.
    std::map<uint32_t, uint16_t> seen;
    for (size_t gid = 1; gid < glyphs.size(); ++gid) {
        const uint32_t u = glyphs[gid].unicode;
        // Of two glyphs for one character the first in glyph order (an encoded one) keeps it.
        if (u && !seen.count(u))
            seen[u] = uint16_t(gid);
    }
    for (const auto &[code, gid] : seen) {
        full.push_back({code, 0, gid, 0});
        if (code <= 0xFFFF)
            bmp.push_back({code, 0, gid, 0});
    }
    // The subtables point into bmp and full, which are complete by now and must not grow again.
    std::vector<CmapSubtable> subtables;
    CmapSubtable s4{};
    s4.platformID = 3;
    s4.encodingID = 1;
    s4.format = 4;
    s4.mappings = {uint32_t(bmp.size()), uint32_t(bmp.size()), bmp.data()};
    subtables.push_back(s4);
    // The sizes differ only when some code lies above 0xFFFF. Format 12 is then added and repeats
    // the lower codes, since full holds them all.
    if (full.size() != bmp.size()) {
        CmapSubtable s12{};
        s12.platformID = 3;
        s12.encodingID = 10;
        s12.format = 12;
        s12.mappings = {uint32_t(full.size()), uint32_t(full.size()), full.data()};
        subtables.push_back(s12);
    }
    CmapTable table{0, uint16_t(subtables.size()), uint32_t(glyphs.size()), subtables.data()};
    t.add("cmap", [&](uint8_t **data, uint32_t *length) { return SfntIntExtCmap(&table, data, length); });
}

uint32_t secondsSince1904()
{
    // The difference between the epochs of 1904 and 1970: 66 years with 17 leap days are 24107
    // days of 86400 seconds.
    return uint32_t(uint64_t(std::time(nullptr)) + 2082844800ull);
}

// A glyph's place in the list is the GID the feature compiler sees, so the list must be in its
// final order and stay so. The shared name table is filled for this one run and cleared before
// errors are reported; if something throws in between, type1ConvertFont clears it.
std::vector<FeatureTableBytes> compileFeatures(const std::vector<Glyph> &glyphs, const char *featureFile,
                                               const char *searchFolder)
{
    if (!featureFile)
        return {};
    std::vector<const char *> names;
    for (const Glyph &g : glyphs)
        names.push_back(g.name.c_str());
    if (name2gidSetNames(names.data(), int(names.size())))
        throw std::bad_alloc();
    std::string folder = featureFile;
    const size_t slash = folder.find_last_of('/');
    // "fonts/a.fea" gives "fonts", and a bare "a.fea" gives "./".
    folder = slash == std::string::npos ? std::string("./") : folder.substr(0, slash);
    FeatureBuildResult built = featureBuild(featureFile, folder, searchFolder ? searchFolder : "");
    name2gidClear();
    if (built.errors)
        fail("aborting because of errors in the feature file");
    return std::move(built.tables);
}

// Builds the tables in memory and uses outputPath only in the SfntWrite at the end, so an earlier
// failure does not reach the output file.
void writeFont(Type1Font &font, const char *outputPath, const char *featureFile, const char *searchFolder)
{
    std::vector<Glyph> &glyphs = font.glyphs;
    // The matrix holds floats, so 0.001 gives a value very near 1000; it is rounded only where
    // head stores it.
    const double unitsPerEm = 1.0 / font.matrix[0];
    if (unitsPerEm < 16 || unitsPerEm > 16384)
        fail("the font's FontMatrix gives %g units per em, outside 16 to 16384", unitsPerEm);
    const std::vector<FeatureTableBytes> features = compileFeatures(glyphs, featureFile, searchFolder);
    // The feature file's name table is merged into the font's by addName and skipped when the
    // other feature tables are copied, or the font would hold two.
    const std::vector<uint8_t> *featureNames = nullptr;
    for (const FeatureTableBytes &table : features)
        if (table.tag == tagOf("name"))
            featureNames = &table.bytes;
    const std::vector<uint8_t> cff = writeCff(font);
    Tables t;
    t.addCopy(tagOf("CFF "), cff.data(), cff.size());

    double xMin = 0, yMin = 0, xMax = 0, yMax = 0, widest = 0, sumWidths = 0;
    double minLsb = 0, minRsb = 0, maxExtent = 0;
    bool any = false;
    int widths = 0;
    std::vector<HmtxEntry> hmtx;
    for (const Glyph &g : glyphs) {
        widest = std::max(widest, double(g.width));
        // Glyphs without a width, such as many combining marks, would pull the average for OS/2
        // down, so they are not counted.
        if (g.width > 0) {
            sumWidths += g.width;
            ++widths;
        }
        hmtx.push_back({clampU16(g.width), clamp16(g.inked ? std::floor(g.xMin) : 0)});
        if (!g.inked)
            continue;
        // Rounded outwards like the box in head: with a width of 500, xMin 20.4 and xMax 479.2
        // both bearings are 20.
        const double lsb = std::floor(g.xMin), rsb = g.width - std::ceil(g.xMax);
        // The first glyph with an outline sets the values. Starting from 0 would hide a smallest
        // bearing that is above 0.
        if (!any) {
            xMin = g.xMin, yMin = g.yMin, xMax = g.xMax, yMax = g.yMax;
            minLsb = lsb, minRsb = rsb, maxExtent = std::ceil(g.xMax);
            any = true;
        } else {
            xMin = std::min(xMin, g.xMin), yMin = std::min(yMin, g.yMin);
            xMax = std::max(xMax, g.xMax), yMax = std::max(yMax, g.yMax);
            minLsb = std::min(minLsb, lsb), minRsb = std::min(minRsb, rsb);
            maxExtent = std::max(maxExtent, std::ceil(g.xMax));
        }
    }
    const uint16_t numGlyphs = uint16_t(glyphs.size());
    // atof gives 0 for an empty version or one that does not start with a number, and "001.005"
    // gives 1.005. The upper limit keeps the 16.16 value within 32 signed bits.
    const double revision = std::clamp(std::atof(font.version.c_str()), 0.0, 32767.0);
    const std::string w = lower(font.weight);
    const int weight = weightClass(font.weight);
    // Semibold faces of 600 count as bold too. The subfamily name, macStyle and fsSelection all
    // use these two flags and so agree with each other.
    const bool bold = weight >= 600, italic = font.italicAngle != 0;
    const std::string subfamily = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";

    HeadRecord head{};
    head.version = 0x10000;
    // As 16.16 fixed point, 1.005 becomes 65863.68 and is stored as 65864.
    head.fontRevision = uint32_t(std::lround(revision * 65536.0));
    head.magicNumber = 0x5F0F3CF5;
    head.flags = 0x3;
    head.unitsPerEm = uint16_t(std::lround(unitsPerEm));
    head.created = head.modified = secondsSince1904();
    head.xMin = clamp16(std::floor(xMin));
    head.yMin = clamp16(std::floor(yMin));
    head.xMax = clamp16(std::ceil(xMax));
    head.yMax = clamp16(std::ceil(yMax));
    head.macStyle = uint16_t((bold ? 1 : 0) | (italic ? 2 : 0));
    head.lowestRecPPEM = 3;
    head.fontDirectionHint = 2;
    t.add("head", [&](uint8_t **data, uint32_t *length) { return SfntIntExtHead(&head, data, length); });

    // Line spacing from the font's box, as a Type 1 font gives no ascender of its own.
    const double ascender = font.bbox.size() == 4 ? font.bbox[3] : yMax;
    const double descender = font.bbox.size() == 4 ? font.bbox[1] : yMin;
    HheaRecord hhea{};
    hhea.version = 0x10000;
    hhea.ascender = clamp16(ascender);
    hhea.descender = clamp16(descender);
    hhea.advanceWidthMax = clampU16(widest);
    hhea.minLeftSideBearing = clamp16(minLsb);
    hhea.minRightSideBearing = clamp16(minRsb);
    hhea.xMaxExtent = clamp16(maxExtent);
    // A rise of 1 and a run of 0 make an upright caret. ItalicAngle is negative for a slant to the
    // right, hence the minus sign below: -12 degrees at 1000 units per em give a run of 213.
    hhea.caretSlopeRise = italic ? clamp16(unitsPerEm) : 1;
    hhea.caretSlopeRun = italic ? clamp16(-unitsPerEm * std::tan(font.italicAngle * M_PI / 180.0)) : 0;
    // Equal to the glyph count, since hmtx holds a full entry for each glyph.
    hhea.numberOfHMetrics = numGlyphs;
    t.add("hhea", [&](uint8_t **data, uint32_t *length) { return SfntIntExtHhea(&hhea, data, length); });

    t.add("hmtx", [&](uint8_t **data, uint32_t *length) {
        return SfntIntExtHmtx(hmtx.data(), numGlyphs, numGlyphs, data, length);
    });

    MaxpRecord maxp{};
    // Version 0.5, the short form for CFF outlines, holds just the version and the glyph count in
    // its 6 bytes.
    maxp.version = 0x5000;
    maxp.numGlyphs = numGlyphs;
    maxp.tableLength = 6;
    t.add("maxp", [&](uint8_t **data, uint32_t *length) { return SfntIntExtMaxp(&maxp, numGlyphs, data, length); });

    addName(t, font, subfamily, revision, featureNames);

    Os2Record os2{};
    os2.version = 4;
    os2.xAvgCharWidth = clamp16(widths ? sumWidths / widths : 0);
    os2.usWeightClass = uint16_t(weight);
    os2.usWidthClass = 5;
    // The mask keeps bits 1 to 3, 8 and 9. A font that gave no FSType gets 0.
    os2.fsType = uint16_t(font.fsType >= 0 ? font.fsType & 0x030E : 0);
    const double em = unitsPerEm;
    // These sizes and offsets are fixed shares of the em, not read from the font: 1000 units give
    // 650, 600 and 75 for the subscript.
    os2.ySubscriptXSize = clamp16(em * 0.65);
    os2.ySubscriptYSize = clamp16(em * 0.6);
    os2.ySubscriptYOffset = clamp16(em * 0.075);
    os2.ySuperscriptXSize = clamp16(em * 0.65);
    os2.ySuperscriptYSize = clamp16(em * 0.6);
    os2.ySuperscriptYOffset = clamp16(em * 0.35);
    os2.yStrikeoutSize = clamp16(font.underlineThickness);
    os2.yStrikeoutPosition = clamp16(em * 0.25);
    std::memcpy(os2.achVendID, "NONE", 4);
    // 0x40 marks a regular face and is set only without the other two; bold italic gives 0x21.
    os2.fsSelection = uint16_t(italic ? 0x01 : 0) | uint16_t(bold ? 0x20 : 0) | uint16_t(!bold && !italic ? 0x40 : 0);
    // Started the wrong way round, so that first stays above last when no glyph has a character,
    // and both fields are then written as 0. Codes above 0xFFFF count as 0xFFFF, the most the
    // fields hold.
    uint32_t first = 0xFFFF, last = 0;
    for (const Glyph &g : glyphs)
        if (g.unicode) {
            first = std::min(first, std::min<uint32_t>(g.unicode, 0xFFFF));
            last = std::max(last, std::min<uint32_t>(g.unicode, 0xFFFF));
            for (const UnicodeRangeRow &row : UnicodeRangeTable)
                if (int32_t(g.unicode) >= row.first && int32_t(g.unicode) <= row.last && row.bit >= 0)
                    OS2UnicodeRangeSet(&os2, row.bit);
        }
    os2.usFirstCharIndex = uint16_t(first > last ? 0 : first);
    os2.usLastCharIndex = uint16_t(first > last ? 0 : last);
    os2.sTypoAscender = clamp16(ascender);
    os2.sTypoDescender = clamp16(descender);
    os2.sTypoLineGap = 0;
    os2.usWinAscent = clampU16(std::max(ascender, std::ceil(yMax)));
    // This field counts downwards as positive, so both signs are turned. A descender of -200 with
    // a yMin of -215.5 gives 216.
    os2.usWinDescent = clampU16(std::max(-descender, -std::floor(yMin)));
    // The top of the named glyph's outline, or 0 when the font lacks the glyph or it draws
    // nothing.
    auto top = [&](const char *name) {
        for (const Glyph &g : glyphs)
            if (g.name == name && g.inked)
                return clamp16(std::ceil(g.yMax));
        return int16_t(0);
    };
    os2.sxHeight = top("x");
    os2.sCapHeight = top("H");
    os2.usDefaultChar = 0;
    os2.usBreakChar = 32;
    os2.usMaxContext = 0;
    // Latin 1 when the font covers Windows Latin 1's letters.
    int latin1 = 0;
    for (const Glyph &g : glyphs)
        latin1 += (g.unicode >= 0xC0 && g.unicode <= 0xFF) ? 1 : 0;
    // The range holds 64 codes, so up to four may be missing.
    if (latin1 >= 60)
        OS2CodePageRangeSet(&os2, 0);
    t.add("OS/2", [&](uint8_t **data, uint32_t *length) { return SfntIntExtOs2(&os2, data, length); });

    PostTable post{};
    // Version 3.0 carries no glyph names; the CFF table already has them.
    post.version = 0x30000;
    post.italicAngle = int32_t(std::lround(font.italicAngle * 65536.0));
    post.underlinePosition = clamp16(font.underlinePosition);
    post.underlineThickness = clamp16(font.underlineThickness);
    post.isFixedPitch = font.fixedPitch ? 1 : 0;
    t.add("post", [&](uint8_t **data, uint32_t *length) { return SfntIntExtPost(&post, data, length); });

    addCmap(t, glyphs);
    for (const FeatureTableBytes &table : features)
        if (table.tag != tagOf("name"))
            t.addCopy(table.tag, table.bytes.data(), table.bytes.size());

    // A font built in memory: the entries own their blocks until SfntClose.
    SfntFont *sfnt = static_cast<SfntFont *>(std::calloc(1, sizeof(SfntFont)));
    if (!sfnt)
        throw std::bad_alloc();
    struct Closer {
        SfntFont *f;
        ~Closer() { SfntClose(&f); }
    } closer{sfnt};
    sfnt->directory = static_cast<SfntDirectory *>(std::calloc(1, sizeof(SfntDirectory)));
    sfnt->info = static_cast<SfntFontInfo *>(std::calloc(1, sizeof(SfntFontInfo)));
    if (!sfnt->directory || !sfnt->info)
        throw std::bad_alloc();
    // The characters "OTTO", which mark an sfnt with CFF outlines.
    sfnt->directory->sfntVersion = 0x4F54544F;
    for (Table &table : t.list) {
        SfntTableEntry entry{table.data, table.tag, 0, 0, table.length};
        if (SfntAddTable(sfnt, &entry))
            fail("the table list cannot be built");
        // The font owns the block from here on, and clearing the pointer keeps the destructor of
        // Tables from freeing it again. When SfntAddTable fails, the block is still freed there.
        table.data = nullptr;
    }
    if (SfntReadInfo(sfnt))
        fail("the font's header tables cannot be read back");
    // errno may be 0 when no system call failed; EIO then gives the message some text.
    if (const SfntStatus status = SfntWrite(sfnt, outputPath))
        fail("file error <%s> [%s] (status %d)", std::strerror(errno ? errno : EIO), outputPath, int(status));
}

} // namespace

// Gives 0, or 1 with the cause in error, cut to errorSize. Without a buffer only the message is
// lost. Failure and bad_alloc are both caught here, after unwinding has released everything the
// conversion held.
int type1ConvertFont(const char *sourcePath, const char *outputPath, const char *featureFile,
                     const char *searchFolder, char *error, size_t errorSize)
{
    auto report = [&](const std::string &text) {
        if (error && errorSize)
            snprintf(error, errorSize, "%s", text.c_str());
        return 1;
    };
    if (!sourcePath || !outputPath)
        return report("no source or output path");
    try {
        Type1Font font = readType1(sourcePath);
        orderGlyphs(font.glyphs);
        // Runs after orderGlyphs, so an added .notdef is included, and before writeFont, whose
        // metrics need the boxes and whose cmap and OS/2 need the characters.
        for (Glyph &g : font.glyphs) {
            measure(g);
            g.unicode = g.name == ".notdef" ? 0 : aglCharacterOf(g.name.c_str());
        }
        writeFont(font, outputPath, featureFile, searchFolder);
    } catch (const Failure &f) {
        // The name table may still be filled if memory ran out during the feature compile, and it
        // points at the glyph names' list for this font only.
        name2gidClear();
        return report(f.text);
    } catch (const std::bad_alloc &) {
        name2gidClear();
        return report("out of memory");
    }
    return 0;
}

// Zero or a negative number brings back the default.
void type1SetStepBudget(int64_t steps) { g_stepBudget = steps > 0 ? steps : kSteps; }

// Has to run before the feature library can convert Type 1 sources, as it reaches type1ConvertFont
// through this registration.
void fontConvertRegister()
{
    PS_Register_Font_Operators();
    featureSetType1Converter(type1ConvertFont);
}
