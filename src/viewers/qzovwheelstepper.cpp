/*
 * Turns wheel angles into whole slider steps and carries the remainder to the next event; the
 * event filter feeds wheel() from the watched widgets.
 */
#include "qzovwheelstepper.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kNotch = 120; // eighths of a degree in one notch of a wheel

} // namespace

QZOVWheelStepper::QZOVWheelStepper(QAbstractSlider *slider, QObject *parent) : QObject(parent), m_slider(slider) {}

void QZOVWheelStepper::watch(QWidget *widget)
{
    if (widget)
        widget->installEventFilter(this);
}

bool QZOVWheelStepper::wheel(QWheelEvent *event)
{
    QAbstractSlider *slider = m_slider;
    if (!slider || !slider->isEnabled() || !event)
        return false;
    const QPoint angle = event->angleDelta();
    // Some systems turn a Shift+wheel sideways.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta == 0)
        return false;
    // Turning up scrolls toward the first row, to smaller values.
    const bool back = delta > 0;
    // At the end of the range the remainder is dropped, so it cannot add to a later turn.
    if (back ? slider->value() <= slider->minimum() : slider->value() >= slider->maximum()) {
        m_rest = 0;
        return false;
    }
    if (m_rest != 0 && (m_rest > 0) != back)
        m_rest = 0;
    m_rest += delta;
    const bool pages = event->modifiers() & Qt::ShiftModifier;
    const qint64 lines = std::max(QApplication::wheelScrollLines(), 1);
    // The lower bounds of 1 keep unit from being zero, which would swallow turns without ever
    // moving the slider.
    const qint64 unit = pages ? std::max(slider->pageStep(), 1) : std::max(slider->singleStep(), 1) * lines;
    const qint64 steps = qint64(m_rest) * unit / kNotch;
    if (steps == 0)
        return true;
    // Takes off only the angle used. With unit 3, turns of 30 make 0 steps at first, then 60 * 3 /
    // 120 = 1 step, which uses 40 and keeps 20; four such turns make 3 steps.
    m_rest -= int(steps * kNotch / unit);
    const qint64 target = std::clamp<qint64>(qint64(slider->value()) - steps, slider->minimum(), slider->maximum());
    slider->setValue(int(target));
    return true;
}

bool QZOVWheelStepper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && wheel(static_cast<QWheelEvent *>(event))) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
