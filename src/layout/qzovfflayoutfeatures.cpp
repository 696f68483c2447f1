/*
 * Sizes a feature list node from its table, with zero items when the table or its record array is
 * null.
 */
#include "qzovfflayoutfeatures.h"

QZOVffLayoutFeatureList::QZOVffLayoutFeatureList(FeatureListTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "FeatureList", accessFlags)
{
    setEditFlags(0);
    setRecord(record);
}

void QZOVffLayoutFeatureList::setRecord(FeatureListTable *record)
{
    m_record = record;
    setCount(record && record->featureRecords ? record->featureCount : 0);
}
