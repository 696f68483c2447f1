#pragma once
// The one place where a path becomes a file node.
#include <QString>

class QZOVffFile;

// A font file node for an sfnt font or collection that could be read; null
// (with an "[ERROR] " message) for any other path.
QZOVffFile *createFileNode(const QString &path);
