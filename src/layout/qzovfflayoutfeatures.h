#pragma once
// Stub: the feature list node until its own branch lands.
#include "layoutmodel.h"
#include "qzovffotftablist.h"

class QZOVffLayoutFeatureList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffLayoutFeatureList(FeatureListTable *record, QZOVffNode *parent, int accessFlags = 0);

    bool loadItem(uint32_t n) override { return n < count(); }
    void setRecord(FeatureListTable *record);
    FeatureListTable *record() const { return m_record; }

private:
    FeatureListTable *m_record = nullptr;
};
