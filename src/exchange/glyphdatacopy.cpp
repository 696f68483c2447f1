/*
 * Copies one glyph with its components from one open font to another, or within one font, and maps
 * a character code to the copy on request. copyGlyphData() starts copyGlyph(), which carries the
 * glyph through a clipboard object, calls itself for the components, pastes the glyph and then has
 * the 'cmap' functions enter the code. After that the 'maxp' limits and the font statistics are
 * brought up to date. Edits of several fields are made with the owner's signals blocked and
 * announced by one touchSelection() afterwards. An empty string means success; edits made before a
 * failure are not taken back here.
 */
#include "glyphdatacopy.h"

#include "qzovclipboard.h"
#include "qzovffcmapnodes.h"
#include "qzovfffile.h"
#include "qzovffnode.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovffuglnode.h"
#include "qzovffxnode.h"
#include "qzovhelpers.h"
#include "qzovmessage.h"
#include "sfntcmap.h"
#include "sfntglyf.h"
#include "uglrepository.h"

#include <QCoreApplication>
#include <QSignalBlocker>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A damaged font may hold a cycle of components; real fonts nest a few levels.
constexpr int kMaxComponentDepth = 64;

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// The file's attachment list as it was before the copy options went in; it
// comes back afterwards, so options such as "uglautohint" survive a copy.
class KeptAttachments
{
public:
    // For a node that is not a QZOVffFile the cast gives null, and both the constructor and the
    // destructor then do nothing.
    explicit KeptAttachments(QZOVffNode *node) : m_file(qobject_cast<QZOVffFile *>(node))
    {
        if (m_file) {
            // The text has to be saved before it is cleared; from then on the file carries only
            // the options added while this object lives.
            m_saved = m_file->attributes();
            m_file->clearAttachmentText();
        }
    }
    ~KeptAttachments()
    {
        if (!m_file)
            return;
        // Clearing first removes the options added in the meantime, such as "uglnohints".
        // Otherwise they would stay in the list beside the saved ones.
        m_file->clearAttachmentText();
        if (!m_saved.isEmpty())
            m_file->addAttribute(m_saved.constData());
    }
    // The destructor of a copy would restore the list a second time and wipe out whatever was
    // added after the first.
    KeptAttachments(const KeptAttachments &) = delete;
    KeptAttachments &operator=(const KeptAttachments &) = delete;

private:
    QZOVffFile *m_file;
    QByteArray m_saved;
};

QString hex8(uint32_t code)
{
    // Always eight digits for a 32-bit code: 0x1F600 gives "0001f600". The callers put the "0x" in
    // front themselves.
    return QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0'));
}

// The glyph list of a font: 'glyf' items, else the CFF glyph infos.
QZOVffXNode glyphListOf(QZOVffOTFMainNode *font)
{
    // The 'glyf' list is tried first, so it wins in a font that has both. With neither, the result
    // has no list node, and that is what copyGlyph() tests for.
    QZOVffXNode list(font);
    list.setChildPath("glyf/List");
    if (list.hasListNode())
        return list;
    list = QZOVffXNode(font);
    list.setChildPath("CFF /GlyphInfo");
    return list.hasListNode() ? list : QZOVffXNode();
}

QZOVffCmapSubList *subtableListOf(QZOVffOTFMainNode *font)
{
    // A null font, a font without this node and a node of another type all give null; the 'cmap'
    // functions below take that as nothing to do.
    return font ? qobject_cast<QZOVffCmapSubList *>(font->findNode("cmap/List")) : nullptr;
}

// The CFF glyph list leaves range edits to its table node, which the list
// reaches only when the node registered itself; the node is asked directly.
QZOVffUGLNode *cffTableOf(QZOVffOTFMainNode *font, const QZOVffXNode &list)
{
    // The end of the path tells which of the two lists glyphListOf() returned. For a 'glyf' list
    // the result is null, and the callers use the list's own methods.
    const QByteArray path(list.path());
    return path.endsWith("GlyphInfo") ? qobject_cast<QZOVffUGLNode *>(font->findNode("CFF ")) : nullptr;
}

void copyToClipboard(QZOVffOTFMainNode *font, const QZOVffXNode &list, int n, QZOVClipboard &clip)
{
    if (QZOVffUGLNode *cff = cffTableOf(font, list))
        QZOVffUGLNode::copyGlyphRange(cff, &clip, n, n);
    else
        const_cast<QZOVffXNode &>(list).copySelection(&clip, QZOVffSelection(list.path(), n, n));
}

// The work goes in a fixed order: checks, copy to the clipboard, name, components, paste, code,
// statistics. A t of -1 appends the copy, any other value replaces that glyph. depth counts the
// nested calls made for components of components.
QString copyGlyph(const QZOVffXNode &source, int sourceFont, const QZOVffXNode &target, int targetFont, int n,
                  int t, uint32_t code, bool copyHints, bool updateStatistics, int depth)
{
    // Checks, in order; the first that fails is the result.
    if (!source.node())
        return tr("empty source file node");
    if (!target.node())
        return tr("empty target file node");
    if (target.isReadOnly())
        return tr("no write permission for target file node");
    QZOVffOTFMainNode *sourceMain = QZOVffOTF::fontNodeOf(source.node(), sourceFont);
    if (!sourceMain)
        return tr("missing source OTF main node");
    QZOVffOTFMainNode *targetMain = QZOVffOTF::fontNodeOf(target.node(), targetFont);
    if (!targetMain)
        return tr("missing target OTF main node");
    QZOVffXNode sourceList = glyphListOf(sourceMain);
    if (!sourceList.hasListNode())
        return tr("missing source 'glyf' or 'CFF ' table");
    QZOVffXNode targetList = glyphListOf(targetMain);
    if (!targetList.hasListNode())
        return tr("missing target 'glyf' or 'CFF ' table");
    const int sourceCount = sourceList.itemCount();
    const int targetCount = targetList.itemCount();
    if (n < 0 || n >= sourceCount)
        return tr("invalid source glyph index %1").arg(n);
    if (t != -1 && (t < 0 || t >= targetCount))
        return tr("invalid target glyph index %1").arg(t);
    // Source and target may be two different references to the same font, so the owner and the
    // path are compared, not the references.
    const bool sameList = sourceList.owner() == targetList.owner() && qstrcmp(sourceList.path(), targetList.path()) == 0;
    // A glyph may be copied onto itself when the hints are left behind, because that copy can
    // differ from its source; with hints it would change nothing.
    if (sameList && t == n && copyHints)
        return tr("refused to copy GID %1 to itself").arg(n);
    // If glyph 10 is built from glyph 5, putting a copy of 10 in place of 5 would make that glyph
    // refer to itself.
    if (sameList && t != -1 && t != n && QZOVffOTF::isComponentOf(sourceMain, n, t))
        return tr("cannot copy GID %1 to GID %2 which is a component of GID %1").arg(n).arg(t);
    // The first call has depth 0, so 64 nested levels pass and the next one is refused. A cycle
    // thus ends with a message instead of using up the stack.
    if (depth > kMaxComponentDepth)
        return tr("component nesting too deep at GID %1").arg(n);

    const uint32_t sourceFlags = sourceMain->outlineFlags();
    const uint32_t targetFlags = targetMain->outlineFlags();
    const bool sourceTrueType = sourceFlags & 1;
    const bool targetTrueType = targetFlags & 1;
    // Components can be taken over as references only between fonts of the same em size, since
    // nothing here rescales their offsets.
    const bool sameUnits = sourceMain->intValue("head/Struct/unitsPerEm") == targetMain->intValue("head/Struct/unitsPerEm");

    // The source glyph's components, from its 'glyf' bytes.
    std::vector<uint16_t> components;
    QZOVClipboard clip;
    {
        // The copy options apply to the clipboard step alone: the closing brace brings the file's
        // own list back before any component is copied or anything is pasted.
        const KeptAttachments kept(source.owner());
        auto *file = qobject_cast<QZOVffFile *>(source.owner());
        if (file && !copyHints)
            file->addAttribute("uglnohints");
        // A composite can stay one only where its components can follow it, in a TrueType target
        // with the same units. In the other cases this option is set and the list of components
        // stays empty.
        if (file && (!targetTrueType || !sameUnits))
            file->addAttribute("uglnocomposite");
        copyToClipboard(sourceMain, sourceList, n, clip);
    }
    if (clip.isEmpty())
        return tr("copy source GID %1 to clipboard failed").arg(n);
    // Within one list the component indices are already right, so the composite can be pasted as
    // it is, without new copies of its parts.
    const bool withComponents = targetTrueType && sameUnits && !sameList;
    if (sourceTrueType && withComponents && clip.blockCount() > 2) {
        const char *data = nullptr;
        int size = 0;
        clip.block(2, &data, &size);
        const auto *glyph = reinterpret_cast<const uint8_t *>(data);
        // Block 2 holds the glyph's 'glyf' bytes. An empty glyph, such as a space, has none and
        // therefore counts no components.
        const uint16_t k = size > 0 ? ttComponentCount(glyph, uint32_t(size)) : 0;
        for (uint16_t i = 0; i < k; ++i)
            if (const uint8_t *c = ttGlyphComponent(glyph, uint32_t(size), i))
                components.push_back(ttComponentGid(c));
    }

    // The copy's name.
    QByteArray name;
    const int k = int(components.size());
    // A replaced glyph keeps the name it had in the target, so only the outline changes under it.
    if (t != -1) {
        const char *current = targetMain->glyphName(t);
        name = current ? QByteArray(current) : QByteArray();
    } else if (targetFlags & 4) {
        bool ok = false;
        // The number continues from the last glyph's CID: after CID500 the copy becomes CID501. An
        // empty target list leaves ok false and ends in the message below.
        const uint cid = targetCount > 0 ? glyphNameToCid(targetList.itemValueText(targetCount - 1, "id"), &ok) : 0;
        if (!ok)
            return tr("missing target CFF glyph id");
        name = "CID" + QByteArray::number(qulonglong(cid) + 1 + k);
    } else {
        // The components are appended before the copy, so their count is added in. In a target of
        // 100 glyphs, two simple components take 100 and 101, and the composite is named GID102.
        name = "GID" + QByteArray::number(targetCount + k);
    }
    // The iFD value is kept only within one and the same CID-keyed list. In other cases it is 0,
    // and the field is not set after the paste.
    const int fd = sameList && (targetFlags & 4) ? sourceList.itemIntValue(n, "iFD") : 0;

    const int nameBlock = sourceTrueType ? 4 : 2;
    if (nameBlock < clip.blockCount()) {
        // The name is stored as a length byte followed by its characters: "GID102" becomes a 6 and
        // six characters. One byte holds no more than 255, so longer names are cut there.
        QByteArray packed(1, char(std::min<qsizetype>(name.size(), 255)));
        packed += name.left(255);
        // The block's own name is copied out first, because setBlock() replaces the very block it
        // is read from.
        const QByteArray blockName(clip.name(nameBlock));
        clip.setBlock(packed.constData(), int(packed.size()), blockName.constData(), nameBlock);
    }

    // Components go first, so the composite can point at their new indices.
    QString result;
    for (int i = 0; i < k && result.isEmpty(); ++i) {
        // Components are appended, with no code mapped to them and without statistics; the
        // outermost call updates those once for the whole glyph.
        result = copyGlyph(source, sourceFont, target, targetFont, components[size_t(i)], -1, 0, copyHints, false,
                           depth + 1);
        if (!result.isEmpty())
            break;
        const char *data = nullptr;
        int size = 0;
        // The bytes are fetched anew in each round, so that the indices set in earlier rounds are
        // kept when the next one is changed.
        clip.block(2, &data, &size);
        QByteArray glyph(data, size);
        // The nested call pastes its own components before the glyph itself, so the requested
        // component is the last item of the list. Its index has to fit the 16 bits a component
        // reference has.
        const int last = glyphListOf(targetMain).itemCount() - 1;
        if (last < 0 || last > 0xFFFF
            || ttSetComponentGid(reinterpret_cast<uint8_t *>(glyph.data()), uint32_t(glyph.size()), uint16_t(i),
                                 uint16_t(last))
                   != 0) {
            result = tr("update component %1 GID to %2 failed").arg(i).arg(components[size_t(i)]);
            break;
        }
        const QByteArray blockName(clip.name(2));
        clip.setBlock(glyph.constData(), int(glyph.size()), blockName.constData(), 2);
    }
    if (!result.isEmpty())
        return result;

    // The list is fetched again because the components have made it longer. In the example of 100
    // glyphs and two components, before and p are both 102 now.
    targetList = glyphListOf(targetMain);
    const int before = targetList.itemCount();
    const int p = t == -1 ? before : t;
    const QZOVffSelection at(targetList.path(), p);
    if (targetTrueType) {
        targetList.pasteClipboard(&clip, at, 5, true);
    } else {
        if (QZOVffUGLNode *cff = cffTableOf(targetMain, targetList)) {
            // Pasting into the CFF table adds a glyph, so the one to be replaced is taken out
            // first and the total stays the same.
            if (t != -1)
                QZOVffUGLNode::removeGlyphRange(cff, p, p);
            QZOVffUGLNode::pasteGlyphs(cff, &clip, at);
        }
        // The list counts the glyphs anew before item p is named.
        targetList.touchSelection(QZOVffSelection(targetList.path()), 1, false);
        targetList = glyphListOf(targetMain);
        {
            // The name and the iFD value are set without a signal each. The blocker ends with this
            // scope, so the touchSelection() after it can announce both at once.
            const QSignalBlocker blocker(target.owner());
            targetList.setChildString(p, "id", QString::fromLatin1(name), false);
            if (fd != 0)
                targetList.setChildInt(p, "iFD", fd, false);
        }
        targetList.touchSelection(QZOVffSelection(targetList.path(), p), 5, true);
    }
    // The paste calls return nothing that is checked here, so the number of glyphs is the test:
    // one more after appending, the same after replacing.
    if (targetList.itemCount() != (t == -1 ? before + 1 : before))
        return tr("copy clipboard to target GID %1 failed").arg(p);

    // The subtable for codes above 0xFFFF has to exist before the code is mapped, since the
    // mapping passes over subtables that cannot hold it. A code of 0 means that nothing is mapped.
    result += ensureUcs4CmapSubtable(target, targetFont, code);
    if (result.isEmpty() && code != 0)
        result += mapCodeInUnicodeSubtables(target, targetFont, code, t == -1 ? targetList.itemCount() - 1 : t);
    // The nested calls pass false for updateStatistics, and a copy appended within the same file
    // also leaves the statistics alone.
    if (result.isEmpty() && updateStatistics && (source.owner() != target.owner() || t != -1)) {
        // Copied instructions run under the target's 'maxp' limits. Where the source allows more
        // storage, functions or stack than the target, the target is raised to match.
        if (copyHints) {
            QZOVffXNode targetMaxp(targetMain), sourceMaxp(sourceMain);
            targetMaxp.setChildPath("maxp/Struct");
            sourceMaxp.setChildPath("maxp/Struct");
            for (const char *field : {"maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs",
                                      "maxInstructionDefs", "maxStackElements"})
                raiseMaxpValue(targetMaxp, sourceMaxp, field);
        }
        updateFontStatistics(QZOVffXNode(targetMain));
    }
    return result;
}

} // namespace

// A targetIndex of -1 appends the glyph, and a code of 0 leaves the 'cmap' alone. Nesting starts
// at 0 here.
QString copyGlyphData(const QZOVffXNode &source, int sourceFont, const QZOVffXNode &target, int targetFont,
                      int sourceIndex, int targetIndex, uint32_t code, bool copyHints, bool updateStatistics)
{
    return copyGlyph(source, sourceFont, target, targetFont, sourceIndex, targetIndex, code, copyHints,
                     updateStatistics, 0);
}

QString ensureUcs4CmapSubtable(const QZOVffXNode &target, int targetFont, uint32_t code)
{
    // Codes up to 0xFFFF fit the 16-bit subtables, so nothing has to be added for them.
    if (code <= 0xFFFF)
        return QString();
    QZOVffOTFMainNode *font = target.node() ? QZOVffOTF::fontNodeOf(target.node(), targetFont) : nullptr;
    QZOVffCmapSubList *list = subtableListOf(font);
    if (!list || !list->record() || SfntCmapFindUcs4Subtable(list->record()) >= 0)
        return QString();
    // The new subtable is put right after an existing Unicode one. A font without any Unicode
    // subtable is left as it is, and that is not reported as an error.
    const int bmp = SfntCmapFindUnicodeSubtable(list->record());
    if (bmp < 0)
        return QString();
    QZOVffXNode ref(list);
    const int before = ref.itemCount();
    ref.growSelection(QZOVffSelection(ref.path(), bmp, bmp), 1, false);
    if (ref.itemCount() != before + 1)
        return tr("failed to create new format 12 'cmap' subtable for unicode %1%2")
            .arg(QStringLiteral("0x"), hex8(code));
    {
        // Platform 3 with encoding 10 and format 12 is the usual place for full Unicode on
        // Windows. The three fields are changed together, so that no listener sees a
        // half-converted subtable.
        const QSignalBlocker blocker(target.owner());
        ref.setChildInt(bmp + 1, "platformID", 3, false);
        ref.setChildInt(bmp + 1, "encodingID", 10, false);
        ref.setChildInt(bmp + 1, "format", 12, false);
    }
    ref.touchSelection(QZOVffSelection(ref.path(), bmp + 1, bmp + 1), 5, true);
    postMessage(tr("[NOTE] 'cmap' subtable %1=3 %2=10 %3=12 created for unicode %4%5 > 0xffff.")
                    .arg(QStringLiteral("platformID"), QStringLiteral("encodingID"), QStringLiteral("format"),
                         QStringLiteral("0x"), hex8(code)),
                true);
    return QString();
}

// Enters the code into each Unicode subtable in turn and stops at the first one that fails.
// Subtables of other encodings, and those whose platform or encoding cannot be read, are passed
// over.
QString mapCodeInUnicodeSubtables(const QZOVffXNode &target, int targetFont, uint32_t code, int glyph)
{
    QZOVffOTFMainNode *font = target.node() ? QZOVffOTF::fontNodeOf(target.node(), targetFont) : nullptr;
    QZOVffCmapSubList *list = subtableListOf(font);
    if (!list)
        return QString();
    QString result;
    const QZOVffXNode ref(list);
    for (int i = 0; i < ref.itemCount() && result.isEmpty(); ++i) {
        bool okP = false, okE = false;
        const int platform = ref.itemIntValue(i, "platformID", &okP);
        const int encoding = ref.itemIntValue(i, "encodingID", &okE);
        if (okP && okE && SfntIsUnicodeEncoding(uint16_t(platform), uint16_t(encoding)))
            result += setCmapCodeGlyph(target, targetFont, i, code, glyph);
    }
    return result;
}

// Changes the entry if the code is already mapped in this subtable and adds one if not. A subtable
// that is missing or cannot take the code gives an empty result, so mapCodeInUnicodeSubtables()
// simply goes on to the next.
QString setCmapCodeGlyph(const QZOVffXNode &target, int targetFont, int subtable, uint32_t code, int glyph)
{
    QZOVffOTFMainNode *font = target.node() ? QZOVffOTF::fontNodeOf(target.node(), targetFont) : nullptr;
    QZOVffCmapSubList *list = subtableListOf(font);
    if (!list || !list->record() || subtable < 0 || subtable >= int(list->record()->numTables))
        return QString();
    const QZOVffXNode ref(list);
    // 0x1F600 needs more than 16 bits and is entered only in format 12; a format 4 subtable of the
    // same font is passed over.
    if (code > 0xFFFF && ref.itemIntValue(subtable, "format") != 12)
        return QString();
    const QZOVffXNode codes = ref.childXNode(subtable, "GlyphMapping");
    if (!codes.hasListNode())
        return QString();
    // The record is current once the list item is loaded.
    const CmapMappingList &mappings = list->record()->subtables[subtable].mappings;
    // A hit is the index of the entry in the list, so only its GID has to be changed, and no code
    // is listed twice.
    const int found = ttcmapUvsFindCode(code, mappings.count, mappings.entries);
    QZOVffXNode edit(codes);
    if (found >= 0) {
        edit.setChildInt(found, "GID", glyph, true);
        return QString();
    }
    const int before = edit.itemCount();
    edit.growSelection(QZOVffSelection(edit.path()), 1, false);
    if (edit.itemCount() != before + 1)
        return tr("failed to add new code/GID entry at 'cmap' subtable #%1").arg(subtable);
    {
        // The new entry is item 0. Its code and glyph are set under one blocker, so that the code
        // is not announced with a glyph that is not yet its own.
        const QSignalBlocker blocker(target.owner());
        edit.setChildInt(0, "Code", int(code), false);
        edit.setChildInt(0, "GID", glyph, false);
    }
    edit.touchSelection(QZOVffSelection(edit.path()), 5, true);
    return QString();
}

// Takes the values from the font as it is now, prints them and hands them to
// writeFontStatistics(). A node that is not an OTF main node gives an empty result and changes
// nothing.
QString updateFontStatistics(const QZOVffXNode &fontRef)
{
    auto *font = qobject_cast<QZOVffOTFMainNode *>(fontRef.node());
    if (!font)
        return QString();
    // The statistics see the file without copy options, and the file's own
    // options come back afterwards.
    const KeptAttachments kept(fontRef.owner());
    int32_t values[25];
    int32_t sources[25];
    QZOVffOTF::instructionMaxima(font, values, sources);
    maxp_stats_print(values, sources);
    // Output in C is buffered, so without the flush the table could appear long after the copy it
    // belongs to.
    fflush(stdout);
    return writeFontStatistics(fontRef, values, sources);
}

// Each row of the two arrays is one measured value, and a negative entry in sources marks a row
// without one. Fields the font does not have are passed over, so the same list serves TrueType and
// CFF fonts, with or without vertical metrics.
QString writeFontStatistics(const QZOVffXNode &fontRef, const int32_t values[25], const int32_t sources[25])
{
    QZOVffNode *font = fontRef.node();
    if (!font)
        return QString();
    // Links a field to its row. A row may feed several fields: 13 goes to xMin in 'head' and to
    // FontBBox.left in the CFF data, so both boxes stay equal.
    struct Field {
        const char *node;
        const char *name;
        int row;
    };
    static const Field fields[] = {
        {"head/Struct", "xMin", 13},
        {"head/Struct", "yMin", 14},
        {"head/Struct", "xMax", 15},
        {"head/Struct", "yMax", 16},
        {"CFF /FontInfo", "FontBBox.left", 13},
        {"CFF /FontInfo", "FontBBox.bottom", 14},
        {"CFF /FontInfo", "FontBBox.right", 15},
        {"CFF /FontInfo", "FontBBox.top", 16},
        {"hhea/Struct", "advanceWidthMax", 17},
        {"hhea/Struct", "minLeftSideBearing", 18},
        {"hhea/Struct", "minRightSideBearing", 19},
        {"hhea/Struct", "xMaxExtent", 20},
        {"vhea/Struct", "advanceHeightMax", 21},
        {"vhea/Struct", "minTopSideBearing", 22},
        {"vhea/Struct", "minBottomSideBearing", 23},
        {"vhea/Struct", "yMaxExtent", 24},
        {"maxp/Struct", "maxPoints", 0},
        {"maxp/Struct", "maxContours", 1},
        {"maxp/Struct", "maxCompositePoints", 2},
        {"maxp/Struct", "maxCompositeContours", 3},
        {"maxp/Struct", "maxZones", 4},
        {"maxp/Struct", "maxTwilightPoints", 5},
        {"maxp/Struct", "maxStorage", 6},
        {"maxp/Struct", "maxFunctionDefs", 7},
        {"maxp/Struct", "maxInstructionDefs", 8},
        {"maxp/Struct", "maxStackElements", 9},
        {"maxp/Struct", "maxSizeOfInstructions", 10},
        {"maxp/Struct", "maxComponentElements", 11},
        {"maxp/Struct", "maxComponentDepth", 12},
    };
    for (const Field &f : fields) {
        // Without a source there is no new value, and the field keeps the one it has.
        if (sources[f.row] < 0)
            continue;
        // Gives a path such as "head/Struct/xMin". Looking it up first keeps the loop from setting
        // a value in a table the font lacks.
        const QByteArray path = QByteArray(f.node) + '/' + f.name;
        if (font->findNode(path.constData()))
            font->setIntValue(path.constData(), values[f.row], true);
    }
    return QString();
}

// Only ever raises the value: 64 in the target and 256 in the source gives 256, while 512 in the
// target stays. If either side lacks the field, nothing is changed.
void raiseMaxpValue(const QZOVffXNode &targetMaxp, const QZOVffXNode &sourceMaxp, const char *field)
{
    bool haveSource = false, haveTarget = false;
    const int from = sourceMaxp.childIntValue(field, &haveSource);
    if (!haveSource)
        return;
    const int to = targetMaxp.childIntValue(field, &haveTarget);
    if (haveTarget && to < from)
        const_cast<QZOVffXNode &>(targetMaxp).setChildIntValue(field, from, true);
}
