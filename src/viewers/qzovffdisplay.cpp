/*
 * Binds a font window to a node: it switches the notice of format changes on and off, composes
 * titles, and ties editing widgets to the values and comments below the node. Calls that take a
 * path turn it into a node reference and pass that to the overload that takes one, where the
 * mediator is made and attached. Those relative to the window start from m_xnode and return null
 * while it is null, so the reference has to be set before widgets are bound.
 */
#include "qzovffdisplay.h"

#include "qzovffcharacter.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffmediator.h"
#include "qzovffnode.h"
#include "qzovfftext.h"

QZOVffDisplay::QZOVffDisplay(QWidget *parent, Qt::WindowFlags flags) : QZOVDisplay(parent, flags)
{
}

QZOVffDisplay::~QZOVffDisplay() = default;

void QZOVffDisplay::watchFormat()
{
}

// The slot is connected through a pointer to a virtual function, so a subclass that overrides
// watchFormat() gets its own version called. The return value reports a change of state: a second
// request to switch on, or one to switch off when nothing is connected, returns false.
bool QZOVffDisplay::activateWatchFormat(bool on)
{
    if (on) {
        // One connection however often it is asked for: each change runs
        // the watch once.
        if (m_watch)
            return false;
        m_watch = connect(&m_xnode, qOverload<>(&QZOVffXNode::formatChanged), this, &QZOVffDisplay::watchFormat,
                          Qt::UniqueConnection);
        return bool(m_watch);
    }
    if (!m_watch)
        return false;
    const bool removed = disconnect(m_watch);
    // The handle doubles as the on/off state, so it is emptied whatever disconnect reported; a
    // handle left set would turn away the next request to switch on.
    m_watch = QMetaObject::Connection();
    return removed;
}

void QZOVffDisplay::updateWindowTitle(QZOVffNode *node)
{
    setDisplayTitle(this, displayName(), node);
}

QString QZOVffDisplay::glyphTitle(const QString &title, const QZOVffTextScrollArea *area)
{
    if (!area)
        return glyphWindowTitle(title, nullptr, -1);
    // -1 stays when a plain text area holds no characters, and the title is then composed with the
    // file but without a glyph index. A character area reports its own index, any other area the
    // glyph of its first character.
    int index = -1;
    if (auto *chars = qobject_cast<const QZOVffCharScrollArea *>(area))
        index = chars->charIndex();
    else if (area->count() > 0)
        index = area->character(0).glyphIndex;
    return glyphWindowTitle(title, area->fileNode(), index);
}

QString QZOVffDisplay::glyphTitle(const QString &title, const QZOVffCharacter *glyph)
{
    if (!glyph)
        return glyphWindowTitle(title, nullptr, -1);
    return glyphWindowTitle(title, glyph->fontNode(), int(glyph->gid()));
}

QZOVffValueMediator *QZOVffDisplay::watchValue(QObject *parent, QZOVffNode *base, const char *path,
                                                  QWidget *widget)
{
    if (!parent || !base || !path || !*path || !widget)
        return nullptr;
    // The result of childXNode is not tested here: the overload below refuses a reference that is
    // not valid, so a path leading nowhere ends as a null return.
    QZOVffXNode ref(base);
    ref = ref.childXNode(path);
    return watchValue(parent, ref, widget);
}

QZOVffValueMediator *QZOVffDisplay::watchValue(QObject *parent, const QZOVffXNode &node, QWidget *widget)
{
    if (!parent || !widget || !node.isValid())
        return nullptr;
    auto *mediator = new QZOVffValueMediator(parent);
    mediator->attach(node, widget);
    return mediator;
}

QZOVffValueMediator *QZOVffDisplay::watchValue(const char *path, QWidget *widget)
{
    if (!path || !*path || m_xnode.isNull())
        return nullptr;
    return watchValue(this, m_xnode.childXNode(path), widget);
}

QZOVffCommentMediator *QZOVffDisplay::watchComment(const char *path, QWidget *widget)
{
    if (!path || !*path || m_xnode.isNull())
        return nullptr;
    return watchComment(m_xnode.childXNode(path), widget);
}

QZOVffCommentMediator *QZOVffDisplay::watchComment(const QZOVffXNode &node, QWidget *widget)
{
    if (!widget || !node.isValid())
        return nullptr;
    // Comment mediators belong to the display itself, whereas the static watchValue overloads let
    // the caller name another parent and so another lifetime.
    auto *mediator = new QZOVffCommentMediator(this);
    mediator->attach(node, widget);
    return mediator;
}

OTFDisplay::OTFDisplay(QWidget *parent, Qt::WindowFlags flags) : QZOVffDisplay(parent, flags)
{
}

OTFDisplay::~OTFDisplay() = default;
