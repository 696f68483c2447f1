/*
 * Converts the glyphs of a CFF font into a BE, ZR, QJ or XQ outline file, with a character number
 * for each glyph written, and writes the font's metrics as a text file. bezr_convert_font drives
 * the run: it loads the optional layout table, checks its columns, maps glyphs to Unicode, opens
 * the output, then reads, numbers and writes one glyph at a time. The steps share the BezrContext,
 * and numbering and writing work on the glyph that was read last. QJ and XQ go through a chunked
 * file handle, the other formats through a direct-access slot.
 */
#include "bezrexport.h"

#include "chatable.h"
#include "chunkchar.h"
#include "chunkfile.h"
#include "dafile.h"
#include "dapack.h"
#include "rwbcontours.h"
#include "sfntcmap.h"
#include "sfntfile.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// Direct-access files are opened under this one number. A positive slot means open to
// close_bezr_font and write_bezr_character; -1 means none.
constexpr int kSlot = 67;
// Numbers that glyph_number passes over when it counts up a number for a named glyph. A number
// from the layout table or a CID is not tested against them.
const int32_t kReserved[] = {108, 304, 316, 324, 510, 584, 596, 701, 751, 1154, 1155, 1426};

// Formats into one static buffer, so a message is cut at 4095 bytes and its text is overwritten by
// the next post. A null context or callback makes this do nothing, which lets callers report an
// error before they know that c is usable.
void post(BezrContext *c, const char *format, ...)
{
    if (!c || !c->message)
        return;
    static char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    c->message(0, text);
}

long roundHalfAway(double v)
{
    return long(v < 0 ? v - 0.5 : v + 0.5);
}

bool reserved(long n)
{
    for (int32_t r : kReserved)
        if (n == r)
            return true;
    return false;
}

// A registry of -1 marks a font without CIDs, whose glyphs are then looked up by name.
bool isCid(const BezrContext *c)
{
    return c->fontInfo && c->fontInfo->cidRegistry != -1;
}

// Decides which library a call goes to: the qjfile functions with c->chunked, or the zrfile
// functions with c->slot.
bool chunked(const BezrContext *c)
{
    return c->formatIndex == BEZR_QJ || c->formatIndex == BEZR_XQ;
}

// chatab_free releases what the table holds; the struct itself came from malloc in open_cha_file.
// chaFlag is cleared along with it so that glyph_number does not look into a table that is gone.
void freeCha(BezrContext *c)
{
    if (c->cha) {
        chatab_free(c->cha);
        std::free(c->cha);
        c->cha = nullptr;
    }
    c->chaFlag = 0;
}

// Compacts in place: out never runs ahead of p, so no character is overwritten before it is read.
void stripBlanks(char *s)
{
    char *out = s;
    for (char *p = s; *p; ++p)
        if (*p != ' ')
            *out++ = *p;
    *out = 0;
}

// Fills the header of a new file in two steps: estimates from the body size first, then measured
// values from the glyphs for H, x and underscore where they are found. It reads glyphs through the
// context, so the current glyph changes.
int fill_bezr_header(BezrContext *c)
{
    if (!c->kit || !c->fontInfo) {
        post(c, "[ERROR] cannot fill BE/ZR header with CFF data missing\n");
        return BEZR_INVALID;
    }
    // Word 66 is the highest one set below, so the buffer needs at least 67 words.
    if (!c->fontHeader || c->fontHeaderWords <= 66) {
        post(c, "[ERROR] cannot fill BE/ZR header without open BE/ZR font\n");
        return BEZR_INVALID;
    }
    int16_t *h = c->fontHeader;
    char type[3] = {c->format[0], c->format[1], 0};
    zrfile_set_name(h, "          ", type);
    // A body size of 1000 gives estimates of 667 for the cap height (word 59), 444 for the
    // x-height (word 61) and 100 for the stem width (word 64). These three are replaced below when
    // their glyph is found.
    const double b = c->bodySize;
    h[59] = int16_t(roundHalfAway(2 * b / 3));
    h[60] = int16_t(roundHalfAway(b));
    h[61] = int16_t(roundHalfAway(4 * b / 9));
    h[62] = int16_t(roundHalfAway(b / 4));
    h[63] = int16_t(roundHalfAway(b));
    h[64] = int16_t(roundHalfAway(b / 10));
    // A nonzero value already in the header is kept. The angle is 16.16 fixed point and is stored
    // without its sign in tenths: -12.0 becomes 120.
    if (h[65] == 0)
        h[65] = int16_t(roundHalfAway(std::fabs(c->fontInfo->italicAngle / 65536.0 * 10)));
    if (h[66] == 0)
        h[66] = 12;
    const int n = c->fontInfo->glyphCount;
    if (isCid(c)) {
        // CID glyphs are found by their Unicode codes for H, x and underscore, so
        // map_glyph_unicodes must have run before; without codes the estimates stay. The loop does
        // not stop at a match, so a later glyph with the same code replaces the earlier value.
        for (int g = 0; g < n && c->codes; ++g) {
            const int32_t code = c->codes[g];
            if (code != 0x48 && code != 0x78 && code != 0x5F)
                continue;
            if (!bezr_read_glyph_info(c, g))
                continue;
            const int top = int(roundHalfAway(c->header[15])), bottom = int(roundHalfAway(c->header[14]));
            if (code == 0x48) {
                h[59] = int16_t(top);
                post(c, "[NOTE] capheight = %d, ymax of glyph unicode 0x%04x\n", top, unsigned(code));
            } else if (code == 0x78) {
                h[61] = int16_t(top);
                post(c, "[NOTE] x-height = %d, ymax of glyph unicode 0x%04x\n", top, unsigned(code));
            } else {
                h[64] = int16_t(top - bottom);
                post(c, "[NOTE] stem width = %d, (ymax - ymin) of glyph unicode 0x%04x\n", top - bottom,
                     unsigned(code));
            }
        }
        return 0;
    }
    post(c, "[NOTE] filling in some ZR/BE font header entries\n[NOTE] according to outline of particular glyphs:\n");
    bool capFound = false, xFound = false, stemFound = false;
    // Starts at 1 because glyph 0 is .notdef, and ends early once all three are found. The first
    // glyph with a given name wins.
    for (int g = 1; g < n && !(capFound && xFound && stemFound); ++g) {
        const BezrGlyphInfo *info = bezr_read_glyph_info(c, g);
        if (!info)
            continue;
        static char name[1100];
        std::snprintf(name, sizeof name, "%s", bezr_glyph_name(c));
        c->status = 0;
        const int top = int(roundHalfAway(c->header[15])), bottom = int(roundHalfAway(c->header[14]));
        if (!capFound && std::strcmp(name, "H") == 0) {
            capFound = true;
            h[59] = int16_t(top);
            post(c, "[NOTE] capheight = %d, ymax of glyph \"%s\"\n", top, name);
        } else if (!xFound && std::strcmp(name, "x") == 0) {
            xFound = true;
            h[61] = int16_t(top);
            post(c, "[NOTE] x-height = %d, ymax of glyph \"%s\"\n", top, name);
        } else if (!stemFound && std::strcmp(name, "underscore") == 0) {
            stemFound = true;
            h[64] = int16_t(top - bottom);
            post(c, "[NOTE] stem width = %d, (ymax - ymin) of glyph \"%s\"\n", top - bottom, name);
        }
    }
    return 0;
}

} // namespace

// Loads the layout table and sets up the counters for made-up numbers. A table that cannot be read
// is dropped and 0 is returned, so the conversion goes on without it; bad arguments and lack of
// memory are the errors. An empty path only resets the state. The table is not used until
// check_cha_keys has set chaFlag.
int open_cha_file(BezrContext *c, const char *path)
{
    if (!c || !path) {
        post(c, "[ERROR] invalid input in open_cha_file()\n");
        return BEZR_INVALID;
    }
    freeCha(c);
    c->zovColumn = c->nameColumn = c->cidColumn = -1;
    c->nextNumber = 1;
    c->notdefNumber = 1;
    if (!*path)
        return 0;
    c->cha = static_cast<ChaTable *>(std::malloc(sizeof(ChaTable)));
    if (!c->cha) {
        post(c, "[ERROR] no memory for character layout list\n");
        return BEZR_NO_MEMORY;
    }
    chatab_init(c->cha);
    if (chatab_read(path, c->cha) != 0) {
        post(c, "[ERROR] can't open character layout file \"%s\"\n", path);
        freeCha(c);
        return 0;
    }
    c->zovColumn = chatab_column_id(c->cha, "ZOVNum");
    c->nameColumn = chatab_column_id(c->cha, "PSName");
    c->cidColumn = chatab_column_id(c->cha, "CID");
    // Counted-up numbers start one above the largest in the table, so as not to reuse its entries:
    // a largest ZOVNum of 500 gives 501.
    int32_t largest = 0;
    if (c->zovColumn > 0)
        largest = chatab_column_max(c->cha, c->zovColumn);
    c->notdefNumber = 1 + (largest > 0 ? largest : 0);
    c->nextNumber = c->notdefNumber;
    return 0;
}

// Decides whether the layout table is used and records that in chaFlag, so it belongs after
// open_cha_file and before glyph_number. With a column missing, a CID font gets a warning and
// falls back to its CIDs, while a named font gets BEZR_CHA_KEYS. Having no table is no error for
// either.
int check_cha_keys(BezrContext *c)
{
    if (!c || !c->fontInfo)
        return BEZR_NO_FONT_INFO;
    c->chaFlag = 0;
    if (isCid(c)) {
        if (c->cha && c->zovColumn < 0)
            post(c, "[WARNING] \"ZOVNum\" key missing in CHA file\n");
        else if (c->cha && c->cidColumn < 0)
            post(c, "[WARNING] \"CID\" key missing in CHA file\n");
        else if (c->cha)
            c->chaFlag = 1;
        if (!c->chaFlag) {
            c->nextNumber = 1;
            // The last glyph's CID + 1, without disturbing the current glyph.
            const long last = c->fontInfo->glyphCount ? c->fontInfo->glyphCount - 1 : 0;
            const BezrGlyphInfo *info = bezr_read_glyph_info(c, last);
            // CID 0 lies below the lowest valid number, so glyph_number replaces it with this
            // value: a last CID of 8283 gives 8284.
            c->notdefNumber = int32_t((info ? info->id : 0) + 1);
            c->status = 0;
        }
    } else {
        if (!c->cha)
            return 0;
        if (c->zovColumn < 0) {
            post(c, "[ERROR] \"ZOVNum\" key missing in CHA file\n");
            return BEZR_CHA_KEYS;
        }
        if (c->nameColumn < 0) {
            post(c, "[ERROR] \"PSName\" key missing in CHA file\n");
            return BEZR_CHA_KEYS;
        }
        c->chaFlag = 1;
    }
    // Moves .notdef above the numbers that glyph_number may count up for a named font. From 501
    // with 200 glyphs, the 199 others and at most 12 reserved numbers reach 711 at the highest,
    // and .notdef gets 501 + 200 + 11 = 712.
    if (c->chaFlag)
        c->notdefNumber += c->fontInfo->glyphCount + 11;
    return 0;
}

// Numbers the current glyph, so bezr_read_glyph_info must have succeeded first. The layout table
// is asked first if it is in use; failing that, a CID font uses its CID, .notdef takes
// notdefNumber and other names take the next free number. A result of 0 means no valid number.
// Counting up changes nextNumber, so a second call for the same glyph can give another number.
long glyph_number(BezrContext *c, const char **nameOut)
{
    // The caller receives a pointer into this buffer, which the next call overwrites. On the early
    // return below it is an empty string.
    static char name[1100];
    name[0] = 0;
    if (nameOut)
        *nameOut = name;
    if (!c || !c->fontInfo || !c->glyphInfo || (c->chaFlag && !c->cha))
        return 0;
    const bool cid = isCid(c);
    // The status from reading the glyph is put back, so that looking up the name does not change
    // it.
    const int savedStatus = c->status;
    std::snprintf(name, sizeof name, "%s", bezr_glyph_name(c));
    c->status = savedStatus;
    long number = 0;
    bool found = false;
    if (c->chaFlag) {
        ChaValue key{}, result[1];
        int32_t count = 0;
        // The key must be set in the member that matches the column: 32 bits for kind 2, else 16
        // bits. Names are looked up as text.
        if (cid && chatab_column_kind(c->cidColumn) == 2)
            key.i32 = int32_t(c->glyphInfo->id);
        else if (cid)
            key.s16 = int16_t(c->glyphInfo->id);
        else
            key.text = name;
        const int32_t keyColumn = cid ? c->cidColumn : c->nameColumn;
        chatab_get_value(c->cha, keyColumn, c->zovColumn, key, &count, result, 1);
        if (count > 0) {
            found = true;
            // A 16-bit ZOVNum is taken as unsigned, so a stored -1536 stands for 64000.
            number = chatab_column_kind(c->zovColumn) == 2 ? long(result[0].i32) : long(uint16_t(result[0].s16));
        }
    }
    if (!found) {
        if (cid) {
            number = c->glyphInfo->id ? c->glyphInfo->id : c->notdefNumber;
        } else if (std::strcmp(name, ".notdef") == 0) {
            number = c->notdefNumber;
        } else {
            // nextNumber ends up one past the number handed out. If it stands at 108, which is
            // reserved, the loop hands out 109 and leaves 110.
            number = c->nextNumber++;
            while (reserved(number))
                number = c->nextNumber++;
        }
    }
    if (number < 1 || number > 65535) {
        post(c, "[ERROR] ZOV %ld out of number range\n", number);
        number = 0;
    }
    if (c->chaFlag && !found)
        post(c, "[WARNING] \"%s\" missing in layout list, ZOVNum %d is made up\n", name, int(number));
    return number;
}

// Builds c->codes, one Unicode code per glyph with -1 for none, and the highest code, from the
// font's cmap table. A font whose cmap cannot be read still returns 0 and leaves codes null, so
// users of codes must test it.
int map_glyph_unicodes(BezrContext *c)
{
    if (!c || !c->path || !c->fontInfo)
        return BEZR_INVALID;
    std::free(c->codes);
    c->codes = nullptr;
    c->highestCode = 0;
    SfntFont *font = nullptr;
    if (SfntRead(&font, c->path) != 0 || !font) {
        SfntClose(&font);
        post(c, " ExtInt CMAP table failed! \n");
        return 0;
    }
    SfntTableEntry *entry = nullptr;
    // The tag is the ASCII text "cmap" as one big-endian number.
    if (!SfntFindTable(font, 0x636D6170, &entry) || !entry || !entry->data) {
        SfntClose(&font);
        post(c, " ExtInt CMAP table failed! \n");
        return 0;
    }
    CmapTable *cmap = nullptr;
    const SfntStatus s = SfntExtIntCmap(entry->data, &cmap, entry->length);
    // A status of 8000 or more is accepted as long as a table came back; a lower nonzero one is a
    // failure.
    if ((s != 0 && s < 8000) || !cmap) {
        SfntFreeCmap(&cmap);
        SfntClose(&font);
        post(c, "Cannot get CMAP table ! \n");
        return 0;
    }
    const int n = c->fontInfo->glyphCount;
    c->codes = static_cast<int32_t *>(std::malloc(size_t(n ? n : 1) * sizeof(int32_t)));
    if (c->codes) {
        post(c, " Mapping GID <---> Unicodes, this may take a while. Please stand by... \n");
        for (int g = 0; g < n; ++g)
            c->codes[g] = -1;
        // The reverse lookup of one subtable: the first format 12 one, else
        // the best Unicode one; each glyph takes its lowest code.
        int chosen = -1;
        for (int i = 0; i < cmap->numTables && chosen < 0; ++i)
            if (cmap->subtables[i].format == 12)
                chosen = i;
        if (chosen < 0)
            chosen = SfntCmapFindBestUnicodeSubtable(cmap);
        if (chosen >= 0 && chosen < cmap->numTables) {
            const CmapMappingList &list = cmap->subtables[chosen].mappings;
            for (uint32_t k = 0; k < list.count; ++k) {
                const CmapMapping &m = list.entries[k];
                // The glyph test keeps the index below inside codes, and the limit on the code
                // lets it fit a signed 32-bit entry, where negative means none.
                if (m.selector != kCmapPlainSelector || m.glyph >= n || m.code == 0xFFFF || m.code > INT32_MAX)
                    continue;
                // With codes 0x00A0 and 0x0020 for one glyph, 0x0020 stays whichever comes first.
                int32_t &code = c->codes[m.glyph];
                if (code < 0 || int32_t(m.code) < code)
                    code = int32_t(m.code);
            }
        }
        // bezr_convert_font numbers glyphs without a code from one above this maximum.
        for (int g = 0; g < n; ++g)
            if (c->codes[g] > c->highestCode)
                c->highestCode = c->codes[g];
        post(c, " Done filling Unicodes. \n");
    }
    SfntFreeCmap(&cmap);
    SfntClose(&font);
    return 0;
}

// Writes and closes whichever output is open, then frees the buffers and resets their fields. It
// may be called with nothing open, as open_bezr_font does before it starts.
int close_bezr_font(BezrContext *c)
{
    if (!c)
        return BEZR_INVALID;
    int result = 0;
    if (c->chunkedOpen && c->chunked) {
        uint32_t size = 0;
        int status = 0;
        qjfile_control(3, &c->chunked, c->outputName, &size, &status);
        if (status) {
            post(c, "[ERROR] unable to write QJ/XQ file\n");
            result = BEZR_OUTPUT_WRITE;
        }
        status = 0;
        qjfile_control(6, &c->chunked, c->outputName, &size, &status);
        c->chunked = nullptr;
        c->chunkedOpen = 0;
    } else if (c->slot > 0) {
        const bool zr = c->formatIndex == BEZR_ZR;
        // Mode 3 writes and mode 5 closes. The close is tried even after a failed write, with
        // status cleared in between, and the write error is the one returned.
        int status = 0, mode = 3;
        zrfile_control(&mode, &c->slot, c->outputName, c->fontHeader, &c->fontHeaderWords, &c->kind, &status);
        if (status) {
            post(c, zr ? "[ERROR] unable to write ZR file\n" : "[ERROR] unable to write BE file\n");
            result = BEZR_OUTPUT_WRITE;
        }
        status = 0;
        mode = 5;
        zrfile_control(&mode, &c->slot, c->outputName, c->fontHeader, &c->fontHeaderWords, &c->kind, &status);
        if (status && !result) {
            post(c, zr ? "[ERROR] unable to close ZR file\n" : "[ERROR] unable to close BE file\n");
            result = BEZR_OUTPUT_CLOSE;
        }
    }
    // The name and the header are arguments of the calls above, so they are freed only after them.
    std::free(c->outputName);
    c->outputName = nullptr;
    std::free(c->fontHeader);
    c->fontHeader = nullptr;
    std::free(c->charBuffer);
    c->charBuffer = nullptr;
    c->fontHeaderWords = c->charBufferWords = 0;
    c->slot = -1;
    return result;
}

// Opens an existing output file, or creates one and fills its header if there is none. A new file
// needs the font info loaded, and for a CID font the Unicode map too. On failure the buffers are
// freed again.
int open_bezr_font(BezrContext *c, const char *path)
{
    if (!c || !path) {
        post(c, "[ERROR] invalid input in open_bezr_font()\n");
        return BEZR_INVALID;
    }
    // This frees c->outputName, so path must not point to it.
    close_bezr_font(c);
    const size_t n = std::strlen(path);
    c->outputName = static_cast<char *>(std::malloc(n + 1));
    // Zeroed because fill_bezr_header sets words 65 and 66 only where they are 0.
    c->fontHeader = static_cast<int16_t *>(std::calloc(BEZR_FILE_WORDS, sizeof(int16_t)));
    c->charBuffer = static_cast<int16_t *>(std::calloc(BEZR_FILE_WORDS, sizeof(int16_t)));
    if (!c->outputName || !c->fontHeader || !c->charBuffer) {
        close_bezr_font(c);
        return BEZR_NO_MEMORY;
    }
    std::memcpy(c->outputName, path, n + 1);
    c->fontHeaderWords = c->charBufferWords = BEZR_FILE_WORDS;
    int result = 0;
    if (chunked(c)) {
        uint32_t size = 0;
        int status = 0;
        qjfile_control(1, &c->chunked, path, &size, &status);
        // Only a file that was not found is created with mode 2; other open errors are reported,
        // and no new file is made in answer to them.
        if (status == QJ_NOT_FOUND_FILE) {
            status = 0;
            size = 0;
            qjfile_control(2, &c->chunked, path, &size, &status);
            // The header goes into the new file only once it is filled. If filling fails, result
            // keeps the error and chunkedOpen stays 0, so close_bezr_font does not write the file.
            if (!status && (result = fill_bezr_header(c)) == 0)
                qjfile_set_header(reinterpret_cast<const uint16_t *>(c->fontHeader), c->chunked);
        }
        if (status) {
            post(c, "[ERROR] unable to open QJ/XQ file \"%s\" (rwsqjc status = %ld)\n", path, long(status));
            result = BEZR_OUTPUT_OPEN;
        } else if (!result) {
            c->chunkedOpen = 1;
        }
    } else {
        const bool zr = c->formatIndex == BEZR_ZR;
        c->slot = kSlot;
        c->kind = ' ';
        int status = 0, mode = 1;
        zrfile_control(&mode, &c->slot, path, c->fontHeader, &c->fontHeaderWords, &c->kind, &status);
        if (status == ZR_NOT_OPENED) {
            status = 0;
            mode = 2;
            zrfile_control(&mode, &c->slot, path, c->fontHeader, &c->fontHeaderWords, &c->kind, &status);
            if (status) {
                post(c, zr ? "[ERROR] unable to create new ZR file \"%s\"\n" : "[ERROR] unable to create new BE file \"%s\"\n",
                     path);
                // Without a slot, the closing call below does not try to write a file that was
                // never created. When only the header fails, the slot stays and the file is closed
                // there.
                c->slot = -1;
                result = BEZR_OUTPUT_CREATE;
            } else {
                result = fill_bezr_header(c);
            }
        } else if (status) {
            post(c, zr ? "[ERROR] unable to open ZR file \"%s\" (rws status = %ld)\n"
                       : "[ERROR] unable to open BE file \"%s\" (rws status = %ld)\n",
                 path, long(status));
            c->slot = -1;
            result = BEZR_OUTPUT_OPEN;
        }
    }
    if (result)
        close_bezr_font(c);
    return result;
}

// Writes the current outline under the given number. Returns a BEZR code for bad input or an
// unfinished outline, otherwise the status of the file library, where 0 is success.
int write_bezr_character(BezrContext *c, long number)
{
    if (!c || !c->x || !c->y || !c->types || !c->header || !c->contours) {
        post(c, "[ERROR] invalid input in write_bezr_character()\n");
        return BEZR_INVALID;
    }
    // The glyph must have ended and no contour may still be under construction; openContour is
    // negative when there is none.
    if (!c->glyphEnded || c->openContour >= 0) {
        post(c, "[ERROR] no valid BE/ZR outline to write\n");
        return BEZR_NO_OUTLINE;
    }
    int status = 0;
    // The direct-access files keep 16-bit numbers: a larger one would land
    // on another character.
    if (!chunked(c) && (number < 1 || number > 65534)) {
        // This also catches the 0 that glyph_number returns for an unusable number; the file is
        // not touched.
        status = ZR_WRITE_FAILED;
    } else {
        // A float holds whole numbers exactly up to 16777216, well above the 16-bit range.
        c->header[3] = float(number);
        // minmax is called only when there are points, so an empty glyph such as a space gets a
        // box of zeros.
        float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        int n = c->count;
        if (n > 0) {
            minmax(c->types, c->x, &n, &xmin, &xmax);
            minmax(c->types, c->y, &n, &ymin, &ymax);
        }
        c->header[12] = xmin;
        c->header[13] = xmax;
        c->header[14] = ymin;
        c->header[15] = ymax;
        // The calls take the capacity of the arrays here, not the point count. It is a copy
        // because bechar_io and zrchar_io receive it by pointer.
        int points = c->capacity;
        if (chunked(c)) {
            uint32_t num = uint32_t(number);
            qjchar_io(3, c->chunked, &num, c->header, c->contours, c->contourCapacity, c->types, c->x, c->y,
                      c->capacity, &status);
            post(c, "character written in QJ/XQ status = %d\n", status);
        } else if (c->slot > 0) {
            int num = int(number);
            if (c->formatIndex == BEZR_BE)
                bechar_io("write", &c->slot, &num, &c->kind, c->fontHeader, &c->fontHeaderWords, c->header,
                          c->contours, &c->contourCapacity, c->charBuffer, &c->charBufferWords, c->types, c->x, c->y,
                          &points, c->format, &points, &status);
            else
                zrchar_io("write", &c->slot, &num, &c->kind, c->format, c->fontHeader, &c->fontHeaderWords,
                          c->header, c->contours, &c->contourCapacity, c->charBuffer, &c->charBufferWords, c->types,
                          c->x, c->y, &points, &status);
        } else {
            status = ZR_NOT_OPENED;
        }
    }
    if (status)
        post(c, "[ERROR] character not written (rws status = %d)\n", status);
    return status;
}

// Runs a whole conversion and returns the first error from opening or closing the output. Trouble
// with the layout table, the Unicode map, the listing or a single glyph is only reported, so a
// result of 0 does not mean that every glyph was written.
int bezr_convert_font(BezrContext *c, const char *chaPath, const char *outlinePath, const char *format,
                      const char *listingPath, int bodySize, long conversionSwitch)
{
    if (!c || !outlinePath)
        return BEZR_INVALID;
    bezr_set_bodysize(c, bodySize);
    bezr_set_format(c, format);
    if (conversionSwitch < 0 || conversionSwitch > 2) {
        post(c, "[WARNING] invalid CharNumConversionSwitch %ld, using 0 instead\n", conversionSwitch);
        conversionSwitch = 0;
    }
    c->conversionSwitch = int(conversionSwitch);
    c->status = 0;
    if (!bezr_font_info(c))
        return BEZR_NO_FONT_INFO;
    if (open_cha_file(c, chaPath ? chaPath : "") != 0)
        post(c, "[NOTE] No cha file used. Writing Unicodes .\n");
    // When this fails chaFlag stays 0, so the table remains loaded but glyph_number does not ask
    // it.
    if (check_cha_keys(c) != 0)
        post(c, "[NOTE] Cha file not used. Writing Unicodes / GIDs .\n");
    FILE *listing = nullptr;
    if (listingPath) {
        listing = std::fopen(listingPath, "w");
        if (!listing)
            std::printf("Cannot open output cha file for writing: %s\n", listingPath);
        else
            std::fputs("Version 002.000\nStarttable\nGlyInd;ZOVNum;UNINum;ZOV_CID_Num;PSName;\n", listing);
    }
    post(c, "[NOTE] writing BE/ZR data to \"%s\n", outlinePath);
    if (c->formatIndex == BEZR_QJ)
        post(c, "[NOTE] writing QJ data \"%s\n", outlinePath);
    else if (c->formatIndex == BEZR_XQ)
        post(c, "[NOTE] writing XQ data \"%s\n", outlinePath);
    // Must come before open_bezr_font, because the header of a new file is measured through these
    // codes for a CID font.
    map_glyph_unicodes(c);
    int result = open_bezr_font(c, outlinePath);
    if (result == 0) {
        const bool cid = isCid(c);
        const int n = c->fontInfo->glyphCount;
        for (int i = 0; i < n; ++i) {
            // Makes glyph i the current one, on which glyph_number and write_bezr_character then
            // work.
            const BezrGlyphInfo *info = bezr_read_glyph_info(c, i);
            if (!info) {
                post(c, "[WARNING] glyph info not available for index %d\n", i);
                c->status = 0;
                continue;
            }
            const int32_t code = c->codes ? c->codes[i] : -1;
            std::printf("LFD %d: GID IS %d code is %d unicode %04x \n", i, int(info->id), int(info->code),
                        unsigned(code));
            const char *name = nullptr;
            long number = glyph_number(c, &name);
            // Without a table, a named font drops the number just made and keeps only the name.
            // The Unicode code is used instead, or the glyph index with switch 1. Index 0 is no
            // valid number, so with 200 glyphs it is stored as 200, one past the last index.
            if (!cid && !c->chaFlag) {
                number = code;
                if (c->conversionSwitch == 1) {
                    number = i;
                    if (i == 0) {
                        number = n;
                        post(c, "[INFO] Storing GID 0 as char num %ld\n", number);
                    }
                }
                // Glyphs without a code are placed above the highest one in use: after 0x2122
                // (8482) they get 8483, 8484 and so on.
                if (number <= 0) {
                    number = c->highestCode + 1;
                    c->highestCode = int32_t(number);
                    if (number > 65534)
                        post(c, "[WARNING] ZOV Number exceeds 65535 !%ld\n", number);
                    post(c, "[ERROR] no ZOV number for glyph index %d using %ld\n", i, number);
                }
            }
            if (listing) {
                // Stays empty for a glyph without a code. Code 0x41 is listed as x0041 and 0x1F600
                // as x1f600.
                char hex[16] = "";
                if (code > 0xFFFF)
                    std::snprintf(hex, sizeof hex, "x%05x", unsigned(code));
                else if (code > 0)
                    std::snprintf(hex, sizeof hex, "x%04x", unsigned(code));
                // Blanks are removed from a copy, because name is printed unchanged in the message
                // below.
                static char stripped[1100];
                std::snprintf(stripped, sizeof stripped, "%s", name ? name : "");
                stripBlanks(stripped);
                std::fprintf(listing, "%d;%ld;%s;CID_%ld;%s;\n", i, number, hex, number, stripped);
            }
            post(c, "[NOTE] now writing character (glyph): %ld (%s)\n", number, name ? name : "");
            // A character the file refuses is reported and skipped.
            write_bezr_character(c, number);
        }
        if (listing)
            std::fputs("Endtable\n", listing);
    }
    if (listing)
        std::fclose(listing);
    std::free(c->codes);
    c->codes = nullptr;
    c->highestCode = 0;
    // Closing also writes the file, so its result counts, but an earlier error takes precedence.
    const int closed = close_bezr_font(c);
    if (!result)
        result = closed;
    freeCha(c);
    return result;
}

int bezr_write_zfm(BezrContext *c, const char *path, int bodySize, const char *block)
{
    if (!c)
        return BEZR_INVALID;
    if (!path) {
        post(c, "[ERROR] no ZFM file path specified\n");
        return BEZR_INVALID;
    }
    if (bodySize <= 0) {
        post(c, "[WARNING] invalid bodysize %d, using 1000 instead\n", bodySize);
        bodySize = 1000;
    }
    const BezrFontInfo *fi = bezr_font_info(c);
    if (!fi)
        return BEZR_NO_FONT_INFO;
    // A font without units per em is taken as 1000 units, as the glyph
    // reader takes it.
    const double f = double(bodySize) / (fi->unitsPerEm ? fi->unitsPerEm : 1000);
    std::printf("[ZFM] bodysize %d, fact %f\n", bodySize, f);
    FILE *out = std::fopen(path, "w");
    if (!out) {
        post(c, "[ERROR] cannot open ZFM file \"%s\"\n", path);
        return BEZR_ZFM_OPEN;
    }
    post(c, "[NOTE] writing ZFM data to \"%s\n", path);
    // Line k of the block, read within its 256 bytes; null when empty.
    auto line = [block](int k, char *text) -> const char * {
        if (!block)
            return nullptr;
        // A line that uses all 256 bytes has no terminator of its own, hence the buffer of 257.
        // The next call overwrites the text.
        std::memcpy(text, block + 256 * k, 256);
        text[256] = 0;
        return text[0] ? text : nullptr;
    };
    char text[257];
    std::fputs("StartFontMetrics\n", out);
    static char fontName[1024];
    const char *name = nullptr;
    // The name is read straight from the file, cut to 1023 bytes to leave room for the terminator.
    // The old file position is restored so that other reads through c->file are not disturbed. A
    // short read leaves name null.
    if (fi->nameLength > 0) {
        const long length = fi->nameLength < 1023 ? fi->nameLength : 1023;
        const long position = std::ftell(c->file);
        if (std::fseek(c->file, c->cffOffset + fi->nameOffset, SEEK_SET) == 0 &&
            std::fread(fontName, 1, size_t(length), c->file) == size_t(length)) {
            fontName[length] = 0;
            name = fontName;
        }
        if (position >= 0)
            std::fseek(c->file, position, SEEK_SET);
    }
    // A sid of -2 stands for the name read above; other negative ones mean that the font has no
    // such string. fallback is the line of the block to use instead, with -1 for none.
    struct Entry {
        const char *key;
        long sid;
        int fallback;
        const char *warning;
    };
    const Entry entries[] = {
        {"FontName", -2, 2, "[WARNING] FontName entry missing in ZFM output\n"},
        {"FamilyName", fi->FamilyName, 30, "[WARNING] FamilyName entry missing in ZFM output\n"},
        {"FullName", fi->FullName, 3, "[WARNING] FullName entry missing in ZFM output\n"},
        {"Copyright", fi->Copyright, 0, "[WARNING] Copyright entry missing in ZFM output\n"},
        {"Notice", fi->Notice, -1, "[WARNING] Notice entry missing in ZFM output\n"},
        {"Version", fi->version, 1, "[WARNING] Version entry missing in ZFM output\n"},
    };
    for (const Entry &e : entries) {
        static char value[1100];
        const char *v = nullptr;
        if (e.sid == -2) {
            v = name;
        } else if (e.sid >= 0) {
            const int saved = c->status;
            const char *s = bezr_string(c, e.sid);
            c->status = saved;
            if (s) {
                std::snprintf(value, sizeof value, "%s", s);
                v = value;
            }
        }
        // An entry found in neither place is left out of the file with a warning, not written with
        // an empty value.
        if (!v && e.fallback >= 0)
            v = line(e.fallback, text);
        if (v)
            std::fprintf(out, "%s %s\n", e.key, v);
        else
            post(c, "%s", e.warning);
    }
    std::fprintf(out, "IsFixedPitch %s\n", fi->isFixedPitch ? "true" : "false");
    // The sign is kept here, unlike in header word 65: -12.0 gives -120.
    std::fprintf(out, "Slant %ld\n", roundHalfAway(fi->italicAngle / 65536.0 * 10));
    std::fprintf(out, "Bodysize %d\n", bodySize);
    // Font units are scaled to the body size: a position of -100 at 2048 units per em and body
    // size 1000 gives -49.
    std::fprintf(out, "UnderlinePosition %ld\n", roundHalfAway(fi->underlinePosition * f));
    std::fprintf(out, "UnderlineThickness %ld\n", roundHalfAway(fi->underlineThickness * f));
    if (block) {
        const int lines[] = {4, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                             29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};
        for (int k : lines)
            if (const char *v = line(k, text))
                std::fprintf(out, "%s\n", v);
    }
    std::fputs("EndFontMetrics\n", out);
    // The error flag must be read before fclose ends the stream. Output is buffered, so a full
    // disk may show only at the close, and both results count.
    const bool failed = std::ferror(out) != 0;
    return std::fclose(out) != 0 || failed ? BEZR_ZFM_OPEN : 0;
}
