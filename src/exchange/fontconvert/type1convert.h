#pragma once
// A Type 1 font (PFA or PFB) converted into an OpenType font with CFF outlines: the font's
// program run by the PostScript interpreter, every charstring drawn by its Type 1 interpreter
// in font units, the outlines written by the CFF writer without hints, and 'head', 'hhea',
// 'hmtx', 'maxp' (0.5), 'name', 'OS/2' (version 4), 'post' (version 3) and 'cmap' (Windows
// Unicode, from the glyph names by the Adobe Glyph List) made from the font's dictionaries and
// outlines. A feature file is compiled against the new glyph list and its tables added.
#include <cstddef>
#include <cstdint>

// The converter of the feature compiler's conversion entry (featureSetType1Converter): 0, or 1
// with the cause in error.
int type1ConvertFont(const char *sourcePath, const char *outputPath, const char *featureFile,
                     const char *searchFolder, char *error, size_t errorSize);

// Registers type1ConvertFont with the feature compiler (and the interpreter's font operators
// it runs on); called once at start-up.
void fontConvertRegister();

// Tests: the interpreter steps the font's program and charstrings may take together (0 gives
// the default back).
void type1SetStepBudget(int64_t steps);
