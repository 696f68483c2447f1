#include "qzovffuglnode.h"

#include "cffnames.h"
#include "qzovffvalue.h"
#include "sfntcmap.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <cstdlib>
#include <cstring>

QZOVffUGLNode::QZOVffUGLNode(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffOTFTabNode(parent, name, accessFlags)
{
    setTag(SfntStringToTag(name));
    // Removal and pasting of the whole table stay as for a raw table.
    setEditFlags(editFlags() | EditRemove);
}

QZOVffUGLNode::~QZOVffUGLNode()
{
    QZOVffUGLNode::freeRecord();
}

uint16_t QZOVffUGLNode::decode(const uint8_t *bytes, uint32_t count)
{
    freeRecord();
    return CffExtIntGlyphNames(bytes, count, &m_names);
}

uint16_t QZOVffUGLNode::encode(uint8_t **bytes, uint32_t *count)
{
    // Nothing here edits the table: it goes back byte for byte.
    *bytes = nullptr;
    *count = 0;
    const uint8_t *raw = nullptr;
    uint32_t length = 0;
    if (uint16_t rc = externalTableData(&raw, &length))
        return rc;
    const uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
    if (padded > 0x7FFFFFFF)
        return SFNT_NO_MEMORY;
    auto *out = static_cast<uint8_t *>(ttCalloc(int(padded)));
    if (!out)
        return SFNT_NO_MEMORY;
    if (length)
        memcpy(out, raw, length);
    *bytes = out;
    *count = length;
    return 0;
}

void QZOVffUGLNode::freeRecord()
{
    CffFreeGlyphNames(&m_names);
}

CffGlyphNames *QZOVffUGLNode::glyphNames()
{
    ensureRecord();
    return m_names;
}

int QZOVffUGLNode::targetType()
{
    CffGlyphNames *names = glyphNames();
    return names ? (names->isCid ? 5 : 4) : 0;
}

bool QZOVffUGLNode::collectGlyphInfo(QZOVffUGLNode *node, uint32_t *count, CmapMapping **records, int *codeSize,
                                     int *glyphSize)
{
    CffGlyphNames *names = node ? node->glyphNames() : nullptr;
    if (!names || !names->isCid || !count || !records)
        return false;
    const uint32_t n = names->glyphCount;
    auto *out = static_cast<CmapMapping *>(zovmalloc(int(sizeof(CmapMapping) * (n ? n : 1))));
    if (!out)
        return false;
    for (uint32_t g = 0; g < n; ++g)
        out[g] = CmapMapping{names->ids[g], kCmapPlainSelector, uint16_t(g), 0};
    *count = n;
    *records = out;
    if (codeSize)
        *codeSize = 2;
    if (glyphSize)
        *glyphSize = 2;
    return true;
}

void QZOVffUGLNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (m_names) {
        // The list class follows the kind of font the table holds now.
        QZOVffNode *current = child("GlyphInfo");
        const bool hasCidList = qobject_cast<QZOVffCffCIDGlyphInfoList *>(current) != nullptr;
        if (current && hasCidList != bool(m_names->isCid)) {
            delete current;
            current = nullptr;
        }
        QZOVffCffT1GlyphInfoList *list = nullptr;
        if (m_names->isCid)
            list = QZOVff::create<QZOVffCffCIDGlyphInfoList>(current, this);
        else
            list = QZOVff::create<QZOVffCffT1GlyphInfoList>(current, this);
        list->setRecord(m_names);
        addChild(list);
    }
    endChildUpdate();
}

QZOVffCffT1GlyphInfoList::QZOVffCffT1GlyphInfoList(CffGlyphNames *names, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "GlyphInfo", accessFlags ? accessFlags : 1)
{
    // Glyphs are neither removed, copied nor added here.
    setEditFlags(0);
    m_columnNames = {"id"};
    setRecord(names);
}

QZOVffCffCIDGlyphInfoList::QZOVffCffCIDGlyphInfoList(CffGlyphNames *names, QZOVffNode *parent, int accessFlags)
    : QZOVffCffT1GlyphInfoList(names, parent, accessFlags)
{
}

void QZOVffCffT1GlyphInfoList::setRecord(CffGlyphNames *names)
{
    m_names = names;
    setCount(names ? names->glyphCount : 0);
    createListItems();
}

void QZOVffCffT1GlyphInfoList::createListItems()
{
}

bool QZOVffCffT1GlyphInfoList::loadItem(uint32_t n)
{
    if (!m_names || n >= m_names->glyphCount)
        return false;
    // A glyph without a name shows an empty text.
    QByteArray name(256, '\0');
    const int length = CffGlyphNameText(m_names, n, name.data(), size_t(name.size()));
    if (length >= name.size()) {
        name.resize(length + 1);
        CffGlyphNameText(m_names, n, name.data(), size_t(name.size()));
    }
    const QString text = QString::fromLatin1(name.constData());
    beginChildUpdate();
    if (QZOVffValue *v = findValueChild("id")) {
        v->parseText(text);
        addChild(v);
    } else {
        new QZOVffValue(this, text, "id", 1);
    }
    endChildUpdate();
    return true;
}
