/*
 * Shows GSUB single, multiple, alternate and ligature substitutions as lists and writes edits back
 * to the model. The single and ligature lists edit a flattened copy they own, so their storeItem
 * changes the copy first and then the record it came from. The multiple and alternate lists share
 * a base class that pairs each covered glyph with a set and points an index list straight at the
 * record's own glyph array. Glyphs that come from the coverage cannot be edited: such a change is
 * reported and the old glyph shown again.
 */
#include "qzovffgsubsubst.h"

#include "layoutwalkers.h"
#include "qzovfflayoutlists.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "zovalloc.h"

#include <QMetaObject>
#include <algorithm>

namespace {

const int kUint16Type = 10;
const SfntStatus kNoMemory = SFNT_NO_MEMORY;

// Translated in the context of the node's own class.
QString trOf(const QZOVffNode *node, const char *text)
{
    return node->metaObject()->tr(text, nullptr);
}

// text names the builder and takes the status and a note.
void postBuilderError(const QZOVffNode *node, const char *text, SfntStatus rc)
{
    // arg() fills the lowest marker first, so %1 becomes the status and %2 the note, which is
    // empty unless memory ran out.
    postMessage(trOf(node, text).arg(rc).arg(rc == kNoMemory ? trOf(node, "(out of memory)") : QString()), true);
}

// A covered glyph cannot move through these lists: the coverage decides the
// order of the subtable's arrays. Says so, and false, when wanted differs.
bool coveredGlyphKept(QZOVffNode *list, uint16_t glyph, uint16_t wanted)
{
    if (wanted == glyph)
        return true;
    postMessage(trOf(list, "[ERROR] Node %1 : covered glyph %2 cannot be changed to %3.")
                    .arg(QString::fromLatin1(list->nodePath()))
                    .arg(glyph)
                    .arg(wanted),
                true);
    return false;
}

// The value shows the covered glyph again after a refused change.
void keepCoveredGlyph(QZOVffNode *list, QZOVffValue *value, uint16_t glyph)
{
    // The glyph is put back only after coveredGlyphKept has reported the refused number.
    if (value && !coveredGlyphKept(list, glyph, uint16_t(value->intValue())))
        value->setInt(glyph);
}

// The ligature of flattened entry n, in the order the flattened list takes.
LigatureTable *ligatureAt(LigatureSubstSubtable *subtable, uint32_t n, uint32_t *setIndex)
{
    // setIndex is written only when a ligature is found, so the result has to be tested before it
    // is used.
    if (!subtable || !subtable->ligatureSets)
        return nullptr;
    for (uint32_t i = 0; i < subtable->ligatureSetCount; ++i) {
        LigatureSetTable &set = subtable->ligatureSets[i];
        // A set without an array counts as empty, whatever its count says.
        const uint32_t count = set.ligatures ? set.ligatureCount : 0;
        if (n < count) {
            *setIndex = i;
            return &set.ligatures[n];
        }
        // n becomes relative to the next set. With sets of 2, 0 and 3 ligatures, entry 3 turns
        // into 1 after the first set, stays 1 after the empty one, and is ligature 1 of set 2.
        n -= count;
    }
    return nullptr;
}

} // namespace

// ---- single substitution

QZOVffGSUBLut1GIDSUBList::QZOVffGSUBLut1GIDSUBList(SubTableStruct *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "Substitution", accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"GID", "SUB"};
    setRecord(record);
}

QZOVffGSUBLut1GIDSUBList::~QZOVffGSUBLut1GIDSUBList()
{
    GSUBLut1GIDSUBListFree(&m_list);
}

void QZOVffGSUBLut1GIDSUBList::setRecord(SubTableStruct *record)
{
    m_record = record;
    GSUBLut1GIDSUBListFree(&m_list);
    if (record) {
        if (const SfntStatus rc = GSUBLut1GIDSUBListAlloc(record, &m_list)) {
            // Drops whatever a failed build left behind before the count is taken from m_list
            // below.
            GSUBLut1GIDSUBListFree(&m_list);
            postBuilderError(this, "[ERROR] GSUBLut1GIDSUBListAlloc() failed with error code %1 %2.", rc);
        }
    }
    setCount(m_list && m_list->entries ? m_list->count : 0);
    createListItems();
}

void QZOVffGSUBLut1GIDSUBList::createListItems()
{
    layoutValueChild(this, "GID", kUint16Type);
    layoutValueChild(this, "SUB", kUint16Type);
}

bool QZOVffGSUBLut1GIDSUBList::loadItem(uint32_t n)
{
    if (!m_list || !m_list->entries || n >= m_list->count)
        return false;
    const GSUBLut1GIDSUB &e = m_list->entries[n];
    layoutValueChild(this, "GID", kUint16Type)->setInt(e.glyph);
    layoutValueChild(this, "SUB", kUint16Type)->setInt(e.substitute);
    return true;
}

void QZOVffGSUBLut1GIDSUBList::storeItem()
{
    const int n = currentIndex();
    if (!m_list || !m_list->entries || n < 0 || uint32_t(n) >= m_list->count)
        return;
    GSUBLut1GIDSUB &e = m_list->entries[n];
    // The glyph is only checked and, if changed, shown again; the substitute is the one value
    // stored from this item.
    keepCoveredGlyph(this, findValueChild("GID"), e.glyph);
    if (QZOVffValue *v = findValueChild("SUB"))
        storeSubstitute(uint32_t(n), uint16_t(v->intValue()));
}

// n must be a valid entry of m_list, as storeItem has checked. The entry and the record change
// together or not at all for format 1: a failed conversion puts the old substitute back.
void QZOVffGSUBLut1GIDSUBList::storeSubstitute(uint32_t n, uint16_t substitute)
{
    GSUBLut1GIDSUB &e = m_list->entries[n];
    // Without the test for an unchanged value, merely storing a format 1 item would convert the
    // subtable to format 2.
    if (e.substitute == substitute || !m_record || !m_record->subtable)
        return;
    const uint16_t before = e.substitute;
    // Set before toFormat2 runs, because that copies the substitutes out of the entries. Take
    // glyphs 10 and 11 with delta 3, shown as 13 and 14: changing 14 to 20 would need deltas 3 and
    // 9, so the new record lists 13 and 20.
    e.substitute = substitute;
    if (m_record->SubstFormat == 2) {
        auto *f = static_cast<SingleSubstFormat2Subtable *>(m_record->subtable);
        // n indexes the flattened list, which may be longer than the record's array.
        if (f->substituteGlyphIds && n < f->glyphCount)
            f->substituteGlyphIds[n] = substitute;
        return;
    }
    // One delta serves every glyph of format 1: another target for one of
    // them needs the substitutes listed one by one.
    if (m_record->SubstFormat != 1 || !toFormat2())
        e.substitute = before;
}

// Replaces the format 1 record by a format 2 record with the same coverage. The caller has made
// sure that the record is of format 1 and its subtable is not null. On failure it reports, returns
// false and leaves the old record as it was.
bool QZOVffGSUBLut1GIDSUBList::toFormat2()
{
    const char *failed = "[ERROR] QZOVffGSUBLut1GIDSUBList::toFormat2() failed with error code %1 %2.";
    auto *f1 = static_cast<SingleSubstFormat1Subtable *>(m_record->subtable);
    const uint32_t count = m_list->count;
    // A coverage of overlapping ranges can list more glyphs than a count holds.
    if (count > 0xFFFF) {
        postBuilderError(this, failed, SFNT_INVALID);
        return false;
    }
    auto *f2 = ttCallocArray<SingleSubstFormat2Subtable>(1);
    // At least one element is asked for, since an allocation of zero bytes may return null and
    // would look like a lack of memory.
    auto *ids = ttCallocArray<uint16_t>(std::max<uint32_t>(count, 1));
    // Either allocation may have succeeded alone, so both are released.
    if (!f2 || !ids) {
        zovfree(&f2);
        zovfree(&ids);
        postBuilderError(this, failed, kNoMemory);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
        ids[i] = m_list->entries[i].substitute;
    // The coverage moves over as it is; the old record goes without it.
    *f2 = {f1->coverageOffset, f1->coverage, uint16_t(count), ids};
    // The old record is released only now that f2 holds its coverage pointer and no step that can
    // fail remains. f1 must not be used from here on.
    zovfree(&m_record->subtable);
    m_record->subtable = f2;
    // Has to change along with the pointer: the format decides which type subtable is cast to.
    m_record->SubstFormat = 2;
    // The subtable list writes its format value back at every store.
    if (QZOVffNode *owner = parentNode())
        if (QZOVffValue *format = owner->findValueChild("SubstFormat"))
            format->setInt(2);
    return true;
}

// ---- multiple and alternate substitution

QZOVffGSUBCoverageSetList::QZOVffGSUBCoverageSetList(QZOVffNode *parent, const char *setName, int accessFlags)
    : QZOVffOTFTabList(parent, "Substitution", accessFlags), m_setName(setName)
{
    // Children and count are not made here: the constructors of the derived lists call setRecord,
    // which ends in rebuild.
    setEditFlags(0);
    m_columnNames = {"GID", setName};
}

QZOVffGSUBCoverageSetList::~QZOVffGSUBCoverageSetList()
{
    CoverageIndexListFree(&m_coverage);
}

QZOVffLayoutIndexList *QZOVffGSUBCoverageSetList::setList() const
{
    // Null until createListItems has made the child, so the callers test the result.
    return QZOVff::find<QZOVffLayoutIndexList>(const_cast<QZOVffGSUBCoverageSetList *>(this), m_setName);
}

void QZOVffGSUBCoverageSetList::createListItems()
{
    layoutValueChild(this, "GID", kUint16Type);
    QZOVff::create<QZOVffLayoutIndexList>(child(m_setName), this, m_setName);
}

// Lists the covered glyphs that have a set. A null coverage gives no items. With 5 sets but only 3
// covered glyphs it warns and shows 3 items; with 5 sets and 8 covered glyphs it shows 5 without a
// message.
void QZOVffGSUBCoverageSetList::rebuild(const CoverageTable *coverage, uint16_t sets)
{
    CoverageIndexListFree(&m_coverage);
    uint32_t items = 0;
    if (coverage) {
        if (const SfntStatus rc = CoverageIndexListAlloc(coverage, &m_coverage)) {
            CoverageIndexListFree(&m_coverage);
            postBuilderError(this, "[ERROR] CoverageIndexListAlloc() failed with error code %1 %2.", rc);
        } else {
            items = sets;
            if (m_coverage.count < items) {
                postMessage(trOf(this, "[WARNING] Node %1 : coverage table too short (only %2 of %3 required GIDs).")
                                .arg(QString::fromLatin1(nodePath()))
                                .arg(m_coverage.count)
                                .arg(sets),
                            true);
                items = m_coverage.count;
            }
        }
    }
    setCount(items);
    // Comes before showSet, which needs the set child to exist in order to empty it.
    createListItems();
    // The set shown so far may belong to a record that is gone.
    showSet(0, nullptr);
}

// glyphs has to be the record's own array, not a copy, because the index list edits it in place.
void QZOVffGSUBCoverageSetList::loadSet(uint32_t n, uint16_t glyphCount, uint16_t *glyphs)
{
    if (n < m_coverage.count && m_coverage.glyphs)
        layoutValueChild(this, "GID", kUint16Type)->setInt(m_coverage.glyphs[n]);
    showSet(glyphCount, glyphs);
}

void QZOVffGSUBCoverageSetList::showSet(uint16_t glyphCount, uint16_t *glyphs)
{
    // A member rather than a local, since the index list is handed its address and uses it after
    // this call returns.
    m_set = {glyphCount, glyphs};
    if (QZOVffLayoutIndexList *set = setList())
        set->setRecord(&m_set);
}

void QZOVffGSUBCoverageSetList::storeItem()
{
    const int n = currentIndex();
    if (n < 0 || uint32_t(n) >= m_coverage.count || !m_coverage.glyphs)
        return;
    // Refuses a changed glyph; the set below is stored all the same.
    keepCoveredGlyph(this, findValueChild("GID"), m_coverage.glyphs[n]);
    // The set's glyphs are the record's own: the index list writes there.
    if (QZOVffLayoutIndexList *set = setList())
        set->storeIfLoaded();
}

QZOVffGSUBLut2GIDMULList::QZOVffGSUBLut2GIDMULList(MultipleSubstSubtable *record, QZOVffNode *parent,
                                                   int accessFlags)
    : QZOVffGSUBCoverageSetList(parent, "Sequence", accessFlags)
{
    setRecord(record);
}

void QZOVffGSUBLut2GIDMULList::setRecord(MultipleSubstSubtable *record)
{
    m_record = record;
    // The coverage is part of this record and cannot be null itself, so only the sequence array is
    // tested.
    const bool sets = record && record->sequences;
    rebuild(sets ? &record->coverage : nullptr, sets ? record->sequenceCount : 0);
}

bool QZOVffGSUBLut2GIDMULList::loadItem(uint32_t n)
{
    // count() was limited by rebuild to the smaller of sets and covered glyphs, so n is valid for
    // both arrays.
    if (!m_record || !m_record->sequences || n >= count())
        return false;
    SequenceTable &s = m_record->sequences[n];
    loadSet(n, s.glyphCount, s.substituteGlyphIds);
    return true;
}

QZOVffGSUBLut3GIDALTList::QZOVffGSUBLut3GIDALTList(AlternateSubstSubtable *record, QZOVffNode *parent,
                                                   int accessFlags)
    : QZOVffGSUBCoverageSetList(parent, "Alternate", accessFlags)
{
    setRecord(record);
}

void QZOVffGSUBLut3GIDALTList::setRecord(AlternateSubstSubtable *record)
{
    m_record = record;
    // Here the coverage is a pointer, and without one no set could be matched to a glyph, so the
    // list stays empty.
    const bool sets = record && record->alternateSets && record->coverage;
    rebuild(sets ? record->coverage : nullptr, sets ? record->alternateSetCount : 0);
}

bool QZOVffGSUBLut3GIDALTList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->alternateSets || n >= count())
        return false;
    AlternateSetTable &s = m_record->alternateSets[n];
    loadSet(n, s.glyphCount, s.alternateGlyphIds);
    return true;
}

// ---- ligature substitution

QZOVffGSUBLut4LigatureList::QZOVffGSUBLut4LigatureList(LigatureSubstSubtable *record, QZOVffNode *parent,
                                                       int accessFlags)
    : QZOVffOTFTabList(parent, "Substitution", accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"LigGlyph", "Component"};
    setRecord(record);
}

QZOVffGSUBLut4LigatureList::~QZOVffGSUBLut4LigatureList()
{
    GSUBLut4LigatureListFree(&m_list);
}

void QZOVffGSUBLut4LigatureList::setRecord(LigatureSubstSubtable *record)
{
    m_record = record;
    // The component list reads the flattened list: it lets go first.
    m_components = {};
    if (auto *components = QZOVff::find<QZOVffLayoutIndexList>(this, "Component"))
        components->setRecord(&m_components);
    GSUBLut4LigatureListFree(&m_list);
    if (record) {
        if (const SfntStatus rc = GSUBLut4LigatureListAlloc(record, &m_list)) {
            GSUBLut4LigatureListFree(&m_list);
            postBuilderError(this, "[ERROR] GSUBLut4LigatureListAlloc() failed with error code %1 %2.", rc);
        }
    }
    setCount(m_list && m_list->entries ? m_list->count : 0);
    createListItems();
}

void QZOVffGSUBLut4LigatureList::createListItems()
{
    layoutValueChild(this, "LigGlyph", kUint16Type);
    QZOVff::create<QZOVffLayoutIndexList>(child("Component"), this, "Component");
}

bool QZOVffGSUBLut4LigatureList::loadItem(uint32_t n)
{
    if (!m_list || !m_list->entries || n >= m_list->count)
        return false;
    const GSUBLut4Ligature &e = m_list->entries[n];
    layoutValueChild(this, "LigGlyph", kUint16Type)->setInt(e.LigGlyph);
    // Borrows the entry's component array: edits made in the Component child land in the flattened
    // entry, where storeLigature picks them up.
    m_components = {e.CompCount, e.components};
    QZOVff::create<QZOVffLayoutIndexList>(child("Component"), this, "Component")->setRecord(&m_components);
    return true;
}

void QZOVffGSUBLut4LigatureList::storeItem()
{
    const int n = currentIndex();
    if (!m_list || !m_list->entries || n < 0 || uint32_t(n) >= m_list->count)
        return;
    GSUBLut4Ligature &e = m_list->entries[n];
    if (QZOVffValue *v = findValueChild("LigGlyph"))
        e.LigGlyph = uint16_t(v->intValue());
    // The components have to be in the flattened entry before storeLigature reads them from there.
    if (auto *components = QZOVff::find<QZOVffLayoutIndexList>(this, "Component"))
        components->storeIfLoaded();
    storeLigature(uint32_t(n));
}

// The flattened entry is a copy: its edits go into the ligature it came from.
void QZOVffGSUBLut4LigatureList::storeLigature(uint32_t n)
{
    GSUBLut4Ligature &e = m_list->entries[n];
    uint32_t set = 0;
    // The entry does not record where it came from, so its ligature is found again by counting
    // through the sets. This also yields the set number needed for the first glyph.
    LigatureTable *lig = ligatureAt(m_record, n, &set);
    if (!lig)
        return;
    lig->ligatureGlyph = e.LigGlyph;
    // Without components only the ligature glyph is stored.
    if (!e.components || !e.CompCount)
        return;
    // Set number i belongs to covered glyph i, and that glyph is the first component of all
    // ligatures in the set. Changing it for one ligature would contradict the coverage.
    const uint16_t first = LayoutCoverageGlyphAt(m_record->coverage, set);
    if (!coveredGlyphKept(this, first, e.components[0])) {
        e.components[0] = first;
        auto *components = QZOVff::find<QZOVffLayoutIndexList>(this, "Component");
        // The component list shows one item at a time, so its GID value is the first glyph only
        // while item 0 is current.
        if (components && components->currentIndex() == 0)
            if (QZOVffValue *shown = components->findValueChild("GID"))
                shown->setInt(first);
    }
    // A ligature stored with no components still shows its first glyph.
    const uint32_t shown = std::min<uint32_t>(e.CompCount, lig->componentCount);
    // The record's array leaves out the first glyph although componentCount includes it. For
    // components 10, 20, 30 and a count of 3, the values 20 and 30 go to slots 0 and 1; with a
    // count of 0 or 1 there is nothing to copy.
    if (lig->componentGlyphIds && shown > 1)
        std::copy(e.components + 1, e.components + shown, lig->componentGlyphIds);
}
