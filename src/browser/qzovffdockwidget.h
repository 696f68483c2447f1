#pragma once
// A dock that shows a font node in a node tree, without its comment column;
// the glyph editor shows the point list of its glyph in one.
#include <QDockWidget>

class QZOVffNode;
class QZOVffWidget;

class QZOVffDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit QZOVffDockWidget(const QString &title, QWidget *parent = nullptr,
                              Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZOVffDockWidget() override;

    QZOVffWidget *nodeWidget() const;

public slots:
    // A null node empties the tree.
    void setNode(QZOVffNode *node);
};
