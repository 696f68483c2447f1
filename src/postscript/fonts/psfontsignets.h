#pragma once
// A whole PostScript font turned into Signets: every encoded glyph of the current font, and the
// accented glyphs a Type 1 font holds beyond its Encoding, drawn in character space (Type 1
// charstrings through T1FO, Type 3 glyphs through BuildChar), captured, cleaned up and collected
// in a TGF_Font. The capture and the clean-up come from the drawing side through the contour
// geometry services (tgfservices.h); without them only the space's empty Signet results.
#include "psenv.h"

struct PS_Accented_Glyph {
    PS_String name;
    int32_t code;
};
constexpr int32_t PS_ACCENTED_GLYPHS = 61;
// Entries 0 (copyright) to 52 (ydieresis) are also the extra glyphs of the codes 256 to 308.
constexpr int32_t PS_FIRST_EXTRA_CODE = 256;
constexpr int32_t PS_LAST_EXTRA_CODE = 308;
struct PS_Accented_Table {
    PS_Accented_Glyph entries[PS_ACCENTED_GLYPHS];
};
void PS_Build_Accented_Table(PS_Accented_Table *table);

// Steps one glyph program may take when the environment keeps no budget of its own: a BuildChar
// that loops ends there, its glyph is dropped and the next one is drawn.
constexpr int64_t PS_FONT_GLYPH_STEPS = 2000000;
// Points (an arc counted at its most, 37) and contours one glyph may paint; a glyph past either
// is dropped.
constexpr int64_t PS_FONT_GLYPH_POINTS = 10000;
constexpr int64_t PS_FONT_GLYPH_CONTOURS = 1000;
// Steps the whole conversion may take beside the environment's budget: a font of many glyphs
// that each loop to their own limit ends there.
constexpr int64_t PS_FONT_STEPS = 20000000;

// Null or the error item; on success font holds the Signets in glyph order (on an error it has
// been deleted). count is always 0; flag goes into every Signet's copy-on-reference flag.
PS_Item *PS_Font_To_Signets(PS_Environment *env, PS_String &fontName, const PS_String &extra, TGF_Font *&font,
                            int32_t &count, uint8_t flag);
// The operator function over it: one non-empty string operand; the font it builds is not kept.
PS_Item *PS_Load_Font_Signets(PS_Environment *env);

// Placeholder for the second text: sets the three integers to 0.
void PS_Font_Extra_Stub(const PS_String &extra, const PS_Item *encoding, int32_t &a, int32_t &b, int32_t &c);
// The next glyph to convert: its name item (with a reference for the caller) and code.
bool PS_Next_Font_Glyph(PS_Environment *env, PS_Item **name, int32_t &code, const PS_Item *fontType,
                        const PS_Item *encoding, const PS_Accented_Table &table);
// Advances the code (codes below 32 become 32); false once it reaches 256.
bool PS_Next_Code(int32_t &code);
// The label of a glyph; PS_Glyph_Label writes it into the current Signet's name.
PS_String PS_Glyph_Label_Text(int32_t code, const PS_Item *name, const PS_Item *fontType,
                              const PS_Accented_Table &table);
void PS_Glyph_Label(PS_Environment *env, int32_t code, const PS_Item *name, const PS_Item *fontType,
                    const PS_Accented_Table &table);
// A one-character name gives its character code; otherwise the first code from 32 (below the
// Encoding's length, at most 255) whose element has the name's text.
bool PS_Find_Code(const PS_Item *encoding, const PS_String &name, int32_t &code);
// From the 1-based position: skips blanks, takes the word up to the next blank or the end and
// leaves the position behind it.
void PS_Next_Word(int32_t &position, const PS_String &text, PS_String &word);
