#pragma once
// Subtable nodes of context and chained context lookups: the class-based
// formats (GPOS 7 and 8, GSUB 5 and 6, format 2) and the coverage-based
// chained format 3. Each builds flattened copies of its subtable when it is
// handed one and shows them; a rule's classes after the first and every
// sequence-lookup record go back into the subtable when the node is stored.
#include "qzovfflayoutcontext.h"

// The glyph count of the font above node, as the class list builders take it
// (0 outside a font).
uint16_t glyphCountOf(QZOVffNode *node);

class QZOVffLayoutClassContextStruct : public QZOVffLayoutContextStruct
{
    Q_OBJECT
public:
    using RuleBuilder = SfntStatus (*)(const ContextFormat2Subtable *, ContextRuleList *);
    // failure: the message of a failed rule builder, in the context of the
    // node's class.
    QZOVffLayoutClassContextStruct(QZOVffNode *parent, const char *name, RuleBuilder build, const char *failure,
                                   int accessFlags);
    ~QZOVffLayoutClassContextStruct() override;

    void setRecord(void *record) override;
    void *record() const override { return m_record; }

protected:
    std::vector<Shown> shownRecords() override;

private:
    void freeCopies();

    ContextFormat2Subtable *m_record = nullptr;
    RuleBuilder m_build;
    const char *m_failure;
    CoverageIndexList m_coverage{};
    CoverageIndexListList m_inputClasses{};
    ContextRuleList m_rules{};
};

class QZOVffLayoutClassChainContextStruct : public QZOVffLayoutContextStruct
{
    Q_OBJECT
public:
    using RuleBuilder = SfntStatus (*)(const ChainContextFormat2Subtable *, ChainContextRuleList *);
    QZOVffLayoutClassChainContextStruct(QZOVffNode *parent, const char *name, RuleBuilder build,
                                        const char *failure, int accessFlags);
    ~QZOVffLayoutClassChainContextStruct() override;

    void setRecord(void *record) override;
    void *record() const override { return m_record; }

protected:
    std::vector<Shown> shownRecords() override;

private:
    void freeCopies();

    ChainContextFormat2Subtable *m_record = nullptr;
    RuleBuilder m_build;
    const char *m_failure;
    CoverageIndexList m_coverage{};
    CoverageIndexListList m_backtrackClasses{};
    CoverageIndexListList m_inputClasses{};
    CoverageIndexListList m_lookaheadClasses{};
    ChainContextRuleList m_rules{};
};

class QZOVffGPOSLut7Fmt2Struct : public QZOVffLayoutClassContextStruct
{
    Q_OBJECT
public:
    QZOVffGPOSLut7Fmt2Struct(ContextFormat2Subtable *record, QZOVffNode *parent, int accessFlags = 0);
};

class QZOVffGSUBLut5Fmt2Struct : public QZOVffLayoutClassContextStruct
{
    Q_OBJECT
public:
    QZOVffGSUBLut5Fmt2Struct(ContextFormat2Subtable *record, QZOVffNode *parent, int accessFlags = 0);
};

class QZOVffGPOSLut8Fmt2Struct : public QZOVffLayoutClassChainContextStruct
{
    Q_OBJECT
public:
    QZOVffGPOSLut8Fmt2Struct(ChainContextFormat2Subtable *record, QZOVffNode *parent, int accessFlags = 0);
};

class QZOVffGSUBLut6Fmt2Struct : public QZOVffLayoutClassChainContextStruct
{
    Q_OBJECT
public:
    QZOVffGSUBLut6Fmt2Struct(ChainContextFormat2Subtable *record, QZOVffNode *parent, int accessFlags = 0);
};

// The record is a ChainContextSubstFormat3Subtable under the name
// "Substitution", a ChainContextPosFormat3Subtable under any other.
class QZOVffLayoutChainContextFmt3Struct : public QZOVffLayoutContextStruct
{
    Q_OBJECT
public:
    QZOVffLayoutChainContextFmt3Struct(void *record, QZOVffNode *parent, const char *name, int accessFlags = 0);
    ~QZOVffLayoutChainContextFmt3Struct() override;

    void setRecord(void *record) override;
    void *record() const override { return m_record; }
    bool isSubstitution() const { return m_substitution; }

protected:
    std::vector<Shown> shownRecords() override;

private:
    void *m_record = nullptr;
    bool m_substitution;
    ChainContextFmt3Lists m_lists{};
    // The lookup records of m_lists as the lookup list shows them.
    LookupRecordList m_lookups{};
};
