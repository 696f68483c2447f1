#include "qzovffwidgetmetrics.h"

#include <QApplication>
#include <QFontMetrics>

namespace {

// Never destroyed: fonts must not outlive the application's font database
// through a static destructor.
QZOVffWidgetMetrics *sharedMetrics = nullptr;

} // namespace

void initNodeWidgetMetrics(QPaintDevice *device)
{
    if (sharedMetrics)
        return;
    auto *m = new QZOVffWidgetMetrics;
    const QFont base = QApplication::font();
    m->plainFont = base;
    m->fixedPitchFont = base;
    m->fixedPitchFont.setFamily(QStringLiteral("Andale Mono"));
    m->fixedPitchFont.setFixedPitch(true);
    // Without the hint fontconfig may not pick a monospace face for a missing family.
    m->fixedPitchFont.setStyleHint(QFont::TypeWriter);
    m->italicFont = base;
    m->italicFont.setItalic(true);
    m->fontHeight = (device ? QFontMetrics(m->plainFont, device) : QFontMetrics(m->plainFont)).height();
    sharedMetrics = m;
}

const QZOVffWidgetMetrics &nodeWidgetMetrics()
{
    initNodeWidgetMetrics(nullptr);
    return *sharedMetrics;
}
