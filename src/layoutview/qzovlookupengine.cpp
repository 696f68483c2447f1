/*
 * Runs nested layout lookups on a glyph string by walking down the node tree: the record loop
 * resolves a lookup index and a position, ApplyLookup() picks GPOS or GSUB from the list's path,
 * the table's function picks a handler by lookup type, and the handler tries the subtables until
 * one settles the outcome. The string is the shared state, so a later record sees what an earlier
 * one left. Success travels back as a bool, and one failure can give a message for the lookup and
 * another for the rule.
 */
#include "qzovlookupengine.h"

#include "qzovffgpospair.h"
#include "qzovffgpossingle.h"
#include "qzovffgsubsubst.h"
#include "qzovfflayoutlists.h"
#include "qzovffxnode.h"
#include "qzovmessage.h"

#include <QCoreApplication>
#include <QString>
#include <cstring>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("QZOVLookupEngine", text);
}

// The "#n" of the component named name ("LookupList#3"), -1 when the path
// has none. Named rather than counted, so that a collection member's longer
// path gives the same indices.
int componentIndex(const char *path, const char *name)
{
    const size_t length = std::strlen(name);
    for (const char *p = path; p && *p;) {
        const char *slash = std::strchr(p, '/');
        const char *end = slash ? slash : p + std::strlen(p);
        // The length test asks for at least one character after the '#': for the 10 letters of
        // "LookupList", "LookupList#3" has 12 and passes, "LookupList#" has 11 and does not. The
        // '#' right after the name keeps out longer names with the same beginning.
        if (size_t(end - p) > length + 1 && std::strncmp(p, name, length) == 0 && p[length] == '#') {
            int value = 0;
            const char *d = p + length + 1;
            // The cap stops before the int can overflow: 99999999 may take one more digit, giving
            // at most 999999999. A longer number, or one with other characters in it, leaves d
            // short of end, and the search goes on with the next component.
            for (; d < end && *d >= '0' && *d <= '9' && value < 100000000; ++d)
                value = value * 10 + (*d - '0');
            if (d == end)
                return value;
        }
        p = slash ? slash + 1 : nullptr;
    }
    return -1;
}

bool pathNames(const QZOVffXNode &ref, const char *tag)
{
    return std::strstr(ref.path(), tag) != nullptr;
}

// Adds in unsigned arithmetic, which wraps where a signed sum would overflow: start 2 and offset 3
// give 5, offset -1 gives 1.
int32_t offsetPosition(int32_t start, int offset)
{
    return int32_t(uint32_t(start) + uint32_t(offset));
}

// Null also when the node found is of another class, so callers handle an unexpected kind of
// subtable like one without the node.
template <class Node>
Node *subtableNode(const QZOVffXNode &subTables, int n, const char *path)
{
    return qobject_cast<Node *>(subTables.itemChild(n, path));
}

// A kernel result of -1 tries the next subtable; 0 ends with success, any
// other with failure. A subtable that lacked its list fails the run unless
// a later one ends it.
template <class Kernel>
bool runSubtables(const QZOVffXNode &subTables, Kernel kernel)
{
    // Starts as success, so an empty list and a run in which each kernel returns -1 both give
    // true: a lookup that doesn't match is no failure. A missing list followed by -1 gives false,
    // a missing list followed by 0 gives true.
    bool result = true;
    const int count = subTables.itemCount();
    for (int i = 0; i < count; ++i) {
        bool missing = false;
        const int rc = kernel(i, missing);
        if (missing) {
            result = false;
            continue;
        }
        if (rc != -1)
            return rc == 0;
    }
    return result;
}

// Both outputs are written even when the result is false, so they count after true alone. A
// negative index, an unreadable type and a lookup without a subtable list fail here, before a
// handler is chosen.
bool readLookup(const QZOVffXNode &lookupList, int lookupIndex, int *type, QZOVffXNode *subTables)
{
    bool ok = false;
    *type = lookupList.itemIntValue(lookupIndex, "LookupType", &ok);
    *subTables = lookupList.childXNode(lookupIndex, "SubTable");
    return ok && lookupIndex >= 0 && subTables->hasListNode();
}

} // namespace

bool ApplyLookupRecordArray(const QZOVffXNode &lookupList, const QZOVffXNode &records, LayoutGlyphString *string,
                            int32_t start)
{
    bool ok = true;
    const int count = records.itemCount();
    for (int i = 0; ok && i < count; ++i) {
        // A record whose numbers can't be read ends the run with false and no message from here;
        // the text below is for a lookup that failed.
        const int lookupIndex = records.itemIntValue(i, "LookupListIndex", &ok);
        int sequenceIndex = 0;
        if (ok)
            sequenceIndex = records.itemIntValue(i, "SequenceIndex", &ok);
        if (!ok)
            break;
        // The index counts in the changed string: with start 0, if record 0 replaced glyph 0 by
        // three glyphs, SequenceIndex 2 in record 1 means the third of these.
        ok = ApplyLookup(lookupList, lookupIndex, string, offsetPosition(start, sequenceIndex));
        if (ok)
            continue;
        // The indices come from the path of the record list, so they name the contextual lookup
        // that holds the rule, not the nested lookup that failed, which posts its own message. A
        // component absent from the path shows as -1.
        const int contextLookup = componentIndex(records.path(), "LookupList");
        const int contextSubtable = componentIndex(records.path(), "SubTable");
        QString text;
        if (pathNames(lookupList, "GPOS"))
            text = tr("[WARNING] Failed to apply rule #%1 in (chaining) contextual ").arg(i) +
                   tr("positioning lookup #%1, subtable #%2.").arg(contextLookup).arg(contextSubtable);
        else if (pathNames(lookupList, "GSUB"))
            text = tr("[WARNING] Failed to apply rule #%1 in (chaining) contextual ").arg(i) +
                   tr("substitution lookup #%1, subtable #%2.").arg(contextLookup).arg(contextSubtable);
        else
            text = tr("[ERROR] ApplyLookupRecordArray() called with unknown layout table tag.");
        postMessage(text, true);
    }
    return ok;
}

bool ApplyLookup(const QZOVffXNode &lookupList, int lookupIndex, LayoutGlyphString *string, int32_t position)
{
    if (pathNames(lookupList, "GPOS"))
        return ApplyGposLookup(lookupList, lookupIndex, string, position);
    if (pathNames(lookupList, "GSUB"))
        return ApplyGsubLookup(lookupList, lookupIndex, string, position);
    return false;
}

bool ApplyGposLookup(const QZOVffXNode &lookupList, int lookupIndex, LayoutGlyphString *string, int32_t position)
{
    int type = 0;
    QZOVffXNode subTables;
    if (!readLookup(lookupList, lookupIndex, &type, &subTables)) {
        postMessage(tr("[ERROR] Access to GPOS lookup list index failed at index %1.").arg(lookupIndex), true);
        return false;
    }
    bool ok = false;
    QString message;
    switch (type) {
    case 1:
        ok = ApplyGposSingleAdjustment(subTables, string, position);
        if (!ok)
            message = tr("[WARNING] Failed to apply single adjustment lookup #%1.").arg(lookupIndex);
        break;
    case 2:
        ok = ApplyGposPairAdjustment(subTables, string, position);
        if (!ok)
            message = tr("[WARNING] Failed to apply pair adjustment lookup #%1.").arg(lookupIndex);
        break;
    default:
        message = tr("[WARNING] Don't know how to apply a positioning lookup of type %1.").arg(type);
        break;
    }
    if (!message.isEmpty())
        postMessage(message, true);
    return ok;
}

bool ApplyGsubLookup(const QZOVffXNode &lookupList, int lookupIndex, LayoutGlyphString *string, int32_t position)
{
    int type = 0;
    QZOVffXNode subTables;
    if (!readLookup(lookupList, lookupIndex, &type, &subTables)) {
        // The text keeps its printf placeholder; the index takes its place.
        postMessage(tr("[ERROR] Access to GSUB lookup list failed at index %d.")
                        .replace(QLatin1String("%d"), QString::number(lookupIndex)),
                    true);
        return false;
    }
    bool ok = false;
    QString message;
    switch (type) {
    case 1:
        ok = ApplyGsubSingleSubstitution(subTables, string, position);
        if (!ok)
            message = tr("[WARNING] Failed to apply single substitution lookup #%1.").arg(lookupIndex);
        break;
    case 2:
        ok = ApplyGsubMultipleSubstitution(subTables, string, position);
        if (!ok)
            message = tr("[WARNING] Failed to apply multiple substitution lookup #%1.").arg(lookupIndex);
        break;
    case 4:
        ok = ApplyGsubLigatureSubstitution(subTables, string, position);
        if (!ok)
            message = tr("[WARNING] Failed to apply ligature substitution lookup #%1.").arg(lookupIndex);
        break;
    default:
        message = tr("[WARNING] Don't know how to apply a substitution lookup of type %1.").arg(type);
        break;
    }
    if (!message.isEmpty())
        postMessage(message, true);
    return ok;
}

bool ApplyGposSingleAdjustment(const QZOVffXNode &subTables, LayoutGlyphString *string, int32_t position)
{
    return runSubtables(subTables, [&](int i, bool &missing) {
        auto *node = subtableNode<QZOVffGPOSLut1GIDValueList>(subTables, i, "Positioning/GIDValues");
        if (!node || !node->record()) {
            missing = true;
            return -1;
        }
        return LayoutApplySingleAdjustment(node->record(), string, position);
    });
}

bool ApplyGposPairAdjustment(const QZOVffXNode &subTables, LayoutGlyphString *string, int32_t position)
{
    // d holds the last kernel result: 0 lets the loop go on, a negative one is success, a positive
    // one failure. A subtable with missing nodes leaves d at 0 and is passed over. Unlike in
    // runSubtables(), a run without a match gives false.
    int d = 0;
    QString message;
    const int count = subTables.itemCount();
    for (int i = 0; d == 0 && i < count; ++i) {
        const int format = subTables.itemIntValue(i, "PosFormat");
        // Format 1 lists its glyph pairs directly, so the coverage and both class definitions go
        // in as null. Format 2 finds its values by glyph class, and all four records must exist
        // before the kernel is called.
        if (format == 1) {
            auto *pairs = subtableNode<QZOVffGPOSLut2Fmt1PairList>(subTables, i, "Positioning/GIDPairValues");
            if (pairs && pairs->record())
                d = LayoutApplyPairAdjustment(nullptr, nullptr, nullptr, pairs->record(), string, position);
        } else if (format == 2) {
            auto *coverage = subtableNode<QZOVffLayoutIndexList>(subTables, i, "Positioning/Coverage");
            auto *classDef1 = subtableNode<QZOVffLayoutIndexListList>(subTables, i, "Positioning/ClassDef1");
            auto *classDef2 = subtableNode<QZOVffLayoutIndexListList>(subTables, i, "Positioning/ClassDef2");
            auto *pairs = subtableNode<QZOVffGPOSLut2Fmt2PairList>(subTables, i, "Positioning/ClassPairValues");
            if (coverage && coverage->record() && classDef1 && classDef1->record() && classDef2 &&
                classDef2->record() && pairs && pairs->record())
                d = LayoutApplyPairAdjustment(coverage->record(), classDef1->record(), classDef2->record(),
                                              pairs->record(), string, position);
        } else {
            message = tr("[WARNING] Cannot apply unknown pair adjustment subtable format %1.").arg(format);
            // A nonzero value ends the loop and a positive one makes the final test false, so no
            // later subtable is tried after an unknown format.
            d = 100;
        }
    }
    if (!message.isEmpty())
        postMessage(message, true);
    return d < 0;
}

bool ApplyGsubSingleSubstitution(const QZOVffXNode &subTables, LayoutGlyphString *string, int32_t position)
{
    return runSubtables(subTables, [&](int i, bool &missing) {
        auto *node = subtableNode<QZOVffGSUBLut1GIDSUBList>(subTables, i, "Substitution");
        if (!node || !node->list()) {
            missing = true;
            return -1;
        }
        return LayoutApplySingleSubstitution(node->list(), string, position);
    });
}

bool ApplyGsubMultipleSubstitution(const QZOVffXNode &subTables, LayoutGlyphString *string, int32_t position)
{
    return runSubtables(subTables, [&](int i, bool &missing) {
        auto *node = subtableNode<QZOVffGSUBLut2GIDMULList>(subTables, i, "Substitution");
        const MultipleSubstSubtable *record = node ? node->record() : nullptr;
        // The kernel takes the list together with the sequence array and its count, so a subtable
        // lacking either part counts as missing and the next one is tried.
        if (!record || !record->sequences || !node->list()) {
            missing = true;
            return -1;
        }
        return LayoutApplyMultipleSubstitution(node->list(), record->sequences, record->sequenceCount, string,
                                               position);
    });
}

bool ApplyGsubLigatureSubstitution(const QZOVffXNode &subTables, LayoutGlyphString *string, int32_t position)
{
    return runSubtables(subTables, [&](int i, bool &missing) {
        auto *node = subtableNode<QZOVffGSUBLut4LigatureList>(subTables, i, "Substitution");
        if (!node || !node->list()) {
            missing = true;
            return -1;
        }
        return LayoutApplyLigatureSubstitution(node->list(), string, position);
    });
}
