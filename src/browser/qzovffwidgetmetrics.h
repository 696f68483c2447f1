#pragma once
// Fonts and measures shared by the node widget, its labels and its line
// edits. Computed once, on first use, and constant afterwards: a later change
// of the application font does not reach them.
#include <QFont>

class QPaintDevice;

struct QZOVffWidgetMetrics {
    QFont plainFont;
    // Values of every type but the string type.
    QFont fixedPitchFont;
    // Dictionary value texts and comments.
    QFont italicFont;
    int fontHeight = 0;
    // Left and right of every measured text.
    int cellPadding = 5;
    // Above and below the text of a row: cells are fontHeight + 2 * rowPadding high.
    int rowPadding = 3;
    // Between rows and between columns.
    int gap = 2;
};

// Measures on the given device (the screen when null); later calls return at once.
void initNodeWidgetMetrics(QPaintDevice *device);
// The shared values; computes them on the screen when nobody did yet.
const QZOVffWidgetMetrics &nodeWidgetMetrics();
