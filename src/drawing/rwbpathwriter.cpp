/*
 * Turns an outline's typed points into path calls on a table of writer functions, and supplies the
 * table for EPS. The begin call writes the prolog, the point loop issues moves, lines and curves,
 * and the end call paints the path and commits the file. Text gathers in the output object
 * throughout, so a run that stops early has not touched the target path.
 */
#include "rwbpathwriter.h"

#include "readtable.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>

void rwb_output_printf(RwbPathOutput *out, const char *format, ...)
{
    // The first pass only measures and uses up its argument list, so the second needs its own
    // copy. Arguments must not point into the output text, because the resize may move it.
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t at = out->text.size();
        // One extra character makes room for the terminating zero, which is cut off again: "1.5 2
        // m" with its line break has 8 characters, so the text grows by 9 and shrinks by 1.
        out->text.resize(at + size_t(n) + 1);
        std::vsnprintf(out->text.data() + at, size_t(n) + 1, format, again);
        out->text.resize(at + size_t(n));
    }
    va_end(again);
}

int rwb_output_commit(const RwbPathOutput *out, const char *path)
{
    if (!path || !*path)
        return 1;
    return replace_file_with(path, out->text.data(), out->text.size());
}

namespace {

// A comment line's text: a line break inside a file or glyph name would end
// the comment and leave the rest to run as PostScript, so control
// characters become blanks.
std::string commentText(const char *text)
{
    std::string out = text ? text : "";
    // The cast matters where char is signed: bytes from 0x80 up would count as negative and be
    // blanked, destroying UTF-8 names.
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return out;
}

int epsBegin(RwbPathOutput *out, RwbCharacter *rec, const char *creator, const char *title, const char *path)
{
    if (!path || !*path)
        return 100;
    out->path = path;
    const std::time_t now = std::time(nullptr);
    // The text from ctime ends with its own line break, so the format has none after the date and
    // the fallback is a bare line break.
    const char *date = std::ctime(&now);
    // Rounded outwards so that the whole-number box still encloses the outline: -0.3 becomes -1 at
    // the lower edge and 80.2 becomes 81 at the upper.
    const int x0 = int(std::floor(rwb_get_xmin(rec)));
    const int y0 = int(std::floor(rwb_get_ymin(rec)));
    const int x1 = int(std::ceil(rwb_get_xmax(rec)));
    const int y1 = int(std::ceil(rwb_get_ymax(rec)));
    // The dictionary is sized for exactly the seven short operators defined here; another one
    // needs a larger size, as Level 1 interpreters do not grow dictionaries.
    rwb_output_printf(out,
                      "%%!PS-Adobe-2.0 EPSF-3.0\n"
                      "%%%%BoundingBox:  %d %d %d %d\n"
                      "%%%%Creator: %s\n"
                      "%%%%Title: %s\n"
                      "%%%%CreationDate: %s"
                      "%%%%DocumentProcessColors: Black\n"
                      "%%%%DocumentSuppliedResources: procset rwbinterexp_1.0 0 1\n"
                      "%%%%EndComments\n"
                      "%%%%BeginProlog\n"
                      "%%%%BeginResource: procset rwbinterexp_1.0 0 1\n"
                      "/rwbinterexp_1.0 dup 7 dict def load begin\n"
                      "%% color operators\n"
                      "/g {setgray} def\n"
                      "%% graphic state operators\n"
                      "/w {setlinewidth} def\n"
                      "%% path construction operators\n"
                      "/n {newpath} def\n"
                      "/c {curveto} def\n"
                      "/l {lineto} def\n"
                      "/m {moveto} def\n"
                      "%% path painting operators\n"
                      "/f {fill} def\n"
                      "end\n"
                      "%%%%EndResource\n"
                      "%%%%EndProlog\n"
                      "%%%%BeginSetup\n"
                      "rwbinterexp_1.0 begin\n"
                      "n\n"
                      "%%%%EndSetup\n"
                      "0 w\n"
                      "0.000 g\n",
                      x0, y0, x1, y1, commentText(creator).c_str(), commentText(title).c_str(), date ? date : "\n");
    return 0;
}

int epsMoveto(RwbPathOutput *out, double x, double y)
{
    // %g keeps six significant digits, so 1234.567 is written as 1234.57.
    rwb_output_printf(out, "%g %g m\n", x, y);
    return 0;
}

int epsLineto(RwbPathOutput *out, double x, double y)
{
    rwb_output_printf(out, "%g %g l\n", x, y);
    return 0;
}

int epsCurveto(RwbPathOutput *out, double x1, double y1, double x2, double y2, double x3, double y3)
{
    // Two control points, then the end point; the curve starts at the current point, which is not
    // repeated.
    rwb_output_printf(out, "%g %g %g %g %g %g c\n", x1, y1, x2, y2, x3, y3);
    return 0;
}

int epsEnd(RwbPathOutput *out)
{
    // A single fill paints all contours together, so inner ones can cut holes, and it closes open
    // subpaths itself. The "end" matches the "begin" of the setup section.
    rwb_output_printf(out, "f\n%%%%Trailer\nend\nshowpage\n%%%%EOF\n\n");
    // The file is only made now, whole or not at all.
    return rwb_output_commit(out, out->path) ? 100 : 0;
}

} // namespace

// The entries are positional and must keep the order of the structure's fields.
const RwbPathWriter eps_writer = {epsBegin, epsMoveto, epsLineto, epsCurveto, epsEnd};

int rwb_write_path(RwbPathOutput *out, const RwbPathWriter *writer, RwbCharacter *rec, const char *creator,
                   const char *title, const char *path)
{
    if (!out || !writer || !rec)
        return RWB_NO_RECORD;
    const int16_t *types = rwb_get_types(rec);
    const float *x = rwb_get_x(rec);
    const float *y = rwb_get_y(rec);
    int count = rwb_get_point_count(rec);
    if (!types || !x || !y)
        count = 0;
    // A failing begin ends the run without a call to end. The results of the drawing calls are not
    // looked at, so a writer has to report their failures from end.
    const int status = writer->begin(out, rec, creator, title, path);
    if (status)
        return status;
    bool strayControl = false;
    for (int i = 0; i < count; ++i) {
        switch (types[i]) {
        case RWB_FIRST:
            writer->moveto(out, x[i], y[i]);
            break;
        case RWB_CORNER:
        case RWB_TANGENT:
            writer->lineto(out, x[i], y[i]);
            break;
        case RWB_CURVE:
            // A curve needs two control points and an end point inside the array. For first,
            // curve, curve, corner the match at index 1 uses up 1 to 3, and the loop goes on at 4.
            if (i + 2 < count && types[i + 1] == RWB_CURVE
                && (types[i + 2] == RWB_CORNER || types[i + 2] == RWB_TANGENT)) {
                writer->curveto(out, x[i], y[i], x[i + 1], y[i + 1], x[i + 2], y[i + 2]);
                i += 2;
            } else {
                writer->lineto(out, x[i], y[i]);
                strayControl = true;
            }
            break;
        default:
            break;
        }
    }
    const int end = writer->end(out);
    // A failure of end takes precedence, so 102 is returned only when end succeeded.
    if (end == 0 && strayControl)
        return 102;
    return end;
}
