/*
 * Appends an HTML page about a layout table to a string: the chosen script, language system,
 * feature and lookup, then the contents of the lookup's subtables. layoutTableReport writes the
 * frame and the choices, then picks a Report method by table tag and lookup type. Those methods
 * append to the one string, so call order is page order. Values are read by selecting a list item
 * and then asking for its fields, or directly from flat records when these match the list. A
 * chaining lookup re-enters substitutionTable for the lookups it applies, with the open list
 * stopping cycles.
 */
#include "qzovlayouttablereport.h"

#include "layoutflatlists.h"
#include "qzovffgposanchors.h"
#include "qzovffgsubsubst.h"
#include "qzovfflayoutfeatures.h"
#include "qzovfflayoutlists.h"
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"
#include "qzovnodetypes.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Report is no QObject, so its unqualified tr() calls land here and share a single translation
// context.
QString tr(const char *text)
{
    return QCoreApplication::translate("OTFLayoutDisplay", text);
}

// Gives null for a null node and for a node that is no list; itemCount then treats both as an
// empty list.
QZOVffList *asList(QZOVffNode *node)
{
    return dynamic_cast<QZOVffList *>(node);
}

// A list's child list, read while the list's current item stays put.
QZOVffList *childList(QZOVffList *list, const char *name)
{
    return list ? asList(list->findNode(name, 3)) : nullptr;
}

// Null counts as zero, so loops over an absent list simply don't run. The clamp keeps a large
// unsigned count from turning negative: 3000000000 becomes 2147483647.
int itemCount(QZOVffList *list)
{
    return list ? int(std::min<uint32_t>(list->count(), INT32_MAX)) : 0;
}

// Holds references to the output string and the lookup list, so both must outlive it. It is built
// by aggregate initialisation, which makes the order of the fields part of its interface.
struct Report {
    QString &out;
    // May be null; glyphs are then written by number alone.
    QZOVffOTFMainNode *font;
    const QZOVffXNode &lookupList;
    // The lookups whose tables are being written: a chaining lookup that
    // leads back to one of them is named, not expanded again.
    std::vector<int> open;
    // Runs on across subtables and nested lookups and is not reset: if one table ends with row 2,
    // the next table that uses number() starts with row 3. The mark, base and ligature arrays show
    // the item index instead.
    int row = 0;

    // Glyph 36 named "A" gives "(36) A", and without a font "(36) GID36". The name is escaped
    // because it comes from the font and goes into HTML.
    QString glyph(int gid) const
    {
        QString text = QStringLiteral("(%1) ").arg(gid);
        if (!font)
            return text + QStringLiteral("GID%1").arg(gid);
        QString name;
        font->glyphNameInfo(name, gid, false);
        return text + name.toHtmlEscaped();
    }
    // Reads the list's selected item, so the list must not be null and the item must be selected
    // first. An unreadable field gives an empty cell and is not mistaken for glyph 0.
    QString glyphOf(QZOVffList *list, const char *name) const
    {
        bool ok = false;
        const int gid = list->intValue(name, &ok, 3);
        return ok ? glyph(gid) : QString();
    }
    // Zero and unreadable fields are left out. XPlc 0, YPlc 0, XAdv -20 and YAdv 0 give
    // "XAdv=-20", and four zeros give an empty text.
    static void values(QString &text, QZOVffList *list, std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            bool ok = false;
            const int v = list->intValue(name, &ok, 3);
            if (!ok || v == 0)
                continue;
            if (!text.isEmpty())
                text += QStringLiteral(", ");
            text += QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(v);
        }
    }
    static QString anchor(QZOVffList *list)
    {
        QString text;
        values(text, list, {"XCoord", "YCoord"});
        bool ok = false;
        const int point = list->intValue("AnchPnt", &ok, 3);
        // Unlike the coordinates, a point number of 0 is written, since it names a real contour
        // point; just 65535 is left out. XCoord 250, YCoord 0 and AnchPnt 0 give "XCoord=250,
        // AnchPnt=0".
        if (ok && point != 65535) {
            if (!text.isEmpty())
                text += QStringLiteral(", ");
            text += QStringLiteral("AnchPnt=%1").arg(point);
        }
        return text;
    }
    // Opens a table row and advances the counter, so it must be called once per row, and the
    // caller has to write the closing tag.
    QString number() { return QStringLiteral("<tr><td><b>%1</b></td>").arg(row++); }

    // The same texts from the flattened records the list nodes show; the
    // item a node shows is read from the node, where an edit may wait.
    static void value(QString &text, const char *name, int v)
    {
        if (v == 0)
            return;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += QLatin1String(name) + QLatin1Char('=') + QString::number(v);
    }
    // Keeps the order and the omissions of the list version, so that a row reads the same
    // whichever source it came from.
    static QString anchor(const LayoutAnchorEntry &a)
    {
        QString text;
        value(text, "XCoord", a.xCoordinate);
        value(text, "YCoord", a.yCoordinate);
        if (a.anchorPoint != 65535) {
            if (!text.isEmpty())
                text += QStringLiteral(", ");
            text += QStringLiteral("AnchPnt=") + QString::number(a.anchorPoint);
        }
        return text;
    }

    QZOVffXNode subTables(int lookup) const { return lookupList.childXNode(lookup, "SubTable"); }
    // The named list of subtable s, found again by its path.
    static QZOVffList *subTableList(const QZOVffXNode &subtables, int s, const char *path)
    {
        return subtables.childXNode(s, path).listNode();
    }

    void singlePositioning(const QZOVffXNode &subtables)
    {
        out += QStringLiteral("<table><tr><td><b>#</b></td><td><b>%1</b></td><td><b>%2</b></td></tr>\n")
                   .arg(tr("glyph"), tr("positioning"));
        for (int s = 0, n = subtables.itemCount(); s < n; ++s) {
            // Subtables of other formats are skipped, while the rest share one table under a
            // single heading.
            const int format = subtables.itemIntValue(s, "PosFormat");
            if (format != 1 && format != 2)
                continue;
            QZOVffList *list = subTableList(subtables, s, "Positioning/GIDValues");
            // selectItem moves the list's current item, and values and glyphOf read that item, so
            // it has to come first. A selection that fails ends the rows of this subtable but not
            // the report.
            for (int i = 0, m = itemCount(list); i < m && list->selectItem(i); ++i) {
                QString v;
                values(v, list, {"XPlc", "YPlc", "XAdv", "YAdv"});
                out += number() + QStringLiteral("<td>") + glyphOf(list, "GID") + QStringLiteral("</td><td>") + v +
                       QStringLiteral("</td></tr>\n");
            }
        }
        out += QStringLiteral("</table>");
    }

    void pairPositioning(const QZOVffXNode &subtables)
    {
        out += QStringLiteral("<table><tr><td><b>#</b></td><td><b>%1</b></td><td><b>%2</b></td><td><b>%3</b></td>"
                              "</tr>\n")
                   .arg(tr("glyph 1"), tr("glyph 2"), tr("positioning"));
        for (int s = 0, n = subtables.itemCount(); s < n; ++s) {
            // Lists individual glyph pairs. Format 2 pairs whole glyph classes and adds no rows
            // here, so a lookup with nothing else shows just the heading.
            if (subtables.itemIntValue(s, "PosFormat") != 1)
                continue;
            QZOVffList *list = subTableList(subtables, s, "Positioning/GIDPairValues");
            for (int i = 0, m = itemCount(list); i < m && list->selectItem(i); ++i) {
                QString v;
                // Names ending in 1 adjust the first glyph and those ending in 2 the second. Both
                // sets share one cell, and the suffix tells them apart.
                values(v, list, {"XPlc1", "YPlc1", "XAdv1", "YAdv1", "XPlc2", "YPlc2", "XAdv2", "YAdv2"});
                out += number() + QStringLiteral("<td>") + glyphOf(list, "GID1") + QStringLiteral("</td><td>") +
                       glyphOf(list, "GID2") + QStringLiteral("</td><td>") + v + QStringLiteral("</td></tr>\n");
            }
        }
        out += QStringLiteral("</table>");
    }

    // Leaves the table open for the caller's rows and its closing tag. The titles go in as they
    // are, so they must already be valid HTML.
    void tableHead(std::initializer_list<QString> titles)
    {
        out += QStringLiteral("<table><tr><td><b>#</b></td>");
        for (const QString &t : titles)
            out += QStringLiteral("<td><b>") + t + QStringLiteral("</b></td>");
        out += QStringLiteral("</tr>\n");
    }

    void markArray(QZOVffList *list, const QString &title)
    {
        tableHead({title, tr("class"), tr("anchor")});
        auto *marks = dynamic_cast<QZOVffGPOSMarkArray *>(list);
        const GPOSMarkArrayList *flat = marks ? marks->list() : nullptr;
        // The flat records are used only when they hold as many entries as the list, so index i
        // means the same item in both. With a null list the cast gives null and the test stops
        // before list->count().
        const bool native = flat && flat->entries && flat->count == list->count();
        const int shown = list ? list->currentIndex() : -1;
        for (int i = 0, m = itemCount(list); i < m; ++i) {
            out += QStringLiteral("<tr><td><b>%1</b></td><td>").arg(i);
            // With four items and item 2 selected, items 0, 1 and 3 come from the records and item
            // 2 from the node. The selection therefore stays where it was, and a pending edit
            // still shows up in the report.
            if (native && i != shown) {
                const GPOSMarkArrayEntry &e = flat->entries[i];
                out += glyph(e.glyph) + QStringLiteral("</td><td>") + QString::number(e.classValue) +
                       QStringLiteral("</td><td>") + anchor(e.anchor) + QStringLiteral("</td></tr>\n");
                continue;
            }
            if (!list->selectItem(i))
                break;
            out += glyphOf(list, "GID") + QStringLiteral("</td><td>") +
                   list->valueText("Class", nullptr, 3).toHtmlEscaped() + QStringLiteral("</td><td>") + anchor(list) +
                   QStringLiteral("</td></tr>\n");
        }
        out += QStringLiteral("</table>");
    }

    // Serves base glyphs and the second marks of mark-to-mark lookups alike, since they differ
    // just in title and in the name of the anchor list. Each anchor gets a row of its own.
    void baseArray(QZOVffList *list, const QString &title, const char *anchorName)
    {
        tableHead({title, tr("class"), tr("anchor")});
        auto *bases = dynamic_cast<QZOVffGPOSBaseOrMark2Array *>(list);
        const GPOSBaseArrayList *flat = bases ? bases->list() : nullptr;
        const bool native = flat && flat->entries && flat->count == list->count();
        const int shown = list ? list->currentIndex() : -1;
        // A class without an anchor for this base (offset 0) has no row, as
        // the mark view leaves it out: an empty row would read as (0, 0).
        for (int i = 0, m = itemCount(list); i < m; ++i) {
            if (native && i != shown) {
                const GPOSBaseArrayEntry &e = flat->entries[i];
                // Cleared only once a row is written, so a skipped class can't use up the number
                // and the glyph. If class 0 has no anchor but 1 and 2 do, the row of class 1
                // carries them and that of class 2 leaves them blank. A base with no anchors at
                // all gives no row.
                bool first = true;
                for (uint32_t j = 0; e.anchors.entries && j < e.anchors.count; ++j) {
                    if (e.anchors.entries[j].anchor.anchorFormat == 0)
                        continue;
                    out += first ? QStringLiteral("<tr><td><b>%1</b></td><td>").arg(i) + glyph(e.glyph)
                                 : QStringLiteral("<tr><td><b></b></td><td>");
                    first = false;
                    out += QStringLiteral("</td><td>") + QString::number(e.anchors.entries[j].classValue) +
                           QStringLiteral("</td><td>") + anchor(e.anchors.entries[j].anchor) +
                           QStringLiteral("</td></tr>\n");
                }
                continue;
            }
            if (!list->selectItem(i))
                break;
            const QString gid = glyphOf(list, "GID");
            // The anchor list belongs to the selected base, so it is fetched again after each
            // selectItem.
            QZOVffList *anchors = childList(list, anchorName);
            // The list's fields don't tell an absent anchor from one at (0, 0), so the format is
            // looked up in the record behind it. When there is no record, every anchor is written.
            const auto *classAnchors = dynamic_cast<QZOVffGPOSAnchorList *>(anchors);
            const ClassAnchorList *present = classAnchors ? classAnchors->record() : nullptr;
            bool first = true;
            for (int j = 0, k = itemCount(anchors); j < k && anchors->selectItem(j); ++j) {
                if (present && present->entries && uint32_t(j) < present->count
                    && present->entries[j].anchor.anchorFormat == 0)
                    continue;
                out += first ? QStringLiteral("<tr><td><b>%1</b></td><td>").arg(i) + gid
                             : QStringLiteral("<tr><td><b></b></td><td>");
                first = false;
                out += QStringLiteral("</td><td>") + anchors->valueText("Class", nullptr, 3).toHtmlEscaped() +
                       QStringLiteral("</td><td>") + anchor(anchors) + QStringLiteral("</td></tr>\n");
            }
        }
        out += QStringLiteral("</table>");
    }

    // Walks ligatures, their components and the anchors of each component through the list nodes.
    // Selecting an outer item decides which inner list is found, so the order of the selectItem
    // and childList calls matters.
    void ligatureArray(QZOVffList *list)
    {
        tableHead({tr("ligature"), tr("component"), tr("class"), tr("anchor")});
        for (int i = 0, m = itemCount(list); i < m && list->selectItem(i); ++i) {
            const QString gid = glyphOf(list, "GID");
            bool firstOfLigature = true;
            QZOVffList *components = childList(list, "Component");
            for (int j = 0, cj = itemCount(components); j < cj && components->selectItem(j); ++j) {
                bool firstOfComponent = true;
                QZOVffList *anchors = childList(components, "LigatureAnchor");
                for (int k = 0, ck = itemCount(anchors); k < ck && anchors->selectItem(k); ++k) {
                    // The ligature number and glyph appear in the first row of a ligature, the
                    // component number in the first row of a component. Two components with two
                    // anchors each give four rows: the ligature is shown in the first, the
                    // component numbers in the first and third.
                    out += firstOfLigature ? QStringLiteral("<tr><td><b>%1</b></td><td>").arg(i) + gid
                                           : QStringLiteral("<tr><td><b></b></td><td>");
                    out += QStringLiteral("</td><td>") +
                           (firstOfComponent ? QString::number(j) : QString()) + QStringLiteral("</td><td>") +
                           anchors->valueText("Class", nullptr, 3).toHtmlEscaped() + QStringLiteral("</td><td>") +
                           anchor(anchors) + QStringLiteral("</td></tr>\n");
                    firstOfLigature = firstOfComponent = false;
                }
            }
        }
        out += QStringLiteral("</table>");
    }

    // Called for GPOS types 4, 5 and 6. Each subtable gets two list items, its marks and then what
    // they attach to: ligatures for type 5, second marks for type 6 and bases otherwise. The array
    // names differ for type 6, hence the mark2 switches.
    void markAttachment(const QZOVffXNode &subtables, int type)
    {
        const bool mark2 = type == 6;
        out += QStringLiteral("<ul>");
        for (int s = 0, n = subtables.itemCount(); s < n; ++s) {
            out += QStringLiteral("<li><b>") + (mark2 ? tr("mark 1 array:") : tr("mark array:")) +
                   QStringLiteral("</b><br />\n");
            markArray(subTableList(subtables, s, mark2 ? "Positioning/Mark1Array" : "Positioning/MarkArray"),
                      mark2 ? tr("mark 1") : tr("mark"));
            if (type == 5) {
                out += QStringLiteral("</li>\n<li><b>") + tr("ligature array:") + QStringLiteral("</b><br />\n");
                ligatureArray(subTableList(subtables, s, "Positioning/LigatureArray"));
            } else {
                out += QStringLiteral("</li>\n<li><b>") + (mark2 ? tr("mark 2 array:") : tr("base array:")) +
                       QStringLiteral("</b><br />\n");
                baseArray(subTableList(subtables, s, mark2 ? "Positioning/Mark2Array" : "Positioning/BaseArray"),
                          mark2 ? tr("mark 2") : tr("base"), mark2 ? "Mark2Anchor" : "BaseAnchor");
            }
            out += QStringLiteral("</li>\n");
        }
        out += QStringLiteral("</ul>");
    }

    void singleSubstitution(const QZOVffXNode &subtables)
    {
        out += QStringLiteral("<table><tr><td><b>#</b></td><td><b>%1</b></td><td><b>%2</b></td></tr>\n")
                   .arg(tr("replace glyph"), tr("with glyph"));
        for (int s = 0, n = subtables.itemCount(); s < n; ++s) {
            QZOVffList *list = subTableList(subtables, s, "Substitution");
            auto *single = dynamic_cast<QZOVffGSUBLut1GIDSUBList *>(list);
            const GSUBLut1GIDSUBList *flat = single ? single->list() : nullptr;
            const bool native = flat && flat->entries && flat->count == list->count();
            const int shown = list ? list->currentIndex() : -1;
            for (int i = 0, m = itemCount(list); i < m; ++i) {
                int gid = 0, sub = 0;
                // Same split as in markArray: the selected item is read from the node, the others
                // from the records if these match the list.
                if (native && i != shown) {
                    gid = flat->entries[i].glyph;
                    sub = flat->entries[i].substitute;
                } else {
                    if (!list->selectItem(i))
                        break;
                    gid = list->intValue("GID", nullptr, 3);
                    sub = list->intValue("SUB", nullptr, 3);
                }
                out += number() + QStringLiteral("<td>") + glyph(gid) + QStringLiteral("</td><td>") + glyph(sub) +
                       QStringLiteral("</td></tr>\n");
            }
        }
        out += QStringLiteral("</table>");
    }

    // Alternate and ligature tables: a glyph and the glyphs of a list.
    void glyphSetTable(const QZOVffXNode &subtables, const QString &first, const QString &second,
                       const char *glyphName, const char *setName)
    {
        out += QStringLiteral("<table><tr><td><b>#</b></td><td><b>%1</b></td><td><b>%2</b></td></tr>\n")
                   .arg(first, second);
        for (int s = 0, n = subtables.itemCount(); s < n; ++s) {
            QZOVffList *list = subTableList(subtables, s, "Substitution");
            // Only ligature lists have a flat form here. A list of another type, such as
            // alternates, fails the cast, so each of its items is selected and read through
            // glyphName and setName.
            auto *ligatures = dynamic_cast<QZOVffGSUBLut4LigatureList *>(list);
            const GSUBLut4LigatureList *flat = ligatures ? ligatures->list() : nullptr;
            const bool native = flat && flat->entries && flat->count == list->count();
            const int shown = list ? list->currentIndex() : -1;
            for (int i = 0, m = itemCount(list); i < m; ++i) {
                if (native && i != shown) {
                    const GSUBLut4Ligature &e = flat->entries[i];
                    out += number() + QStringLiteral("<td>") + glyph(e.LigGlyph) + QStringLiteral("</td><td>");
                    // A ligature without a component array still gets its row, with the second
                    // cell empty.
                    for (int j = 0; e.components && j < e.CompCount; ++j) {
                        if (j)
                            out += QStringLiteral(", ");
                        out += glyph(e.components[j]);
                    }
                    out += QStringLiteral("</td></tr>\n");
                    continue;
                }
                if (!list->selectItem(i))
                    break;
                out += number() + QStringLiteral("<td>") + glyphOf(list, glyphName) + QStringLiteral("</td><td>");
                // Must follow selectItem(i), because the set found is that of the selected item.
                QZOVffList *set = childList(list, setName);
                for (int j = 0, k = itemCount(set); j < k && set->selectItem(j); ++j) {
                    if (j)
                        out += QStringLiteral(", ");
                    out += glyphOf(set, "GID");
                }
                out += QStringLiteral("</td></tr>\n");
            }
        }
        out += QStringLiteral("</table>");
    }

    void sequence(const QZOVffXNode &subtables, int s, const char *name, const QString &title,
                  const QString &empty, bool backwards)
    {
        // The joined path is a temporary that lives until the end of this statement, so its
        // pointer must not be kept for later use.
        QZOVffList *list = subTableList(subtables, s, (QByteArray("Substitution/") + name).constData());
        const int n = itemCount(list);
        // An absent list also counts as zero and is reported with the text for an empty sequence.
        if (n == 0) {
            out += QStringLiteral("<li><i>") + empty + QStringLiteral("</i><br /></li>\n");
            return;
        }
        out += QStringLiteral("<li><i>") + title + QStringLiteral("</i><br />\n<table><tr>");
        // Backtrack position 0 is the glyph next to the input, so listing it backwards makes the
        // columns follow the text: three positions appear as 2, 1, 0. The heading and the cells
        // both use this order, which keeps them aligned.
        std::vector<int> order(n);
        for (int i = 0; i < n; ++i)
            order[i] = backwards ? n - 1 - i : i;
        for (int p : order)
            out += QStringLiteral("<td><b>%1</b></td>").arg(tr("position %1").arg(p));
        out += QStringLiteral("</tr>\n<tr>");
        for (int p : order) {
            out += QStringLiteral("<td>");
            // If the position can't be selected its cell stays empty, so the later cells remain
            // under their headings.
            if (list->selectItem(p)) {
                QZOVffList *coverage = childList(list, "Coverage");
                for (int j = 0, k = itemCount(coverage); j < k && coverage->selectItem(j); ++j) {
                    if (j)
                        out += QStringLiteral("<br />");
                    out += glyphOf(coverage, "GID");
                }
            }
            out += QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n</table></li>");
    }

    void nestedLookups(const QZOVffXNode &subtables, int s)
    {
        const QZOVffXNode records = subtables.childXNode(s, "Substitution/Lookup");
        const int n = records.itemCount();
        if (n == 0) {
            out += QStringLiteral("<li><i>") + tr("no lookups specified to apply at any position") +
                   QStringLiteral("</i></li>\n");
            return;
        }
        for (int r = 0; r < n; ++r) {
            bool okSequence = false, okLookup = false, okType = false;
            const int at = records.itemIntValue(r, "SequenceIndex", &okSequence);
            const int index = records.itemIntValue(r, "LookupListIndex", &okLookup);
            // A record is dropped when its position or lookup index can't be read, and below also
            // when the type of the lookup it names can't be.
            if (!okSequence || !okLookup)
                continue;
            const int type = lookupList.itemIntValue(index, "LookupType", &okType);
            if (!okType)
                continue;
            out += QStringLiteral("<li><i>") + tr("at input position %1 apply lookup:").arg(at) +
                   QStringLiteral("</i><br /> (index=%1,type=%2) ").arg(index).arg(type) + comment(lookupList, index);
            // If lookup 5 applies 7 and 7 applies 5 again, the inner 5 is named but not expanded,
            // which ends the recursion. The push and pop must stay paired: open then holds just
            // the current path, and a lookup applied at two positions is written out at both.
            if (std::find(open.begin(), open.end(), index) == open.end()) {
                open.push_back(index);
                substitutionTable(index, type);
                open.pop_back();
            }
            out += QStringLiteral("</li>\n");
        }
    }

    void chainingContext(const QZOVffXNode &subtables)
    {
        QString items;
        // The helpers write to out, so the text so far is parked in items while the list entries
        // are collected in the emptied out. The second swap puts the page text back and leaves the
        // entries in items, so an empty list is never written. A nested chaining lookup does the
        // same with its own items.
        items.swap(out);
        for (int s = 0, n = subtables.itemCount(); s < n; ++s) {
            // Other formats are skipped. The heading uses the subtable index, so the numbers may
            // have gaps.
            if (subtables.itemIntValue(s, "SubstFormat") != 3)
                continue;
            out += QStringLiteral("<li><b>") + tr("context %1:").arg(s) + QStringLiteral("</b><br /></li>\n");
            sequence(subtables, s, "Backtrack", tr("backtrack sequence:"), tr("backtrack sequence is empty"), true);
            sequence(subtables, s, "Input", tr("input sequence:"), tr("input sequence is empty"), false);
            sequence(subtables, s, "Lookahead", tr("lookahead sequence:"), tr("lookahead sequence is empty"), false);
            nestedLookups(subtables, s);
        }
        items.swap(out);
        if (!items.isEmpty())
            out += QStringLiteral("<ul>") + items + QStringLiteral("</ul>");
    }

    // The table of a GSUB lookup's subtables; nothing for the types without one.
    void substitutionTable(int lookup, int type)
    {
        // The caller must have put the lookup in open, since a chaining type comes back here
        // through nestedLookups and relies on it to notice a cycle.
        const QZOVffXNode subtables = subTables(lookup);
        switch (type) {
        case 1:
            singleSubstitution(subtables);
            break;
        case 3:
            glyphSetTable(subtables, tr("glyph"), tr("alternatives"), "GID", "Alternate");
            break;
        case 4:
            glyphSetTable(subtables, tr("ligature"), tr("components"), "LigGlyph", "Component");
            break;
        case 6:
            chainingContext(subtables);
            break;
        default:
            break;
        }
    }

    // Returns text that is already escaped for HTML, and an empty string if the list has no item
    // n.
    static QString comment(const QZOVffXNode &list, int n)
    {
        QZOVffList *item = list.listItem(n);
        return item ? dictNodeComment(item).toHtmlEscaped() : QString();
    }
};

// Tags are read from the font and may hold characters such as "<" or "&", so they are escaped like
// the glyph names.
QString tagOf(const QZOVffXNode &list, int n, const char *name)
{
    return list.itemValueText(n, name).toHtmlEscaped();
}

} // namespace

// Appends to out without clearing it. A negative index means that nothing is chosen at that level.
// A null or empty tableTag still gives a complete page, with a title and no list.
void layoutTableReport(QString &out, const char *tableTag, const QZOVffXNode &font, const QZOVffXNode &scriptList,
                       const QZOVffXNode &featureList, const QZOVffXNode &lookupList,
                       const QZOVffXNode &langSysList, int scriptIndex, int featureIndex, int lookupIndex,
                       int langSysIndex)
{
    const bool hasTag = tableTag && *tableTag;
    const QString title = hasTag ? tr("'%1' Table Report").arg(QString::fromLatin1(tableTag).toHtmlEscaped())
                                 : tr("no layout table selected");
    out += QStringLiteral("<html>\n<head>\n<title>") + title + QStringLiteral("</title>\n</head>\n<body>\n<h1>") +
           title + QStringLiteral("</h1>\n");
    if (hasTag) {
        // A node that isn't the font's main node gives a null font, and the report then shows
        // glyph numbers without names.
        Report report{out, dynamic_cast<QZOVffOTFMainNode *>(font.node()), lookupList, {}, 0};
        const QString unspecified = QStringLiteral(" <i>%1</i>").arg(tr("not specified"));
        out += QStringLiteral("<ul>\n<li><b>") + tr("script:") + QStringLiteral("</b>");
        if (scriptIndex < 0)
            out += unspecified;
        else
            out += QStringLiteral(" (index=%1) ").arg(scriptIndex) + tagOf(scriptList, scriptIndex, "ScriptTag") +
                   QStringLiteral(", ") + Report::comment(scriptList, scriptIndex);
        out += QStringLiteral("</li>\n<li><b>") + tr("language system:") + QStringLiteral("</b>");
        if (langSysIndex < 0)
            out += unspecified;
        else if (langSysIndex == 0)
            out += QStringLiteral(" <i>%1</i>").arg(tr("default"));
        else
            out += QStringLiteral(" (index=%1) ").arg(langSysIndex - 1) +
                   tagOf(langSysList, langSysIndex - 1, "LangSysTag") + QStringLiteral(", ") +
                   Report::comment(langSysList, langSysIndex - 1);
        out += QStringLiteral("</li>\n<li><b>") + tr("feature:") + QStringLiteral("</b>");
        if (featureIndex < 0)
            out += unspecified;
        else
            out += QStringLiteral(" (index=%1) ").arg(featureIndex) + tagOf(featureList, featureIndex, "FeatureTag") +
                   QStringLiteral(", ") + Report::comment(featureList, featureIndex);
        out += QStringLiteral("</li>\n<li><b>") + tr("lookup:") + QStringLiteral("</b>");
        int type = 0;
        if (lookupIndex < 0) {
            out += unspecified;
        } else {
            type = lookupList.itemIntValue(lookupIndex, "LookupType");
            out += QStringLiteral(" (index=%1,type=%2) ").arg(lookupIndex).arg(type) +
                   Report::comment(lookupList, lookupIndex);
            QStringList users;
            // The feature records hold the lookup indexes the read-only
            // "LookupIndex" lists show; only the features that name the
            // lookup are selected, for their tags.
            auto *features = dynamic_cast<QZOVffLayoutFeatureList *>(featureList.node());
            const FeatureListTable *table = features ? features->record() : nullptr;
            // The records are trusted only if their array exists or there are no features, and if
            // they count as many as the list. Otherwise the lists are walked.
            const bool native = table && (table->featureRecords || !table->featureCount) &&
                                table->featureCount == featureList.itemCount();
            for (int f = 0, n = featureList.itemCount(); f < n; ++f) {
                int uses = 0;
                if (native) {
                    const FeatureRecord &r = table->featureRecords[f];
                    // Adds 1 per match, so a feature that names the lookup twice is listed twice
                    // below.
                    for (int i = 0; r.lookupListIndices && i < r.lookupIndexCount; ++i)
                        uses += r.lookupListIndices[i] == lookupIndex;
                } else {
                    QZOVffList *list = featureList.childXNode(f, "LookupIndex").listNode();
                    for (int i = 0, m = itemCount(list); i < m && list->selectItem(i); ++i) {
                        bool ok = false;
                        // The call fills ok before it is tested, and == binds tighter than &&.
                        // This keeps the value of a failed read from matching a lookup index.
                        uses += list->intValue("Index", &ok, 3) == lookupIndex && ok;
                    }
                }
                if (!uses)
                    continue;
                const QString name = QStringLiteral("(%1) ").arg(f) + tagOf(featureList, f, "FeatureTag");
                for (int u = 0; u < uses; ++u)
                    users << name;
            }
            out += QStringLiteral(",<br />");
            out += users.isEmpty() ? tr("not directly refered to by any feature.")
                                   : tr("refered to by features: ") + users.join(QStringLiteral(", ")) +
                                         QStringLiteral(".");
        }
        out += QStringLiteral("</li>\n");
        if (lookupIndex >= 0 && lookupList.childXNode(lookupIndex, "SubTable").hasListNode()) {
            const QZOVffXNode subtables = report.subTables(lookupIndex);
            // The chosen lookup starts the path, so a chain that leads back to it is recognised.
            // It isn't popped, as report is not used for another lookup.
            report.open.push_back(lookupIndex);
            // hasTag has ruled out a null pointer for strcmp. A tag that is neither GPOS nor GSUB
            // gets the choices above but no table.
            if (std::strcmp(tableTag, "GPOS") == 0) {
                if (type == 1 || type == 2 || type == 4 || type == 5 || type == 6) {
                    out += QStringLiteral("<li><b>") + tr("positioning table:") + QStringLiteral("</b><br />\n");
                    if (type == 1)
                        report.singlePositioning(subtables);
                    else if (type == 2)
                        report.pairPositioning(subtables);
                    else
                        report.markAttachment(subtables, type);
                    out += QStringLiteral("</li>\n");
                } else {
                    out += QStringLiteral("<li><i>") + tr("Sorry, no report available for GPOS lookup type %1.").arg(type) +
                           QStringLiteral("</i></li>");
                }
            } else if (std::strcmp(tableTag, "GSUB") == 0) {
                // Keep these types in step with the cases of substitutionTable: a type added only
                // here would give a heading with nothing under it. A nested lookup doesn't pass
                // this test, so one of another type is named without the apology.
                if (type == 1 || type == 3 || type == 4 || type == 6) {
                    out += QStringLiteral("<li><b>") + tr("substitution table:") + QStringLiteral("</b><br />\n");
                    report.substitutionTable(lookupIndex, type);
                    out += QStringLiteral("</li>\n");
                } else {
                    out += QStringLiteral("<li><i>") + tr("Sorry, no report available for GSUB lookup type %1.").arg(type) +
                           QStringLiteral("</i></li>");
                }
            }
        }
        out += QStringLiteral("</ul>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
}
