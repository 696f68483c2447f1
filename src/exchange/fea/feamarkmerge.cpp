// A mark attachment lookup of several subtables written as the one subtable
// the feature compiler builds for it. The compiler gives every mark one
// class and one anchor per lookup, so marks are grouped by the subtables
// and classes they belong to and by how their anchors differ between those
// subtables; a base anchor then absorbs that difference, and every mark
// lands where the font's first matching subtable puts it.
#include "feaframe.h"
#include "feawriter.h"

#include <cstdlib>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// One place where a mark is attached: the subtable, the mark's class there, and how far its anchor
// has moved. The ordering covers every field, so a vector of these can be a map key, and two marks
// compare equal when all their memberships match.
struct Member {
    uint32_t subtable;
    uint16_t cls;
    int32_t dx, dy; // anchor in this subtable minus the anchor in the first
    bool operator<(const Member &o) const
    {
        if (subtable != o.subtable)
            return subtable < o.subtable;
        if (cls != o.cls)
            return cls < o.cls;
        return dx != o.dx ? dx < o.dx : dy < o.dy;
    }
};

// One subtable's marks, targets (bases, second marks or ligatures) and
// anchors, whatever its type.
struct Part {
    // Stays 0 for a subtable that could not be read, which makes anchor() answer false before it
    // touches base or lig, both null in that case.
    uint16_t classCount = 0;
    std::vector<uint16_t> marks;
    const MarkArrayTable *markArray = nullptr;
    std::vector<uint16_t> targets;
    const MarkBasePosSubtable *base = nullptr;
    const MarkLigPosSubtable *lig = nullptr;
    // Needs base or lig to be set, so call it for an index taken from targets, which is empty in
    // an unread part.
    uint32_t components(uint32_t t) const
    {
        if (base)
            return 1;
        return t < lig->ligatureArray.LigCount ? lig->ligatureArray.ligatureAttaches[t].componentCount : 0;
    }
    // The anchor of target t, component k, class c; false when absent.
    bool anchor(uint32_t t, uint32_t k, uint16_t c, int32_t &x, int32_t &y) const
    {
        if (c >= classCount)
            return false;
        // The component k is ignored here, because a base or second mark has a single set of
        // anchors.
        if (base) {
            // A zero offset means the record holds no anchor for this class; its coordinates must
            // not be taken for a real anchor at 0, 0.
            if (t >= base->baseArray.BaseCount || !base->baseArray.baseRecords[t][c].anchorOffset)
                return false;
            x = base->baseArray.baseRecords[t][c].anchor.xCoordinate;
            y = base->baseArray.baseRecords[t][c].anchor.yCoordinate;
            return true;
        }
        if (k >= components(t))
            return false;
        const ComponentRecord &r = lig->ligatureArray.ligatureAttaches[t].componentRecords[k];
        if (!r.ligatureAnchorOffsets[c])
            return false;
        x = r.ligatureAnchors[c].xCoordinate;
        y = r.ligatureAnchors[c].yCoordinate;
        return true;
    }
};

// Copies the list into a vector and frees the original, so callers own nothing extra. A count of
// zero or less gives an empty vector.
std::vector<uint16_t> glyphList(const CoverageTable *coverage)
{
    int32_t n = 0;
    uint16_t *list = CoverageGlyphList(coverage, &n);
    std::vector<uint16_t> out(list, list + (n > 0 ? n : 0));
    free(list);
    return out;
}

} // namespace

bool feaMarkLookupNeedsMerge(const LookupTable &lookup, uint16_t *type)
{
    *type = lookup.lookupType;
    // The type inside an extension lookup is taken from its first subtable. If that one cannot be
    // read, *type stays 9 and the answer is false.
    if (lookup.lookupType == 9 && lookup.subTableCount && lookup.subTables[0].subtable &&
        lookup.subTables[0].SubstFormat == 1)
        *type = static_cast<const ExtensionSubtable *>(lookup.subTables[0].subtable)->extensionLookupType;
    return lookup.subTableCount > 1 && *type >= 4 && *type <= 6;
}

void feaDumpMergedMarkLookup(uint16_t type, uint32_t L, const LookupTable &lookup, const FeaGlyphs &glyphs,
                             FILE *file)
{
    std::vector<Part> parts;
    for (uint32_t s = 0; s < lookup.subTableCount; ++s) {
        const SubTableStruct *sub = &lookup.subTables[s];
        if (lookup.lookupType == 9 && sub->subtable && sub->SubstFormat == 1) {
            const auto *ext = static_cast<const ExtensionSubtable *>(sub->subtable);
            // An extension subtable that wraps another type becomes null here, and the check below
            // reports it as left out.
            sub = ext->extensionLookupType == type ? ext->subtable : nullptr;
        }
        Part p;
        if (!sub || sub->SubstFormat != 1 || !sub->subtable) {
            feaLoss(file, "subtable %u of lookup GPOS_LOOKUP_%05u is left out: it cannot be read as a mark attachment "
                          "subtable of its lookup's type", s, L);
            // The empty part holds the place, so that an index into parts remains the subtable
            // number that Member and where store.
            parts.push_back(p);
            continue;
        }
        if (type == 5) {
            p.lig = static_cast<const MarkLigPosSubtable *>(sub->subtable);
            p.classCount = p.lig->classCount;
            p.marks = glyphList(p.lig->markCoverage);
            p.markArray = &p.lig->markArray;
            p.targets = glyphList(p.lig->ligatureCoverage);
            // Coverage and array may disagree in length. Cutting to the shorter keeps every target
            // index valid in both; the marks are cut the same way below.
            p.targets.resize(std::min<size_t>(p.targets.size(), p.lig->ligatureArray.LigCount));
        } else {
            // Types 4 and 6 both come through here: second marks are read through the same
            // structure as bases.
            p.base = static_cast<const MarkBasePosSubtable *>(sub->subtable);
            p.classCount = p.base->classCount;
            p.marks = glyphList(p.base->markCoverage);
            p.markArray = &p.base->markArray;
            p.targets = glyphList(p.base->baseCoverage);
            p.targets.resize(std::min<size_t>(p.targets.size(), p.base->baseArray.BaseCount));
        }
        p.marks.resize(std::min<size_t>(p.marks.size(), p.markArray->MarkCount));
        parts.push_back(p);
    }
    // Each mark's first anchor and its memberships; marks of equal
    // memberships form one class of the merged lookup.
    std::map<uint16_t, std::pair<int32_t, int32_t>> first;
    std::map<uint16_t, std::vector<Member>> members;
    std::vector<uint16_t> markOrder;
    for (uint32_t s = 0; s < parts.size(); ++s)
        for (uint32_t m = 0; m < parts[s].marks.size(); ++m) {
            const MarkRecord &rec = parts[s].markArray->markRecords[m];
            if (rec.markClass >= parts[s].classCount)
                continue;
            const uint16_t g = parts[s].marks[m];
            if (!feaGlyphWritable(file, glyphs, g))
                continue;
            if (!first.count(g)) {
                first[g] = {rec.markAnchor.xCoordinate, rec.markAnchor.yCoordinate};
                markOrder.push_back(g);
            }
            // A mark's first membership has the difference 0, 0. With anchors (100, 0) in subtable
            // 0 and (120, 10) in subtable 1, the second entry gets dx 20, dy 10. Entries are added
            // in subtable order, which the search for a target's anchor relies on.
            members[g].push_back({s, rec.markClass, rec.markAnchor.xCoordinate - first[g].first,
                                  rec.markAnchor.yCoordinate - first[g].second});
        }
    std::map<std::vector<Member>, uint32_t> classOf;
    std::vector<const std::vector<Member> *> classes;
    for (uint16_t g : markOrder) {
        // Classes are numbered by first appearance. The pointers kept in classes point at the
        // map's keys, which stay in place as more are added.
        auto [it, added] = classOf.emplace(members[g], uint32_t(classes.size()));
        if (added)
            classes.push_back(&it->first);
    }
    // The classes must be defined before the pos statements that use them. Marks of one class may
    // have different anchors here, since only the differences between subtables had to agree.
    for (uint16_t g : markOrder) {
        fputs("    markClass [", file);
        feaPutGlyph(file, glyphs, g);
        fprintf(file, " ] <anchor %d %d> @MARKS_CLASS_%u_LUT%u_SUB0;\n", first[g].first, first[g].second,
                classOf[members[g]], L);
    }
    // Targets in order of first appearance, each with its component count
    // from the first subtable that holds it.
    std::vector<uint16_t> targetOrder;
    // A target may sit at a different index in each subtable, so every place is kept.
    std::map<uint16_t, std::vector<std::pair<uint32_t, uint32_t>>> where; // (subtable, index)
    for (uint32_t s = 0; s < parts.size(); ++s)
        for (uint32_t t = 0; t < parts[s].targets.size(); ++t) {
            const uint16_t g = parts[s].targets[t];
            if (!where.count(g))
                targetOrder.push_back(g);
            where[g].push_back({s, t});
        }
    const char *statement = type == 4 ? "    pos base " : type == 6 ? "    pos mark " : "    pos ligature ";
    for (uint16_t g : targetOrder) {
        if (!feaGlyphWritable(file, glyphs, g))
            continue;
        const auto &at = where[g];
        const uint32_t components = parts[at[0].first].components(at[0].second);
        std::string text;
        // The text is built first and written only if some anchor was found, so a target without
        // anchors leaves no statement.
        bool any = false;
        for (uint32_t k = 0; k < components; ++k) {
            if (k)
                text += "\n        ligComponent ";
            bool anyHere = false;
            for (uint32_t K = 0; K < classes.size(); ++K) {
                // Members are tried from the lowest subtable up. One that lacks this target, or
                // has no anchor for the class and component, passes the choice to the next.
                for (const Member &mem : *classes[K]) {
                    uint32_t index = UINT32_MAX;
                    for (const auto &w : at)
                        if (w.first == mem.subtable)
                            index = w.second;
                    int32_t x = 0, y = 0;
                    if (index == UINT32_MAX || !parts[mem.subtable].anchor(index, k, mem.cls, x, y))
                        continue;
                    char buf[96];
                    // Subtracting the difference makes up for the mark being written with its
                    // first anchor. In the example above, a base anchor of (300, 500) in subtable
                    // 1 becomes (280, 490): the offset 280 - 100 equals 300 - 120, and 490 - 0
                    // equals 500 - 10.
                    snprintf(buf, sizeof buf, "\n        <anchor %d %d> mark @MARKS_CLASS_%u_LUT%u_SUB0 ", x - mem.dx,
                             y - mem.dy, K, L);
                    text += buf;
                    anyHere = any = true;
                    // The earliest subtable with an anchor wins, and the class gets one anchor per
                    // component.
                    break;
                }
            }
            // An empty component still needs its place, or the anchors after it would move to the
            // wrong component.
            if (!anyHere)
                text += "<anchor NULL> ";
        }
        if (!any)
            continue;
        fputs(statement, file);
        feaPutGlyph(file, glyphs, g);
        fputs(" ", file);
        fputs(text.c_str(), file);
        fputs(";\n", file);
    }
}
