#include "qzovfflayoutfeatures.h"

#include "layoutformats.h"
#include "nodepath.h"
#include "qzovfflayoutlists.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "sfntnum.h"

#include <cstdlib>
#include <iterator>

namespace {

const QZOVffLayoutParamsField kSizeFields[] = {
    {"DesignSize", &FeatureParams::designSize, QZOVffNode::AccessWrite},
    {"SubFamilyID", &FeatureParams::subfamilyIdentifier, QZOVffNode::AccessWrite},
    {"SubFamilyNameID", &FeatureParams::subfamilyNameId, QZOVffNode::AccessWrite},
    {"MinSize", &FeatureParams::rangeStart, QZOVffNode::AccessWrite},
    {"MaxSize", &FeatureParams::rangeEnd, QZOVffNode::AccessWrite},
};

const QZOVffLayoutParamsField kStylisticSetFields[] = {
    {"Version", &FeatureParams::version, QZOVffNode::AccessRead},
    {"UINameID", &FeatureParams::uiNameId, QZOVffNode::AccessWrite},
};

const int kTagType = 14;
const int kUint16Type = 10;

} // namespace

// ---- feature parameters

QZOVffLayoutFeatureParams::QZOVffLayoutFeatureParams(FeatureParams *record, QZOVffNode *parent, int accessFlags,
                                                     const QZOVffLayoutParamsField *fields, int fieldCount)
    : QZOVffOTFTabStruct(parent, "FeatureParams", accessFlags), m_fields(fields), m_fieldCount(fieldCount)
{
    // The user may drop the parameters of a feature or copy the node.
    setEditFlags(EditRemove | EditCopy);
    QZOVffLayoutFeatureParams::setRecord(record);
}

void QZOVffLayoutFeatureParams::setRecord(void *record)
{
    m_record = static_cast<FeatureParams *>(record);
    markUnloaded();
}

void QZOVffLayoutFeatureParams::loadChildren()
{
    beginChildUpdate();
    if (m_record)
        for (int i = 0; i < m_fieldCount; ++i)
            addIntValue(m_fields[i].name, kUint16Type, m_record->*m_fields[i].field, false, m_fields[i].accessFlags);
    endChildUpdate();
}

void QZOVffLayoutFeatureParams::storeChildren()
{
    if (!m_record)
        return;
    for (int i = 0; i < m_fieldCount; ++i)
        QZOVff::moveValue(&(m_record->*m_fields[i].field), findValueChild(m_fields[i].name), 2);
}

bool QZOVffLayoutFeatureParams::copyToClipboard(QZOVClipboard *)
{
    // Parameters travel with their feature only.
    return false;
}

QZOVffLayoutFeatureParams_size::QZOVffLayoutFeatureParams_size(FeatureParams *record, QZOVffNode *parent,
                                                               int accessFlags)
    : QZOVffLayoutFeatureParams(record, parent, accessFlags, kSizeFields, int(std::size(kSizeFields)))
{
}

QZOVffLayoutFeatureParams_ssNN::QZOVffLayoutFeatureParams_ssNN(FeatureParams *record, QZOVffNode *parent,
                                                               int accessFlags)
    : QZOVffLayoutFeatureParams(record, parent, accessFlags, kStylisticSetFields,
                                int(std::size(kStylisticSetFields)))
{
}

// ---- feature list

QZOVffLayoutFeatureList::QZOVffLayoutFeatureList(FeatureListTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "FeatureList", accessFlags)
{
    // Features are neither removed, copied nor added through the tree.
    setEditFlags(0);
    m_columnNames = {"FeatureTag", "FeatureParams", "LookupCount", "LookupIndex"};
    setRecord(record);
}

void QZOVffLayoutFeatureList::setRecord(FeatureListTable *record)
{
    m_record = record;
    setCount(record && record->featureRecords ? record->featureCount : 0);
    createListItems();
}

void QZOVffLayoutFeatureList::createListItems()
{
    intValueChild("FeatureTag", kTagType, AccessRead);
    intValueChild("LookupCount", kUint16Type, AccessRead);
    QZOVff::create<QZOVffLayoutIndexList>(child("LookupIndex"), this, "LookupIndex");
}

FeatureRecord *QZOVffLayoutFeatureList::currentRecord() const
{
    const int n = currentIndex();
    if (!m_record || !m_record->featureRecords || n < 0 || n >= m_record->featureCount)
        return nullptr;
    return &m_record->featureRecords[n];
}

QZOVffLayoutFeatureParams *QZOVffLayoutFeatureList::params() const
{
    return QZOVff::find<QZOVffLayoutFeatureParams>(const_cast<QZOVffLayoutFeatureList *>(this), "FeatureParams");
}

void QZOVffLayoutFeatureList::dropParams()
{
    delete params();
}

bool QZOVffLayoutFeatureList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->featureRecords || n >= m_record->featureCount)
        return false;
    FeatureRecord &rec = m_record->featureRecords[n];
    m_indices = {rec.lookupIndexCount, rec.lookupListIndices};
    intValueChild("FeatureTag", kTagType, AccessRead)->setInt(int(rec.featureTag));
    if (rec.featureParamsOffset == 0) {
        dropParams();
    } else {
        const LayoutParamsKind kind = LayoutFeatureParamsKind(rec.featureTag);
        if (kind == PARAMS_SIZE) {
            QZOVff::create<QZOVffLayoutFeatureParams_size>(params(), this)->setRecord(&rec.featureParams);
        } else if (kind == PARAMS_STYLISTIC_SET) {
            QZOVff::create<QZOVffLayoutFeatureParams_ssNN>(params(), this)->setRecord(&rec.featureParams);
        } else {
            dropParams();
            QZOVffValue *tag = findValueChild("FeatureTag");
            postMessage(tr("[WARNING] %1 feature in '%2' table, FeatureParams offset %3 != NULL, not supported.")
                            .arg(tag ? tag->text() : QStringLiteral("???"),
                                 QLatin1String(nodePath().contains("GPOS") ? "GPOS" : "GSUB"))
                            .arg(rec.featureParamsOffset),
                        true);
        }
    }
    intValueChild("LookupCount", kUint16Type, AccessRead)->setInt(rec.lookupIndexCount);
    QZOVff::create<QZOVffLayoutIndexList>(child("LookupIndex"), this, "LookupIndex")->setRecord(&m_indices);
    return true;
}

void QZOVffLayoutFeatureList::storeItem()
{
    FeatureRecord *rec = currentRecord();
    if (!rec)
        return;
    if (QZOVffValue *v = findValueChild("FeatureTag"))
        rec->featureTag = uint32_t(v->intValue());
    if (QZOVffValue *v = findValueChild("LookupCount"))
        rec->lookupIndexCount = uint16_t(v->intValue());
    if (QZOVffLayoutFeatureParams *p = params())
        p->storeChildren();
    if (QZOVffLayoutIndexList *list = QZOVff::find<QZOVffLayoutIndexList>(this, "LookupIndex"))
        list->storeChildren();
}

int QZOVffLayoutFeatureList::paramsFeatureIndex(const QZOVffSelection &sel)
{
    const QByteArray &path = sel.path();
    if (nodePathLastName(path) != "FeatureParams")
        return -1;
    const QByteArray item = nodePathParent(path, true);
    if (nodePathStripIndex(item) != basePath())
        return -1;
    const qsizetype hash = item.lastIndexOf('#');
    if (hash < 0 || item.indexOf('/', hash) >= 0 || hash + 1 >= item.size())
        return -1;
    bool ok = false;
    const uint n = item.mid(hash + 1).toUInt(&ok);
    return ok && n < count() ? int(n) : -1;
}

bool QZOVffLayoutFeatureList::acceptsParams(int feature) const
{
    if (!m_record || !m_record->featureRecords || feature < 0 || feature >= m_record->featureCount)
        return false;
    const LayoutParamsKind kind = LayoutFeatureParamsKind(m_record->featureRecords[feature].featureTag);
    return kind == PARAMS_SIZE || kind == PARAMS_STYLISTIC_SET;
}

bool QZOVffLayoutFeatureList::canGrowSelection(const QZOVffSelection &sel)
{
    if (QZOVffOTFTabList::canGrowSelection(sel))
        return true;
    // A read-only font's model must not change behind its back.
    return !isReadOnly() && acceptsParams(paramsFeatureIndex(sel));
}

bool QZOVffLayoutFeatureList::grow(const QZOVffSelection &sel)
{
    const int n = paramsFeatureIndex(sel);
    if (n < 0 || !acceptsParams(n))
        return false;
    m_record->featureRecords[n].featureParamsOffset = 1;
    markUnloaded();
    return true;
}

bool QZOVffLayoutFeatureList::removeChild(const QByteArray &childPath, int fixupMode, bool notify)
{
    const int n = paramsFeatureIndex(QZOVffSelection(childPath));
    if (n < 0 || !m_record || !m_record->featureRecords)
        return false;
    m_record->featureRecords[n].featureParamsOffset = 0;
    fixup(fixupMode);
    markUnloaded();
    if (notify && fixupMode > 0)
        setChanged(childPath);
    return true;
}

bool QZOVffLayoutFeatureList::pasteFromClipboard(QZOVClipboard *, const QZOVffSelection &)
{
    return false;
}
