// The image operations of the font interface on an sfnt font file: glyphs
// rendered by FreeType from the file on disk, outline points, embedded
// bitmaps of the 'EBLC'/'EBDT' or 'bloc'/'bdat' tables and the write-back of
// an edited bitmap into those tables; and the two font-level values the
// glyph repository measures.
#include "qzovffotf.h"

#include "qzovffebdtnodes.h"
#include "qzovffotfmainnode.h"
#include "qzovffpointbuffer.h"
#include "qzovffselection.h"
#include "qzovffuglnode.h"
#include "qzovglyphimage.h"
#include "qzovmessage.h"
#include "rwbtangentmark.h"
#include "sfntcmap.h"
#include "sfntcursor.h"
#include "sfntfile.h"
#include "sfntimplied.h"
#include "sfntnum.h"
#include "uglrepository.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// The process-wide FreeType library; the program makes it at start-up.
FT_Library freeTypeLibrary = nullptr;

namespace {

// What identifies the file on disk a face was opened from: a rewrite
// replaces or changes it.
struct DiskState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long seconds = 0;
    long nanoseconds = 0;

    static DiskState of(const struct stat &st)
    {
        DiskState s;
        s.device = st.st_dev;
        s.inode = st.st_ino;
        s.size = st.st_size;
        s.seconds = st.st_mtim.tv_sec;
        s.nanoseconds = st.st_mtim.tv_nsec;
        return s;
    }
    static DiskState of(const QByteArray &path)
    {
        struct stat st;
        return stat(path.constData(), &st) == 0 ? of(st) : DiskState();
    }
    bool operator==(const DiskState &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && seconds == o.seconds
               && nanoseconds == o.nanoseconds;
    }
};

// The file a face was opened from, held open so that asking whether it was
// changed, removed or replaced needs no walk of its path: a removed or
// replaced file has no name left.
class KeptFile
{
public:
    KeptFile() = default;
    explicit KeptFile(const QByteArray &path) : m_fd(::open(path.constData(), O_RDONLY | O_CLOEXEC)) {}
    KeptFile(KeptFile &&o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    KeptFile &operator=(KeptFile &&o) noexcept
    {
        std::swap(m_fd, o.m_fd);
        return *this;
    }
    KeptFile(const KeptFile &) = delete;
    KeptFile &operator=(const KeptFile &) = delete;
    ~KeptFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Whether the file still stands as it was under at least one name.
    bool unchanged(const DiskState &disk) const
    {
        struct stat st;
        return m_fd >= 0 && fstat(m_fd, &st) == 0 && st.st_nlink > 0 && DiskState::of(st) == disk;
    }

private:
    int m_fd = -1;
};

uint32_t tag(const char *text)
{
    return SfntStringToTag(text);
}

// The outline table node that holds the font's glyph repository: 'CFF ',
// else 'glyf'.
QZOVffUGLNode *repositoryNode(QZOVffOTFMainNode *font)
{
    if (!font)
        return nullptr;
    font->ensureLoaded();
    auto *node = qobject_cast<QZOVffUGLNode *>(font->child("CFF "));
    return node ? node : qobject_cast<QZOVffUGLNode *>(font->child("glyf"));
}

// The index FreeType renders the glyph under, -1 when the repository does
// not hold the glyph.
int renderIndexOf(QZOVffUGLNode *node, int glyph)
{
    UGLRepository *repository = node ? node->repository() : nullptr;
    int index = -1;
    if (glyph >= 0 && uglGetGlyph(repository, glyph))
        uglGetGlyphInfo(repository, glyph, &index, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr);
    return index;
}

// A ppem that a strike can hold; anything else matches no strike.
bool isStrikePpem(int ppem)
{
    return ppem >= 1 && ppem <= 255;
}

// How long a face's file, held open and unchanged, is taken to be the file
// its path names without walking the path again: a glyph grid asks for
// dozens of images at a time, and a walk of the path for each cost more
// than some of the renderings. Only a file moved away under another name
// while a new one took its path goes unseen for as long; the program's own
// writes close the faces at once (writeFile).
constexpr std::chrono::milliseconds kPathRecheck(250);

struct OpenFace {
    FT_Face face = nullptr;
    DiskState disk;
    KeptFile file;
    QString path;
    std::chrono::steady_clock::time_point checked;
};

} // namespace

// Faces by font index in the file, with the library and the disk state they
// were opened under; point buffers by font index, each allocated once and
// reused by every query.
struct QZOVffOTF::RenderState {
    FT_Library library = nullptr;
    std::map<int, OpenFace> faces;
    std::map<int, std::unique_ptr<QZOVffPointBuffer>> points;
};

void QZOVffOTF::RenderStateFree::operator()(RenderState *state) const
{
    // Faces die with their library: once that is gone, or replaced, they are
    // not freed again.
    if (state && state->library && state->library == freeTypeLibrary)
        for (auto &f : state->faces)
            FT_Done_Face(f.second.face);
    delete state;
}

FT_FaceRec_ *QZOVffOTF::ftFace(QZOVffOTFMainNode *font)
{
    if (!font)
        return nullptr;
    const int index = fontIndexOfFontNode(font);
    if (m_render && m_render->library == freeTypeLibrary) {
        auto it = m_render->faces.find(index);
        if (it != m_render->faces.end() && it->second.path == filePath() && it->second.file.unchanged(it->second.disk)) {
            OpenFace &open = it->second;
            const auto now = std::chrono::steady_clock::now();
            if (now - open.checked < kPathRecheck)
                return open.face;
            if (open.disk == DiskState::of(QFile::encodeName(open.path))) {
                open.checked = now;
                return open.face;
            }
        }
    }
    if (openFace(font) != 0)
        return nullptr;
    auto it = m_render->faces.find(index);
    return it == m_render->faces.end() ? nullptr : it->second.face;
}

int QZOVffOTF::openFace(QZOVffOTFMainNode *font)
{
    if (!font)
        return FT_Err_Invalid_Argument;
    closeFace(font);
    if (!m_render || m_render->library != freeTypeLibrary) {
        // Point buffers hold no FreeType data: they are kept.
        RenderState *state = new RenderState;
        if (m_render)
            state->points.swap(m_render->points);
        m_render.reset(state);
        m_render->library = freeTypeLibrary;
    }
    const QByteArray path = QFile::encodeName(filePath());
    const int index = fontIndexOfFontNode(font);
    FT_Face face = nullptr;
    const FT_Error rc = freeTypeLibrary ? FT_New_Face(freeTypeLibrary, path.constData(), index, &face)
                                        : FT_Err_Invalid_Library_Handle;
    if (rc) {
        postMessage(tr("[ERROR] FT_New_Face() failed with error code %1.").arg(rc), true);
        return rc;
    }
    OpenFace &open = m_render->faces[index];
    open.face = face;
    open.disk = DiskState::of(path);
    open.file = KeptFile(path);
    open.path = filePath();
    open.checked = std::chrono::steady_clock::now();
    return 0;
}

void QZOVffOTF::closeFace(QZOVffOTFMainNode *font)
{
    if (!font || !m_render)
        return;
    auto it = m_render->faces.find(fontIndexOfFontNode(font));
    if (it == m_render->faces.end())
        return;
    if (m_render->library == freeTypeLibrary)
        FT_Done_Face(it->second.face);
    m_render->faces.erase(it);
}

void QZOVffOTF::closeFaces()
{
    if (!m_render)
        return;
    if (m_render->library == freeTypeLibrary)
        for (auto &f : m_render->faces)
            FT_Done_Face(f.second.face);
    m_render->faces.clear();
}

QZOVGlyphImage *QZOVffOTF::renderGlyph(QZOVffOTFMainNode *font, int index, int pixelWidth, int pixelHeight,
                                       bool gray, bool hinted)
{
    if (index < 0 || !font)
        return nullptr;
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT;
    if (!hinted)
        flags |= FT_LOAD_NO_HINTING;
    if (!gray)
        flags |= FT_LOAD_MONOCHROME;
    FT_Face face = ftFace(font);
    if (!face)
        return nullptr;
    // A size of 0 would stand for the other side and leave the advance
    // undivisible.
    // Setting a size runs the font's control value program again on the
    // next load: a face at that size already is left as it is, so that a
    // run of glyphs at one size pays for it once.
    const bool sized = face->size && face->size->metrics.x_ppem == pixelWidth
                       && face->size->metrics.y_ppem == pixelHeight;
    FT_Error rc = pixelWidth < 1 || pixelHeight < 1
                      ? FT_Err_Invalid_Pixel_Size
                      : sized ? 0 : FT_Set_Pixel_Sizes(face, FT_UInt(pixelWidth), FT_UInt(pixelHeight));
    if (rc) {
        postMessage(tr("[ERROR] Setting FT char size to %1,%2 failed with error code %3.")
                        .arg(pixelWidth)
                        .arg(pixelHeight)
                        .arg(rc),
                    true);
        return nullptr;
    }
    if ((rc = FT_Load_Glyph(face, FT_UInt(index), flags))) {
        printf("[ERROR] Loading FT glyph index %u failed with error code %d.\n", unsigned(index), int(rc));
        fflush(stdout);
        return nullptr;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &b = slot->bitmap;
    const int pitch = b.pitch;
    const int magnitude = pitch < 0 ? -pitch : pitch;
    const int depth = gray ? 8 : 1;
    const double unitsPerEm = unitsPerEmOf(font);
    const double advance = double(slot->advance.x) * unitsPerEm / pixelWidth / 64.0;
    return new QZOVGlyphImage(unitsPerEm, advance, pixelWidth, pixelHeight, slot->bitmap_left, slot->bitmap_top,
                              int(b.width), int(b.rows), depth, depth, magnitude * 8, pitch < 0 ? -1 : 1, b.buffer,
                              size_t(magnitude) * b.rows);
}

bool QZOVffOTF::glyphPoints(QZOVffOTFMainNode *font, int gid, int pixelWidth, int pixelHeight, double xFactor,
                            double yFactor, unsigned flags, int *count, const float **x, const float **y,
                            const int16_t **types, int *mark)
{
    if (count)
        *count = 0;
    if (mark)
        *mark = 0;
    QZOVffUGLNode *node = repositoryNode(font);
    UGLRepository *repository = node ? node->repository() : nullptr;
    if (!repository || gid < 0)
        return false;
    if (!m_render)
        m_render.reset(new RenderState);
    std::unique_ptr<QZOVffPointBuffer> &slot = m_render->points[fontIndexOfFontNode(font)];
    if (!slot)
        slot.reset(new QZOVffPointBuffer);
    QZOVffPointBuffer &p = *slot;
    auto handOut = [&](int n) {
        if (count)
            *count = n;
        if (x)
            *x = p.x;
        if (y)
            *y = p.y;
        if (types)
            *types = p.types;
        return true;
    };
    // An edited glyph, or one the font's table has no data for, is the
    // repository's.
    if (!uglGlyphIsUnchanged(repository, gid, (flags & 0x8) ? 2 : 0)) {
        int n = 0;
        if (!QZOVffUGLNode::copyOutlinePoints(node, gid, (flags & 0x8) ? 3 : 1, maxGlyphPoints, &n, p.x, p.y, p.types,
                                          mark))
            return false;
        return handOut(n);
    }
    // FreeType reads TrueType and CFF outlines only.
    const uint32_t kind = font->outlineFlags();
    const int index = renderIndexOf(node, gid);
    if ((!(kind & 1) && !(kind & 2)) || index < 0)
        return false;
    FT_Face face = ftFace(font);
    if (!face)
        return false;
    const int w = pixelWidth ? pixelWidth : face->units_per_EM;
    const int h = pixelHeight ? pixelHeight : w;
    FT_Error rc = w < 1 || h < 1 ? FT_Err_Invalid_Pixel_Size : FT_Set_Pixel_Sizes(face, FT_UInt(w), FT_UInt(h));
    if (rc) {
        printf("[ERROR] Setting FT pixel sizes to %d,%d failed with error code %d.\n", w, h, int(rc));
        fflush(stdout);
        return false;
    }
    const FT_Int32 load = FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT | ((flags & 0x2) ? 0 : FT_LOAD_NO_HINTING);
    if ((rc = FT_Load_Glyph(face, FT_UInt(index), load))) {
        printf("[ERROR] Loading FT glyph index %u failed with error code %d.\n", unsigned(index), int(rc));
        fflush(stdout);
        return false;
    }
    const FT_Outline &o = face->glyph->outline;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || o.n_points < 0 || o.n_contours < 0)
        return false;
    // Each contour gets its first point again at its end.
    const long total = long(o.n_points) + o.n_contours;
    if (total > maxGlyphPoints - 1) {
        postMessage(tr("[ERROR] Glyph %1 has %2 outline points, more than the %3 an outline can hold.")
                        .arg(gid)
                        .arg(total)
                        .arg(maxGlyphPoints - 1),
                    true);
        return false;
    }
    int n = 0;
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int last = o.contours[c];
        if (last < first || last >= o.n_points)
            return false; // not what FreeType hands out for a loaded glyph
        for (int i = first; i <= last + 1; ++i) {
            const int k = i > last ? first : i;
            p.types[n] = i == first ? 12 : (o.tags[k] & 1) ? 13 : 14;
            p.x[n] = float(o.points[k].x * xFactor / 64.0);
            p.y[n] = float(o.points[k].y * yFactor / 64.0);
            ++n;
        }
        first = last + 1;
    }
    if (kind & 1) {
        const int capacity = maxGlyphPoints;
        const int status = ttInsertImpliedPoints(&n, p.types, p.x, p.y, &capacity);
        if (status == 2)
            postMessage(tr("[ERROR] Glyph %1 has more than %2 outline points with its implied on-curve points.")
                            .arg(gid)
                            .arg(maxGlyphPoints),
                        true);
        if (status || n < 0 || n > 32767)
            return false;
    } else if (marktangentpoints(p.types, p.x, p.y, n) == 100) {
        return false;
    }
    return handOut(n);
}

QZOVffEBLCNode *QZOVffOTF::bitmapLocationNode(QZOVffOTFMainNode *font, int choice, bool store)
{
    if (!font)
        return nullptr;
    const char *names[2] = {};
    if (choice == 1) {
        names[0] = "EBLC";
        names[1] = "bloc";
    } else if (choice == 3) {
        names[0] = "EBLC";
    } else if (choice == 5) {
        names[0] = "bloc";
    }
    for (const char *name : names) {
        auto *node = name ? qobject_cast<QZOVffEBLCNode *>(font->findNode(name)) : nullptr;
        if (!node)
            continue;
        // The strikes as edited so far, not as last stored.
        if (store)
            if (QZOVffNode *strikes = node->child("bitmapSizeTable"))
                strikes->storeChildren();
        return node;
    }
    return nullptr;
}

EblcRecord *QZOVffOTF::bitmapLocationRecord(QZOVffOTFMainNode *font, int choice)
{
    QZOVffEBLCNode *node = bitmapLocationNode(font, choice);
    if (!node)
        return nullptr;
    node->ensureRecord();
    return static_cast<EblcRecord *>(node->record());
}

EblcGlyphEntry *QZOVffOTF::findBitmapGlyph(QZOVffOTFMainNode *font, int gid, int ppemX, int ppemY,
                                           EblcStrike **strike, int choice)
{
    if (strike)
        *strike = nullptr;
    if (gid < 0 || gid > 0xFFFF || !isStrikePpem(ppemX) || !isStrikePpem(ppemY))
        return nullptr;
    EblcRecord *record = bitmapLocationRecord(font, choice);
    if (!record)
        return nullptr;
    return tteblcFindGlyphInStrike(record, strike, uint16_t(gid), uint8_t(ppemX), uint8_t(ppemY));
}

QZOVGlyphImage *QZOVffOTF::bitmapImage(QZOVffOTFMainNode *font, int gid, int ppemX, int ppemY, int choice)
{
    EblcStrike *strike = nullptr;
    const EblcGlyphEntry *entry = findBitmapGlyph(font, gid, ppemX, ppemY, &strike, choice);
    if (!entry || !strike)
        return nullptr;
    const BigGlyphMetrics &m = entry->metrics;
    const uint8_t *pixels = nullptr;
    size_t available = 0;
    int depth = 1;
    int alignment = 8;
    if (entry->data) {
        const int index = entry->indexFormat;
        if (index != 1 && index != 2 && index != 3 && index != 5)
            postMessage(tr("[ERROR] embedded bitmap index format %1 not supported (gid=%2,xem=%3,yem=%4).")
                            .arg(index)
                            .arg(gid)
                            .arg(ppemX)
                            .arg(ppemY),
                        true);
        depth = strike->bitDepth;
        alignment = tteblcImageFormatMetricsSize(entry->imageFormat);
        const uint32_t skip = uint32_t(tteblcMetricsSize(entry->flags));
        // A record shorter than its own metrics has no pixels to read; the
        // image constructor bounds every read by the rest.
        if (entry->dataSize >= skip) {
            pixels = entry->data + skip;
            available = entry->dataSize - skip;
        }
    } else {
        pixels = entry->bitmap;
        available = entry->bitmapSize;
    }
    int bitsPerRow = 0;
    if (pixels && alignment > 0)
        bitsPerRow = (m.width * depth + alignment - 1) / alignment * alignment;
    else
        pixels = nullptr; // composites and unknown formats hold no rows to read
    const double unitsPerEm = font->intValue("head/Struct/unitsPerEm");
    const double advance = m.horiAdvance * unitsPerEm / ppemX;
    return new QZOVGlyphImage(unitsPerEm, advance, ppemX, ppemY, m.horiBearingX, m.horiBearingY, m.width, m.height,
                              depth, depth, bitsPerRow, 1, pixels, available);
}

int QZOVffOTF::bitmapChoice() const
{
    int choice = 0;
    if (hasAttribute("EBAny"))
        choice = 1;
    if (hasAttribute("EBBdat"))
        choice = 5;
    if (hasAttribute("EBEbdt"))
        choice = 3;
    return choice;
}

QZOVffEBLCNode *QZOVffOTF::createBitmapTables(QZOVffOTFMainNode *font, int choice, QZOVffSelection *sel)
{
    if (!font)
        return nullptr;
    const bool bloc = choice == 5;
    const uint32_t locationTag = tag(bloc ? "bloc" : "EBLC");
    const uint32_t dataTag = tag(bloc ? "bdat" : "EBDT");
    uint16_t rc = 0;
    QZOVffEBLCNode *node = nullptr;
    auto *data = static_cast<uint8_t *>(zovmalloc(4));
    auto *location = static_cast<uint8_t *>(zovmalloc(8));
    if (!data || !location) {
        rc = SFNT_NO_MEMORY;
    } else {
        SfntWriter dataOut = sfntWriter(data, 4);
        sfntPutU32(&dataOut, 0x00020000);
        SfntWriter locationOut = sfntWriter(location, 8);
        sfntPutU32(&locationOut, 0x00020000);
        sfntPutU32(&locationOut, 0);
        font->removeTable(locationTag);
        font->removeTable(dataTag);
        SfntTableEntry entry{};
        entry.tag = dataTag;
        entry.length = 4;
        entry.data = data;
        rc = font->addTable(&entry);
        if (rc == 0) {
            data = nullptr; // the directory holds it now
            entry.tag = locationTag;
            entry.length = 8;
            entry.data = location;
            rc = font->addTable(&entry);
            if (rc == 0)
                location = nullptr;
            else
                font->removeTable(dataTag);
        }
    }
    free(data);
    free(location);
    if (rc == 0) {
        // Nodes that showed tables of these tags before show the new ones.
        char buf[5];
        for (uint32_t t : {dataTag, locationTag})
            if (auto *old = qobject_cast<QZOVffOTFTabNode *>(font->child(SfntTagToString(t, buf))))
                old->dropRecord();
        font->markUnloaded();
        node = qobject_cast<QZOVffEBLCNode *>(font->findNode(bloc ? "bloc" : "EBLC"));
        if (!node)
            rc = SFNT_TABLE_NOT_FOUND;
        else if (sel && !sel->hasNodepath())
            sel->set(font->nodePath(), -1, -1);
    }
    if (rc)
        postMessage(tr("[ERROR] Create embedded bitmap tables failed with error code %1.").arg(rc), true);
    return node;
}

bool QZOVffOTF::setBitmapImage(QZOVffOTFMainNode *font, const ZOVGid &gid, const QZOVGlyphImage *image, int choice)
{
    if (!font || !image)
        return false;
    QZOVffSelection sel;
    QZOVffEBLCNode *node = bitmapLocationNode(font, choice, false);
    if (!node) {
        // Without a chosen pair, new tables are made only where they replace
        // nothing.
        if (choice == 0)
            for (const char *t : {"EBLC", "EBDT", "bloc", "bdat"})
                if (font->child(t))
                    return false;
        node = createBitmapTables(font, choice, &sel);
    }
    if (!node)
        return false;
    const bool ok = node->setGlyphImage(gid, *image, sel);
    if (sel.hasNodepath())
        node->touchSelection(sel, 1, true);
    return ok;
}

QZOVGlyphImage *QZOVffOTF::image(int fontIndex, int charIndex, int pixelWidth, int pixelHeight, unsigned flags)
{
    // Found once, not by its path for every glyph.
    QZOVffOTFMainNode *font = keptFontNode(fontIndex);
    if (!font)
        return nullptr;
    const int choice = (flags & 0x20000) ? 5 : (flags & 0x10000) ? 1 : 0;
    const int64_t number = gidNumber(charIndex, fontIndex);
    const int gid = number >= 0 && number <= 0x7FFFFFFF ? int(number) : -1;
    QZOVGlyphImage *result = nullptr;
    if (choice)
        result = bitmapImage(font, gid, pixelWidth, pixelHeight, choice);
    if (!result && (choice == 0 || (flags & 0x1))) {
        const int index = renderIndexOf(repositoryNode(font), gid);
        if (index >= 0)
            result = renderGlyph(font, index, pixelWidth, pixelHeight, flags & 0x4, flags & 0x2);
    }
    if (result) {
        double lsb = 0, xMin = 0;
        glyphMetrics(fontIndex, charIndex, &lsb, nullptr, nullptr, nullptr, &xMin, nullptr, nullptr, nullptr);
        result->moveBy(xMin - lsb, 0);
    }
    return result;
}

bool QZOVffOTF::setImage(int fontIndex, int charIndex, QZOVGlyphImage *image)
{
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    bool ok = false;
    if (font && image) {
        const int64_t number = charIndex == -1 ? -1 : gidNumber(charIndex, fontIndex);
        // A glyph past the font is refused, not taken as "no glyph".
        if (charIndex == -1 || number >= 0)
            ok = setBitmapImage(font, charIndex == -1 ? ZOVGid() : ZOVGid(uint32_t(number)), image, bitmapChoice());
    }
    if (!ok)
        postMessage(tr("[ERROR] QZOVffOTF::setImage(fontindex=%1,charindex=%2,image) failed.")
                        .arg(fontIndex)
                        .arg(charIndex),
                    true);
    return ok;
}

ZOVGid QZOVffOTF::nextFreeGid(int fontIndex)
{
    QZOVffUGLNode *node = repositoryNode(fontNode(fontIndex));
    const int next = node ? uglNextFreeGid(node->repository()) : -1;
    return next < 0 ? ZOVGid() : ZOVGid(uint32_t(next));
}

bool QZOVffOTF::autohintingGuidelines(int fontIndex, int bodySize, int, const int codes[11], const int gids[11],
                                      float values[11])
{
    if (!values)
        return true;
    for (int k = 0; k < 11; ++k)
        values[k] = 0;
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    QZOVffUGLNode *node = repositoryNode(font);
    if (!node)
        return true;
    int32_t glyphs[11];
    uint32_t wanted[11];
    for (int k = 0; k < 11; ++k) {
        glyphs[k] = gids ? gids[k] : -1;
        wanted[k] = codes ? uint32_t(codes[k]) : 0;
    }
    if (CmapTable *cmap = cmapTableOf(font))
        SfntCmapMapCodes(cmap, wanted, glyphs, 11);
    uglEvalAutohintingGuidelines(node->repository(), double(bodySize), glyphs, values);
    return true;
}
