#pragma once
// The pairs of the first subtable of a font's 'kern' table read through the
// font node: made present, written as feature-file text, or collected with
// their glyph names pooled. Each returns an empty text or why it failed.
#include "qzovffxnode.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct SidTable;

struct KernPairSids {
    uint32_t left;  // id of the left glyph's name in the pool
    uint32_t right; // id of the right glyph's name
    int16_t value;
};

// Adds an empty 'kern' table (one format 0 subtable without pairs) when the
// font has none; the reference to the pair list of its first subtable,
// empty when there is none.
QZOVffXNode ensureKernPairList(const QZOVffXNode &file, int fontIndex);
// Appends "pos LEFT RIGHT <0 0 value 0>;" per pair, after the indentation
// (two blanks when null).
QString writeKernPairsAsFeatureText(const QZOVffXNode &file, int fontIndex, std::string &text,
                                    const char *indentation = nullptr);
// The pairs with the ids of their names in pool; into *pairs only when
// nothing failed.
QString collectKernPairs(const QZOVffXNode &file, int fontIndex, SidTable *pool, std::vector<KernPairSids> *pairs);
