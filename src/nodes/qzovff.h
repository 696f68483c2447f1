#pragma once
// Stateless base of every node; carries the node model's static functions.
#include <cstddef>
#include <string>
#include <vector>

class QObject;
class QZOVffNode;
class QZOVffValue;
class QZOVffList;
class QZOVffFile;
class QZOVffFont;

class QZOVff
{
public:
    virtual ~QZOVff() = default;

    // Writes a value node into a native record field of the given byte length.
    static bool moveValue(void *field, QZOVffValue *value, size_t length);
    // Replaces a heap C string field with a copy of the value's text.
    static bool moveValue(char **field, QZOVffValue *value);
    static std::vector<std::string> remainingColumnNames(QZOVffList *list, const std::vector<std::string> &names);
    static QZOVffFont *toFont(QZOVffNode *fileNode);
    // Whether a file of that kind is a font (toFont's test before the cast).
    static bool isFontKind(int fileKind) { return (fileKind >= 5 && fileKind <= 13) || fileKind == 15; }

    // The named child when it is of class T.
    template <class T>
    static T *find(QZOVffNode *parent, const char *name);
    // The current child when it is a T, else a new T in its place.
    template <class T>
    static T *create(QZOVffNode *current, QZOVffNode *parent);
    template <class T>
    static T *create(QZOVffNode *current, QZOVffNode *parent, const char *name);
    // create, then the record set on the result.
    template <class T, class R>
    static T *createWithRecord(QZOVffNode *current, QZOVffNode *parent, R *record);
};
