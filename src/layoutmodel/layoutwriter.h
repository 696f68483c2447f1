#pragma once
// The output block of the GSUB/GPOS encoders. The encoders place parts at
// positions they compute themselves, so the block is written at random
// positions rather than appended to; every write first makes sure the block
// reaches behind it, growing it (zero-filled) when the table outgrows the
// capacity the caller guessed. A block that cannot grow fails with 7002 and
// ignores every later write, so nothing lands past its end.
#include "sfntstatus.h"

#include <cstdint>

struct LayoutWriter {
    uint8_t *data;
    uint32_t capacity;
    SfntStatus status; // 7002 once growing failed, then sticky
};

// The largest block the writer grows to.
constexpr uint32_t kLayoutBlockLimit = 0x7FFFFFFCu;

// Whether [0, end) lies inside the block after growing it as needed.
bool layoutReserve(LayoutWriter *w, uint64_t end);

void layoutPutU16(LayoutWriter *w, uint32_t pos, uint16_t value);
void layoutPutU24(LayoutWriter *w, uint32_t pos, uint32_t value);
void layoutPutU32(LayoutWriter *w, uint32_t pos, uint32_t value);
// count words from values (zeros for a null array); the position behind them.
uint32_t layoutPutU16s(LayoutWriter *w, uint32_t pos, const uint16_t *values, uint32_t count);

// count bytes copied to pos; the position behind them.
uint32_t layoutPutBytes(LayoutWriter *w, uint32_t pos, const uint8_t *bytes, uint32_t count);

// Writes the 16-bit offset of a part at position target into the field at
// fieldPos, measured from base, and into *model when given. Sets *status to
// 7023 and writes nothing when it does not fit; the result tells whether it
// was written.
bool layoutPutOffset(LayoutWriter *w, uint32_t fieldPos, uint32_t base, uint32_t target, SfntStatus *status,
                     uint16_t *model = nullptr);

// The first failure of a part or of the block: *status when set, else the
// block's own status.
inline SfntStatus layoutStatus(const LayoutWriter *w, const SfntStatus *status)
{
    return *status ? *status : w->status;
}
