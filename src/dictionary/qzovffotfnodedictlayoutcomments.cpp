// Comments on the elements of GDEF, BASE, GPOS and GSUB. Subtable nodes are
// recognised by path and class name alone, so the dictionary needs none of
// their classes.
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffotfnodedict.h"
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

QRegularExpression compiled(const char *pattern)
{
    return QRegularExpression(QLatin1String(pattern));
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
    static const QRegularExpression patterns[] = {
        compiled("GlyphClassDef#[0-9]+$"),
        compiled("AttachList#[0-9]+$"),
        compiled("AttachList#[0-9]+/AttachPoint#[0-9]+$"),
        compiled("(MarkAttachClassDef|LigCaretList)#[0-9]+$"),
        compiled("LigCaretList#[0-9]+/LigGlyph#[0-9]+$"),
        compiled("MarkGlyphSetsDef#[0-9]+$"),
        compiled("MarkGlyphSetsDef#[0-9]+/MarkGlyphSet#[0-9]+$"),
    };
    int which = 0;
    while (which < 7 && !patterns[which].match(rest).hasMatch())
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
    static const QRegularExpression axis = compiled("(HorizAxis|VertAxis)[#0-9]*$");
    static const QRegularExpression values = compiled("BaseValues[#0-9]*$");
    static const QRegularExpression minMax = compiled("MinMax[#0-9]*$");
    auto baseline = [&](const char *field) {
        const QString name = tagName(baselineTagTexts, list->intValue(field));
        return name.isEmpty() ? tr("unknown baseline") : name;
    };
    if (axis.match(path).hasMatch()) {
        text = tagName(scriptTagTexts, list->intValue("BaseScriptTag"));
        if (text.isEmpty())
            text = tr("unknown script");
        text += QLatin1String(", ") + baseline("DefaultBaselineTag");
    } else if (values.match(path).hasMatch()) {
        text = baseline("BaselineTag");
    } else if (minMax.match(path).hasMatch()) {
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
    static const QRegularExpression patterns[] = {
        compiled("LookupList[#0-9]*$"),
        compiled("FeatureList[#0-9]*$"),
        compiled("ScriptList#[0-9]+/LangSysList[#0-9]*$"),
        compiled("ScriptList#[0-9]+/DefaultLangSys[#0-9]*$"),
        compiled("ScriptList[#0-9]*$"),
        compiled("ScriptList#[0-9]+/(DefaultLangSys|LangSysList)#[0-9]+/FeatureIndex[#0-9]*$"),
        compiled("FeatureList#[0-9]+/LookupIndex[#0-9]*$"),
        compiled("LookupList#[0-9]+/SubTable[#0-9]*$"),
        compiled("XDevTab#[0-9]+$"),
        compiled("YDevTab#[0-9]+$"),
        compiled("GIDPairValues#[0-9]+$"),
        compiled("ClassPairValues#[0-9]+$"),
    };
    int which = 0;
    while (which < 12 && !patterns[which].match(path).hasMatch())
        ++which;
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
    static const QRegularExpression positioning = compiled("Positioning(#[0-9]+)?((/[^/]+)*)$");
    static const QRegularExpression substitution = compiled("Substitution(#[0-9]+)?((/[^/]+)*)$");
    const QRegularExpressionMatch m = (gpos ? positioning : substitution).match(path);
    if (!m.hasMatch())
        return;
    const QString item = m.captured(1);
    const QString rest = m.captured(2);
    QZOVffNode *parent = node->parentNode();
    if (gpos && rest.isEmpty()) {
        if (item.isEmpty() || !node->inherits("QZOVffGPOSLut3List"))
            return;
        appendChildGlyphName(text, node, "GID");
        if (QZOVffNode *entry = node->findNode("EntryAnchor"))
            text += tr(", entry x=%1 y=%2").arg(entry->intValue("XCoord")).arg(entry->intValue("YCoord"));
        if (QZOVffNode *exit = node->findNode("ExitAnchor"))
            text += tr(", exit x=%1 y=%2").arg(exit->intValue("XCoord")).arg(exit->intValue("YCoord"));
    } else if (gpos) {
        static const QRegularExpression mark = compiled("/(MarkArray|Mark1Array)#[0-9]+$");
        static const QRegularExpression baseIn = compiled("/(BaseArray|Mark2Array)#[0-9]+");
        static const QRegularExpression baseAt = compiled("/(BaseArray|Mark2Array)#[0-9]+$");
        static const QRegularExpression ligatureIn = compiled("/LigatureArray#[0-9]+");
        static const QRegularExpression ligatureAt = compiled("/LigatureArray#[0-9]+$");
        static const QRegularExpression componentIn = compiled("/LigatureArray#[0-9]+/Component#[0-9]+");
        static const QRegularExpression componentAt = compiled("/LigatureArray#[0-9]+/Component#[0-9]+$");
        static const QRegularExpression values = compiled("/GIDValues#[0-9]+$");
        if (mark.match(rest).hasMatch()) {
            appendChildGlyphName(text, node, "GID");
            text += tr(" attachment position");
        } else if (baseIn.match(rest).hasMatch()) {
            if (baseAt.match(rest).hasMatch()) {
                appendChildGlyphName(text, node, "GID");
                text += tr(" mark attachment positions");
            } else {
                appendChildGlyphName(text, parent, "GID");
                text += tr(" class %1 mark attachment position").arg(node->intValue("Class"));
            }
        } else if (ligatureIn.match(rest).hasMatch()) {
            if (ligatureAt.match(rest).hasMatch()) {
                appendChildGlyphName(text, node, "GID");
                text += tr(" component anchor list");
            } else if (componentAt.match(rest).hasMatch()) {
                appendChildGlyphName(text, parent, "GID");
                text += tr(" component %1 mark attachment positions").arg(uint32_t(list ? list->currentIndex() : -1));
            } else if (componentIn.match(rest).hasMatch()) {
                auto *component = qobject_cast<QZOVffList *>(parent);
                appendChildGlyphName(text, parent ? parent->parentNode() : nullptr, "GID");
                text += tr(" component %1 class %2 mark attachment position")
                            .arg(uint32_t(component ? component->currentIndex() : -1))
                            .arg(node->intValue("Class"));
            }
        } else if (values.match(rest).hasMatch()) {
            appendChildGlyphName(text, node, "GID");
        }
    } else if (rest.isEmpty()) {
        if (item.isEmpty())
            return;
        if (node->inherits("QZOVffGSUBLut1GIDSUBList")) {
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
    } else {
        static const QRegularExpression sequence = compiled("/(Alternate|Sequence)[#0-9]*$");
        static const QRegularExpression component = compiled("/Component[#0-9]*$");
        if (sequence.match(rest).hasMatch()) {
            appendChildGlyphName(text, parent, "GID");
            text += QLatin1String(" -> ");
            appendChildGlyphName(text, node, "GID");
        } else if (component.match(rest).hasMatch()) {
            QString ligature;
            QString glyph;
            appendChildGlyphName(ligature, parent, "LigGlyph");
            appendChildGlyphName(glyph, node, "GID");
            text = tr("'%1' component '%2'").arg(ligature, glyph);
        }
    }
}

void QZOVffOTFNodeDict::appendLayoutSubtableComment(QString &text, QZOVffNode *node, QZOVffList *list,
                                                    const QString &path, bool gpos)
{
    static const QRegularExpression coverage = compiled("/(Coverage|ClassGIDList)#[0-9]+$");
    static const QRegularExpression classDef =
        compiled("/(ClassDef1|ClassDef2|BacktrackClassDef|InputClassDef|LookaheadClassDef)#([0-9]+)$");
    static const QRegularExpression classRules = compiled("/(ClassRules)#[0-9]+$");
    static const QRegularExpression position = compiled("/(Backtrack|Input|Lookahead)#[0-9]+$");
    static const QRegularExpression lookup = compiled("/Lookup#[0-9]+$");
    QRegularExpressionMatch m;
    if (coverage.match(path).hasMatch()) {
        appendChildGlyphName(text, node, "GID");
    } else if ((m = classDef.match(path)).hasMatch()) {
        text = m.captured(2) == QLatin1String("0") ? tr("no class : ") : tr("class %1 : ").arg(m.captured(2));
        appendGlyphNameList(text, childList(list, "ClassGIDList"), "GID", 64);
    } else if (classRules.match(path).hasMatch()) {
        if (node->findNode("ChainContextRule"))
            text = gpos ? tr("chaining contextual positioning rule, class based")
                        : tr("chaining contextual substitution rule, class based");
        else
            text = gpos ? tr("contextual positioning rule, class based")
                        : tr("contextual substitution rule, class based");
    } else if ((m = position.match(path)).hasMatch()) {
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
    } else if (lookup.match(path).hasMatch()) {
        bool ok = false;
        const int index = node->intValue("LookupListIndex", &ok);
        const int at = ok ? node->intValue("SequenceIndex", &ok) : 0;
        if (ok)
            text = tr("apply lookup %1 at position %2").arg(index).arg(at);
    }
}
