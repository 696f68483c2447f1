#pragma once
// The feature-file export: a font's GPOS, GSUB, GDEF, BASE and name written
// as one feature file. Each returns an empty text on success, otherwise why
// it failed.
#include <QString>

class QZOVffNode;
class QZOVffXNode;
struct BaseTables;
struct GdefTables;
struct LayoutTable;
struct NameTable;

// The records are those the user chose (null ones are left out). The file is
// written under a temporary name beside the path and renamed over it only
// when every write and the close succeeded.
QString exportFeatureFile(const QZOVffXNode &font, const BaseTables *base, const GdefTables *gdef,
                          const LayoutTable *gpos, const LayoutTable *gsub, const NameTable *name,
                          const QString &path);

// tables: 1 BASE, 2 GDEF, 4 GPOS, 8 GSUB, 16 name; -1 offers every table the
// font has in the feature export dialog first. Decodes the tables of the font
// that holds the node at path (relative to node) itself. No menu offers it.
QString exportFeatureFileWithDialog(QZOVffNode *node, const QString &path, const QString &featurePath, int tables);

// One check box per present record, checked; on OK the unchecked records
// are dropped (not freed: the caller still owns them in its own list) and
// the result is true when one is left. Cancel posts a note and gives false.
bool runFeatureExportDialog(const BaseTables *&base, const GdefTables *&gdef, const LayoutTable *&gpos,
                            const LayoutTable *&gsub, const NameTable *&name);
