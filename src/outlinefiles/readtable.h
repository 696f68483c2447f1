#pragma once
// Line reading for the plain-text data files of the font library.
#include <cstdio>

// Reads one line into buffer: up to size - 1 characters or a line end (CR,
// LF or CR LF, stored as one "\n"). A line cut by the size or by the end of
// the file has no "\n". Null when the file ends before any character.
char *read_line(char *buffer, unsigned size, FILE *file);
