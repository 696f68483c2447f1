#pragma once
// A walk over a built form: each row names one widget or layout and what
// the form gives it, and the walk finds it under the form and compares.
#include <QSizePolicy>
#include <QString>
#include <vector>

class QWidget;

// What the form leaves at the class's own default.
inline constexpr int kDefaultPolicy = -1;

struct FormRow {
    const char *name;
    const char *className;
    const char *parent;  // object name of the parent widget; null for a layout
    const char *layout;  // object name of the layout that holds it
    int row = -1;        // grid cell, or with column -1 the place in a box layout
    int column = -1;
    int rowSpan = 1;
    int columnSpan = 1;
    int horizontal = kDefaultPolicy; // QSizePolicy::Policy
    int vertical = kDefaultPolicy;
    const char *text = nullptr; // text, title or tab text; null when the form sets none
    int horizontalStretch = 0;
    int verticalStretch = 0;
};

// Compares every row with the widgets under form and reports each
// difference as a failure of the calling test.
void walkForm(QWidget *form, const std::vector<FormRow> &rows);
