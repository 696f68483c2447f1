// The font interface of the sfnt file node: counts, names, metrics, glyph
// paths and the encodings a font holds. Each call resolves the font node again
// so that the answers follow the node tree as it is edited and reloaded.
#include "qzovffotf.h"

#include "qzovfflist.h"
#include "qzovffotfmainnode.h"
#include "qzovmessage.h"
#include "qzovnodetypes.h"
#include "sfntcmap.h"
#include "ttcfile.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdlib>
#include <iterator>

namespace {

// Bit 4 of the outline flags marks a CID-keyed font. A null font counts as not CID-keyed, so
// callers can pass the result of fontNode without testing it.
bool isCid(QZOVffOTFMainNode *font)
{
    return font && (font->outlineFlags() & 4);
}

// Encodings of a CID-keyed font start with the CID mapping.
int cidShift(QZOVffOTFMainNode *font)
{
    // With 1 here, number 0 is the CID mapping and cmap item n has number n + 1. A CID-keyed font
    // with three cmap items thus uses 0 for the CIDs and 1 to 3 for items 0 to 2; in any other
    // font the items are 0 to 2. Methods that take or return an encoding or key number have to
    // apply the same shift, or names and mappings drift apart by one.
    return isCid(font) ? 1 : 0;
}

// A missing font, a missing cmap list or a node of another type all count as 0 items, since
// qobject_cast passes null through. The counting methods rely on this and don't test the font
// themselves.
int cmapItemCount(QZOVffOTFMainNode *font)
{
    auto *list = font ? qobject_cast<QZOVffList *>(font->findNode("cmap/List")) : nullptr;
    return list ? int(list->count()) : 0;
}

// The item number counts from 0 within the cmap list, so callers take off cidShift first. An item
// that doesn't exist gives an empty text.
QString cmapItemComment(QZOVffOTFMainNode *font, int item)
{
    QZOVffNode *node = font ? font->findNode(QByteArray("cmap/List#") + QByteArray::number(item)) : nullptr;
    return node ? dictNodeComment(node) : QString();
}

// The cached UCS-4 subtable, else the preferred BMP one; -1 without either.
int unicodeSubtable(QZOVffOTFMainNode *font)
{
    // The font is used without a test here, unlike in the helpers above; defaultEncoding and
    // unicodeKey return before the call when there is none. The result is a plain cmap item
    // number, still without cidShift.
    const int full = font->fullUnicodeCmapIndex();
    return full != -1 ? full : font->bmpUnicodeCmapIndex();
}

// Reads one integer of the 'post' header. The value is 0 without a font, and ok, which may be
// null, tells a real 0 from one that could not be read.
double postValue(QZOVffOTFMainNode *font, const char *path, bool *ok)
{
    bool read = false;
    const int value = font ? font->intValue(path, &read) : 0;
    if (ok)
        *ok = read;
    return value;
}

} // namespace

int QZOVffOTF::fontCount()
{
    // A file that is no collection answers -1, not 1, so the result can't be used directly as a
    // loop bound over its fonts.
    return m_ttc ? memberCount() : -1;
}

int QZOVffOTF::fontFlags(int fontIndex)
{
    // Asked for every glyph painted: the font node kept for the glyph
    // queries, not looked up by its path.
    QZOVffOTFMainNode *font = keptFontNode(fontIndex);
    // TrueType is the fallback: it is also reported when there is no font node or when neither
    // outline kind is flagged.
    int flags = FlagSfnt | ((font && (font->outlineFlags() & 2)) ? FlagCffOutlines : FlagTrueTypeOutlines);
    if (font && font->findNode("vmtx"))
        flags |= FlagVerticalMetrics;
    // Asking for the outline kind has converted a 'CFF ' table; a 'glyf'
    // table is known to fail once something has asked for its glyphs.
    if (font) {
        QZOVffNode *outlines = font->child(font->outlineFlags() & 0x80000000u ? "CFF " : "glyf");
        if (outlines && outlines->status() == 2)
            flags |= FlagUnreadableOutlines;
    }
    return flags;
}

QString QZOVffOTF::nameString(int fontIndex, int nameId, const QString *fallback)
{
    // The number is handed on as the kind of fontInfoText, where 0 is the PostScript name and 1
    // the full name. It is not an ID of the 'name' table.
    if (QZOVffOTFMainNode *font = fontNode(fontIndex))
        return fontInfoText(font, nameId, fallback);
    return QZOVffFont::nameString(fontIndex, nameId, fallback);
}

double QZOVffOTF::italicAngle(int fontIndex, bool *ok)
{
    // The angle is a 16.16 fixed number.
    return postValue(fontNode(fontIndex), "post/Header/italicAngle", ok) / 65536.0;
}

double QZOVffOTF::underlinePosition(int fontIndex, bool *ok)
{
    return postValue(fontNode(fontIndex), "post/Header/underlinePosition", ok);
}

double QZOVffOTF::underlineThickness(int fontIndex, bool *ok)
{
    return postValue(fontNode(fontIndex), "post/Header/underlineThickness", ok);
}

bool QZOVffOTF::isFixedPitch(int fontIndex, bool *ok)
{
    return postValue(fontNode(fontIndex), "post/Header/isFixedPitch", ok) != 0;
}

bool QZOVffOTF::fontMetrics(int fontIndex, double *unitsPerEm, double *xMin, double *yMin, double *xMax,
                            double *yMax, double *ascender, double *descender, double *typoAscender,
                            double *typoDescender, double *winAscent, double *winDescent, int *flags)
{
    double em = 1000;
    // The base class fills the outputs first, and these values stand only where the file has no
    // such font node. It gets a local em, so that it has a valid target even when the caller
    // passes null for unitsPerEm.
    QZOVffFont::fontMetrics(fontIndex, &em, xMin, yMin, xMax, yMax, ascender, descender, typoAscender,
                            typoDescender, winAscent, winDescent, flags);
    if (unitsPerEm)
        *unitsPerEm = em;
    QZOVffOTFMainNode *font = keptFontNode(fontIndex);
    if (!font)
        return true;
    // Every glyph cell asks when it takes the font: the value nodes are
    // found once, not by their paths each time.
    static const struct {
        const char *table, *path;
    } values[] = {
        {"head", "head/Struct/unitsPerEm"},    {"head", "head/Struct/xMin"},          {"head", "head/Struct/yMin"},
        {"head", "head/Struct/xMax"},          {"head", "head/Struct/yMax"},          {"hhea", "hhea/Struct/ascender"},
        {"hhea", "hhea/Struct/descender"},     {"OS2", "OS2/Struct/sTypoAscender"},  {"OS2", "OS2/Struct/sTypoDescender"},
        {"OS2", "OS2/Struct/usWinAscent"},    {"OS2", "OS2/Struct/usWinDescent"},
    };
    // The index in the table is also the slot in which keptIntValue keeps the node, so the 11
    // entries take slots 0 to 10. A table longer than the slots must not compile.
    static_assert(std::size(values) <= KeptValueSlots);
    // The order must match the table above entry by entry, as both are read with the same index.
    // Null outputs are skipped; the others are overwritten, with 0 where the font lacks the value.
    double *outs[] = {unitsPerEm, xMin,         yMin,          xMax,      yMax,      ascender,
                      descender,  typoAscender, typoDescender, winAscent, winDescent};
    for (size_t i = 0; i < std::size(values); ++i)
        if (outs[i])
            *outs[i] = keptIntValue(fontIndex, int(i), values[i].table, values[i].path);
    return true;
}

QString QZOVffOTF::fontName(int fontIndex)
{
    return QStringLiteral("OTF%1").arg(fontIndex + 1);
}

QZOVffXNode QZOVffOTF::glyphListNode(int fontIndex)
{
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    const uint32_t outlines = font ? font->outlineFlags() : 0;
    // The base class's reference stays in place when neither outline flag is set. It is then still
    // returned after the message, so callers have to check its node.
    QZOVffXNode ref = QZOVffFont::glyphListNode(fontIndex);
    if (outlines & 1)
        ref.setPath(this, (font->nodePath() + "/glyf/List").constData());
    else if (outlines & 2)
        ref.setPath(this, (font->nodePath() + "/CFF /GlyphInfo").constData());
    if (!qobject_cast<QZOVffList *>(ref.node()))
        postMessage(tr("[ERROR] Unknown font format or missing glyph list."), true);
    return ref;
}

const ChaTable *QZOVffOTF::characterLayout()
{
    // Null stands for no layout: neither a name nor a column is present. The const overload in the
    // header returns the address of the member in every case, so the constness of the object
    // decides which answer a caller gets.
    return m_layout.pchName || chatab_columns(&m_layout) > 0 ? &m_layout : nullptr;
}

int QZOVffOTF::charIndex(ZOVGid gid, int fontIndex)
{
    // Character index and glyph ID are the same number in these fonts; only the range is checked.
    // The comparison runs in 64 bits, before the number is narrowed to int.
    const int64_t number = gid.number();
    return number >= 0 && number < glyphCount(fontIndex) ? int(number) : -1;
}

ZOVGid QZOVffOTF::gid(int charIndex, int fontIndex)
{
    const int count = glyphCount(fontIndex);
    // The unsigned comparison also refuses a negative index, which becomes a very large number.
    // The count must be tested on its own, since a negative count would become large in the same
    // way and let everything through.
    return count > 0 && unsigned(charIndex) < unsigned(count) ? ZOVGid(uint32_t(charIndex)) : ZOVGid();
}

QString QZOVffOTF::glyphName(ZOVGid gid, int fontIndex)
{
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    if (!font)
        return QZOVffFont::glyphName(gid, fontIndex);
    const int64_t number = gid.number();
    // A number beyond int is passed as -1, so that narrowing can't turn it into the index of some
    // other glyph.
    const char *name = font->glyphName(number > INT32_MAX ? -1 : int(number));
    return QString::fromLatin1(name ? name : "");
}

ZOVGid QZOVffOTF::gidByName(const QString &name, int fontIndex)
{
    // The base class's answer takes precedence; the names cached by the font are asked only when
    // it finds no valid glyph.
    const ZOVGid byLayout = QZOVffFont::gidByName(name, fontIndex);
    if (byLayout.isValid())
        return byLayout;
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    return font ? font->gidOfCachedName(name.toLatin1().constData()) : ZOVGid();
}

QZOVffPath QZOVffOTF::glyphPath(int fontIndex, int charIndex)
{
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    if (charIndex == -1 || !font)
        return QZOVffPath();
    // Whatever is not flagged as TrueType gets the CFF path. The index isn't compared with the
    // glyph count, so the path may name a node that does not exist.
    const char *list = (font->outlineFlags() & 1) ? "/glyf/List#" : "/CFF /GlyphInfo#";
    return font->nodePath() + list + QByteArray::number(charIndex);
}

QZOVffNode *QZOVffOTF::pointListNode(int fontIndex, int charIndex)
{
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    if (!font || !(font->outlineFlags() & 1) || charIndex < 0 || charIndex >= glyphCount(fontIndex))
        return nullptr;
    return qobject_cast<QZOVffList *>(findNode(glyphPath(fontIndex, charIndex) + "/glyphData/Points"));
}

void QZOVffOTF::indicesFromPath(const char *path, int *fontIndex, int *charIndex)
{
    // With a null path the base class's results stay; otherwise both are overwritten below.
    // "/TTC/OTF3/glyf/List#12" gives font 2 and glyph 12, while a path starting with "/OTF" gives
    // font 0.
    QZOVffFont::indicesFromPath(path, fontIndex, charIndex);
    if (!path)
        return;
    const QString text = QString::fromLatin1(path);
    static const QRegularExpression fontPart(QStringLiteral("^/TTC/OTF([0-9]+)"));
    static const QRegularExpression glyphPart(
        QStringLiteral("glyf/List(?:#([0-9]+))?|CFF (?:/GlyphInfo#([0-9]+))?"));
    int font = -1;
    const QRegularExpressionMatch f = fontPart.match(text);
    if (f.hasMatch()) {
        bool ok = false;
        const unsigned n = f.captured(1).toUInt(&ok);
        // Font nodes count from 1; an index beyond int is no font.
        font = ok && n != 0 && n <= unsigned(INT32_MAX) ? int(n - 1) : -1;
    } else if (text.startsWith(QLatin1String("/OTF"))) {
        font = 0;
    }
    int glyph = -1;
    const QRegularExpressionMatch g = glyphPart.match(text);
    if (g.hasMatch()) {
        // Only one of the two groups can hold digits, the first for 'glyf' and the second for 'CFF
        // '. A path that names the table or list without an item leaves both empty, toInt fails
        // and the glyph is -1.
        const QString digits = g.captured(1).isEmpty() ? g.captured(2) : g.captured(1);
        bool ok = false;
        const int n = digits.toInt(&ok);
        glyph = ok ? n : -1;
    }
    if (fontIndex)
        *fontIndex = font;
    if (charIndex)
        *charIndex = glyph;
}

int QZOVffOTF::encodingCount(int fontIndex)
{
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    return cidShift(font) + cmapItemCount(font) + QZOVffFont::encodingCount(fontIndex);
}

int QZOVffOTF::defaultEncoding(int fontIndex)
{
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    if (!font)
        return -1;
    const int index = unicodeSubtable(font);
    return index == -1 ? -1 : index + cidShift(font);
}

QString QZOVffOTF::encodingName(int fontIndex, int encoding)
{
    if (encoding == -1)
        return QStringLiteral("Glyph Index (GID)");
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    if (encoding == 0 && isCid(font))
        return QStringLiteral("Character Identifier (CID)");
    return cmapItemComment(font, encoding - cidShift(font));
}

bool QZOVffOTF::encodingInfo(int fontIndex, int encoding, int *entryCount, CmapMapping **entries, int *codeType,
                             int *variationType, int *widthClass, bool *isCmap)
{
    QZOVffFont::encodingInfo(fontIndex, encoding, entryCount, entries, codeType, variationType, widthClass, isCmap);
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    if (encoding == -1 || !font)
        return false;
    uint32_t count = 0;
    CmapMapping *array = nullptr;
    // The locals start from what the base class wrote, or from fixed values where the caller
    // passed null. The outputs for the count, array and types are written only on success, so
    // after a failure they still hold the base class's values.
    int code = codeType ? *codeType : 4;
    int variation = variationType ? *variationType : 0;
    int kind = widthClass ? *widthClass : 2;
    bool made = false;
    if (encoding == 0 && isCid(font)) {
        int glyphSize = 2;
        made = font->cidMappings(&count, &array, &code, &glyphSize);
        code = 2;
        kind = 2;
        if (isCmap)
            *isCmap = false;
    } else {
        made = font->cmapSubtableMappings(encoding - cidShift(font), &count, &array, &code, &variation, &kind);
    }
    if (!made) {
        free(array);
        return false;
    }
    // The array passes to a caller that asks for it; otherwise it has to be released here.
    if (entries)
        *entries = array;
    else
        free(array);
    if (entryCount)
        *entryCount = int(count);
    if (codeType)
        *codeType = code;
    if (variationType)
        *variationType = variation;
    if (widthClass)
        *widthClass = kind;
    return true;
}

int QZOVffOTF::keyCount(int fontIndex)
{
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    return cidShift(font) + cmapItemCount(font) + QZOVffFont::keyCount(fontIndex);
}

int QZOVffOTF::unicodeKey(int fontIndex)
{
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    if (!font)
        return -1;
    const int index = unicodeSubtable(font);
    if (index != -1)
        return index + cidShift(font);
    const int key = QZOVffFont::unicodeKey(fontIndex);
    return key == -1 ? -1 : key + cidShift(font) + cmapItemCount(font);
}

int QZOVffOTF::cidKey(int fontIndex)
{
    if (isCid(fontNode(fontIndex)))
        return 0;
    const int key = QZOVffFont::cidKey(fontIndex);
    return key == -1 ? -1 : encodingCount(fontIndex) + key;
}

int QZOVffOTF::uvsKey(int fontIndex)
{
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    const CmapTable *cmap = font ? cmapTableOf(font) : nullptr;
    // The search gives a cmap item number, negative when there is no such subtable, and needs the
    // same shift as other keys.
    const int index = cmap ? SfntCmapFindUvsSubtable(cmap) : -1;
    return index < 0 ? -1 : index + cidShift(font);
}

QString QZOVffOTF::keyName(int fontIndex, int key)
{
    // Keys below the encoding count are the font's own encodings; those from it upwards belong to
    // the base class, which counts from 0 again. With 4 encodings, key 5 is the base class's key
    // 1. Key -1 is passed on unchanged.
    const int encodings = encodingCount(fontIndex);
    if (key == -1 || key >= encodings)
        return QZOVffFont::keyName(fontIndex, key == -1 ? -1 : key - encodings);
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    if (key == 0 && isCid(font))
        return QStringLiteral("Character Identifier (CID)");
    return cmapItemComment(font, key - cidShift(font));
}

bool QZOVffOTF::fillCodeGidList(int fontIndex, int key, ZOVCodeGidList *list)
{
    // The split is the one keyName makes, so a key fills the list that its name announces. The
    // range is checked against all keys first, which keeps negative numbers away from the
    // subtractions below.
    const int encodings = encodingCount(fontIndex);
    const int keys = keyCount(fontIndex);
    if (key < 0 || key >= keys) {
        postMessage(tr("[ERROR] Font encoding index %1 out of range [0-%2].").arg(key).arg(keys), true);
        return false;
    }
    if (key >= encodings)
        return QZOVffFont::fillCodeGidList(fontIndex, key - encodings, list);
    const bool cid = isCid(fontNode(fontIndex));
    if (key == 0 && cid)
        return fillCidCodeGidList(fontIndex, list);
    return fillCmapCodeGidList(fontIndex, key - (cid ? 1 : 0), list);
}

void QZOVffOTF::dumpText(const QString &fileName)
{
    // A collection has no single font to dump.
    if (m_ttc)
        return;
    if (QZOVffNode *font = child("OTF"))
        font->dumpText(fileName);
}
