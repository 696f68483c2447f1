#include "qzovfflayoutcontextlookups.h"

#include "qzovffotf.h"
#include "qzovmessage.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

namespace {

const char *kCoverageFailure = QT_TRANSLATE_NOOP("QZOVffLayoutContextStruct",
                                                 "[ERROR] CoverageIndexListAlloc() failed with error code %1 %2.");
const char *kClassListsFailure =
    QT_TRANSLATE_NOOP("QZOVffLayoutContextStruct",
                      "[ERROR] GlyphClassDefinitionLayoutIndexListListAlloc() failed with error code %1 %2.");

// Builder failures are posted only once every child holds its new record.
struct Failures {
    QZOVffNode *node;
    QStringList lines;

    // The coverage builders name the lack of memory in parentheses, the
    // class and rule list builders without.
    void add(const char *text, SfntStatus rc, bool parenthesised)
    {
        if (!rc)
            return;
        const QMetaObject *meta = node->metaObject();
        QString note;
        if (rc == SFNT_NO_MEMORY)
            note = meta->tr(parenthesised ? "(out of memory)" : "out of memory", nullptr);
        lines << meta->tr(text, nullptr).arg(rc).arg(note);
    }
    void post() const
    {
        for (const QString &line : lines)
            postMessage(line, true);
    }
};

uint16_t glyphCountOf(QZOVffNode *node)
{
    return uint16_t(std::clamp(QZOVffOTF::numGlyphsOf(node, nullptr, 0), 0, 65535));
}

// The rules of a subtable in the order of its flattened rule list.
template <class Set, class Fn> uint32_t eachClassRule(uint16_t setCount, Set *sets, Fn fn)
{
    uint32_t n = 0;
    for (uint32_t i = 0; sets && i < setCount; ++i)
        for (uint32_t j = 0; sets[i].rules && j < sets[i].ruleCount; ++j)
            fn(sets[i].rules[j], n++);
    return n;
}

// Places skip.. of from into the count words of to.
void copyWords(const CoverageIndexList &from, uint16_t skip, uint16_t *to, uint32_t count)
{
    for (uint32_t k = 0; to && from.glyphs && k < count && skip + k < from.count; ++k)
        to[k] = from.glyphs[skip + k];
}

void copyRecords(const LookupRecordList &from, SequenceLookupRecord *to, uint16_t count)
{
    if (to && from.records)
        std::memcpy(to, from.records, std::min(count, from.count) * sizeof(SequenceLookupRecord));
}

// Place 0 of the input classes is the index of the rule's class set, which
// no value of the rule can move; the rest goes back.
void storeRules(const ContextRuleList &rules, ContextFormat2Subtable *subtable)
{
    auto count = [](ContextClassRule &, uint32_t) {};
    if (!rules.entries || eachClassRule(subtable->classSetCount, subtable->classSets, count) != rules.count)
        return;
    eachClassRule(subtable->classSetCount, subtable->classSets, [&](ContextClassRule &r, uint32_t n) {
        const ContextRule &e = rules.entries[n];
        copyWords(e.classes, 1, r.inputClasses, r.glyphCount ? r.glyphCount - 1u : 0u);
        copyRecords(e.lookups, r.lookupRecords, r.lookupCount);
    });
}

void storeRules(const ChainContextRuleList &rules, ChainContextFormat2Subtable *subtable)
{
    auto count = [](ChainContextClassRule &, uint32_t) {};
    if (!rules.entries ||
        eachClassRule(subtable->chainClassSetCount, subtable->chainClassSets, count) != rules.count)
        return;
    eachClassRule(subtable->chainClassSetCount, subtable->chainClassSets, [&](ChainContextClassRule &r, uint32_t n) {
        const ChainContextRule &e = rules.entries[n];
        copyWords(e.backtrack, 0, r.backtrackClasses, r.backtrackGlyphCount);
        copyWords(e.input, 1, r.inputClasses, r.inputGlyphCount ? r.inputGlyphCount - 1u : 0u);
        copyWords(e.lookahead, 0, r.lookaheadClasses, r.lookaheadGlyphCount);
        copyRecords(e.lookups, r.lookupRecords, r.lookupCount);
    });
}

} // namespace

// ---- class-based context

QZOVffLayoutClassContextStruct::QZOVffLayoutClassContextStruct(QZOVffNode *parent, const char *name,
                                                               RuleBuilder build, const char *failure,
                                                               int accessFlags)
    : QZOVffLayoutContextStruct(parent, name, accessFlags), m_build(build), m_failure(failure)
{
}

QZOVffLayoutClassContextStruct::~QZOVffLayoutClassContextStruct()
{
    freeCopies();
}

void QZOVffLayoutClassContextStruct::freeCopies()
{
    ContextRuleListFree(&m_rules);
    GlyphClassDefinitionLayoutIndexListListFree(&m_inputClasses);
    CoverageIndexListFree(&m_coverage);
}

void QZOVffLayoutClassContextStruct::setRecord(void *record)
{
    m_record = static_cast<ContextFormat2Subtable *>(record);
    freeCopies();
    Failures failures{this, {}};
    if (m_record) {
        failures.add(kCoverageFailure, CoverageIndexListAlloc(m_record->coverage, &m_coverage), true);
        failures.add(kClassListsFailure,
                     GlyphClassDefinitionLayoutIndexListListAlloc(m_record->classDef, m_record->classDefFormat,
                                                                  glyphCountOf(this), &m_inputClasses),
                     false);
        failures.add(m_failure, m_build(m_record, &m_rules), false);
    }
    attachShown();
    markUnloaded();
    failures.post();
}

std::vector<QZOVffLayoutContextStruct::Shown> QZOVffLayoutClassContextStruct::shownRecords()
{
    const bool on = m_record != nullptr;
    return {{"Coverage", IndexShown, on ? &m_coverage : nullptr},
            {"InputClassDef", IndexListsShown, on ? &m_inputClasses : nullptr},
            {"ClassRules", ContextRulesShown, on ? &m_rules : nullptr}};
}

void QZOVffLayoutClassContextStruct::storeChildren()
{
    QZOVffLayoutContextStruct::storeChildren();
    // Nothing but a loaded child can have changed the copies.
    if (m_record && isLoaded())
        storeRules(m_rules, m_record);
}

QZOVffGPOSLut7Fmt2Struct::QZOVffGPOSLut7Fmt2Struct(ContextFormat2Subtable *record, QZOVffNode *parent,
                                                   int accessFlags)
    : QZOVffLayoutClassContextStruct(
          parent, "Positioning", GPOSLut7Fmt2ContextRuleListAlloc,
          QT_TR_NOOP("[ERROR] GPOSLut7Fmt2ContextRuleListAlloc() failed with error code %1 %2."), accessFlags)
{
    setRecord(record);
}

QZOVffGSUBLut5Fmt2Struct::QZOVffGSUBLut5Fmt2Struct(ContextFormat2Subtable *record, QZOVffNode *parent,
                                                   int accessFlags)
    : QZOVffLayoutClassContextStruct(
          parent, "Substitution", GSUBLut5Fmt2ContextRuleListAlloc,
          QT_TR_NOOP("[ERROR] GSUBLut5Fmt2ContextRuleListAlloc() failed with error code %1 %2."), accessFlags)
{
    setRecord(record);
}

// ---- class-based chained context

QZOVffLayoutClassChainContextStruct::QZOVffLayoutClassChainContextStruct(QZOVffNode *parent, const char *name,
                                                                         RuleBuilder build, const char *failure,
                                                                         int accessFlags)
    : QZOVffLayoutContextStruct(parent, name, accessFlags), m_build(build), m_failure(failure)
{
}

QZOVffLayoutClassChainContextStruct::~QZOVffLayoutClassChainContextStruct()
{
    freeCopies();
}

void QZOVffLayoutClassChainContextStruct::freeCopies()
{
    ChainContextRuleListFree(&m_rules);
    GlyphClassDefinitionLayoutIndexListListFree(&m_backtrackClasses);
    GlyphClassDefinitionLayoutIndexListListFree(&m_inputClasses);
    GlyphClassDefinitionLayoutIndexListListFree(&m_lookaheadClasses);
    CoverageIndexListFree(&m_coverage);
}

void QZOVffLayoutClassChainContextStruct::setRecord(void *record)
{
    m_record = static_cast<ChainContextFormat2Subtable *>(record);
    freeCopies();
    Failures failures{this, {}};
    if (m_record) {
        failures.add(kCoverageFailure, CoverageIndexListAlloc(m_record->coverage, &m_coverage), true);
        const uint16_t glyphs = glyphCountOf(this);
        const ChainContextFormat2Subtable &s = *m_record;
        // The first failure leaves the class lists after it empty.
        SfntStatus rc = GlyphClassDefinitionLayoutIndexListListAlloc(s.backtrackClassDef, s.backtrackClassDefFormat,
                                                                     glyphs, &m_backtrackClasses);
        if (!rc)
            rc = GlyphClassDefinitionLayoutIndexListListAlloc(s.inputClassDef, s.inputClassDefFormat, glyphs,
                                                              &m_inputClasses);
        if (!rc)
            rc = GlyphClassDefinitionLayoutIndexListListAlloc(s.lookaheadClassDef, s.lookaheadClassDefFormat,
                                                              glyphs, &m_lookaheadClasses);
        failures.add(kClassListsFailure, rc, false);
        failures.add(m_failure, m_build(m_record, &m_rules), false);
    }
    attachShown();
    markUnloaded();
    failures.post();
}

std::vector<QZOVffLayoutContextStruct::Shown> QZOVffLayoutClassChainContextStruct::shownRecords()
{
    const bool on = m_record != nullptr;
    return {{"Coverage", IndexShown, on ? &m_coverage : nullptr},
            {"BacktrackClassDef", IndexListsShown, on ? &m_backtrackClasses : nullptr},
            {"InputClassDef", IndexListsShown, on ? &m_inputClasses : nullptr},
            {"LookaheadClassDef", IndexListsShown, on ? &m_lookaheadClasses : nullptr},
            {"ClassRules", ChainRulesShown, on ? &m_rules : nullptr}};
}

void QZOVffLayoutClassChainContextStruct::storeChildren()
{
    QZOVffLayoutContextStruct::storeChildren();
    if (m_record && isLoaded())
        storeRules(m_rules, m_record);
}

QZOVffGPOSLut8Fmt2Struct::QZOVffGPOSLut8Fmt2Struct(ChainContextFormat2Subtable *record, QZOVffNode *parent,
                                                   int accessFlags)
    : QZOVffLayoutClassChainContextStruct(
          parent, "Positioning", GPOSLut8Fmt2ChainContextRuleListAlloc,
          QT_TR_NOOP("[ERROR] GPOSLut8Fmt2ChainContextRuleListAlloc() failed with error code %1 %2."), accessFlags)
{
    setRecord(record);
}

QZOVffGSUBLut6Fmt2Struct::QZOVffGSUBLut6Fmt2Struct(ChainContextFormat2Subtable *record, QZOVffNode *parent,
                                                   int accessFlags)
    : QZOVffLayoutClassChainContextStruct(
          parent, "Substitution", GSUBLut6Fmt2ChainContextRuleListAlloc,
          QT_TR_NOOP("[ERROR] GSUBLut6Fmt2ChainContextRuleListAlloc() failed with error code %1 %2."), accessFlags)
{
    setRecord(record);
}

// ---- coverage-based chained context

QZOVffLayoutChainContextFmt3Struct::QZOVffLayoutChainContextFmt3Struct(void *record, QZOVffNode *parent,
                                                                       const char *name, int accessFlags)
    : QZOVffLayoutContextStruct(parent, name, accessFlags),
      m_substitution(name && std::strcmp(name, "Substitution") == 0)
{
    setRecord(record);
}

QZOVffLayoutChainContextFmt3Struct::~QZOVffLayoutChainContextFmt3Struct()
{
    ChainContextFmt3Free(&m_lists);
}

void QZOVffLayoutChainContextFmt3Struct::setRecord(void *record)
{
    m_record = record;
    ChainContextFmt3Free(&m_lists);
    Failures failures{this, {}};
    if (m_record && m_substitution)
        failures.add(QT_TR_NOOP("[ERROR] GSUBLut6Fmt3ChainContextAlloc() failed with error code %1 %2."),
                     GSUBLut6Fmt3ChainContextAlloc(static_cast<ChainContextSubstFormat3Subtable *>(m_record),
                                                   &m_lists),
                     true);
    else if (m_record)
        failures.add(QT_TR_NOOP("[ERROR] GPOSLut8Fmt3ChainContextAlloc() failed with error code %1 %2."),
                     GPOSLut8Fmt3ChainContextAlloc(static_cast<ChainContextPosFormat3Subtable *>(m_record),
                                                   &m_lists),
                     true);
    m_lookups = {m_lists.LookupCount, m_lists.lookupRecords};
    attachShown();
    markUnloaded();
    failures.post();
}

std::vector<QZOVffLayoutContextStruct::Shown> QZOVffLayoutChainContextFmt3Struct::shownRecords()
{
    const bool on = m_record != nullptr;
    return {{"Backtrack", IndexListsShown, on ? &m_lists.Backtrack : nullptr},
            {"Input", IndexListsShown, on ? &m_lists.Input : nullptr},
            {"Lookahead", IndexListsShown, on ? &m_lists.Lookahead : nullptr},
            {"Lookup", LookupsShown, on ? &m_lookups : nullptr}};
}

void QZOVffLayoutChainContextFmt3Struct::storeChildren()
{
    QZOVffLayoutContextStruct::storeChildren();
    if (!m_record || !isLoaded())
        return;
    if (m_substitution) {
        auto *s = static_cast<ChainContextSubstFormat3Subtable *>(m_record);
        copyRecords(m_lookups, s->substLookupRecords, s->substCount);
    } else {
        auto *s = static_cast<ChainContextPosFormat3Subtable *>(m_record);
        copyRecords(m_lookups, s->posLookupRecords, s->posCount);
    }
}
