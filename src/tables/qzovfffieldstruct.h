#pragma once
// A table struct whose value children come from a table of rows over the
// codec's field table: the node shows, and stores back, exactly the fields
// the codec reads and writes.
#include "qzovffotftabnode.h"
#include "sfntfields.h"

struct QZOVffFieldRow {
    const char *node;  // the value child's name
    const char *field; // the codec's field name
    int type;          // value type of the validator
    bool hex;
    int access;        // 1 read-only, 2 editable
};

class QZOVffFieldStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffFieldStruct(void *record, QZOVffNode *parent, const SfntField *fields, int fieldCount,
                      const QZOVffFieldRow *rows, int rowCount, int accessFlags = 0);
    // For a family whose record node is not named "Struct".
    QZOVffFieldStruct(const char *name, void *record, QZOVffNode *parent, const SfntField *fields, int fieldCount,
                      const QZOVffFieldRow *rows, int rowCount, int accessFlags = 0);

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

protected:
    // How many rows the record shows; all of them unless a family says less.
    virtual int visibleRows() const { return m_rowCount; }

private:
    const SfntField *fieldOf(const QZOVffFieldRow &row) const;

    void *m_record = nullptr;
    const SfntField *m_fields;
    int m_fieldCount;
    const QZOVffFieldRow *m_rows;
    int m_rowCount;
};
