/*
 * Derives short file names from PostScript font names and decides whether a name can be used.
 * FontNameClean and FontNameSplit do the text work, the file name functions add an extension, and
 * the accept functions build such file names and measure them. FontNameShorten and
 * FontNameWithStyle cut a name byte by byte until its accept function agrees or one byte is left.
 * Joined text goes through append, which cuts at 255 bytes and keeps the buffer terminated.
 */
#include "fontnamesplit.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMax = FontNameBufferSize - 1;

size_t boundedLength(const char *text)
{
    if (!text)
        return 0;
    const void *end = memchr(text, '\0', kMax);
    return end ? size_t(static_cast<const char *>(end) - text) : kMax;
}

// Appends to a NUL-terminated output buffer of FontNameBufferSize bytes,
// cutting what does not fit.
void append(char *output, const char *text, size_t n)
{
    // The output must already be terminated within kMax bytes, or room would wrap round to a huge
    // size.
    const size_t have = strlen(output);
    const size_t room = kMax - have;
    if (n > room)
        n = room;
    memcpy(output + have, text, n);
    output[have + n] = '\0';
}

void append(char *output, const char *text)
{
    append(output, text, strlen(text));
}

void copyBounded(char *output, const char *name)
{
    const size_t n = boundedLength(name);
    memmove(output, name, n);
    output[n] = '\0';
}

bool isCapitalOrHyphen(char c)
{
    return (c >= 'A' && c <= 'Z') || c == '-';
}

bool isForbidden(unsigned char c)
{
    // strchr also finds the terminating zero of its list, hence the separate test for 0. The
    // parameter is unsigned so that 0xBC and 0xED can match where char is signed.
    return c == ' ' || c == 0xBC || c == 0xED || (c != '\0' && strchr(".()%[]{}</>;,:`'~^\\\"", c) != nullptr);
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Cuts a copy at the first dot, so Sample.v2.bin with .T1 gives Sample.T1, and output may be
// fileName itself. The extension is what gets cut when the name fills the buffer.
void withExtension(const char *fileName, const char *extension, char *output)
{
    char name[FontNameBufferSize];
    copyBounded(name, fileName ? fileName : "");
    if (char *dot = strchr(name, '.'))
        *dot = '\0';
    output[0] = '\0';
    append(output, name);
    append(output, extension);
}

} // namespace

void FontNameSplit(char *output, const char *name)
{
    if (!output)
        return;
    output[0] = '\0';
    if (!name)
        return;
    // Cut first, so that the result is never longer than what was read.
    char cut[FontNameBufferSize];
    copyBounded(cut, name);
    const char *p = cut;
    if (strncmp(p, "ITC-", 4) == 0)
        p += 4;
    bool first = true;
    while (*p) {
        // The first byte is taken without a test, so every pass moves on. Sample-BoldItalic falls
        // into Sample, a hyphen, Bold and Italic, which give Sampl, nothing, Bol and Ita.
        const char *word = p++;
        while (*p && !isCapitalOrHyphen(*p))
            ++p;
        if (*word != '-') {
            const size_t keep = first ? 5 : 3;
            const size_t n = size_t(p - word) < keep ? size_t(p - word) : keep;
            append(output, word, n);
        }
        // Cleared by a hyphen word too: -Sample gives Sam, not Sampl.
        first = false;
    }
}

bool FontNameIsValid(const char *name)
{
    if (!name || !*name)
        return false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
        if (isForbidden(*p))
            return false;
    return true;
}

void FontNameClean(const char *name, char *output)
{
    if (!output)
        return;
    // Collected apart from output, which may therefore be the same buffer as name.
    char kept[FontNameBufferSize];
    size_t n = 0;
    const size_t length = boundedLength(name);
    for (size_t i = 0; i < length; ++i)
        if (!isForbidden(static_cast<unsigned char>(name[i])))
            kept[n++] = name[i];
    kept[n] = '\0';
    if (kept[0] >= 'a' && kept[0] <= 'z')
        kept[0] = char(kept[0] - 'a' + 'A');
    output[0] = '\0';
    // Holds for an empty result as well, so the output is at least F; "(2nd Font" becomes
    // F2ndFont.
    if (!isLetter(kept[0]))
        append(output, "F");
    append(output, kept);
}

void FontFamilyPrefix(const char *name, char *output)
{
    if (!output)
        return;
    FontNameClean(name, output);
    char *p = output;
    // Leading capitals are passed over first, so ITCSample-Bold gives ITCSample and not I.
    while (*p && isCapitalOrHyphen(*p))
        ++p;
    while (*p && !isCapitalOrHyphen(*p))
        ++p;
    *p = '\0';
}

void FontFileNamePsf(char *output, const char *name, const char *otherName)
{
    if (!output)
        return;
    FontNameSplit(output, name);
    if (!otherName || !*otherName)
        append(output, ".psf");
}

void FontFileNameAfm(const char *name, char *output)
{
    if (!output)
        return;
    FontNameSplit(output, name);
    append(output, ".afm");
}

void FontFileNameScr(const char *name, const char *, char *output)
{
    if (!output)
        return;
    char clean[FontNameBufferSize];
    FontNameClean(name, clean);
    FontNameSplit(output, clean);
    append(output, ".scr");
}

bool FontNameAccept(const char *name)
{
    // The colon is looked for in the raw name, since FontFileNameScr would clean it away. The four
    // bytes of .scr leave 27 for the split name.
    if (!name || !*name || strchr(name, ':'))
        return false;
    char scr[FontNameBufferSize];
    FontFileNameScr(name, nullptr, scr);
    return strlen(scr) <= size_t(FontFileNameLimit);
}

bool FontNamesAccept(const char *name, const char *fileName)
{
    if (!FontNameIsValid(name))
        return false;
    char psf[FontNameBufferSize], afm[FontNameBufferSize];
    FontFileNamePsf(psf, name, fileName);
    FontFileNameAfm(name, afm);
    if (strlen(psf) > size_t(FontFileNameLimit) || strlen(afm) > size_t(FontFileNameLimit))
        return false;
    // This name splits to nothing and would give file names made of an extension only.
    if (strcmp(name, "ITC-") == 0)
        return false;
    if (!fileName || !*fileName)
        return true;
    if (!FontNameAccept(fileName))
        return false;
    char prefix[FontNameBufferSize];
    FontFamilyPrefix(fileName, prefix);
    const size_t n = strlen(prefix);
    // The name has to begin with the family of the file name: Sample-Bold demands a name that
    // starts with Sample.
    return n > 0 && n <= strlen(name) && strncmp(prefix, name, n) == 0;
}

bool FontNameShorten(const char *name, char *output)
{
    if (!output)
        return false;
    size_t n = 0;
    const size_t length = boundedLength(name);
    while (n < length && !isForbidden(static_cast<unsigned char>(name[n])))
        ++n;
    memmove(output, name, n);
    output[n] = '\0';
    if (n == 0)
        strcpy(output, "F");
    bool accepted = FontNameAccept(output);
    while (!accepted && strlen(output) > 1) {
        output[strlen(output) - 1] = '\0';
        accepted = FontNameAccept(output);
    }
    return accepted;
}

bool FontNameWithStyle(const char *name, char *output, int flags)
{
    if (!output)
        return false;
    static const char *const words[] = {"Bold", "Italic", "Underline", "Outline", "Shadow", "Condens", "Extend"};
    FontNameClean(name, output);
    size_t running = strlen(output);
    if (flags == 0) {
        running += 6;
        if (running <= kMax - 1)
            append(output, "Normal");
    }
    for (int i = 0; i < 7; ++i) {
        if (!(flags & (1 << i)))
            continue;
        // The sum grows even when a word is left out, so no shorter word after it slips in.
        running += strlen(words[i]);
        if (running <= kMax - 1)
            append(output, words[i]);
    }
    // The empty file name leaves out the family test. Cutting starts at the end, so the last style
    // words are lost first.
    bool accepted = FontNamesAccept(output, "");
    while (!accepted && strlen(output) > 1) {
        output[strlen(output) - 1] = '\0';
        accepted = FontNamesAccept(output, "");
    }
    return accepted;
}

void FileNameExtT1(const char *fileName, char *output)
{
    if (output)
        withExtension(fileName, ".T1", output);
}

void FileNameExtAFM(const char *fileName, char *output)
{
    if (output)
        withExtension(fileName, ".AFM", output);
}

void FileNameExtSC(const char *fileName, short number, char *output)
{
    if (!output)
        return;
    char extension[16];
    snprintf(extension, sizeof extension, ".SC%d", int(number));
    withExtension(fileName, extension, output);
}

void FontNameJapaneseSuffix(const char *name, char *output)
{
    if (!output)
        return;
    char copy[FontNameBufferSize];
    copyBounded(copy, name ? name : "");
    output[0] = '\0';
    append(output, copy);
    append(output, " ");
    // Whole double-byte characters only: half of one would start another.
    const size_t room = kMax - strlen(output);
    // A name of 252 bytes and the blank leave room for 2 bytes, one character; with 253 only 1 is
    // left and nothing is added.
    append(output, "\x8A\xDB\x8A\xBF", room >= 4 ? 4 : room >= 2 ? 2 : 0);
}
