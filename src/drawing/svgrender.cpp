#include "svgrender.h"

#include "rwbpath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

SvgTransformStack g_stack;
// The fill rule in force at each open group and element (1 even-odd), inherited from the level
// around it; and where each open element's points begin.
std::vector<char> g_rules;
std::vector<int> g_elementStarts;

// Coordinates beyond this bound are held at it: a 32-bit float takes them
// without an undefined conversion, and the outline's integer views too.
constexpr double kLimit = 1e9;

float narrow(double v)
{
    if (std::isnan(v))
        return 0;
    if (v > kLimit)
        return float(kLimit);
    if (v < -kLimit)
        return float(-kLimit);
    return float(v);
}

SvgImportContext *ctx(void *closure)
{
    return static_cast<SvgImportContext *>(closure);
}

void mapped(SvgImportContext *c, double x, double y, float *fx, float *fy)
{
    *fx = narrow(x);
    *fy = narrow(y);
    if (c->applyTransforms)
        svg_apply_transform(fx, fy);
}

void push(SvgImportContext *c, int kind)
{
    if (!c->applyTransforms)
        return;
    SvgTransformStack &s = g_stack;
    if (s.overflow || s.count > SVG_MAX_NESTING) {
        std::fputs("Max. nesting for transformations exceeded.\n", stderr);
        ++s.overflow;
        return;
    }
    s.entries[s.count] = {kind, 1, 0, 0, 1, 0, 0};
    ++s.count;
}

void pop(SvgImportContext *c, int kind)
{
    if (!c->applyTransforms)
        return;
    SvgTransformStack &s = g_stack;
    if (s.overflow) {
        --s.overflow;
        return;
    }
    if (s.count > 1 && s.entries[s.count - 1].kind == kind)
        --s.count;
    else
        std::fputs(kind == 2 ? "Element end without element start !\n" : "Group end without group start !\n", stderr);
}

void pushRule()
{
    g_rules.push_back(g_rules.empty() ? 0 : g_rules.back());
}

void popRule()
{
    if (!g_rules.empty())
        g_rules.pop_back();
}

int beginGroup(void *closure, double)
{
    ++ctx(closure)->depth;
    pushRule();
    push(ctx(closure), 1);
    return 0;
}

int beginElement(void *closure)
{
    pushRule();
    g_elementStarts.push_back(rwb_get_point_count(ctx(closure)->record));
    push(ctx(closure), 2);
    return 0;
}

int endElement(void *closure)
{
    SvgImportContext *c = ctx(closure);
    const int first = g_elementStarts.empty() ? 0 : g_elementStarts.back();
    if (!g_elementStarts.empty())
        g_elementStarts.pop_back();
    if (c->orientElements) {
        // Closed here, as the next move would close it, so that the element's points are its own.
        if (rwb_get_flags(c->record) & RWB_CONTOUR_OPEN)
            rwb_path_close(c->record);
        if (rwb_get_status(c->record) == 0)
            svg_orient_element(c->record, first, rwb_get_point_count(c->record), g_rules.empty() ? 0 : g_rules.back());
    }
    popRule();
    pop(c, 2);
    return 0;
}

int endGroup(void *closure, double)
{
    --ctx(closure)->depth;
    popRule();
    pop(ctx(closure), 1);
    return 0;
}

int setFillRule(void *, int evenOdd)
{
    if (!g_rules.empty())
        g_rules.back() = char(evenOdd != 0);
    return 0;
}

int moveTo(void *closure, double x, double y)
{
    SvgImportContext *c = ctx(closure);
    float fx, fy;
    mapped(c, x, y, &fx, &fy);
    rwb_path_moveto(c->record, fx, fy);
    return 0;
}

int lineTo(void *closure, double x, double y)
{
    SvgImportContext *c = ctx(closure);
    float fx, fy;
    mapped(c, x, y, &fx, &fy);
    rwb_path_lineto(c->record, fx, fy);
    return 0;
}

int curveTo(void *closure, double x1, double y1, double x2, double y2, double x3, double y3)
{
    SvgImportContext *c = ctx(closure);
    float p[6];
    mapped(c, x1, y1, &p[0], &p[1]);
    mapped(c, x2, y2, &p[2], &p[3]);
    mapped(c, x3, y3, &p[4], &p[5]);
    rwb_path_curveto(c->record, p[0], p[1], p[2], p[3], p[4], p[5]);
    c->cubic = 1;
    return 0;
}

int quadraticCurveTo(void *closure, double x1, double y1, double x2, double y2)
{
    SvgImportContext *c = ctx(closure);
    float p[4];
    mapped(c, x1, y1, &p[0], &p[1]);
    mapped(c, x2, y2, &p[2], &p[3]);
    rwb_path_add_point(c->record, p[0], p[1], SVG_QUADRATIC_CONTROL);
    rwb_path_lineto(c->record, p[2], p[3]);
    c->quadratic = 1;
    return 0;
}

int arcTo(void *closure, double, double, double, int, int, double, double)
{
    ctx(closure)->unknown |= SVG_LEFT_OUT_ARC;
    return 0;
}

constexpr struct {
    int kind;
    const char *name;
} kLeftOut[] = {{SVG_LEFT_OUT_ARC, "arc"},   {SVG_LEFT_OUT_CIRCLE, "circle"}, {SVG_LEFT_OUT_ELLIPSE, "ellipse"},
                {SVG_LEFT_OUT_LINE, "line"}, {SVG_LEFT_OUT_USE, "use"},       {SVG_LEFT_OUT_TEXT, "text"},
                {SVG_LEFT_OUT_IMAGE, "image"}};

int shapeElement(void *closure, const char *name)
{
    for (const auto &k : kLeftOut)
        if (name && std::strcmp(name, k.name) == 0)
            ctx(closure)->unknown |= k.kind;
    return 0;
}

// Only the root element's: a nested svg element is a group of its own.
int applyViewbox(void *closure, svg_view_box_t box, const svg_length_t *, const svg_length_t *)
{
    SvgImportContext *c = ctx(closure);
    if (c->depth == 1 && !c->viewBoxSet && std::isfinite(box.x) && std::isfinite(box.y) && box.width > 0 &&
        box.height > 0 && std::isfinite(box.width) && std::isfinite(box.height)) {
        c->viewBoxSet = 1;
        c->viewBox[0] = box.x;
        c->viewBox[1] = box.y;
        c->viewBox[2] = box.width;
        c->viewBox[3] = box.height;
    }
    return 0;
}

// A size in per cent is one of the page, which a glyph has not.
int setViewport(void *closure, const svg_length_t *width, const svg_length_t *height)
{
    SvgImportContext *c = ctx(closure);
    constexpr int kPercent = 9;
    if (c->depth == 1 && !c->viewportSet && width && height && width->unit != kPercent &&
        height->unit != kPercent && width->value > 0 && height->value > 0 && std::isfinite(width->value) &&
        std::isfinite(height->value)) {
        c->viewportSet = 1;
        c->viewport[0] = width->value;
        c->viewport[1] = height->value;
    }
    return 0;
}

int closePath(void *closure)
{
    // A second close in a row has no contour left to close.
    RwbCharacter *rec = ctx(closure)->record;
    if (rwb_get_flags(rec) & RWB_CONTOUR_OPEN)
        rwb_path_close(rec);
    return 0;
}

int transform(void *closure, double a, double b, double c, double d, double e, double f)
{
    if (!ctx(closure)->applyTransforms || g_stack.overflow)
        return 0;
    SvgTransformStack::Entry &m = g_stack.entries[g_stack.count - 1];
    const float na = narrow(a), nb = narrow(b), nc = narrow(c), nd = narrow(d), ne = narrow(e), nf = narrow(f);
    // The new matrix acts on a point before the entry's earlier ones.
    const SvgTransformStack::Entry r = {m.kind,
                                        m.a * na + m.c * nb,
                                        m.b * na + m.d * nb,
                                        m.a * nc + m.c * nd,
                                        m.b * nc + m.d * nd,
                                        m.a * ne + m.c * nf + m.e,
                                        m.b * ne + m.d * nf + m.f};
    m = r;
    return 0;
}

int renderRect(void *closure, const svg_length_t *x, const svg_length_t *y, const svg_length_t *width,
               const svg_length_t *height, const svg_length_t *, const svg_length_t *)
{
    SvgImportContext *c = ctx(closure);
    const double x0 = x->value, y0 = y->value, x1 = x0 + width->value, y1 = y0 + height->value;
    const double corners[5][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    for (int i = 0; i < 5; ++i) {
        float fx, fy;
        mapped(c, corners[i][0], corners[i][1], &fx, &fy);
        if (i == 0)
            rwb_path_moveto(c->record, fx, fy);
        else
            rwb_path_lineto(c->record, fx, fy);
    }
    return 0;
}

} // namespace

// In the order of libsvg's render engine; what is null draws nothing.
const svg_render_engine_t svg_import_engine = {
    beginGroup,  beginElement, endElement, endGroup, moveTo,  lineTo,  curveTo, quadraticCurveTo,
    arcTo,       closePath,    nullptr,    nullptr,  nullptr, setFillRule, nullptr, nullptr,
    nullptr,     nullptr,      nullptr,    nullptr,  nullptr, nullptr, nullptr, nullptr,
    nullptr,     nullptr,      nullptr,    nullptr,  transform,
    applyViewbox,
    setViewport,
    nullptr, // render_line: noted by shape_element
    nullptr, // render_path: the path callbacks built it
    nullptr, // render_ellipse: noted by shape_element
    renderRect,
    nullptr, // render_text: noted by shape_element
    nullptr, // render_image: noted by shape_element
    shapeElement,
};

void svg_left_out_names(int mask, char *text, size_t size)
{
    if (!text || size == 0)
        return;
    size_t used = 0;
    text[0] = 0;
    for (const auto &k : kLeftOut) {
        if (!(mask & k.kind))
            continue;
        const int n = std::snprintf(text + used, size - used, used ? ", %s" : "%s", k.name);
        if (n < 0 || size_t(n) >= size - used) {
            text[used] = 0;
            return;
        }
        used += size_t(n);
    }
}

SvgTransformStack *svg_transform_stack()
{
    return &g_stack;
}

void svg_reset_transform_stack()
{
    std::memset(&g_stack, 0, sizeof g_stack);
    g_stack.count = 1;
    g_stack.entries[0] = {0, 1, 0, 0, 1, 0, 0};
}

void svg_apply_transform(float *x, float *y)
{
    for (int i = g_stack.count - 1; i >= 0; --i) {
        const SvgTransformStack::Entry &m = g_stack.entries[i];
        const float nx = m.a * *x + m.c * *y + m.e;
        const float ny = m.b * *x + m.d * *y + m.f;
        *x = narrow(nx);
        *y = narrow(ny);
    }
}

int svg_render_buffer(const char *text, size_t length, SvgImportContext *context)
{
    if (!context || !context->record)
        return SVG_STATUS_INVALID_CALL;
    svg_reset_transform_stack();
    context->depth = 0;
    g_rules.clear();
    g_elementStarts.clear();
    rwb_path_begin(context->record);
    // The import's caller copies the points out and reads no contour table:
    // the ranges are enough, and a drawing of many overlapping contours
    // (a whole font's glyphs) would spend its time nesting every one in
    // every other.
    rwb_change_flags(context->record, RWB_RANGES_ONLY, 1);
    // Room for a point per 8 bytes of text up front (path data takes about
    // that much), so that a large drawing does not grow the arrays step by
    // step; the builder still grows them past it.
    const size_t guess = std::min(length / 8, size_t(1) << 22);
    if (guess > size_t(rwb_get_point_capacity(context->record)))
        rwb_resize_points(context->record, 1, int(guess));
    svg_t *svg = nullptr;
    int status = svg_create(&svg);
    if (status == 0)
        status = svg_parse_buffer(svg, text, length);
    if (status == 0)
        status = svg_render(svg, &svg_import_engine, context);
    if (status == 0)
        rwb_path_end(context->record);
    if (svg)
        svg_destroy(svg);
    return status;
}

namespace {

struct ContourSpan {
    int first, last; // the closing point is last
    double area; // twice the signed area of the polygon of its points
    float box[4]; // xmin, xmax, ymin, ymax
};

// Whether (x, y) lies inside the polygon of the contour's points (crossings of a ray to the right).
bool insideSpan(const ContourSpan &c, const float *px, const float *py, float x, float y)
{
    if (x < c.box[0] || x > c.box[1] || y < c.box[2] || y > c.box[3])
        return false;
    bool inside = false;
    for (int i = c.first, j = c.last; i <= c.last; j = i++) {
        if ((py[i] > y) != (py[j] > y) &&
            x < (double(px[j]) - px[i]) * (double(y) - py[i]) / (double(py[j]) - py[i]) + px[i])
            inside = !inside;
    }
    return inside;
}

void reverseSpan(const ContourSpan &c, int16_t *types, float *x, float *y)
{
    std::reverse(types + c.first, types + c.last + 1);
    std::reverse(x + c.first, x + c.last + 1);
    std::reverse(y + c.first, y + c.last + 1);
    types[c.first] = RWB_FIRST;
    types[c.last] = RWB_CORNER;
}

// Past these the nesting of an element's contours (every contour tested against every other) is
// not worth its time: a drawing's element holds a few contours.
constexpr size_t kMaxNestedContours = 2000;
constexpr double kMaxNestingWork = 2e7;

} // namespace

void svg_orient_element(RwbCharacter *rec, int first, int end, int evenOdd)
{
    if (!rec || first < 0 || end > rwb_get_point_count(rec) || end - first < 3)
        return;
    int16_t *types = rwb_get_types(rec);
    float *x = rwb_get_x(rec), *y = rwb_get_y(rec);
    std::vector<ContourSpan> spans;
    for (int i = first; i < end;) {
        int j = i + 1;
        while (j < end && types[j] != RWB_FIRST)
            ++j;
        ContourSpan c{i, j - 1, 0, {x[i], x[i], y[i], y[i]}};
        for (int k = i; k < j; ++k) {
            const int n = k + 1 < j ? k + 1 : i;
            c.area += double(x[k]) * y[n] - double(x[n]) * y[k];
            c.box[0] = std::min(c.box[0], x[k]);
            c.box[1] = std::max(c.box[1], x[k]);
            c.box[2] = std::min(c.box[2], y[k]);
            c.box[3] = std::max(c.box[3], y[k]);
        }
        // Only a closed contour of some area has a sense of rotation.
        if (j - i >= 3 && x[i] == x[j - 1] && y[i] == y[j - 1] && std::isfinite(c.area) && c.area != 0)
            spans.push_back(c);
        i = j;
    }
    if (spans.empty())
        return;
    const double work = double(spans.size()) * double(end - first);
    if (spans.size() > kMaxNestedContours || work > kMaxNestingWork)
        return;
    // depth[k]: how many of the element's other contours hold contour k's first point; outer[k]:
    // the outermost of them, or k itself.
    std::vector<int> depth(spans.size(), 0), outer(spans.size());
    for (size_t k = 0; k < spans.size(); ++k) {
        outer[k] = int(k);
        double outerArea = 0;
        for (size_t m = 0; m < spans.size(); ++m) {
            if (m == k || !insideSpan(spans[m], x, y, x[spans[k].first], y[spans[k].first]))
                continue;
            ++depth[k];
            if (std::fabs(spans[m].area) > outerArea) {
                outerArea = std::fabs(spans[m].area);
                outer[k] = int(m);
            }
        }
    }
    std::vector<char> turn(spans.size(), 0);
    for (size_t k = 0; k < spans.size(); ++k) {
        if (evenOdd)
            turn[k] = (spans[k].area > 0) != (depth[k] % 2 == 1);
        else
            turn[k] = spans[size_t(outer[k])].area > 0;
    }
    for (size_t k = 0; k < spans.size(); ++k)
        if (turn[k])
            reverseSpan(spans[k], types, x, y);
}
