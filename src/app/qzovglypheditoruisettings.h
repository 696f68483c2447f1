#pragma once
// Settings of the glyph editor: how the painted glyph converts its outline
// into the target outline drawn over it, and the point snap distance and
// zoom step of the editor's views with the program-wide object that caches
// them.
#include <QObject>
#include <QString>

class QZOVTargetOutlineSettings
{
public:
    // Upper limits of what a read accepts; the grid must be positive since
    // the conversion divides by it.
    static constexpr int MaxGrid = 1 << 20;
    static constexpr double MaxTolerance = 1.0e6;

    int format() const { return m_format; }
    int grid() const { return m_grid; }
    float tolerance() const { return m_tolerance; }
    int showFlags() const { return m_showFlags; }

    // Each returns whether the value changed.
    bool setFormat(int format);
    bool setGrid(int grid);
    bool setTolerance(float tolerance);
    bool setShowFlags(int showFlags);

    // The record under prefix + "/targetoutline/..."; a failing write is
    // posted as an "[ERROR] " message.
    void exchange(const QString &prefix, bool write);

    bool operator==(const QZOVTargetOutlineSettings &) const = default;

private:
    int m_format = 12;
    int m_grid = 1000;
    float m_tolerance = 15.0f;
    int m_showFlags = 2;
};

class QZOVGlyphEditorUiSettings
{
public:
    // What the page and a read accept: a negative snap distance would never
    // hit a point, and at 100 % or less a zoom step stands still or runs
    // the wrong way.
    static constexpr int MinPointSnapDistance = 0;
    static constexpr int MaxPointSnapDistance = 100;
    static constexpr int MinZoomRate = 101;
    static constexpr int MaxZoomRate = 1000;
    static bool isValidPointSnapDistance(int pixels)
    {
        return pixels >= MinPointSnapDistance && pixels <= MaxPointSnapDistance;
    }
    static bool isValidZoomRate(int percent) { return percent >= MinZoomRate && percent <= MaxZoomRate; }

    // Pixels within which a click hits a point.
    int pointSnapDistance() const { return m_pointSnapDistance; }
    // Percent of one zoom step up or down.
    int zoomRate() const { return m_zoomRate; }

    // Each returns whether the value changed.
    bool setPointSnapDistance(int pixels);
    bool setZoomRate(int percent);

    // The record under prefix + "/PDTolLow" and "/ZoomRate"; a failing
    // write is posted as an "[ERROR] " message.
    void exchange(const QString &prefix, bool write);

    bool operator==(const QZOVGlyphEditorUiSettings &) const = default;

private:
    int m_pointSnapDistance = 5;
    int m_zoomRate = 200;
};

class QZOVGlyphEditorUiSettingsObject : public QObject
{
    Q_OBJECT
public:
    explicit QZOVGlyphEditorUiSettingsObject(QObject *parent = nullptr);

    // The program-wide object.
    static QZOVGlyphEditorUiSettingsObject *instance();

    // Loaded from "/tool/gedt/ui" on first use.
    const QZOVGlyphEditorUiSettings &settings();
    // Reads the record from "/tool/gedt/ui"; returns whether it differed
    // from the cached one (and so replaced it).
    bool reloadSettings();

public slots:
    void checkPrefs();

signals:
    void prefsChanged();

private:
    QZOVGlyphEditorUiSettings m_settings;
    bool m_loaded = false;
};
