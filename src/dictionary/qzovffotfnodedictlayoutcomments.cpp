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

bool hasCurrent(const QZOVffList *list)
{
    return list && list->hasCurrentItem();
}

QZOVffList *childList(QZOVffNode *node, const char *name)
{
    return node ? qobject_cast<QZOVffList *>(node->findNode(name)) : nullptr;
}

QString tagText(int32_t tag)
{
    char buf[5];
    return QString::fromLatin1(SfntTagToString(uint32_t(tag), buf));
}

// The list of the named size that holds an item index read from the font:
// an index past its end names nothing.
bool indexInList(QZOVffNode *from, const char *listPath, int index)
{
    auto *target = from ? qobject_cast<QZOVffList *>(from->findNode(listPath, 1)) : nullptr;
    return target && index >= 0 && uint32_t(index) < target->count();
}

} // namespace

QString QZOVffOTFNodeDict::tagName(const QHash<QString, QString *> &table, int32_t tag) const
{
    const QString *name = table.value(tagText(tag));
    return name ? *name : QString();
}

void QZOVffOTFNodeDict::appendLayoutComment(QString &text, int step, QZOVffNode *node, QZOVffList *list,
                                            const QString &path)
{
    if (step == 7) {
        appendGdefComment(text, node, list, path.mid(path.indexOf(QLatin1String("GDEF/")) + 5));
    } else if (step == 18) {
        appendBaseComment(text, list, path);
    } else {
        const bool gpos = path.contains(QLatin1String("GPOS"));
        appendLayoutSubtableComment(text, node, list, path, gpos);
        appendLayoutListComment(text, node, list, path, gpos);
    }
}

void QZOVffOTFNodeDict::appendGdefComment(QString &text, QZOVffNode *node, QZOVffList *list, const QString &rest)
{
    static const PathPattern patterns[] = {
        PathPattern("GlyphClassDef#[0-9]+$"),
        PathPattern("AttachList#[0-9]+$"),
        PathPattern("AttachList#[0-9]+/AttachPoint#[0-9]+$"),
        PathPattern("(MarkAttachClassDef|LigCaretList)#[0-9]+$"),
        PathPattern("LigCaretList#[0-9]+/LigGlyph#[0-9]+$"),
        PathPattern("MarkGlyphSetsDef#[0-9]+$"),
        PathPattern("MarkGlyphSetsDef#[0-9]+/MarkGlyphSet#[0-9]+$"),
    };
    int which = 0;
    while (which < 7 && !patterns[which].matches(rest))
        ++which;
    QZOVffNode *parent = node->parentNode();
    switch (which) {
    case 0: {
        appendChildGlyphName(text, node, "GID");
        static const char *const classes[] = {", not assigned to a class", ", base glyph", ", ligature glyph",
                                              ", mark glyph", ", component glyph"};
        const int value = node->intValue("ClassValue");
        text += tr(value >= 0 && value < 5 ? classes[value] : ", unknown glyph class");
        break;
    }
    case 1:
        appendChildGlyphName(text, node, "GID");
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
        text += tr(", component %1").arg(uint32_t(list ? list->currentIndex() : -1));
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

void QZOVffOTFNodeDict::appendBaseComment(QString &text, QZOVffList *list, const QString &path)
{
    if (!hasCurrent(list))
        return;
    static const PathPattern axis("(HorizAxis|VertAxis)[#0-9]*$");
    static const PathPattern values("BaseValues[#0-9]*$");
    static const PathPattern minMax("MinMax[#0-9]*$");
    auto baseline = [&](const char *field) {
        const QString name = tagName(baselineTagTexts, list->intValue(field));
        return name.isEmpty() ? tr("unknown baseline") : name;
    };
    if (axis.matches(path)) {
        text = tagName(scriptTagTexts, list->intValue("BaseScriptTag"));
        if (text.isEmpty())
            text = tr("unknown script");
        text += QLatin1String(", ") + baseline("DefaultBaselineTag");
    } else if (values.matches(path)) {
        text = baseline("BaselineTag");
    } else if (minMax.matches(path)) {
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

void QZOVffOTFNodeDict::appendLayoutListComment(QString &text, QZOVffNode *node, QZOVffList *list,
                                                const QString &path, bool gpos)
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
    static PathShapeMemo memo;
    const int which = memo.lookup(path, [&](const QString &shape) {
        int first = 0;
        while (first < 12 && !patterns[first].matches(shape))
            ++first;
        return first;
    });
    // The positioning-only cases.
    if (which >= 8 && !gpos)
        return;
    const QString unregistered = tr("unknown (not registered)");
    auto named = [&](const QHash<QString, QString *> &table, const char *field) {
        const QString name = tagName(table, list->intValue(field));
        return name.isEmpty() ? unregistered : name;
    };
    switch (which) {
    case 0:
        if (hasCurrent(list)) {
            const int type = list->intValue("LookupType");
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
            QZOVffNode *tag = nullptr;
            if (indexInList(list, "../../../FeatureList", index))
                tag = list->findNode(("../../../FeatureList#" + QByteArray::number(uint32_t(index)) + "/FeatureTag").constData());
            if (isIntValueNode(tag)) {
                text = tr("'%1', ").arg(tagText(static_cast<QZOVffValue *>(tag)->intValue()));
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
            const int type = list->intValue("../LookupType");
            text = tr("lookup type %1, ").arg(type);
            const int format = list->intValue(gpos ? "PosFormat" : "SubstFormat");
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
    default:
        appendLayoutRecordComment(text, node, list, path, gpos);
        break;
    }
}

void QZOVffOTFNodeDict::appendLayoutRecordComment(QString &text, QZOVffNode *node, QZOVffList *list,
                                                  const QString &path, bool gpos)
{
    enum Kind { NoRecord, Subtable, Item, Mark, BaseAt, BaseIn, LigatureAt, ComponentAt, ComponentIn, Values,
                Sequence, Component, Other };
    static PathShapeMemo memo;
    const int kind = memo.lookup(path, [gpos](const QString &shape) {
        static const PathPattern positioning("Positioning(#[0-9]+)?((/[^/]+)*)$");
        static const PathPattern substitution("Substitution(#[0-9]+)?((/[^/]+)*)$");
        QRegularExpressionMatch m;
        if (!(gpos ? positioning : substitution).matches(shape, &m))
            return int(NoRecord);
        const QString rest = m.captured(2);
        if (rest.isEmpty())
            return int(m.captured(1).isEmpty() ? Subtable : Item);
        if (gpos) {
            static const PathPattern patterns[] = {
                PathPattern("/(MarkArray|Mark1Array)#[0-9]+$"),
                PathPattern("/(BaseArray|Mark2Array)#[0-9]+$"),
                PathPattern("/(BaseArray|Mark2Array)#[0-9]+"),
                PathPattern("/LigatureArray#[0-9]+$"),
                PathPattern("/LigatureArray#[0-9]+/Component#[0-9]+$"),
                PathPattern("/LigatureArray#[0-9]+/Component#[0-9]+"),
                PathPattern("/GIDValues#[0-9]+$"),
            };
            const Kind kinds[] = {Mark, BaseAt, BaseIn, LigatureAt, ComponentAt, ComponentIn, Values};
            for (int i = 0; i < 7; ++i)
                if (patterns[i].matches(rest))
                    return int(kinds[i]);
            return int(Other);
        }
        static const PathPattern sequence("/(Alternate|Sequence)[#0-9]*$");
        static const PathPattern component("/Component[#0-9]*$");
        return int(sequence.matches(rest) ? Sequence : component.matches(rest) ? Component : Other);
    });
    QZOVffNode *parent = node->parentNode();
    switch (kind) {
    case Item:
        if (gpos) {
            if (!node->inherits("QZOVffGPOSLut3List"))
                break;
            appendChildGlyphName(text, node, "GID");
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

void QZOVffOTFNodeDict::appendLayoutSubtableComment(QString &text, QZOVffNode *node, QZOVffList *list,
                                                    const QString &path, bool gpos)
{
    static const PathPattern patterns[] = {
        PathPattern("/(Coverage|ClassGIDList)#[0-9]+$"),
        PathPattern("/(ClassDef1|ClassDef2|BacktrackClassDef|InputClassDef|LookaheadClassDef)#([0-9]+)$"),
        PathPattern("/(ClassRules)#[0-9]+$"),
        PathPattern("/(Backtrack|Input|Lookahead)#[0-9]+$"),
        PathPattern("/Lookup#[0-9]+$"),
    };
    enum { Coverage, ClassDef, ClassRules, Position, Lookup, None };
    static PathShapeMemo memo;
    const int which = memo.lookup(path, [&](const QString &shape) {
        int first = 0;
        while (first < None && !patterns[first].matches(shape))
            ++first;
        return first;
    });
    QRegularExpressionMatch m;
    if (which == ClassDef || which == Position)
        patterns[which].matches(path, &m);
    if (which == Coverage) {
        appendChildGlyphName(text, node, "GID");
    } else if (which == ClassDef) {
        text = m.captured(2) == QLatin1String("0") ? tr("no class : ") : tr("class %1 : ").arg(m.captured(2));
        appendGlyphNameList(text, childList(list, "ClassGIDList"), "GID", 64);
    } else if (which == ClassRules) {
        if (node->findNode("ChainContextRule"))
            text = gpos ? tr("chaining contextual positioning rule, class based")
                        : tr("chaining contextual substitution rule, class based");
        else
            text = gpos ? tr("contextual positioning rule, class based")
                        : tr("contextual substitution rule, class based");
    } else if (which == Position) {
        bool ok = false;
        if (QZOVffList *glyphs = childList(list, "Coverage")) {
            appendGlyphNameList(text, glyphs, "GID", 64);
        } else if (node->intValue("GID", &ok), ok) {
            appendChildGlyphName(text, node, "GID");
        } else {
            const int cls = node->intValue("Class", &ok);
            if (ok)
                text = tr("any %1 class %2 glyph").arg(m.captured(1)).arg(cls);
        }
    } else if (which == Lookup) {
        bool ok = false;
        const int index = node->intValue("LookupListIndex", &ok);
        const int at = ok ? node->intValue("SequenceIndex", &ok) : 0;
        if (ok)
            text = tr("apply lookup %1 at position %2").arg(index).arg(at);
    }
}
