// The Q_OBJECT classes of viewerfixtures.h get their moc output from here.
#include "viewerfixtures.h"

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include <ft2build.h>
#include FT_FREETYPE_H

FT_Library processFreeTypeLibrary()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return library;
}

bool turnWheel(QWidget *widget, int dy, Qt::KeyboardModifiers modifiers, int dx)
{
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(dx, dy), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // sendEvent() would mark it as the program's own, which Qt delivers to
    // the receiver alone.
    QApplication::instance()->notify(widget, &event);
    return event.isAccepted();
}
