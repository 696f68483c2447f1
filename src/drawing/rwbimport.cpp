#include "rwbimport.h"

#include "pseps.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "rwbtransform.h"
#include "svgglyphreader.h"
#include "tgfgeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A number of the text by "%lf", or false when there is none.
bool readNumber(const char *text, double *out)
{
    return text && std::sscanf(text, "%lf", out) == 1;
}

// A unit size must be a positive finite number that rounds to at least 1:
// a unit of 0 would divide by zero in the export and the editor.
bool positiveFinite(double v)
{
    return std::isfinite(v) && v >= 0.5 && v < 2147483647.0;
}

double numberOr(const char *text, double fallback)
{
    double v = 0;
    return readNumber(text, &v) && std::isfinite(v) ? v : fallback;
}

long roundAway(double v)
{
    return v >= 0 ? long(v + 0.5) : long(v - 0.5);
}

RwbCharacter *finish(RwbCharacter *rec, SvgImportContext &context, SvgGlyphInfo &info, int status)
{
    if (context.cubic && context.quadratic) {
        rwb_set_point_count(rec, 0);
        rwb_set_user_status(rec, 100);
        return rec;
    }
    if (status) {
        rwb_set_point_count(rec, 0);
        rwb_set_user_status(rec, status);
        return rec;
    }
    if (rwb_set_flags(rec, (context.quadratic ? RWB_FORMAT_QQ : RWB_FORMAT_BE) | RWB_RANGES_ONLY))
        return rec;
    // Any other drawing counts y downwards: the bottom edge of the box it is
    // seen in becomes the baseline and its left edge the origin, so that the
    // glyph shows what a renderer of the file shows, and the box's height is
    // the body, its width the advance.
    const bool sized = info.generic && info.viewOwn && positiveFinite(info.view[3]);
    if (info.generic)
        rwb_transform(rec, 1, 1, 0, 0, -1, float(-info.view[0]), float(info.view[1] + info.view[3]));
    double u = 0;
    if (!(readNumber(info.unitsPerEm, &u) && positiveFinite(u))) {
        if (sized)
            u = info.view[3];
        else if (info.generic || !(info.viewBox && std::sscanf(info.viewBox, "%*f %*f %*f %lf", &u) == 1 &&
                                   positiveFinite(u)))
            u = 1000;
    }
    const double lsb = double(rwb_get_xmin(rec)) - numberOr(info.horizOriginX, 0);
    const double width = numberOr(info.horizAdvX, sized && std::isfinite(info.view[2]) ? info.view[2] : u);
    const double tsb = numberOr(info.vertOriginY, sized ? info.view[3] : 0) - double(rwb_get_ymax(rec));
    const double height = numberOr(info.vertAdvY, u);
    if (rwb_set_unit(rec, int(roundAway(u))))
        return rec;
    if (rwb_set_metrics(rec, rwb_get_number(rec), width, lsb, height, tsb))
        return rec;
    // Drawings of Adobe Illustrator count y downwards: the frame's bottom
    // edge, its largest y, becomes the baseline.
    if (info.drawing)
        rwb_transform(rec, 1, 1, 0, 0, -1, 0, info.frame[3]);
    // Last, so that no later recomputation of the header clears it.
    if (context.unknown)
        rwb_set_user_status(rec, 101);
    return rec;
}

RwbCharacter *importText(const char *path, const char *text, size_t length, int *leftOut)
{
    SvgGlyphInfo info;
    svg_info_clear(&info);
    SvgImportContext context = {};
    RwbCharacter *rec = rwb_new();
    if (leftOut)
        *leftOut = 0;
    if (!rec)
        return nullptr;
    context.record = rec;
    const int status = path ? svg_read_glyph(path, &context, &info) : svg_read_glyph_text(text, length, &context, &info);
    finish(rec, context, info, status);
    svg_info_free(&info);
    if (leftOut)
        *leftOut = context.unknown;
    return rec;
}

} // namespace

RwbDrawingKind rwb_drawing_kind_text(const char *bytes, size_t length)
{
    if (!bytes)
        return RWB_DRAWING_NEITHER;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    if (length >= 2 && b[0] == '%' && b[1] == '!')
        return RWB_DRAWING_EPS;
    if (length >= 4 && b[0] == 0xC5 && b[1] == 0xD0 && b[2] == 0xD3 && b[3] == 0xC6)
        return RWB_DRAWING_EPS;
    size_t at = length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
    auto startsWith = [&](const char *text) {
        const size_t n = std::strlen(text);
        return length - at >= n && std::memcmp(bytes + at, text, n) == 0;
    };
    auto skipPast = [&](const char *text) {
        const char *found = mem_find(bytes + at, length - at, text, std::strlen(text));
        at = found ? size_t(found - bytes) + std::strlen(text) : length;
    };
    // The prolog: declarations, comments, processing instructions and the document type, whose
    // internal subset may hold ">" in its declarations.
    while (at < length) {
        const unsigned char c = b[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++at;
        } else if (startsWith("<?")) {
            skipPast("?>");
        } else if (startsWith("<!--")) {
            skipPast("-->");
        } else if (startsWith("<!DOCTYPE")) {
            const char *open = static_cast<const char *>(std::memchr(bytes + at, '[', length - at));
            const char *close = static_cast<const char *>(std::memchr(bytes + at, '>', length - at));
            if (open && (!close || open < close))
                skipPast("]");
            skipPast(">");
        } else {
            break;
        }
    }
    if (at >= length || b[at] != '<')
        return RWB_DRAWING_NEITHER;
    // The root element's name, with or without a prefix.
    size_t end = at + 1;
    while (end < length && b[end] != ' ' && b[end] != '\t' && b[end] != '\r' && b[end] != '\n' && b[end] != '>' &&
           b[end] != '/')
        ++end;
    const std::string name(bytes + at + 1, end - at - 1);
    const size_t colon = name.find(':');
    return (colon == std::string::npos ? name : name.substr(colon + 1)) == "svg" ? RWB_DRAWING_SVG : RWB_DRAWING_NEITHER;
}

RwbDrawingKind rwb_drawing_kind(const char *path)
{
    std::FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return RWB_DRAWING_UNREADABLE;
    // Enough for a prolog of comments and entity declarations before the root element.
    std::vector<char> head(65536);
    const size_t n = std::fread(head.data(), 1, head.size(), f);
    const bool failed = std::ferror(f);
    std::fclose(f);
    return failed ? RWB_DRAWING_UNREADABLE : rwb_drawing_kind_text(head.data(), n);
}

RwbCharacter *rwb_import_svg(const char *path, int *leftOut)
{
    return importText(path ? path : "", nullptr, 0, leftOut);
}

RwbCharacter *rwb_import_svg_text(const char *text, size_t length, int *leftOut)
{
    return importText(nullptr, text, length, leftOut);
}

RwbCharacter *rwb_import_eps(const char *path, double unit, RwbEpsReport *report)
{
    if (report)
        *report = RwbEpsReport{};
    RwbCharacter *rec = rwb_new();
    if (!rec)
        return nullptr;
    if (rwb_resize_points(rec, 0, 0))
        return rec;
    // Without the drawing's services nothing would be captured: stroke, fill and eofill would
    // only clear the path.
    if (!TGF_Registered_Services())
        TGF_Register_Drawing_Services();
    const int st = PS_Convert_EPS(path, rwb_get_header(rec), rwb_get_types(rec), rwb_get_x(rec), rwb_get_y(rec),
                                  rwb_get_point_capacity(rec));
    if (report) {
        PS_EPS_Error_Report errors;
        PS_EPS_Last_Errors(&errors);
        report->errors = errors.count;
        static_assert(sizeof report->error == sizeof errors.name && sizeof report->command == sizeof errors.command);
        std::memcpy(report->error, errors.name, sizeof report->error);
        std::memcpy(report->command, errors.command, sizeof report->command);
    }
    if (st) {
        rwb_set_user_status(rec, st);
        return rec;
    }
    int n = 0;
    rwb_header_values(rec, 0, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr);
    n = std::max(0, std::min(n, rwb_get_point_capacity(rec)));
    float *x = rwb_get_x(rec), *y = rwb_get_y(rec);
    const int16_t *types = rwb_get_types(rec);
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // A drawing that paints nothing has a zero box, not the limits of an empty range.
    if (n > 0) {
        minmax(types, x, &n, &xmin, &xmax);
        minmax(types, y, &n, &ymin, &ymax);
    }
    if (xmin > xmax || ymin > ymax)
        xmin = xmax = ymin = ymax = 0;
    // A drawing too large for hundredths of a millimetre in floats (1e38 points wide) would come
    // back with infinite coordinates: it ends as a painted coordinate that is no number does.
    const double limit = double(FLT_MAX) / 35.27778;
    if (!(double(xmax) - xmin < limit && double(ymax) - ymin < limit)) {
        rwb_set_user_status(rec, PS_EPS_NOT_A_NUMBER);
        return rec;
    }
    for (int i = 0; i < n; ++i) {
        x[i] -= xmin;
        y[i] -= ymin;
    }
    double width = double(xmax) - xmin, zero = 0, xsize = width, height = double(ymax) - ymin;
    rwb_header_values(rec, 1, nullptr, nullptr, nullptr, nullptr, &width, &zero, &xsize, &zero, &zero, &xsize, &zero,
                      &height, nullptr);
    const int rounded = int(roundAway(unit));
    if (rwb_set_point_count(rec, n) || rwb_set_flags(rec, 2) || rwb_set_unit(rec, rounded))
        return rec;
    if (rwb_set_metrics(rec, rwb_get_number(rec), width, 0, rounded, 0))
        return rec;
    rwb_scale(rec, 1, 35.27778f, 35.27778f);
    // The scale leaves the record's own width and bearing in points, and the header is refilled from
    // them: they take the scaled header's, so that width, bearings and box share one unit.
    const float *h = rwb_get_header(rec);
    if (rwb_set_number_and_widths(rec, rwb_get_number(rec), h[RWB_H_WIDTH], h[RWB_H_LSB]))
        return rec;
    rwb_update_header(rec, 0, 0);
    return rec;
}
