/*
 * Reads and writes the two glyph editor settings and keeps one copy of them for the program. The
 * copy is filled from the store on the first request; later checkPrefs() reads the store again and
 * signals only when a value differs.
 */
#include "qzovglypheditoruisettings.h"

#include "qzovsettings.h"

namespace {
bool assign(int &field, int value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

bool QZOVGlyphEditorUiSettings::setPointSnapDistance(int value)
{
    return assign(m_pointSnapDistance, value);
}

bool QZOVGlyphEditorUiSettings::setZoomRate(int value)
{
    return assign(m_zoomRate, value);
}

// On reading, the present values are the fallback, so a key absent from the store leaves its field
// as it was.
void QZOVGlyphEditorUiSettings::exchange(const QString &prefix, bool write)
{
    const QString snapKey = prefix + QLatin1String("/PDTolLow");
    const QString zoomKey = prefix + QLatin1String("/ZoomRate");
    if (write) {
        QZOVSettings::setValue(snapKey, m_pointSnapDistance);
        QZOVSettings::setValue(zoomKey, m_zoomRate);
        return;
    }
    setPointSnapDistance(QZOVSettings::value(snapKey, m_pointSnapDistance).toInt());
    setZoomRate(QZOVSettings::value(zoomKey, m_zoomRate).toInt());
}

QZOVGlyphEditorUiSettingsObject *QZOVGlyphEditorUiSettingsObject::instance()
{
    static QZOVGlyphEditorUiSettingsObject object;
    return &object;
}

const QZOVGlyphEditorUiSettings &QZOVGlyphEditorUiSettingsObject::settings()
{
    if (!m_loaded)
        reloadSettings();
    return m_settings;
}

bool QZOVGlyphEditorUiSettingsObject::reloadSettings()
{
    // Starting from a new record makes absent keys give the defaults 5 and 200 rather than the
    // cached values.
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
