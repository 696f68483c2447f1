#pragma once
// The node of one GSUB or GPOS table: owns the decoded layout model and
// shows it as "Header", "ScriptList", "FeatureList" and "LookupList".
#include "layoutencode.h"
#include "layoutmodel.h"
#include "qzovffotftabnode.h"

class QZOVffLayoutTableNode : public QZOVffOTFExtTable
{
    Q_OBJECT
public:
    QZOVffLayoutTableNode(QZOVffNode *parent, const char *tagName, int accessFlags = 0);
    ~QZOVffLayoutTableNode() override;

    void loadChildren() override;
    void setChanged(const QByteArray &path) override;
    void *record() const override { return m_table; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

    bool isGpos() const { return m_gpos; }

private:
    uint16_t encodeInMode(int mode, uint8_t **bytes, uint32_t *count, LayoutEncodeStop *stop);

    LayoutTable *m_table = nullptr;
    bool m_gpos;
};
