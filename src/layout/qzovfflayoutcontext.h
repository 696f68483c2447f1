#pragma once
// The rules of class-based context and chained context subtables and the
// sequence-lookup records of a rule or coverage-based subtable. They show
// flattened lists owned by the subtable node above them and never allocate
// or free them; their values are read-only.
#include "layoutflatlists.h"
#include "qzovffotftabnode.h"
#include "qzovffotftablist.h"

#include <vector>

class QZOVffLayoutContextLookupList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffLayoutContextLookupList(LookupRecordList *record, QZOVffNode *parent, const char *name,
                                  int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(LookupRecordList *record);
    LookupRecordList *record() const { return m_record; }

private:
    LookupRecordList *m_record = nullptr;
};

// A struct whose children show records it holds: index lists, lists of
// index lists, rule lists and lookup record lists. Every record handed over
// reaches the children at once, so none of them keeps a record that its owner
// has freed, even before the struct is loaded again.
class QZOVffLayoutContextStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    enum ShownKind { IndexShown, IndexListsShown, LookupsShown, ContextRulesShown, ChainRulesShown };
    struct Shown {
        const char *name;
        ShownKind kind;
        void *record;
    };

    QZOVffLayoutContextStruct(QZOVffNode *parent, const char *name, int accessFlags = 0);

    void loadChildren() override;
    void storeChildren() override;

protected:
    // The children in the order they are made and stored; records are null
    // while the struct has none.
    virtual std::vector<Shown> shownRecords() = 0;
    // Hands each existing child its record; call after every change of them.
    void attachShown();

private:
    QZOVffNode *keepShown(const Shown &shown);
};

class QZOVffLayoutContextRule : public QZOVffLayoutContextStruct
{
    Q_OBJECT
public:
    QZOVffLayoutContextRule(ContextRule *record, QZOVffNode *parent, int accessFlags = 0);

    void setRecord(void *record) override;
    void *record() const override { return m_record; }

protected:
    std::vector<Shown> shownRecords() override;

private:
    ContextRule *m_record = nullptr;
};

class QZOVffLayoutChainContextRule : public QZOVffLayoutContextStruct
{
    Q_OBJECT
public:
    QZOVffLayoutChainContextRule(ChainContextRule *record, QZOVffNode *parent, int accessFlags = 0);

    void setRecord(void *record) override;
    void *record() const override { return m_record; }

protected:
    std::vector<Shown> shownRecords() override;

private:
    ChainContextRule *m_record = nullptr;
};

class QZOVffLayoutContextRuleList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffLayoutContextRuleList(ContextRuleList *record, QZOVffNode *parent, const char *name, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(ContextRuleList *record);
    ContextRuleList *record() const { return m_record; }
    QZOVffLayoutContextRule *rule() const;

private:
    ContextRuleList *m_record = nullptr;
};

class QZOVffLayoutChainContextRuleList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffLayoutChainContextRuleList(ChainContextRuleList *record, QZOVffNode *parent, const char *name,
                                     int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(ChainContextRuleList *record);
    ChainContextRuleList *record() const { return m_record; }
    QZOVffLayoutChainContextRule *rule() const;

private:
    ChainContextRuleList *m_record = nullptr;
};
