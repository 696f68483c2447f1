/*
 * Parses SVG text with libxml2 and walks the element tree in document order, reporting groups,
 * shapes, transforms and styles as calls on a table of callbacks. A handle is created, filled from
 * a buffer, rendered and finally destroyed; bare path data can be walked without a handle. Walk
 * carries the table, the caller's closure and the first non-zero status through the recursion, and
 * SVG_CALL stops all further calls once that status is set. Numbers in attributes go through
 * Scanner, which never moves past a number it cannot read. Coordinates are reported untransformed:
 * matrices go to the engine, which has to apply them itself.
 */
#include "svgwalk.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// The handle owns its document. doc is null after svg_create and after a parse that got as far as
// dropping the old document and then failed; svg_render refuses the handle in that state.
struct svg_t {
    xmlDocPtr doc;
};

namespace {

constexpr const char *kSvgNamespace = "http://www.w3.org/2000/svg";
// An entity's text is taken as it stands, one level deep, and an attribute
// of more than this many bytes is cut: a document of nested entities cannot
// grow a value beyond it.
constexpr size_t kMaxValue = 1 << 24;
// libxml2 stops at 256 levels already; the walk keeps its own bound so that
// its recursion never depends on the parser's.
constexpr int kMaxDepth = 300;

// The number scanner of SVG's grammar: sign, digits with an optional
// fraction, an optional exponent. Locale-independent and exact.
struct Scanner {
    // p only moves forward and end is one past the last byte. Reads compare the two first, so the
    // text needs no terminator and may be a slice of a longer buffer.
    const char *p;
    const char *end;

    bool atEnd() const { return p >= end; }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
    void skipSpace()
    {
        while (p < end && isSpace(*p))
            ++p;
    }
    // Blanks with at most one comma among them.
    void skipSeparator()
    {
        skipSpace();
        if (p < end && *p == ',') {
            ++p;
            skipSpace();
        }
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    // Tells whether another set of arguments may follow without its command letter being repeated.
    // It looks at one character only, so a lone "-" passes here and is refused later by number().
    bool startsNumber() const
    {
        if (p >= end)
            return false;
        const char c = *p;
        return isDigit(c) || c == '-' || c == '+' || c == '.';
    }
    // A finite number, or false with p unchanged. One pass: up to 15
    // significant digits and a power of ten up to 22 make the value exact
    // with one division or product, rounded as from_chars rounds it; other
    // numbers go to from_chars.
    bool number(double *out)
    {
        // Integers of up to 9 digits, the most common numbers of path data,
        // without the general scan.
        const char *q = p;
        // The sign is kept apart from the digits, so that "-0" still gives a negative zero.
        const bool negative = q < end && *q == '-';
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char *first = q;
        uint32_t m = 0;
        // Nine digits give at most 999999999, which fits 32 bits. With a tenth digit the loop
        // stops in front of it, the test below sees a digit, and the general scan starts over from
        // p, which has not moved.
        while (q < end && isDigit(*q) && q - first < 9)
            m = m * 10 + uint32_t(*q++ - '0');
        // A point or an "e" after the digits also leads to the general scan, since the number may
        // go on there. Any other character ends it: "10-5" reads as 10 and leaves "-5" for the
        // next call.
        if (q > first && (q == end || (!isDigit(*q) && *q != '.' && *q != 'e' && *q != 'E'))) {
            *out = negative ? -double(m) : double(m);
            p = q;
            return true;
        }
        return generalNumber(out);
    }

    bool generalNumber(double *out)
    {
        static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const char *q = p;
        const bool negative = q < end && *q == '-';
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        // The start after the sign is remembered because from_chars accepts no leading plus; the
        // sign is put back at the end for both ways of computing the value.
        const char *mantissa = q;
        // The value is m times ten to the power of scale. "0.05" skips both zeros, the second
        // lowering scale to -1, then takes the 5 with scale -2, and 5 / 100 is the result. digits
        // counts the significant digits, including those past the fifteenth that m no longer takes
        // in.
        uint64_t m = 0;
        int digits = 0, scale = 0;
        bool any = false;
        for (; q < end && isDigit(*q); ++q) {
            any = true;
            if (m == 0 && *q == '0')
                continue; // leading zeros count for nothing
            if (++digits <= 15)
                m = m * 10 + uint64_t(*q - '0');
            else
                ++scale;
        }
        if (q < end && *q == '.') {
            for (++q; q < end && isDigit(*q); ++q) {
                any = true;
                if (m == 0 && *q == '0') {
                    --scale;
                    continue;
                }
                // Fraction digits past the fifteenth change neither m nor scale. They still raise
                // digits, which sends the number to from_chars, where the whole text is read
                // again.
                if (++digits <= 15) {
                    m = m * 10 + uint64_t(*q - '0');
                    --scale;
                }
            }
        }
        // A sign or a point without a digit is no number. A digit on either side of the point is
        // enough, so "5." and ".5" are both read.
        if (!any)
            return false;
        // The exponent is taken only when a digit follows the "e" and its sign. In "2em" none
        // does, so the number is 2 and p stops at "em", where parseLength then finds the unit.
        if (q < end && (*q == 'e' || *q == 'E')) {
            const char *r = q + 1;
            bool negativeExponent = false;
            if (r < end && (*r == '+' || *r == '-'))
                negativeExponent = *r++ == '-';
            if (r < end && isDigit(*r)) {
                int e = 0;
                for (; r < end && isDigit(*r); ++r)
                    if (e < 100000)
                        e = e * 10 + (*r - '0');
                scale += negativeExponent ? -e : e;
                q = r;
            }
        }
        double v = 0;
        // Zero is settled first, whatever its exponent: "0e999" is 0 and needs neither the table
        // nor from_chars.
        if (m == 0) {
            v = 0;
        } else if (digits <= 15 && scale >= -22 && scale <= 22) {
            // Integers below 10^15 and the powers up to 10^22 are exact as doubles, so the single
            // operation rounds only once.
            v = scale < 0 ? double(m) / kPowers[-scale] : double(m) * kPowers[scale];
        } else {
            const auto result = std::from_chars(mantissa, q, v, std::chars_format::general);
            // A value out of range, such as "1e400", counts as no number at all. p stays where it
            // was, so a caller that loops over numbers ends its list there.
            if (result.ec != std::errc() || result.ptr != q || !std::isfinite(v))
                return false;
        }
        *out = negative ? -v : v;
        p = q;
        return true;
    }
    // An arc flag: a single 0 or 1, which needs no separator after it.
    bool flag(int *out)
    {
        if (p < end && (*p == '0' || *p == '1')) {
            *out = *p - '0';
            ++p;
            return true;
        }
        return false;
    }
};

// Passed by reference through the whole walk, so a status set deep in the tree ends the loops of
// the levels above it as well.
struct Walk {
    const svg_render_engine_t *e;
    void *closure;
    int status = 0;
};

// A callback that is null is skipped and leaves the status alone, so an engine fills in only what
// it needs. After a non-zero status nothing more is called, not even the end_group or end_element
// that belongs to a begin already reported; the caller has to cope with open levels. The do-while
// makes the call one statement, usable between if and else. Arguments are not evaluated when the
// call is skipped.
#define SVG_CALL(w, name, ...)                                                                                        \
    do {                                                                                                              \
        if ((w).status == 0 && (w).e->name)                                                                           \
            (w).status = (w).e->name((w).closure, ##__VA_ARGS__);                                                     \
    } while (0)

// The numbers one step takes, flags of an arc included. walkPath handles Z before it asks, so the
// letters it asks about need at least one number and each repeated step consumes some text.
int argumentCount(char upper)
{
    switch (upper) {
    case 'M':
    case 'L':
    case 'T': return 2;
    case 'H':
    case 'V': return 1;
    case 'C': return 6;
    case 'S':
    case 'Q': return 4;
    case 'A': return 7;
    default: return 0;
    }
}

bool isCommand(char c)
{
    switch (c) {
    case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v': case 'C': case 'c':
    case 'S': case 's': case 'Q': case 'q': case 'T': case 't': case 'A': case 'a': case 'Z': case 'z':
        return true;
    default:
        return false;
    }
}

// Runs one step per pass of the loop: a letter, or further numbers under the letter before, then
// the arguments, then one callback with absolute coordinates. Data in error ends the path without
// a status of its own; the steps already reported stand, and the result is 0 unless a callback
// failed.
int walkPath(const char *d, size_t length, Walk &w)
{
    Scanner s{d, d + length};
    // (cx, cy) is the current point and (sx, sy) the start of the current subpath, both absolute.
    double cx = 0, cy = 0, sx = 0, sy = 0;
    double qx = 0, qy = 0; // control point of the last cubic or quadratic step
    char previous = 0; // upper-case letter of the last step
    char command = 0;
    bool open = false; // a subpath has begun and was not closed
    s.skipSpace();
    while (w.status == 0) {
        s.skipSpace();
        if (s.atEnd())
            break;
        if (isCommand(*s.p)) {
            command = *s.p++;
            // previous is zero only until the first step is complete, so this test applies to the
            // start of the data alone.
            if (!previous && command != 'M' && command != 'm')
                break; // path data begins with a move
        } else if (!(command && command != 'Z' && command != 'z' && s.startsNumber())) {
            break;
        }
        // Clearing bit 0x20 turns an ASCII letter into upper case; the letters that differ from
        // the result are the relative ones.
        const char upper = char(command & ~0x20);
        const bool relative = command != upper;
        if (upper == 'Z') {
            SVG_CALL(w, close_path);
            // The current point returns to the start of the subpath, so a relative step after the
            // close is measured from there.
            cx = sx;
            cy = sy;
            previous = 'Z';
            open = false;
            continue;
        }
        double a[7] = {};
        const int n = argumentCount(upper);
        bool complete = true;
        // All arguments are read before anything is reported, so a step cut short, such as "L 10",
        // leaves no trace.
        for (int i = 0; i < n && complete; ++i) {
            s.skipSeparator();
            if (upper == 'A' && (i == 3 || i == 4)) {
                int f = 0;
                complete = s.flag(&f);
                a[i] = f;
            } else {
                complete = s.number(&a[i]);
            }
        }
        if (!complete)
            break;
        s.skipSeparator();
        // The offset is the point before the step and serves every pair in it, control points
        // included. From (10,10), "c 0 5 5 10 10 10" has its controls at (10,15) and (15,20) and
        // its end at (20,20).
        const double ox = relative ? cx : 0, oy = relative ? cy : 0;
        // A drawing step after a close begins its subpath where the closed
        // one began.
        if (upper != 'M' && !open) {
            SVG_CALL(w, move_to, sx, sy);
            open = true;
        }
        switch (upper) {
        // The move sets both the current point and the start. Since command becomes the line
        // letter of the same case, "m 1 1 2 0" moves to (1,1) and draws a line to (3,1), while
        // previous still records the move.
        case 'M':
            cx = a[0] + ox;
            cy = a[1] + oy;
            sx = cx;
            sy = cy;
            SVG_CALL(w, move_to, cx, cy);
            open = true;
            // Further pairs of a move are lines.
            command = relative ? 'l' : 'L';
            break;
        case 'L':
            cx = a[0] + ox;
            cy = a[1] + oy;
            SVG_CALL(w, line_to, cx, cy);
            break;
        case 'H':
            cx = a[0] + ox;
            SVG_CALL(w, line_to, cx, cy);
            break;
        case 'V':
            cy = a[0] + oy;
            SVG_CALL(w, line_to, cx, cy);
            break;
        case 'C':
        case 'S': {
            double x1, y1, x2, y2, x, y;
            if (upper == 'C') {
                x1 = a[0] + ox;
                y1 = a[1] + oy;
                x2 = a[2] + ox;
                y2 = a[3] + oy;
                x = a[4] + ox;
                y = a[5] + oy;
            } else {
                // The first control point mirrors the last one of the step before about the
                // current point: with the point at (10,0) and the old control at (8,3) it is
                // (12,-3). After any step other than a cubic, qx and qy are stale or belong to a
                // quadratic, so the current point is used.
                const bool reflect = previous == 'C' || previous == 'S';
                x1 = reflect ? 2 * cx - qx : cx;
                y1 = reflect ? 2 * cy - qy : cy;
                x2 = a[0] + ox;
                y2 = a[1] + oy;
                x = a[2] + ox;
                y = a[3] + oy;
            }
            SVG_CALL(w, curve_to, x1, y1, x2, y2, x, y);
            // The second control point is kept, as it is the one a following S mirrors.
            qx = x2;
            qy = y2;
            cx = x;
            cy = y;
            break;
        }
        case 'Q':
        case 'T': {
            double x1, y1, x, y;
            if (upper == 'Q') {
                x1 = a[0] + ox;
                y1 = a[1] + oy;
                x = a[2] + ox;
                y = a[3] + oy;
            } else {
                // Works as for S, but only after a quadratic. The computed control point is stored
                // again below, so a chain of T steps mirrors each control from the one before.
                const bool reflect = previous == 'Q' || previous == 'T';
                x1 = reflect ? 2 * cx - qx : cx;
                y1 = reflect ? 2 * cy - qy : cy;
                x = a[0] + ox;
                y = a[1] + oy;
            }
            SVG_CALL(w, quadratic_curve_to, x1, y1, x, y);
            qx = x1;
            qy = y1;
            cx = x;
            cy = y;
            break;
        }
        // The radii, the rotation and the flags go out as written; only the end point is made
        // absolute. The start of the arc is the current point, which the engine has to keep for
        // itself.
        case 'A':
            cx = a[5] + ox;
            cy = a[6] + oy;
            SVG_CALL(w, arc_to, a[0], a[1], a[2], int(a[3]), int(a[4]), cx, cy);
            break;
        default: break;
        }
        previous = upper;
    }
    return w.status;
}

// Compares the local name, so a prefix makes no difference. An element without a namespace counts
// as SVG, which admits files that declare none; one from another namespace does not, even if it is
// called "rect".
bool isSvgElement(xmlNodePtr node, const char *name)
{
    if (node->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char *>(node->name), name) != 0)
        return false;
    return !node->ns || !node->ns->href
           || std::strcmp(reinterpret_cast<const char *>(node->ns->href), kSvgNamespace) == 0;
}

// The text of a list of text and entity nodes. An internal entity gives its
// declared text as it stands (entities within it are not followed); an
// external entity gives nothing, since it is never loaded.
void appendText(xmlDocPtr doc, xmlNodePtr node, std::string &out)
{
    for (; node && out.size() < kMaxValue; node = node->next) {
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content) {
            out += reinterpret_cast<const char *>(node->content);
        } else if (node->type == XML_ENTITY_REF_NODE) {
            xmlEntityPtr ent = xmlGetDocEntity(doc, node->name);
            if (ent && ent->etype == XML_INTERNAL_GENERAL_ENTITY && ent->content)
                out += reinterpret_cast<const char *>(ent->content);
        }
    }
    // The size is tested before each node, so the last node may take the text past the limit; the
    // excess is cut off here.
    if (out.size() > kMaxValue)
        out.resize(kMaxValue);
}

// The attribute without a namespace of that name: its value in *out.
bool attribute(xmlNodePtr node, const char *name, std::string *out)
{
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        if (a->ns || std::strcmp(reinterpret_cast<const char *>(a->name), name) != 0)
            continue;
        out->clear();
        appendText(node->doc, a->children, *out);
        return true;
    }
    return false;
}

// The same without a copy when the value is one text node, as path data
// almost always is; otherwise the value is built in storage.
bool attributeText(xmlNodePtr node, const char *name, std::string &storage, const char **text, size_t *length)
{
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        if (a->ns || std::strcmp(reinterpret_cast<const char *>(a->name), name) != 0)
            continue;
        xmlNodePtr c = a->children;
        // The pointer goes straight into the tree or into storage, so it holds only while the
        // document lives and storage is unchanged. An empty attribute may have no child node and
        // then yields length 0 through storage.
        if (c && !c->next && c->type == XML_TEXT_NODE && c->content) {
            *text = reinterpret_cast<const char *>(c->content);
            *length = std::strlen(*text);
            return true;
        }
        storage.clear();
        appendText(node->doc, c, storage);
        *text = storage.data();
        *length = storage.size();
        return true;
    }
    return false;
}

// Gives the number and a unit code: 0 for none or an unknown one, otherwise the position in the
// table plus one. "12px" is 12 with unit 1 and "50%" is 50 with unit 9. The unit must follow the
// number directly. The order of the table defines the codes, so new entries cannot go in the
// middle without changing them.
svg_length_t parseLength(const std::string &text)
{
    svg_length_t l{0, 0};
    Scanner s{text.data(), text.data() + text.size()};
    s.skipSpace();
    if (!s.number(&l.value))
        return svg_length_t{0, 0};
    static const char *const units[] = {"px", "pt", "mm", "cm", "in", "pc", "em", "ex", "%"};
    const std::string rest(s.p, s.end);
    for (int i = 0; i < 9; ++i)
        if (rest.compare(0, std::strlen(units[i]), units[i]) == 0)
            l.unit = i + 1;
    return l;
}

// An absent attribute and one that is no number both come back as 0 without a unit; the engine
// cannot tell them from a written 0.
svg_length_t lengthAttribute(xmlNodePtr node, const char *name)
{
    std::string v;
    return attribute(node, name, &v) ? parseLength(v) : svg_length_t{0, 0};
}

// On failure *out is untouched, so a caller can set its default beforehand.
bool numberAttribute(xmlNodePtr node, const char *name, double *out)
{
    std::string v;
    if (!attribute(node, name, &v))
        return false;
    Scanner s{v.data(), v.data() + v.size()};
    s.skipSpace();
    return s.number(out);
}

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// m · n: n acts on a point first.
Matrix multiply(const Matrix &m, const Matrix &n)
{
    Matrix r;
    r.a = m.a * n.a + m.c * n.b;
    r.b = m.b * n.a + m.d * n.b;
    r.c = m.a * n.c + m.c * n.d;
    r.d = m.b * n.c + m.d * n.d;
    r.e = m.a * n.e + m.c * n.f + m.e;
    r.f = m.b * n.e + m.d * n.f + m.f;
    return r;
}

// A transform list as one matrix; false for a list in error, which SVG
// treats as no transform.
bool parseTransform(const std::string &text, Matrix *out)
{
    Scanner s{text.data(), text.data() + text.size()};
    Matrix m;
    static const struct {
        const char *name;
        int min, max;
    } kinds[] = {{"matrix", 6, 6}, {"translate", 1, 2}, {"scale", 1, 2}, {"rotate", 1, 3}, {"skewX", 1, 1},
                 {"skewY", 1, 1}};
    s.skipSeparator();
    while (!s.atEnd()) {
        int kind = -1;
        for (int k = 0; k < 6; ++k) {
            const size_t n = std::strlen(kinds[k].name);
            if (size_t(s.end - s.p) >= n && std::memcmp(s.p, kinds[k].name, n) == 0) {
                kind = k;
                s.p += n;
                break;
            }
        }
        if (kind < 0)
            return false;
        s.skipSpace();
        if (s.atEnd() || *s.p != '(')
            return false;
        ++s.p;
        double v[6] = {};
        int count = 0;
        s.skipSpace();
        // At most six numbers are stored. A seventh is left in the text, where the test for the
        // closing bracket then fails.
        while (count < 6 && s.number(&v[count])) {
            ++count;
            s.skipSeparator();
        }
        s.skipSpace();
        // Besides the range of the table, a rotation with two numbers is refused: a centre needs
        // both its coordinates.
        if (s.atEnd() || *s.p != ')' || count < kinds[kind].min || count > kinds[kind].max
            || (kind == 3 && count == 2))
            return false;
        ++s.p;
        Matrix t;
        constexpr double kDegree = 3.14159265358979323846 / 180;
        switch (kind) {
        case 0: t = {v[0], v[1], v[2], v[3], v[4], v[5]}; break;
        case 1: t.e = v[0]; t.f = count > 1 ? v[1] : 0; break;
        // A single number scales both axes alike.
        case 2: t.a = v[0]; t.d = count > 1 ? v[1] : v[0]; break;
        case 3: {
            const double cs = std::cos(v[0] * kDegree), sn = std::sin(v[0] * kDegree);
            t = {cs, sn, -sn, cs, 0, 0};
            if (count == 3) {
                // Moves the centre to the origin, turns, and moves it back, so the centre stays
                // fixed: "rotate(90,10,0)" has e = 10 and f = -10 and takes (10,0) to itself.
                const Matrix to{1, 0, 0, 1, v[1], v[2]}, back{1, 0, 0, 1, -v[1], -v[2]};
                t = multiply(multiply(to, t), back);
            }
            break;
        }
        case 4: t.c = std::tan(v[0] * kDegree); break;
        case 5: t.b = std::tan(v[0] * kDegree); break;
        default: break;
        }
        m = multiply(m, t);
        s.skipSeparator();
    }
    *out = m;
    return true;
}

// Without the attribute, or with a list in error, the engine gets no transform call at all, not an
// identity.
void applyTransform(xmlNodePtr node, Walk &w)
{
    std::string v;
    Matrix m;
    if (attribute(node, "transform", &v) && parseTransform(v, &m))
        SVG_CALL(w, transform, m.a, m.b, m.c, m.d, m.e, m.f);
}

double parseDouble(const std::string &v, double fallback)
{
    Scanner s{v.data(), v.data() + v.size()};
    s.skipSpace();
    double d = fallback;
    return s.number(&d) ? d : fallback;
}

// Maps a property name to its callback and ignores names it does not know, which is how geometry
// attributes such as "width" drop out. Strings, dashes and lengths are passed as pointers to data
// that lives only for the call; an engine that needs them later must copy them.
void styleProperty(const std::string &name, const std::string &value, Walk &w)
{
    const char *v = value.c_str();
    if (name == "color") {
        SVG_CALL(w, set_color, v);
    } else if (name == "fill-opacity") {
        SVG_CALL(w, set_fill_opacity, parseDouble(value, 1));
    } else if (name == "fill") {
        SVG_CALL(w, set_fill_paint, v);
    } else if (name == "fill-rule") {
        SVG_CALL(w, set_fill_rule, value == "evenodd" ? 1 : 0);
    } else if (name == "font-family") {
        SVG_CALL(w, set_font_family, v);
    } else if (name == "font-size") {
        SVG_CALL(w, set_font_size, parseDouble(value, 0));
    } else if (name == "font-style") {
        SVG_CALL(w, set_font_style, v);
    } else if (name == "font-weight") {
        SVG_CALL(w, set_font_weight, v);
    } else if (name == "opacity") {
        SVG_CALL(w, set_opacity, parseDouble(value, 1));
    } else if (name == "stroke-dasharray") {
        double dashes[32];
        int count = 0;
        Scanner s{value.data(), value.data() + value.size()};
        s.skipSeparator();
        // Stops at the first thing that is no number, so "none" gives a count of 0, or after 32
        // values, the size of the array.
        while (count < 32 && s.number(&dashes[count])) {
            ++count;
            s.skipSeparator();
        }
        SVG_CALL(w, set_stroke_dash_array, dashes, count);
    } else if (name == "stroke-dashoffset") {
        const svg_length_t l = parseLength(value);
        SVG_CALL(w, set_stroke_dash_offset, &l);
    } else if (name == "stroke-linecap") {
        SVG_CALL(w, set_stroke_line_cap, v);
    } else if (name == "stroke-linejoin") {
        SVG_CALL(w, set_stroke_line_join, v);
    } else if (name == "stroke-miterlimit") {
        SVG_CALL(w, set_stroke_miter_limit, parseDouble(value, 4));
    } else if (name == "stroke-opacity") {
        SVG_CALL(w, set_stroke_opacity, parseDouble(value, 1));
    } else if (name == "stroke") {
        SVG_CALL(w, set_stroke_paint, v);
    } else if (name == "stroke-width") {
        const svg_length_t l = parseLength(value);
        SVG_CALL(w, set_stroke_width, &l);
    } else if (name == "text-anchor") {
        SVG_CALL(w, set_text_anchor, v);
    }
}

std::string trimmed(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && Scanner::isSpace(s[a]))
        ++a;
    while (b > a && Scanner::isSpace(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// Presentation attributes first, then the style attribute's declarations,
// which take precedence in SVG.
void applyStyles(xmlNodePtr node, Walk &w)
{
    for (xmlAttrPtr a = node->properties; a && w.status == 0; a = a->next) {
        if (a->ns)
            continue;
        const std::string name = reinterpret_cast<const char *>(a->name);
        // These are handled elsewhere: style below, transform by applyTransform and path data by
        // walkPath, which also saves copying a long path here.
        if (name == "style" || name == "transform" || name == "d")
            continue;
        std::string value;
        appendText(node->doc, a->children, value);
        styleProperty(name, trimmed(value), w);
    }
    std::string style;
    if (!attribute(node, "style", &style))
        return;
    size_t at = 0;
    while (at < style.size() && w.status == 0) {
        size_t semicolon = style.find(';', at);
        // The last declaration may lack its semicolon. Pieces without a colon, such as the blank
        // after a final semicolon, are skipped.
        if (semicolon == std::string::npos)
            semicolon = style.size();
        const std::string declaration = style.substr(at, semicolon - at);
        const size_t colon = declaration.find(':');
        if (colon != std::string::npos)
            styleProperty(trimmed(declaration.substr(0, colon)), trimmed(declaration.substr(colon + 1)), w);
        at = semicolon + 1;
    }
}

// The first pair becomes a move and the rest lines. "0,0 10,0 5" gives two points and drops the 5.
// With no complete pair nothing is reported, not even the close of a polygon.
void walkPoints(const std::string &points, bool closed, Walk &w)
{
    Scanner s{points.data(), points.data() + points.size()};
    s.skipSeparator();
    bool first = true;
    double x = 0, y = 0;
    while (w.status == 0 && s.number(&x)) {
        s.skipSeparator();
        if (!s.number(&y))
            break; // an odd number ends the list
        s.skipSeparator();
        if (first)
            SVG_CALL(w, move_to, x, y);
        else
            SVG_CALL(w, line_to, x, y);
        first = false;
    }
    if (closed && !first)
        SVG_CALL(w, close_path);
}

void walkElement(xmlNodePtr node, Walk &w, int depth);

void walkChildren(xmlNodePtr node, Walk &w, int depth)
{
    for (xmlNodePtr child = node->children; child && w.status == 0; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            walkElement(child, w, depth + 1);
}

// Containers report a group and recurse; drawing elements report their kind where needed, then
// begin, transform, styles, shape and end, in that order. An element deeper than the limit is
// skipped with everything in it, without an error status.
void walkElement(xmlNodePtr node, Walk &w, int depth)
{
    if (depth > kMaxDepth)
        return;
    std::string v;
    if (isSvgElement(node, "svg") || isSvgElement(node, "g") || isSvgElement(node, "a")
        || isSvgElement(node, "switch")) {
        // Stays 1 when the attribute is absent or no number. The same value goes to begin_group
        // and end_group.
        double opacity = 1;
        numberAttribute(node, "opacity", &opacity);
        SVG_CALL(w, begin_group, opacity);
        applyTransform(node, w);
        applyStyles(node, w);
        if (isSvgElement(node, "svg")) {
            const svg_length_t width = lengthAttribute(node, "width"), height = lengthAttribute(node, "height");
            SVG_CALL(w, set_viewport_dimension, &width, &height);
            if (attribute(node, "viewBox", &v)) {
                Scanner s{v.data(), v.data() + v.size()};
                double box[4];
                int n = 0;
                // The view box is reported only when all four numbers are there, and after the
                // viewport size.
                s.skipSeparator();
                while (n < 4 && s.number(&box[n])) {
                    ++n;
                    s.skipSeparator();
                }
                if (n == 4)
                    SVG_CALL(w, apply_viewbox, svg_view_box_t{box[0], box[1], box[2], box[3]}, &width, &height);
            }
        }
        walkChildren(node, w, depth);
        SVG_CALL(w, end_group, opacity);
        return;
    }
    enum { Path, Rect, Polygon, Polyline, Line, Circle, Ellipse, Text, Image, Use, Other } kind = Other;
    if (isSvgElement(node, "path"))
        kind = Path;
    else if (isSvgElement(node, "rect"))
        kind = Rect;
    else if (isSvgElement(node, "polygon"))
        kind = Polygon;
    else if (isSvgElement(node, "polyline"))
        kind = Polyline;
    else if (isSvgElement(node, "line"))
        kind = Line;
    else if (isSvgElement(node, "circle"))
        kind = Circle;
    else if (isSvgElement(node, "ellipse"))
        kind = Ellipse;
    else if (isSvgElement(node, "text"))
        kind = Text;
    else if (isSvgElement(node, "image"))
        kind = Image;
    else if (isSvgElement(node, "use"))
        kind = Use;
    // Definitions, fonts, styles, metadata and foreign elements draw nothing
    // of their own here; a reference draws what it refers to, which the walk
    // does not follow.
    if (kind == Other)
        return;
    // The four kinds left out here arrive as paths or rectangles; the others are announced by
    // element name, as their later callbacks do not always tell them apart: circle and ellipse
    // share one.
    if (kind != Path && kind != Rect && kind != Polygon && kind != Polyline)
        SVG_CALL(w, shape_element, reinterpret_cast<const char *>(node->name));
    // The name is all that is reported of a reference; it gets no begin_element and so no
    // end_element.
    if (kind == Use)
        return;
    SVG_CALL(w, begin_element);
    applyTransform(node, w);
    applyStyles(node, w);
    switch (kind) {
    case Path: {
        const char *d = nullptr;
        size_t n = 0;
        // A path without data still reaches render_path, so the engine must accept a path with no
        // steps.
        if (attributeText(node, "d", v, &d, &n))
            walkPath(d, n, w);
        SVG_CALL(w, render_path);
        break;
    }
    case Polygon:
    case Polyline:
        if (attribute(node, "points", &v))
            walkPoints(v, kind == Polygon, w);
        SVG_CALL(w, render_path);
        break;
    case Rect: {
        const svg_length_t x = lengthAttribute(node, "x"), y = lengthAttribute(node, "y"),
                           width = lengthAttribute(node, "width"), height = lengthAttribute(node, "height"),
                           rx = lengthAttribute(node, "rx"), ry = lengthAttribute(node, "ry");
        SVG_CALL(w, render_rect, &x, &y, &width, &height, &rx, &ry);
        break;
    }
    case Line: {
        const svg_length_t x1 = lengthAttribute(node, "x1"), y1 = lengthAttribute(node, "y1"),
                           x2 = lengthAttribute(node, "x2"), y2 = lengthAttribute(node, "y2");
        SVG_CALL(w, render_line, &x1, &y1, &x2, &y2);
        break;
    }
    case Circle: {
        const svg_length_t cx = lengthAttribute(node, "cx"), cy = lengthAttribute(node, "cy"),
                           r = lengthAttribute(node, "r");
        SVG_CALL(w, render_ellipse, &cx, &cy, &r, &r);
        break;
    }
    case Ellipse: {
        const svg_length_t cx = lengthAttribute(node, "cx"), cy = lengthAttribute(node, "cy"),
                           rx = lengthAttribute(node, "rx"), ry = lengthAttribute(node, "ry");
        SVG_CALL(w, render_ellipse, &cx, &cy, &rx, &ry);
        break;
    }
    case Text: {
        const svg_length_t x = lengthAttribute(node, "x"), y = lengthAttribute(node, "y");
        std::string text;
        appendText(node->doc, node->children, text);
        SVG_CALL(w, render_text, &x, &y, text.c_str());
        break;
    }
    case Image: {
        const svg_length_t x = lengthAttribute(node, "x"), y = lengthAttribute(node, "y"),
                           width = lengthAttribute(node, "width"), height = lengthAttribute(node, "height");
        // The reference to the picture is not read: the engine gets no pixels and a size of 0 by
        // 0, only the frame.
        SVG_CALL(w, render_image, nullptr, 0u, 0u, &x, &y, &width, &height);
        break;
    }
    default: break;
    }
    SVG_CALL(w, end_element);
}

// Whatever the parser asks for beyond the text in memory is refused.
xmlParserInputPtr refuseExternal(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

} // namespace

// calloc leaves doc null, which the parse and destroy functions test before freeing it.
svg_status_t svg_create(svg_t **svg)
{
    if (!svg)
        return SVG_STATUS_INVALID_CALL;
    *svg = static_cast<svg_t *>(std::calloc(1, sizeof(svg_t)));
    return *svg ? SVG_STATUS_SUCCESS : SVG_STATUS_NO_MEMORY;
}

svg_status_t svg_parse_buffer(svg_t *svg, const char *buffer, size_t count)
{
    if (!svg || (!buffer && count))
        return SVG_STATUS_INVALID_CALL;
    // The old document goes before the new text is looked at, so a failed parse does not leave the
    // earlier drawing behind to be rendered by mistake.
    if (svg->doc) {
        xmlFreeDoc(svg->doc);
        svg->doc = nullptr;
    }
    // xmlReadMemory takes its size as an int, so a larger count could not be passed on.
    if (count == 0 || count > size_t(INT_MAX))
        return SVG_STATUS_PARSE_ERROR;
    // No entity substitution, no DTD loading, no network; and no loader at
    // all for the parse, so that no other file is ever opened.
    const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    // The loader is a process-wide setting of libxml2, so the previous one is put back right after
    // the parse, before any return.
    xmlSetExternalEntityLoader(refuseExternal);
    xmlDocPtr doc = xmlReadMemory(buffer, int(count), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlSetExternalEntityLoader(previous);
    if (!doc)
        return SVG_STATUS_PARSE_ERROR;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!root || !isSvgElement(root, "svg")) {
        xmlFreeDoc(doc);
        return SVG_STATUS_PARSE_ERROR;
    }
    svg->doc = doc;
    return SVG_STATUS_SUCCESS;
}

// Returns 0 or the first non-zero status of a callback. The walk only reads the tree, so one
// document can be rendered several times, with different engines too.
int svg_render(svg_t *svg, const svg_render_engine_t *engine, void *closure)
{
    if (!svg || !svg->doc || !engine)
        return SVG_STATUS_INVALID_CALL;
    Walk w{engine, closure};
    walkElement(xmlDocGetRootElement(svg->doc), w, 0);
    return w.status;
}

svg_status_t svg_destroy(svg_t *svg)
{
    if (!svg)
        return SVG_STATUS_INVALID_CALL;
    if (svg->doc)
        xmlFreeDoc(svg->doc);
    std::free(svg);
    return SVG_STATUS_SUCCESS;
}

// Reports only the steps of the path: no begin_element, render_path or end_element surrounds them.
// A null d is accepted with length 0 and reports nothing.
int svg_walk_path_data(const char *d, size_t length, const svg_render_engine_t *engine, void *closure)
{
    if (!engine || (!d && length))
        return SVG_STATUS_INVALID_CALL;
    Walk w{engine, closure};
    return walkPath(d, length, w);
}
