#pragma once
// Small stateless helpers used all over the program: the glyph-name forms
// the program writes itself, export file names, action tool tips, signal
// toggling, transform and drag-vector geometry, line building.
#include <QByteArray>
#include <QPointF>
#include <QPolygon>
#include <QString>
#include <QTransform>

class QAction;
class QObject;

// "uniXXXX" (trailing characters ignored), "CIDnnn" (whole name), "GIDn".
uint glyphNameToUnicode(const QString &name, bool *ok = nullptr);
uint glyphNameToCid(const QString &name, bool *ok = nullptr);
int glyphNameToGid(const QString &name, bool *ok = nullptr);
bool isValidGlyphName(const QString &name);

// Splits glyph text into tokens: one character, or with escapes "\(name)"
// for a glyph name. Returns 0 for a character, 1 for a name, 2 at the end.
int nextGlyphTextToken(const QString &text, int &pos, QString &token, bool escapes);

// Empty when acceptable, else the text to show. extensions is a
// comma-separated list, or null when any extension will do.
QString checkFileName(const QString &path, const char *extensions);

void setActionToolTip(QAction *action);
bool toggleConnection(QObject *sender, const char *signal, QObject *receiver,
                      const char *slot, bool enable);

// Keeps only the dominant component, for drags held to one axis.
QPointF normalizeSizeAxes(QPointF &p);
bool snapTransform(QTransform &t);
bool transformScaleShift(const QTransform &t, double &xScale, double &yScale,
                         double &xShift, double &yShift);
bool transformIsShift(const QTransform &t, double &xShift, double &yShift);
bool transformRotation(const QTransform &t, double &angle, double &centreX,
                       double &centreY);
// 1 when the signed area sum is negative, else 0.
int polygonOrientation(const QPolygon &polygon);

QString &appendLine(QString &text, const QByteArray &line);
QString &appendLine(QString &text, const char *line);
