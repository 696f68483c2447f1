/*
 * Builds one set of fonts and pixel widths for value fields and hands out a reference to it. The
 * first call to initNodeWidgetMetrics measures a sample text for each value type, and
 * nodeWidgetMetrics makes that call itself with a null device, so whichever comes first decides
 * the device measured on. QFontMetrics needs a running GUI application, so neither function may be
 * called before it exists.
 */
#include "qzovffwidgetmetrics.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>

namespace {

// Never destroyed: fonts must not outlive the application's font database
// through a static destructor.
QZOVffWidgetMetrics *sharedMetrics = nullptr;

// These texts are only measured, and their leading space counts towards the width.
struct WidthSample {
    const char *decimal;
    // Null: the same width as the decimal sample.
    const char *hex;
};

// Indexed by value type - 1; null samples stand for the date text.
constexpr WidthSample kSamples[QZOVffWidgetMetrics::kValueTypeCount] = {
    {" a reasonable length for any string value appearing in a line edit", nullptr},
    {" 'XXXXXXXXXXXXXXXX'", nullptr},
    {" -000", " 0x00"},
    {" 'X'", " 0x00"},
    {" 000", " 0x00"},
    {" -00000", " 0x0000"},
    {" 'XX'", " 0x0000"},
    {" -00000", " 0x0000"},
    {" -0.000000", " 0x0000"},
    {" 00000", " 0x0000"},
    {" 00000", " 0x0000"},
    {" 0000000", " 0x000000"},
    {" -0000000000", " 0x00000000"},
    {" 'XXXX'", " 0x00000000"},
    {" -00000.000", " 0x00000000"},
    {nullptr, nullptr},
    {" 0000000000", " 0x00000000"},
    {" -00000.000", " -00000.000"},
    {" -00000.000", " -00000.000"},
};

// Type 1 is the one measured in the plain font; type 16 has the null row kSamples[15].
constexpr int kStringType = 1;
constexpr int kDateType = 16;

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
    const QFontMetrics plain = device ? QFontMetrics(m->plainFont, device) : QFontMetrics(m->plainFont);
    const QFontMetrics fixed = device ? QFontMetrics(m->fixedPitchFont, device) : QFontMetrics(m->fixedPitchFont);
    m->fontHeight = plain.height();
    const int padding = 2 * m->cellPadding;
    const QString date = QDateTime::fromSecsSinceEpoch(0).toString(Qt::TextDate);
    for (int type = 1; type <= QZOVffWidgetMetrics::kValueTypeCount; ++type) {
        const WidthSample &s = kSamples[type - 1];
        const QFontMetrics &fm = type == kStringType ? plain : fixed;
        // Must come before the samples are used: the null row would measure as empty text and
        // leave a width of just the padding, 10.
        if (type == kDateType) {
            m->decimalWidths[type] = fm.horizontalAdvance(date) + padding;
            m->hexWidths[type] = m->decimalWidths[type];
            continue;
        }
        m->decimalWidths[type] = fm.horizontalAdvance(QString::fromLatin1(s.decimal)) + padding;
        // Type 5 gets four fixed-pitch characters plus 10 in decimal, but five plus 10 in hex.
        m->hexWidths[type] = s.hex ? fixed.horizontalAdvance(QString::fromLatin1(s.hex)) + padding
                                   : m->decimalWidths[type];
    }
    sharedMetrics = m;
}

const QZOVffWidgetMetrics &nodeWidgetMetrics()
{
    initNodeWidgetMetrics(nullptr);
    return *sharedMetrics;
}
