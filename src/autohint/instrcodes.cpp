/*
 * Stores, renumbers and prints fixed-size instruction records, kept back to back as 16-bit words
 * in one block per kind. A record enters through insinsbe_stripped, which checks its point words
 * and its first word before AppInst grows the block and copies it in. reinstr writes the records
 * of one set of blocks into a fresh set under another point numbering; both it and the checker ask
 * instr_point_words which words are points. Kinds count from 1 and the block array from 0, so kind
 * k lies at index k - 1.
 */
#include "instrcodes.h"

#include "zovalloc.h"

#include <cstdio>
#include <cstring>

namespace {

// Kinds whose word 2 is a stem-width index (and word 1 a point).
bool hasWidthWord(int kind)
{
    return kind == 4 || kind == 5 || (kind >= 9 && kind <= 12) || (kind >= 16 && kind <= 19);
}

int wordsOf(int kind)
{
    return qj_instr_size(kind) / 2;
}

} // namespace

int instr_point_words(int kind)
{
    if (kind < 1 || kind > QJ_INSTR_CODES)
        return 0;
    // Kind 15 names two points too but is absent from hasWidthWord, so it is tested separately;
    // 0x3 marks words 0 and 1.
    if (hasWidthWord(kind) || kind == 15)
        return 0x3;
    if (kind >= 22)
        return 0xF;
    return 0x1;
}

void insinsbe_stripped(HintGlyph *glyph, const int *n, const int16_t *record, const int *kind, int *status)
{
    const int k = *kind;
    if (k < 1 || k > QJ_INSTR_CODES) {
        *status = 999;
        return;
    }
    // Every point word is checked, so that no reader of the blocks meets a
    // point outside the glyph.
    const int points = instr_point_words(k);
    for (int w = 0; w < 4; ++w)
        if ((points & (1 << w)) && (record[w] < 0 || record[w] >= *n)) {
            *status = 998;
            return;
        }
    // An index of -1 passes, and AppInst stores it as 0xFFFF, the value for none.
    if (hasWidthWord(k) && record[2] < -1) {
        *status = 998;
        return;
    }
    if (glyph->blocks) {
        const QjInstrBlock &b = glyph->blocks[k - 1];
        const int words = wordsOf(k);
        // Word 0 is the key within a kind; the same point may still start a record of another
        // kind.
        for (int r = 0; b.data && r < b.usNumOfInstr; ++r)
            if (int16_t(b.data[size_t(r) * size_t(words)]) == record[0]) {
                *status = 998;
                return;
            }
    }
    *status = AppInst(k, record, glyph);
}

int AppInst(int kind, const int16_t *record, HintGlyph *glyph)
{
    if (kind < 1 || kind > QJ_INSTR_CODES)
        return 0;
    if (!glyph->blocks) {
        glyph->blocks = qj_instr_blocks_new();
        if (!glyph->blocks)
            return 17;
    }
    QjInstrBlock &b = glyph->blocks[kind - 1];
    const size_t words = size_t(wordsOf(kind));
    // The capacity is kept in 16 bits, so a record beyond 65535 would turn it into 0.
    if (b.usNumOfInstr == 0xFFFF)
        return 17;
    // One more record each time: the blocks of a glyph hold a few dozen.
    if (!b.data || b.usNumOfInstr >= b.capacity) {
        const size_t records = size_t(b.usNumOfInstr) + 1;
        // The result goes through a local, so a failed call does not overwrite b.data or change
        // the count.
        auto *d = static_cast<uint16_t *>(zovrealloc(b.data, records * words * 2));
        if (!d)
            return 17;
        b.data = d;
        b.capacity = uint16_t(records);
    }
    for (size_t w = 0; w < words; ++w)
        b.data[size_t(b.usNumOfInstr) * words + w] = uint16_t(record[w]);
    ++b.usNumOfInstr;
    return 0;
}

int reinstr(const QjInstrBlock *source, QjInstrBlock **destination, int n, const int *map)
{
    *destination = qj_instr_blocks_new();
    if (!*destination)
        return 17;
    if (!source)
        return 0;
    int result = 0;
    for (int k = 1; k <= QJ_INSTR_CODES; ++k) {
        const QjInstrBlock &s = source[k - 1];
        if (!s.usNumOfInstr || !s.data)
            continue;
        QjInstrBlock &d = (*destination)[k - 1];
        const size_t words = size_t(wordsOf(k));
        // Room for all source records is taken at once, so the copying loop never grows the block;
        // dropped records leave spare capacity.
        d.data = static_cast<uint16_t *>(zovrealloc(nullptr, size_t(s.usNumOfInstr) * words * 2));
        if (!d.data)
            return 17;
        d.capacity = s.usNumOfInstr;
        const int points = instr_point_words(k);
        for (int r = 0; r < s.usNumOfInstr; ++r) {
            uint16_t out[4] = {0, 0, 0, 0};
            bool found = true;
            for (size_t w = 0; w < words && found; ++w) {
                const uint16_t v = s.data[size_t(r) * words + w];
                out[w] = v;
                if (!(points & (1 << w)))
                    continue;
                found = false;
                // The first match wins: with the map 7, 4, 7 the point 7 becomes 0 and 4 becomes
                // 1, while a record naming 5 is dropped.
                for (int e = 0; e < n; ++e)
                    if (uint16_t(map[e]) == v) {
                        out[w] = uint16_t(e);
                        found = true;
                        break;
                    }
            }
            if (!found)
                continue;
            std::memcpy(d.data + size_t(d.usNumOfInstr) * words, out, words * 2);
            ++d.usNumOfInstr;
        }
        if (d.usNumOfInstr != s.usNumOfInstr)
            result = -1;
    }
    return result;
}

void code_blocks_dump(const QjInstrBlock *blocks)
{
    if (!blocks)
        return;
    for (int i = 0; i < QJ_INSTR_CODES; ++i) {
        const QjInstrBlock &b = blocks[i];
        std::printf("\nInstructionCode #%d ---> %d %s\n", i, b.code, qj_instr_name(i + 1));
        std::printf("----------------------------------\n");
        std::printf("    usNumOfInstr %d\n", b.usNumOfInstr);
        std::printf("    usNumOfBytes %d\n", b.usNumOfBytes);
        if (b.usNumOfInstr && b.data) {
            // usNumOfBytes is the size of one record, so 3 records of 6 bytes print 9 values.
            const size_t values = size_t(b.usNumOfInstr) * b.usNumOfBytes / 2;
            for (size_t v = 0; v < values; ++v)
                std::printf("--->%d \n", unsigned(b.data[v]));
        }
    }
    std::fflush(stdout);
}
