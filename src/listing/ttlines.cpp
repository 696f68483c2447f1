/*
 * Gives the listers printf-style lines, fragments, rules, banners and numbered rows on an open
 * stream. Everything ends in ttPartV, ttWrite or ttEnd, which keep the text in order whether the
 * stream is a mapped listing or a plain one. Fragments leave the line open, so a caller builds a
 * row from several and then ends it. No state is kept here; a number block carries its own stream,
 * label and count.
 */
#include "ttlines.h"

#include "sfntfile.h"
#include "ttdumpwrite.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Writes the formatted text whole, however long it is; a listing opened
// through ttOpenListing takes it straight into its mapping.
void writeFormatted(FILE *f, const char *format, va_list args)
{
    ttPartV(f, 0, format, args);
}

} // namespace

void ttLine(FILE *f, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    writeFormatted(f, format, args);
    va_end(args);
    ttNewline(f);
}

void ttFragment(FILE *f, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    writeFormatted(f, format, args);
    va_end(args);
}

void ttRow(FILE *f, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    writeFormatted(f, format, args);
    va_end(args);
    ttNewline(f);
}

void ttRowEnd(FILE *f) { ttNewline(f); }

void ttNewline(FILE *f)
{
    ttEnd(f);
}

// Three blanks come first, and the 128-byte buffer caps the marks at 125. The length goes along
// with the text, so no NUL is needed.
void ttRule(FILE *f, char c, int count)
{
    char line[128];
    int n = 0;
    line[n++] = ' ';
    line[n++] = ' ';
    line[n++] = ' ';
    for (int i = 0; i < count && n < int(sizeof line); ++i)
        line[n++] = c;
    ttWrite(f, line, size_t(n));
    ttNewline(f);
}

void ttBanner(FILE *f, int width, const char *title, const SfntTableEntry *entry)
{
    ttRule(f, '*', width);
    ttLine(f, "%s", title);
    ttRule(f, '*', width);
    ttNewline(f);
    ttLine(f, "   Offset: %8d", int(entry->offset));
    ttLine(f, "   Length: %8d", int(entry->length));
    ttNewline(f);
}

uint16_t ttClose(FILE *f, uint16_t status)
{
    // A failed close replaces the caller's status with 40, even one that already reports an error.
    return fclose(f) == 0 ? status : 40;
}

const char *ttTimeText(int64_t seconds, char *buffer, int size)
{
    static const char *const days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t t = time_t(seconds);
    // The comparison catches seconds that do not fit time_t. The result is local time, so the text
    // depends on the time zone: 0 in UTC gives "Thu Jan  1 00:00:00 1970" and a line feed.
    struct tm local;
    if (int64_t(t) != seconds || !localtime_r(&t, &local) || local.tm_wday < 0 || local.tm_wday > 6
        || local.tm_mon < 0 || local.tm_mon > 11) {
        snprintf(buffer, size_t(size), "invalid time\n");
        return buffer;
    }
    // The form of asctime, which the C library leaves undefined past year 9999.
    snprintf(buffer, size_t(size), "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[local.tm_wday], months[local.tm_mon],
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 1900 + local.tm_year);
    return buffer;
}

TtNumberBlock ttBlockStart(FILE *f, long firstLabel)
{
    ttFragment(f, "   %3ld:", firstLabel);
    return TtNumberBlock{f, firstLabel, 0};
}

void ttBlockValue(TtNumberBlock *block, long value)
{
    ttFragment(block->f, " %6ld", value);
    // After ten values the next row opens at once with its label: a block starting at 5 continues
    // with 15. Exactly ten values therefore leave a label with nothing after it, and the caller
    // ends the last row.
    if (++block->count % 10 == 0) {
        ttNewline(block->f);
        ttFragment(block->f, "   %3ld:", block->label + block->count);
    }
}
