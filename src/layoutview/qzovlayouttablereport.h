#pragma once
// The HTML report of a GSUB or GPOS selection: script, language system,
// feature and lookup, the features that use the lookup, and the lookup's
// subtables as tables of glyphs and values. It only reads the nodes.
#include <QString>

class QZOVffXNode;

// Appends the document to out. tableTag is "GPOS", "GSUB" or null; an index
// of -1 is "not specified"; language system 0 is the default one, n record
// n - 1 of langSysList.
void layoutTableReport(QString &out, const char *tableTag, const QZOVffXNode &font, const QZOVffXNode &scriptList,
                       const QZOVffXNode &featureList, const QZOVffXNode &lookupList,
                       const QZOVffXNode &langSysList, int scriptIndex, int featureIndex, int lookupIndex,
                       int langSysIndex);
