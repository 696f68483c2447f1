#pragma once
// Glyphs copied, cut, pasted and removed between fonts as list items of the
// font's glyph list node, through the node clipboard. Each operation
// returns an error text, empty on success; warnings about single glyphs go
// to postMessage.
#include "qzovclipboard.h"
#include "zovgid.h"

#include <QList>
#include <QString>

class QZOVffFontInfo;
class QZOVffXNode;

// The items of one clipboard item that holds several glyphs.
using QZOVClipboardList = QList<QZOVClipboard>;

inline constexpr const char *GlyphListClipName = "FontWidgetHiliteCharacterSet";

// hintMode 1 carries the glyphs' hints; any other leaves them behind.
QString copyGlyphs(QZOVClipboard &clip, const QList<ZOVGid> &gids, const QZOVffXNode &source, int fontIndex,
                   int hintMode);
QString cutGlyphs(QZOVClipboard &clip, const QList<ZOVGid> &gids, const QZOVffXNode &source, int fontIndex,
                  int hintMode);
QString removeGlyphs(const QList<ZOVGid> &gids, const QZOVffXNode &font, int fontIndex);
QString pasteGlyphs(const QZOVClipboard &clip, const QList<ZOVGid> &targets, const QZOVffXNode &target,
                    int fontIndex);
QString copyGlyph(const QZOVffFontInfo &target, const ZOVGid &targetGid, const QZOVffFontInfo &source,
                  const ZOVGid &sourceGid);
