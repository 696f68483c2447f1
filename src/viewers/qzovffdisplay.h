#pragma once
// The window bases of the font framework's viewers: a display with a node
// reference whose format it can watch, titles that name the file and the
// glyph, and operations that bind editing widgets to value nodes through
// mediators the display owns; and the base of every viewer of an sfnt file.
#include "qzovdisplay.h"
#include "qzovff.h"
#include "qzovffxnode.h"

class QLabel;
class QLineEdit;
class QZOVffCharacter;
class QZOVffCommentMediator;
class QZOVffNode;
class QZOVffTextScrollArea;
class QZOVffValueMediator;

class QZOVffDisplay : public QZOVDisplay, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZOVffDisplay() override;

    QZOVffXNode &xnode() { return m_xnode; }
    const QZOVffXNode &xnode() const { return m_xnode; }

    void updateWindowTitle(QZOVffNode *node);
    // The glyph window title of the glyph that the area shows; without an
    // area there is no file and no glyph.
    static QString glyphTitle(const QString &title, const QZOVffTextScrollArea *area);
    static QString glyphTitle(const QString &title, const QZOVffCharacter *glyph);

    // Each makes a mediator owned by parent, bound to the node and attached
    // to the widget, refreshed once; none without parent or widget, or when
    // the reference does not resolve to a node.
    static QZOVffValueMediator *watchValue(QObject *parent, QZOVffNode *base, const char *path, QWidget *widget);
    static QZOVffValueMediator *watchValue(QObject *parent, const QZOVffXNode &node, QWidget *widget);
    QZOVffValueMediator *watchValue(const QZOVffXNode &node, QWidget *widget)
    {
        return watchValue(this, node, widget);
    }
    // Relative to the display's own node reference.
    QZOVffValueMediator *watchValue(const char *path, QWidget *widget);
    QZOVffCommentMediator *watchComment(const char *path, QWidget *widget);
    QZOVffCommentMediator *watchComment(const QZOVffXNode &node, QWidget *widget);

public slots:
    // True when the connection was made (on) or removed (off).
    bool activateWatchFormat(bool on);
    bool activateWatchFormat() { return activateWatchFormat(true); }
    // Runs when the format of the referenced node changes; nothing here.
    virtual void watchFormat();

protected:
    QZOVffXNode m_xnode;

private:
    QMetaObject::Connection m_watch;
};

// Every viewer of an sfnt file node derives from it; subclasses declare
// setOTF(QZOVffOTF*,uint) and, where they can show any font of a
// collection, setFontIndex(int).
class OTFDisplay : public QZOVffDisplay
{
    Q_OBJECT
public:
    explicit OTFDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFDisplay() override;
};
