#pragma once
// The lookup list of a GSUB or GPOS table and the subtables of its current
// lookup. The subtable list chooses the node of each subtable from the lookup
// type and format and warns about those it cannot show.
#include "layoutmodel.h"
#include "qzovffotftablist.h"

class QZOVffLayoutSubtableList;

class QZOVffLayoutLookupList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffLayoutLookupList(LookupListTable *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(LookupListTable *record);
    LookupListTable *record() const { return m_record; }
    QZOVffLayoutSubtableList *subtables() const;

private:
    LookupListTable *m_record = nullptr;
};

// One subtable per item: its format and, where a node class shows the lookup
// type and format, that node as "Positioning" (GPOS) or "Substitution" (GSUB).
class QZOVffLayoutSubtableList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffLayoutSubtableList(LookupTable *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(LookupTable *record);
    LookupTable *record() const { return m_record; }
    bool isGpos() const { return m_gpos; }
    QZOVffNode *subtableNode() const;

private:
    void loadSubtable(uint32_t n);
    // The node of a supported kind, kept when present is of its class;
    // null while a kind has no node class.
    QZOVffNode *makeSubtableNode(QZOVffNode *present, uint16_t type, SubTableStruct &subtable);

    LookupTable *m_record = nullptr;
    bool m_gpos;
    int m_lastLookupType = -1;
    int m_lastGposFormat = -1;
    int m_lastGsubFormat = -1;
};
