#pragma once
// The outline edit of the tools that keep the glyph's outline when their
// back-end fails (contouring, hidden lines): the back-end runs on a clone
// with room for 30000 points, and only a clone it changed without a status
// replaces the outline.
#include <QString>

#include <functional>

class QZOVOutline;

// Null when there is nothing to do (no outline, no points, nothing
// selected). run gets the clone, already begun and with its drawing
// origin, and answers a back-end status; for any status but 0 the message
// (its "%1" the status) is posted, the clone goes and the outline comes
// back unchanged.
QZOVOutline *copyEditOutline(QZOVOutline *outline, const std::function<int(QZOVOutline *copy)> &run,
                             const QString &errorText);
