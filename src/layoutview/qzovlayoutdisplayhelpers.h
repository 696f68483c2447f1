#pragma once
// Helpers the layout views, the checker pages and the bitmap viewers share:
// combos of glyphs, bitmap tables and strikes, a grid of glyph choices, the
// glyphs of a class or coverage sequence, and the checker's hint text. None
// keeps state between calls.
#include <QString>
#include <vector>

class QComboBox;
class QObject;
class QWidget;
class QZOVffNode;
class QZOVffOTFMainNode;
class QZOVffXNode;

using GlyphList = std::vector<int>;
// Element [a][b] is choice b at position a of a sequence.
using GlyphChoiceTable = std::vector<GlyphList>;

// The font's glyph box in em units, 1.05 times (yMax - yMin) and (xMax -
// xMin) over unitsPerEm; both 1.333 without the font or its metrics.
void glyphBoxScale(QZOVffNode *file, int fontIndex, double *heightFactor, double *widthFactor);

// "bloc/bdat" then "EBLC/EBDT" for each pair the font has both tables of;
// the companion widget is not used.
void fillBitmapTableCombo(QComboBox *combo, QWidget *companion, QZOVffNode *node, int fontIndex);
// "ppemX x ppemY" per strike of the location table of the kind (1 either,
// 3 'EBLC', 5 'bloc'); the first entry becomes current.
void fillStrikeCombo(QComboBox *combo, QWidget *companion, QZOVffNode *node, int fontIndex, int kind);
void fillGlyphComboFromNode(QComboBox *combo, QZOVffNode *node, const char *childName, bool append,
                            bool keepSelection);
// One entry per glyph, its name with the glyph id as item data; enabled only
// with more than one entry.
void fillGlyphCombo(QComboBox *combo, const GlyphList &glyphs, QZOVffOTFMainNode *font, int *currentGid,
                    bool append, bool keepSelection);
// Rows "label%1" and "combo%1" (QZOVIDComboBox) in the container's grid,
// found again on later calls; surplus rows are hidden and cleared. A null
// table hides the container.
void fillGlyphChoiceGrid(const GlyphChoiceTable *table, QObject *receiver, const char *slot, QWidget *container,
                         QZOVffOTFMainNode *font, bool reverseNumbering);
void setWidgetsVisible(int mask, QWidget *w0, QWidget *w1 = nullptr, QWidget *w2 = nullptr, QWidget *w3 = nullptr);
// The glyphs of class c (only those in the coverage when one is given);
// false when the class list lacks c. c = -1 is an empty class.
bool classGlyphs(GlyphList &out, int c, const QZOVffXNode &classDef, const QZOVffXNode &coverage);
bool classSequenceGlyphs(GlyphChoiceTable &out, const QZOVffXNode &sequence, const QZOVffXNode &classDef,
                         const QZOVffXNode &coverage, bool reverse);
bool coverageSequenceGlyphs(GlyphChoiceTable &out, const QZOVffXNode &sequence, bool reverse);
// -1 outside the table.
int glyphChoiceAt(int a, int b, const GlyphChoiceTable &table);
QString applyHintText(bool valuesDiffer);
