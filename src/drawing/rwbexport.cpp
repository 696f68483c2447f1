/*
 * Exports one character outline to EPS or SVG from a private clone, so conversion and scaling
 * never reach the caller's record. The EPS path converts, orders and splits the contours, scales
 * them to points and hands them to the shared path writer. The SVG path converts only when it must
 * and passes the arrays to the font writer.
 */
#include "rwbexport.h"

#include "rwbcontourorder.h"
#include "rwbconvert.h"
#include "rwbpathwriter.h"
#include "rwbselect.h"
#include "rwbtransform.h"
#include "svgglyphwriter.h"

namespace {

// 150 mm in PostScript points: the em of an exported glyph.
constexpr float kEpsEm = 425.19684f;

// Owns the clone, so each early return releases it. A null source and a failed clone both leave
// rec null.
struct Copy {
    RwbCharacter *rec;
    explicit Copy(const RwbCharacter *source) : rec(source ? rwb_clone(source) : nullptr) {}
    ~Copy() { rwb_delete(&rec); }
};

} // namespace

int rwb_export_eps(RwbCharacter *rec, const char *creator, const char *title, const char *path)
{
    Copy copy(rec);
    if (!copy.rec)
        return RWB_NO_MEMORY;
    RwbCharacter *c = copy.rec;
    int status = rwb_convert(c, rwb_get_unit(c, 1000), RWB_FORMAT_BE);
    if (status)
        return status;
    rwb_set_selection_mode(c, RWB_SELECT_CONTOURS);
    if (!rwb_selection(c, RWB_SELECTION_CLEAR))
        return rwb_get_status(c) ? rwb_get_status(c) : RWB_NO_MEMORY;
    rwb_clear_selection(c);
    status = rwb_contour_sequence(c, 5);
    if (status)
        return status;
    status = rwb_split_contours(c, 0);
    if (status)
        return status;
    const int unit = rwb_get_unit(c, 1000);
    const float s = kEpsEm / float(unit > 0 ? unit : 1000);
    // Shifts the outline until its left edge lies at the left bearing, in points: with 1000 units,
    // a bearing of 50 and an xmin of 80 give -30 * 0.425, about -12.8.
    const float dx = float((rwb_get_lsb(rec) - double(rwb_get_xmin(rec))) * s);
    rwb_transform(c, 1, s, 0, 0, s, dx, 0);
    RwbPathOutput out;
    return rwb_write_path(&out, &eps_writer, c, creator, title, path);
}

int rwb_export_svg(RwbCharacter *rec, int mode, double ascent, double descent, const char *family,
                   const char *glyphName, const char *path)
{
    SvgGlyphInfo info;
    svg_info_clear(&info);
    Copy copy(rec);
    if (!copy.rec)
        return RWB_NO_MEMORY;
    RwbCharacter *c = copy.rec;
    const int format = rwb_get_format(c);
    int status = 0;
    // These two formats go out as they are; others become BE first.
    if (format != RWB_FORMAT_BE && format != RWB_FORMAT_QQ) {
        status = rwb_convert(c, rwb_get_unit(c, 1000), RWB_FORMAT_BE);
        if (status)
            return status;
    }
    status = svg_info_from_record(&info, c, mode, ascent, descent, family, glyphName);
    if (status)
        return status;
    status = svg_write_font(rwb_get_point_count(c), rwb_get_types(c), rwb_get_x(c), rwb_get_y(c), path, &info);
    svg_info_free(&info);
    return status;
}
