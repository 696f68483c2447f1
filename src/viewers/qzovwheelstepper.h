#pragma once
// The wheel over a glyph grid or glyph list steps the slider that scrolls
// it: by rows (the platform's wheel lines, in single steps) per notch, with
// Shift by pages. Turns finer than a notch (touch pads, smooth wheels) add
// up until they make a step. A turn that cannot move the slider goes on to
// the widgets around, as Qt's own scroll bars let it.
#include <QObject>
#include <QPointer>

class QAbstractSlider;
class QWheelEvent;
class QWidget;

class QZOVWheelStepper : public QObject
{
    Q_OBJECT
public:
    QZOVWheelStepper(QAbstractSlider *slider, QObject *parent);

    // Steps the slider for the wheel turned over widget and over whatever it
    // holds that leaves the wheel to it.
    void watch(QWidget *widget);
    // True when the event is taken: the slider moved, or a part of a notch is
    // kept toward the next step.
    bool wheel(QWheelEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QAbstractSlider> m_slider;
    int m_rest = 0; // eighths of a degree not yet turned into steps
};
