#pragma once
// The export command's road: the layout-related tables of a font, whether
// it has variation sequences, the export dialog, and the writers run one
// after the other, each start and failure reported as a message.
#include <QString>

class QZOVffXNode;
struct BaseTables;
struct GdefTables;
struct LayoutTable;
struct NameTable;

// Mask bits.
enum : unsigned {
    FeatureTableBase = 1,
    FeatureTableGdef = 2,
    FeatureTableGpos = 4,
    FeatureTableGsub = 8,
    FeatureTableName = 16,
    FeatureTablesAll = 31,
};

// For every bit set whose out pointer is given: the decoded record of the
// font's table, or null. The records belong to their table nodes.
void fetchFeatureTables(const QZOVffXNode &file, int fontIndex, unsigned mask, BaseTables **base, GdefTables **gdef,
                        LayoutTable **gpos, LayoutTable **gsub, NameTable **name);
// Whether the font's 'cmap' has a (0, 5) format 14 subtable.
bool hasUvsSubtable(const QZOVffXNode &file, int fontIndex);
// True when the user accepted and something is to be exported; the paths of
// unchecked kinds come back empty and the records of unchecked tables null.
bool runExportDialog(const QString &fontPath, QString &zovPath, QString &zfmPath, QString &chaPath,
                     QString &afmPath, QString &uvsPath, QString &feaPath, bool hasUvs, BaseTables *&base,
                     GdefTables *&gdef, LayoutTable *&gpos, LayoutTable *&gsub, NameTable *&name);

