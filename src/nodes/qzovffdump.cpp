#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffvalue.h"

#include <QTextStream>

// Placeholder bodies; the dump writer replaces them.
void QZOVffNode::dumpXml(QTextStream &, int, const char *, const char *) {}
void QZOVffNode::dumpText(const QString &) {}
void QZOVffValue::dumpXml(QTextStream &, int, const char *, const char *) {}
void QZOVffList::dumpXml(QTextStream &, int, const char *, const char *) {}
