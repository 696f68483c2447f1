#pragma once
// The Character Metrics panel: the glyph's box with its point and contour
// counts, and its side bearings and advances, each finished edit applied to
// the glyph at once. Values are shown and edited with their fractions, so
// that an edit of one metric writes the others back as they were.
#include "qzovff.h"
#include "qzovfunctionwidget.h"
#include "ui_qzovffcharmetricssetup.h"

#include <cstdint>

class QZOVValidator;

struct QZOVffFuncCharMetricsParameter {
    int32_t vertical = 0; // the font has vertical metrics: the panel shows their rows
    double lsb = 0;
    double advanceWidth = 0;
    double rsb = 0;
    double tsb = 0;
    double advanceHeight = 0;
    double bsb = 0;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int32_t points = 0;
    int32_t contours = 0;

    void clear() { *this = QZOVffFuncCharMetricsParameter(); }
    bool operator==(const QZOVffFuncCharMetricsParameter &) const = default;
};

// Field by field: the record has padding, which a copy through a signal
// does not keep.
inline bool parameterEqual(const QZOVffFuncCharMetricsParameter &a, const QZOVffFuncCharMetricsParameter &b)
{
    return a == b;
}

class QZOVffCharMetricsParamWidget
    : public QZOVParameterWidget<Ui::QZOVffCharMetricsSetup, QZOVffFuncCharMetricsParameter>,
      public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffCharMetricsParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    const QZOVffFuncCharMetricsParameter &keptParameter() const { return m_kept; }
    QZOVValidator *validator() const { return m_validator; }

public slots:
    void editMetrics();
    void setParameter(const QZOVffFuncCharMetricsParameter &p)
    {
        QZOVParameterWidget<Ui::QZOVffCharMetricsSetup, QZOVffFuncCharMetricsParameter>::setParameter(p);
    }
    // Off for a glyph whose metrics cannot be edited (none, or not in the
    // font): the metric fields are shown but take no input.
    void setMetricsEditable(bool on);

signals:
    void parameterChanged(const QZOVffFuncCharMetricsParameter &p);

protected:
    void emitParameterChanged(const QZOVffFuncCharMetricsParameter &p) override;
    void readForm(QZOVffFuncCharMetricsParameter &p) override;
    void writeForm(const QZOVffFuncCharMetricsParameter &p) override;

private:
    QZOVffFuncCharMetricsParameter m_kept;
    QZOVValidator *m_validator = nullptr;
};
