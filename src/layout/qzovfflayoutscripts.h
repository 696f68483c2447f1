#pragma once
// The script list of a GSUB or GPOS table: one script per item, under it the
// default language system (zero or one item) and the language-system
// records, each with its feature indices. Every value is read-only.
#include "layoutlists.h"
#include "layoutmodel.h"
#include "qzovffotftablist.h"

class QZOVffLayoutIndexList;
class QZOVffValue;

// Writes a count value back into *field, never above the count the record
// holds now: the arrays behind it are no longer than that. false, after an
// error message, when the value was refused.
bool layoutStoreCount(QZOVffNode *node, QZOVffValue *value, uint16_t *field);

// Base of the two language-system lists: the fields of one LangSysTable and
// the index pair its "FeatureIndex" child shows.
class QZOVffLayoutLangSysFields : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffLayoutLangSysFields(QZOVffNode *parent, const char *name, int accessFlags);

    void createListItems() override;

protected:
    void loadLangSys(const LangSysTable &l);
    void storeLangSys(LangSysTable &l);

private:
    CoverageIndexList m_featureIndices{0, nullptr};
};

class QZOVffLayoutDefLangSysList : public QZOVffLayoutLangSysFields
{
    Q_OBJECT
public:
    QZOVffLayoutDefLangSysList(LangSysTable *record, QZOVffNode *parent, int accessFlags = 0);

    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(LangSysTable *record);
    LangSysTable *record() const { return m_record; }

private:
    LangSysTable *m_record = nullptr;
};

class QZOVffLayoutLangSysList : public QZOVffLayoutLangSysFields
{
    Q_OBJECT
public:
    QZOVffLayoutLangSysList(ScriptTable *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(ScriptTable *record);
    ScriptTable *record() const { return m_record; }

private:
    LangSysRecord *current() const;

    ScriptTable *m_record = nullptr;
};

class QZOVffLayoutScriptList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffLayoutScriptList(ScriptListTable *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(ScriptListTable *record);
    ScriptListTable *record() const { return m_record; }

private:
    ScriptListTable *m_record = nullptr;
};
