#pragma once
// Text functions on node paths ("a/List#3/field"). Paths are 8-bit texts.
#include <QByteArray>

QByteArray nodePathAppend(const QByteArray &path, const char *name);
void nodePathAssign(QByteArray &path, const char *text);
QByteArray nodePathAppendIndex(const QByteArray &path, unsigned index);
const char *nodePathParseIndex(const char *path, QByteArray &name, int *index);
const char *nodePathMatchName(const char *name, const char *path, int *index);
QByteArray nodePathParent(const QByteArray &path, bool keepIndex = false);
const char *nodePathParentText(const QByteArray &path, QByteArray &buffer, bool keepIndex = false);
QByteArray nodePathIndexedChild(const char *name, unsigned index, const char *child);
QByteArray nodePathLastName(const QByteArray &path);
QByteArray nodePathStripIndex(const QByteArray &path);
bool nodePathSameNode(const char *a, const char *b);
bool nodePathEqualIgnoringIndices(const char *a, const char *b);
// The path with its font part ("/OTF" or a collection member "/TTC/OTF<n>")
// written as "/OTF", so that paths of the same table in two fonts compare equal.
QByteArray nodePathFontRelative(const QByteArray &path);
bool nodePathStartsWith(const char *prefix, const char *path);
bool nodePathRelated(const char *a, const char *b);
int nodePathIndex(const char *path, int k);
// Whether path names the node of ancestor or one below it, comparing whole
// components: "/TTC/OTF1" is not above "/TTC/OTF10/head". The root "/" is
// above every absolute path, and a list path without index above its items.
bool nodePathIsAtOrBelow(const char *ancestor, const char *path);
