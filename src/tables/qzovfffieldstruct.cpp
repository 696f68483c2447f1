/*
 * Shows the members of a record struct as value children and copies them back. The rows choose the
 * fields and their child names, while the codec's field table gives each member's offset and
 * width. The record is not owned here, so its holder must call setRecord before that memory moves
 * or goes away.
 */
#include "qzovfffieldstruct.h"

#include "qzovffvalue.h"

#include <cstring>

QZOVffFieldStruct::QZOVffFieldStruct(void *record, QZOVffNode *parent, const SfntField *fields, int fieldCount,
                                     const QZOVffFieldRow *rows, int rowCount, int accessFlags)
    : QZOVffFieldStruct("Struct", record, parent, fields, fieldCount, rows, rowCount, accessFlags)
{
}

QZOVffFieldStruct::QZOVffFieldStruct(const char *name, void *record, QZOVffNode *parent, const SfntField *fields,
                                     int fieldCount, const QZOVffFieldRow *rows, int rowCount, int accessFlags)
    : QZOVffOTFTabStruct(parent, name, accessFlags),
      m_fields(fields),
      m_fieldCount(fieldCount),
      m_rows(rows),
      m_rowCount(rowCount)
{
    // Qualified because a virtual call in a constructor would not reach a derived class anyway.
    QZOVffFieldStruct::setRecord(record);
}

void QZOVffFieldStruct::setRecord(void *record)
{
    m_record = record;
    markUnloaded();
}

const SfntField *QZOVffFieldStruct::fieldOf(const QZOVffFieldRow &row) const
{
    // Entries without a name are skipped, as strcmp must not get null.
    for (int i = 0; i < m_fieldCount; ++i)
        if (m_fields[i].name && strcmp(m_fields[i].name, row.field) == 0)
            return &m_fields[i];
    return nullptr;
}

static int readMember(const void *record, const SfntField &f)
{
    // memcpy works at any alignment. The byte 0xFF becomes 255 as U8 but -1 as S8.
    const char *p = static_cast<const char *>(record) + f.recordOffset;
    switch (f.type) {
    case SFNT_FIELD_U8: {
        uint8_t v;
        memcpy(&v, p, 1);
        return v;
    }
    case SFNT_FIELD_S8: {
        int8_t v;
        memcpy(&v, p, 1);
        return v;
    }
    case SFNT_FIELD_U16: {
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    case SFNT_FIELD_S16: {
        int16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    // A 24-bit field is also read as a four-byte member.
    case SFNT_FIELD_U24:
    case SFNT_FIELD_U32:
    case SFNT_FIELD_S32: {
        int32_t v;
        memcpy(&v, p, 4);
        return v;
    }
    case SFNT_FIELD_ZERO:
        break;
    }
    return 0;
}

void QZOVffFieldStruct::loadChildren()
{
    beginChildUpdate();
    if (m_record) {
        const int n = visibleRows();
        for (int i = 0; i < n; ++i) {
            const SfntField *f = fieldOf(m_rows[i]);
            if (f)
                addIntValue(m_rows[i].node, m_rows[i].type, readMember(m_record, *f), m_rows[i].hex,
                            m_rows[i].access);
        }
    }
    endChildUpdate();
}

void QZOVffFieldStruct::storeChildren()
{
    // Normal for metrics nodes while their list has no item selected.
    if (!m_record)
        return;
    const int n = visibleRows();
    for (int i = 0; i < n; ++i) {
        const SfntField *f = fieldOf(m_rows[i]);
        QZOVffValue *v = findValueChild(m_rows[i].node);
        if (!f || !v)
            continue;
        void *member = static_cast<char *>(m_record) + f->recordOffset;
        // The width comes from the codec's field type, not from the row's display type, so
        // neighbouring members stay untouched.
        moveValue(member, v, sfntFieldTypeWidth(f->type));
    }
}
