#pragma once
// Texts of the layout viewers that the name record editor shows too.
#include <QString>

class QZOVffXNode;

// "[platform;encoding;language;nameID]" of record n of a name list.
QString nameRecordKey(const QZOVffXNode &nameList, int n);
// "#n key comment" of record n, for the label above the editor.
QString nameRecordLabel(const QZOVffXNode &nameList, int n);
