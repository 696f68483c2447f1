/*
 * Derives the texts shown for the nodes of a font tree from their paths, names, classes and
 * values. The constructor fills the text tables; after that nodeLabel() falls back on valueText(),
 * and that on the plain description of the path. Comments take another way: the path is reduced to
 * a shape, the shape leads to a remembered plan, and the plan's step decides which of two
 * functions writes the text. Glyph names in comments pass through fontOf(), which remembers the
 * last font. Listing glyph names moves the current item of the list, so callers cannot rely on it
 * afterwards.
 */
#include "qzovffotfnodedict.h"
#include "qzovffotfnodedicttables.h"

#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffotftabnode.h"
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffvalue.h"
#include "qzovnodetypes.h"
#include "uglrepository.h"
#include "qzovvalidator.h"
#include "sfntnum.h"

#include <QRegularExpression>
#include <QtGlobal>
#include <array>

namespace {

template <class Key>
void deleteTexts(QHash<Key, QString *> &table)
{
    // The tables own their texts through plain pointers, and qDeleteAll() leaves those pointers in
    // place, so the table is cleared at once.
    qDeleteAll(table);
    table.clear();
}

int intOf(QZOVffNode *node)
{
    // The cast is valid only after the check; nodes that hold no integer count as 0.
    return isIntValueNode(node) ? static_cast<QZOVffValue *>(node)->intValue() : 0;
}

bool isLastItem(const QZOVffList *list)
{
    // The count is made signed before 1 is taken off, so an empty list gives -1 and not a huge
    // number.
    return list->hasCurrentItem() && list->currentIndex() == qsizetype(list->count()) - 1;
}

bool isAsciiText(const char *text)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast. An empty text counts as ASCII.
    for (const char *p = text; *p; ++p)
        if (uchar(*p) >= 0x80)
            return false;
    return true;
}

// Twips as points: plain decimal, at most six significant digits.
QString pointText(int twips)
{
    // 245 twips give 12.25. The largest 16-bit value, 65535, gives 3276.75, which just fits the
    // six digits.
    return QString::number(double(twips) / 20.0, 'g', 6);
}

// The glyph repository of a CFF font tells which predefined charsets and
// encodings its glyph names match.
int predefinedCharsetKind(QZOVffOTFMainNode *font)
{
    UGLRepository *r = QZOVffOTF::glyphRepositoryOf(font);
    // Without a repository the kind is 0, which charsetSuffix() words as a custom charset.
    return r ? uglGetPredefCharset(r) : 0;
}

int predefinedEncodingKind(QZOVffOTFMainNode *font)
{
    return uglGetPredefEncoding(QZOVffOTF::glyphRepositoryOf(font));
}

// The kind is a sum of bits: 1 for ISOAdobe, 2 for Expert and 4 for Expert Subset. A value of 5
// therefore means that both ISOAdobe and Expert Subset match; 0 or anything above 7 reads as
// custom.
QString charsetSuffix(int kind)
{
    switch (kind) {
    case 1:
        return QZOVffOTFNodeDict::tr(", ISOAdobe charset");
    case 2:
        return QZOVffOTFNodeDict::tr(", Expert charset");
    case 3:
        return QZOVffOTFNodeDict::tr(", ISOAdobe or Expert charset");
    case 4:
        return QZOVffOTFNodeDict::tr(", Expert Subset charset");
    case 5:
        return QZOVffOTFNodeDict::tr(", ISOAdobe or Expert Subset charset");
    case 6:
        return QZOVffOTFNodeDict::tr(", Expert or Expert Subset charset");
    case 7:
        return QZOVffOTFNodeDict::tr(", ISOAdobe or Expert or Expert Subset charset");
    default:
        return QZOVffOTFNodeDict::tr(", custom-charset");
    }
}

QString encodingSuffix(int kind)
{
    switch (kind) {
    case 1:
        return QZOVffOTFNodeDict::tr(", Standard Encoding");
    case 2:
        return QZOVffOTFNodeDict::tr(", Expert Encoding");
    default:
        return QZOVffOTFNodeDict::tr(", custom-encoding");
    }
}

// The comment cases in the order they are tried: a pattern searched in the
// node's full path, or a text that the path contains.
struct CommentCase {
    const char *pattern;
    const char *contains;
};

// A row's position plus 1 is its step number, and the steps 7 (GDEF), 18 (BASE) and 21 (GPOS and
// GSUB) are written as numbers in commentPlan() and nodeComment(). Adding or moving a row means
// adjusting both. Narrow patterns must stay above wider ones that would also match, as the first
// hit wins.
constexpr CommentCase kCommentCases[] = {
    {"(glyf|hmtx|loca|vmtx|CFF )/(List|GlyphInfo)#([0-9]+)$", nullptr},
    {"cmap/List#([0-9]+)/GlyphMapping#([0-9]+)$", nullptr},
    {"glyf/List#([0-9]+)/glyphData/Components#([0-9]+)$", nullptr},
    {"kern/List#([0-9]+)/KerningPairs#([0-9]+)$", nullptr},
    {"VORG/vertOriginYMetrics#([0-9]+)$", nullptr},
    {"(EBLC|bloc)/bitmapSizeTable#([0-9]+)/strike#([0-9]+)$", nullptr},
    {nullptr, "GDEF/"},
    {"post/List[#0-9]*$", nullptr},
    {"TDEntry[#0-9]*$", nullptr},
    {"gasp/List[#0-9]*$", nullptr},
    {"(cmap|name)/List[#0-9]*$", nullptr},
    {"glyf/List#[0-9]+/glyphData/Points[#0-9]*$", nullptr},
    {"Instructions[#0-9]*$", nullptr},
    {"CFF /Encoding[#0-9]*$", nullptr},
    {"cvt /List#([0-9]+)$", nullptr},
    {"(EBDT|bdat)/Data#([0-9]+)$", nullptr},
    {"(EBLC|bloc)/bitmapSizeTable#([0-9]+)$", nullptr},
    {nullptr, "BASE/"},
    {nullptr, "COLR/"},
    {nullptr, "CPAL/"},
    {"GPOS|GSUB", nullptr},
};
constexpr int kCommentCaseCount = int(sizeof kCommentCases / sizeof kCommentCases[0]);

// Compiled once: comments are asked for every visible row.
const std::vector<PathPattern> &commentPatterns()
{
    static const std::vector<PathPattern> patterns = [] {
        std::vector<PathPattern> out;
        out.reserve(kCommentCaseCount);
        // Rows that search for a text get an empty pattern, which is not tried but keeps both
        // lists at the same indices.
        for (int i = 0; i < kCommentCaseCount; ++i)
            out.emplace_back(kCommentCases[i].pattern ? kCommentCases[i].pattern : "");
        return out;
    }();
    return patterns;
}

// Returns the number of the first case that fits, counted from 1; 0 means that no comment exists
// for such a path.
int stepOfShape(const QString &shape)
{
    const auto &patterns = commentPatterns();
    for (int i = 0; i < kCommentCaseCount; ++i) {
        if (kCommentCases[i].contains ? shape.contains(QLatin1String(kCommentCases[i].contains))
                                      : patterns[size_t(i)].matches(shape))
            return i + 1;
    }
    return 0;
}

// One lookup per comment: a copy of the plan, since a comment may ask for
// the comment of another node, which may add to the memo.
CommentPlan commentPlan(const QByteArray &path)
{
    // Memo and buffer are shared by all calls without a lock, so comments must be asked for from
    // one thread.
    static QHash<QByteArray, CommentPlan> plans;
    static QByteArray shape;
    pathShape(path, shape);
    const auto it = plans.constFind(shape);
    if (it != plans.constEnd())
        return it.value();
    const QString shapeText = QString::fromLatin1(shape);
    CommentPlan plan;
    plan.step = int8_t(stepOfShape(shapeText));
    // These steps must be the same ones that nodeComment() sends to appendLayoutComment(), since
    // each of the two writers reads what its own planner prepared. A plan with step 0 is
    // remembered too, which spares the pattern search for paths without a comment.
    if (plan.step == 7 || plan.step == 18 || plan.step == 21)
        planLayoutComment(plan, shapeText);
    else if (plan.step != 0)
        planFontWideComment(plan, shapeText);
    // Shapes follow the tree's structure; the bound only guards memory.
    if (plans.size() > 65536)
        plans.clear();
    plans.insert(shape, plan);
    return plan;
}

} // namespace

QZOVffOTFNodeDict::QZOVffOTFNodeDict(QObject *parent)
    : QZOVffNodeDictionary(parent), noComment(noCommentText())
{
    fillBaselineTagTexts();
    fillDescriptionTexts();
    fillFeatureTagTexts();
    fillLanguageSystemTagTexts();
    fillScriptTagTexts();
    fillLookupTypeTexts();
    fillMacLanguageTexts();
    fillWindowsLanguageTexts();
    fillNameIdTexts();
}

QZOVffOTFNodeDict::~QZOVffOTFNodeDict()
{
    // The hashes do not free the texts they point to, so each table filled in the constructor
    // needs its line here.
    deleteTexts(baselineTagTexts);
    deleteTexts(descriptionTexts);
    deleteTexts(featureTagTexts);
    deleteTexts(languageSystemTagTexts);
    deleteTexts(scriptTagTexts);
    deleteTexts(lookupTypeTexts);
    deleteTexts(macLanguageTexts);
    deleteTexts(windowsLanguageTexts);
    deleteTexts(nameIdTexts);
}

QString QZOVffOTFNodeDict::nodeDescription(const QString &path)
{
    // One key for every font of every file: no font prefix, no list index.
    static const QRegularExpression prefixOrIndex(QStringLiteral("^/*OTF/|^/*TTC/OTF[0-9]+/|#[0-9]+"));
    static const QRegularExpression collectionFont(QStringLiteral("^/TTC/OTF([0-9]+)"));
    // "/TTC/OTF3/glyf/List#12" becomes "glyf/List", the same key as in a single font. The font
    // node itself, "/TTC/OTF3", has no slash after its number and escapes the first pattern; the
    // second turns it into "/TTC/OTF".
    QString key = path;
    key.replace(prefixOrIndex, QString());
    key.replace(collectionFont, QStringLiteral("/TTC/OTF"));
    if (const QString *text = descriptionTexts.value(key))
        return *text;
    // Once per path: the entry added here answers the next lookup.
    const QString line =
        QLatin1String("MISSING_DESCRIPTION_ENTRY {") + QString::fromLatin1(key.toLatin1()) + QLatin1Char('}');
    qWarning("%s", qUtf8Printable(line));
    putDictText(descriptionTexts, key, key);
    return key;
}

QString QZOVffOTFNodeDict::pathDescription(QZOVffNode *node)
{
    // The qualified call bypasses virtual dispatch. A plain valueText(node) would run this class's
    // own version, which calls back here without end.
    return QZOVffNodeDictionary::valueText(node);
}

void QZOVffOTFNodeDict::macStyleText(QString &text, uint32_t flags)
{
    static const char *const bits[] = {"Bold ",   "Italic ",    "Underline ", "Outline ",
                                       "Shadow ", "Condensed ", "Extended "};
    QString work;
    // "Regular" stands for the seven known bits all being 0, whatever the higher ones hold: 0x21
    // gives "Bold Condensed", 0x80 gives "Regular (reserved not 0)".
    if (!(flags & 0x7F))
        work += QLatin1String("Regular ");
    for (int i = 0; i < 7; ++i)
        if (flags & (1u << i))
            work += QLatin1String(bits[i]);
    if (flags >= 0x80)
        work += QLatin1String("(reserved not 0)");
    text += work.trimmed();
}

void QZOVffOTFNodeDict::fsSelectionText(QString &text, uint32_t flags)
{
    static const char *const bits[] = {"ITALIC ",   "UNDERSCORE ", "NEGATIVE ",         "OUTLINED ", "STRIKEOUT ",
                                       "BOLD ",     "REGULAR ",    "USE_TYPO_METRICS ", "WWS ",      "OBLIQUE "};
    QString work;
    // Works like macStyleText() with ten known bits: 0xA0 gives "BOLD USE_TYPO_METRICS", and 0x400
    // gives "not assigned (undefined not 0)".
    if (!(flags & 0x3FF))
        work += tr("not assigned ");
    for (int i = 0; i < 10; ++i)
        if (flags & (1u << i))
            work += QLatin1String(bits[i]);
    if (flags >= 0x400)
        work += QLatin1String("(undefined not 0)");
    text += work.trimmed();
}

// Rounds to the nearest hundred and keeps the result within 100 to 900, so that the index into the
// nine names stays between 0 and 8. A weight of 350 gives "invalid, maybe 400 = Normal (Regular)",
// 349 leads to 300, 0 to 100 and 1200 to 900.
void QZOVffOTFNodeDict::weightClassText(QString &text, int32_t weight)
{
    static const char *const names[] = {"Thin",   "Extra-light (Ultra-light)", "Light",
                                        "Normal (Regular)", "Medium", "Semi-bold (Demi-bold)",
                                        "Bold",   "Extra-bold (Ultra-bold)",   "Black (Heavy)"};
    // 64 bits: a weight near the integer limit must not overflow the rounding.
    int64_t r = (int64_t(weight) + 50) / 100 * 100;
    if (r < 1)
        r = 100;
    else if (r > 900)
        r = 900;
    if (weight != r)
        text += tr("invalid, maybe %1 = ").arg(r);
    text += QLatin1String(names[r / 100 - 1]);
}

int QZOVffOTFNodeDict::lookupTypeAbove(QZOVffNode *node)
{
    // Coverage, its subtable's record, the subtable list, then the lookup list
    // whose current item holds the subtable.
    QZOVffNode *n = node;
    for (int i = 0; i < 3 && n; ++i)
        n = n->parentNode();
    auto *lookups = qobject_cast<QZOVffList *>(n);
    // The answer is right only while the lookup list's current item is the one above the node. 0
    // equals none of the types valueText() asks for, so its usual description remains.
    return lookups && lookups->hasCurrentItem() ? lookups->intValue("LookupType") : 0;
}

QString QZOVffOTFNodeDict::cffSuffix(QZOVffNode *node)
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(node, 0);
    if (!font)
        return QString();
    const uint32_t flags = font->outlineFlags();
    // The value 2 must be set and 4 must not: flags of 3 pass, flags of 6 get no suffix.
    if (!(flags & 2) || (flags & 4))
        return QString();
    const QByteArray name = node->name();
    if (name == "GlyphInfo")
        return charsetSuffix(predefinedCharsetKind(font));
    if (name == "Encoding")
        return encodingSuffix(predefinedEncodingKind(font));
    return QString();
}

QString QZOVffOTFNodeDict::valueText(QZOVffNode *node)
{
    if (!node)
        return QZOVffNodeDictionary::valueText(node);
    // The patterns are static because building them for each value shown would be slow.
    static const QRegularExpression positionList(QStringLiteral("(Backtrack|Input|Lookahead)$"));
    static const QRegularExpression gposCoverage(
        QStringLiteral("GPOS/LookupList#[0-9]+/SubTable#[0-9]+/Positioning/Coverage(#[0-9]+)*$"));
    static const QRegularExpression gsubCoverage(
        QStringLiteral("GSUB/LookupList#[0-9]+/SubTable#[0-9]+/Substitution/Coverage(#[0-9]+)*$"));

    const QString path = QString::fromLatin1(node->nodePath());
    QString result;
    if (path.contains(QLatin1String("head/Struct/macStyle"))) {
        // The cut to 16 bits keeps a negative value from setting flags above the field's width: -1
        // becomes 0xFFFF.
        macStyleText(result, uint16_t(intOf(node)));
    } else if (path.contains(QLatin1String("OS2/Struct/fsSelection"))) {
        fsSelectionText(result, uint16_t(intOf(node)));
    } else if (path.contains(QLatin1String("OS2/Struct/usWeightClass"))) {
        weightClassText(result, uint16_t(intOf(node)));
    } else if (path.contains(QLatin1String("OS2/Struct/usLowerPointSize"))) {
        result = tr("%1 pt, lower value for multiple optical styles (1 twip = 0.05 pt).").arg(pointText(intOf(node)));
    } else if (path.contains(QLatin1String("OS2/Struct/usUpperPointSize"))) {
        result = tr("%1 pt, upper value for multiple optical styles (1 twip = 0.05 pt).").arg(pointText(intOf(node)));
    } else if (positionList.match(path).hasMatch()) {
        const auto *list = qobject_cast<QZOVffList *>(node);
        const uint32_t n = list ? list->count() : 0;
        result = pathDescription(node);
        if (n == 0)
            result += tr(" (empty)");
        else if (n == 1)
            result += tr(" (a single position)");
        else
            result += tr(" (%1 positions)").arg(n);
    }

    // This second chain may replace what the first one found. Where the lookup type fits no case
    // the result stays as it was, and an empty one takes the plain description at the end.
    if (gposCoverage.match(path).hasMatch()) {
        const int t = lookupTypeAbove(node);
        if (t == 2)
            result = tr("Indices of first glyphs that may appear in each glyph pair.");
        else if (t == 7 || t == 8)
            result = tr("Indices of first glyphs in any input sequence.");
    } else if (gsubCoverage.match(path).hasMatch()) {
        const int t = lookupTypeAbove(node);
        if (t == 5 || t == 6)
            result = tr("Indices of first glyphs in any input sequence.");
    } else if (path.contains(QLatin1String("/CFF /"))) {
        result = pathDescription(node) + cffSuffix(node);
    }

    if (result.isEmpty())
        result = pathDescription(node);
    return result;
}

QString QZOVffOTFNodeDict::nodeLabel(QZOVffNode *node)
{
    QString label = QZOVffNodeDictionary::nodeLabel(node);
    // The label of the base class survives only for a null node; every branch below sets its own.
    // Classes are tested before most names, so a table node gets its tag whatever it is called.
    if (node) {
        const QByteArray name = node->name();
        if (isFileNode(node)) {
            label = tr("Root");
        } else if (auto *table = qobject_cast<QZOVffOTFTabNode *>(node)) {
            // 'loca' has no tag of its own: it shows the repository of 'glyf'.
            // A tag that cannot show itself shows its number, as it is named.
            char tag[5];
            const bool shows = table->tag() && !tableNodeNamedByNumber(table->tag());
            const QString text =
                shows ? QString::fromLatin1(SfntTagToString(table->tag(), tag)) : QString::fromLatin1(name);
            label = tr("'%1' table").arg(text);
        } else if (node->inherits("QZOVffGlyfCompositeStruct")) {
            label = tr("%1 Components").arg(node->intValue("numberOfParts"));
        } else if (node->inherits("QZOVffGSUBLut1GIDSUBList")) {
            label = tr("GID to SUB list");
        } else if (node->inherits("QZOVffGSUBLut3GIDALTList")) {
            label = tr("GID alternate list");
        } else if (node->inherits("QZOVffGSUBLut4LigatureList")) {
            label = tr("ligature component list");
        } else if (node->inherits("QZOVffGSUBLut6Fmt3Struct")) {
            label = tr("chaining context");
        } else if (name == "OTF") {
            label = tr("OpenType Font Format");
        } else if (name == "TDHeader") {
            label = tr("Offset Table");
        } else if (name == "TDEntry") {
            label = tr("Table Directory");
        } else if (name == "Points") {
            label = tr("Point List");
        } else if (name == "Contours") {
            label = tr("Contour List");
        } else if (name == "Components") {
            label = tr("Components");
        } else if (name == "TTC") {
            // A name of "OTF" alone was handled above; here a digit must follow, and the size test
            // protects the access to the fourth character.
            label = tr("TrueType Collection Format");
        } else if (name.size() > 3 && name.startsWith("OTF") && name.at(3) >= '0' && name.at(3) <= '9') {
            label = tr("TTFont %1").arg(QZOVffOTF::fontIndexOf(node) + 1);
        } else if (name == "TTCHeader") {
            label = tr("TTC Header");
        } else if (name == "Encoding" || name == "GlyphInfo") {
            // The description alone: the charset and encoding readings stay in the value text.
            label = pathDescription(node);
        } else {
            label = valueText(node);
        }
    }
    if (label.isEmpty())
        label = QStringLiteral("???");
    return label;
}

QString QZOVffOTFNodeDict::typeName(QZOVffNode *node)
{
    if (auto *value = qobject_cast<QZOVffValue *>(node)) {
        const int type = value->valueType();
        // The range test relies on the order of the enumeration: a value type placed outside
        // VT_TEXT to VT_FLOAT would show as "void".
        if (type >= QZOVValidator::VT_TEXT && type <= QZOVValidator::VT_FLOAT)
            return QZOVValidator::typeName(type, value->valueLength());
        return QStringLiteral("void");
    }
    if (isListNode(node))
        return tr("list");
    return node ? tr("struct") : tr("void");
}

int QZOVffOTFNodeDict::commentCase(const QString &path, QRegularExpressionMatch *match)
{
    // Takes the same way from path to step as commentPlan(), but without the memo, since the
    // caller may want the captures. For these the pattern runs a second time, on the real path.
    // Cases that search for a text, and patterns without captures, leave the match untouched.
    QByteArray shape;
    pathShape(path.toLatin1(), shape);
    const int which = stepOfShape(QString::fromLatin1(shape));
    // The captures hold the path's own indices.
    if (match && which > 0 && kCommentCases[which - 1].pattern && commentPatterns()[size_t(which - 1)].captures())
        commentPatterns()[size_t(which - 1)].matches(path, match);
    return which;
}

QString QZOVffOTFNodeDict::nodeComment(QZOVffNode *node)
{
    QString text;
    if (node) {
        // A copy: the comments below move items of other lists.
        const QByteArray path = node->nodePath();
        const CommentPlan plan = commentPlan(path);
        auto *list = qobject_cast<QZOVffList *>(node);
        // The steps named here have to agree with those in commentPlan(), which chose the planner
        // by them.
        switch (plan.step) {
        case 0:
            break;
        case 7:
        case 18:
        case 21:
            appendLayoutComment(text, plan, node, list, path);
            break;
        default:
            appendFontWideComment(text, plan, node, list);
            break;
        }
    }
    // A writer may add nothing, for example when a value calls for no remark; an empty text then
    // turns into the standard one.
    if (!text.isEmpty())
        return text;
    return node ? noComment : QZOVffNodeDictionary::nodeComment(node);
}

void QZOVffOTFNodeDict::appendFontGlyphName(QZOVffOTFMainNode *font, QString &text, int glyphIndex, bool note)
{
    // A plain ASCII name, as nearly all are, goes in without a text of its
    // own: comments name glyphs by the million in a walk.
    if (!note) {
        const char *name = font->glyphName(glyphIndex);
        // Names with other bytes go to glyphNameInfo() below, as QLatin1String would take each
        // such byte for a Latin-1 character. So does a glyph without a name.
        if (name && isAsciiText(name)) {
            text += QLatin1String(name);
            return;
        }
    }
    font->glyphNameInfo(text, glyphIndex, note);
}

namespace {

// Climbs from the node to the root and compares addresses; a null node has no ancestors and gives
// false.
bool isAncestorOrSelf(const QZOVffNode *ancestor, QZOVffNode *node)
{
    for (QZOVffNode *n = node; n; n = n->parentNode())
        if (n == ancestor)
            return true;
    return false;
}

} // namespace

QZOVffOTFMainNode *QZOVffOTFNodeDict::fontOf(QZOVffNode *node)
{
    // The remembered font counts only if it lies above the node, so a node of another font or file
    // leads to a new lookup. Walking a whole font thus searches for it once.
    if (lastFont && isAncestorOrSelf(lastFont, node))
        return lastFont;
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(node, 0);
    // Not the first font of a file for a node outside every font.
    if (font && isAncestorOrSelf(font, node))
        lastFont = font;
    return font;
}

void QZOVffOTFNodeDict::appendGlyphName(QString &text, QZOVffNode *node, int glyphIndex, bool note)
{
    // Without a font the index itself is shown, unsigned: 12 gives "GID12", while the -1 of an
    // unreadable field gives "GID4294967295".
    if (QZOVffOTFMainNode *font = fontOf(node))
        appendFontGlyphName(font, text, glyphIndex, note);
    else
        text += QStringLiteral("GID%1").arg(uint32_t(glyphIndex));
}

// Reads the glyph index from a field of the node; a null node or a field that cannot be read
// passes on -1.
void QZOVffOTFNodeDict::appendChildGlyphName(QString &text, QZOVffNode *node, const char *fieldName)
{
    bool ok = false;
    int glyphIndex = node ? node->intValue(fieldName, &ok) : -1;
    if (!ok)
        glyphIndex = -1;
    appendGlyphName(text, node, glyphIndex, false);
}

void QZOVffOTFNodeDict::appendGlyphNameList(QString &text, QZOVffList *list, const char *fieldName, int limit)
{
    if (!list)
        return;
    const QString more = tr("... (%1 more)");
    // The walk uses the list's own current item: none is left after a full run, and the one that
    // did not fit stays current after an early stop.
    list->selectFirstItem();
    while (list->hasCurrentItem()) {
        bool ok = false;
        int glyphIndex = list->intValue(fieldName, &ok);
        if (!ok)
            glyphIndex = -1;
        // The last name needs neither a comma nor room for the "more" note, and it is added
        // without a look at the limit, so the text may end up longer.
        if (isLastItem(list)) {
            appendGlyphName(text, list, glyphIndex, false);
        } else {
            QString piece;
            appendGlyphName(piece, list, glyphIndex, false);
            piece += QLatin1String(", ");
            // The limit covers the whole text, with whatever the caller had put there before, and
            // room for the note is kept free at each step. If 10 elements are listed and the one
            // at index 4 does not fit, the note reads "... (6 more)".
            if (text.size() + piece.size() + more.size() > limit) {
                // The count includes the element that did not fit, which stays current.
                text += more.arg(list->count() - uint32_t(list->currentIndex()));
                return;
            }
            text += piece;
        }
        list->selectNextItem();
    }
}
