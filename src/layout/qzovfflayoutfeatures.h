#pragma once
// The feature list of a GSUB or GPOS table and the parameters of its 'size'
// and stylistic-set features. The nodes point into the layout model and never
// copy or free it.
#include "layoutlists.h"
#include "layoutmodel.h"
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"

class QZOVffLayoutIndexList;
class QZOVffValue;

// One 16-bit field of a FeatureParams group and how it is shown.
struct QZOVffLayoutParamsField {
    const char *name;
    uint16_t FeatureParams::*field;
    int accessFlags;
};

// The parameters of one feature, a value per field of its group. The node
// can be removed and copied (copying makes no clipboard item).
class QZOVffLayoutFeatureParams : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    void loadChildren() override;
    void storeChildren() override;
    bool copyToClipboard(QZOVClipboard *clip) override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

protected:
    QZOVffLayoutFeatureParams(FeatureParams *record, QZOVffNode *parent, int accessFlags,
                              const QZOVffLayoutParamsField *fields, int fieldCount);

private:
    FeatureParams *m_record = nullptr;
    const QZOVffLayoutParamsField *m_fields;
    int m_fieldCount;
};

class QZOVffLayoutFeatureParams_size : public QZOVffLayoutFeatureParams
{
    Q_OBJECT
public:
    QZOVffLayoutFeatureParams_size(FeatureParams *record, QZOVffNode *parent, int accessFlags = 0);
};

class QZOVffLayoutFeatureParams_ssNN : public QZOVffLayoutFeatureParams
{
    Q_OBJECT
public:
    QZOVffLayoutFeatureParams_ssNN(FeatureParams *record, QZOVffNode *parent, int accessFlags = 0);
};

// One feature record per item: tag, parameters, lookup count and indices.
// Parameters of a 'size' or ss01-ss20 feature are added by growing its
// "FeatureParams" child and dropped by removing it; featureParamsOffset marks
// their presence for the encoder.
class QZOVffLayoutFeatureList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffLayoutFeatureList(FeatureListTable *record, QZOVffNode *parent, int accessFlags = 0);

    bool canGrowSelection(const QZOVffSelection &sel) override;
    void createListItems() override;
    bool removeChild(const QByteArray &childPath, int fixupMode, bool notify) override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    bool grow(const QZOVffSelection &sel) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(FeatureListTable *record);
    FeatureListTable *record() const { return m_record; }

    int paramsFeatureIndex(const QZOVffSelection &sel);
    bool acceptsParams(int feature) const;

private:
    FeatureRecord *currentRecord() const;

    QZOVffLayoutFeatureParams *params() const;
    void dropParams();

    FeatureListTable *m_record = nullptr;
    // The lookup indices of the current feature, as the index list reads them.
    CoverageIndexList m_indices{0, nullptr};
};
