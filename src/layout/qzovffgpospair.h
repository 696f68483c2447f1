#pragma once
// Pair adjustment subtables (GPOS lookup type 2). Each format has a struct
// node that owns the flattened pairs of its subtable and packs edited
// placements and advances back into the model's value records, and a list
// that shows those pairs one per item. The layout viewers reach the lists by
// their names below a subtable item, so the names are fixed.
#include "layoutflatlists.h"
#include "layoutlists.h"
#include "layoutmodel.h"
#include "qzovfflayoutlists.h"
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"

struct SubTableStruct;

// The pairs of a flattened list; the value columns follow its two value
// formats. The list belongs to the struct above.
class QZOVffGPOSLut2PairColumns : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(GPOSLut2PairList *record);
    GPOSLut2PairList *record() const { return m_record; }

protected:
    QZOVffGPOSLut2PairColumns(GPOSLut2PairList *record, QZOVffNode *parent, int accessFlags, const char *name,
                              const char *firstName, const char *secondName);

private:
    const char *m_elementNames[2];
    GPOSLut2PairList *m_record = nullptr;
    LayoutValueDeviceColumns m_devices;
};

// Format 1: glyph pairs.
class QZOVffGPOSLut2Fmt1PairList : public QZOVffGPOSLut2PairColumns
{
    Q_OBJECT
public:
    QZOVffGPOSLut2Fmt1PairList(GPOSLut2PairList *record, QZOVffNode *parent, int accessFlags = 0);
};

// Format 2: class pairs, class 1 major.
class QZOVffGPOSLut2Fmt2PairList : public QZOVffGPOSLut2PairColumns
{
    Q_OBJECT
public:
    QZOVffGPOSLut2Fmt2PairList(GPOSLut2PairList *record, QZOVffNode *parent, int accessFlags = 0);
};

// What both formats share: the pair list and the packing of its values.
class QZOVffGPOSLut2Struct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    ~QZOVffGPOSLut2Struct() override;
    void *record() const override { return m_record; }
    GPOSLut2PairList *pairs() const { return m_pairs; }

protected:
    QZOVffGPOSLut2Struct(QZOVffNode *parent, int accessFlags, uint16_t format);
    // Rebuilds the pair list from record, keeping the record.
    void rebuildPairs(void *record);
    // After the lists were rebuilt: children that exist are fed again at once,
    // so that none keeps reading a freed list.
    void refreshChildren();
    void packPairs();
    void postBuildFailure(const char *message, SfntStatus rc);

    void *m_record = nullptr;
    GPOSLut2PairList *m_pairs = nullptr;

private:
    uint16_t m_format;
};

class QZOVffGPOSLut2Fmt1Struct : public QZOVffGPOSLut2Struct
{
    Q_OBJECT
public:
    QZOVffGPOSLut2Fmt1Struct(PairPosFormat1Subtable *record, QZOVffNode *parent, int accessFlags = 0);

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    PairPosFormat1Subtable *subtable() const { return static_cast<PairPosFormat1Subtable *>(m_record); }
};

class QZOVffGPOSLut2Fmt2Struct : public QZOVffGPOSLut2Struct
{
    Q_OBJECT
public:
    QZOVffGPOSLut2Fmt2Struct(PairPosFormat2Subtable *record, QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffGPOSLut2Fmt2Struct() override;

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    PairPosFormat2Subtable *subtable() const { return static_cast<PairPosFormat2Subtable *>(m_record); }

private:
    void freeLists();

    CoverageIndexListList m_classes1{0, nullptr};
    CoverageIndexListList m_classes2{0, nullptr};
    CoverageIndexList m_coverage{0, nullptr};
};
