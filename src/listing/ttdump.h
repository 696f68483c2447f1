#pragma once
// Plain-text listings of a font and its tables. Every function takes the
// font and the path of the listing file, opens the file itself ("w+" for the
// title block, "a+" for the rest), flushes after every line, closes it and
// returns a status: 0; 10 when the file cannot be opened; 40 when it cannot
// be closed; the lister's own status for a missing table (nothing written);
// a decoder's status (7000 and up) for a table that cannot be read.
#include <cstdint>

struct SfntFont;

// Creates or truncates the listing file and writes its title block.
uint16_t ttdumpHeader(SfntFont *font, const char *path);
// A listing status in words for a message: the listing library's own text
// of codes 0 to 57, or for a codec's status the cause it left (SfntCause)
// or what the code says.
const char *ttdumpStatusText(uint16_t status);
// Appends the table directory.
uint16_t ttdumpDirectory(SfntFont *font, const char *path);

// Missing table: 'head' 3.
uint16_t ttdumpHead(SfntFont *font, const char *path);
// 'hhea' 7; a table that cannot be decoded gives the decoder's status.
uint16_t ttdumpHhea(SfntFont *font, const char *path);
// 'maxp' 5.
uint16_t ttdumpMaxp(SfntFont *font, const char *path);
// 'hmtx' 6, 'hhea' 7, 'maxp' 5, looked up in that order.
uint16_t ttdumpHmtx(SfntFont *font, const char *path);
// 'head' 3, 'loca' 4.
uint16_t ttdumpLoca(SfntFont *font, const char *path);
// 'maxp' 5, 'hdmx' 15.
uint16_t ttdumpHdmx(SfntFont *font, const char *path);
// 'LTSH' 17.
uint16_t ttdumpLTSH(SfntFont *font, const char *path);
// 'VDMX' 21.
uint16_t ttdumpVDMX(SfntFont *font, const char *path);
// 'gasp' 46.
uint16_t ttdumpGasp(SfntFont *font, const char *path);
// 'cmap' 9.
uint16_t ttdumpCmap(SfntFont *font, const char *path);
// 'name' 11.
uint16_t ttdumpName(SfntFont *font, const char *path);
// 'OS/2' 12.
uint16_t ttdumpOS2(SfntFont *font, const char *path);
// 'cmap' 9, 'post' 2.
uint16_t ttdumpPost(SfntFont *font, const char *path);
// 'kern' 16.
uint16_t ttdumpKern(SfntFont *font, const char *path);
// 'cvt ' 13.
uint16_t ttdumpCvt(SfntFont *font, const char *path);
// 'fpgm' 14.
uint16_t ttdumpFpgm(SfntFont *font, const char *path);
// 'prep' 18.
uint16_t ttdumpPrep(SfntFont *font, const char *path);
// 'EBLC' 44, 'EBDT' 45: every strike with its index subtables and bitmaps.
uint16_t ttdumpEBLC(SfntFont *font, const char *path);
// The images of glyphs firstGlyph up to below glyphCount, strike by strike.
// Opens the file first and writes the text of a missing table's status
// into the listing instead of returning it: 0, 10 or 40.
uint16_t ttdumpEBDT(SfntFont *font, const char *path, uint32_t firstGlyph, uint32_t glyphCount);
// 'BASE' 47.
uint16_t ttdumpBASE(SfntFont *font, const char *path);
