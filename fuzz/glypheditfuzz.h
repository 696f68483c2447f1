#pragma once
// One fuzz run over the save path of an edited glyph; also replayed by the
// tests.
#include <QString>

#include <cstddef>
#include <cstdint>

// The bytes ahead of the font file in an input: glyph (2 bytes, big-endian,
// taken modulo the glyph count), point (2 bytes, modulo the glyph's point
// count), the shift of that point in x and y (signed bytes, in units of
// 4 font units), steps (GlyphEditStep bits) and the change of the advance
// width (signed byte, in font units; the left side bearing takes half).
constexpr size_t kGlyphEditControl = 8;
enum GlyphEditStep : uint8_t {
    EditUndo = 1,
    EditRedo = 2,
    EditMetrics = 4,
    EditOntoOutline = 8, // the point is moved onto the outline near the target
    EditSecondFont = 16, // of a collection
};

enum GlyphEditOutcome { EditNotOpened, EditNoGlyph, EditNotSaved, EditNotReopened, EditSaved };

// What a run did, for the replay test to hold against outside readers.
struct GlyphEditReport {
    GlyphEditOutcome outcome = EditNotOpened;
    int font = 0;
    int glyph = -1;
    bool shifted = false;      // the point edit went through
    double targetX = 0, targetY = 0; // where it put the point, font units
    double advanceBefore = 0;  // as loaded
    double advanceSaved = 0;   // the outline's when saved
    double advanceReopened = 0;
    QString saved; // the saved file
};

// Opens the font, loads the glyph into a character scene, shifts the point
// through the character function, undoes and redoes as asked, edits the
// metrics, saves through the character function and opens the saved file
// again, reading the glyph back.
GlyphEditReport fuzzGlyphEdit(const uint8_t *data, size_t size);
