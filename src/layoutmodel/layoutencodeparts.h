#pragma once
// Encoders of the parts that many GSUB/GPOS subtables share. Each writes its
// part at pos, returns the position behind it and sets *status (0 first);
// a caller stops at the first non-zero status and passes it up. Offsets are
// written back into the model where it keeps them.
#include "layoutmodel.h"
#include "layoutwriter.h"
#include "sfntstatus.h"

#include <cstdint>

uint32_t IntExtCoverageTable(LayoutWriter *w, uint32_t pos, const CoverageTable *coverage, SfntStatus *status);
// recordedFormat is the copy kept beside the reference; 1 when it differs
// from the table's own, 7022 when it is neither 1 nor 2.
uint32_t IntExtClassDefTab(LayoutWriter *w, uint32_t pos, uint16_t recordedFormat, const ClassDefTable *classDef,
                           SfntStatus *status);
// A variation index is written as its three words; 7006 for a delta format
// other than 0 to 3 and 0x8000, and for an EndSize below StartSize outside a
// variation index.
uint32_t IntExtDeviceTable(LayoutWriter *w, uint32_t pos, const DeviceTable *device, SfntStatus *status);
uint32_t IntExtAnchorTable(LayoutWriter *w, uint32_t pos, AnchorTable *anchor, SfntStatus *status);

// The ValueFormat as written: the eight defined bits.
uint16_t layoutWrittenValueFormat(uint16_t valueFormat);

// Where the device tables of a subtable's value records were written: the
// offset of each table of the store from the table that its records'
// offsets count from, 0 for one not written there; named marks the tables
// that the records written next name, each written once behind them.
struct ValueDevicePlaces {
    const ValueDeviceStore *store;
    uint16_t *offsets;
    uint8_t *named;
};
// Room for every table of store (none for an empty store); 7002 without
// memory. Release with layoutFreeValueDevicePlaces, also on failure.
SfntStatus layoutValueDevicePlaces(const ValueDeviceStore *store, ValueDevicePlaces *places);
void layoutFreeValueDevicePlaces(ValueDevicePlaces *places);
// Marks the tables that the device words of a packed record name.
void layoutNameValueDevices(ValueDevicePlaces *places, uint16_t valueFormat, const int16_t *values);
// The tables of the store (only those marked named when onlyNamed, whose
// marks are then cleared) written from pos on, their offsets from start in
// places, the others' offsets 0; the position behind them. 7023 when one
// lies beyond a 16-bit offset.
uint32_t IntExtValueDevices(LayoutWriter *w, uint32_t start, uint32_t pos, ValueDevicePlaces *places, bool onlyNamed,
                            SfntStatus *status);

// A packed value record under valueFormat, as written (no status); each
// device word points at its table in devices, 0 when it names none there.
uint32_t IntExtValueRecord(LayoutWriter *w, uint32_t pos, uint16_t valueFormat, const int16_t *values,
                           const ValueDevicePlaces *devices);
uint32_t IntExtPairValueRecord(LayoutWriter *w, uint32_t pos, uint16_t valueFormat1, uint16_t valueFormat2,
                               const PairValueRecord *record, const ValueDevicePlaces *devices);
uint32_t IntExtSequenceLookupRecords(LayoutWriter *w, uint32_t pos, const SequenceLookupRecord *records,
                                     uint16_t count);

uint32_t IntExtMarkArray(LayoutWriter *w, uint32_t pos, MarkArrayTable *marks, SfntStatus *status);
uint32_t IntExtBaseArray(LayoutWriter *w, uint32_t pos, BaseArrayTable *bases, uint16_t classCount,
                         SfntStatus *status);
uint32_t IntExtLigatureArray(LayoutWriter *w, uint32_t pos, LigatureArrayTable *ligatures, uint16_t classCount,
                             SfntStatus *status);

// The offset of a coverage or class definition placed at pos, measured from
// base, into the field at fieldPos and *model, then the part itself; the
// position behind it. A missing coverage or class definition gives 7006.
uint32_t layoutPlaceCoverage(LayoutWriter *w, uint32_t fieldPos, uint32_t base, uint32_t pos,
                             const CoverageTable *coverage, uint16_t *model, SfntStatus *status);
uint32_t layoutPlaceClassDef(LayoutWriter *w, uint32_t fieldPos, uint32_t base, uint32_t pos, uint16_t recordedFormat,
                             const ClassDefTable *classDef, uint16_t *model, SfntStatus *status);

// Whether a class definition placed at pos would reach past a 16-bit offset
// from base, leaving what follows it out of reach: such a one is written
// behind the other parts of its subtable instead. Tables that fit keep the
// usual order.
bool layoutClassDefGoesLast(uint32_t base, uint32_t pos, uint16_t recordedFormat, const ClassDefTable *classDef);

// The end of a part: the block's own failure when the part has none.
inline uint32_t layoutFinishPart(const LayoutWriter *w, uint32_t pos, SfntStatus *status)
{
    if (!*status)
        *status = w->status;
    return pos;
}
