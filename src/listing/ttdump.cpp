/*
 * Writes the opening lines of a listing and the table directory of a font. ttdumpHeader opens the
 * file with "w+" and so discards earlier content, while ttdumpDirectory appends, which is why the
 * header has to be written first. Both return 10 when the path is null or cannot be opened.
 */
#include "ttdump.h"

#include "sfntfile.h"
#include "ttlines.h"
#include "ttreaders.h"

#include <cstring>
#include <ctime>

uint16_t ttdumpHeader(SfntFont *font, const char *path)
{
    FILE *f = path ? fopen(path, "w+") : nullptr;
    if (!f)
        return 10;
    ttLine(f, "   True Type Table Listing");
    ttRule(f, '-', 23);
    ttNewline(f);
    const time_t now = time(nullptr);
    // time gives -1 when the clock cannot be read; the date line is then left out, as it is for 0.
    if (now != 0 && now != time_t(-1)) {
        char date[64];
        ttFragment(f, "   Date:\t%s", ttTimeText(int64_t(now), date, int(sizeof date)));
        ttNewline(f);
    }
    const char *fontPath = font && font->path ? font->path : "";
    // The path is split at its last slash: /a/b.ttf gives directory /a and file name b.ttf.
    // Without a slash the directory stays empty and the whole path is the file name.
    const char *slash = strrchr(fontPath, '/');
    if (slash)
        ttLine(f, "   Directory:\t%.*s", int(slash - fontPath), fontPath);
    else
        ttLine(f, "   Directory:\t");
    ttNewline(f);
    ttLine(f, "   Filename:\t%s", slash ? slash + 1 : fontPath);
    ttNewline(f);
    ttNewline(f);
    return ttClose(f, 0);
}

uint16_t ttdumpDirectory(SfntFont *font, const char *path)
{
    if (!font || !font->directory)
        return 7006;
    FILE *f = path ? fopen(path, "a+") : nullptr;
    if (!f)
        return 10;
    const SfntDirectory *d = font->directory;
    ttRule(f, '*', 40);
    ttLine(f, "   *********** Table Directory ************");
    ttRule(f, '*', 40);
    ttNewline(f);
    double version;
    SfntFixedToDouble(int32_t(d->sfntVersion), &version);
    ttLine(f, "   version:       %6.2f", version);
    ttLine(f, "   numTables:     %6d", int(d->numTables));
    ttLine(f, "   searchRange:   %6d", int(d->searchRange));
    ttLine(f, "   entrySelector: %6d", int(d->entrySelector));
    ttLine(f, "   rangeShift:    %6d", int(d->rangeShift));
    ttNewline(f);
    ttLine(f, "   tag       offset      length      checksum");
    ttRule(f, '-', 42);
    for (unsigned i = 0; d->entries && i < d->numTables; ++i) {
        const SfntTableEntry &e = d->entries[i];
        // The tag is printed from its high byte down, so 0x76686561 reads vhea.
        ttLine(f, "   %c%c%c%c    %8u    %8u    %10lX", int(e.tag >> 24 & 0xFF), int(e.tag >> 16 & 0xFF),
               int(e.tag >> 8 & 0xFF), int(e.tag & 0xFF), unsigned(e.offset), unsigned(e.length),
               (unsigned long)e.checkSum);
    }
    ttNewline(f);
    ttNewline(f);
    return ttClose(f, 0);
}
