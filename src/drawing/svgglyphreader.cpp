/*
 * Reads SVG text into an outline record and a set of attribute texts. The file entry point loads
 * the bytes and hands them to the in-memory one, which sorts the text by the marks it contains,
 * copies out the attributes, has the text or a small document built around one glyph's path data
 * rendered, and then examines the points. The choice between transformed and plain coordinates is
 * stored in the caller's context, so it has to be made before rendering starts. The frame, the
 * view box and the final point types can only be worked out afterwards, from what the renderer
 * left in the record and the context.
 */
#include "svgglyphreader.h"

#include "lineservices.h"
#include "readtable.h"
#include "rwbcontours.h"
#include "zovalloc.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kMarker[] = "Adobe Illustrator";
// Stops right after "d=" because the copied piece begins with the attribute's own opening quote.
// The group's transform reaches the points only if the context asks for transforms, and the font
// branch does not switch that on.
constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<svg version=\"1.1\" xml:space=\"preserve\" width=\"1000\" height=\"1000\" "
                         "xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
                         "        <g transform=\"scale(1,-1) translate(0,-880)\">\n"
                         "                <path d=";
// The copied piece brings the ">" that ends the path tag, so only the group and the svg element
// remain to be closed here.
constexpr char kTail[] = "        </g>\n </svg>";
constexpr char kPlainTail[] = "        </svg>";
// The plain head is the head's first two lines.
const size_t kPlainHeadLength = size_t(std::strchr(std::strchr(kHead, '\n') + 1, '\n') + 1 - kHead);

const char *find(const char *text, size_t length, const char *what)
{
    return mem_find(text, length, what, std::strlen(what));
}

// The first start tag of the element name ("<glyph", then a blank, "/" or
// ">": not "<glyph-ref"), at or after from; null when there is none.
const char *findElement(const char *from, const char *end, const char *name)
{
    const std::string tag = std::string("<") + name;
    for (const char *p = from; p < end;) {
        const char *at = mem_find(p, size_t(end - p), tag.data(), tag.size());
        if (!at)
            return nullptr;
        const char *after = at + tag.size();
        // The byte after the name must exist and end the name, so a tag cut off by the end of the
        // text does not count.
        if (after < end && (*after == ' ' || *after == '\t' || *after == '\n' || *after == '\r' || *after == '/' ||
                            *after == '>'))
            return at;
        p = at + 1;
    }
    return nullptr;
}

} // namespace

// memchr jumps to the next byte equal to the first one of the text, and memcmp then checks the
// whole. Neither needs a terminating zero.
const char *mem_find(const char *buffer, size_t length, const char *text, size_t textLength)
{
    if (!buffer || !text || textLength == 0 || textLength > length)
        return nullptr;
    // The last place where the text still fits: with 10 bytes and a text of 3 it is offset 7, so
    // the comparison cannot read past the buffer.
    const char *last = buffer + (length - textLength);
    for (const char *p = buffer; p <= last; ++p) {
        p = static_cast<const char *>(std::memchr(p, text[0], size_t(last - p) + 1));
        if (!p)
            return nullptr;
        if (std::memcmp(p, text, textLength) == 0)
            return p;
    }
    return nullptr;
}

// The copy comes from malloc and is released with free, unlike the buffers here that come from
// zovmalloc.
char *mem_strndup(const char *bytes, size_t length)
{
    if (!bytes || length < 1 || length > 32767)
        return nullptr;
    char *copy = static_cast<char *>(std::malloc(length + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, bytes, length);
    copy[length] = 0;
    return copy;
}

// Looks only for the first two double quotes and ignores what lies before them, so blanks around
// the equals sign do no harm. For ascent="880" the quotes are at offsets 7 and 11, which gives a
// length of 11 - 7 - 1 = 3. An empty value returns a pointer with length 0, not null.
const char *svg_attr_value(const char *name, const char *end, size_t *length)
{
    if (length)
        *length = 0;
    if (!name || !end || end <= name)
        return nullptr;
    const char *open = nullptr;
    for (long i = 0; i < 50 && name + i < end; ++i) {
        if (name[i] != '"')
            continue;
        if (!open) {
            open = name + i;
            continue;
        }
        if (i >= 49 || name + i == end - 1)
            return nullptr;
        if (length)
            *length = size_t(name + i - open - 1);
        return open + 1;
    }
    return nullptr;
}

int svg_find_frame_box(int count, const int16_t *types, const float *x, const float *y, float box[4])
{
    if (count < 5 || !types || !x || !y || !box)
        return 1;
    // Each contour starts with one RWB_FIRST point, so counting these gives the size of the range
    // table before it is built.
    int contours = 0;
    for (int i = 0; i < count; ++i)
        contours += types[i] == RWB_FIRST;
    // Keeps the table's size in bytes within an int, because the allocator is given an int.
    if (contours == 0 || contours > (INT_MAX - 2) / 6 / int(sizeof(int16_t)))
        return 1;
    // Three contours, for example, make a table of 20 values, or 40 bytes.
    int capacity = 6 * contours + 2;
    auto *table = static_cast<int16_t *>(zovmalloc(capacity * int(sizeof(int16_t))));
    if (!table)
        return 1;
    int n = count, status = 0;
    // Only the contours' first and last points are asked for: the table
    // of ranges is enough, without the nesting of every contour in every
    // other.
    contourranges(types, x, y, &n, table, &capacity, &status);
    // This is the return value as well as the loop's stop flag: it stays 1 until a contour
    // matches, and 0 then ends the search at the first match.
    int found = 1;
    if (status == 0) {
        float xmin, xmax, ymin, ymax;
        arrminmax(x, &n, &xmin, &xmax);
        arrminmax(y, &n, &ymin, &ymax);
        for (int k = 1; k <= contours && found; ++k) {
            int sense = 0, nesting = 0, first = 0, last = 0, st = 0;
            zr4poi(table, &k, &sense, &nesting, &first, &last, &st);
            // The table counts points from 1 and includes both ends, so a contour from 6 to 10 has
            // a difference of 4 and five points. That is a rectangle with its closing point.
            if (st || last - first != 4 || first < 1 || last > count)
                continue;
            const int five = 5;
            float cx0, cx1, cy0, cy1;
            arrminmax(x + first - 1, &five, &cx0, &cx1);
            arrminmax(y + first - 1, &five, &cy0, &cy1);
            // Exact comparison of floats works here because both boxes are picked from the same
            // stored coordinates, with no arithmetic in between.
            if (cx0 == xmin && cx1 == xmax && cy0 == ymin && cy1 == ymax) {
                box[0] = xmin;
                box[1] = xmax;
                box[2] = ymin;
                box[3] = ymax;
                found = 0;
            }
        }
    }
    zovfree(&table);
    return found;
}

int svg_read_glyph_text(const char *text, size_t length, SvgImportContext *context, SvgGlyphInfo *info)
{
    if (!context || !context->record || !info || (!text && length))
        return 11;
    const char *end = text + length;
    // The export's own documents say so in their first comment; any other
    // file with the elements of an SVG font is taken as one too. A defs
    // section alone is no such mark: drawings keep gradients and shapes there.
    const bool ownExport = find(text, length, "<!--glyph metrics info-->") != nullptr;
    // The export's own mark wins: a text holding both marks is not treated as an Illustrator
    // drawing.
    const bool illustrator = !ownExport && find(text, length, kMarker);
    const char *defs = illustrator || !length ? nullptr : findElement(text, end, "defs");
    const char *glyph = length ? findElement(text, end, "glyph") : nullptr;
    const bool fontMarks = ownExport || (!illustrator && (glyph || findElement(text, end, "font")));
    // The editable drawing of the export carries the font marks but no defs section, so it fails
    // this test and is rendered whole.
    const bool fontDocument = fontMarks && defs;
    if (illustrator) {
        info->drawing = 1;
        context->applyTransforms = 1;
        context->orientElements = 1;
    } else if (!fontMarks) {
        info->generic = 1;
        context->applyTransforms = 1;
        context->orientElements = 1;
    }
    // The blank before width and height keeps names such as "stroke-width" from matching. The
    // first occurrence anywhere in the text is used, whichever element it belongs to.
    struct Field {
        char **field;
        const char *name;
    } const fields[] = {{&info->fontFamily, "font-family"}, {&info->horizOriginX, "horiz-origin-x"},
                        {&info->horizAdvX, "horiz-adv-x"},   {&info->unitsPerEm, "units-per-em"},
                        {&info->ascent, "ascent"},           {&info->descent, "descent"},
                        {&info->glyphName, "glyph-name"},    {&info->vertOriginY, "vert-origin-y"},
                        {&info->vertAdvY, "vert-adv-y"},     {&info->viewBox, "viewBox"},
                        {&info->width, " width"},            {&info->height, " height"}};
    for (const Field &f : fields) {
        // Old texts are released first, so the info must come in either cleared or filled with
        // texts from malloc.
        std::free(*f.field);
        *f.field = nullptr;
        const char *at = find(text, length, f.name);
        // A name that does not occur yields an empty text, while a name without a usable value
        // leaves the field null. Code that uses the fields must accept both.
        if (!at) {
            *f.field = static_cast<char *>(std::calloc(1, 1));
            if (!*f.field)
                return 10;
            continue;
        }
        size_t n = 0;
        const char *value = svg_attr_value(at, end, &n);
        // The length is checked before copying, so a null from the copy can only mean that memory
        // ran out.
        if (value && n >= 1 && n <= 32767) {
            *f.field = mem_strndup(value, n);
            if (!*f.field)
                return 10;
        }
    }

    int status = 0;
    if (fontDocument) {
        if (length > size_t(INT_MAX) - 1000) {
            std::fputs("Not enough mem for alternate buf.\n", stderr);
            return 10;
        }
        // The copied piece is never longer than the whole text, so the extra 1000 bytes only have
        // to hold the head and the tail.
        char *work = static_cast<char *>(zovmalloc(int(length) + 1000));
        if (!work) {
            std::fputs("Not enough mem for alternate buf.\n", stderr);
            return 10;
        }
        // The glyph's own path data: the search starts at the glyph element
        // when there is one inside the definitions.
        const char *from = glyph && glyph > defs ? glyph : defs;
        const size_t rest = size_t(end - from);
        // The leading tab or blank keeps "id=" from matching. The tab form is tried first, over
        // the whole rest, because the font export puts its path data on a line indented by tabs.
        const char *d = find(from, rest, "\td=");
        if (!d)
            d = find(from, rest, " d=");
        size_t used = 0;
        // A glyph without path data is still rendered, as an empty svg document, so that the
        // record goes through the same begin and end as otherwise.
        if (!d) {
            std::memcpy(work, kHead, kPlainHeadLength);
            used = kPlainHeadLength;
            std::memcpy(work + used, kPlainTail, sizeof kPlainTail - 1);
            used += sizeof kPlainTail - 1;
        } else {
            // Skips the tab or blank, the "d" and the "=", which leaves the opening quote as the
            // first byte copied.
            const char *quote = d + 3;
            const char *close = quote < end ? static_cast<const char *>(std::memchr(quote, '>', size_t(end - quote)))
                                            : nullptr;
            if (!close) {
                zovfree(&work);
                return 13;
            }
            const size_t copied = size_t(close + 1 - quote);
            std::memcpy(work, kHead, sizeof kHead - 1);
            used = sizeof kHead - 1;
            std::memcpy(work + used, quote, copied);
            used += copied;
            std::memcpy(work + used, kTail, sizeof kTail - 1);
            used += sizeof kTail - 1;
        }
        status = svg_render_buffer(work, used, context);
        zovfree(&work);
    } else {
        status = svg_render_buffer(text, length, context);
    }
    if (status) {
        std::fprintf(stderr, "Parser error on input file. %d\n", status);
        return 14;
    }
    RwbCharacter *rec = context->record;
    const int count = rwb_get_point_count(rec);
    int16_t *types = count > 0 ? rwb_get_types(rec) : nullptr;
    if (info->drawing) {
        if (svg_find_frame_box(count, types, rwb_get_x(rec), rwb_get_y(rec), info->frame)) {
            std::fputs("Could not find surrounding rect box in AI-SVG file.\n", stderr);
            return 1;
        }
    }
    if (info->generic) {
        // The box the drawing is seen in: its viewBox, else its size, else
        // the box of what it draws.
        info->viewOwn = 1;
        // The renderer fills both boxes from the root element only. This function does not reset
        // their flags, so they must be zero on entry.
        if (context->viewBoxSet) {
            for (int i = 0; i < 4; ++i)
                info->view[i] = context->viewBox[i];
        } else if (context->viewportSet) {
            info->view[0] = info->view[1] = 0;
            info->view[2] = context->viewport[0];
            info->view[3] = context->viewport[1];
        } else {
            info->viewOwn = 0;
            float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
            if (count > 0) {
                arrminmax(rwb_get_x(rec), &count, &xmin, &xmax);
                arrminmax(rwb_get_y(rec), &count, &ymin, &ymax);
            }
            // Without points all four values stay 0.
            info->view[0] = xmin;
            info->view[1] = ymin;
            info->view[2] = double(xmax) - xmin;
            info->view[3] = double(ymax) - ymin;
        }
    }
    // The outline can hold one kind of curve only. The renderer sets these two flags and nothing
    // here clears them, so a context used again needs them zeroed first.
    if (context->cubic && context->quadratic)
        return 15;
    // The renderer marks quadratic control points with a type of its own. Once the outline is
    // known to be purely quadratic they become ordinary curve points.
    if (context->quadratic)
        for (int i = 0; i < count; ++i)
            if (types[i] == SVG_QUADRATIC_CONTROL)
                types[i] = RWB_CURVE;
    return 0;
}

int svg_read_glyph(const char *path, SvgImportContext *context, SvgGlyphInfo *info)
{
    char *text = nullptr;
    long size = 0;
    int status = 0;
    readwholefile(path, &text, &size, &status);
    if (status)
        return status == 3 ? 10 : 11;
    status = svg_read_glyph_text(text, size_t(size), context, info);
    // The text can go now, since the info holds its own copies of the attributes.
    zovfree(&text);
    return status;
}
