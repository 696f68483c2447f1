/*
 * Builds flattened copies of context and chained context subtables and shows them through the
 * children of struct nodes. Each setRecord() keeps the new pointer, frees the old copies, builds
 * new ones, hands them to the children, marks the node unloaded and only then posts the failures
 * it gathered. The copies are members of the node, so their addresses stay the same across
 * rebuilds while the arrays behind them change. The class-based structs get their rule builder and
 * its failure text from a subclass, and the coverage-based struct chooses its builder by its name.
 */
#include "qzovfflayoutcontextlookups.h"

#include "qzovffotftabnode.h"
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
        // Zero means success and adds no line, so callers can pass every result through without
        // testing it.
        if (!rc)
            return;
        const QMetaObject *meta = node->metaObject();
        QString note;
        if (rc == SFNT_NO_MEMORY)
            note = meta->tr(parenthesised ? "(out of memory)" : "out of memory", nullptr);
        // The note stays empty for codes other than SFNT_NO_MEMORY. If 7 is such a code, the text
        // ends in "error code 7 ." with a blank before the stop.
        lines << meta->tr(text, nullptr).arg(rc).arg(note);
    }
    void post() const
    {
        for (const QString &line : lines)
            postMessage(line, true);
    }
};

} // namespace

uint16_t glyphCountOf(QZOVffNode *node)
{
    QZOVffTableDirectory *font = tableDirectoryOf(node);
    // Clamping comes before narrowing: 70000 becomes 65535, where a bare cast would wrap to 4464.
    // A negative count or a node without a font gives 0.
    return uint16_t(std::clamp(font ? font->numGlyphs(nullptr) : 0, 0, 65535));
}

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
    // Runs before each build and from the destructor, so it also meets lists that were never
    // filled. A copy added to the class has to be released here as well.
    ContextRuleListFree(&m_rules);
    GlyphClassDefinitionLayoutIndexListListFree(&m_inputClasses);
    CoverageIndexListFree(&m_coverage);
}

void QZOVffLayoutClassContextStruct::setRecord(void *record)
{
    m_record = static_cast<ContextFormat2Subtable *>(record);
    // From here until attachShown() the existing children still point at lists whose arrays are
    // gone, so nothing in between may load or store them.
    freeCopies();
    Failures failures{this, {}};
    if (m_record) {
        // The three builds do not depend on each other. One failing does not stop the next, and up
        // to three lines can be posted.
        failures.add(kCoverageFailure, CoverageIndexListAlloc(m_record->coverage, &m_coverage), true);
        // The glyph count is passed along because a class definition does not record it, and
        // glyphs it leaves out belong to class 0.
        failures.add(kClassListsFailure,
                     GlyphClassDefinitionLayoutIndexListListAlloc(m_record->classDef, m_record->classDefFormat,
                                                                  glyphCountOf(this), &m_inputClasses),
                     false);
        failures.add(m_failure, m_build(m_record, &m_rules), false);
    }
    // Needed for a null record too, since this is what makes the children let go of the old lists.
    attachShown();
    markUnloaded();
    failures.post();
}

std::vector<QZOVffLayoutContextStruct::Shown> QZOVffLayoutClassContextStruct::shownRecords()
{
    // Only the presence of a record decides between an address and null. A failed build still
    // hands over its list.
    const bool on = m_record != nullptr;
    return {{"Coverage", IndexShown, on ? &m_coverage : nullptr},
            {"InputClassDef", IndexListsShown, on ? &m_inputClasses : nullptr},
            {"ClassRules", ContextRulesShown, on ? &m_rules : nullptr}};
}

QZOVffGPOSLut7Fmt2Struct::QZOVffGPOSLut7Fmt2Struct(ContextFormat2Subtable *record, QZOVffNode *parent,
                                                   int accessFlags)
    : QZOVffLayoutClassContextStruct(
          parent, "Positioning", GPOSLut7Fmt2ContextRuleListAlloc,
          QT_TR_NOOP("[ERROR] GPOSLut7Fmt2ContextRuleListAlloc() failed with error code %1 %2."), accessFlags)
{
    // The base already has the builder and failure text by now, and setRecord() uses both at once.
    setRecord(record);
}

// Differs from the GPOS struct only in node name, builder and failure text; both read the same
// subtable type.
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
    // The rules and the three class lists are separate allocations, each with its own release.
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
        // Read once, so that the three class lists are built for the same number of glyphs.
        const uint16_t glyphs = glyphCountOf(this);
        const ChainContextFormat2Subtable &s = *m_record;
        // The first failure leaves the class lists after it empty.
        SfntStatus rc = GlyphClassDefinitionLayoutIndexListListAlloc(s.backtrackClassDef, s.backtrackClassDefFormat,
                                                                     glyphs, &m_backtrackClasses);
        // If the backtrack list succeeds and the input list fails with 5, the lookahead list is
        // not attempted and rc stays 5.
        if (!rc)
            rc = GlyphClassDefinitionLayoutIndexListListAlloc(s.inputClassDef, s.inputClassDefFormat, glyphs,
                                                              &m_inputClasses);
        if (!rc)
            rc = GlyphClassDefinitionLayoutIndexListListAlloc(s.lookaheadClassDef, s.lookaheadClassDefFormat,
                                                              glyphs, &m_lookaheadClasses);
        // One line stands for all three class lists and does not say which of them failed.
        failures.add(kClassListsFailure, rc, false);
        // The rules are built from the subtable itself, so this runs even when a class list has
        // failed.
        failures.add(m_failure, m_build(m_record, &m_rules), false);
    }
    attachShown();
    markUnloaded();
    failures.post();
}

std::vector<QZOVffLayoutContextStruct::Shown> QZOVffLayoutClassChainContextStruct::shownRecords()
{
    const bool on = m_record != nullptr;
    // The names are the keys by which existing children are found again, and each kind must fit
    // the type of the member beside it.
    return {{"Coverage", IndexShown, on ? &m_coverage : nullptr},
            {"BacktrackClassDef", IndexListsShown, on ? &m_backtrackClasses : nullptr},
            {"InputClassDef", IndexListsShown, on ? &m_inputClasses : nullptr},
            {"LookaheadClassDef", IndexListsShown, on ? &m_lookaheadClasses : nullptr},
            {"ClassRules", ChainRulesShown, on ? &m_rules : nullptr}};
}

QZOVffGPOSLut8Fmt2Struct::QZOVffGPOSLut8Fmt2Struct(ChainContextFormat2Subtable *record, QZOVffNode *parent,
                                                   int accessFlags)
    : QZOVffLayoutClassChainContextStruct(
          parent, "Positioning", GPOSLut8Fmt2ChainContextRuleListAlloc,
          QT_TR_NOOP("[ERROR] GPOSLut8Fmt2ChainContextRuleListAlloc() failed with error code %1 %2."), accessFlags)
{
    // Builds the copies during construction, so the node has its lists before loadChildren() is
    // first called.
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
    // setRecord() relies on m_substitution, which the initialiser list has already settled.
    // "Substitution" selects the GSUB builder; a null or different name selects the GPOS one.
    setRecord(record);
}

QZOVffLayoutChainContextFmt3Struct::~QZOVffLayoutChainContextFmt3Struct()
{
    // Releases m_lists alone, because m_lookups only borrows its lookup array.
    ChainContextFmt3Free(&m_lists);
}

void QZOVffLayoutChainContextFmt3Struct::setRecord(void *record)
{
    m_record = record;
    ChainContextFmt3Free(&m_lists);
    Failures failures{this, {}};
    // The record is untyped and m_substitution alone decides the cast, so the node's name has to
    // agree with the kind of subtable passed in.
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
    // Repacks the count and array of m_lists in the form the lookup list node reads. It must
    // follow every free and build, or the "Lookup" child would keep the address of released
    // records.
    m_lookups = {m_lists.LookupCount, m_lists.lookupRecords};
    attachShown();
    markUnloaded();
    failures.post();
}

std::vector<QZOVffLayoutContextStruct::Shown> QZOVffLayoutChainContextFmt3Struct::shownRecords()
{
    // The three sequences are lists of index lists, as this format has one coverage table per
    // glyph position. "Lookup" takes m_lookups because its kind expects a LookupRecordList.
    const bool on = m_record != nullptr;
    return {{"Backtrack", IndexListsShown, on ? &m_lists.Backtrack : nullptr},
            {"Input", IndexListsShown, on ? &m_lists.Input : nullptr},
            {"Lookahead", IndexListsShown, on ? &m_lists.Lookahead : nullptr},
            {"Lookup", LookupsShown, on ? &m_lookups : nullptr}};
}

