#pragma once
// Stub: the lookup list node until its own branch lands.
#include "layoutmodel.h"
#include "qzovffotftablist.h"

class QZOVffLayoutLookupList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffLayoutLookupList(LookupListTable *record, QZOVffNode *parent, int accessFlags = 0);

    bool loadItem(uint32_t n) override { return n < count(); }
    void setRecord(LookupListTable *record);
    LookupListTable *record() const { return m_record; }

private:
    LookupListTable *m_record = nullptr;
};
