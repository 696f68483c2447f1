#pragma once
// Fonts and measures shared by the node widget, its labels and its line
// edits. Computed once, on first use, and constant afterwards: a later change
// of the application font does not reach them.
#include <QFont>

#include <climits>

class QPaintDevice;

struct QZOVffWidgetMetrics {
    // Value types of a validator run from 1 to this.
    static constexpr int kValueTypeCount = 19;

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
    // Width of a value field by value type, padding included; index 0 unused.
    int decimalWidths[kValueTypeCount + 1] = {};
    int hexWidths[kValueTypeCount + 1] = {};

    // 0 for a type outside 1 to kValueTypeCount.
    int valueWidth(int valueType, bool hex) const
    {
        if (valueType < 1 || valueType > kValueTypeCount)
            return 0;
        return hex ? hexWidths[valueType] : decimalWidths[valueType];
    }
};

// Measures on the given device (the screen when null); later calls return at once.
void initNodeWidgetMetrics(QPaintDevice *device);
// The shared values; computes them on the screen when nobody did yet.
const QZOVffWidgetMetrics &nodeWidgetMetrics();

// The leading position and size of a column record; records of the node
// widget's columns begin with these.
struct QZOVffInterval {
    int position = 0;
    int size = 0;
};

// Places the records left to right from start, gap pixels apart.
template <class Records>
void layoutIntervals(Records &records, int start, int gap)
{
    int pos = start;
    for (auto &r : records) {
        r.position = pos;
        pos = r.position + r.size + gap;
    }
}

// Right end of the last record; INT_MAX (unknown) with fewer than two records.
template <class Records>
int intervalsEnd(const Records &records)
{
    if (records.size() < 2)
        return INT_MAX;
    const auto &last = *(records.end() - 1);
    return last.position + last.size;
}
