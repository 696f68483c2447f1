/*
 * Picks the clipboard object that editors share; setInstance(nullptr) brings back the built-in
 * one, made on first need.
 */
#include "qzoveditorclipboard.h"

namespace {
QZOVEditorClipboard *s_registered = nullptr;
}

QZOVEditorClipboard *QZOVEditorClipboard::instance()
{
    if (s_registered)
        return s_registered;
    static QZOVEditorClipboard own;
    return &own;
}

void QZOVEditorClipboard::setInstance(QZOVEditorClipboard *clipboard)
{
    s_registered = clipboard;
}
