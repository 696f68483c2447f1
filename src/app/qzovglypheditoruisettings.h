/*
 * Holds two integer settings with their defaults and a QObject that caches them, loads them on
 * first use and announces changes found in the store.
 */
#pragma once
// Glyph editor user interface settings and their program-wide cache
// (stand-in until the full records arrive).
#include <QObject>
#include <QString>

class QZOVGlyphEditorUiSettings
{
public:
    int pointSnapDistance() const { return m_pointSnapDistance; }
    int zoomRate() const { return m_zoomRate; }
    bool setPointSnapDistance(int value);
    bool setZoomRate(int value);

    void exchange(const QString &prefix, bool write);

    // Compares both fields; reloadSettings() relies on it to detect a change.
    bool operator==(const QZOVGlyphEditorUiSettings &) const = default;

private:
    int m_pointSnapDistance = 5;
    int m_zoomRate = 200;
};

class QZOVGlyphEditorUiSettingsObject : public QObject
{
    Q_OBJECT
public:
    explicit QZOVGlyphEditorUiSettingsObject(QObject *parent = nullptr) : QObject(parent) {}

    static QZOVGlyphEditorUiSettingsObject *instance();

    // The reference is to the cached record, so a later reload changes what it shows.
    const QZOVGlyphEditorUiSettings &settings();
    bool reloadSettings();

public slots:
    void checkPrefs();

signals:
    void prefsChanged();

private:
    QZOVGlyphEditorUiSettings m_settings;
    bool m_loaded = false;
};
