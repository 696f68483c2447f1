// Comments on the elements of the tables outside the layout tables.
#include "cffnames.h"
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffcmapnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffotfnodedict.h"
#include "qzovffotfnodedicttables.h"
#include "qzovffuglnode.h"
#include "qzovffxnode.h"


namespace {

// The name at a code of a predefined encoding (0 Standard, 1 Expert).
QString encodedName(uint32_t encoding, uint32_t code)
{
    // SID 0 is .notdef in the CFF standard strings, so an unencoded code skips the string lookup.
    // A code without a name comes back as the text .notdef, which lets two encodings be compared
    // by plain string equality.
    const int32_t sid = CffPredefinedEncodingSid(encoding, code);
    const char *name = sid ? CffStandardString(uint32_t(sid)) : nullptr;
    return name ? QString::fromLatin1(name) : QStringLiteral(".notdef");
}

// A null node reads as 0, so the comment cases can pass on a list that may be missing.
int intField(QZOVffNode *node, const char *name)
{
    return node ? node->intValue(name) : 0;
}

// Guards the cases that read fields of the current item. A null list and a list without a current
// item both count as no, and the text then stays as it was.
bool hasCurrent(const QZOVffList *list)
{
    return list && list->hasCurrentItem();
}

QString platformText(int platform)
{
    switch (platform) {
    case 0:
        return QZOVffOTFNodeDict::tr("Unicode");
    case 1:
        return QZOVffOTFNodeDict::tr("Macintosh");
    case 2:
        return QZOVffOTFNodeDict::tr("ISO");
    case 3:
        return QZOVffOTFNodeDict::tr("Microsoft");
    case 4:
        return QZOVffOTFNodeDict::tr("Custom");
    default:
        return QZOVffOTFNodeDict::tr("unknown platform");
    }
}

// An encoding ID has a meaning only within its platform: 1 is Japanese for platform 1 but Unicode
// BMP only for platform 3. Each upper bound in the conditions (6, 33, 7) is the length of its
// array, so a name added to an array needs its bound raised too. Microsoft ID 10 lies beyond its
// array and is matched alone.
QString encodingText(int platform, int encoding)
{
    static const char *const unicode[] = {"1.0 semantics",
                                          "1.1 semantics",
                                          "ISO 10646:1993 semantics",
                                          "2.0+ semantics, BMP only",
                                          "2.0+ semantics, full repertoire",
                                          "Variation Sequences"};
    static const char *const macintosh[] = {
        "Roman",    "Japanese", "Chinese (Traditional)", "Korean",     "Arabic",   "Hebrew",    "Greek",
        "Russian",  "RSymbol",  "Devanagari",            "Gurmukhi",   "Gujarati", "Oriya",     "Bengali",
        "Tamil",    "Telugu",   "Kannada",               "Malayalam",  "Sinhalese", "Burmese",  "Khmer",
        "Thai",     "Laotian",  "Georgian",              "Armenian",   "Chinese (Simplified)",  "Tibetan",
        "Mongolian", "Geez",    "Slavic",                "Vietnamese", "Sindhi",   "Uninterpreted"};
    static const char *const microsoft[] = {"Symbol", "Unicode BMP only", "ShiftJIS", "PRC",
                                            "Big5",   "Wansung",          "Johab"};
    const char *source = nullptr;
    if (platform == 0 && encoding >= 0 && encoding < 6)
        source = unicode[encoding];
    else if (platform == 1 && encoding >= 0 && encoding < 33)
        source = macintosh[encoding];
    else if (platform == 3 && encoding >= 0 && encoding < 7)
        source = microsoft[encoding];
    else if (platform == 3 && encoding == 10)
        source = "Unicode full repertoire";
    // The words are looked up in the catalogue at run time by their exact spelling, so editing an
    // array entry also changes its translation key. A null source means that no platform and ID
    // pair matched.
    return QZOVffOTFNodeDict::tr(source ? source : "unknown encoding");
}

// A variation sequence whose glyph is the one the Unicode subtable maps its
// code to; every missing piece counts as not found.
bool isDefaultVariation(QZOVffNode *node)
{
    // Each cast depends on the one before, so a node of another type makes all later pointers null
    // and falls out at the combined test below.
    auto *codes = qobject_cast<QZOVffCmapCodeList *>(node);
    auto *subtables = codes ? qobject_cast<QZOVffCmapSubList *>(node->parentNode()) : nullptr;
    const CmapSubtable *subtable = codes ? codes->record() : nullptr;
    const CmapTable *table = subtables ? subtables->record() : nullptr;
    // The index stays signed with -1 for no current item. It is tested for being negative before
    // it is compared as unsigned with the mapping count.
    const int n = codes && codes->hasCurrentItem() ? codes->currentIndex() : -1;
    if (!subtable || !table || !table->subtables || n < 0 || uint32_t(n) >= subtable->mappings.count ||
        !subtable->mappings.entries)
        return false;
    // The subtable's position comes from pointer subtraction, which is meaningful only when the
    // record lies in this table's own array. The range test that follows rejects a position
    // outside it.
    const ptrdiff_t at = subtable - table->subtables;
    if (at < 0 || at >= table->numTables)
        return false;
    const int unicode = SfntCmapFindUvsBase(table, int(at));
    if (unicode < 0)
        return false;
    const CmapMapping &entry = subtable->mappings.entries[n];
    const CmapMappingList &codesOfUnicode = table->subtables[unicode].mappings;
    // Code and glyph must both agree: if the sequence gives code 0x4E00 glyph 500, it is a default
    // one only when the Unicode subtable also maps 0x4E00 to 500.
    return ttcmapUvsFindCodeGid(entry.code, entry.glyph, codesOfUnicode.count, codesOfUnicode.entries) >= 0;
}

} // namespace

void QZOVffOTFNodeDict::appendLanguageName(QString &text, int32_t platformId, int32_t languageId)
{
    // Only platforms 1 and 3 have language tables. For the others the table pointer is null and
    // every ID reads as unknown language.
    const QHash<int32_t, QString *> *table =
        platformId == 1 ? &macLanguageTexts : platformId == 3 ? &windowsLanguageTexts : nullptr;
    if (const QString *name = table ? table->value(languageId) : nullptr)
        text += *name;
    else
        text += tr("unknown language");
}

void QZOVffOTFNodeDict::appendNameIdText(QString &text, int32_t nameId)
{
    // The table is asked first, so a known ID from 1 to 255 gets its own text and only the gaps
    // read Reserved. An ID of 0 or below that has no entry ends up as invalid.
    if (const QString *name = nameIdTexts.value(nameId))
        text += *name;
    else if (nameId >= 1 && nameId <= 255)
        text += QLatin1String("Reserved");
    else if (nameId >= 256)
        text += tr("font-specific name");
    else
        text += tr("invalid name ID");
}

// Refines steps 19 and 20 from the path's shape alone, without a node. Detail 1 stands for a
// record of the outer list, 2 for a record of the list nested in it and 0 for anything else, so
// appendFontWideComment can branch on a number instead of matching patterns again.
void planFontWideComment(CommentPlan &plan, const QString &shape)
{
    // The records below the colour tables' lists.
    static const PathPattern colourLists[] = {
        PathPattern("COLR/BaseGlyphRecords#([0-9]+)$"),
        PathPattern("COLR/BaseGlyphRecords#([0-9]+)/layers#([0-9]+)$"),
        PathPattern("CPAL/Struct/palettes#([0-9]+)$"),
        PathPattern("CPAL/Struct/palettes#([0-9]+)/colorRecords#([0-9]+)$"),
    };
    if (plan.step == 19 || plan.step == 20) {
        // The patterns are used in pairs, outer record first: indexes 0 and 1 serve step 19, 2 and
        // 3 serve step 20. Reordering the array would swap the details.
        const PathPattern *pair = &colourLists[plan.step == 19 ? 0 : 2];
        plan.detail = int8_t(pair[0].matches(shape) ? 1 : pair[1].matches(shape) ? 2 : 0);
    }
}

// Picks the comment by plan.step. Some cases append to the text while others assign to it, so
// whatever the caller already put there may be replaced. The list may be null, but the node must
// not be, since several cases use it unchecked. A step without a case leaves the text alone.
void QZOVffOTFNodeDict::appendFontWideComment(QString &text, const CommentPlan &plan, QZOVffNode *node,
                                              QZOVffList *list)
{
    switch (plan.step) {
    case 1:
        appendGlyphName(text, node, list ? list->currentIndex() : -1, QZOVffOTF::hasPostScriptNames(node));
        break;
    case 2:
        appendChildGlyphName(text, node, "GID");
        // The default or non-default note is added only for entries that have a varSelector field,
        // that is, variation sequences.
        if (node->findNode("varSelector"))
            text += isDefaultVariation(node) ? tr(", default") : tr(", non-default");
        break;
    case 5:
    case 6:
        appendChildGlyphName(text, node, "GID");
        break;
    case 3:
        appendChildGlyphName(text, node, "glyphindex");
        break;
    case 4:
        appendChildGlyphName(text, node, "left");
        text += QLatin1Char(' ');
        appendChildGlyphName(text, node, "right");
        break;
    case 8:
        // The mask reads the index as an unsigned 16-bit value, so -1 becomes 65535 and counts as
        // font specific. The 258 standard Macintosh names have indexes 0 to 257.
        if (hasCurrent(list))
            text = (intField(list, "glyphNameIndex") & 0xFFFF) <= 257 ? tr("Macintosh standard name")
                                                                      : tr("Font specific name");
        break;
    case 9:
        if (hasCurrent(list)) {
            QString tag = list->valueText("tag");
            // The tag text is reduced to the form used as a description path: a quoted 'OS/2'
            // becomes OS2. A slash left in would read as a path separator.
            tag.remove(QLatin1Char('\'')).remove(QLatin1Char('/'));
            text = nodeDescription(tag);
        }
        break;
    case 10:
        if (hasCurrent(list)) {
            // Every piece ends in a comma and a space because the ppem limit always follows.
            // Behaviour 3 with a limit of 20 gives "gridfit, grayscale, ppem<=20".
            const int behaviour = intField(list, "rangeGaspBehaviour");
            if (behaviour == 0)
                text += tr("no gridfit, no grayscale, no smoothing, ");
            static const char *const bits[] = {"gridfit, ", "grayscale, ", "symmetric gridfit, ",
                                               "symmetric smoothing, "};
            for (int i = 0; i < 4; ++i)
                if (behaviour & (1 << i))
                    text += tr(bits[i]);
            if (behaviour & ~0xF)
                text += tr("unknown behaviour, ");
            text += tr("ppem<=%1").arg(intField(list, "rangeMaxPPEM"));
        }
        break;
    case 11:
        if (hasCurrent(list)) {
            const int platform = intField(list, "platformID");
            text = platformText(platform) + QLatin1String("; ") + encodingText(platform, intField(list, "encodingID"));
            bool named = false;
            // The flag tells whether the record has a name ID at all. Records without one stop
            // after platform and encoding.
            const int nameId = list->intValue("nameID", &named);
            if (named) {
                text += QLatin1String("; ");
                appendLanguageName(text, platform, intField(list, "languageID"));
                text += QLatin1String("; ");
                appendNameIdText(text, nameId);
            }
        }
        break;
    case 12:
        if (hasCurrent(list))
            text = (intField(list, "flags") & 1) ? tr("on curve") : tr("off curve");
        break;
    case 13:
        if (auto *instructions = qobject_cast<QZOVffInstructionList *>(node))
            text = instructions->mnemonicText();
        break;
    case 14:
        if (list && list->currentIndex() != -1) {
            // The row number is the character code. The test for both encodings must come first,
            // or a name they share, such as space at code 32, would be reported as Standard only.
            // Codes above 255 that match neither get no text.
            const uint32_t code = uint32_t(list->currentIndex());
            const QString standard = encodedName(0, code);
            const QString expert = encodedName(1, code);
            const QString name = list->valueText("id");
            if (name == standard && name == expert)
                text = tr("Standard or Expert Encoding.");
            else if (name == standard)
                text = tr("Standard Encoding.");
            else if (name == expert)
                text = tr("Expert Encoding.");
            else if (code <= 255)
                text = tr("custom-encoding; std=%1, exp=%2.").arg(standard, expert);
        }
        break;
    case 15:
        text = tr("control value");
        break;
    case 16:
        text = tr("bitmap data");
        break;
    case 17: {
        QZOVffXNode strikes;
        strikes.setPath(node, (node->nodePath() + "/strike").constData());
        const int n = strikes.itemCount();
        // The last item is read only when there is one. The range shows the GIDs of the first and
        // last items, without searching for the smallest and largest.
        if (n > 0) {
            const int last = strikes.itemIntValue(n - 1, "GID");
            text = tr("GID %1 - %2").arg(strikes.itemIntValue(0, "GID")).arg(last);
        } else {
            text = tr("empty strike");
        }
        break;
    }
    case 19: {
        if (!hasCurrent(list))
            break;
        if (plan.detail == 1) {
            appendChildGlyphName(text, node, "GID");
            if (auto *layers = qobject_cast<QZOVffList *>(list->findNode("layers"))) {
                text += QLatin1String(" : ");
                appendGlyphNameList(text, layers, "GID", 64);
            }
        } else if (plan.detail == 2) {
            appendChildGlyphName(text, node, "GID");
            bool ok = false;
            const int palette = list->intValue("paletteIndex", &ok);
            QZOVffOTFMainNode *font = ok ? QZOVffOTF::fontNodeOf(node, 0) : nullptr;
            // Colours are taken from palette 0 of the same font, so index 3 reads
            // palettes#0/colorRecords#3. An index without a record there, as is usual for the
            // foreground marker 0xFFFF, leaves just the glyph name.
            const QByteArray colour = "CPAL/Struct/palettes#0/colorRecords#" + QByteArray::number(uint32_t(palette));
            if (QZOVffNode *record = font ? font->findNode(colour) : nullptr)
                text += QStringLiteral(", r=%1 g=%2 b=%3 a=%4")
                            .arg(record->intValue("red"))
                            .arg(record->intValue("green"))
                            .arg(record->intValue("blue"))
                            .arg(record->intValue("alpha"));
        }
        break;
    }
    case 20: {
        if (!hasCurrent(list))
            break;
        // An outer record is described by its number of colours, a nested one by the fixed text
        // below.
        if (plan.detail == 1) {
            if (auto *records = qobject_cast<QZOVffList *>(list->findNode("colorRecords")))
                text = tr("array of %1 colors").arg(records->count());
        } else if (plan.detail == 2) {
            text = tr("RGBA color values");
        }
        break;
    }
    default:
        break;
    }
}
