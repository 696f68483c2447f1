#pragma once
// Type tests on nodes and the display texts asked of the node dictionary.
#include <QString>

class QObject;
class QZOVffNode;

bool isValueNode(const QObject *object);
bool isListNode(const QObject *object);
bool isFileNode(const QObject *object);

// Each asks the node dictionary when there is one, else gives a plain fallback.
QString dictNodeLabel(QZOVffNode *node);
QString dictNodeDescription(QZOVffNode *node);
QString dictValueText(QZOVffNode *node);
QString dictNodeComment(QZOVffNode *node);
QString dictTypeName(QZOVffNode *node);
