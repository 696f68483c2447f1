/*
 * Decodes a GSUB or GPOS table into a layout model, shows the model through four child nodes and
 * encodes it again. The flag set at construction picks the decoder, the encoder and the release
 * function, so these three always agree. decode() replaces the model and posts warnings about odd
 * but readable data; loadChildren() then gives the children pointers into that model. encode()
 * first writes plain lookups and turns to extension lookups only when an offset overflows.
 */
#include "qzovfflayouttablenode.h"

#include "layoutdecode.h"
#include "layoutencode.h"
#include "layoutformats.h"
#include "layoutrelease.h"
#include "qzovfflayoutfeatures.h"
#include "qzovfflayoutheader.h"
#include "qzovfflayoutlookups.h"
#include "qzovfflayoutscripts.h"
#include "qzovmessage.h"

#include <cstdlib>
#include <cstring>

namespace {

// Room for the largest tables; the encoder grows its block beyond it.
constexpr uint32_t kEncodeCapacity = 10000000;

// Lookup records of context rules that call a lookup past the list.
struct StrayCalls {
    // The first index past the list; 0 when the lookup array is missing, so that nothing is
    // walked.
    uint16_t lookupCount;
    uint16_t caller; // the lookup being walked
    uint64_t count;
    uint16_t firstCaller, firstCalled;
};

// Called for each lookup record of a context rule. Indices start at 0, so with 5 lookups index 4
// is accepted and index 5 is the first to be counted.
void noteStrayCall(void *context, const SequenceLookupRecord *record)
{
    auto *calls = static_cast<StrayCalls *>(context);
    if (record->lookupListIndex < calls->lookupCount)
        return;
    // The old value is tested, so only the first stray call sets the pair used in the message;
    // later ones just raise the count.
    if (calls->count++ == 0) {
        calls->firstCaller = calls->caller;
        calls->firstCalled = record->lookupListIndex;
    }
}

// Walks the subtables of every lookup. Those without a decoded record, a known format or a
// function that lists lookup records are passed over, as they offer no calls to check.
StrayCalls strayCalls(uint16_t table, const LookupListTable &list)
{
    StrayCalls calls{list.lookups ? list.lookupCount : uint16_t(0), 0, 0, 0, 0};
    for (uint16_t i = 0; i < calls.lookupCount; ++i) {
        const LookupTable &lookup = list.lookups[i];
        // The callback receives only the record, so the calling lookup has to be noted here before
        // its subtables are walked.
        calls.caller = i;
        for (uint16_t j = 0; lookup.subTables && j < lookup.subTableCount; ++j) {
            const SubTableStruct &sub = lookup.subTables[j];
            const LayoutFormat *row = sub.subtable ? LayoutFindFormat(table, lookup.lookupType, sub.SubstFormat) : nullptr;
            if (row && row->lookupRecords)
                row->lookupRecords(&sub, noteStrayCall, &calls);
        }
    }
    return calls;
}

} // namespace

// A name containing "GPOS" selects positioning; any other name, or null, is treated as GSUB.
QZOVffLayoutTableNode::QZOVffLayoutTableNode(QZOVffNode *parent, const char *tagName, int accessFlags)
    : QZOVffOTFExtTable(parent, tagName, accessFlags), m_gpos(tagName && std::strstr(tagName, "GPOS"))
{
}

QZOVffLayoutTableNode::~QZOVffLayoutTableNode()
{
    // Also releases what the base class holds, since freeRecord() ends with the base version.
    QZOVffLayoutTableNode::freeRecord();
}

void QZOVffLayoutTableNode::loadChildren()
{
    QZOVffOTFTabNode::loadChildren();
    beginChildUpdate();
    if (m_table) {
        // The children hold addresses inside m_table, which are good only until freeRecord()
        // releases the model.
        keepRecordChild<QZOVffLayoutHeaderStruct>("Header", m_table);
        keepRecordChild<QZOVffLayoutScriptList>("ScriptList", &m_table->scriptList);
        keepRecordChild<QZOVffLayoutFeatureList>("FeatureList", &m_table->featureList);
        keepRecordChild<QZOVffLayoutLookupList>("LookupList", &m_table->lookupList);
    }
    endChildUpdate();
}

void QZOVffLayoutTableNode::setChanged(const QByteArray &path)
{
    QZOVffOTFTabNode::setChanged(path);
    // The next store encodes, then shows the table as written.
    setStructureState(1);
}

// Each step runs only if the one before it succeeded: base decode, table decoder, extension
// lookups. The warnings after them do not change the status.
uint16_t QZOVffLayoutTableNode::decode(const uint8_t *bytes, uint32_t count)
{
    // The copy of the bytes first: the base decode releases every record.
    SfntStatus rc = QZOVffOTFExtTable::decode(bytes, count);
    if (rc == 0)
        rc = m_gpos ? SfntExtIntGpos(bytes, count, &m_table) : SfntExtIntGsub(bytes, count, &m_table);
    // In OpenType, lookup type 9 of GPOS and type 7 of GSUB are extension lookups. This comes
    // before strayCalls(), which finds the format of a subtable by the lookup type.
    if (rc == 0)
        rc = LayoutResolveExtensionLookups(&m_table->lookupList, m_gpos ? 9 : 7);
    if (rc) {
        // A model that was only partly built is dropped, so no node is shown for it.
        freeRecord();
        return rc;
    }
    // Kept as read: a call past the list leads nowhere, but is worth a word.
    const StrayCalls calls = strayCalls(m_gpos ? LAYOUT_GPOS : LAYOUT_GSUB, m_table->lookupList);
    const QString tag = QLatin1String(m_gpos ? "GPOS" : "GSUB");
    // A count above 0 means at least one lookup was walked, so lookupCount - 1 cannot fall below
    // 0. With 5 lookups the message names lookup 4 as the last.
    if (calls.count == 1)
        postMessage(tr("[WARNING] Lookup %1 of the '%2' table calls lookup %3, past the end of its lookup list (the "
                       "last is lookup %4).")
                        .arg(calls.firstCaller)
                        .arg(tag)
                        .arg(calls.firstCalled)
                        .arg(calls.lookupCount - 1));
    else if (calls.count > 1)
        postMessage(tr("[WARNING] %1 lookup records of the '%2' table call lookups past the end of their lookup list "
                       "(the last is lookup %3); the first is in lookup %4 and calls lookup %5.")
                        .arg(calls.count)
                        .arg(tag)
                        .arg(calls.lookupCount - 1)
                        .arg(calls.firstCaller)
                        .arg(calls.firstCalled));
    // The bytes such words name are not there: nothing to keep but the 0.
    const LayoutDevicesPastEnd devices = m_gpos ? LayoutValueDevicesPastEnd(m_table) : LayoutDevicesPastEnd{0, 0, 0};
    // Value records belong to GPOS; for GSUB the count is 0 and neither message appears.
    if (devices.count == 1)
        postMessage(tr("[WARNING] A device offset of a value record in the '%1' table leads past its end (in lookup "
                       "%2, subtable %3); it is written as 0.")
                        .arg(tag)
                        .arg(devices.lookup)
                        .arg(devices.subtable));
    else if (devices.count > 1)
        postMessage(tr("[WARNING] %1 device offsets of value records in the '%2' table lead past its end (the first in "
                       "lookup %3, subtable %4); they are written as 0.")
                        .arg(devices.count)
                        .arg(tag)
                        .arg(devices.lookup)
                        .arg(devices.subtable));
    return rc;
}

// Runs the encoder once in the given mode. *count goes in as the capacity of the block, so it has
// to be set again for each attempt.
uint16_t QZOVffLayoutTableNode::encodeInMode(int mode, uint8_t **bytes, uint32_t *count, LayoutEncodeStop *stop)
{
    *count = kEncodeCapacity;
    const SfntStatus rc = m_gpos ? SfntIntExtGposExtendedAt(mode, m_table, bytes, count, stop)
                                 : SfntIntExtGsubExtendedAt(mode, m_table, bytes, count, stop);
    if (rc) {
        // After a failure the caller gets null and 0 instead of a partial block, and encode() can
        // try again with the same pointers without losing memory.
        free(*bytes);
        *bytes = nullptr;
        *count = 0;
    }
    return rc;
}

uint16_t QZOVffLayoutTableNode::encode(uint8_t **bytes, uint32_t *count)
{
    // A table that did not decode is written as the directory holds it.
    if (!m_table)
        return encodeAsRead(bytes, count);
    // -1 means that no position is known; the messages at the end test for it.
    LayoutEncodeStop stop{-1, -1};
    uint16_t rc = encodeInMode(0, bytes, count, &stop);
    // Ordinary layout offsets have 16 bits and reach 65535 bytes at most, while extension
    // subtables are reached by 32-bit offsets. Other errors would not be cured by this, so they
    // are not tried again.
    if (rc == SFNT_OFFSET_OVERFLOW) {
        postMessage(tr("[NOTE] Writing extension %1 lookups to avoid offset overflow.")
                        .arg(QString::fromLatin1(name())),
                    true);
        rc = encodeInMode(1, bytes, count, &stop);
    }
    if (rc == 0)
        return 0;
    postMessage(tr("[ERROR] Failed to save '%1' table, %2() error code %3.")
                    .arg(QString::fromLatin1(name()),
                         QLatin1String(m_gpos ? "SfntIntExtGposExtended" : "SfntIntExtGsubExtended"))
                    .arg(rc),
                true);
    // A stop at {3, 1} names lookup and subtable, {3, -1} names the lookup alone, and {-1, -1}
    // adds no message.
    if (stop.lookup >= 0 && stop.subtable >= 0)
        postMessage(tr("[ERROR] Encoding of '%1' stopped at lookup %2, subtable %3.")
                        .arg(QString::fromLatin1(name()))
                        .arg(stop.lookup)
                        .arg(stop.subtable),
                    true);
    else if (stop.lookup >= 0)
        postMessage(tr("[ERROR] Encoding of '%1' stopped at lookup %2.")
                        .arg(QString::fromLatin1(name()))
                        .arg(stop.lookup),
                    true);
    // The status goes up: the table stays changed and the file is not written
    // as if its edits were saved.
    return rc;
}

// The destructor calls this for a node that never decoded too, so m_table may be null here. The
// base class releases its own part last.
void QZOVffLayoutTableNode::freeRecord()
{
    if (m_gpos)
        freeGposTable(&m_table);
    else
        freeGsubTable(&m_table);
    QZOVffOTFExtTable::freeRecord();
}
