/*
 * Keeps one glyph of a font for display and editing: its metrics, label and colours, and an
 * outline and image fetched only when asked for. Binding a font clears the glyph; selecting a
 * glyph reads its metrics, sets a state and marks outline and image pending. The loaders act on
 * those flags, turn requested sizes into a font query and clear the flags, with a drawn
 * placeholder where no real outline can be had. Edits travel back through the store methods, which
 * need a font that still has the glyph. Outline and image belong to the object, and a serial
 * number rises when the outline is replaced.
 */
#include "qzovffcharacter.h"

#include "qzovfffont.h"
#include "qzovglyphimage.h"
#include "qzovoutline.h"
#include "qzovsettings.h"
#include "qzovvalidator.h"

#include "rwbcharacter.h"

#include <QCoreApplication>
#include <QWidget>

#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace {

// The context name is fixed here so that these strings are looked up under it; Qt hands back the
// source text when no translation is found. A "%1" in the text stays unfilled.
QString tr(const char *text)
{
    return QCoreApplication::translate("QZOVffCharacter", text);
}

QString formatted(int type, int mode, int value)
{
    // Every glyph picked or painted gets a label: one validator of each
    // type and mode serves them all (labels are made on the GUI thread only).
    static std::map<std::pair<int, int>, std::unique_ptr<QZOVValidator>> validators;
    // Indexing inserts an empty pointer for a pair seen for the first time, which the next step
    // fills. The reference stays good because map entries do not move.
    std::unique_ptr<QZOVValidator> &v = validators[{type, mode}];
    if (!v)
        v = std::make_unique<QZOVValidator>(nullptr, type, mode);
    return v->intToText(value);
}

// The unsigned type of a code of that many bytes.
int codeType(int bytes)
{
    switch (bytes) {
    case 1:
        return QZOVValidator::VT_BYTE;
    case 2:
        return QZOVValidator::VT_USHORT;
    case 3:
        return QZOVValidator::VT_UINT24;
    default:
        return QZOVValidator::VT_ULONG;
    }
}

// The placeholder face in a 15000-unit body: a circle with a ring, a frown,
// two eyes and five tears, as x, y and type (S start, O on-curve, C control).
struct PlaceholderPoint {
    int16_t x, y;
    char type;
};

// Each contour begins with S and ends with an O on the same point. Controls come in pairs, so each
// pair and the O after it form a cubic curve. The inner circle runs against the outer one, which
// leaves a hole under the nonzero rule too; the frown runs with the outer circle and so is filled
// again. Keep these directions when changing points.
const PlaceholderPoint kPlaceholder[] = {
    {5000, 9999, 'S'}, {7761, 9999, 'C'}, {9999, 7761, 'C'}, {9999, 5000, 'O'}, {9999, 2239, 'C'},
    {7761, 0, 'C'},    {5000, 0, 'O'},    {2239, 0, 'C'},    {0, 2239, 'C'},    {0, 5000, 'O'},
    {0, 7761, 'C'},    {2239, 9999, 'C'}, {5000, 9999, 'O'},

    {6847, 2123, 'S'}, {6740, 2043, 'O'}, {6057, 2700, 'C'}, {5691, 2874, 'C'}, {4994, 2874, 'O'},
    {4317, 2874, 'C'}, {3932, 2689, 'C'}, {3260, 2043, 'O'}, {3153, 2123, 'O'}, {3716, 2932, 'C'},
    {4239, 3251, 'C'}, {5004, 3251, 'O'}, {5759, 3251, 'C'}, {6277, 2934, 'C'}, {6847, 2123, 'O'},

    {3983, 6353, 'S'}, {3983, 6177, 'O'}, {3415, 6177, 'O'}, {3463, 6115, 'C'}, {3479, 6070, 'C'},
    {3479, 6002, 'O'}, {3479, 5847, 'C'}, {3355, 5723, 'C'}, {3201, 5723, 'O'}, {3049, 5723, 'C'},
    {2924, 5848, 'C'}, {2924, 6002, 'O'}, {2924, 6068, 'C'}, {2941, 6114, 'C'}, {2989, 6177, 'O'},
    {2067, 6177, 'O'}, {2067, 6353, 'O'}, {3983, 6353, 'O'},

    {7933, 6353, 'S'}, {7933, 6177, 'O'}, {7011, 6177, 'O'}, {7059, 6114, 'C'}, {7076, 6068, 'C'},
    {7076, 6002, 'O'}, {7076, 5848, 'C'}, {6951, 5723, 'C'}, {6799, 5723, 'O'}, {6645, 5723, 'C'},
    {6521, 5847, 'C'}, {6521, 6002, 'O'}, {6521, 6070, 'C'}, {6537, 6115, 'C'}, {6585, 6177, 'O'},
    {6017, 6177, 'O'}, {6017, 6353, 'O'}, {7933, 6353, 'O'},

    {5000, 9500, 'S'}, {2515, 9500, 'C'}, {500, 7485, 'C'},  {500, 5000, 'O'},  {500, 2515, 'C'},
    {2515, 500, 'C'},  {5000, 500, 'O'},  {7485, 500, 'C'},  {9500, 2515, 'C'}, {9500, 5000, 'O'},
    {9500, 7485, 'C'}, {7485, 9500, 'C'}, {5000, 9500, 'O'},

    {6615, 4702, 'S'}, {6764, 4579, 'C'}, {6816, 4497, 'C'}, {6816, 4384, 'O'}, {6816, 4268, 'C'},
    {6728, 4178, 'C'}, {6615, 4178, 'O'}, {6507, 4178, 'C'}, {6413, 4268, 'C'}, {6413, 4371, 'O'},
    {6413, 4469, 'C'}, {6419, 4480, 'C'}, {6615, 4702, 'O'},

    {6287, 5257, 'S'}, {6436, 5134, 'C'}, {6488, 5052, 'C'}, {6488, 4939, 'O'}, {6488, 4823, 'C'},
    {6400, 4733, 'C'}, {6287, 4733, 'O'}, {6179, 4733, 'C'}, {6085, 4823, 'C'}, {6085, 4926, 'O'},
    {6085, 5024, 'C'}, {6091, 5035, 'C'}, {6287, 5257, 'O'},

    {5972, 4336, 'S'}, {6121, 4213, 'C'}, {6173, 4131, 'C'}, {6173, 4018, 'O'}, {6173, 3902, 'C'},
    {6085, 3812, 'C'}, {5972, 3812, 'O'}, {5864, 3812, 'C'}, {5770, 3902, 'C'}, {5770, 4005, 'O'},
    {5770, 4103, 'C'}, {5776, 4114, 'C'}, {5972, 4336, 'O'},

    {3514, 5345, 'S'}, {3663, 5222, 'C'}, {3715, 5140, 'C'}, {3715, 5027, 'O'}, {3715, 4911, 'C'},
    {3627, 4821, 'C'}, {3514, 4821, 'O'}, {3406, 4821, 'C'}, {3312, 4911, 'C'}, {3312, 5014, 'O'},
    {3312, 5112, 'C'}, {3318, 5123, 'C'}, {3514, 5345, 'O'},

    {2707, 4702, 'S'}, {2856, 4579, 'C'}, {2908, 4497, 'C'}, {2908, 4384, 'O'}, {2908, 4268, 'C'},
    {2820, 4178, 'C'}, {2707, 4178, 'O'}, {2599, 4178, 'C'}, {2505, 4268, 'C'}, {2505, 4371, 'O'},
    {2505, 4469, 'C'}, {2511, 4480, 'C'}, {2707, 4702, 'O'},
};
constexpr int kPlaceholderPoints = int(sizeof kPlaceholder / sizeof kPlaceholder[0]);
// The contours hold 13 + 15 + 18 + 18 + 13 points and the five tears 13 each, 142 in all, so a
// point lost or doubled in an edit stops the build.
static_assert(kPlaceholderPoints == 142);

short placeholderType(char c)
{
    return c == 'S' ? RWB_FIRST : c == 'C' ? RWB_CURVE : RWB_CORNER;
}

// Show-flag bits and the outline or image request bits they ask for.
struct RequestBit {
    int32_t show;
    unsigned request;
};
constexpr RequestBit kOutlineRequests[] = {{0x200000, 4}, {0x100000, 2}};
// The first two pairs match the outline table. The masks in setShowFlags are the unions of these
// bits, 0x300000 and 0x3000000, and must follow when a pair is added.
constexpr RequestBit kImageRequests[] = {{0x200000, 4}, {0x100000, 2}, {0x1000000, 0x10000}, {0x2000000, 0x20000}};

// Show bits without an entry are ignored. With the image table, 0x1200000 gives 0x10000 | 4 =
// 0x10004; with the outline table the same flags give 4.
template <size_t N> unsigned requestFlags(const RequestBit (&bits)[N], int32_t show)
{
    unsigned r = 0;
    for (const RequestBit &b : bits)
        if (show & b.show)
            r |= b.request;
    return r;
}

} // namespace

QZOVffCharacter::QZOVffCharacter()
{
    setStatusTexts(tr("no font selected"), tr("no glyph selected"), tr("glyph %1 not in font"),
                   tr("failed to load glyph %1"));
    QZOVffCharacter::setFontInfo(nullptr, 0);
}

QZOVffCharacter::~QZOVffCharacter()
{
    acquireSupData(true);
    deleteImage();
    deleteOutline();
}

void QZOVffCharacter::setStatusTexts(const QString &noFont, const QString &noGlyph, const QString &notInFont,
                                     const QString &loadFailed)
{
    m_statusTexts[0] = noFont;
    m_statusTexts[1] = noGlyph;
    m_statusTexts[2] = notInFont;
    m_statusTexts[3] = loadFailed;
}

// States count from 1 in the order setStatusTexts stores its arguments: 1 gives the text for no
// font, 4 the one for a failed load. Other values give an empty string. The text is returned as
// stored, with any "%1" left for the caller to fill.
QString QZOVffCharacter::statusText(int state) const
{
    return state >= 1 && state <= 4 ? m_statusTexts[state - 1] : QString();
}

void QZOVffCharacter::setCellGeometry(double xShift, double yShift, double rightExtra, double bottomExtra)
{
    m_cellXShift = xShift;
    m_cellYShift = yShift;
    m_cellRightExtra = rightExtra;
    m_cellBottomExtra = bottomExtra;
}

// Returns whether the flags changed. FlagOriginalOutline is read only while an outline is being
// loaded, so changing it does not touch an outline already held unless FlagOutlinePending gets set
// as well.
bool QZOVffCharacter::setGlyphFlag(int bit, bool on)
{
    const int old = m_flags;
    m_flags = on ? m_flags | bit : m_flags & ~bit;
    return m_flags != old;
}

// Translates the selected glyph id into the font's own index. It gives -1 without a font or a
// glyph, and callers here take any negative value as a glyph the font lacks.
int QZOVffCharacter::charIndex() const
{
    QZOVffFont *f = font();
    return f && m_gid != NoGlyph ? f->charIndexOfGid(m_gid, m_fontIndex) : -1;
}

void QZOVffCharacter::setFontInfo(QZOVffNode *fileNode, int fontIndex)
{
    m_fontReference = fileNode;
    m_fontIndex = fontIndex;
    FontMetrics &m = m_fontMetrics;
    m.unitsPerEm = 0;
    m_fontFlags = 0;
    // Without a font the interface's own defaults stand in.
    if (QZOVffFont *f = font())
        f->fontMetrics(fontIndex, &m.unitsPerEm, &m.xMin, &m.yMin, &m.xMax, &m.yMax, &m.ascender, &m.descender,
                       &m.typoAscender, &m.typoDescender, &m.winAscent, &m.winDescent, &m_fontFlags);
    else
        QZOVffFont::defaultFontMetrics(&m.unitsPerEm, &m.xMin, &m.yMin, &m.xMax, &m.yMax, &m.ascender,
                                       &m.descender, &m.typoAscender, &m.typoDescender, &m.winAscent,
                                       &m.winDescent, nullptr);
    // This comes last because the placeholder box is scaled by the units per em just read, and
    // because a glyph id of the previous font means nothing in the new one.
    setCharInfo(NoGlyph);
}

// Settles the state first, then metrics, then the outline, and drops any anchor points and outline
// of the previous glyph. The label is reset to the bare number, so a name or code has to be set
// after this call. Selecting the same id again serves as a reload, which revertToOriginal relies
// on.
void QZOVffCharacter::setCharInfo(unsigned gid)
{
    m_gid = gid;
    deleteOutline();
    m_anchorPoints.clear();
    m_glyphMetrics = GlyphMetrics();
    QZOVffFont *f = font();
    if (!f)
        m_state = NoFont;
    else if (gid == NoGlyph)
        m_state = NoGlyphSelected;
    else
        m_state = f->hasGid(gid, m_fontIndex) ? Loaded : NotInFont;
    if (m_state == Loaded) {
        GlyphMetrics &g = m_glyphMetrics;
        // A glyph the font lists but cannot measure ends as LoadFailed and gets the placeholder
        // below.
        if (!f->glyphMetrics(m_fontIndex, charIndex(), &g.lsb, &g.rsb, &g.tsb, &g.bsb, &g.xMin, &g.yMin, &g.xMax,
                             &g.yMax))
            m_state = LoadFailed;
    }
    // Without a font or a glyph nothing can store the placeholder, and the
    // next paint builds it again: only its box is needed now (a new item
    // passes here twice before it gets its glyph).
    if (m_state == NoFont || m_state == NoGlyphSelected)
        setPlaceholderMetrics();
    else if (m_state != Loaded)
        setPlaceholderOutline();
    setGlyphName(QString());
    // Set after the placeholder, since setPlaceholderOutline clears the outline's pending flag.
    // The old image is not freed here; loadImage replaces it once the new glyph is loaded.
    m_flags |= FlagOutlinePending | FlagImagePending | FlagPathStale;
}

// Null in every state but Loaded, even while a placeholder is held, and also for a loaded glyph
// whose font has no outlines. The object keeps ownership, so the pointer goes stale when another
// glyph, font or outline is set.
QZOVOutline *QZOVffCharacter::outline()
{
    loadOutline();
    return m_state == Loaded ? m_outline : nullptr;
}

QZOVGlyphImage *QZOVffCharacter::image()
{
    loadImage();
    return m_state == Loaded ? m_image : nullptr;
}

// Gives the pixels for one em along one axis. A positive explicit size wins; otherwise it is
// derived from the mapping, where 48 units at 2 units per pixel give 24. The sign is dropped
// because a mirrored axis would make it negative. Without a usable mapping each font unit counts
// as one pixel.
int QZOVffCharacter::requestedPixels(int requested, double emUnits, double unitsPerPixel) const
{
    if (requested > 0)
        return requested;
    const double v = unitsPerPixel > 0 ? std::fabs(QZOVPaintMapping::round(emUnits / unitsPerPixel))
                                       : m_fontMetrics.unitsPerEm;
    // A degenerate mapping must not overflow the size; NaN asks for nothing.
    if (v >= double(INT_MAX))
        return INT_MAX;
    return v > 0 ? int(v) : 0;
}

// Runs in three steps: notice a glyph that has vanished, read a pending outline, and put the
// placeholder in when the state is not Loaded. A failed read leaves the pending flag set on
// purpose, as the last step tests it; building the placeholder then clears it, so the font is not
// asked again on every call.
void QZOVffCharacter::loadOutline()
{
    QZOVffFont *f = font();
    // The font may have lost the glyph since it was selected, or be gone:
    // an outline set since is no glyph of a closed font either.
    if ((m_flags & FlagOutlinePending || !f) && m_state == Loaded && charIndex() < 0)
        m_state = NotInFont;
    if ((m_flags & FlagOutlinePending) && m_state == Loaded && f) {
        deleteOutline();
        unsigned r = requestFlags(kOutlineRequests, showFlags());
        if (m_flags & FlagOriginalOutline)
            r |= 8;
        const int pw = requestedPixels(m_pixelWidth, m_paintMapping.dxUnits(1.0), m_paintMapping.unitsPerPixelX());
        const int ph = requestedPixels(m_pixelHeight, m_paintMapping.dyUnits(1.0), m_paintMapping.unitsPerPixelY());
        const double em = m_fontMetrics.unitsPerEm;
        // Font units per pixel: an em of 2048 at 32 pixels gives 64. A size of zero gives zero
        // here, which skips the read below and ends as LoadFailed.
        const double sx = pw > 0 ? em / pw : 0, sy = ph > 0 ? em / ph : 0;
        // The outline kinds, which a font keeps, as read when it was bound:
        // asking the font looks its tables up for every glyph painted.
        if (m_fontFlags & 0x0F) {
            if (sx > 0 && sy > 0) {
                m_outline = f->outline(m_fontIndex, charIndex(), pw, ph, sx, sy, r);
                ++m_outlineSerial;
            }
            // An outline that could not take the glyph's points is no glyph.
            if (m_outline && !m_outline->isValid())
                deleteOutline();
            if (m_outline && (m_flags & FlagShrinkRecords))
                m_outline->shrinkRecords();
            m_state = m_outline ? Loaded : LoadFailed;
            m_loadedBearingOffset = 0;
            if (m_outline) {
                m_flags &= ~FlagOutlinePending;
                // Read without the record itself, whose first hand-out
                // analyses the contours: a glyph only painted needs none of it.
                if (m_outline->pointCount() > 0)
                    m_loadedBearingOffset = m_outline->leftSideBearing() - double(m_outline->xMin());
            }
        } else {
            // The font has no outlines of these kinds. The glyph stays Loaded with a null outline,
            // so that its image can still be fetched.
            m_flags &= ~FlagOutlinePending;
        }
    }
    if ((m_flags & FlagOutlinePending) && m_state != Loaded)
        setPlaceholderOutline();
}

// Without a font or a loaded glyph the flag stays pending for a later call. A font that returns no
// image does not change the state, and the flag is cleared all the same, so the request is not
// repeated until something marks the image pending again.
void QZOVffCharacter::loadImage()
{
    QZOVffFont *f = font();
    if (!(m_flags & FlagImagePending) || m_state != Loaded || !f)
        return;
    if (charIndex() < 0) {
        m_state = NotInFont;
        return;
    }
    deleteImage();
    const unsigned q = requestFlags(kImageRequests, showFlags());
    const int pw = requestedPixels(m_pixelWidth, m_paintMapping.dxUnits(1.0), m_paintMapping.unitsPerPixelX());
    const int ph = requestedPixels(m_pixelHeight, m_paintMapping.dyUnits(1.0), m_paintMapping.unitsPerPixelY());
    m_image = f->image(m_fontIndex, charIndex(), pw, ph, q);
    m_flags &= ~FlagImagePending;
}

// The serial rises even when there was no outline, so an unchanged serial means that no outline
// has been replaced or dropped in between.
void QZOVffCharacter::deleteOutline()
{
    delete m_outline;
    m_outline = nullptr;
    ++m_outlineSerial;
}

void QZOVffCharacter::deleteImage()
{
    delete m_image;
    m_image = nullptr;
}

// Takes ownership: the image is deleted when it is replaced or with the object. Clearing the
// pending flag keeps loadImage from overwriting it with the font's own image.
void QZOVffCharacter::setImage(QZOVGlyphImage *image)
{
    if (image != m_image)
        deleteImage();
    m_image = image;
    m_flags &= ~FlagImagePending;
}

// Takes ownership and derives the metrics anew. Passing the outline already held is allowed and
// refreshes the metrics after a change in place, without deleting it or raising the serial.
void QZOVffCharacter::setOutline(QZOVOutline *outline)
{
    if (outline != m_outline) {
        deleteOutline();
        ++m_outlineSerial;
    }
    GlyphMetrics &g = m_glyphMetrics;
    // Advances are taken from the old metrics before these are overwritten, so that removing the
    // outline keeps the glyph's advance width and height.
    double aw = g.lsb + g.rsb + g.xMax - g.xMin;
    double ah = g.tsb + g.bsb + g.yMax - g.yMin;
    m_outline = outline;
    if (outline) {
        // Bounds come as both x values and then both y values, unlike the order glyphMetrics uses.
        outline->bounds(&g.xMin, &g.xMax, &g.yMin, &g.yMax);
        g.lsb = outline->leftSideBearing();
        g.tsb = outline->topSideBearing();
        aw = outline->advanceWidth();
        ah = outline->verticalAdvance();
    } else {
        g.xMin = g.xMax = g.yMin = g.yMax = 0;
    }
    // The far bearings are what the advance leaves over: width 600, left bearing 40 and a box from
    // 40 to 540 give 600 - 40 - 540 + 40 = 60.
    g.rsb = aw - g.lsb - g.xMax + g.xMin;
    g.bsb = ah - g.tsb - g.yMax + g.yMin;
    m_flags &= ~FlagOutlinePending;
    m_flags |= FlagPathStale;
}

bool QZOVffCharacter::storeImage()
{
    QZOVffFont *f = font();
    const int ci = charIndex();
    // A glyph the font lacks has no slot to write into.
    if (!f || !m_image || ci < 0)
        return false;
    return f->setImage(m_fontIndex, ci, m_image);
}

// Rounds the outline the way the file type needs and passes it to the font. Types 5, 6, 7, 9 and
// 10 use mode 0, types 11 to 15 use mode 2 with TrueType outlines and 1 otherwise. Any other type,
// such as 8, is stored unrounded.
bool QZOVffCharacter::storeOutline()
{
    QZOVffFont *f = font();
    const int ci = charIndex();
    if (!f || !m_outline || ci < 0)
        return false;
    const int kind = m_fontReference.fileType();
    int mode = -1;
    if (kind == 5 || kind == 6 || kind == 7 || kind == 9 || kind == 10)
        mode = 0;
    else if (kind >= 11 && kind <= 15)
        mode = (m_fontFlags & QZOVffFont::FlagTrueTypeOutlines) ? 2 : 1;
    if (mode == 2)
        m_outline->roundTrueType(m_loadedBearingOffset);
    else if (mode >= 0)
        m_outline->round(mode);
    // Rounding moves points, so bounds and bearings are read again from the same outline before it
    // is stored.
    if (mode >= 0)
        setOutline(m_outline);
    return f->setOutline(m_fontIndex, ci, m_outline);
}

bool QZOVffCharacter::revertToOriginal()
{
    QZOVffFont *f = font();
    const int ci = charIndex();
    if (!f || m_gid == NoGlyph || ci < 0)
        return false;
    std::printf("restore original glyph, fontindex=%u, charindex=%u\n", unsigned(m_fontIndex), unsigned(ci));
    std::fflush(stdout);
    const bool reverted = f->revertGlyph(m_fontIndex, ci);
    // Reselecting the glyph runs even when the font refused, and discards the outline and metrics
    // held, including edits not stored.
    setCharInfo(m_gid);
    return reverted;
}

void QZOVffCharacter::setPlaceholderMetrics()
{
    m_glyphMetrics = GlyphMetrics();
    // The outer circle reaches from 0 to 9999 in the 15000-unit body, so with 3000 units per em
    // the box ends at 1999.8.
    m_glyphMetrics.xMax = m_glyphMetrics.yMax = 9999 * (m_fontMetrics.unitsPerEm / 15000.0);
}

// Metrics are set first because the advances given to the outline are summed from them. The state
// is left alone, so outline() goes on returning null for a glyph that is missing or failed.
void QZOVffCharacter::setPlaceholderOutline()
{
    const double scale = m_fontMetrics.unitsPerEm / 15000.0;
    setPlaceholderMetrics();
    const GlyphMetrics &g = m_glyphMetrics;
    float x[kPlaceholderPoints], y[kPlaceholderPoints];
    short types[kPlaceholderPoints];
    for (int i = 0; i < kPlaceholderPoints; ++i) {
        x[i] = float(kPlaceholder[i].x * scale);
        y[i] = float(kPlaceholder[i].y * scale);
        types[i] = placeholderType(kPlaceholder[i].type);
    }
    QZOVOutline *o = new QZOVBezierOutline(kPlaceholderPoints, x, y, types, nullptr, g.lsb + g.rsb + g.xMax - g.xMin,
                                           g.lsb, g.tsb + g.bsb + g.yMax - g.yMin, g.tsb,
                                           int(m_fontMetrics.unitsPerEm));
    deleteOutline();
    m_outline = o;
    ++m_outlineSerial;
    m_flags &= ~FlagOutlinePending;
}

// The label is the glyph id in the font's display mode, followed by the name in brackets if there
// is one; without a glyph it is empty. Returns whether the label changed.
bool QZOVffCharacter::setGlyphName(const QString &name)
{
    const QString old = m_label;
    if (m_gid == NoGlyph) {
        m_label.clear();
    } else {
        QZOVffFont *f = font();
        m_label = formatted(QZOVValidator::VT_LONG, f ? f->codeDisplayMode(m_fontIndex) : 1, int(m_gid));
        if (!name.isEmpty())
            m_label += QStringLiteral(" (") + name + QStringLiteral(")");
    }
    return m_label != old;
}

// Joins code, variation selector and glyph id with colons. A part with a byte count of zero is
// left out along with its colon, so two zero counts leave the glyph id alone. The hex choice
// applies to code and selector; the glyph id follows the font's display mode.
bool QZOVffCharacter::setGlyphCode(unsigned code, unsigned varsel, int codeBytes, int varselBytes, bool hex)
{
    const QString old = m_label;
    const int d = hex ? QZOVValidator::MODE_HEX : QZOVValidator::MODE_DEC;
    QString text;
    if (codeBytes > 0)
        text = formatted(codeType(codeBytes), d, int(code));
    if (varselBytes > 0) {
        if (!text.isEmpty())
            text += QLatin1Char(':');
        text += formatted(codeType(varselBytes), d, int(varsel));
    }
    if (!text.isEmpty())
        text += QLatin1Char(':');
    QZOVffFont *f = font();
    text += formatted(QZOVValidator::VT_USHORT, f ? f->codeDisplayMode(m_fontIndex) : 1, int(m_gid));
    m_label = text;
    return m_label != old;
}

bool QZOVffCharacter::setShowFlag(bool on, int mask)
{
    return m_charSettings.setFlag(on, mask);
}

bool QZOVffCharacter::setShowFlags(int flags)
{
    // Must be taken before the settings are overwritten. Going from 0x200000 to 0x100000 gives
    // 0x300000, which makes an sfnt font's outline and image pending.
    const int changed = flags ^ showFlags();
    if ((changed & 0x300000) && (m_fontFlags & QZOVffFont::FlagSfnt))
        m_flags |= FlagOutlinePending | FlagImagePending | FlagPathStale;
    if (changed & 0x3000000)
        m_flags |= FlagImagePending;
    return m_charSettings.setShowFlags(flags);
}

bool QZOVffCharacter::setCharSettings(const QZOVCharSettings &s)
{
    if (s == m_charSettings)
        return false;
    m_charSettings = s;
    return true;
}

void QZOVffCharacter::exchangeCharSettings(const QString &key, bool write, const QZOVCharSettings *defaults)
{
    // On reading, the exchange starts from the defaults instead of this glyph's present settings.
    // On writing they are ignored, or they would replace what is to be saved.
    if (!write && defaults)
        m_charSettings = *defaults;
    QZOVSettings::exchange(key, m_charSettings, write);
}

QColor QZOVffCharacter::glyphColor() const
{
    return m_charSettings.color(1);
}

bool QZOVffCharacter::setGlyphColorAndAlpha(const QColor &c)
{
    return m_charSettings.setColor(1, c);
}

// Compares and changes only red, green and blue. With half-transparent red set, opaque red returns
// false, and opaque blue becomes half-transparent blue.
bool QZOVffCharacter::setGlyphColor(const QColor &c)
{
    const QColor current = glyphColor();
    if (c.red() == current.red() && c.green() == current.green() && c.blue() == current.blue())
        return false;
    QColor next = c;
    next.setAlpha(current.alpha());
    return setGlyphColorAndAlpha(next);
}

// Alpha is QColor's 0 to 255, from transparent to opaque. The colour itself is kept.
bool QZOVffCharacter::setGlyphOpacity(int alpha)
{
    QColor c = glyphColor();
    if (alpha == c.alpha())
        return false;
    c.setAlpha(alpha);
    return setGlyphColorAndAlpha(c);
}

// Zero or less on an axis lets requestedPixels derive that size from the paint mapping. Only sfnt
// outlines are read again for a new size, while images always are.
void QZOVffCharacter::setPixelSize(int width, int height)
{
    m_pixelWidth = width;
    m_pixelHeight = height;
    if (m_fontFlags & QZOVffFont::FlagSfnt)
        m_flags |= FlagOutlinePending;
    m_flags |= FlagImagePending | FlagPathStale;
}

void setPaletteBackground(QWidget *widget)
{
    if (!widget)
        return;
    // Without this Qt would not paint the palette's window colour behind the widget. Only the
    // active and inactive groups turn white; a disabled widget keeps its own background colour.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Active, QPalette::Window, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::Window, Qt::white);
    widget->setPalette(p);
}
