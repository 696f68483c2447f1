/*
 * Presents the records of contextual lookups as tree nodes: structs with one child per record, and
 * lists that show one entry at a time. A struct describes its children through shownRecords(), and
 * a dispatch on the record kind picks the node class, so making, re-pointing and storing children
 * all work from the same descriptions. setRecord() re-points the children already there, and
 * loadChildren() later runs the full update. A rule list has a single rule child that moves to
 * whichever entry is loaded. Stores go down the same path and write into the records in place.
 */
#include "qzovfflayoutcontext.h"

#include "qzovfflayoutlists.h"
#include "qzovffvalue.h"

#include <type_traits>
#include <utility>

namespace {

const int kUint16Type = 10;

// Carries a node class as an ordinary argument, so that a generic lambda can read the type back
// with decltype.
template <class T> struct Kind {
    using Node = T;
};

// Calls f with the node class that shows a record of the kind.
template <class F> QZOVffNode *withShownClass(QZOVffLayoutContextStruct::ShownKind kind, F f)
{
    // f is compiled for all five node classes whatever the kind, so each class needs a setRecord()
    // and a record() of matching type. A new ShownKind needs a case here, or it ends in the null
    // return without f being called.
    switch (kind) {
    case QZOVffLayoutContextStruct::IndexShown:
        return f(Kind<QZOVffLayoutIndexList>{});
    case QZOVffLayoutContextStruct::IndexListsShown:
        return f(Kind<QZOVffLayoutIndexListList>{});
    case QZOVffLayoutContextStruct::LookupsShown:
        return f(Kind<QZOVffLayoutContextLookupList>{});
    case QZOVffLayoutContextStruct::ContextRulesShown:
        return f(Kind<QZOVffLayoutContextRuleList>{});
    case QZOVffLayoutContextStruct::ChainRulesShown:
        return f(Kind<QZOVffLayoutChainContextRuleList>{});
    }
    return nullptr;
}

// The record pointer type of a node class's setRecord.
template <class T> auto *typedRecord(void *record)
{
    // The target type is taken from record(); for QZOVffLayoutContextRuleList it is
    // ContextRuleList *. The cast is unchecked, so a Shown whose kind does not fit its record
    // compiles and then reads the wrong layout.
    return static_cast<std::remove_pointer_t<decltype(std::declval<T>().record())> *>(record);
}

} // namespace

// ---- sequence-lookup records

QZOVffLayoutContextLookupList::QZOVffLayoutContextLookupList(LookupRecordList *record, QZOVffNode *parent,
                                                             const char *name, int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"SequenceIndex", "LookupListIndex"};
    setRecord(record);
}

void QZOVffLayoutContextLookupList::setRecord(LookupRecordList *record)
{
    m_record = record;
    // A null array counts as no items whatever count says, in line with the test in loadItem().
    setCount(record && record->records ? record->count : 0);
    createListItems();
}

void QZOVffLayoutContextLookupList::createListItems()
{
    // loadItem() and storeItem() find the values by these names, so a renamed child would be
    // silently skipped there.
    intValueChild("SequenceIndex", kUint16Type, AccessRead);
    intValueChild("LookupListIndex", kUint16Type, AccessRead);
}

bool QZOVffLayoutContextLookupList::loadItem(uint32_t n)
{
    // With a count of 2, entries 0 and 1 load and 2 is refused.
    if (!m_record || !m_record->records || n >= m_record->count)
        return false;
    const SequenceLookupRecord &r = m_record->records[n];
    if (QZOVffValue *v = findValueChild("SequenceIndex"))
        v->setInt(r.sequenceIndex);
    if (QZOVffValue *v = findValueChild("LookupListIndex"))
        v->setInt(r.lookupListIndex);
    return true;
}

void QZOVffLayoutContextLookupList::storeItem()
{
    const int n = currentIndex();
    // The index is signed here, so a negative one has to be turned away before it addresses the
    // array.
    if (!m_record || !m_record->records || n < 0 || n >= m_record->count)
        return;
    SequenceLookupRecord &r = m_record->records[n];
    if (QZOVffValue *v = findValueChild("SequenceIndex"))
        r.sequenceIndex = uint16_t(v->intValue());
    if (QZOVffValue *v = findValueChild("LookupListIndex"))
        r.lookupListIndex = uint16_t(v->intValue());
}

// ---- structs over the records they hold

QZOVffLayoutContextStruct::QZOVffLayoutContextStruct(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffOTFTabStruct(parent, name, accessFlags)
{
}

QZOVffNode *QZOVffLayoutContextStruct::keepShown(const Shown &shown)
{
    // Runs only inside the child update that loadChildren() opens.
    return withShownClass(shown.kind, [&](auto kind) -> QZOVffNode * {
        using T = typename decltype(kind)::Node;
        return keepNamedRecordChild<T>(shown.name, typedRecord<T>(shown.record));
    });
}

void QZOVffLayoutContextStruct::attachShown()
{
    // Children not made yet are passed over and get their record in loadChildren(). When the
    // struct has no record the pointers are null, and the existing children are handed null too.
    for (const Shown &shown : shownRecords()) {
        withShownClass(shown.kind, [&](auto kind) -> QZOVffNode * {
            using T = typename decltype(kind)::Node;
            T *present = QZOVff::find<T>(this, shown.name);
            if (present)
                present->setRecord(typedRecord<T>(shown.record));
            // Unused by the loop; withShownClass() requires a node to be returned.
            return present;
        });
    }
}

void QZOVffLayoutContextStruct::loadChildren()
{
    beginChildUpdate();
    if (record())
        for (const Shown &shown : shownRecords())
            keepShown(shown);
    endChildUpdate();
}

void QZOVffLayoutContextStruct::storeChildren()
{
    // Without a record the children have been handed null, so there is nothing to write back to.
    if (!record())
        return;
    for (const Shown &shown : shownRecords())
        if (QZOVffNode *node = child(shown.name))
            node->storeIfLoaded();
}

// ---- rules

QZOVffLayoutContextRule::QZOVffLayoutContextRule(ContextRule *record, QZOVffNode *parent, int accessFlags)
    : QZOVffLayoutContextStruct(parent, "ContextRule", accessFlags)
{
    // This cannot move into the base constructor: attachShown() calls shownRecords(), which is
    // still pure virtual there.
    QZOVffLayoutContextRule::setRecord(record);
}

void QZOVffLayoutContextRule::setRecord(void *record)
{
    // The pointer arrives untyped, so the caller must pass a ContextRule or null.
    m_record = static_cast<ContextRule *>(record);
    attachShown();
    markUnloaded();
}

std::vector<QZOVffLayoutContextStruct::Shown> QZOVffLayoutContextRule::shownRecords()
{
    // These are addresses of members inside the rule, valid only as long as the rule's entry in
    // its list. The child called "Input" shows the classes field.
    return {{"Input", IndexShown, m_record ? &m_record->classes : nullptr},
            {"Lookup", LookupsShown, m_record ? &m_record->lookups : nullptr}};
}

QZOVffLayoutChainContextRule::QZOVffLayoutChainContextRule(ChainContextRule *record, QZOVffNode *parent,
                                                           int accessFlags)
    : QZOVffLayoutContextStruct(parent, "ChainContextRule", accessFlags)
{
    QZOVffLayoutChainContextRule::setRecord(record);
}

void QZOVffLayoutChainContextRule::setRecord(void *record)
{
    m_record = static_cast<ChainContextRule *>(record);
    attachShown();
    markUnloaded();
}

std::vector<QZOVffLayoutContextStruct::Shown> QZOVffLayoutChainContextRule::shownRecords()
{
    // The first three share a kind, so only the name tells their children apart.
    return {{"Backtrack", IndexShown, m_record ? &m_record->backtrack : nullptr},
            {"Input", IndexShown, m_record ? &m_record->input : nullptr},
            {"Lookahead", IndexShown, m_record ? &m_record->lookahead : nullptr},
            {"Lookup", LookupsShown, m_record ? &m_record->lookups : nullptr}};
}

// ---- rule lists

namespace {

// The two rule lists differ only in their rule kind.
template <class Rule, class List> void setRuleListRecord(QZOVffOTFTabList *list, List *record, const char *ruleName)
{
    // Items are created before the rule is cleared, so whichever rule child exists afterwards has
    // no record until loadRule() gives it one.
    list->setCount(record && record->entries ? record->count : 0);
    list->createListItems();
    // The current rule went with the old list.
    if (Rule *rule = QZOVff::find<Rule>(list, ruleName))
        rule->setRecord(nullptr);
}

template <class Rule, class List> bool loadRule(QZOVffOTFTabList *list, List *record, const char *ruleName, uint32_t n)
{
    if (!record || !record->entries || n >= record->count)
        return false;
    // The rule points into the array and copies nothing. Going from entry 0 to entry 3 moves the
    // same node from &entries[0] to &entries[3], and its setRecord() passes the new addresses on
    // to its own children.
    if (Rule *rule = QZOVff::find<Rule>(list, ruleName))
        rule->setRecord(&record->entries[n]);
    return true;
}

} // namespace

QZOVffLayoutContextRuleList::QZOVffLayoutContextRuleList(ContextRuleList *record, QZOVffNode *parent,
                                                         const char *name, int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"ContextRule"};
    setRecord(record);
}

void QZOVffLayoutContextRuleList::setRecord(ContextRuleList *record)
{
    m_record = record;
    setRuleListRecord<QZOVffLayoutContextRule>(this, record, "ContextRule");
}

QZOVffLayoutContextRule *QZOVffLayoutContextRuleList::rule() const
{
    // The cast serves the lookup only; the list is not changed.
    return QZOVff::find<QZOVffLayoutContextRule>(const_cast<QZOVffLayoutContextRuleList *>(this), "ContextRule");
}

void QZOVffLayoutContextRuleList::createListItems()
{
    QZOVff::create<QZOVffLayoutContextRule>(child("ContextRule"), this);
}

bool QZOVffLayoutContextRuleList::loadItem(uint32_t n)
{
    return loadRule<QZOVffLayoutContextRule>(this, m_record, "ContextRule", n);
}

void QZOVffLayoutContextRuleList::storeItem()
{
    // No index is checked, because the rule holds the address of its own entry; one without a
    // record returns early from storeChildren().
    if (QZOVffLayoutContextRule *r = rule())
        r->storeIfLoaded();
}

QZOVffLayoutChainContextRuleList::QZOVffLayoutChainContextRuleList(ChainContextRuleList *record,
                                                                   QZOVffNode *parent, const char *name,
                                                                   int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"ChainContextRule"};
    setRecord(record);
}

void QZOVffLayoutChainContextRuleList::setRecord(ChainContextRuleList *record)
{
    m_record = record;
    // Only the rule class is spelled out; the list type is deduced from the record.
    setRuleListRecord<QZOVffLayoutChainContextRule>(this, record, "ChainContextRule");
}

QZOVffLayoutChainContextRule *QZOVffLayoutChainContextRuleList::rule() const
{
    return QZOVff::find<QZOVffLayoutChainContextRule>(const_cast<QZOVffLayoutChainContextRuleList *>(this),
                                                      "ChainContextRule");
}

void QZOVffLayoutChainContextRuleList::createListItems()
{
    QZOVff::create<QZOVffLayoutChainContextRule>(child("ChainContextRule"), this);
}

bool QZOVffLayoutChainContextRuleList::loadItem(uint32_t n)
{
    return loadRule<QZOVffLayoutChainContextRule>(this, m_record, "ChainContextRule", n);
}

void QZOVffLayoutChainContextRuleList::storeItem()
{
    // Writes through the entry that loadRule() attached last.
    if (QZOVffLayoutChainContextRule *r = rule())
        r->storeIfLoaded();
}
