#pragma once
// Feature files, variation sequence files and font exports: what the
// application hands a font to, by node reference and font index. Each
// returns an empty text on success, otherwise why it failed.
#include <QString>

class QZOVffXNode;

// tables: the set of compiled tables to offer, -1 for all.
QString importFeatureFile(const QZOVffXNode &font, int fontIndex, const QString &path, int tables = -1);
QString importUvsEncoding(const QZOVffXNode &font, int fontIndex, const QString &path);
// Reports each file it writes or fails to write itself.
QString exportFontFiles(const QZOVffXNode &node, int fontIndex);
