/*
 * Decodes one TrueType instruction per call: the opcode picks the mnemonic, either from a name
 * table or built from its flag bits, and the inline data of a push instruction is then read into
 * the caller's array. The text is built in one shared buffer, so two threads must not decode at
 * the same time. The cursor moves past the data whether or not the values are stored.
 */
#include "ttinstr.h"

#include <cstdio>

namespace {

// Null marks opcodes without an instruction; the ranges 0xB0-0xFF are built.
const char *const kNames[0xB0] = {
    "SVTCA[0]", "SVTCA[1]", "SPVTCA[0]", "SPVTCA[1]", "SFVTCA[0]", "SFVTCA[1]", "SPVTL[0]", "SPVTL[1]",
    "SFVTL[0]", "SFVTL[1]", "SPVFS[]", "SFVFS[]", "GPV[]", "GFV[]", "SFVTPV[]", "ISECT[]",
    "SRP0[]", "SRP1[]", "SRP2[]", "SZP0[]", "SZP1[]", "SZP2[]", "SZPS[]", "SLOOP[]",
    "RTG[]", "RTHG[]", "SMD[]", "ELSE[]", "JMPR[]", "SCVTCI[]", "SSWCI[]", "SSW[]",
    "DUP[]", "POP[]", "CLEAR[]", "SWAP[]", "DEPTH[]", "CINDEX[]", "MINDEX[]", "ALIGNPTS[]",
    nullptr, "UTP[]", "LOOPCALL[]", "CALL[]", "FDEF[]", "ENDF[]", "MDAP[0]", "MDAP[1]",
    "IUP[0]", "IUP[1]", "SHP[0]", "SHP[1]", "SHC[0]", "SHC[1]", "SHZ[0]", "SHZ[1]",
    "SHPIX[]", "IP[]", "MSIRP[0]", "MSIRP[1]", "ALIGNRP[]", "RTDG[]", "MIAP[0]", "MIAP[1]",
    "NPUSHB[%d]", "NPUSHW[%d]", "WS[]", "RS[]", "WCVTP[]", "RCVT[]", "GC[0]", "GC[1]",
    "SCFS[]", "MD[0]", "MD[1]", "MPPEM[]", "MPS[]", "FLIPON[]", "FLIPOFF[]", "DEBUG[]",
    "LT[]", "LTEQ[]", "GT[]", "GTEQ[]", "EQ[]", "NEQ[]", "ODD[]", "EVEN[]",
    "IF[]", "EIF[]", "AND[]", "OR[]", "NOT[]", "DELTAP1[]", "SDB[]", "SDS[]",
    "ADD[]", "SUB[]", "DIV[]", "MUL[]", "ABS[]", "NEG[]", "FLOOR[]", "CEILING[]",
    "ROUND[00]", "ROUND[01]", "ROUND[10]", "ROUND[11]", "NROUND[00]", "NROUND[01]", "NROUND[10]", "NROUND[11]",
    "WCVTF[]", "DELTAP2[]", "DELTAP3[]", "DELTAC1[]", "DELTAC2[]", "DELTAC3[]", "SROUND[]", "S45ROUND[]",
    "JROT[]", "JROF[]", "ROFF[]", nullptr, "RUTG[]", "RDTG[]", "SANGW[]", "AA[]",
    "FLIPPT[]", "FLIPRGON[]", "FLIPRGOFF[]", nullptr, nullptr, "SCANCTRL[]", "SDPVTL[0]", "SDPVTL[1]",
    "GETINFO[]", "IDEF[]", "ROLL[]", "MAX[]", "MIN[]", "SCANTYPE[]", "INSTCTRL[]", nullptr,
};

char gText[32];

// Writes the low width bits as binary digits, highest first: value 2 with width 3 under PUSHB
// gives PUSHB[010]. Name, digits and brackets must fit gText together, as only the name is
// bounded.
void bits(const char *name, unsigned value, int width)
{
    int n = snprintf(gText, sizeof gText, "%s[", name);
    for (int i = width - 1; i >= 0; --i)
        gText[n++] = (value >> i) & 1 ? '1' : '0';
    gText[n++] = ']';
    gText[n] = 0;
}

} // namespace

const char *ttInstructionDisassemble(const uint8_t **cursor, const uint8_t *end, int32_t *values,
                                     int *count, int capacity, SfntStatus *status)
{
    if (status)
        *status = SFNT_OK;
    const uint8_t *p = *cursor;
    // The cursor stays where it was, so a calling loop has to test the status or the end, not wait
    // for movement.
    if (!p || p >= end) {
        // Nothing to decode; say so rather than read the byte at the end.
        if (status)
            *status = SFNT_INVALID;
        gText[0] = 0;
        return gText;
    }
    const uint8_t op = *p++;
    long items = 0;
    bool words = false;
    if (op == 0x40 || op == 0x41) {
        words = op == 0x41;
        if (p < end) {
            items = *p++;
            snprintf(gText, sizeof gText, kNames[op], static_cast<int>(items));
        } else {
            // The count byte itself is missing.
            snprintf(gText, sizeof gText, "%s", words ? "NPUSHW[]" : "NPUSHB[]");
            if (status)
                *status = SFNT_INVALID;
        }
    } else if (op >= 0xB0 && op <= 0xBF) {
        words = op >= 0xB8;
        // The low three bits hold the count less one: 0xB2 pushes 3 bytes, 0xB8 one word.
        items = (op & 7) + 1;
        bits(words ? "PUSHW" : "PUSHB", op & 7, 3);
    } else if (op >= 0xC0) {
        bits(op >= 0xE0 ? "MIRP" : "MDRP", op & 0x1F, 5);
    } else if (kNames[op]) {
        snprintf(gText, sizeof gText, "%s", kNames[op]);
    } else {
        snprintf(gText, sizeof gText, "UNKOWN: 0x%X", op);
    }
    const long itemSize = words ? 2 : 1;
    // Rounded down, so half a word does not count: NPUSHW with count 3 and 5 bytes left has 2
    // whole words; those are stored, and the odd byte is skipped with the status set.
    const long available = (end - p) / itemSize;
    const long whole = items < available ? items : available;
    // The capacity is looked at once, at the start of the instruction.
    const bool store = values && count && *count >= 0 && *count < capacity;
    for (long i = 0; i < whole; ++i, p += itemSize) {
        // High byte first and without sign: FF FE gives 65534. When the array fills up midway, p
        // still moves on, so the next call starts at an opcode.
        if (store && *count < capacity)
            values[(*count)++] = words ? (p[0] << 8 | p[1]) : p[0];
    }
    if (whole < items) {
        p = end;
        if (status)
            *status = SFNT_INVALID;
    }
    *cursor = p;
    return gText;
}
