#pragma once
// The "Header" of a GSUB or GPOS table node: version and the three counts.
#include "layoutmodel.h"
#include "qzovffotftabnode.h"

class QZOVffLayoutHeaderStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffLayoutHeaderStruct(LayoutTable *record, QZOVffNode *parent, int accessFlags = 0);

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

private:
    LayoutTable *m_record = nullptr;
};
