/*
 * Reaches a font's kerning pairs through the node tree and takes them out by a clipboard copy, so
 * that both exporters work on plain values instead of nodes. They share one path: font node by
 * index, pairListOf, readPairs, then glyph ids turned into names by the font. A pair with a
 * missing name is skipped and counted, and a single warning gives the count after the loop.
 * Failure comes back as translated text.
 */
#include "kernpairs.h"

#include "feawriter.h"

#include "qzovclipboard.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovmessage.h"
#include "sfntkern.h"
#include "sidtable.h"

#include <cstring>

#include <QCoreApplication>

#include <new>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("QObject", text); }

struct RawPair {
    uint16_t left, right;
    int16_t value;
};

// Null stands for a missing font, a missing list node or a list without a first item, so callers
// test one pointer. Only item 0 is looked at, hence later subtables are not reached.
QZOVffNode *pairListOf(QZOVffOTFMainNode *font)
{
    QZOVffNode *list = font ? font->findNode("kern/List") : nullptr;
    return list ? QZOVffXNode(list).itemChild(0, "KerningPairs") : nullptr;
}

// Every pair of the list, copied as the clipboard holds them: the decoded
// records. False when the list cannot be copied.
bool readPairs(QZOVffNode *pairs, std::vector<RawPair> *out)
{
    QZOVffXNode ref(pairs);
    const int count = ref.itemCount();
    out->clear();
    // An empty list counts as success with no pairs; it also keeps the selection below from
    // running from 0 to -1.
    if (count <= 0)
        return true;
    QZOVClipboard clip;
    if (!ref.copySelection(&clip, QZOVffSelection(pairs->nodePath(), 0, count - 1)))
        return false;
    const char *data = nullptr;
    int size = 0;
    clip.lastBlock(&data, &size);
    // The block must be a whole number of records; with a remainder it is refused instead of being
    // read in part.
    if (!data || size < 0 || size % int(sizeof(KernPair)))
        return false;
    for (int i = 0; i + int(sizeof(KernPair)) <= size; i += int(sizeof(KernPair))) {
        KernPair p;
        // Copied bytewise because a char pointer promises no alignment for KernPair.
        memcpy(&p, data + i, sizeof p);
        out->push_back({p.left, p.right, p.value});
    }
    return true;
}

void warnSkipped(int skipped)
{
    if (skipped)
        postMessage(tr("[WARNING] %1 pair(s) left out because of missing glyph name(s).").arg(skipped), true);
}

} // namespace

QZOVffXNode ensureKernPairList(const QZOVffXNode &file, int fontIndex)
{
    QZOVffOTFMainNode *font = file.node() ? QZOVffOTF::fontNodeOf(file.node(), fontIndex) : nullptr;
    if (!font)
        return QZOVffXNode();
    // The 18 bytes are a 4-byte table header and the 14-byte subtable. A font that already has a
    // 'kern' table is left as it is.
    if (!font->findNode("kern") && file.owner()) {
        // Version 0, one subtable: version 0, length 14, coverage 1 (horizontal), no pairs.
        static const uint8_t empty[18] = {0, 0, 0, 1, 0, 0, 0, 14, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
        QZOVClipboard clip;
        clip.setBlock(empty, int(sizeof empty), "/OTF/kern");
        file.owner()->pasteClipboard(&clip, QZOVffSelection(font->nodePath(), -1, -1), 1, true);
    }
    // Looked up only after the paste, so a paste that yields no list ends in the empty reference.
    QZOVffNode *pairs = pairListOf(font);
    return pairs ? QZOVffXNode(pairs) : QZOVffXNode();
}

QString writeKernPairsAsFeatureText(const QZOVffXNode &file, int fontIndex, std::string &text,
                                    const char *indentation)
{
    QZOVffOTFMainNode *font = file.node() ? QZOVffOTF::fontNodeOf(file.node(), fontIndex) : nullptr;
    if (!font)
        return tr("missing OTF main node");
    std::vector<RawPair> pairs;
    QZOVffNode *list = pairListOf(font);
    // An empty list is an error here, whereas collectKernPairs accepts it.
    if (!list || !readPairs(list, &pairs) || pairs.empty())
        return tr("'kern' table pair list missing or empty");
    const std::string indent = indentation ? indentation : "  ";
    int skipped = 0;
    QString result;
    for (const RawPair &p : pairs) {
        const char *left = font->glyphName(p.left);
        const char *right = font->glyphName(p.right);
        if (!left || !*left || !right || !*right) {
            ++skipped;
            continue;
        }
        try {
            // The value goes in the third place, the horizontal advance: A, V and -50 give "pos A
            // V <0 0 -50 0>;".
            text += indent + "pos " + (feaNameNeedsBackslash(left) ? "\\" : "") + left + " "
                    + (feaNameNeedsBackslash(right) ? "\\" : "") + right + " <0 0 " + std::to_string(p.value)
                    + " 0>;\n";
        } catch (const std::bad_alloc &) {
            // Lines appended before memory ran out stay in text.
            result = tr("failed to resize output string");
            break;
        }
    }
    warnSkipped(skipped);
    return result;
}

QString collectKernPairs(const QZOVffXNode &file, int fontIndex, SidTable *pool, std::vector<KernPairSids> *out)
{
    QZOVffOTFMainNode *font = file.node() ? QZOVffOTF::fontNodeOf(file.node(), fontIndex) : nullptr;
    if (!font)
        return tr("missing OTF main node");
    std::vector<RawPair> pairs;
    QZOVffNode *list = pairListOf(font);
    if (!list || !readPairs(list, &pairs))
        return tr("missing 'kern' table pair list");
    std::vector<KernPairSids> collected;
    int skipped = 0;
    QString result;
    for (const RawPair &p : pairs) {
        const char *left = font->glyphName(p.left);
        const char *right = font->glyphName(p.right);
        if (!left || !*left || !right || !*right) {
            ++skipped;
            continue;
        }
        const uint32_t l = SidTableGetSid(pool, left), r = SidTableGetSid(pool, right);
        // One name without an id ends the whole collection, unlike a missing name, which costs
        // only its pair.
        if (l == SID_NONE || r == SID_NONE) {
            result = tr("ste_push_sub() failed with error code %1").arg(7002);
            break;
        }
        collected.push_back({l, r, p.value});
    }
    warnSkipped(skipped);
    if (result.isEmpty() && out)
        *out = std::move(collected);
    return result;
}
