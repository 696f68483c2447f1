#include "ttdump.h"

#include "sfntfile.h"
#include "sfntnum.h"

#include <cstdio>
#include <cstring>
#include <ctime>

uint16_t ttdumpHeader(SfntFont *font, const char *fileName)
{
    FILE *f = fileName ? fopen(fileName, "w+") : nullptr;
    if (!f)
        return 10;
    char date[64] = "";
    time_t now = time(nullptr);
    struct tm tmNow;
    if (localtime_r(&now, &tmNow))
        strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tmNow);
    const char *path = font && font->path ? font->path : "";
    const char *slash = strrchr(path, '/');
    fprintf(f, "True Type Table Listing\n\n");
    fprintf(f, "Date      : %s\n", date);
    if (slash)
        fprintf(f, "Directory : %.*s\n", int(slash - path), path);
    else
        fprintf(f, "Directory : .\n");
    fprintf(f, "File      : %s\n\n", slash ? slash + 1 : path);
    return fclose(f) == 0 ? 0 : 40;
}

uint16_t ttdumpDirectory(SfntFont *font, const char *fileName)
{
    if (!font || !font->directory)
        return 7006;
    FILE *f = fileName ? fopen(fileName, "a") : nullptr;
    if (!f)
        return 10;
    const SfntDirectory *d = font->directory;
    fprintf(f, "Table Directory\n");
    fprintf(f, "  version       0x%08x\n", unsigned(d->sfntVersion));
    fprintf(f, "  numTables     %u\n", unsigned(d->numTables));
    fprintf(f, "  searchRange   %u\n", unsigned(d->searchRange));
    fprintf(f, "  entrySelector %u\n", unsigned(d->entrySelector));
    fprintf(f, "  rangeShift    %u\n", unsigned(d->rangeShift));
    for (unsigned i = 0; d->entries && i < d->numTables; ++i) {
        const SfntTableEntry &e = d->entries[i];
        char tag[5];
        fprintf(f, "  %2u. '%s' offset 0x%08x length %10u checksum 0x%08x\n", i, SfntTagToString(e.tag, tag),
                unsigned(e.offset), unsigned(e.length), unsigned(e.checkSum));
    }
    fprintf(f, "\n");
    return fclose(f) == 0 ? 0 : 40;
}
