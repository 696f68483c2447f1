// Comments on the elements of GDEF, BASE, GPOS and GSUB. Subtable nodes are
// recognised by path and class name alone, so the dictionary needs none of
// their classes.
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffotfnodedict.h"
#include "qzovffotfnodedicttables.h"
#include "qzovffvalue.h"
#include "qzovnodetypes.h"
#include "sfntnum.h"

#include <QRegularExpression>

namespace {

// Accepts a null list, so callers can pass the result of a failed cast or search and treat it like
// a list without a current item.
bool hasCurrent(const QZOVffList *list)
{
    return list && list->hasCurrentItem();
}

// A null node and a result that is not a list both come back as null, so callers need a single
// test before they use the children.
QZOVffList *childList(QZOVffNode *node, const char *name)
{
    return node ? qobject_cast<QZOVffList *>(node->findNode(name)) : nullptr;
}

QString tagText(int32_t tag)
{
    // Room for the four bytes of a tag and the closing null by which fromLatin1() finds the end.
    // The returned string holds its own copy, so the buffer may go out of scope.
    char buf[5];
    return QString::fromLatin1(SfntTagToString(uint32_t(tag), buf));
}

// The list of the named size that holds an item index read from the font:
// an index past its end names nothing.
bool indexInList(QZOVffNode *from, const char *listPath, int index)
{
    auto *target = from ? qobject_cast<QZOVffList *>(from->findNode(listPath, 1)) : nullptr;
    // The sign is tested before the cast to unsigned. With three items in the list, 0 to 2 pass
    // while 3 and -1 fail; a missing target fails as well.
    return target && index >= 0 && uint32_t(index) < target->count();
}

// baseCase() turns pattern number n into n + 1, so the last three values must keep the order of
// its patterns and BaseNone must stay 0.
enum BaseCase { BaseNone, BaseAxis, BaseValues, BaseMinMax };
// The values are the pattern numbers of subtableCase(), and NoSubtableCase equals the number of
// patterns, which firstMatch() returns for no match. Reordering one side alone would give paths
// the wrong text.
enum SubtableCase { Coverage, ClassDef, ClassRules, Position, Lookup, NoSubtableCase };
// The At kinds stand for the array item or component itself, the In kinds for whatever lies below
// it. The highest value is 12, which fits the int8_t that planLayoutComment() casts it to.
enum RecordKind { NoRecord, Subtable, Item, Mark, BaseAt, BaseIn, LigatureAt, ComponentAt, ComponentIn, Values,
                  Sequence, Component, Other };

// The first of the patterns the text matches; their count for none.
template <size_t N>
int firstMatch(const PathPattern (&patterns)[N], const QString &text)
{
    int first = 0;
    // The bound is tested first, so the element past the end is not touched when nothing matches.
    while (first < int(N) && !patterns[first].matches(text))
        ++first;
    return first;
}

// The result is the case label in appendGdefComment(), so pattern order and switch must change
// together. GDEF/LigCaretList#0/LigGlyph#0 fails the first four patterns, the fourth because its $
// allows nothing after the index, and gives 4. No match gives 7, which ends in the default branch.
int gdefCase(const QString &shape)
{
    // Static, so the expressions are built on the first call and reused for later comments.
    static const PathPattern patterns[] = {
        PathPattern("GlyphClassDef#[0-9]+$"),
        PathPattern("AttachList#[0-9]+$"),
        PathPattern("AttachList#[0-9]+/AttachPoint#[0-9]+$"),
        PathPattern("(MarkAttachClassDef|LigCaretList)#[0-9]+$"),
        PathPattern("LigCaretList#[0-9]+/LigGlyph#[0-9]+$"),
        PathPattern("MarkGlyphSetsDef#[0-9]+$"),
        PathPattern("MarkGlyphSetsDef#[0-9]+/MarkGlyphSet#[0-9]+$"),
    };
    return firstMatch(patterns, shape.mid(shape.indexOf(QLatin1String("GDEF/")) + 5));
}

int baseCase(const QString &shape)
{
    // The trailing [#0-9]*$ accepts the name with or without an item index. A deeper path does not
    // match, since the slash is not in the class.
    static const PathPattern patterns[] = {
        PathPattern("(HorizAxis|VertAxis)[#0-9]*$"),
        PathPattern("BaseValues[#0-9]*$"),
        PathPattern("MinMax[#0-9]*$"),
    };
    const int first = firstMatch(patterns, shape);
    // Moves the pattern number onto the enum: BaseValues is pattern 1 and value 2, while 3, the
    // result for no match, becomes BaseNone.
    return first < 3 ? first + 1 : BaseNone;
}

// /BacktrackClassDef#0 gives ClassDef and /Backtrack#0 gives Position: the # required right after
// the name keeps the short names from matching the long ones.
int subtableCase(const QString &shape)
{
    static const PathPattern patterns[] = {
        PathPattern("/(Coverage|ClassGIDList)#[0-9]+$"),
        PathPattern("/(ClassDef1|ClassDef2|BacktrackClassDef|InputClassDef|LookaheadClassDef)#([0-9]+)$"),
        PathPattern("/(ClassRules)#[0-9]+$"),
        PathPattern("/(Backtrack|Input|Lookahead)#[0-9]+$"),
        PathPattern("/Lookup#[0-9]+$"),
    };
    return firstMatch(patterns, shape);
}

// The pattern number is the case label in appendLayoutListComment(), and 12 means that none
// matched. ScriptList#0 gives 4, while ScriptList#0/LangSysList#0 gives 2, because each pattern is
// tied to the end of the path.
int listCase(const QString &shape)
{
    static const PathPattern patterns[] = {
        PathPattern("LookupList[#0-9]*$"),
        PathPattern("FeatureList[#0-9]*$"),
        PathPattern("ScriptList#[0-9]+/LangSysList[#0-9]*$"),
        PathPattern("ScriptList#[0-9]+/DefaultLangSys[#0-9]*$"),
        PathPattern("ScriptList[#0-9]*$"),
        PathPattern("ScriptList#[0-9]+/(DefaultLangSys|LangSysList)#[0-9]+/FeatureIndex[#0-9]*$"),
        PathPattern("FeatureList#[0-9]+/LookupIndex[#0-9]*$"),
        PathPattern("LookupList#[0-9]+/SubTable[#0-9]*$"),
        PathPattern("XDevTab#[0-9]+$"),
        PathPattern("YDevTab#[0-9]+$"),
        PathPattern("GIDPairValues#[0-9]+$"),
        PathPattern("ClassPairValues#[0-9]+$"),
    };
    return firstMatch(patterns, shape);
}

// Finds the Positioning or Substitution element and classifies what follows it. Positioning alone
// is a Subtable, Positioning#0 an Item, and Positioning#0/MarkArray#0 leaves /MarkArray#0, which
// becomes Mark. A shape without the element is NoRecord.
int recordKind(const QString &shape, bool gpos)
{
    static const PathPattern positioning("Positioning(#[0-9]+)?((/[^/]+)*)$");
    static const PathPattern substitution("Substitution(#[0-9]+)?((/[^/]+)*)$");
    QRegularExpressionMatch m;
    if (!(gpos ? positioning : substitution).matches(shape, &m))
        return NoRecord;
    const QString rest = m.captured(2);
    if (rest.isEmpty())
        return m.captured(1).isEmpty() ? Subtable : Item;
    if (gpos) {
        // The patterns closed by $ stand before their open forms. /BaseArray#0 is thus taken as
        // BaseAt, and what lies deeper falls through to BaseIn; in the opposite order the open
        // form would catch both.
        static const PathPattern patterns[] = {
            PathPattern("/(MarkArray|Mark1Array)#[0-9]+$"),
            PathPattern("/(BaseArray|Mark2Array)#[0-9]+$"),
            PathPattern("/(BaseArray|Mark2Array)#[0-9]+"),
            PathPattern("/LigatureArray#[0-9]+$"),
            PathPattern("/LigatureArray#[0-9]+/Component#[0-9]+$"),
            PathPattern("/LigatureArray#[0-9]+/Component#[0-9]+"),
            PathPattern("/GIDValues#[0-9]+$"),
        };
        // Entry n is the kind for pattern n above, so a new pattern needs its kind at the same
        // place and a new limit in the test below.
        const RecordKind kinds[] = {Mark, BaseAt, BaseIn, LigatureAt, ComponentAt, ComponentIn, Values};
        const int first = firstMatch(patterns, rest);
        return first < 7 ? kinds[first] : Other;
    }
    static const PathPattern sequence("/(Alternate|Sequence)[#0-9]*$");
    static const PathPattern component("/Component[#0-9]*$");
    return sequence.matches(rest) ? Sequence : component.matches(rest) ? Component : Other;
}

// The digits of the path's last item index, as the path spells them.
QLatin1String lastIndexText(const QByteArray &path)
{
    // The result is a view into the bytes of path and must not outlive them. ClassDef1#12 gives
    // 12, and a path without any # gives an empty text.
    const qsizetype at = path.lastIndexOf('#');
    return at < 0 ? QLatin1String() : QLatin1String(path.constData() + at + 1, path.size() - at - 1);
}

// The name of the path's last element, without its item index.
QLatin1String lastListName(const QByteArray &path)
{
    const qsizetype from = path.lastIndexOf('/') + 1;
    qsizetype to = path.lastIndexOf('#');
    // A # in front of the last slash belongs to an earlier element. In Input#3/GID it stands at 5
    // and the last name starts at 8, so the name runs to the end of the path. A path without #
    // takes the same way, with -1.
    if (to < from)
        to = path.size();
    return QLatin1String(path.constData() + from, to - from);
}

} // namespace

// Does the path matching for appendLayoutComment(), which then picks its text from the numbers in
// plan. The value of an item index plays no part in the patterns, so one plan fits all paths that
// differ just in their indices.
void planLayoutComment(CommentPlan &plan, const QString &shape)
{
    // The step decides what detail means: 1 is an AttachList item for step 7, BaseAxis for step 18
    // and ClassDef otherwise. Whoever reads detail has to branch on step in the same way.
    if (plan.step == 7) {
        plan.detail = int8_t(gdefCase(shape));
    } else if (plan.step == 18) {
        plan.detail = int8_t(baseCase(shape));
    } else {
        // Set before recordKind() is called, which takes it to choose between the two sets of
        // patterns.
        plan.gpos = shape.contains(QLatin1String("GPOS"));
        plan.detail = int8_t(subtableCase(shape));
        plan.list = int8_t(listCase(shape));
        plan.record = int8_t(recordKind(shape, plan.gpos));
    }
}

// The hash yields a null pointer for a tag it does not hold, and that becomes an empty string.
// Callers test for it and put in their own wording for an unknown tag. The stored strings remain
// the property of the table.
QString QZOVffOTFNodeDict::tagName(const QHash<QString, QString *> &table, int32_t tag) const
{
    const QString *name = table.value(tagText(tag));
    return name ? *name : QString();
}

// Expects a plan made by planLayoutComment() for the shape of this path, and a node that is not
// null. The list may be null, which the helpers test for.
void QZOVffOTFNodeDict::appendLayoutComment(QString &text, const CommentPlan &plan, QZOVffNode *node,
                                            QZOVffList *list, const QByteArray &path)
{
    if (plan.step == 7) {
        appendGdefComment(text, plan.detail, node, list);
    } else if (plan.step == 18) {
        appendBaseComment(text, plan.detail, list);
    } else {
        // The subtable text has to come first: several cases of the list comment assign to text
        // and so replace it, while others append to it.
        appendLayoutSubtableComment(text, plan.detail, node, list, path, plan.gpos);
        appendLayoutListComment(text, plan, node, list);
    }
}

// The branches add to text and do not clear it. An attach point and a ligature caret carry no
// glyph of their own, so the name is taken from the GID of the parent.
void QZOVffOTFNodeDict::appendGdefComment(QString &text, int which, QZOVffNode *node, QZOVffList *list)
{
    QZOVffNode *parent = node->parentNode();
    switch (which) {
    case 0: {
        appendChildGlyphName(text, node, "GID");
        static const char *const classes[] = {", not assigned to a class", ", base glyph", ", ligature glyph",
                                              ", mark glyph", ", component glyph"};
        // The value comes from the font and is checked before it indexes the five texts: 3 gives
        // ", mark glyph" and 7 gives ", unknown glyph class".
        const int value = node->intValue("ClassValue");
        text += tr(value >= 0 && value < 5 ? classes[value] : ", unknown glyph class");
        break;
    }
    case 1:
        appendChildGlyphName(text, node, "GID");
        // A glyph without a list of attachment points keeps just its name, without the colon.
        if (QZOVffList *points = childList(list, "AttachPoint")) {
            text += QLatin1String(" : ");
            appendValueTextList(text, points, "PointIndex", 64);
        }
        break;
    case 2:
        appendChildGlyphName(text, parent, "GID");
        text += tr(", GID %1, contour point index %2")
                    .arg(parent ? parent->valueText("GID") : QString(), node->valueText("PointIndex"));
        break;
    case 3:
    case 6:
        appendChildGlyphName(text, node, "GID");
        break;
    case 4: {
        appendChildGlyphName(text, parent, "GID");
        // The component number is not stored in the node; it is the position of the current item
        // in its list.
        text += tr(", component %1").arg(uint32_t(list ? list->currentIndex() : -1));
        // Formats 1 to 3 have their own wording, and another value is shown as it was read, so
        // that 7 ends in "invalid caret value format 7".
        const int format = node->intValue("CaretValueFormat");
        if (format == 1)
            text += tr(", caret coordinate, no device table");
        else if (format == 2)
            text += tr(", contour point index, no device table");
        else if (format == 3)
            text += tr(", caret coordinate and device table");
        else
            text += tr(", invalid caret value format %1").arg(format);
        break;
    }
    case 5:
        appendGlyphNameList(text, childList(list, "MarkGlyphSet"), "GID", 64);
        break;
    default:
        break;
    }
}

// Without a current item there are no tags to read, and text stays as it was. Otherwise text is
// replaced: latn with the default baseline romn reads "Latin, romn" when no catalogue translates
// the baseline tag.
void QZOVffOTFNodeDict::appendBaseComment(QString &text, int which, QZOVffList *list)
{
    if (!hasCurrent(list))
        return;
    auto baseline = [&](const char *field) {
        const QString name = tagName(baselineTagTexts, list->intValue(field));
        return name.isEmpty() ? tr("unknown baseline") : name;
    };
    if (which == BaseAxis) {
        text = tagName(scriptTagTexts, list->intValue("BaseScriptTag"));
        if (text.isEmpty())
            text = tr("unknown script");
        text += QLatin1String(", ") + baseline("DefaultBaselineTag");
    } else if (which == BaseValues) {
        text = baseline("BaselineTag");
    } else if (which == BaseMinMax) {
        // A tag of zero counts as not set and is kept apart from a tag the table does not know.
        // Zero for both language and feature reads "default min/max, no feature".
        const int32_t language = list->intValue("BaseLangSysTag");
        if (language == 0) {
            text = tr("default min/max");
        } else {
            text = tagName(languageSystemTagTexts, language);
            if (text.isEmpty())
                text = tr("unknown language");
        }
        text += QLatin1String(", ");
        const int32_t feature = list->intValue("FeatureTableTag");
        const QString name = feature ? tagName(featureTagTexts, feature) : tr("no feature");
        text += name.isEmpty() ? tr("unknown feature") : name;
    }
}

void QZOVffOTFNodeDict::appendLayoutListComment(QString &text, const CommentPlan &plan, QZOVffNode *node,
                                                QZOVffList *list)
{
    const int which = plan.list;
    const bool gpos = plan.gpos;
    // The positioning-only cases.
    if (which >= 8 && !gpos)
        return;
    // Gives the shared wording for a tag without a row, so the feature, language and script cases
    // differ just in table and field.
    auto named = [&](const QHash<QString, QString *> &table, const char *field) {
        const QString name = tagName(table, list->intValue(field));
        return name.isEmpty() ? tr("unknown (not registered)") : name;
    };
    switch (which) {
    case 0:
        if (hasCurrent(list)) {
            const int type = list->intValue("LookupType");
            // The number alone is ambiguous, as GPOS and GSUB count their types separately. Type 4
            // in GPOS builds GPOSLut4 and finds "mark to base attachment"; type 12 has no row and
            // is reported with its number.
            const QString *name = lookupTypeTexts.value(QLatin1String(gpos ? "GPOSLut" : "GSUBLut") + QString::number(type));
            text = name ? *name
                        : (gpos ? tr("unknown positioning lookup type %1") : tr("unknown substitution lookup type %1"))
                              .arg(type);
        }
        break;
    case 1:
        if (hasCurrent(list))
            text = named(featureTagTexts, "FeatureTag");
        break;
    case 2:
        if (hasCurrent(list))
            text = named(languageSystemTagTexts, "LangSysTag");
        break;
    case 3:
        text = tr("default language");
        break;
    case 4:
        if (hasCurrent(list))
            text = named(scriptTagTexts, "ScriptTag");
        break;
    case 5:
        if (hasCurrent(list)) {
            const int index = list->intValue("Index");
            // Stays null unless the index lies within the feature list, so the search below is not
            // made for an item past its end.
            QZOVffNode *tag = nullptr;
            // Three steps up lead from the index list past the language system and the script to
            // the level that also holds FeatureList.
            if (indexInList(list, "../../../FeatureList", index))
                tag = list->findNode(("../../../FeatureList#" + QByteArray::number(uint32_t(index)) + "/FeatureTag").constData());
            if (isIntValueNode(tag)) {
                text = tr("'%1', ").arg(tagText(static_cast<QZOVffValue *>(tag)->intValue()));
                // Adds the comment of the node that holds the tag, so the feature is described in
                // the same words there and here.
                text += nodeComment(tag->parentNode());
            } else {
                text = tr("invalid feature index");
            }
        }
        break;
    case 6:
        // An index list without a current item points at no lookup at all.
        if (!hasCurrent(list)) {
            text = tr("no lookup index selected");
        } else {
            const int index = list->intValue("Index");
            QZOVffNode *type = nullptr;
            // Two steps up are enough here, since the index list lies directly below a FeatureList
            // item.
            if (indexInList(list, "../../LookupList", index))
                type = list->findNode(("../../LookupList#" + QByteArray::number(uint32_t(index)) + "/LookupType").constData());
            if (isIntValueNode(type)) {
                text = tr("lookup type %1, ").arg(static_cast<QZOVffValue *>(type)->intValue());
                text += nodeComment(type->parentNode());
            } else {
                text = tr("invalid lookup index");
            }
        }
        break;
    case 7:
        if (!hasCurrent(list)) {
            text = tr("no subtable selected");
        } else {
            // The lookup type is a field of the enclosing lookup, one level up, while the format
            // belongs to the subtable itself.
            const int type = list->intValue("../LookupType");
            text = tr("lookup type %1, ").arg(type);
            const int format = list->intValue(gpos ? "PosFormat" : "SubstFormat");
            // Type 2 with format 1 in GPOS builds GPOSLut2Fmt1, and the text becomes "lookup type
            // 2, pair adjustment, glyph index based". The number is written before the search, so
            // it also stands in front of an unknown format.
            const QString key = QStringLiteral("%1Lut%2Fmt%3").arg(QLatin1String(gpos ? "GPOS" : "GSUB")).arg(type).arg(format);
            if (const QString *name = lookupTypeTexts.value(key))
                text += *name;
            else
                text += gpos ? tr("unknown positioning format") : tr("unknown substitution format");
        }
        break;
    case 8:
        text = tr("x-correction value for %1 ppem").arg(node->intValue("Size"));
        break;
    case 9:
        text = tr("y-correction value for %1 ppem").arg(node->intValue("Size"));
        break;
    case 10:
        appendChildGlyphName(text, node, "GID1");
        text += QLatin1String(" - ");
        appendChildGlyphName(text, node, "GID2");
        text += QLatin1String(" adjustment");
        break;
    case 11:
        text = tr("class %1 - class %2 adjustment").arg(node->intValue("Class1")).arg(node->intValue("Class2"));
        break;
    // For GPOS, a path outside the list patterns carries 12 and is described by its record kind. A
    // device table below an anchor matches a list pattern too, and that one wins over the record.
    default:
        appendLayoutRecordComment(text, plan.record, node, list, gpos);
        break;
    }
}

// The deeper the node, the further up its glyph lies: array items have their own GID, anchors
// below a base take it from the parent, and anchors below a ligature component from the
// grandparent.
void QZOVffOTFNodeDict::appendLayoutRecordComment(QString &text, int kind, QZOVffNode *node, QZOVffList *list,
                                                  bool gpos)
{
    QZOVffNode *parent = node->parentNode();
    switch (kind) {
    case Item:
        if (gpos) {
            // The class is tested by name, which keeps its header out of this file. Items of other
            // GPOS classes get no text from this branch.
            if (!node->inherits("QZOVffGPOSLut3List"))
                break;
            appendChildGlyphName(text, node, "GID");
            // Each anchor is optional and tested by itself. A glyph with just an exit anchor at
            // 300, 0 gets ", exit x=300 y=0" after its name.
            if (QZOVffNode *entry = node->findNode("EntryAnchor"))
                text += tr(", entry x=%1 y=%2").arg(entry->intValue("XCoord")).arg(entry->intValue("YCoord"));
            if (QZOVffNode *exit = node->findNode("ExitAnchor"))
                text += tr(", exit x=%1 y=%2").arg(exit->intValue("XCoord")).arg(exit->intValue("YCoord"));
        } else if (node->inherits("QZOVffGSUBLut1GIDSUBList")) {
            QString from;
            QString to;
            appendChildGlyphName(from, node, "GID");
            appendChildGlyphName(to, node, "SUB");
            text = tr("replace '%1' with '%2'").arg(from, to);
        } else if (node->inherits("QZOVffGSUBLut2GIDMULList") || node->inherits("QZOVffGSUBLut3GIDALTList")) {
            appendChildGlyphName(text, node, "GID");
            text += QLatin1String(" -> ");
            const char *child = node->inherits("QZOVffGSUBLut2GIDMULList") ? "Sequence" : "Alternate";
            appendGlyphNameList(text, childList(list, child), "GID", 64);
        } else if (node->inherits("QZOVffGSUBLut4LigatureList")) {
            appendChildGlyphName(text, node, "LigGlyph");
            text += QLatin1String(" <- ");
            appendGlyphNameList(text, childList(list, "Component"), "GID", 64);
        }
        break;
    case Mark:
        appendChildGlyphName(text, node, "GID");
        text += tr(" attachment position");
        break;
    case BaseAt:
        appendChildGlyphName(text, node, "GID");
        text += tr(" mark attachment positions");
        break;
    case BaseIn:
        // The class number is a field of the anchor node, the glyph one of the array item above
        // it.
        appendChildGlyphName(text, parent, "GID");
        text += tr(" class %1 mark attachment position").arg(node->intValue("Class"));
        break;
    case LigatureAt:
        appendChildGlyphName(text, node, "GID");
        text += tr(" component anchor list");
        break;
    case ComponentAt:
        appendChildGlyphName(text, parent, "GID");
        text += tr(" component %1 mark attachment positions").arg(uint32_t(list ? list->currentIndex() : -1));
        break;
    case ComponentIn: {
        // The parent is needed as a list, since the component number is its current position and
        // not a stored field. The ligature glyph is one level higher still.
        auto *component = qobject_cast<QZOVffList *>(parent);
        appendChildGlyphName(text, parent ? parent->parentNode() : nullptr, "GID");
        text += tr(" component %1 class %2 mark attachment position")
                    .arg(uint32_t(component ? component->currentIndex() : -1))
                    .arg(node->intValue("Class"));
        break;
    }
    case Values:
        appendChildGlyphName(text, node, "GID");
        break;
    case Sequence:
        appendChildGlyphName(text, parent, "GID");
        text += QLatin1String(" -> ");
        appendChildGlyphName(text, node, "GID");
        break;
    case Component: {
        QString ligature;
        QString glyph;
        appendChildGlyphName(ligature, parent, "LigGlyph");
        appendChildGlyphName(glyph, node, "GID");
        text = tr("'%1' component '%2'").arg(ligature, glyph);
        break;
    }
    default:
        break;
    }
}

// The cases exclude each other, and NoSubtableCase leaves text as it is. path must be the real
// path and not its shape, because class numbers and list names are read from it.
void QZOVffOTFNodeDict::appendLayoutSubtableComment(QString &text, int which, QZOVffNode *node, QZOVffList *list,
                                                    const QByteArray &path, bool gpos)
{
    if (which == Coverage) {
        appendChildGlyphName(text, node, "GID");
    } else if (which == ClassDef) {
        // The item index is the class number, and it survives in the path alone: the shape has 0
        // in its place. Index 3 gives "class 3 : " before the glyph names, and index 0 stands for
        // glyphs without a class.
        const QLatin1String index = lastIndexText(path);
        text = index == QLatin1String("0") ? tr("no class : ") : tr("class %1 : ").arg(index);
        appendGlyphNameList(text, childList(list, "ClassGIDList"), "GID", 64);
    } else if (which == ClassRules) {
        // The two kinds of rule share one path, so the child they contain tells them apart.
        if (node->findNode("ChainContextRule"))
            text = gpos ? tr("chaining contextual positioning rule, class based")
                        : tr("chaining contextual substitution rule, class based");
        else
            text = gpos ? tr("contextual positioning rule, class based")
                        : tr("contextual substitution rule, class based");
    } else if (which == Position) {
        // Tries the three ways to describe a position in turn: a coverage list, a single glyph, a
        // glyph class. If none of the fields can be read, text is left alone.
        bool ok = false;
        if (QZOVffList *glyphs = childList(list, "Coverage")) {
            appendGlyphNameList(text, glyphs, "GID", 64);
        } else if (node->intValue("GID", &ok), ok) {
            // The comma in the condition drops the value read and tests ok, as the helper reads
            // GID from the node again.
            appendChildGlyphName(text, node, "GID");
        } else {
            const int cls = node->intValue("Class", &ok);
            // The list name tells which class definition the number refers to: a path ending in
            // /Input#1 with class 2 gives "any Input class 2 glyph".
            if (ok)
                text = tr("any %1 class %2 glyph").arg(lastListName(path)).arg(cls);
        }
    } else if (which == Lookup) {
        bool ok = false;
        const int index = node->intValue("LookupListIndex", &ok);
        // Read only if the first field was found, and it then sets ok anew, so the text needs both
        // fields. Index 12 at sequence 0 gives "apply lookup 12 at position 0".
        const int at = ok ? node->intValue("SequenceIndex", &ok) : 0;
        if (ok)
            text = tr("apply lookup %1 at position %2").arg(index).arg(at);
    }
}
