// Outline data blocks: the clipboard and undo form of an outline.
#include "qzovoutline.h"

#include "qzovclipboard.h"

#include "rwbcharacter.h"
#include "rwbserial.h"

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Copied with memcpy rather than read through a uint32_t pointer, because the S word sits at 4 + l
// and l need not be a multiple of 4. Words keep the byte order of the machine.
uint32_t readWord(const char *at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

void writeWord(char *at, uint32_t v)
{
    std::memcpy(at, &v, 4);
}

// The two lengths of a block whose S word and both parts lie inside size.
bool checkBlock(const char *buffer, const unsigned *size, uint32_t *l, uint32_t *s)
{
    if (!buffer || !size || *size <= 3)
        return false;
    *l = readWord(buffer);
    // The sum is taken in 64 bits: a length word of 0xFFFFFFFF plus 8 would wrap to 7 in 32 bits
    // and pass. Only after this test is the second word at 4 + l known to lie inside the buffer.
    if (uint64_t(*size) < uint64_t(*l) + 8)
        return false;
    *s = readWord(buffer + 4 + *l);
    return uint64_t(*size) >= uint64_t(*l) + *s + 8;
}

struct RecordDeleter {
    void operator()(RwbCharacter *r) const { rwb_delete(&r); }
};
typedef std::unique_ptr<RwbCharacter, RecordDeleter> RecordPtr;

// The record and selection of a checked block, read whole; null when
// either part does not read as long as the block says.
RecordPtr readBlock(const char *buffer, uint32_t l, uint32_t s, QZOVOutlineSelection *selection)
{
    RecordPtr record(rwb_new());
    if (!record)
        return nullptr;
    unsigned used = l;
    if (rwb_deserialize(record.get(), buffer + 4, &used) != 0 || used != l)
        return nullptr;
    // readSelectionData rounds the range bytes down to whole pairs, so s = 20 comes back as 16 and
    // the block is refused. A part under 8 bytes comes back as 0, which for s = 0 would match,
    // hence the separate test.
    unsigned selectionSize = s;
    QZOVOutline::readSelectionData(selection, buffer + 8 + l, &selectionSize);
    if (selectionSize != s || s == 0)
        return nullptr;
    return record;
}

} // namespace

// With a null buffer only the needed size is returned: r bytes of ranges plus one word each for
// mode and current. A buffer that is too small sets the size to 0.
void QZOVOutline::writeSelectionData(const QZOVOutlineSelection &s, char *buffer, unsigned *size)
{
    if (!size)
        return;
    unsigned r = 0;
    s.write(nullptr, &r);
    if (!buffer) {
        *size = r + 8;
        return;
    }
    if (*size < r + 8) {
        *size = 0;
        return;
    }
    // The ranges are written as ints: an aligned copy, since the block puts
    // them wherever the record ends.
    std::vector<int> ranges(r / sizeof(int));
    unsigned written = r;
    s.write(ranges.data(), &written);
    if (written != r) {
        *size = 0;
        return;
    }
    if (r)
        std::memcpy(buffer, ranges.data(), r);
    writeWord(buffer + r, uint32_t(s.mode()));
    writeWord(buffer + r + 4, s.current());
    *size = r + 8;
}

void QZOVOutline::readSelectionData(QZOVOutlineSelection *s, const char *buffer, unsigned *size)
{
    if (!size)
        return;
    if (!s || !buffer || *size < 8) {
        *size = 0;
        return;
    }
    // Takes off the two closing words and keeps whole 8-byte ranges: a size of 30 gives u = 16,
    // mode is read at 16, current at 20, and 24 is reported as used.
    const unsigned u = (*size - 8) / 8 * 8;
    std::vector<int> ranges(u / sizeof(int));
    if (u)
        std::memcpy(ranges.data(), buffer, u);
    s->read(ranges.data(), &u);
    s->setModeAndCurrent(int32_t(readWord(buffer + u)), readWord(buffer + u + 4));
    *size = u + 8;
}

void QZOVOutline::writeData(char *buffer, unsigned *size) const
{
    if (!size)
        return;
    unsigned l = 0, s = 0;
    if (rwb_serialize(m_record, 1, nullptr, &l) != 0)
        l = 0;
    writeSelectionData(m_selection, nullptr, &s);
    const uint64_t total = uint64_t(l) + s + 8;
    if (total > UINT_MAX || l == 0) {
        *size = 0;
        return;
    }
    if (!buffer) {
        *size = unsigned(total);
        return;
    }
    if (*size < total) {
        *size = 0;
        return;
    }
    unsigned written = l;
    if (rwb_serialize(m_record, 1, buffer + 4, &written) != 0 || written != l) {
        *size = 0;
        return;
    }
    writeWord(buffer, l);
    unsigned selectionSize = s;
    writeSelectionData(m_selection, buffer + 8 + l, &selectionSize);
    if (selectionSize != s) {
        *size = 0;
        return;
    }
    writeWord(buffer + 4 + l, s);
    *size = unsigned(total);
}

void QZOVOutline::readData(const char *buffer, unsigned *size)
{
    uint32_t l = 0, s = 0;
    if (!size)
        return;
    if (!checkBlock(buffer, size, &l, &s) || !isEditable()) {
        *size = 0;
        return;
    }
    // The block is read into locals first, so one that is refused leaves this outline as it was.
    QZOVOutlineSelection selection;
    RecordPtr record = readBlock(buffer, l, s, &selection);
    // A block of another record format would leave the class and its record
    // disagreeing.
    if (!record || rwb_kxytype(record.get()) != rwb_kxytype(m_record)) {
        *size = 0;
        return;
    }
    // The copy replaces the contents of the record, so this outline's own unit is read before it
    // and put back after it.
    const int unit = rwb_get_unit(m_record, 0);
    if (rwb_copy(m_record, record.get()) != 0) {
        *size = 0;
        return;
    }
    rwb_set_unit(m_record, unit);
    m_valid = true;
    setSelection(selection);
    updateBezierData();
    *size = l + s + 8;
}

// The caller owns the returned outline. The record read here stays with its RecordPtr and is
// deleted on return, so the outline must not keep a pointer to it.
QZOVOutline *QZOVOutline::fromData(const char *buffer, unsigned *size)
{
    uint32_t l = 0, s = 0;
    if (!size)
        return nullptr;
    if (!checkBlock(buffer, size, &l, &s)) {
        *size = 0;
        return nullptr;
    }
    QZOVOutlineSelection selection;
    RecordPtr record = readBlock(buffer, l, s, &selection);
    QZOVOutline *o = record ? fromRecord(record.get()) : nullptr;
    if (o && !o->isValid()) {
        delete o;
        o = nullptr;
    }
    if (!o) {
        *size = 0;
        return nullptr;
    }
    o->setSelection(selection);
    *size = l + s + 8;
    return o;
}

QZOVOutline *QZOVOutline::fromClipboard(const QZOVClipboard *item)
{
    if (!item)
        return nullptr;
    const char *name = item->lastName();
    if (!name)
        return nullptr;
    // Any of the three names will do, because fromData builds the outline from the record in the
    // block and not from the name.
    bool known = false;
    for (int f = 1; f <= 3; ++f)
        known = known || std::strcmp(name, formatName(f)) == 0;
    if (!known)
        return nullptr;
    const char *data = nullptr;
    int n = 0;
    item->lastBlock(&data, &n);
    unsigned size = n > 0 ? unsigned(n) : 0;
    return fromData(data, &size);
}

void QZOVOutline::copyToClipboard(QZOVClipboard *item) const
{
    if (!item)
        return;
    // The item is cleared first, so it stays empty when the outline gives no block or one too long
    // for the int that setBlock takes.
    item->clear();
    unsigned size = 0;
    writeData(nullptr, &size);
    if (size == 0 || size > unsigned(INT_MAX))
        return;
    std::vector<char> block(size);
    unsigned written = size;
    writeData(block.data(), &written);
    if (written != size)
        return;
    item->setBlock(block.data(), int(size), formatName());
}

bool QZOVOutline::matchesFormatName(const char *name) const
{
    if (!name)
        return false;
    // Formats 1 to 3 accept each other's names; any other format matches only its own.
    const int f = format();
    if (f >= 1 && f <= 3) {
        for (int g = 1; g <= 3; ++g)
            if (std::strcmp(name, formatName(g)) == 0)
                return true;
        return false;
    }
    return std::strcmp(name, formatName(f)) == 0;
}
