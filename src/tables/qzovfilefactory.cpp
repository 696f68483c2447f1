#include "qzovfilefactory.h"

#include "qzovfilehelpers.h"
#include "qzovffotf.h"

QZOVffFile *createFileNode(const QString &path)
{
    const int kind = fileKindOf(path);
    if (!isSfntKind(kind)) {
        reportFileKind(path, kind);
        return nullptr;
    }
    auto *file = new QZOVffOTF(path, 0);
    // Nothing could be read: the file's own messages said why.
    if (file->childCount() == 0) {
        delete file;
        return nullptr;
    }
    return file;
}
