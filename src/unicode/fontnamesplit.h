#pragma once
// The Macintosh file name of a PostScript font name, the way the classic
// font tools shortened it: "Sample-BoldItalic" gives "SamplBolIta".

// An "ITC-" prefix is skipped; a word begins at the first character and at
// every capital letter or hyphen; the first word gives its first 5
// characters, every later word its first 3, a word that begins with a
// hyphen nothing. destination is emptied first and needs room for
// strlen(fontName) + 1 bytes (the result is never longer than the name).
void FontNameSplit(char *destination, const char *fontName);
