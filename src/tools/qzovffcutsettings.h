#pragma once
// The overlap of the cutting tools: kept in a body copy in units of the
// 15000-unit em, shown in the glyph's units, stored under one settings key.
#include "qzovemsizeparameter.h"
#include "qzovsettings.h"

#include <QString>

#include <cmath>

template <class Param> Param scaledOverlap(const Param &body, double em)
{
    Param p = body;
    scaleParameter(p, {&Param::overlap}, kBodyEm, em);
    return p;
}

// Writes the body's overlap, or reads it back when the stored value is a
// usable number.
template <class Param> void exchangeOverlap(const QString &key, Param &body, bool write)
{
    if (write) {
        QZOVSettings::setValue(key, double(body.overlap));
        return;
    }
    bool ok = false;
    const double v = QZOVSettings::value(key, double(body.overlap)).toDouble(&ok);
    if (ok && std::isfinite(v) && std::fabs(v) < 1e9)
        body.overlap = float(v);
}
