// The glyph operations of the font interface on an sfnt font file: metrics
// from the 'hmtx'/'vmtx' lists and the outline table's glyph list, metrics
// write-back, and the version and change queries of the glyph editor.
#include "qzovffotf.h"

#include "qzovclipboard.h"
#include "qzovfflist.h"
#include "qzovffselection.h"
#include "qzovhelpers.h"
#include "qzovffotfmainnode.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The list below the font node, positioned on item n; null when the list or
// the item is missing.
QZOVffList *glyphItem(QZOVffOTF *file, int fontIndex, const char *listPath, int n)
{
    if (n < 0)
        return nullptr;
    auto *list = qobject_cast<QZOVffList *>(QZOVffOTF::fontChildNode(listPath, file, fontIndex));
    if (!list || uint32_t(n) >= list->count() || !list->selectItem(n))
        return nullptr;
    return list;
}

// A double as a value-node integer: NaN and out-of-range values are clamped
// instead of overflowing the conversion.
int clampToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(v);
}

// Bearing floored, advance rounded half up toward zero; false when the glyph
// is not in the list (nothing is written then).
bool setMetricsItem(QZOVffOTF *file, int fontIndex, int charIndex, const char *listPath, const char *bearingName,
                    const char *advanceName, double bearing, double advance)
{
    QZOVffList *list = glyphItem(file, fontIndex, listPath, charIndex);
    if (!list)
        return false;
    list->setIntValue(bearingName, clampToInt(std::floor(bearing)), true);
    // The first write may have moved the list's current item.
    if ((list = glyphItem(file, fontIndex, listPath, charIndex)))
        list->setIntValue(advanceName, clampToInt(std::trunc(advance + 0.5)), true);
    return true;
}

// A progress line on standard output, flushed so that it stays in order with
// the message lines.
void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

bool QZOVffOTF::glyphMetrics(int fontIndex, int charIndex, double *lsb, double *rsb, double *tsb, double *bsb,
                             double *xMin, double *yMin, double *xMax, double *yMax)
{
    double m[8] = {};
    if (fontNode(fontIndex)) {
        double &x0 = m[4], &y0 = m[5], &x1 = m[6], &y1 = m[7];
        static const struct {
            const char *list;
            const char *names[4];
        } boxes[] = {
            {"glyf/List", {"xMin", "yMin", "xMax", "yMax"}},
            {"CFF /GlyphInfo", {"left", "bottom", "right", "top"}},
        };
        for (const auto &b : boxes) {
            if (QZOVffList *list = glyphItem(this, fontIndex, b.list, charIndex)) {
                x0 = list->intValue(b.names[0]);
                y0 = list->intValue(b.names[1]);
                x1 = list->intValue(b.names[2]);
                y1 = list->intValue(b.names[3]);
                break;
            }
        }
        if (QZOVffList *list = glyphItem(this, fontIndex, "hmtx/List", charIndex)) {
            m[0] = list->intValue("leftSideBearing");
            m[1] = list->intValue("advanceWidth") - m[0] - x1 + x0;
        }
        if (QZOVffList *list = glyphItem(this, fontIndex, "vmtx/List", charIndex)) {
            m[2] = list->intValue("topSideBearing");
            m[3] = list->intValue("advanceHeight") - m[2] - y1 + y0;
        }
    }
    double *out[8] = {lsb, rsb, tsb, bsb, xMin, yMin, xMax, yMax};
    for (int k = 0; k < 8; ++k)
        if (out[k])
            *out[k] = m[k];
    return true;
}

int QZOVffOTF::glyphVersionOriginal(int, int)
{
    return int(m_glyphStamp);
}

int QZOVffOTF::glyphVersionCurrent(int fontIndex, int charIndex)
{
    if (glyphChanged(fontIndex, charIndex, 0) != -1)
        return -1;
    return glyphVersionOriginal(fontIndex, charIndex);
}

int QZOVffOTF::glyphChanged(int, int, int)
{
    // Change tracking lives in the glyph repository, which no font has yet.
    return -1;
}

int QZOVffOTF::glyphFlags(int, int)
{
    return 0;
}

bool QZOVffOTF::setHorizontalMetrics(int fontIndex, int charIndex, double lsb, double advanceWidth)
{
    return setMetricsItem(this, fontIndex, charIndex, "hmtx/List", "leftSideBearing", "advanceWidth", lsb,
                          advanceWidth);
}

bool QZOVffOTF::setVerticalMetrics(int fontIndex, int charIndex, double tsb, double advanceHeight)
{
    return setMetricsItem(this, fontIndex, charIndex, "vmtx/List", "topSideBearing", "advanceHeight", tsb,
                          advanceHeight);
}

bool QZOVffOTF::revertGlyph(int, int)
{
    // Reverting starts with the outline in the glyph repository; without one
    // there is nothing to revert it from, and the metrics stay as they are.
    return false;
}

bool QZOVffOTF::newGlyph(int fontIndex)
{
    QZOVffXNode list = glyphListNode(fontIndex);
    QZOVffOTFMainNode *font = fontNode(fontIndex);
    if (!font || !list.hasListNode())
        return false;
    const int n = list.itemCount();
    const QByteArray path(list.path());
    if (n > 0) {
        QZOVClipboard clip;
        say("copy selection to local clipboard");
        if (!list.copySelection(&clip, QZOVffSelection(path, 0, 0)))
            return false;
        say("paste local clipboard to glyph list");
        list.pasteClipboard(&clip, QZOVffSelection(path, n, n), 1, true);
    } else {
        list.growSelection(QZOVffSelection(path, -1, -1), 1, true);
    }
    if (list.itemCount() != n + 1)
        return false;
    say("set up glyph name");
    const uint32_t flags = font->outlineFlags();
    if (!(flags & 2))
        return true;
    if (flags & 4) {
        bool ok = false;
        const uint cid = n > 0 ? glyphNameToCid(list.itemValueText(n - 1, "id"), &ok) : 0;
        if (ok)
            list.setChildString(n, "id", QStringLiteral("CID%1").arg(cid + 1), true);
        if (n > 0)
            list.setChildInt(n, "iFD", list.itemIntValue(0, "iFD"), true);
    } else {
        list.setChildString(n, "id", QStringLiteral("GID%1").arg(n), true);
    }
    return true;
}
