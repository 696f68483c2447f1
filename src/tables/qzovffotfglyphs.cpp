// The glyph operations of the font interface on an sfnt font file: metrics
// from the 'hmtx'/'vmtx' lists and the outline table's glyph list, outlines
// from the glyph repository, outline and metrics write-back, revert, and the
// version and change queries of the glyph editor.
#include "qzovffotf.h"

#include "qzovclipboard.h"
#include "qzovffmetricsnodes.h"
#include "qzovffvalue.h"
#include "qzovfflist.h"
#include "qzovffselection.h"
#include "qzovffuglnode.h"
#include "qzovhelpers.h"
#include "qzovffotfmainnode.h"
#include "qzovffpointbuffer.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "rwbcharacter.h"
#include "sfntfile.h"
#include "sfntmetrics.h"
#include "uglrepository.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The list below the font node, positioned on item n; null when the list or
// the item is missing.
QZOVffList *glyphItem(QZOVffOTF *file, int fontIndex, const char *listPath, int n)
{
    if (n < 0)
        return nullptr;
    auto *list = qobject_cast<QZOVffList *>(QZOVffOTF::fontChildNode(listPath, file, fontIndex));
    if (!list || uint32_t(n) >= list->count() || !list->selectItem(n))
        return nullptr;
    return list;
}

// A double as a value-node integer: NaN and out-of-range values are clamped
// instead of overflowing the conversion.
int clampToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(v);
}

// Bearing floored, advance rounded half up toward zero; false when the glyph
// is not in the list (nothing is written then).
bool setMetricsItem(QZOVffOTF *file, int fontIndex, int charIndex, const char *listPath, const char *bearingName,
                    const char *advanceName, double bearing, double advance)
{
    QZOVffList *list = glyphItem(file, fontIndex, listPath, charIndex);
    if (!list)
        return false;
    list->setIntValue(bearingName, clampToInt(std::floor(bearing)), true);
    // The first write may have moved the list's current item.
    if ((list = glyphItem(file, fontIndex, listPath, charIndex)))
        list->setIntValue(advanceName, clampToInt(std::trunc(advance + 0.5)), true);
    return true;
}

// A progress line on standard output, flushed so that it stays in order with
// the message lines.
void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The stored metrics of one glyph from the saved 'hmtx', or the saved
// 'vhea' and 'vmtx'; 0 when there is no such table.
uint16_t savedMetrics(QZOVffOTFMainNode *font, const SfntFontInfo &info, int glyph, bool vertical, int *advance,
                      int *bearing, bool *present)
{
    const uint32_t tag = vertical ? 0x766D7478 : 0x686D7478;
    SfntTableEntry *entry = nullptr;
    *present = font->findTable(tag, &entry) == 0 && entry;
    if (!*present)
        return 0;
    if (!vertical) {
        HmtxEntry *entries = nullptr;
        const SfntStatus rc = SfntExtIntHmtx(entry->data, entry->length, info.numGlyphs, info.numberOfHMetrics,
                                             &entries);
        if (rc == 0) {
            *advance = entries[glyph].advanceWidth;
            *bearing = entries[glyph].leftSideBearing;
        }
        SfntFreeHmtx(&entries);
        return rc;
    }
    SfntTableEntry *vhea = nullptr;
    if (font->findTable(0x76686561, &vhea) || !vhea) {
        *present = false;
        return 0;
    }
    VheaRecord *header = nullptr;
    SfntStatus rc = SfntExtIntVhea(vhea->data, vhea->length, &header);
    VmtxRecord *vmtx = nullptr;
    if (rc == 0) {
        const uint16_t longs = header->numberOfLongVerMetrics;
        rc = SfntExtIntVmtx(entry->data, entry->length, &vmtx, info.numGlyphs, longs);
        if (rc == 0 && longs > 0) {
            const int k = glyph < longs ? glyph : longs - 1;
            *advance = vmtx->advanceHeight[k];
            *bearing = glyph < longs ? vmtx->topSideBearing[glyph] : vmtx->shortTopSideBearing[glyph - longs];
        }
    }
    SfntFreeVmtx(&vmtx);
    SfntFreeVhea(&header);
    return rc;
}

} // namespace

// The nodes found by path once and then kept while they live and the
// tables above them stay loaded: a path walk per glyph costs more than the
// glyph. A missing table is asked for again, so that one added later is
// found.
namespace {

// A node found by path, or the font's table count when its table was
// missing: the table is looked for again only once the font has another
// number of tables (a name lookup per glyph for a font without 'vmtx'
// costs more than the glyph's metrics).
template <class T> struct KeptNode {
    QPointer<T> node;
    size_t missingAt = 0; // the font's table count + 1; 0: not missing
    // The node unload count the table was found missing at: a table added
    // where another went keeps the count of tables.
    uint64_t missingSince = 0;
    uint64_t standingAt = 0; // the node unload count it was last seen standing at
    // The node while the unload count stays at standingAt: a node is
    // deleted only with the count moving on.
    T *standing = nullptr;
};

} // namespace

struct QZOVffOTF::GlyphNodes {
    QPointer<QZOVffOTFMainNode> font;
    uint64_t fontAt = 0; // the node unload count the font was last seen loaded at
    KeptNode<QZOVffValue> numGlyphs;
    KeptNode<QZOVffValue> values[KeptValueSlots];
    QPointer<QZOVffUGLNode> repository;
    uint64_t repositoryAt = 0;
    KeptNode<QZOVffUGLGlyfList> glyf;
    KeptNode<QZOVffMetricsEntryList> hmtx;
    KeptNode<QZOVffMetricsEntryList> vmtx;
    // The entries of the other fonts of a collection, from font 1 on.
    std::vector<GlyphNodes> members;
};

void QZOVffOTF::GlyphNodesFree::operator()(GlyphNodes *nodes) const
{
    delete nodes;
}

namespace {

// Whether the node still stands where it was found: alive, and every node
// between it and the font loaded (an unloaded table rebuilds its children
// when next walked).
template <class T> bool standing(const QPointer<T> &node, const QZOVffNode *font)
{
    if (!node)
        return false;
    for (QZOVffNode *p = node->parentNode(); p != font; p = p->parentNode())
        if (!p || !p->isLoaded())
            return false;
    return true;
}

// standing(), taken once for as long as no node is unloaded or deleted:
// the walk up to the font, several times a glyph, costs more than the
// glyph's metrics.
template <class T> bool standingSince(const QPointer<T> &node, const QZOVffNode *font, uint64_t *at)
{
    const uint64_t now = QZOVffNode::unloadCount();
    if (*at == now)
        return true;
    if (!standing(node, font))
        return false;
    *at = now;
    return true;
}

template <class T> T *kept(KeptNode<T> &slot, QZOVffOTFMainNode *font, const char *table, const char *path)
{
    if (slot.standing && slot.standingAt == QZOVffNode::unloadCount())
        return slot.standing;
    slot.standing = nullptr;
    if (standingSince(slot.node, font, &slot.standingAt))
        return slot.standing = slot.node.data();
    slot.node.clear();
    const size_t tables = font->registry() ? font->registry()->count() + 1 : 0;
    if (tables && slot.missingAt == tables && slot.missingSince == QZOVffNode::unloadCount())
        return nullptr;
    if (!font->child(table)) {
        slot.missingAt = tables;
        slot.missingSince = QZOVffNode::unloadCount();
        return nullptr;
    }
    slot.missingAt = 0;
    const uint64_t before = QZOVffNode::unloadCount();
    slot.node = qobject_cast<T *>(font->findNode(path));
    // Found with nothing unloaded on the way, it stands until something is.
    if (slot.node && QZOVffNode::unloadCount() == before) {
        slot.standingAt = before;
        slot.standing = slot.node.data();
    }
    return slot.node.data();
}

} // namespace

QZOVffOTF::GlyphNodes *QZOVffOTF::glyphNodes(int fontIndex)
{
    if (fontIndex < 0 || (!m_ttc && fontIndex != 0) || (m_ttc && fontIndex >= memberCount()))
        return nullptr;
    if (!m_glyphNodes)
        m_glyphNodes.reset(new GlyphNodes);
    GlyphNodes *g = m_glyphNodes.get();
    if (fontIndex > 0) {
        if (g->members.size() < size_t(fontIndex))
            g->members.resize(size_t(fontIndex));
        g = &g->members[size_t(fontIndex - 1)];
    }
    const uint64_t before = QZOVffNode::unloadCount();
    if (g->fontAt == before)
        return g;
    // A font node is the file's child or the collection's grandchild.
    if (!g->font || !g->font->parentNode() || !g->font->parentNode()->isLoaded()) {
        *g = GlyphNodes{};
        g->font = fontNode(fontIndex);
        if (!g->font)
            return nullptr;
    }
    g->font->ensureLoaded();
    if (QZOVffNode::unloadCount() == before)
        g->fontAt = before;
    return g;
}

QZOVffOTFMainNode *QZOVffOTF::keptFontNode(int fontIndex)
{
    GlyphNodes *g = glyphNodes(fontIndex);
    return g ? g->font.data() : nullptr;
}

QZOVffUGLNode *QZOVffOTF::glyphRepositoryNode(int fontIndex)
{
    return glyphRepositoryNode(glyphNodes(fontIndex));
}

QZOVffUGLNode *QZOVffOTF::glyphRepositoryNode(GlyphNodes *g)
{
    if (!g)
        return nullptr;
    if (standingSince(g->repository, g->font, &g->repositoryAt))
        return g->repository;
    auto *node = qobject_cast<QZOVffUGLNode *>(g->font->child("CFF "));
    g->repository = node ? node : qobject_cast<QZOVffUGLNode *>(g->font->child("glyf"));
    return g->repository;
}

int QZOVffOTF::glyphCount(int fontIndex)
{
    return glyphCountOf(glyphNodes(fontIndex));
}

int QZOVffOTF::glyphCountOf(GlyphNodes *g)
{
    if (!g)
        return 0;
    // The kept node is a value node; only its type is left to check.
    QZOVffValue *v = kept(g->numGlyphs, g->font, "maxp", "maxp/Struct/numGlyphs");
    return v && isIntValueType(v->valueType()) ? v->intValue() : 0;
}

int QZOVffOTF::keptIntValue(int fontIndex, int slot, const char *table, const char *path)
{
    GlyphNodes *g = glyphNodes(fontIndex);
    if (!g || !g->font || slot < 0 || slot >= KeptValueSlots)
        return 0;
    QZOVffValue *v = kept(g->values[slot], g->font, table, path);
    return v && isIntValueType(v->valueType()) ? v->intValue() : 0;
}

int QZOVffOTF::unitsPerEmOf(QZOVffOTFMainNode *font)
{
    const int index = fontIndexOfFontNode(font);
    // A node not of this file's own fonts is asked by its path.
    if (!font || keptFontNode(index) != font)
        return font ? font->intValue("head/Struct/unitsPerEm") : 0;
    return keptIntValue(index, 0, "head", "head/Struct/unitsPerEm");
}

// The glyph list's box is the saved glyph's header, as the list item shows
// it (all 0 when the glyph data cannot be read); CFF glyphs have no box here.
bool QZOVffOTF::readGlyphMetrics(int fontIndex, int charIndex, double m[8], bool boxFromHeader, bool boxFromOutline)
{
    return readGlyphMetrics(glyphNodes(fontIndex), fontIndex, charIndex, m, boxFromHeader, boxFromOutline);
}

bool QZOVffOTF::readGlyphMetrics(GlyphNodes *g, int fontIndex, int charIndex, double m[8], bool boxFromHeader,
                                 bool boxFromOutline)
{
    if (!g || charIndex < 0)
        return false;
    QZOVffOTFMainNode *font = g->font;
    double &x0 = m[4], &y0 = m[5], &x1 = m[6], &y1 = m[7];
    QZOVffUGLGlyfList *glyfList = kept(g->glyf, font, "glyf", "glyf/List");
    // An edited glyph is saved from its outline, so its box is the
    // outline's (where the glyph's side bearing places it) from the edit on;
    // the stored header keeps the old box until the save.
    const auto boxFromRepository = [&](QZOVffUGLNode *node, int64_t glyph) {
        int box[4] = {0, 0, 0, 0};
        uglGetGlyphInfo(node->repository(), int(glyph), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &box[0],
                        &box[1], &box[2], &box[3]);
        x0 = box[0];
        y0 = box[1];
        x1 = box[2];
        y1 = box[3];
    };
    bool edited = false;
    if (glyfList) {
        QZOVffUGLNode *node = glyphRepositoryNode(g);
        const int64_t glyph = gidNumber(charIndex, fontIndex);
        const UGLGlyph *record = node && glyph >= 0 ? uglGetGlyph(node->repository(), int(glyph)) : nullptr;
        if (record && record->outline) {
            boxFromRepository(node, glyph);
            edited = true;
        }
    }
    if (!glyfList && boxFromOutline) {
        // A CFF glyph has no header: the repository gives its outline's box
        // (the charstring's extremes, or an edited outline's box).
        QZOVffUGLNode *node = glyphRepositoryNode(g);
        const int64_t glyph = gidNumber(charIndex, fontIndex);
        if (node && glyph >= 0)
            boxFromRepository(node, glyph);
    }
    if (QZOVffUGLGlyfList *list = edited ? nullptr : glyfList) {
        // The glyph's own 'glyf' data, straight from its source.
        const UGLGlyph *glyph = uglGetGlyph(list->record(), charIndex);
        const uint8_t *h = nullptr;
        uint32_t length = 0;
        if (glyph && glyph->source && glyph->source->kind == UGL_TARGET_GLYF
            && uglGlyfSourceGlyph(static_cast<const UGLGlyfSource *>(glyph->source->handle), uint32_t(glyph->index),
                                  &h, &length, nullptr)
                   == 0
            && length > 0) {
            if (boxFromHeader && length >= 10) {
                const auto word = [h](int k) { return int16_t(uint16_t(h[2 * k] << 8 | h[2 * k + 1])); };
                x0 = word(1);
                y0 = word(2);
                x1 = word(3);
                y1 = word(4);
            } else {
                GlyfGlyph decoded{};
                if (const SfntStatus rc = SfntExtIntGlyf(&decoded, h, length))
                    postMessage(tr("[ERROR] SfntExtIntGlyf() failed with error code %1.\nGlyph %2 of node %3.")
                                    .arg(rc)
                                    .arg(charIndex)
                                    .arg(QString::fromUtf8(list->nodePath())));
                x0 = decoded.xMin;
                y0 = decoded.yMin;
                x1 = decoded.xMax;
                y1 = decoded.yMax;
                SfntFreeGlyf(&decoded);
            }
        }
    }
    const auto metrics = [charIndex](QZOVffMetricsEntryList *list, double *bearingOut, double *other, double low,
                                     double high) {
        if (!list || uint32_t(charIndex) >= list->count())
            return;
        int advance = 0, bearing = 0;
        // The item the list shows may hold values not yet stored.
        if (list->currentIndex() == charIndex) {
            const std::vector<std::string> &names = list->columnNames();
            advance = list->intValue(names[0].c_str());
            bearing = list->intValue(names[1].c_str());
        } else if (HmtxEntry **entries = list->record(); entries && *entries) {
            advance = (*entries)[charIndex].advanceWidth;
            bearing = (*entries)[charIndex].leftSideBearing;
        } else {
            return;
        }
        *bearingOut = bearing;
        *other = advance - bearing - high + low;
    };
    metrics(kept(g->hmtx, font, "hmtx", "hmtx/List"), &m[0], &m[1], x0, x1);
    metrics(kept(g->vmtx, font, "vmtx", "vmtx/List"), &m[2], &m[3], y0, y1);
    return true;
}

bool QZOVffOTF::glyphMetrics(int fontIndex, int charIndex, double *lsb, double *rsb, double *tsb, double *bsb,
                             double *xMin, double *yMin, double *xMax, double *yMax)
{
    double m[8] = {};
    // The stored glyph's header holds the box its decoding would report.
    readGlyphMetrics(fontIndex, charIndex, m, true);
    double *out[8] = {lsb, rsb, tsb, bsb, xMin, yMin, xMax, yMax};
    for (int k = 0; k < 8; ++k)
        if (out[k])
            *out[k] = m[k];
    return true;
}

int QZOVffOTF::glyphVersionOriginal(int, int)
{
    return int(m_glyphStamp);
}

int QZOVffOTF::glyphVersionCurrent(int fontIndex, int charIndex)
{
    if (glyphChanged(fontIndex, charIndex, 0) != -1)
        return -1;
    return glyphVersionOriginal(fontIndex, charIndex);
}

int QZOVffOTF::glyphChanged(int fontIndex, int charIndex, int increment)
{
    QZOVffUGLNode *node = glyphRepositoryNode(fontIndex);
    return node ? QZOVffUGLNode::nextChangedGlyph(node, charIndex, increment) : -1;
}

int QZOVffOTF::glyphFlags(int fontIndex, int charIndex)
{
    QZOVffUGLNode *node = glyphRepositoryNode(fontIndex);
    const UGLGlyph *g = node ? uglGetGlyph(node->repository(), int(gidNumber(charIndex, fontIndex))) : nullptr;
    if (!g)
        return 0;
    return 0x1 | (g->outline ? 0x2 : 0) | (rwb_get_mark(g->outline) ? 0x4 : 0);
}

QZOVOutline *QZOVffOTF::outline(int fontIndex, int charIndex, int pixelWidth, int pixelHeight, double xScale,
                                double yScale, unsigned flags)
{
    // The nodes are found once for the whole query.
    GlyphNodes *nodes = glyphNodes(fontIndex);
    QZOVffOTFMainNode *font = nodes ? nodes->font.data() : nullptr;
    QZOVffUGLNode *node = glyphRepositoryNode(nodes);
    // As gid() takes it: a glyph of the font's count.
    const int glyphs = glyphCountOf(nodes);
    const int64_t glyph = glyphs > 0 && unsigned(charIndex) < unsigned(glyphs) ? charIndex : -1;
    if (!font || !node || glyph < 0)
        return nullptr;
    int mark = 0;
    UGLRepository *repository = node->repository();
    const bool fromFont = uglGlyphIsUnchanged(repository, int(glyph), (flags & 0x8) ? 2 : 0);
    // Glyphs read from the font are scaled to the pixel size as a rendering
    // would; an edited outline is handed out as stored.
    const double em = uglGetTargetUnit(repository);
    const int w = pixelWidth ? pixelWidth : int(em), h = pixelHeight ? pixelHeight : w;
    double sx = 1.0, sy = 1.0;
    if (fromFont && (w != em || h != em || xScale != 1.0 || yScale != 1.0)) {
        sx = w * xScale / em;
        sy = h * yScale / em;
    }
    // The points go straight into the outline's record.
    RwbCharacter *rec = QZOVOutline::newPointRecord();
    if (!rec
        || !QZOVffUGLNode::copyOutlineRecord(node, int(glyph), (flags & 0x8) ? 3 : 1, QZOVffPointBuffer::kCapacity, sx,
                                             sy, rec, &mark)) {
        rwb_delete(&rec);
        return nullptr;
    }
    // The saved glyph just read: its header is the box the glyph list shows.
    double m[8] = {};
    // Only the advances matter here: a CFF glyph's box is not read again.
    const bool unchanged = (flags & 0x8) ? uglGlyphIsUnchanged(repository, int(glyph), 0) : fromFont;
    readGlyphMetrics(nodes, fontIndex, charIndex, m, unchanged, false);
    const double lsb = m[0], tsb = m[2];
    const double width = lsb + m[6] - m[4] + m[1], height = tsb + m[7] - m[5] + m[3];
    const uint32_t kind = font->outlineFlags();
    const int unit = int(std::trunc(pixelHeight * yScale));
    QZOVOutline *out = nullptr;
    if (kind & 2)
        out = new QZOVBezierOutline(rec, nullptr, width, lsb, height, tsb, unit);
    else if (kind & 1)
        out = new QZOVQSplineOutline(rec, nullptr, width, lsb, height, tsb, unit);
    else
        rwb_delete(&rec);
    if (out)
        out->setMark(mark != 0);
    return out;
}

StemArrays *QZOVffOTF::glyphHints(int fontIndex, int charIndex)
{
    if (charIndex == -1)
        return nullptr;
    // A glyph marked for autohinting shows the hints it would be saved with.
    autohintGlyphs(fontIndex, charIndex);
    QZOVffUGLNode *node = glyphRepositoryNode(fontIndex);
    return node ? QZOVffUGLNode::glyphHints(node, int(gidNumber(charIndex, fontIndex))) : nullptr;
}

bool QZOVffOTF::setOutline(int fontIndex, int charIndex, QZOVOutline *outline)
{
    QZOVffUGLNode *node = glyphRepositoryNode(fontIndex);
    const bool ok = node && outline && charIndex >= 0
        && QZOVffUGLNode::setGlyphOutline(node, charIndex, outline->rwbCharacter());
    if (ok) {
        setHorizontalMetrics(fontIndex, charIndex, outline->leftSideBearing(), outline->advanceWidth());
        setVerticalMetrics(fontIndex, charIndex, outline->topSideBearing(), outline->verticalAdvance());
    } else {
        postMessage(tr("[ERROR] QZOVffOTF::setOutline(fontindex=%1,charindex=%2,outline) failed.")
                        .arg(fontIndex)
                        .arg(charIndex));
    }
    return ok;
}

bool QZOVffOTF::setHorizontalMetrics(int fontIndex, int charIndex, double lsb, double advanceWidth)
{
    return setMetricsItem(this, fontIndex, charIndex, "hmtx/List", "leftSideBearing", "advanceWidth", lsb,
                          advanceWidth);
}

bool QZOVffOTF::setVerticalMetrics(int fontIndex, int charIndex, double tsb, double advanceHeight)
{
    return setMetricsItem(this, fontIndex, charIndex, "vmtx/List", "topSideBearing", "advanceHeight", tsb,
                          advanceHeight);
}

bool QZOVffOTF::revertGlyph(int fontIndex, int charIndex)
{
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    QZOVffUGLNode *node = glyphRepositoryNode(fontIndex);
    if (!font || !node || !QZOVffUGLNode::revertGlyph(node, charIndex))
        return false;
    const SfntFontInfo *info = font->sfntFont() ? font->sfntFont()->info : nullptr;
    const int saved = info ? info->numGlyphs : 0;
    if (charIndex < 0 || charIndex >= saved) {
        postMessage(tr("[ERROR] Failed to revert metrics entries at GID %1 out of original range 0 - %2.")
                        .arg(charIndex)
                        .arg(saved));
        return false;
    }
    bool ok = true;
    static const struct {
        bool vertical;
        const char *list, *advance, *bearing;
    } tables[] = {
        {false, "hmtx/List", "advanceWidth", "leftSideBearing"},
        {true, "vmtx/List", "advanceHeight", "topSideBearing"},
    };
    for (const auto &t : tables) {
        int advance = 0, bearing = 0;
        bool present = false;
        if (savedMetrics(font, *info, charIndex, t.vertical, &advance, &bearing, &present)) {
            ok = false;
            continue;
        }
        if (!present)
            continue;
        if (QZOVffList *list = glyphItem(this, fontIndex, t.list, charIndex)) {
            list->setIntValue(t.advance, advance, true);
            if ((list = glyphItem(this, fontIndex, t.list, charIndex)))
                list->setIntValue(t.bearing, bearing, true);
        }
    }
    return ok;
}

bool QZOVffOTF::newGlyph(int fontIndex)
{
    QZOVffXNode list = glyphListNode(fontIndex);
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    if (!font || !list.hasListNode())
        return false;
    const int n = list.itemCount();
    const QByteArray path(list.path());
    if (n > 0) {
        QZOVClipboard clip;
        say("copy selection to local clipboard");
        if (!list.copySelection(&clip, QZOVffSelection(path, 0, 0)))
            return false;
        say("paste local clipboard to glyph list");
        list.pasteClipboard(&clip, QZOVffSelection(path, n, n), 1, true);
    } else {
        list.growSelection(QZOVffSelection(path, -1, -1), 1, true);
    }
    if (list.itemCount() != n + 1)
        return false;
    say("set up glyph name");
    const uint32_t flags = font->outlineFlags();
    if (!(flags & 2))
        return true;
    if (flags & 4) {
        bool ok = false;
        const uint cid = n > 0 ? glyphNameToCid(list.itemValueText(n - 1, "id"), &ok) : 0;
        if (ok)
            list.setChildString(n, "id", QStringLiteral("CID%1").arg(cid + 1), true);
        if (n > 0)
            list.setChildInt(n, "iFD", list.itemIntValue(0, "iFD"), true);
    } else {
        list.setChildString(n, "id", QStringLiteral("GID%1").arg(n), true);
    }
    return true;
}
