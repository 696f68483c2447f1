#pragma once
// The docks of the glyph editor's tool panels: they dock at the left or the
// right only, and one class lets the editor find every one of them.
#include <QDockWidget>

class QZOVDockWidgetBase : public QDockWidget
{
    Q_OBJECT
public:
    explicit QZOVDockWidgetBase(const QString &title, QWidget *parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZOVDockWidgetBase() override;
};

// A dock whose constructor makes its content, a W, as its widget. Being a
// template it has no meta-object of its own: it reports the base's.
template <class W>
class QZOVDockWidget : public QZOVDockWidgetBase
{
public:
    explicit QZOVDockWidget(const QString &title, QWidget *parent = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags())
        : QZOVDockWidgetBase(title, parent, flags)
    {
        setWidget(new W(this, Qt::WindowFlags()));
    }

    W *content() const { return static_cast<W *>(widget()); }
};
