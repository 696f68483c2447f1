#pragma once
// The contour order and selection steps the drawing exports take on their
// copy of a record: every contour flagged, senses set by nesting, contours
// sorted outermost first. Thin names over the record-level edits.
#include "rwbcharacter.h"

// The format nibble of the flag word (1 ZR, 2 BE, 4 QQ, 5 bitmap); 0 for
// no record.
int rwb_get_format(const RwbCharacter *rec);
// Inverts every selection flag; nothing without a flag array.
void rwb_clear_selection(RwbCharacter *rec);
// Senses of the flagged contours: mode 5 orients contours by their nesting
// depth, outer ones one way and holes the other; 0, or 1 for a mode
// outside 0 to 5.
int rwb_contour_sequence(RwbCharacter *rec, int mode);
// Flag 0: contours ordered by nesting depth, depth 0 first; 112 for
// another flag; fewer than two contours stay as they are.
int rwb_split_contours(RwbCharacter *rec, int flag);
