/*
 * Shows the scripts of the layout model as nested lists and writes their values back. Loading an
 * item copies plain fields from the record at that index into value children and points the child
 * lists into the same record; storing reads the values back by name and then goes down through
 * storeChildren(). The lists hold pointers into the model and release nothing, so the model has to
 * outlive them or setRecord() has to be called again. Children are looked up by name, so creating,
 * loading and storing must use the same names.
 */
#include "qzovfflayoutscripts.h"

#include "qzovfflayoutlists.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"

namespace {

// Tags are shown by their 32-bit value; the validator gives the characters.
constexpr int kTag = 14;
constexpr int kUShort = 10;

// A child that is not found leaves the field as it was, so a misspelled name loses the edit
// without a message.
void storeValue(QZOVffNode *list, const char *name, uint16_t *field)
{
    if (QZOVffValue *v = list->findValueChild(name))
        *field = uint16_t(v->intValue());
}

// The tag passes through a signed int on the way in and out; a tag with its top bit set shows as
// negative there, and the cast back restores the same 32 bits.
void storeTag(QZOVffNode *list, const char *name, uint32_t *field)
{
    if (QZOVffValue *v = list->findValueChild(name))
        *field = uint32_t(v->intValue());
}

} // namespace

// A count can be lowered but not raised. With 3 in the field, 2 is stored, while 4 and -1 are
// refused and leave 3. The stored value is the limit for the next call, so after storing 2 a 3 is
// refused as well.
bool layoutStoreCount(QZOVffNode *node, QZOVffValue *value, uint16_t *field)
{
    // No count node means nothing to store, which counts as success.
    if (!value)
        return true;
    const int n = value->intValue();
    if (n < 0 || n > *field) {
        postMessage(QZOVffLayoutScriptList::tr("[ERROR] Node \"%1\" count %2 is above the %3 items it holds.")
                        .arg(QString::fromLatin1(value->nodePath()))
                        .arg(n)
                        .arg(*field),
                    true);
        return false;
    }
    *field = uint16_t(n);
    return true;
}

// ---- fields of a language system

QZOVffLayoutLangSysFields::QZOVffLayoutLangSysFields(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    // A view of the model: no item is removed, copied or added.
    setEditFlags(0);
}

void QZOVffLayoutLangSysFields::createListItems()
{
    layoutValueChild(this, "ReqFeatureIndex", kUShort);
    layoutValueChild(this, "FeatureCount", kUShort);
    QZOVff::create<QZOVffLayoutIndexList>(child("FeatureIndex"), this, "FeatureIndex");
}

// Fills the children from one language system; loadItem() of both derived lists ends here.
void QZOVffLayoutLangSysFields::loadLangSys(const LangSysTable &l)
{
    layoutValueChild(this, "ReqFeatureIndex", kUShort)->setInt(l.requiredFeatureIndex);
    layoutValueChild(this, "FeatureCount", kUShort)->setInt(l.featureIndexCount);
    // The pair is a member because the child list receives its address and uses it after this call
    // returns. Its pointer leads to the index array of the model itself, not to a copy.
    m_featureIndices = {l.featureIndexCount, l.featureIndices};
    QZOVff::create<QZOVffLayoutIndexList>(child("FeatureIndex"), this, "FeatureIndex")->setRecord(&m_featureIndices);
}

void QZOVffLayoutLangSysFields::storeLangSys(LangSysTable &l)
{
    // lookupOrderOffset has no node and is never written.
    storeValue(this, "ReqFeatureIndex", &l.requiredFeatureIndex);
    // A refused count is reported and keeps its old value; the feature indices below are stored
    // all the same.
    layoutStoreCount(this, findValueChild("FeatureCount"), &l.featureIndexCount);
    if (QZOVffNode *indices = child("FeatureIndex"))
        indices->storeChildren();
}

// ---- default language system

QZOVffLayoutDefLangSysList::QZOVffLayoutDefLangSysList(LangSysTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffLayoutLangSysFields(parent, "DefaultLangSys", accessFlags)
{
    m_columnNames = {"LookupOrder", "ReqFeatureIndex", "FeatureCount", "FeatureIndex"};
    setRecord(record);
}

// A language system gives one item and null gives none, which is how a script without a default is
// shown.
void QZOVffLayoutDefLangSysList::setRecord(LangSysTable *record)
{
    m_record = record;
    setCount(record ? 1 : 0);
    createListItems();
}

bool QZOVffLayoutDefLangSysList::loadItem(uint32_t n)
{
    if (!m_record || n != 0)
        return false;
    loadLangSys(*m_record);
    return true;
}

// Writes only while item 0 is current, so an empty list leaves the model alone.
void QZOVffLayoutDefLangSysList::storeItem()
{
    if (m_record && currentIndex() == 0)
        storeLangSys(*m_record);
}

// ---- language-system records

QZOVffLayoutLangSysList::QZOVffLayoutLangSysList(ScriptTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffLayoutLangSysFields(parent, "LangSysList", accessFlags)
{
    m_columnNames = {"LangSysTag", "LookupOrder", "ReqFeatureIndex", "FeatureCount", "FeatureIndex"};
    setRecord(record);
}

void QZOVffLayoutLangSysList::setRecord(ScriptTable *record)
{
    m_record = record;
    // A missing record array gives no items even when the count beside it is above zero.
    setCount(record && record->langSysRecords ? record->langSysCount : 0);
    createListItems();
}

void QZOVffLayoutLangSysList::createListItems()
{
    // The tag is created before the base class adds the shared fields, so it comes first.
    layoutValueChild(this, "LangSysTag", kTag);
    QZOVffLayoutLangSysFields::createListItems();
}

LangSysRecord *QZOVffLayoutLangSysList::current() const
{
    // The index is checked against the count at the time of the store, because
    // QZOVffLayoutScriptList::storeItem() may just have lowered langSysCount in this same
    // ScriptTable. With 2 stored there, index 2 gives null and nothing is written.
    const int n = currentIndex();
    if (!m_record || !m_record->langSysRecords || n < 0 || n >= m_record->langSysCount)
        return nullptr;
    return &m_record->langSysRecords[n];
}

bool QZOVffLayoutLangSysList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->langSysRecords || n >= m_record->langSysCount)
        return false;
    const LangSysRecord &r = m_record->langSysRecords[n];
    layoutValueChild(this, "LangSysTag", kTag)->setInt(int(r.langSysTag));
    loadLangSys(r.langSys);
    return true;
}

void QZOVffLayoutLangSysList::storeItem()
{
    if (LangSysRecord *r = current()) {
        storeTag(this, "LangSysTag", &r->langSysTag);
        storeLangSys(r->langSys);
    }
}

// ---- script records

QZOVffLayoutScriptList::QZOVffLayoutScriptList(ScriptListTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "ScriptList", accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"ScriptTag", "DefaultLangSys", "LangSysCount", "LangSysList"};
    setRecord(record);
}

void QZOVffLayoutScriptList::setRecord(ScriptListTable *record)
{
    m_record = record;
    setCount(record && record->scriptRecords ? record->scriptCount : 0);
    createListItems();
}

void QZOVffLayoutScriptList::createListItems()
{
    layoutValueChild(this, "ScriptTag", kTag);
    QZOVff::create<QZOVffLayoutDefLangSysList>(child("DefaultLangSys"), this);
    layoutValueChild(this, "LangSysCount", kUShort);
    QZOVff::create<QZOVffLayoutLangSysList>(child("LangSysList"), this);
}

bool QZOVffLayoutScriptList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->scriptRecords || n >= m_record->scriptCount)
        return false;
    // The child lists below get pointers into this record, so each load has to point them at the
    // new script.
    ScriptRecord &r = m_record->scriptRecords[n];
    layoutValueChild(this, "ScriptTag", kTag)->setInt(int(r.scriptTag));
    // The offset decides whether a default exists: the table is embedded in the script record, so
    // its address alone would never be null.
    QZOVff::create<QZOVffLayoutDefLangSysList>(child("DefaultLangSys"), this)
        ->setRecord(r.script.defaultLangSysOffset ? &r.script.defaultLangSys : nullptr);
    layoutValueChild(this, "LangSysCount", kUShort)->setInt(r.script.langSysCount);
    QZOVff::create<QZOVffLayoutLangSysList>(child("LangSysList"), this)->setRecord(&r.script);
    return true;
}

void QZOVffLayoutScriptList::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->scriptRecords || n < 0 || n >= m_record->scriptCount)
        return;
    ScriptRecord &r = m_record->scriptRecords[n];
    storeTag(this, "ScriptTag", &r.scriptTag);
    // The count is stored before the child lists, so the language-system list below already sees
    // the new limit.
    layoutStoreCount(this, findValueChild("LangSysCount"), &r.script.langSysCount);
    // defaultLangSysOffset is not written: the encoder places the table.
    if (QZOVffNode *def = child("DefaultLangSys"))
        def->storeChildren();
    if (QZOVffNode *langs = child("LangSysList"))
        langs->storeChildren();
}
