#pragma once
// List nodes over the flattened layout lists: a counted array of 16-bit
// numbers (glyph ids, point or feature indices), a counted array of such
// arrays, and the (size, delta) pairs of a device table. They show records
// owned elsewhere (the model, a flattened list, a parent's item) and never
// allocate or free them. Their values are read-only.
#include "layoutlists.h"
#include "qzovffotftablist.h"

#include <string>

class QZOVffValue;

// The value child of the name under list, made read-only on first use.
QZOVffValue *layoutValueChild(QZOVffNode *list, const char *name, int type);

class QZOVffLayoutIndexList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    // The item name follows from the list's name ("AttachPoint" items are
    // "PointIndex", coverage-like lists "GID", others "Index").
    QZOVffLayoutIndexList(CoverageIndexList *record, QZOVffNode *parent, const char *name, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(CoverageIndexList *record);
    CoverageIndexList *record() const { return m_record; }

    static const char *itemNameFor(const char *listName, const QByteArray &parentPath);

private:
    CoverageIndexList *m_record = nullptr;
};

class QZOVffLayoutIndexListList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    // Items are shown by one inner index list named "MarkGlyphSet" under
    // "MarkGlyphSetsDef", "ClassGIDList" under the class definition names,
    // "Coverage" otherwise.
    QZOVffLayoutIndexListList(CoverageIndexListList *record, QZOVffNode *parent, const char *name,
                              int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(CoverageIndexListList *record);
    CoverageIndexListList *record() const { return m_record; }
    QZOVffLayoutIndexList *inner() const;

    static const char *itemNameFor(const char *listName);

private:
    CoverageIndexListList *m_record = nullptr;
};

class QZOVffLayoutDeviceTable : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffLayoutDeviceTable(DeviceDeltaList *record, QZOVffNode *parent, const char *name, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(DeviceDeltaList *record);
    DeviceDeltaList *record() const { return m_record; }

private:
    DeviceDeltaList *m_record = nullptr;
};

// The device tables named by the device words of the value record a list
// item shows: beside each device column a device table list, named after
// the column with "Tab" added, over the table of the subtable's store that
// the word names (empty for 0). The lists of the item shown are kept here;
// slots tell the columns apart.
class LayoutValueDeviceColumns
{
public:
    static constexpr int kSlots = 8;
    LayoutValueDeviceColumns() = default;
    LayoutValueDeviceColumns(const LayoutValueDeviceColumns &) = delete;
    LayoutValueDeviceColumns &operator=(const LayoutValueDeviceColumns &) = delete;
    ~LayoutValueDeviceColumns();

    // The column's device table child made or removed by whether the
    // column is there.
    static void keep(QZOVffNode *list, const std::string &column, bool present);
    void show(QZOVffNode *list, const std::string &column, int slot, const ValueDeviceStore *store, int16_t word);

private:
    DeviceDeltaList m_lists[kSlots]{};
};
