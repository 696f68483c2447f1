#pragma once
// A feature file compiled against a glyph list ("name2gid.txt": lines of
// "GID;name") into a font that holds only layout tables ("features.otf" in
// the directory), the name-to-GID table that stands in for a loaded font,
// and two stand-alone conversion entries. Messages reach the caller's
// callback: kind 0 one prefixed line ("HOT [ERROR] ..."), kind 1 stream text
// (a syntax error comes in pieces, the last ending with the file and line
// in brackets). One compile at a time: the table and the callback are
// module state.
#include <cstddef>
#include <cstdint>

typedef void (*FeatureMessageCallback)(int kind, const char *text);

// 0 when the conversion ran to its end (an unreadable feature file is only
// an ERROR), 1 when an argument was too long or the compile stopped with a
// FATAL. The directory ends with "/".
int compileFeatureFont(const char *programName, const char *directory, const char *featureFile,
                       const char *aliasDatabase, const char *name2gidFile, FeatureMessageCallback callback);

// The features-only conversion step of the entry; context is unused here
// (there is no kit), kept for the entry's call.
void convertFeaturesOnly(void *context, int conversionFlags, const char *name2gidFile, const char *outputName,
                         const char *featureFile, int options);

int name2gidLoad(const char *path);
int name2gidFindGid(const char *name);
const char *name2gidFindName(int gid);
void name2gidClear();
void name2gidReset();
int name2gidCount();
// The two entries with no caller in the program.
void name2gidResetEntry();
void name2gidClearEntry();

int copyBounded(char *destination, int size, const char *source);
void *manageMemory(void *callbackRecord, void *block, size_t size);

// 0; 1 when the AFM path was given but cannot be opened (the output is still
// written); 2 when the output cannot be created.
int kernFeatureFromAfm(const char *afmPath, const char *outputPath, int targetUnitsPerEm);

// The whole-font conversion of a Type 1 (PFA or PFB) source into an OpenType
// CFF font, the feature file compiled against its glyphs; its checks and
// messages come first (a source of another kind is named as one that cannot
// be converted here: a CID-keyed font, an sfnt, a collection, a bare CFF).
// 0 when it ran to its end (a missing source or feature file is only an
// ERROR), 1 for a FATAL or an argument too long.
int convertFontFile(const char *programName, const char *directory, const char *featureFile, const char *cmap1,
                    const char *cmap2, const char *cmap3, const char *fontMenuDatabase, const char *aliasDatabase,
                    const char *sourceFont, const char *outputFont, uint16_t conversionFlags, uint16_t optionBits,
                    FeatureMessageCallback callback);

// The conversion itself lives with the font readers and writers above this
// library, which register it at start-up. It writes outputPath from the
// Type 1 font at sourcePath with the tables the feature file (null for none)
// compiles to (its includes looked for beside it, then in searchFolder); 0,
// or 1 with the cause in error (what the FATAL then says). Notes, warnings
// and the compile's errors may go out through featureMessage below FATAL.
typedef int (*Type1FontConverter)(const char *sourcePath, const char *outputPath, const char *featureFile,
                                  const char *searchFolder, char *error, size_t errorSize);
// Gives the converter before; null leaves Type 1 sources unconvertible.
Type1FontConverter featureSetType1Converter(Type1FontConverter converter);

// The name-to-GID table from a list of names in glyph order (what a loaded
// font gives a compile in place of the list file); 0, 1 without memory
// (the table empty).
int name2gidSetNames(const char *const *names, int count);

// Message levels of the compile.
enum : int { FEATURE_NOTE = 0, FEATURE_WARNING = 1, FEATURE_ERROR = 2, FEATURE_FATAL = 3 };
// A line with the level's prefix, cut to 255 characters, to the callback as
// kind 0 (or to standard error without one). A FATAL ends the compile.
void featureMessage(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Sets the callback outside a compile (the fuzz entry's); gives the old one.
FeatureMessageCallback featureSetMessageCallback(FeatureMessageCallback callback);
// Stream text to the callback as kind 1 (or to standard error).
void featureStreamText(const char *text);
