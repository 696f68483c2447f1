#pragma once
// Short file names from PostScript font names, and the naming rules of
// PostScript font files, the way the classic font tools had them:
// "Sample-BoldItalic" gives the Macintosh file name "SamplBolIta".
//
// Every output is a buffer of FontNameBufferSize bytes: what does not fit is
// cut at its end, and a longer name is read only up to that length.

inline constexpr int FontNameBufferSize = 256;
// The longest file name the rules accept.
inline constexpr int FontFileNameLimit = 31;

// The 5:3:3 rule: an "ITC-" prefix is skipped; a word begins at the first
// byte and at every capital letter or hyphen; the first word gives its first
// 5 bytes, every later word its first 3, a word that begins with a hyphen
// nothing.
void FontNameSplit(char *output, const char *name);
// Not empty and without a blank, . ( ) % [ ] { } < > / ; , : ` ' ~ ^ \ " or
// the bytes 0xBC and 0xED.
bool FontNameIsValid(const char *name);
// The name without those bytes, a first lower-case letter made upper case,
// "F" in front when it does not start with a letter.
void FontNameClean(const char *name, char *output);
// FontNameClean cut before the second word.
void FontFamilyPrefix(const char *name, char *output);
// FontNameSplit, then ".psf" when otherName is null or empty.
void FontFileNamePsf(char *output, const char *name, const char *otherName);
void FontFileNameAfm(const char *name, char *output);
// FontNameSplit of FontNameClean, then ".scr"; otherName is not read.
void FontFileNameScr(const char *name, const char *otherName, char *output);
// Not empty, no ':', and its ".scr" name within FontFileNameLimit.
bool FontNameAccept(const char *name);
// A name and the file name it is to be stored under.
bool FontNamesAccept(const char *name, const char *fileName);
// The name up to its first forbidden byte, shortened from the end until
// FontNameAccept holds; returns its last result.
bool FontNameShorten(const char *name, char *output);
// The cleaned name with its style words: flags 0x01 "Bold", 0x02 "Italic",
// 0x04 "Underline", 0x08 "Outline", 0x10 "Shadow", 0x20 "Condens", 0x40
// "Extend", "Normal" for none; shortened until FontNamesAccept holds.
bool FontNameWithStyle(const char *name, char *output, int flags);
// The file name cut at its first '.', then ".T1", ".AFM", or ".SC" and the number.
void FileNameExtT1(const char *fileName, char *output);
void FileNameExtAFM(const char *fileName, char *output);
void FileNameExtSC(const char *fileName, short number, char *output);
// The name, a blank and the Shift-JIS bytes 0x8A 0xDB 0x8A 0xBF.
void FontNameJapaneseSuffix(const char *name, char *output);
