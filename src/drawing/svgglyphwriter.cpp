/*
 * Builds the SVG document of one glyph from its points and a set of attribute texts. The texts are
 * either derived from an outline record or supplied by a reader, and the info owns them on the
 * heap until it is freed. Writing replaces absent texts by defaults, collects the whole document
 * in memory and commits it as the last step, so an early return leaves the target path untouched.
 * The mode decides whether the points go into a font's glyph element or into a drawable path.
 */
#include "svgglyphwriter.h"

#include "rwbpathwriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long roundAway(double v)
{
    return v >= 0 ? long(v + 0.5) : long(v - 0.5);
}

char *copyText(const char *text)
{
    const size_t n = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(n + 1));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

char *numberText(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", int(roundAway(v)));
    return copyText(buffer);
}

// A reader leaves an attribute empty when its name is missing and null when its value is unusable.
// Both count as absent.
bool present(const char *text)
{
    return text && *text;
}

// At most 99 characters of the info's text, or the fallback.
std::string value(const char *text, const char *fallback)
{
    std::string v = present(text) ? text : fallback;
    // The cut comes before escaping in svg_write_font, so it cannot split an entity such as
    // "&amp;" in the middle.
    if (v.size() > 99)
        v.resize(99);
    return v;
}

// Names go into attributes and text: markup characters are escaped so that
// the document stays well formed.
std::string escaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // The single quote stays as it is, because the writer encloses attribute values in double
        // quotes.
        default: out += c;
        }
    }
    return out;
}

int readInt(const std::string &text, int fallback)
{
    int v = 0;
    // Reads the leading number and ignores what follows, so "1000.5" gives 1000. A text without a
    // number and a plain 0 both give the fallback.
    if (std::sscanf(text.c_str(), "%d", &v) != 1 || v == 0)
        return fallback;
    return v;
}

} // namespace

// Only zeroes the fields and releases nothing. It is meant for a new info; on a filled one the
// texts would be lost.
void svg_info_clear(SvgGlyphInfo *info)
{
    if (info)
        std::memset(static_cast<void *>(info), 0, sizeof *info);
}

void svg_info_free(SvgGlyphInfo *info)
{
    if (!info)
        return;
    for (char **text : {&info->horizOriginX, &info->horizAdvX, &info->fontFamily, &info->unitsPerEm,
                        &info->ascent, &info->descent, &info->glyphName, &info->vertOriginY, &info->vertAdvY,
                        &info->viewBox, &info->width, &info->height})
        std::free(*text);
    // Clearing the pointers lets the same info be freed again or filled anew.
    svg_info_clear(info);
}

int svg_info_from_record(SvgGlyphInfo *info, RwbCharacter *rec, int mode, double ascent, double descent,
                         const char *family, const char *glyphName)
{
    if (!info)
        return 100;
    if (!family)
        family = "UnknownFamily";
    if (!glyphName)
        glyphName = "UnknownGlyph";
    // Whatever the info held is dropped without being freed, so a used info has to go through
    // svg_info_free first.
    svg_info_clear(info);
    info->pathKind = (rwb_get_flags(rec) & RWB_FORMAT_MASK) == RWB_FORMAT_QQ ? 1 : 2;
    info->mode = mode;
    char units[32];
    std::snprintf(units, sizeof units, "%ld", long(rwb_get_unit(rec, 1000)));
    // The origin lies one left side bearing before the outline's left edge: an xmin of 50 with a
    // bearing of 30 gives 20.
    info->horizOriginX = numberText(double(rwb_get_xmin(rec)) - rwb_get_lsb(rec));
    info->horizAdvX = numberText(rwb_get_width(rec));
    info->fontFamily = copyText(family);
    info->unitsPerEm = copyText(units);
    info->ascent = numberText(ascent);
    // The document states the descent as a positive depth, so a descent of -120 is written as 120.
    info->descent = numberText(-descent);
    info->glyphName = copyText(glyphName);
    // The vertical origin is the top edge plus the top side bearing: 700 and 86 give 786.
    info->vertOriginY = numberText(double(rwb_get_ymax(rec)) + rwb_get_tsb(rec));
    info->vertAdvY = numberText(rwb_get_height(rec));
    // Empty texts rather than null, because the loop below takes null as a failed copy. The writer
    // then derives the view box from the units.
    info->viewBox = copyText("");
    info->width = copyText("");
    info->height = copyText("");
    info->drawing = 0;
    // Checking after all the copies lets one place release whatever succeeded.
    for (char *text : {info->horizOriginX, info->horizAdvX, info->fontFamily, info->unitsPerEm, info->ascent,
                       info->descent, info->glyphName, info->vertOriginY, info->vertAdvY, info->viewBox,
                       info->width, info->height}) {
        if (!text) {
            svg_info_free(info);
            return 100;
        }
    }
    return 0;
}

int svg_write_font(int count, const int16_t *types, const float *x, const float *y, const char *path,
                   const SvgGlyphInfo *info)
{
    // A cleared info takes the place of a missing one, so that every attribute falls back to its
    // default and the mode counts as the font document.
    SvgGlyphInfo none;
    svg_info_clear(&none);
    if (!info)
        info = &none;
    if (!path || !*path)
        return 1;
    if (count < 0 || (count > 0 && (!types || !x || !y)))
        return 1;
    const std::string widthText = value(info->width, "1000");
    // The width also serves as the fallback for the advance and the units, so with none of the
    // three given all become 1000.
    const std::string originX = value(info->horizOriginX, "0");
    const std::string advX = value(info->horizAdvX, widthText.c_str());
    const std::string family = escaped(value(info->fontFamily, "Unknown"));
    const std::string units = value(info->unitsPerEm, widthText.c_str());
    const std::string ascent = value(info->ascent, "880");
    const std::string descent = value(info->descent, "120");
    const std::string name = escaped(value(info->glyphName, "0"));
    const std::string originY = value(info->vertOriginY, "786");
    const std::string advY = value(info->vertAdvY, "870");
    std::string viewBox;
    // A given view box wins over one made from the units, where 2048 would give "0 0 2048 2048".
    if (present(info->viewBox)) {
        viewBox = value(info->viewBox, "");
    } else if (present(info->unitsPerEm)) {
        const std::string u = value(info->unitsPerEm, "");
        viewBox = "0 0 " + u + " " + u;
    } else {
        viewBox = "0 0 1000 1000";
    }

    RwbPathOutput out;
    rwb_output_printf(&out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    rwb_output_printf(&out, "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n");
    rwb_output_printf(&out, "\tversion=\"1.2\" baseProfile=\"tiny\" viewBox=\"%s\">\n", viewBox.c_str());
    rwb_output_printf(&out, "\t<!--glyph metrics info-->\n");
    const char *fontFace = "\t\t<font-face font-family=\"%s\" units-per-em=\"%s\" ascent=\"%s\" descent=\"%s\"/>\n";
    const char *firstLine = nullptr;
    if (info->mode == 2) {
        rwb_output_printf(&out, "\t<font horiz-origin-x=\"0\" horiz-adv-x=\"%s\" id=\"%s\">\n", units.c_str(),
                          name.c_str());
        rwb_output_printf(&out, fontFace, family.c_str(), units.c_str(), ascent.c_str(), descent.c_str());
        rwb_output_printf(&out,
                          "\t\t<glyph glyph-name =\"%s\" horiz-origin-x=\"%s\" horiz-adv-x=\"%s\" vert-origin-y=\"%s\" "
                          "vert-adv-y=\"%s\"/>\n",
                          name.c_str(), originX.c_str(), advX.c_str(), originY.c_str(), advY.c_str());
        rwb_output_printf(&out, "\t</font>\n\t<!--glyph points coordinates-->\n");
        // Outlines count y upwards and SVG counts it downwards. With an ascent of 880, a point at
        // y 880 lands on 0 and the baseline lands on 880.
        rwb_output_printf(&out, "\t<g transform=\"scale(1,-1) translate(0,-%s)\">\n", ascent.c_str());
        firstLine = "\t\t<path d=\"M%ld %ld\n";
    } else {
        // The defs section tells svg_read_glyph_text that this is a font document, whose glyph
        // path is to be rendered alone.
        rwb_output_printf(&out, "\t<defs>\n");
        rwb_output_printf(&out, "\t<font horiz-origin-x=\"%s\" horiz-adv-x=\"%s\" id=\"%s\">\n", originX.c_str(),
                          advX.c_str(), name.c_str());
        rwb_output_printf(&out, fontFace, family.c_str(), units.c_str(), ascent.c_str(), descent.c_str());
        rwb_output_printf(&out, "\t\t<!--glyph points coordinates-->\n");
        // With points the tag stays open for the d attribute that follows; without them it is
        // closed at once, since neither d nor the final "Z" is written.
        rwb_output_printf(&out,
                          count > 0 ? "\t\t<glyph unicode=\"%s\" glyph-name =\"%s\" vert-origin-y=\"%s\" vert-adv-y=\"%s\"\n"
                                    : "\t\t<glyph unicode=\"%s\" glyph-name =\"%s\" vert-origin-y=\"%s\" vert-adv-y=\"%s\"/>\n",
                          name.c_str(), name.c_str(), originY.c_str(), advY.c_str());
        firstLine = "\t\td=\"M%ld %ld\n";
    }
    if (count > 0) {
        // The first point always becomes the opening move, whatever its type, because path data
        // has to begin with one.
        rwb_output_printf(&out, firstLine, roundAway(x[0]), roundAway(y[0]));
        for (int i = 1; i < count; ++i) {
            const int t = types[i];
            if (t == RWB_FIRST) {
                // A new contour starts without a "Z" for the one before it; the single "Z" at the
                // end belongs to the last contour.
                rwb_output_printf(&out, "\n\t\tM%ld %ld\n", roundAway(x[i]), roundAway(y[i]));
            } else if (t == RWB_CORNER || t == RWB_TANGENT) {
                rwb_output_printf(&out, "\t\tL%ld %ld\n", roundAway(x[i]), roundAway(y[i]));
            } else if (t == RWB_CURVE && info->pathKind == 1) {
                // A segment cut off by the end of the points closes on the
                // contour's last written point instead of reading past them.
                const int j = i + 1 < count ? i + 1 : i;
                rwb_output_printf(&out, "\t\tQ%ld %ld %ld %ld\n", roundAway(x[i]), roundAway(y[i]),
                                  roundAway(x[j]), roundAway(y[j]));
                // Control point and end point are used up together: a control at index 4 also
                // takes point 5, and the loop goes on with 6.
                i = j;
            } else if (t == RWB_CURVE) {
                // A cubic segment takes three points, two controls and the end, and the types of
                // the second and third are not looked at.
                const int j = i + 1 < count ? i + 1 : i;
                const int k = j + 1 < count ? j + 1 : j;
                rwb_output_printf(&out, "\t\tC%ld %ld %ld %ld %ld %ld\n", roundAway(x[i]), roundAway(y[i]),
                                  roundAway(x[j]), roundAway(y[j]), roundAway(x[k]), roundAway(y[k]));
                i = k;
            } else {
                std::fprintf(stderr, "Bad label of dig: %d\n", t);
                return 1;
            }
        }
        // Ends the attribute and the element that firstLine or the glyph tag opened.
        rwb_output_printf(&out, "\t\tZ\"/>\n");
    }
    if (info->mode == 2) {
        rwb_output_printf(&out, "\t</g>\n</svg>\n");
    } else {
        const int u = readInt(units, 1000);
        const int d = readInt(descent, 120);
        rwb_output_printf(&out, "\t</font>\n\t</defs>\n\t<!--example glyph image-->\n");
        // The sample line uses the family and the glyph text defined above, so a viewer that
        // supports SVG fonts shows the glyph. Its baseline is units minus descent: 1000 - 120 puts
        // it at 880.
        rwb_output_printf(&out, "\t<text x=\"0\" y=\"%d\" font-size=\"%d\" font-family=\"%s\">%s</text>\n", u - d, u,
                          family.c_str(), name.c_str());
        rwb_output_printf(&out, "</svg>\n");
    }
    return rwb_output_commit(&out, path) ? 1 : 0;
}
