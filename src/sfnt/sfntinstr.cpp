/*
 * Labels the bytes of a TrueType instruction stream with text, so that lines[i] explains code[i].
 * The disassembler steps through the stream one instruction at a time, and the bytes it consumed
 * are then named in order: opcode, push count, push data. Making lines first drops those of an
 * earlier run, and a failed allocation drops the new ones too.
 */
#include "sfntinstr.h"

#include "ttinstr.h"
#include "zovalloc.h"

#include <cstdio>
#include <cstring>

// The loop runs over length, so length must still be the value the lines were made with.
void SfntFreeInstructionMnemonics(InstructionCode *ic)
{
    if (!ic || !ic->lines)
        return;
    for (int i = 0; i < ic->length; ++i)
        zovfree(&ic->lines[i]);
    zovfree(&ic->lines);
}

namespace {

bool setLine(char **lines, int i, const char *text)
{
    const size_t n = strlen(text) + 1;
    lines[i] = static_cast<char *>(ttCalloc(static_cast<int>(n)));
    if (!lines[i])
        return false;
    memcpy(lines[i], text, n);
    return true;
}

} // namespace

SfntStatus SfntMakeInstructionMnemonics(InstructionCode *ic)
{
    if (!ic)
        return SFNT_OK;
    SfntFreeInstructionMnemonics(ic);
    if (ic->length == 0 || !ic->code)
        return SFNT_OK;
    ic->lines = static_cast<char **>(ttCalloc(static_cast<int>(ic->length * sizeof(char *))));
    if (!ic->lines)
        return SFNT_NO_MEMORY;
    const uint8_t *const start = ic->code;
    const uint8_t *const end = start + ic->length;
    const uint8_t *p = start;
    int32_t values[2048];
    char text[96];
    bool ok = true;
    while (ok && p < end) {
        // Index and opcode are taken before the disassembler call, which moves p on to the next
        // instruction.
        int i = static_cast<int>(p - start);
        const uint8_t op = *p;
        int count = 0;
        const char *mnemonic = ttInstructionDisassemble(&p, end, values, &count, 2048);
        const int e = static_cast<int>(p - start);
        snprintf(text, sizeof text, "instruction %s", mnemonic);
        ok = setLine(ic->lines, i++, text);
        const bool npush = op == 0x40 || op == 0x41;
        // B0 to BF hold their count in the opcode and so get no count line. Example for 41 01 12
        // 34: an instruction line, push count parameter 1, then a high-byte and a low-byte line
        // for the one word.
        const bool bytes = op == 0x40 || (op >= 0xB0 && op <= 0xB7);
        const bool words = op == 0x41 || (op >= 0xB8 && op <= 0xBF);
        if (ok && npush && i < e) {
            // The count byte's own value, which a stream cut short no longer reaches.
            snprintf(text, sizeof text, "push count parameter %d", start[i]);
            ok = setLine(ic->lines, i++, text);
        }
        for (int v = 0; ok && (bytes || words) && v < count && i < e; ++v) {
            if (bytes) {
                snprintf(text, sizeof text, "data byte %d", values[v]);
                ok = setLine(ic->lines, i++, text);
                continue;
            }
            snprintf(text, sizeof text, "high byte of data word %d", values[v]);
            ok = setLine(ic->lines, i++, text);
            if (ok && i < e) {
                snprintf(text, sizeof text, "low byte of data word %d", values[v]);
                ok = setLine(ic->lines, i++, text);
            }
        }
        // Bytes before e that got no text above are filled here, so that none of the instruction's
        // lines stays null.
        const char *rest = bytes || words ? "unidentified data byte" : "unidentified instruction byte";
        for (; ok && i < e; ++i)
            ok = setLine(ic->lines, i, rest);
    }
    if (!ok) {
        SfntFreeInstructionMnemonics(ic);
        return SFNT_NO_MEMORY;
    }
    return SFNT_OK;
}
