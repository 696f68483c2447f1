#pragma once
// The object form of one glyph outline: a character record it owns, in the
// format of its class, a cubic copy of it for painting, a point selection
// and the edit brackets that carry the selection into the record and back.
#include "qzovoutlineselection.h"
#include "zovselection.h"

#include <array>
#include <cstdint>
#include <vector>

class QBrush;
class QPainter;
class QPointF;
class QRectF;
class QTransform;
class QZOVCharSettings;
class QZOVClipboard;
class QZOVPaintMapping;
class QZOVPainterPath;
class QPainterPath;
struct RwbCharacter;

// An outline's record whose contour table is built with the contours'
// ranges only, and gets their senses and nestings when the record itself is
// first handed to anything: most outlines taken are only painted or read
// point by point, and the analysis costs more than reading the glyph. The
// points, box, metrics and contour ranges are read through ranges().
class QZOVOutlineRecord
{
public:
    QZOVOutlineRecord &operator=(RwbCharacter *rec)
    {
        m_rec = rec;
        m_pending = false;
        return *this;
    }
    operator RwbCharacter *() const
    {
        if (m_pending)
            analyse();
        return m_rec;
    }
    RwbCharacter *ranges() const { return m_rec; }
    RwbCharacter **slot() { return &m_rec; }
    bool pending() const { return m_pending; }
    void setPending() { m_pending = m_rec != nullptr; }

private:
    void analyse() const;

    RwbCharacter *m_rec = nullptr;
    mutable bool m_pending = false;
};

class QZOVOutline
{
public:
    // Direction x, direction y, outgoing x, outgoing y, orientation sign.
    typedef std::array<float, 5> PointRecord;
    typedef std::vector<PointRecord> PointRecordList;

    virtual ~QZOVOutline();
    QZOVOutline(const QZOVOutline &) = delete;
    // A record for the points of an outline about to be made from it: the
    // points are taken while it builds only the contours' ranges.
    static RwbCharacter *newPointRecord();
    QZOVOutline &operator=(const QZOVOutline &) = delete;

    virtual int format() const { return 0; }
    virtual PointRecordList pointRecords() const;
    virtual void drawOutline(QPainter *, const QZOVPaintMapping *, const QZOVCharSettings *) {}
    virtual void drawTurnPoints(QPainter *, const QZOVPaintMapping *, const QZOVCharSettings *) {}
    virtual void drawFlatSegments(QPainter *, const QZOVPaintMapping *, const QZOVCharSettings *) {}
    // n is a point index, (x, y) a device position.
    virtual void movePoint(int n, double x, double y, const QZOVPaintMapping *mapping);
    virtual QZOVOutline *clone() const = 0;
    virtual bool isEditable() const { return true; }
    // Rebuilds the cubic copy now; the outline otherwise builds it when it
    // is first asked for after a change.
    virtual void updateBezierData() {}

    // A new outline of the class that fits the record's format, or null;
    // the record stays with the caller.
    static QZOVOutline *fromRecord(const RwbCharacter *record);
    // "UnknownOutline", "QuadraticSplineOutline", "BezierOutline" or
    // "OstrelOutline".
    static const char *formatName(int format);
    const char *formatName() const { return formatName(format()); }

    // False when the points could not be taken in (the record is then
    // empty): a holder must not show or store such an outline as the glyph.
    bool isValid() const { return m_valid; }

    RwbCharacter *rwbCharacter() const { return m_record; }
    // A cubic outline's own record is its painting copy.
    RwbCharacter *bezierCharacter() const;
    // Both records let go of their spare room (the point arrays and contour
    // tables are kept at the outline's size).
    void shrinkRecords();
    void setMark(bool on);
    int pointCount() const;
    int bezierPointCount() const;
    int contourCount() const;
    int16_t *pointTypes() const;
    float *xArray() const;
    float *yArray() const;
    int16_t *bezierTypes() const;
    float *bezierXArray() const;
    float *bezierYArray() const;
    void *extraData() const;
    int unitSize() const;
    int number() const;
    double advanceWidth() const;
    double leftSideBearing() const;
    double verticalAdvance() const;
    double topSideBearing() const;
    float xMin() const;
    float xMax() const;
    float yMin() const;
    float yMax() const;
    // Record x to glyph x: 0 at the glyph origin.
    float glyphX(float x) const;
    void bounds(double *xmin, double *xmax, double *ymin, double *ymax) const;
    int contourOfPoint(int n) const;
    // On failure both outputs are -1.
    bool contourRange(int c, int *first, int *last) const;
    bool bezierContourRange(int c, int *first, int *last) const;
    bool contourRangeOfPoint(int n, int *first, int *last) const;

    QZOVOutlineSelection &selection() { return m_selection; }
    const QZOVOutlineSelection &selection() const { return m_selection; }
    // Kept within the points, with the given mode and current index.
    void setSelection(const QZOVOutlineSelection &s);
    // Rebuilds the selection from a record's point or contour flags.
    void takeSelectionFlags(const int *flags, int selectionMode);

    // Contour a lies inside contour b (winding -1 in the cubic record).
    bool contourInside(int a, int b) const;
    // The contours and the points that a selection stands for.
    ZOVIndexSelection contoursOf(const QZOVOutlineSelection &s) const;
    ZOVIndexSelection pointsOf(const QZOVOutlineSelection &s) const;
    // One flag per contour / per point of the own selection; null without
    // contours / points. Valid until the next call.
    int *selectedContourList();
    int *selectedPointList();

    // Hit-test flag word: the level in the low bits (4: the level of the
    // current selection's mode), the modifiers and the kind of hit going
    // in, what the click met coming out.
    enum HitFlags : int {
        HitLevelMask = 0x07,
        HitLevelOfMode = 4,
        HitReplace = 0x08,
        HitToggle = 0x10,
        HitExtend = 0x20,
        HitClick = 0x40,
        HitRectangle = 0x80,
        HitPointFound = 0x100,
        HitPointSelected = 0x200,
    };
    static int hitLevelOfMode(int mode);

    ZOVIndexSelection selectedContours() const { return contoursOf(m_selection); }
    ZOVIndexSelection selectedPoints() const { return pointsOf(m_selection); }
    // Partly selected contours become whole (above point level).
    void expandToContours(QZOVOutlineSelection *s) const;
    void expandSelection() { expandToContours(&m_selection); }
    void changeContours(const ZOVIndexSelection &contours, QZOVOutlineSelection *s, bool add, bool expand) const;
    // The group root of contour c within the set, or -1.
    int outermostContour(int c, const ZOVIndexSelection &set) const;
    // (x, y) is a device position, radius in device pixels; ties go to the
    // later point, so a contour's closing copy wins over its start.
    int pointAt(double x, double y, const QZOVPaintMapping *mapping, double radius) const;
    void selectPoint(int n, QZOVOutlineSelection *s) const;
    void selectPointAt(const QPointF &p, const QZOVPaintMapping *mapping, QZOVOutlineSelection *s,
                       double radius) const;
    void selectContourAt(const QPointF &p, const QZOVPaintMapping *mapping, QZOVOutlineSelection *s,
                         double radius) const;
    void selectContourPoints(int n, QZOVOutlineSelection *s) const;
    void selectPointsInRect(const QRectF &rect, const QZOVPaintMapping *mapping, QZOVOutlineSelection *s,
                            double radius) const;
    // The selection that a click at p or a rectangle from p to q makes of
    // current; true when it differs from current.
    bool hitTest(QZOVOutlineSelection *result, int *flags, const QZOVOutlineSelection *current, const QPointF *p,
                 const QPointF *q, double radius, const QZOVPaintMapping *mapping) const;
    bool selectAt(QZOVOutlineSelection *result, int *flags, const QPointF *p, const QPointF *q, double radius,
                  const QZOVPaintMapping *mapping) const
    {
        return hitTest(result, flags, &m_selection, p, q, radius, mapping);
    }
    bool isAllSelected() const;
    // Glyph units; at character level the box takes in the side bearings.
    // The record keeps the selection as point flags afterwards.
    void selectionBounds(double *xmin, double *xmax, double *ymin, double *ymax);

    // n is the point room the edit needs (negative: no test); mode 16 or 32
    // hands the selection to the record as flags, another mode >= 0 drops
    // the flags, a negative mode leaves them.
    bool beginEdit(int n, int mode, bool updateOrigin);
    bool beginEdit() { return beginEdit(pointCount()); }
    bool beginEdit(int n) { return beginEdit(n, -1, false); }
    bool beginSelectionEdit(int mode) { return beginEdit(-1, mode, false); }
    void endEdit(int n, int mode, bool updateBearings);
    void endEdit() { endEdit(0, -1, false); }
    void endSelectionEdit() { endEdit(-1, 0, false); }

    // The outline as one data block: the record serialised with its extra
    // data, then the selection. Without a buffer *size gets the block's
    // size; otherwise *size is the room in and the bytes written or read
    // out, 0 when nothing usable was. A block is read whole or not at all,
    // and only into an outline of its record's format; the outline keeps
    // its unit size.
    void writeData(char *buffer, unsigned *size) const;
    void readData(const char *buffer, unsigned *size);
    static QZOVOutline *fromData(const char *buffer, unsigned *size);
    static QZOVOutline *fromClipboard(const QZOVClipboard *item);
    // A failed copy leaves the item empty.
    void copyToClipboard(QZOVClipboard *item) const;
    bool matchesFormatName(const char *name) const;
    static void writeSelectionData(const QZOVOutlineSelection &s, char *buffer, unsigned *size);
    static void readSelectionData(QZOVOutlineSelection *s, const char *buffer, unsigned *size);

    // Painting from the cubic record. A contour is appended to the path as
    // far as its point sequence is valid; true when it closed.
    bool addContourToPath(QPainterPath *path, int contour, const QZOVPaintMapping *mapping) const;
    // Contours whose flag is 0 are left out; closed ones are clipped to clip.
    // Fills the closed contours as the painter path of buildPainterPath
    // fills, through QZOVCoverageFill; false, with nothing drawn, where that
    // filler does not apply or a contour is open.
    bool fillCoverage(QPainter *painter, const QZOVPaintMapping *mapping, const QBrush &brush,
                      Qt::FillRule rule) const;
    void buildPainterPath(QZOVPainterPath *path, const QZOVPaintMapping *mapping, const int *contourFlags = nullptr,
                          const QRectF *clip = nullptr) const;
    void drawSelection(const QZOVOutlineSelection &s, QPainter *painter, const QZOVPaintMapping *mapping) const;
    void drawSelection(QPainter *painter, const QZOVPaintMapping *mapping) const
    {
        drawSelection(m_selection, painter, mapping);
    }
    // Warnings about a faulty outline are posted once per outline: true the
    // first time it is asked.
    bool takeDrawWarning() const;

    void translate(float dx, float dy);
    bool round(int mode);
    // Whole units for a TrueType glyph, implied points kept implied (rwbheader.h).
    bool roundTrueType(double offset);
    bool setMetrics(double width, double lsb, double height, double tsb);
    void updateOrigin();
    void updateBearingsFromOrigin();

    // The editing operations of the point tools and the transform tool
    // (qzovoutlineedit.cpp). shiftSelected flags: 0x01 a shift lets the
    // neighbours follow, 0x02 a scale keeps the stems, 0x04 curve stem
    // control, 0x08 a shift along tangent and handle lines, 0x10 a shift of
    // control points along their tangents.
    enum ShiftFlags : int {
        ShiftNeighbours = 0x01,
        ShiftStemScale = 0x02,
        ShiftCurveStems = 0x04,
        ShiftConstrained = 0x08,
        ShiftAlongTangent = 0x10,
    };
    void shiftSelected(const QTransform &transform, int flags);
    void removeSelected();
    void appendSelected(QZOVOutline *other);
    // False when the edit bracket refuses or the library reports a status.
    bool shiftPoint(const QPointF &position, int mode);
    bool insertPoint(const QPointF &position, int mode);
    bool deletePoint(const QPointF &position);
    bool changePointLabel(const QPointF &position);

protected:
    QZOVOutline(int n, const float *x, const float *y, const short *types, const void *extra, double width,
                double lsb, double height, double tsb, int unit, int recordFormat);
    // The outline takes over a record of newPointRecord() holding its points.
    QZOVOutline(RwbCharacter *points, const void *extra, double width, double lsb, double height, double tsb,
                int unit, int recordFormat);
    // The class's copy of this outline's points, metrics, mark and selection.
    template <class T> QZOVOutline *cloneAs() const;
    // Common to the two classes whose cubic record is a record of its own:
    // convert(copy, record, rangesOnly) makes the copy from the record and
    // converts it. rangesOnly: the copy's contour table gets its ranges
    // only, and the rest when the copy itself is handed out; painting walks
    // the ranges alone.
    template <class Convert> void refreshBezier(Convert convert, bool rangesOnly = false);
    // Point n and, when it is its contour's closing copy, the start too.
    void setPointAndClosing(int n, int first, int last, double x, double y);
    // The record changed: the cubic copy is rebuilt when next asked for.
    void bezierChanged() { m_bezierStale = m_bezier != m_record.ranges() || !m_bezier; }
    // The cubic copy, brought up to date first. Most outlines are read,
    // scaled or stored and never painted, and the conversion costs more than
    // taking the glyph.
    RwbCharacter *bezier() const;

    QZOVOutlineRecord m_record;
    // mutable: built on the first const request.
    mutable RwbCharacter *m_bezier = nullptr;
    mutable bool m_bezierStale = false;
    mutable bool m_bezierPending = false;
    // The copy holds what one ranges-only conversion wrote into a fresh
    // record, nothing past its table's length: its arrays serve the next
    // record without clearing the whole table.
    mutable bool m_bezierBuiltOnce = false;
    QZOVOutlineSelection m_selection;
    std::vector<int32_t> m_contourFlags;
    std::vector<int32_t> m_pointFlags;
    bool m_valid = true;
    mutable bool m_drawWarned = false;
};

class QZOVQSplineOutline : public QZOVOutline
{
public:
    QZOVQSplineOutline(int n, const float *x, const float *y, const short *types, const void *extra, double width,
                       double lsb, double height, double tsb, int unit);
    QZOVQSplineOutline(RwbCharacter *points, const void *extra, double width, double lsb, double height, double tsb,
                       int unit);
    int format() const override { return 1; }
    void drawOutline(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *settings) override;
    void drawTurnPoints(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *) override;
    void drawFlatSegments(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *) override;
    QZOVOutline *clone() const override;
    void updateBezierData() override;
};

class QZOVBezierOutline : public QZOVOutline
{
public:
    QZOVBezierOutline(int n, const float *x, const float *y, const short *types, const void *extra, double width,
                      double lsb, double height, double tsb, int unit);
    QZOVBezierOutline(RwbCharacter *points, const void *extra, double width, double lsb, double height, double tsb,
                      int unit);
    int format() const override { return 2; }
    void drawOutline(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *settings) override;
    void drawTurnPoints(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *) override;
    void drawFlatSegments(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *) override;
    // Keeps the control handles of the moved point in line.
    void movePoint(int n, double x, double y, const QZOVPaintMapping *mapping) override;
    QZOVOutline *clone() const override;
};

class QZOVOstrelOutline : public QZOVOutline
{
public:
    QZOVOstrelOutline(int n, const float *x, const float *y, const short *types, const void *extra, double width,
                      double lsb, double height, double tsb, int unit);
    int format() const override { return 3; }
    void drawOutline(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *settings) override;
    void drawTurnPoints(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *) override;
    void drawFlatSegments(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *) override;
    QZOVOutline *clone() const override;
    void updateBezierData() override;

    PointRecordList pointRecordList() const { return QZOVOutline::pointRecords(); }
    // A point callback of the drawing export: stores the directions and the
    // sign as record `point` of the list when 1 <= point < its size.
    static int storePointRecord(void *list, int contour, int point, short type, float x, float y, float dx, float dy,
                                float ox, float oy, float sign);
};
