#pragma once
// A variation sequence list read into the font's (0, 5) format 14 'cmap'
// subtable, which is added when the font has none; a file that gives no
// sequence changes nothing. importUvsEncoding itself is declared with the
// other imports (fontexchange.h).
class QZOVffXNode;

// The index of the (0, 5) format 14 subtable in the list the reference names,
// or -1; with add set a missing one is created first.
int findOrAddUvsSubtable(const QZOVffXNode &subtables, bool add);
