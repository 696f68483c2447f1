/*
 * Reads text one character at a time, so that the three kinds of line end reach the caller in one
 * form.
 */
#include "readtable.h"

char *read_line(char *buffer, unsigned size, FILE *file)
{
    if (!buffer || size == 0 || !file)
        return nullptr;
    unsigned n = 0;
    while (n + 1 < size) {
        const int c = fgetc(file);
        if (c == EOF) {
            if (n == 0)
                return nullptr;
            buffer[n] = 0;
            return buffer;
        }
        if (c == '\r' || c == '\n') {
            buffer[n++] = '\n';
            buffer[n] = 0;
            if (c == '\r') {
                const int next = fgetc(file);
                // What follows a lone CR already belongs to the next line, so it's pushed back for
                // the next call.
                if (next != EOF && next != '\n' && ungetc(next, file) == EOF)
                    return nullptr;
            }
            return buffer;
        }
        buffer[n++] = char(c);
    }
    buffer[n] = 0;
    return buffer;
}
