/*
 * Shows the version and the script, feature and lookup counts of a layout table as read-only
 * values, and writes them back to the same table when the node is stored.
 */
#include "qzovfflayoutheader.h"

#include "qzovfflayoutscripts.h"
#include "qzovffvalue.h"

QZOVffLayoutHeaderStruct::QZOVffLayoutHeaderStruct(LayoutTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabStruct(parent, "Header", accessFlags)
{
    QZOVffLayoutHeaderStruct::setRecord(record);
}

void QZOVffLayoutHeaderStruct::loadChildren()
{
    beginChildUpdate();
    // Without a record the header gets no values, but the update opened above is still closed
    // below.
    if (m_record) {
        addIntValue("Version", 15, int(m_record->version), false, AccessRead);
        addIntValue("ScriptCount", 10, m_record->scriptList.scriptCount, false, AccessRead);
        addIntValue("FeatureCount", 10, m_record->featureList.featureCount, false, AccessRead);
        addIntValue("LookupCount", 10, m_record->lookupList.lookupCount, false, AccessRead);
    }
    endChildUpdate();
}

void QZOVffLayoutHeaderStruct::storeChildren()
{
    if (!m_record)
        return;
    QZOVff::moveValue(&m_record->version, findValueChild("Version"), 4);
    layoutStoreCount(this, findValueChild("ScriptCount"), &m_record->scriptList.scriptCount);
    layoutStoreCount(this, findValueChild("FeatureCount"), &m_record->featureList.featureCount);
    layoutStoreCount(this, findValueChild("LookupCount"), &m_record->lookupList.lookupCount);
}

void QZOVffLayoutHeaderStruct::setRecord(void *record)
{
    m_record = static_cast<LayoutTable *>(record);
    // Only the pointer changes here; the values follow when loadChildren next runs on the node.
    markUnloaded();
}
