#pragma once
// Glyph names of a CFF font as its charset gives them: the string id of every
// glyph of a name-keyed font, or the CID of every glyph of a CID-keyed one.
// Everything read from the table is checked against its length; a damaged
// table gives SFNT_BAD_FORMAT and no record.
#include "sfntpost.h"
#include "sfntstatus.h"

#include <cstddef>
#include <cstdint>

struct CffGlyphNames {
    uint32_t glyphCount;    // entries of the CharStrings INDEX
    int isCid;              // the top dictionary has ROS
    uint32_t charsetOffset; // 0, 1, 2: the predefined charsets
    uint16_t *ids;          // per glyph: string id, or CID when isCid
    uint32_t encodingOffset; // 0, 1: the predefined encodings
    int32_t codes[256];      // glyph of each code by the encoding; -1 none
    // The font's own strings (string ids from 391 on), each zero-terminated.
    uint32_t stringCount;
    uint32_t *stringStarts; // stringCount entries into stringPool
    char *stringPool;
};

// Decodes the charset of the first font of a CFF table into a new record.
// 7006: no bytes or no out pointer. 7022: damaged or unsupported table
// (a CFF2 table has no charset). 7002: no memory.
SfntStatus CffExtIntGlyphNames(const uint8_t *bytes, uint32_t length, CffGlyphNames **out);
void CffFreeGlyphNames(CffGlyphNames **names);

// The standard string of a string id below 391, else null.
const char *CffStandardString(uint32_t sid);
// The standard string id at a code of encoding 0 (Standard), 1 (the CFF
// Expert Encoding) or 2 (the MacExpert encoding of PDF); 0 for none.
int32_t CffPredefinedEncodingSid(uint32_t encoding, uint32_t code);
// The string of any string id of the font, null when it names none.
const char *CffSidString(const CffGlyphNames *names, uint32_t sid);
// The string id of glyph gid in predefined charset 0, 1 or 2; -1 beyond it.
int32_t CffPredefinedCharsetSid(uint32_t charset, uint32_t gid);

// The name of glyph gid into buf: the glyph's string, or "CID%u" of its CID
// in a CID-keyed font. Returns the name's length, or -1 (buf empty) when the
// glyph has none or gid is out of range; a longer name is cut to size - 1.
int CffGlyphNameText(const CffGlyphNames *names, uint32_t gid, char *buf, size_t size);
