/*
 * Gives a glyph its optional side data on demand and routes guideline, marker, charset and
 * highlight requests to it. The accessors go through supGuidelines, which has acquireSupData make
 * the block at the first request and falls back to one block shared by the whole program when
 * memory runs out. Callers get a block either way, but in the fallback they also see what other
 * glyphs stored there. Guidelines are written as runs of 32-bit words, and a setter's bool tells
 * whether stored data changed.
 */
#include "qzovffsupdata.h"

#include "qzovmessage.h"

#include "zovalloc.h"

#include <QCoreApplication>

#include <cstring>
#include <new>

namespace {

// Stands in for every glyph whose own block could not be had.
QZOVffCharacter::SupData &defaultBlock()
{
    static QZOVffCharacter::SupData block;
    return block;
}

int32_t *words(ZovGuidelines *g, size_t first)
{
    return reinterpret_cast<int32_t *>(g) + first;
}

bool replaceWords(ZovGuidelines *g, size_t first, const int32_t *from, size_t n)
{
    // A null source leaves the words alone and counts as unchanged. The compare is bitwise, and n
    // counts words of 4 bytes.
    if (!from || std::memcmp(words(g, first), from, n * 4) == 0)
        return false;
    std::memcpy(words(g, first), from, n * 4);
    return true;
}

} // namespace

QZOVffCharacter::SupData::SupData()
{
    initGuidelines();
    markers = QZOVMarkerPoints{markerX, markerY, markerValues, MarkerCapacity, 0};
}

QZOVffCharacter::SupData::~SupData()
{
    resetGuidelines();
}

void QZOVffCharacter::SupData::initGuidelines()
{
    guidelines_defaults(&guidelines);
}

void QZOVffCharacter::SupData::resetGuidelines()
{
    guidelines_reset(&guidelines);
}

void QZOVffCharacter::SupData::setGridData(const int32_t w[7])
{
    if (w)
        std::memcpy(words(&guidelines, GUIDELINES_GRID_WORD), w, 7 * 4);
}

bool QZOVffCharacter::SupData::setHorizontalLines(const int32_t w[8])
{
    return replaceWords(&guidelines, GUIDELINES_HLINE_WORD, w, 8);
}

bool QZOVffCharacter::SupData::setGuidelines(const int32_t w[20])
{
    return replaceWords(&guidelines, GUIDELINES_FLAGS_WORD, w, 20);
}

bool QZOVffCharacter::SupData::setGuideLineList(uint32_t count, const ZovGuideline *entries)
{
    if (count > 0 && !entries)
        return false;
    const ZovGuidelineList &own = guidelines.list;
    if (count == own.count && (count == 0 || std::memcmp(own.entries, entries, count * sizeof(ZovGuideline)) == 0))
        return false;
    // A record that only lends the list: the copy is the block's own.
    ZovGuidelines lent;
    // The defaults give the other fields defined values before guidelines_copy reads the record.
    // lent is not reset afterwards, as its entries belong to the caller.
    guidelines_defaults(&lent);
    lent.list = ZovGuidelineList{count, const_cast<ZovGuideline *>(entries)};
    return guidelines_copy(&guidelines, &lent) == DYNARRAY_OK;
}

// With release set the result is false, since no block is left. After a failed allocation
// m_supData stays null, so the next request tries again.
bool QZOVffCharacter::acquireSupData(bool release)
{
    if (release) {
        if (m_supData) {
            // The block was built by placement new in zovmalloc memory, so it is destroyed by hand
            // before zovfree; delete would not match that allocator.
            m_supData->~SupData();
            zovfree(&m_supData);
        }
        return false;
    }
    if (!m_supData) {
        // From the library allocator, whose failures a test can provoke.
        if (void *block = zovmalloc(int(sizeof(SupData))))
            m_supData = new (block) SupData;
        else
            postMessage(QCoreApplication::translate(
                            "QZOVffCharacter",
                            "[ERROR] Not enought memory for QZOVffCharacter::SupData, using global object instead."),
                        true);
    }
    return m_supData != nullptr;
}

QZOVffCharacter::SupData *QZOVffCharacter::supGuidelines()
{
    return acquireSupData(false) ? m_supData : &defaultBlock();
}

// The pointer leads into the block and dangles once acquireSupData(true) has freed it.
QZOVMarkerPoints *QZOVffCharacter::pointBuffer()
{
    return &supGuidelines()->markers;
}

QZOVffCharset *QZOVffCharacter::charset()
{
    return &supGuidelines()->charset;
}

std::vector<QZOVOutlineSelection *> *QZOVffCharacter::highlightList()
{
    return &supGuidelines()->highlights;
}

void QZOVffCharacter::setGridData(const int32_t w[7])
{
    supGuidelines()->setGridData(w);
}

bool QZOVffCharacter::setHorizontalLines(const int32_t w[8])
{
    return supGuidelines()->setHorizontalLines(w);
}

bool QZOVffCharacter::setGuidelines(const int32_t w[20])
{
    return supGuidelines()->setGuidelines(w);
}

bool QZOVffCharacter::setGuideLineList(uint32_t count, const ZovGuideline *entries)
{
    return supGuidelines()->setGuideLineList(count, entries);
}
