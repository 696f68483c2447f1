#pragma once
// Base of every table node: sits between a table's bytes in the font's
// directory and its native record, converting on demand and back on store.
#include "qzovffnode.h"
#include "qzovffstruct.h"
#include "sfntstatus.h"

#include <cstdint>

struct SfntFont;
struct SfntTableEntry;

// The table directory of the font that holds a table node. The font nodes
// sit above the table node families and implement it; the font file class
// registers how a node finds its font when it is first made.
class QZOVffTableDirectory
{
public:
    virtual ~QZOVffTableDirectory() = default;
    virtual SfntFont *sfntFont() const = 0;
    virtual uint16_t findTable(uint32_t tag, SfntTableEntry **entry) = 0;
    virtual uint16_t addTable(const SfntTableEntry *entry) = 0;
    virtual void removeTable(uint32_t tag) = 0;
    virtual int numGlyphs(bool *ok) = 0;
    // Fill and free the glyph-name table of the layout listings.
    virtual void buildListingGlyphNames() {}
    virtual void freeListingGlyphNames() {}
};

// The font that holds node, else the first font of its file; null while no
// lookup is registered, as no font file node exists then.
QZOVffTableDirectory *tableDirectoryOf(QZOVffNode *node);
void setTableDirectoryLookup(QZOVffTableDirectory *(*lookup)(QZOVffNode *node));

// The name of a table's node: its tag, "OS2" for 'OS/2', and "0x" and eight
// hex digits for a tag that a node path cannot hold (a zero byte would end
// the name and leave the node without a parent to own it, a slash would
// split the path).
QByteArray tableNodeName(uint32_t tag);
bool tableNodeNamedByNumber(uint32_t tag);
// The tag that tableNodeName() gave name; found says whether it is one.
uint32_t tagOfTableNodeName(const QByteArray &name, bool *found = nullptr);

class QZOVffOTFTabNode : public QZOVffNode
{
    Q_OBJECT
public:
    QZOVffOTFTabNode(QZOVffNode *parent, const char *name, int accessFlags = 0);

    virtual void *record() const = 0;
    virtual void externToIntern();
    virtual bool internToExtern();
    virtual uint16_t decode(const uint8_t *bytes, uint32_t count) = 0;
    virtual uint16_t encode(uint8_t **bytes, uint32_t *count) = 0;
    virtual void freeRecord() = 0;

    void dumpText(const QString &fileName) override;
    void loadChildren() override;
    void storeChildren() override;
    void unloadChildren() override;
    bool copyToClipboard(QZOVClipboard *clip) override;

    uint32_t tag() const { return m_tag; }
    uint16_t externalTableData(uint32_t tag, const uint8_t **bytes, uint32_t *count);
    uint16_t externalTableData(const uint8_t **bytes, uint32_t *count) { return externalTableData(m_tag, bytes, count); }
    uint16_t encodedTableData(uint8_t **bytes, uint32_t *count);
    void freeEncodedTableData(uint8_t **bytes);
    uint16_t setExternalTable(uint32_t tag, uint8_t *bytes, uint32_t count);
    void ensureRecord();
    void dropRecord();
    uint16_t dumpTable(SfntFont *font, const char *fileName);
    // A copy of the table as the font's directory holds it, for a table that
    // goes back unchanged.
    uint16_t encodeAsRead(uint8_t **bytes, uint32_t *count);

protected:
    void setTag(uint32_t tag) { m_tag = tag; }
    // Clears encode's output; true when there is no record, which encodes to
    // no bytes.
    static bool encodesNothing(const void *record, uint8_t **bytes, uint32_t *count)
    {
        *bytes = nullptr;
        *count = 0;
        return !record;
    }
    // A zero-padded heap copy of length bytes, as encode hands them out.
    static uint16_t paddedCopy(const uint8_t *source, uint32_t length, uint8_t **bytes, uint32_t *count);
    // Decodes the bytes the table would be saved as now into *out.
    template <class T>
    uint16_t decodeEncoded(SfntStatus (*decode)(const uint8_t *, uint32_t, T **), T **out)
    {
        uint8_t *bytes = nullptr;
        uint32_t count = 0;
        uint16_t rc = encodedTableData(&bytes, &count);
        if (rc == 0 && bytes)
            rc = decode(bytes, count, out);
        freeEncodedTableData(&bytes);
        return rc;
    }

private:
    uint32_t m_tag = 0;
};

// A table without a codec: its record is a copy of the raw bytes.
struct ExtTableRecord {
    uint8_t *bytes;
    uint32_t size;
};

class QZOVffOTFExtTable : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    QZOVffOTFExtTable(QZOVffNode *parent, const char *tagName, int accessFlags = 0);
    // For a table whose node name is not its tag ('OS/2' is named "OS2").
    QZOVffOTFExtTable(QZOVffNode *parent, const char *name, uint32_t tag, int accessFlags);
    ~QZOVffOTFExtTable() override;

    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

private:
    ExtTableRecord *m_record = nullptr;
};

// Base of the record nodes of a table.
class QZOVffOTFTabStruct : public QZOVffStruct
{
    Q_OBJECT
public:
    QZOVffOTFTabStruct(QZOVffNode *parent, const char *name, int accessFlags = 0);

    virtual void setRecord(void *record) = 0;
    virtual void *record() const = 0;

    void dumpText(const QString &fileName) override;
};
