#pragma once
// Single adjustment and cursive attachment subtables of GPOS. Both show
// flattened lists and copy the edited values back into the model when
// stored: the placements and advances of a single adjustment (format 1: its
// one shared value record), the anchor coordinates of cursive records.
#include "layoutflatlists.h"
#include "layoutmodel.h"
#include "qzovfflayoutlists.h"
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"

class QZOVffGPOSLut1GIDValueList;

// Handed the SubTableStruct itself, as the list builder takes it.
class QZOVffGPOSLut1Struct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffGPOSLut1Struct(SubTableStruct *record, QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffGPOSLut1Struct() override;

    void loadChildren() override;
    void storeChildren() override;
    // A format-1 edit reaches the model at once, so every glyph shows it.
    void setChanged(const QByteArray &path) override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

private:
    SubTableStruct *m_record = nullptr;
    GPOSLut1GIDValueList *m_list = nullptr;
    // The subtable with format 1's one value record counted (the model keeps
    // valueCount 0 there); zero for other formats.
    SinglePosSubtable m_view{};
};

class QZOVffGPOSLut1GIDValueList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGPOSLut1GIDValueList(GPOSLut1GIDValueList *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(GPOSLut1GIDValueList *record);
    GPOSLut1GIDValueList *record() const { return m_record; }

private:
    GPOSLut1GIDValueList *m_record = nullptr;
    LayoutValueDeviceColumns m_devices;
};

class QZOVffGPOSLut3List : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGPOSLut3List(CursivePosSubtable *record, QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffGPOSLut3List() override;

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(CursivePosSubtable *record);
    CursivePosSubtable *record() const { return m_record; }

private:
    CursivePosSubtable *m_record = nullptr;
    GPOSLut3List *m_list = nullptr;
};
