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
#include <QString>
#include <cstdint>
#include <vector>

class QColor;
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
    const std::vector<AnchorPoint> &anchorPointList() const { return m_anchorPoints; }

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

    bool setGlyphName(const QString &name);
    bool setGlyphCode(unsigned code, unsigned varsel, int codeBytes, int varselBytes, bool hex);

    bool setShowFlag(bool on, int mask);
    bool setShowFlags(int flags);
    bool setCharSettings(const QZOVCharSettings &s);
    void exchangeCharSettings(const QString &key, bool write, const QZOVCharSettings *defaults = nullptr);
    QColor glyphColor() const;
    bool replaceGlyphColor(const QColor &c);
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
