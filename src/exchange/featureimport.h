#pragma once
// A feature file compiled against a font's glyph names and the tables it
// gave (BASE, GDEF, GPOS, GSUB, name) added to the font, put in place of the
// font's own, or, for 'name', merged into it. importFeatureFile itself is
// declared with the other imports (fontexchange.h).
#include <QList>
#include <QString>

class QZOVClipboard;
class QZOVffXNode;

// The table choice: a bit per table in this order; 31 takes all five.
enum FeatureImportTable : int {
    FeatureImportBASE = 1,
    FeatureImportGDEF = 2,
    FeatureImportGPOS = 4,
    FeatureImportGSUB = 8,
    FeatureImportName = 16,
};

// Empties tables, then fills it with one item per compiled table that the
// choice takes, in the order above; an empty text or why it failed. The
// intermediate files live in a directory of this compile alone.
QString compileFeatureTables(const QZOVffXNode &font, int fontIndex, int tables, const QString &path,
                             QList<QZOVClipboard> &imported);
// Asks which of the tables to take; false when none is left.
bool selectImportedTables(QList<QZOVClipboard> &tables);
// Adds, replaces or merges each table into the font; always an empty text
// (a failed 'name' merge is posted).
QString mergeImportedTables(const QZOVffXNode &font, int fontIndex, const QList<QZOVClipboard> &tables);
QString mergeImportedNameTable(const QZOVffXNode &font, int fontIndex, const QZOVClipboard &table, bool replace);
// The compiler's messages to the message window: kind 0 a whole line.
void compilerMessageCallback(int kind, const char *text);
