#pragma once
// Marks the current glyph for autohinting, takes the mark off again, and
// gives up the glyph's original hints; each effective click is one undo
// step labelled with the button's text.
#include "qzovffbuttonpanels.h"
#include "qzovffchartooltemplates.h"

class QZOVffFuncCharHinting : public QZOVffFuncCharDockTool<QZOVffHintingWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharHinting(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    QString autohintText() const;
    QString orighintText() const;

    void itemChanged(QGraphicsItem *item, const QRectF &area) override;
    int parameterState() override;

public slots:
    void setAutohintFlag(bool on);
    void setOrighintFlag(bool use);
    void toggleAutohintFlag();
    void toggleOrighintFlag();

signals:
    void autohintTextChanged(const QString &text);
    void orighintTextChanged(const QString &text);

protected:
    void connectWidget(QZOVffHintingWidget *panel) override;
};
