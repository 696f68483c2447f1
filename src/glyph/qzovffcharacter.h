#pragma once
// One glyph of an open font as the viewers, the editor and the tools hold
// it: the font by reference and index, the glyph id, font and glyph
// metrics, the outline and image fetched lazily through the font
// interface, and the settings and mapping it is drawn with. A glyph that
// cannot be shown keeps a state, a status text and a placeholder outline.
#include "qzovcharsettings.h"
#include "qzovff.h"
#include "qzovffxnode.h"
#include "qzovpainterpath.h"
#include "qzovpaintmapping.h"

#include <QBrush>
#include <QFont>
#include <QPalette>
#include <QPen>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

class QColor;
class QPainter;
class QWidget;
class QZOVffFont;
class QZOVffNode;
class QZOVffCharset;
class QZOVGlyphImage;
class QZOVGlyphUndoStore;
class QZOVOutline;
class QZOVOutlineSelection;
struct QZOVMarkerPoints;
struct ZovGuideline;

class QZOVffCharacter : public QZOVff
{
public:
    static constexpr uint32_t NoGlyph = 0xFFFFFFFF;

    // Glyph flag word.
    enum : int {
        FlagOriginalOutline = 0x01,
        FlagShrinkRecords = 0x02,
        FlagSelected = 0x04,
        FlagOutlinePending = 0x08,
        FlagImagePending = 0x10,
        FlagPathStale = 0x20,
    };

    enum State { Loaded = 0, NoFont = 1, NoGlyphSelected = 2, NotInFont = 3, LoadFailed = 4 };

    // Font units.
    struct FontMetrics {
        double unitsPerEm = 0;
        double ascender = 0, descender = 0;
        double typoAscender = 0, typoDescender = 0;
        double winAscent = 0, winDescent = 0;
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    };
    struct GlyphMetrics {
        double lsb = 0, rsb = 0, tsb = 0, bsb = 0;
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    };
    struct AnchorPoint {
        int32_t x = 0, y = 0;
        int32_t label = 0;
        int32_t data = 0;
    };

    QZOVffCharacter();
    ~QZOVffCharacter() override;
    QZOVffCharacter(const QZOVffCharacter &) = delete;
    QZOVffCharacter &operator=(const QZOVffCharacter &) = delete;

    virtual void setFontInfo(QZOVffNode *fileNode, int fontIndex);
    virtual void setCharInfo(unsigned gid);
    virtual void setImage(QZOVGlyphImage *image);
    virtual void setOutline(QZOVOutline *outline);
    virtual bool storeImage();
    virtual bool storeOutline();

    QZOVffFont *font() const { return m_fontReference.font(); }
    const QZOVffXNode &fontReference() const { return m_fontReference; }
    QZOVffNode *fontNode() const { return m_fontReference.owner(); }
    int fontIndex() const { return m_fontIndex; }
    uint32_t gid() const { return m_gid; }
    // Changes whenever the character takes another outline object; a new
    // outline may be allocated where the old one was, so its address alone
    // does not tell.
    uint64_t outlineSerial() const { return m_outlineSerial; }
    const QZOVCharSettings &charSettings() const { return m_charSettings; }
    int32_t showFlags() const { return m_charSettings.showFlags(); }
    const QZOVPaintMapping &paintMapping() const { return m_paintMapping; }
    QZOVPaintMapping &paintMapping() { return m_paintMapping; }
    bool isSelected() const { return m_flags & FlagSelected; }
    bool setSelected(bool on) { return setGlyphFlag(FlagSelected, on); }
    bool setOriginalOutlineRequested(bool on) { return setGlyphFlag(FlagOriginalOutline, on); }
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }
    int glyphFlags() const { return m_flags; }
    int glyphState() const { return m_state; }
    int fontFlags() const { return m_fontFlags; }
    const FontMetrics &fontMetrics() const { return m_fontMetrics; }
    const GlyphMetrics &glyphMetrics() const { return m_glyphMetrics; }
    const QString &label() const { return m_label; }
    // The text of a state from 1 to 4 (%1 stands for the glyph id); empty
    // for any other.
    QString statusText(int state) const;
    void setStatusTexts(const QString &noFont, const QString &noGlyph, const QString &notInFont,
                        const QString &loadFailed);
    void setCellGeometry(double xShift, double yShift, double rightExtra, double bottomExtra);

    // The glyph's lines and cell in font units, with the cell geometry of
    // the line the glyph is laid out in.
    // The side bearing by which the glyph is placed. A CFF charstring draws
    // from its own origin (x = 0), whatever the hmtx entry says, as every
    // renderer places it; a TrueType glyph sits at xMin - lsb, as the
    // phantom points put it.
    double placedLsb() const
    {
        return (m_fontFlags & 0x03) == 0x02 ? m_glyphMetrics.xMin : m_glyphMetrics.lsb;
    }
    double leftExtent() const { return placedLsb() + m_cellXShift; }
    double rightExtent() const
    {
        return m_glyphMetrics.rsb + m_glyphMetrics.lsb - placedLsb() + m_cellRightExtra - m_cellXShift;
    }
    double topExtent() const { return m_glyphMetrics.tsb - m_cellYShift; }
    double bottomExtent() const { return m_glyphMetrics.bsb + m_cellBottomExtra + m_cellYShift; }
    double originX() const { return m_glyphMetrics.xMin - leftExtent(); }
    double leftEdgeX() const { return originX(); }
    double advanceX() const { return m_glyphMetrics.xMax + rightExtent(); }
    double topY() const { return m_glyphMetrics.yMax + topExtent(); }
    double bottomY() const { return m_glyphMetrics.yMin - bottomExtent(); }
    double baselineY() const { return -m_cellYShift; }
    double ascenderY() const { return m_fontMetrics.ascender - m_cellYShift; }
    double descenderY() const { return m_fontMetrics.descender - m_cellYShift; }
    double typoAscenderY() const { return m_fontMetrics.typoAscender - m_cellYShift; }
    double typoDescenderY() const { return m_fontMetrics.typoDescender - m_cellYShift; }
    double winAscentY() const { return m_fontMetrics.winAscent - m_cellYShift; }
    // A depth: the line lies at its negative.
    double winDescentDepth() const { return m_fontMetrics.winDescent + m_cellYShift; }
    double fontTopY() const { return m_fontMetrics.yMax - m_cellYShift; }
    double fontBottomY() const { return m_fontMetrics.yMin - m_cellYShift; }
    double cellWidth() const
    {
        const GlyphMetrics &g = m_glyphMetrics;
        return g.lsb + g.xMax - g.xMin + g.rsb + m_cellRightExtra;
    }
    double cellHeight() const
    {
        const GlyphMetrics &g = m_glyphMetrics;
        return g.tsb + g.yMax - g.yMin + g.bsb + m_cellBottomExtra;
    }
    double cellWidthOnDevice() const { return m_paintMapping.dxToDevice(cellWidth()); }
    double cellHeightOnDevice() const { return m_paintMapping.dyToDevice(-cellHeight()); }

    // Mode 2 places the advance point on the baseline at (x, y), mode 3 the
    // middle of the em's top, any other the origin.
    void updateMapping(double x, double y, double scaleX, double scaleY, int mode);
    // The em box fits the rectangle less a margin of percent, centred on
    // the glyph's extent and the font box.
    void insetRect(const QRectF &rect, int percent);
    void metricsChanged();
    QRectF imageRect() const;
    // Empty when there is no selection box.
    QRectF selectionRect();

    const std::vector<AnchorPoint> &anchorPoints() const { return m_anchorPoints; }
    void addAnchorPoint(int32_t x, int32_t y, int32_t label, int32_t data)
    {
        m_anchorPoints.push_back({x, y, label, data});
    }
    void appendAnchorPoint(const AnchorPoint &a) { m_anchorPoints.push_back(a); }
    // At outline point n, coordinates truncated; nothing for a point the
    // outline does not have.
    void addAnchorPointAtPoint(int n, int32_t label, int32_t data);
    void clearAnchorPoints() { m_anchorPoints.clear(); }
    void setAnchorPoints(const std::vector<AnchorPoint> &list) { m_anchorPoints = list; }
    // The first and second anchors, or defaults on the glyph's lines by type.
    AnchorPoint firstAnchorPoint(int type) const;
    AnchorPoint secondAnchorPoint(int type) const;
    void setAnchorPoint(const AnchorPoint &a);
    void setAnchorPointFields(int32_t x, int32_t y, int32_t label, int32_t data)
    {
        setAnchorPoint({x, y, label, data});
    }
    void setSecondAnchorPoint(const AnchorPoint &a);
    void setSecondAnchorPointFields(int32_t x, int32_t y, int32_t label, int32_t data)
    {
        setSecondAnchorPoint({x, y, label, data});
    }
    // Between positions relative to the glyph box and to the origin.
    AnchorPoint anchorFromGlyph(const AnchorPoint &a) const;
    AnchorPoint anchorToGlyph(const AnchorPoint &a) const;

    void setOutlinePending() { m_flags |= FlagOutlinePending; }
    void setImagePending() { m_flags |= FlagImagePending; }
    void setPathStale() { m_flags |= FlagPathStale; }

    // Null unless the glyph is loaded; the placeholder is never handed out.
    QZOVOutline *outline();
    QZOVGlyphImage *image();
    void loadOutline();
    void loadImage();
    void deleteOutline();
    void deleteImage();
    bool revertToOriginal();
    void setPlaceholderOutline();
    void setPlaceholderMetrics();

    bool setGlyphName(const QString &name);
    bool setGlyphCode(unsigned code, unsigned varsel, int codeBytes, int varselBytes, bool hex);

    bool setShowFlag(bool on, int mask);
    bool setShowFlags(int flags);
    bool setCharSettings(const QZOVCharSettings &s);
    void exchangeCharSettings(const QString &key, bool write, const QZOVCharSettings *defaults = nullptr);
    QColor glyphColor() const;
    bool setGlyphColorAndAlpha(const QColor &c);
    bool setGlyphColor(const QColor &c);
    bool setGlyphOpacity(int alpha);
    void setPixelSize(int width, int height);

    // Undo versions: the current outline as the newest snapshot of the
    // glyph, and the newest snapshot back into the glyph and the font. A
    // snapshot of another format or a damaged one changes nothing.
    virtual bool writeVersion(QZOVGlyphUndoStore *store, const QString &label);
    virtual bool restoreVersion(QZOVGlyphUndoStore *store);

    // Supplementary data (qzovffsupdata.h), made on first use; the
    // accessors fall back to one program-wide block when it cannot be.
    struct SupData;
    bool acquireSupData(bool release);
    SupData *supGuidelines();
    QZOVMarkerPoints *pointBuffer();
    QZOVffCharset *charset();
    std::vector<QZOVOutlineSelection *> *highlightList();
    void setGridData(const int32_t words[7]);
    bool setHorizontalLines(const int32_t words[8]);
    bool setGuidelines(const int32_t words[20]);
    bool setGuideLineList(uint32_t count, const ZovGuideline *entries);

    // Painting (every display of a glyph goes through draw). The exposed
    // area does not limit what is painted.
    void draw(QPainter *painter, const QPalette &palette, const QRectF *exposed = nullptr);
    // The opaque colour the painter's device holds wherever the glyph image
    // will be drawn (its holder has just filled it so), or null: the image
    // is then laid on that colour without reading the device back.
    void setPaperUnderImage(const QColor *paper);
    // Paint elements 0 to 30; a reference valid until the next request of
    // the same kind.
    const QPen &paintPen(int element);
    const QBrush &paintBrush(int element);
    const QFont &paintFont(int element);
    double markerSize() const { return 10 * m_paintMapping.penWidth(); }
    QZOVGlyphImage *displayImage();
    QZOVPainterPath &painterPath(bool winding);
    void drawImage(QPainter *painter);
    void drawFilledOutline(QPainter *painter);
    void drawStatusText(QPainter *painter, const QString &text);
    void drawLabel(QPainter *painter);
    void DrawCharBox(QPainter *painter);
    void drawHints(QPainter *painter);
    void drawGuides(QPainter *painter);
    void drawBezierOutline(QPainter *painter);
    void drawPointNumbers(QPainter *painter);
    void drawContourNumbers(QPainter *painter);
    void drawAnchorMarks(QPainter *painter);
    void drawAnchorLabels(QPainter *painter);
    void drawNumberAt(double x, double y, int n);
    void drawSelection(QPainter *painter);
    void drawTargetOutline(QPainter *painter, bool antialias);
    // Painter coordinates.
    QRectF charBoxRect() const;
    QRectF glyphBoxRect() const;
    QRectF metricsRect() const;
    QRectF anchorRect() const;
    QRectF displayRect() const { return charBoxRect(); }
    // From the origin and top line to the advance and bottom line, in
    // device units; empty for a glyph without advance.
    QRectF advanceRect() const;
    QRectF glyphRect() const { return glyphBoxRect(); }
    QRectF boundingRect() const;
    // One switch for the whole program: while on, painting never turns
    // antialiasing on.
    static void setFastDisplayMode(bool on);
    static bool fastDisplayMode();

protected:
    bool setGlyphFlag(int bit, bool on);
    // The char index of the glyph in its font, -1 when there is none.
    int charIndex() const;
    // The em in device pixels along one axis, as loading asks for it.
    int requestedPixels(int requested, double emUnits, double unitsPerPixel) const;

    int m_flags = FlagOutlinePending | FlagImagePending | FlagPathStale;
    QString m_label;
    QFont m_textFont;
    QPen m_pen;
    QBrush m_brush;
    QPalette m_palette;
    QColor m_paper;
    bool m_hasPaper = false;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    QZOVCharSettings m_charSettings{0};
    QZOVPaintMapping m_paintMapping;
    QZOVffXNode m_fontReference;
    int m_fontIndex = 0;
    FontMetrics m_fontMetrics;
    int m_fontFlags = 0;
    uint32_t m_gid = NoGlyph;
    GlyphMetrics m_glyphMetrics;
    QZOVOutline *m_outline = nullptr;
    uint64_t m_outlineSerial = 0;
    // The loaded glyph's bearing less its left edge: a TrueType glyph is
    // stored with the same offset, so that its points stay where they are.
    double m_loadedBearingOffset = 0;
    QZOVGlyphImage *m_image = nullptr;
    QZOVPainterPath m_painterPath;
    std::vector<AnchorPoint> m_anchorPoints;
    double m_cellXShift = 0, m_cellYShift = 0, m_cellRightExtra = 0, m_cellBottomExtra = 0;
    int m_state = NoFont;
    QString m_statusTexts[4];
    SupData *m_supData = nullptr;
};

// Automatic background filling in white for the active and inactive groups.
void setPaletteBackground(QWidget *widget);
