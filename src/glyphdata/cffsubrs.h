#pragma once
// Subroutines for a CFF font's charstrings: each charstring is first
// flattened (every call replaced by the subroutine it reaches) into its
// commands, each a run of operands and the operator that takes them (a
// hint or counter mask with its mask bytes, a flex whole), the width
// operand apart. Repeated command sequences are then found over all
// glyphs with a suffix array and its longest common prefixes, kept where
// calling them saves bytes, and written as global subroutines when glyphs
// of several FDs call them, else as the local subroutines of the one FD.
// Calls stand between commands only, so that the stack holds at most the
// width when a call is made, and subroutines call no further, so that the
// depth stays one. Plain C style over plain records; prints nothing.
#include <cstdint>
#include <vector>

// Type 2 limits the subroutine nesting of a charstring to this depth.
constexpr int CFF_SUBR_MAX_DEPTH = 10;
// Most subroutines written to one INDEX. Type 2 allows 65535, but from
// 33900 on the bias is 32768 and most calls need a negative three-byte
// operand, which ots-sanitize reads as unsigned and refuses the font.
constexpr uint32_t CFF_SUBR_MAX_COUNT = 33899;
// Longest flattened charstring taken.
constexpr uint32_t CFF_SUBR_MAX_CHARSTRING = 65535;

enum : int {
    cffsSuccess = 0,
    cffsErrNoMemory = 1,
    cffsErrMissingSubr,   // a call to a subroutine the INDEX does not hold
    cffsErrTooDeep,       // calls nested deeper than CFF_SUBR_MAX_DEPTH (recursion ends here too)
    cffsErrBadCharstring, // a truncated operand or mask, no endchar, a stack over 48 or an unknown operator
    cffsErrTooLong,       // a flattened charstring over CFF_SUBR_MAX_CHARSTRING bytes
    cffsErrUnsupported,   // arithmetic or storage operators, or a call whose number is not a plain operand
    cffsErrTooLarge,      // a subroutine INDEX beyond 4-byte offsets
};

struct CffSpan {
    const uint8_t *p;
    uint32_t n;
};

// One flattened charstring: its bytes, the width operand's bytes first
// (widthLength, 0 without one), then the commands, each ending at ends[k].
struct CffFlat {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> ends;
    uint32_t widthLength = 0;
};

// The bias Type 2 adds to a call's operand for an INDEX of count subroutines.
int cffSubrBias(uint32_t count);

// Flattens charstring cs against the subroutines it may call.
int cffFlattenCharstring(const uint8_t *cs, uint32_t n, const CffSpan *global, uint32_t globalCount,
                         const CffSpan *local, uint32_t localCount, CffFlat *out);

// The subroutinized font: each glyph's new charstring, the global
// subroutines and each FD's local ones, as complete INDEX bytes (empty
// for an INDEX of no subroutines).
struct CffSubrResult {
    std::vector<uint8_t> charstrings;
    std::vector<uint32_t> ends; // glyph g: charstrings [ends[g-1] or 0, ends[g])
    std::vector<uint8_t> global;
    std::vector<std::vector<uint8_t>> locals;
    uint32_t globalCount = 0;
    std::vector<uint32_t> localCounts;
};

// Finds subroutines for glyphs (fds[g] each glyph's FD, below fdCount). A
// font of fewer than two glyphs gets none. maxCount caps each INDEX
// (CFF_SUBR_MAX_COUNT at most; tests ask for fewer).
int cffSubroutinize(const CffFlat *glyphs, const uint8_t *fds, uint32_t glyphCount, uint32_t fdCount,
                    uint32_t maxCount, CffSubrResult *out);
