#pragma once
// Checked reads and writes of settings record fields: a stored value that
// does not convert to the field's type, or lies outside the field's range,
// reads as the fallback, so a hand-edited or stale store cannot hand a
// record a value its users would trip over.
#include <QString>
#include <climits>

int settingsInt(const QString &key, int fallback, int lowest = INT_MIN, int highest = INT_MAX);
// Non-finite values never pass.
double settingsDouble(const QString &key, double fallback, double lowest, double highest);
// Writes pending changes out; when the store cannot be written, posts an
// "[ERROR] " message naming the key and returns false.
bool settingsWritten(const QString &key);

// The setters' rule of every record: store and tell whether it changed.
template <typename T>
bool assignField(T &field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
