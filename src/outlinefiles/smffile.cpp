/*
 * Loads the element and stroke tables into arrays, joins the strokes of an element into one run of
 * points, and writes the tables back as text. Reading builds new arrays aside and swaps them into
 * the handle once the whole table has been accepted. A lookup finds the element entry, follows its
 * stroke numbers into the stroke array, appends the points of their pieces and fits each stroke
 * into its own box. Both searches are linear, so the arrays need no sorting first. The handle owns
 * its arrays and paths, while a looked-up element is a separate copy that the caller releases.
 */
#include "smffile.h"

#include "readtable.h"
#include "zovalloc.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// n zeroed items, or null when they cannot be had.
template <class T> T *zeroed(long long n)
{
    // The allocator takes its size as an int, so the limit is tested by division before anything
    // is multiplied. For 2-byte items the largest n is 1073741823.
    if (n < 0 || n > INT_MAX / static_cast<long long>(sizeof(T)))
        return nullptr;
    return static_cast<T *>(zovmalloc(int(n * static_cast<long long>(sizeof(T)))));
}

// Decimal, or hexadecimal after a leading x; false when the cell holds no
// number at all.
bool parseNumber(const char *text, bool hex, int32_t *value)
{
    int base = 10;
    if (hex && (*text == 'x' || *text == 'X')) {
        ++text;
        base = 16;
    }
    char *end = nullptr;
    // Parsing stops at the first character that is no digit, so "12a" gives 12. The value is then
    // cut to 32 bits: "xffffffff" becomes -1, which smf_write_elements writes out as xffffffff
    // again.
    const long long n = strtoll(text, &end, base);
    if (end == text)
        return false;
    *value = int32_t(uint32_t(static_cast<unsigned long long>(n)));
    return true;
}

// A cell without a number reads as 0 and is not reported. The line readers judge a line by its
// cell count and by the counts written in it.
int32_t cellNumber(const TextLine &line, int cell, bool hex = false)
{
    int32_t v = 0;
    return parseNumber(line.cells[cell].text, hex, &v) ? v : 0;
}

// Entries that were not filled are still zeroed, so a half-read array can be passed with its full
// count.
void freeElements(SmfElementEntry **elements, int32_t count)
{
    for (int32_t i = 0; *elements && i < count; ++i)
        zovfree(&(*elements)[i].uses);
    zovfree(elements);
}

void freePiece(SmfPiece &piece)
{
    zovfree(&piece.types);
    zovfree(&piece.x);
    zovfree(&piece.y);
}

// Releases inner arrays before the ones that point to them. A stroke's count covers the pieces
// read completely, so this also works on a stroke whose reading broke off.
void freeStrokes(SmfStroke **strokes, int32_t count)
{
    for (int32_t i = 0; *strokes && i < count; ++i) {
        for (int32_t j = 0; (*strokes)[i].pieces && j < (*strokes)[i].count; ++j)
            freePiece((*strokes)[i].pieces[j]);
        zovfree(&(*strokes)[i].pieces);
        zovfree(&(*strokes)[i].name);
    }
    zovfree(strokes);
}

// Cells are the number, the use count n, then five per use: stroke, left, bottom, right, top. The
// line "x41,1,7,0,0,100,200" has 5 * 1 + 2 = 7 cells and gives element 65 with stroke 7 in a box
// 100 wide and 200 high.
bool readElementLine(const TextLine &line, SmfElementEntry &element)
{
    if (line.count < 2)
        return false;
    // Held in 64 bits so that 5 * n cannot overflow in the comparison, whatever the cell says.
    const long long n = cellNumber(line, 1);
    if (n < 0 || 5 * n + 2 != line.count)
        return false;
    element.number = cellNumber(line, 0, true);
    element.count = int32_t(n);
    element.uses = zeroed<SmfStrokeUse>(n);
    if (!element.uses)
        return false;
    for (int32_t j = 0; j < element.count; ++j) {
        const int c = 2 + 5 * j;
        // The file has bottom before right but the struct has right before bottom, hence c + 3
        // ahead of c + 2.
        element.uses[j] = {cellNumber(line, c), int16_t(cellNumber(line, c + 1)), int16_t(cellNumber(line, c + 3)),
                           int16_t(cellNumber(line, c + 2)), int16_t(cellNumber(line, c + 4))};
    }
    return true;
}

// Cells are the number, the point count k, then k triples (type, x, y) or k pairs (x, y). The cell
// count tells them apart: with k = 4, 14 cells mean triples and 10 mean pairs. With k = 0 both
// forms have 2 cells and the choice makes no difference.
bool readPieceLine(const TextLine &line, SmfPiece &piece)
{
    if (line.count < 2)
        return false;
    const long long k = cellNumber(line, 1);
    const bool triples = k >= 0 && 3 * k + 2 == line.count;
    if (k < 0 || (!triples && 2 * k + 2 != line.count))
        return false;
    piece.number = cellNumber(line, 0);
    piece.count = int32_t(k);
    piece.types = zeroed<int16_t>(k);
    piece.x = zeroed<int16_t>(k);
    piece.y = zeroed<int16_t>(k);
    // Arrays that were obtained stay in the piece; the caller releases them with freePiece.
    if (!piece.types || !piece.x || !piece.y)
        return false;
    const int width = triples ? 3 : 2;
    for (int32_t i = 0; i < piece.count; ++i) {
        const int c = 2 + width * i;
        // Pairs carry no type: a run starts with 12 and goes on with 13.
        piece.types[i] = triples ? int16_t(cellNumber(line, c)) : int16_t(i == 0 ? 12 : 13);
        // x and y are the last two cells of a group in both forms, so they are addressed from its
        // end.
        piece.x[i] = int16_t(cellNumber(line, c + width - 2));
        piece.y[i] = int16_t(cellNumber(line, c + width - 1));
    }
    return true;
}

// A header line of three cells (number, name, piece count) is followed by that many piece lines.
// The array and count are updated as strokes arrive, so after a failure the caller can release
// what was built.
bool readStrokes(const TextTable *table, SmfStroke **strokes, int32_t *count)
{
    int32_t capacity = 0;
    for (int i = 0; i < table->count;) {
        const TextLine &header = table->lines[i++];
        if (header.count != 3)
            return false;
        const int32_t pieces = cellNumber(header, 2);
        // The promised pieces must fit into the remaining lines; this keeps the piece loop below
        // from running past the table.
        if (pieces < 0 || pieces > table->count - i)
            return false;
        if (*count == capacity) {
            // Capacity goes 16, 32, 64 and so on, which keeps the number of reallocations low.
            const int32_t grown = std::max(16, capacity * 2);
            auto *bigger = static_cast<SmfStroke *>(zovrealloc(*strokes, sizeof(SmfStroke) * size_t(grown)));
            if (!bigger)
                return false;
            // The new slots must be zero: freeStrokes looks at their pointers, and stroke.count is
            // counted up from 0.
            memset(bigger + capacity, 0, sizeof(SmfStroke) * size_t(grown - capacity));
            *strokes = bigger;
            capacity = grown;
        }
        // Counted before it is filled, so that a stroke that fails halfway is still released by
        // the caller.
        SmfStroke &stroke = (*strokes)[(*count)++];
        stroke.number = cellNumber(header, 0);
        stroke.name = strdup(header.cells[1].text);
        stroke.pieces = zeroed<SmfPiece>(pieces);
        if (!stroke.name || !stroke.pieces)
            return false;
        // The stroke's count rises after a piece has been read whole. A failing piece therefore
        // lies outside the range freeStrokes visits and is released here.
        for (int32_t j = 0; j < pieces; ++j, ++stroke.count)
            if (!readPieceLine(table->lines[i++], stroke.pieces[stroke.count])) {
                freePiece(stroke.pieces[stroke.count]);
                return false;
            }
    }
    return true;
}

// The first entry with the number wins when there are duplicates. A null font is treated like an
// empty one.
const SmfElementEntry *findElement(const SmfFont *font, int32_t number)
{
    for (int32_t i = 0; font && i < font->elementCount; ++i)
        if (font->elements[i].number == number)
            return &font->elements[i];
    return nullptr;
}

// Works like findElement, on the strokes: first match, or null.
const SmfStroke *findStroke(const SmfFont *font, int32_t number)
{
    for (int32_t i = 0; font && i < font->strokeCount; ++i)
        if (font->strokes[i].number == number)
            return &font->strokes[i];
    return nullptr;
}

// Formats may use fewer than three numbers, since printf ignores surplus arguments. Parameters are
// long so that 16-bit and 32-bit fields can all be printed with %ld.
void appendf(std::string &out, const char *format, long a, long b = 0, long c = 0)
{
    char buffer[96];
    const int n = snprintf(buffer, sizeof buffer, format, a, b, c);
    // snprintf returns the length it wanted, which may exceed the buffer, so at most 95 characters
    // are appended.
    if (n > 0)
        out.append(buffer, size_t(std::min<int>(n, int(sizeof buffer) - 1)));
}

// The text is complete in memory before the file is touched, so building it cannot leave a
// half-written file.
int writeText(const char *path, const std::string &text)
{
    if (replace_file_with(path, text.data(), text.size()) != 0) {
        fprintf(stderr, "Unable to open %s\n", path ? path : "");
        return 1;
    }
    return 0;
}

// Fails with the status; the partly built element is released.
SmfElement *fail(SmfElement *element, int *status, int code)
{
    if (status)
        *status = code;
    // Accepts a null element too, so failures before the allocation use the same exit.
    smf_element_free(&element);
    return nullptr;
}

} // namespace

// All zero is a usable empty handle: both counts are 0, so lookups find nothing and smf_close has
// no entries to walk.
SmfFont *smf_new()
{
    return zeroed<SmfFont>(1);
}

// The arrays and paths go before the handle because the pointers to them are stored in it.
void smf_close(SmfFont **font)
{
    if (!font || !*font)
        return;
    freeElements(&(*font)->elements, (*font)->elementCount);
    freeStrokes(&(*font)->strokes, (*font)->strokeCount);
    zovfree(&(*font)->elementPath);
    zovfree(&(*font)->strokePath);
    zovfree(font);
}

// Elements are read first, and strokes are tried only when that worked. The shared return at the
// end relies on smf_close leaving font null after a failure.
SmfFont *smf_open(const char *elementPath, const char *strokePath)
{
    SmfFont *font = smf_new();
    if (!font)
        return nullptr;
    if (smf_read_elements(font, elementPath) != 0) {
        fputs(" Cannot open element smf file, exiting.\n", stderr);
        smf_close(&font);
    } else if (smf_read_strokes(font, strokePath) != 0) {
        fputs(" Cannot open stroke smf file, exiting.\n", stderr);
        smf_close(&font);
    }
    return font;
}

int smf_read_elements(SmfFont *font, const char *path)
{
    TextTable *table = nullptr;
    if (!font || !path || readtable(&table, path, ",") != 0) {
        free_table(&table);
        return 1;
    }
    // One slot per line. Slots start zeroed, so freeElements can run over the full count even if
    // parsing stops at an early line.
    SmfElementEntry *elements = zeroed<SmfElementEntry>(table->count);
    char *copy = strdup(path);
    bool ok = elements && copy;
    for (int i = 0; ok && i < table->count; ++i)
        ok = readElementLine(table->lines[i], elements[i]);
    // Kept in a local because the table is released before the count is stored.
    const int32_t count = table->count;
    free_table(&table);
    if (!ok) {
        freeElements(&elements, count);
        free(copy);
        return 1;
    }
    // From here on nothing can fail, so the former contents can go.
    freeElements(&font->elements, font->elementCount);
    zovfree(&font->elementPath);
    font->elements = elements;
    font->elementCount = count;
    font->elementPath = copy;
    return 0;
}

// Follows the same scheme as smf_read_elements, but the number of strokes is known only after
// parsing, as a stroke takes several lines.
int smf_read_strokes(SmfFont *font, const char *path)
{
    TextTable *table = nullptr;
    if (!font || !path || readtable(&table, path, ",") != 0) {
        free_table(&table);
        return 1;
    }
    SmfStroke *strokes = nullptr;
    int32_t count = 0;
    char *copy = strdup(path);
    const bool ok = copy && readStrokes(table, &strokes, &count);
    free_table(&table);
    if (!ok) {
        freeStrokes(&strokes, count);
        free(copy);
        return 1;
    }
    // An empty list skips this to avoid a reallocation to 0 bytes. If shrinking fails, the larger
    // block stays in use.
    if (count > 0) {
        // Trim the growth slack.
        if (auto *trimmed = static_cast<SmfStroke *>(zovrealloc(strokes, sizeof(SmfStroke) * size_t(count))))
            strokes = trimmed;
    }
    freeStrokes(&font->strokes, font->strokeCount);
    zovfree(&font->strokePath);
    font->strokes = strokes;
    font->strokeCount = count;
    font->strokePath = copy;
    return 0;
}

// Also takes an element that was only partly built: strokes is set before the arrays are
// requested, and name slots not yet filled are null.
void smf_element_free(SmfElement **element)
{
    if (!element || !*element)
        return;
    SmfElement *e = *element;
    for (int32_t i = 0; e->names && i < e->strokes; ++i)
        zovfree(&e->names[i]);
    zovfree(&e->names);
    zovfree(&e->types);
    zovfree(&e->x);
    zovfree(&e->y);
    zovfree(&e->first);
    zovfree(&e->last);
    zovfree(&e->numbers);
    zovfree(&e->left);
    zovfree(&e->right);
    zovfree(&e->bottom);
    zovfree(&e->top);
    zovfree(element);
}

// Points are collected in arrays of the full SMF_MAX_POINTS size and shrunk at the end. Each
// stroke is fitted as soon as its points are in, so one stroke's scaling does not touch another's
// points.
SmfElement *smf_get_element(const SmfFont *font, int32_t number, int *status)
{
    if (status)
        *status = 0;
    if (!font) {
        printf("SMF seems not to be open. ");
        return fail(nullptr, status, 1);
    }
    const SmfElementEntry *entry = findElement(font, number);
    if (!entry)
        return fail(nullptr, status, 1);
    SmfElement *e = zeroed<SmfElement>(1);
    const int32_t n = entry->count;
    // All arrays are requested before a single check, and fail releases those that were obtained.
    if (e) {
        e->strokes = n;
        e->types = zeroed<int16_t>(SMF_MAX_POINTS);
        e->x = zeroed<float>(SMF_MAX_POINTS);
        e->y = zeroed<float>(SMF_MAX_POINTS);
        e->first = zeroed<int32_t>(n);
        e->last = zeroed<int32_t>(n);
        e->numbers = zeroed<int32_t>(n);
        e->names = zeroed<char *>(n);
        e->left = zeroed<float>(n);
        e->right = zeroed<float>(n);
        e->bottom = zeroed<float>(n);
        e->top = zeroed<float>(n);
    }
    if (!e || !e->types || !e->x || !e->y || !e->first || !e->last || !e->numbers || !e->names || !e->left
        || !e->right || !e->bottom || !e->top) {
        printf("Malloc failed");
        return fail(e, status, 2);
    }
    for (int32_t s = 0; s < n; ++s) {
        const SmfStrokeUse &use = entry->uses[s];
        e->left[s] = use.left;
        e->right[s] = use.right;
        e->bottom[s] = use.bottom;
        e->top[s] = use.top;
        const SmfStroke *stroke = findStroke(font, use.stroke);
        if (!stroke) {
            printf("Element not found in stroke smf file: %d\n", int(use.stroke));
            return fail(e, status, 3);
        }
        e->names[s] = strdup(stroke->name ? stroke->name : "");
        if (!e->names[s]) {
            printf("Malloc failed");
            return fail(e, status, 2);
        }
        e->numbers[s] = stroke->number;
        e->first[s] = e->count;
        for (int32_t p = 0; p < stroke->count; ++p) {
            const SmfPiece &piece = stroke->pieces[p];
            for (int32_t i = 0; i < piece.count; ++i) {
                // Tested before each store. The limit is for the whole element, not for one
                // stroke.
                if (e->count >= SMF_MAX_POINTS) {
                    printf("Too many digs in SMF char.");
                    return fail(e, status, 2);
                }
                e->types[e->count] = piece.types[i];
                e->x[e->count] = piece.x[i];
                e->y[e->count] = piece.y[i];
                ++e->count;
            }
        }
        // The last index is inclusive. A stroke of 3 points after 4 others gets first 4 and last
        // 6; a stroke without points gets last = first - 1.
        e->last[s] = e->count - 1;
        // The pointers are moved to the stroke's first point, so the extent is measured from its
        // points alone.
        smf_fit_points(1, e->count - e->first[s], e->x + e->first[s], e->y + e->first[s], e->left[s], e->right[s],
                       e->bottom[s], e->top[s]);
    }
    // At least one item is kept, so the size passed on is not 0 for an element without points. A
    // failed shrink leaves the full-size array in place.
    const size_t kept = size_t(std::max(e->count, 1));
    if (auto *t = static_cast<int16_t *>(zovrealloc(e->types, kept * sizeof(int16_t))))
        e->types = t;
    if (auto *x = static_cast<float *>(zovrealloc(e->x, kept * sizeof(float))))
        e->x = x;
    if (auto *y = static_cast<float *>(zovrealloc(e->y, kept * sizeof(float))))
        e->y = y;
    return e;
}

// A null number is looked up as -1, and a null handle gives status 1.
SmfElement *smf_get_element_by(const SmfFont *const *font, const int32_t *number, int *status)
{
    return smf_get_element(font ? *font : nullptr, number ? *number : -1, status);
}

// The first use of the stroke decides, even if the element uses it again with another box. Limits
// are inclusive: a box 100 by 80 gives 3 for width 100 and height 80, but 0 for height 81.
void smf_check_stroke_box(const SmfFont *font, int32_t element, int32_t stroke, int width, int height, int *result)
{
    if (!result)
        return;
    const SmfElementEntry *entry = findElement(font, element);
    if (!entry) {
        *result = 2;
        return;
    }
    *result = 1;
    for (int32_t s = 0; s < entry->count; ++s) {
        const SmfStrokeUse &use = entry->uses[s];
        if (use.stroke != stroke)
            continue;
        *result = use.right - use.left >= width && use.top - use.bottom >= height ? 3 : 0;
        return;
    }
}

// A stroke used twice lists its pieces twice, and strokes that share a number all contribute. A
// stroke number that isn't in the font adds nothing and is no error.
int smf_piece_keys(const SmfFont *font, int32_t element, int32_t *list, int32_t *count, int32_t capacity)
{
    if (count)
        *count = 0;
    const SmfElementEntry *entry = findElement(font, element);
    if (!entry || !count)
        return 0;
    for (int32_t s = 0; s < entry->count; ++s) {
        for (int32_t t = 0; t < font->strokeCount; ++t) {
            const SmfStroke &stroke = font->strokes[t];
            if (stroke.number != entry->uses[s].stroke)
                continue;
            for (int32_t p = 0; p < stroke.count; ++p) {
                // A null list counts as full, so it fails at the first key and not for an element
                // without pieces.
                if (!list || *count >= capacity) {
                    printf("!!! *llist > maxlist !!! Exiting. ");
                    return 1;
                }
                list[(*count)++] = stroke.pieces[p].number;
            }
        }
    }
    return 0;
}

// std::sort does not keep equal numbers in order, so with duplicates the entry that findElement
// returns may change.
void smf_sort_elements(SmfElementEntry *elements, int32_t count)
{
    if (elements && count > 1)
        std::sort(elements, elements + count,
                  [](const SmfElementEntry &a, const SmfElementEntry &b) { return a.number < b.number; });
}

void smf_sort_strokes(SmfStroke *strokes, int32_t count)
{
    if (strokes && count > 1)
        std::sort(strokes, strokes + count, [](const SmfStroke &a, const SmfStroke &b) { return a.number < b.number; });
}

// Writes the cell order that readElementLine expects. The number gets its leading x so that it is
// read back as hexadecimal: 65 becomes "x41".
int smf_write_elements(const SmfFont *font, const char *path)
{
    if (!font)
        return 1;
    std::string text;
    for (int32_t i = 0; i < font->elementCount; ++i) {
        const SmfElementEntry &e = font->elements[i];
        char head[32];
        snprintf(head, sizeof head, "x%x,%d", unsigned(e.number), int(e.count));
        text += head;
        for (int32_t s = 0; s < e.count; ++s) {
            const SmfStrokeUse &u = e.uses[s];
            appendf(text, ",%ld,%ld,%ld", u.stroke, u.left, u.bottom);
            appendf(text, ",%ld,%ld", u.right, u.top);
        }
        text += '\n';
    }
    return writeText(path, text);
}

int smf_write_elements(const SmfFont *font)
{
    return smf_write_elements(font, "e.new");
}

// Points are written as triples even if they were read as pairs; the types 12 and 13 filled in by
// readPieceLine then stand in the file.
int smf_write_strokes(const SmfFont *font, const char *path)
{
    if (!font)
        return 1;
    std::string text;
    for (int32_t i = 0; i < font->strokeCount; ++i) {
        const SmfStroke &s = font->strokes[i];
        appendf(text, "%ld,", s.number);
        text += s.name ? s.name : "";
        appendf(text, ",%ld\n", s.count);
        for (int32_t p = 0; p < s.count; ++p) {
            const SmfPiece &piece = s.pieces[p];
            appendf(text, "%ld,%ld", piece.number, piece.count);
            for (int32_t k = 0; k < piece.count; ++k)
                appendf(text, ",%ld,%ld,%ld", piece.types[k], piece.x[k], piece.y[k]);
            text += ",\n";
        }
    }
    return writeText(path, text);
}

int smf_write_strokes(const SmfFont *font)
{
    return smf_write_strokes(font, "s.new");
}

// Each axis is mapped by v * scale + shift. Points from 10 to 30 fitted into 100 to 200 get scale
// 5 and shift 150 - 40 * 5 / 2 = 50, so 10 goes to 100 and 30 to 200.
void smf_fit_points(int mode, int n, float *x, float *y, float left, float right, float bottom, float top)
{
    if (n <= 0 || !x || !y)
        return;
    // These limits stay for mode 3, where points outside 0 to 255 land outside the box.
    float minX = 0, maxX = 255, minY = 0, maxY = 255;
    if (mode != 3) {
        minX = maxX = x[0];
        minY = maxY = y[0];
        for (int i = 1; i < n; ++i) {
            minX = std::min(minX, x[i]);
            maxX = std::max(maxX, x[i]);
            minY = std::min(minY, y[i]);
            maxY = std::max(maxY, y[i]);
        }
    }
    // The 100 avoids a division by zero when the points have no extent on an axis. There the shift
    // cancels the scale and the points land in the middle of the box. In mode 2 the other axis
    // usually has the smaller scale and wins.
    float sx = maxX != minX ? (right - left) / (maxX - minX) : 100.0f;
    float sy = maxY != minY ? (top - bottom) / (maxY - minY) : 100.0f;
    if (mode == 2)
        sx = sy = std::min(sx, sy);
    // Maps the middle of the extent to the middle of the box, which also centres the axis that
    // mode 2 leaves with spare room.
    const float dx = (left + right) / 2 - (maxX + minX) * sx / 2;
    const float dy = (bottom + top) / 2 - (maxY + minY) * sy / 2;
    for (int i = 0; i < n; ++i) {
        x[i] = x[i] * sx + dx;
        y[i] = y[i] * sy + dy;
    }
}
