#include "qzovglypheditoruisettings.h"

#include "qzovsettings.h"
#include "qzovsettingsfields.h"

#include <QLatin1String>

bool QZOVTargetOutlineSettings::setFormat(int format)
{
    return assignField(m_format, format);
}

bool QZOVTargetOutlineSettings::setGrid(int grid)
{
    return assignField(m_grid, grid);
}

bool QZOVTargetOutlineSettings::setTolerance(float tolerance)
{
    return assignField(m_tolerance, tolerance);
}

bool QZOVTargetOutlineSettings::setShowFlags(int showFlags)
{
    return assignField(m_showFlags, showFlags);
}

void QZOVTargetOutlineSettings::exchange(const QString &prefix, bool write)
{
    const QString formatKey = prefix + QLatin1String("/targetoutline/format");
    const QString gridKey = prefix + QLatin1String("/targetoutline/grid");
    const QString toleranceKey = prefix + QLatin1String("/targetoutline/tolerance");
    const QString showFlagsKey = prefix + QLatin1String("/targetoutline/showflags");
    if (write) {
        QZOVSettings::setValue(formatKey, m_format);
        QZOVSettings::setValue(gridKey, m_grid);
        QZOVSettings::setValue(toleranceKey, double(m_tolerance));
        QZOVSettings::setValue(showFlagsKey, m_showFlags);
        settingsWritten(prefix + QLatin1String("/targetoutline"));
        return;
    }
    setFormat(settingsInt(formatKey, m_format));
    setGrid(settingsInt(gridKey, m_grid, 1, MaxGrid));
    setTolerance(float(settingsDouble(toleranceKey, m_tolerance, 0.0, MaxTolerance)));
    setShowFlags(settingsInt(showFlagsKey, m_showFlags));
}

bool QZOVGlyphEditorUiSettings::setPointSnapDistance(int pixels)
{
    return assignField(m_pointSnapDistance, pixels);
}

bool QZOVGlyphEditorUiSettings::setZoomRate(int percent)
{
    return assignField(m_zoomRate, percent);
}

void QZOVGlyphEditorUiSettings::exchange(const QString &prefix, bool write)
{
    const QString snapKey = prefix + QLatin1String("/PDTolLow");
    const QString zoomKey = prefix + QLatin1String("/ZoomRate");
    if (write) {
        QZOVSettings::setValue(snapKey, m_pointSnapDistance);
        QZOVSettings::setValue(zoomKey, m_zoomRate);
        settingsWritten(prefix);
        return;
    }
    setPointSnapDistance(
        settingsInt(snapKey, m_pointSnapDistance, MinPointSnapDistance, MaxPointSnapDistance));
    setZoomRate(settingsInt(zoomKey, m_zoomRate, MinZoomRate, MaxZoomRate));
}

namespace {
QZOVGlyphEditorUiSettingsObject s_glyphEditorUiSettings;
}

QZOVGlyphEditorUiSettingsObject::QZOVGlyphEditorUiSettingsObject(QObject *parent)
    : QObject(parent)
{
}

QZOVGlyphEditorUiSettingsObject *QZOVGlyphEditorUiSettingsObject::instance()
{
    return &s_glyphEditorUiSettings;
}

const QZOVGlyphEditorUiSettings &QZOVGlyphEditorUiSettingsObject::settings()
{
    if (!m_loaded)
        reloadSettings();
    return m_settings;
}

bool QZOVGlyphEditorUiSettingsObject::reloadSettings()
{
    QZOVGlyphEditorUiSettings fresh;
    fresh.exchange(QStringLiteral("/tool/gedt/ui"), false);
    m_loaded = true;
    if (fresh == m_settings)
        return false;
    m_settings = fresh;
    return true;
}

void QZOVGlyphEditorUiSettingsObject::checkPrefs()
{
    if (reloadSettings())
        emit prefsChanged();
}
