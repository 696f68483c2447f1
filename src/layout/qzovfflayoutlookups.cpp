#include "qzovfflayoutlookups.h"

QZOVffLayoutLookupList::QZOVffLayoutLookupList(LookupListTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "LookupList", accessFlags)
{
    setEditFlags(0);
    setRecord(record);
}

void QZOVffLayoutLookupList::setRecord(LookupListTable *record)
{
    m_record = record;
    setCount(record && record->lookups ? record->lookupCount : 0);
}
