/*
 * Presents a NameTable as a small node tree in which the naming node, the header struct and the
 * record list each keep their own pointer to the table. Table bytes enter through decode and leave
 * through encode, while single strings pass through the free functions, which pick a codec from
 * the platform, encoding and language. When the table is replaced, the struct and the list must
 * both be given the new pointer through their setRecord.
 */
#pragma once
// The 'name' table node: its header as "Header" and its records as "List",
// one record at a time, each string shown and edited as text through the
// codec of the record's platform and encoding.
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"
#include "sfntname.h"

#include <QString>

class QTextCodec;
class QZOVClipboard;
class QZOVffValue;

QTextCodec *nameTextCodec(int platformID, int encodingID, int languageID);
bool hasNoNameCodec(int platformID, int encodingID, int languageID);
// The length counts bytes, not characters: in a two-byte encoding a length of 10 gives 5
// characters.
QString decodeNameString(const uint8_t *bytes, uint16_t length, int platformID, int encodingID, int languageID);
// Null and length 0 on failure; the text is cut to 65535 bytes.
uint8_t *encodeNameString(const QString &text, int platformID, int encodingID, int languageID, uint16_t *length);
// The string and its length are passed by address together because a new text can change both, and
// they must always describe the same block.
bool storeNameString(uint8_t **string, uint16_t *length, QZOVffValue *value, int platformID, int encodingID,
                     int languageID);
uint8_t *copyNameString(const uint8_t *bytes, uint16_t length, int platformID, int encodingID, int languageID,
                        uint16_t *outLength);

class QZOVffNamingNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    explicit QZOVffNamingNode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffNamingNode() override;

    void loadChildren() override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

    NameTable *nameTable() const { return m_record; }
    void mergeExternal(QZOVClipboard *clip, bool replace);

private:
    // Null until a table is converted, and record() hands out that null, so callers test it before
    // use.
    NameTable *m_record = nullptr;
};

class QZOVffNameHeaderStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffNameHeaderStruct(NameTable *record, QZOVffNode *parent, int accessFlags = 0);

    void loadChildren() override;
    // Does nothing, so storing this node copies no value from its children back to the table.
    void storeChildren() override {}
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

private:
    NameTable *m_record = nullptr;
};

class QZOVffNameRecordList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffNameRecordList(NameTable *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    void setChanged(const QByteArray &path) override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int mode) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    void setRecord(NameTable *record);
    NameTable *record() const { return m_record; }

    bool isLockedName(const QString &text, int platformID, int encodingID, int languageID, int nameID);

private:
    NameTable *m_record = nullptr;
};
