/*
 * Gives windows a common way to load, store and show themselves, and adds helpers for windows,
 * sliders and combo boxes. Loading and storing both run through exchangeSettings, whose flag gives
 * the direction: activate loads, and losing the activation stores. The two direction helpers at
 * the end share one order of entries, so an index from a combo filled by the first can be decoded
 * by the second.
 */
#include "qzovdisplay.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QSignalBlocker>

QZOVDisplay::QZOVDisplay(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

QZOV::WritingDirection QZOVDisplay::direction() const
{
    return QZOV::NoDirection;
}

int QZOVDisplay::displayVariant() const
{
    return 0;
}

void QZOVDisplay::readSettings()
{
    exchangeSettings(false);
}

void QZOVDisplay::writeSettings()
{
    exchangeSettings(true);
}

void QZOVDisplay::setDirection(QZOV::WritingDirection)
{
}

void QZOVDisplay::activate()
{
    // Settings are applied while the window is hidden, so a restored
    // geometry does not show as a jump.
    hide();
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    readSettings();
    raise();
    show();
}

void QZOVDisplay::exchangeSettings(bool write)
{
    // The search covers all depths, so displays inside plain container widgets are reached too.
    const QList<QZOVDisplay *> displays = findChildren<QZOVDisplay *>();
    for (QZOVDisplay *display : displays)
        display->exchangeSettings(write);
}

QString QZOVDisplay::displayName() const
{
    return QCoreApplication::translate("QZOVDisplay", "Display");
}

// The event comes on gaining and on losing the activation; the isActiveWindow test keeps the loss.
void QZOVDisplay::changeEvent(QEvent *event)
{
    // Storing on every departure keeps the settings current without
    // relying on an orderly shutdown.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        writeSettings();
    QWidget::changeEvent(event);
}

void showAndRaise(QWidget *widget)
{
    if (!widget)
        return;
    widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
    widget->activateWindow();
    widget->raise();
    widget->show();
}

// Looks at the direct parent only. False tells the caller that no dock was raised.
bool raiseOwnerWindow(QObject *object)
{
    QDockWidget *dock = object ? qobject_cast<QDockWidget *>(object->parent()) : nullptr;
    if (!dock)
        return false;
    dock->show();
    dock->raise();
    return true;
}

// A count of 5 gives the range 0 to 4; 0 or 1 gives a disabled slider at 0. Signals are blocked,
// so the caller must show item 0 itself.
void setupIndexSlider(QAbstractSlider *slider, int count)
{
    if (!slider)
        return;
    const QSignalBlocker blocker(slider);
    slider->setMaximum(count > 0 ? count - 1 : 0);
    slider->setValue(0);
    slider->setEnabled(count > 1);
}

// Searches from the end, so the last of equal texts wins. The result tells whether the text was
// found, not whether the fallback was used; a fallback out of range leaves the selection alone.
bool selectComboText(QComboBox *combo, const QString &text, int fallbackIndex)
{
    if (!combo)
        return false;
    int index = -1;
    if (!text.isEmpty()) {
        for (int i = combo->count() - 1; i >= 0; --i) {
            if (combo->itemText(i) == text) {
                index = i;
                break;
            }
        }
    }
    const bool found = index >= 0;
    if (!found)
        index = fallbackIndex;
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
    return found;
}

void fillDirectionCombo(QComboBox *combo, QZOV::WritingDirection direction)
{
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(QCoreApplication::translate("QZOVDisplay", "left to right"));
    combo->addItem(QCoreApplication::translate("QZOVDisplay", "right to left"));
    combo->addItem(QCoreApplication::translate("QZOVDisplay", "top to bottom"));
    // NoDirection leaves nothing selected, and directionFromIndex turns that -1 back into
    // NoDirection.
    int index = -1;
    switch (direction) {
    case QZOV::LeftToRight: index = 0; break;
    case QZOV::RightToLeft: index = 1; break;
    case QZOV::TopToBottom: index = 2; break;
    default: break;
    }
    combo->setCurrentIndex(index);
}

QZOV::WritingDirection directionFromIndex(int index)
{
    switch (index) {
    case 0: return QZOV::LeftToRight;
    case 1: return QZOV::RightToLeft;
    case 2: return QZOV::TopToBottom;
    default: return QZOV::NoDirection;
    }
}
