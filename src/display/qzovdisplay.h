#pragma once
// Base of every window that shows something and remembers how it was left,
// and the small window and widget helpers that many windows share.
#include <QObject>
#include <QString>
#include <QWidget>

class QAbstractSlider;
class QComboBox;

namespace QZOV {
Q_NAMESPACE

enum WritingDirection {
    NoDirection = 0,
    LeftToRight = 1,
    RightToLeft = 2,
    TopToBottom = 3
};
Q_ENUM_NS(WritingDirection)

} // namespace QZOV

class QZOVDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit QZOVDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    virtual QZOV::WritingDirection direction() const;
    // Kept for displays that need to tell their variants apart; none does yet.
    virtual int displayVariant() const;

signals:
    void directionChanged(QZOV::WritingDirection direction);

public slots:
    void readSettings();
    void writeSettings();
    virtual void setDirection(QZOV::WritingDirection direction);
    virtual void activate();

public:
    // Reads (false) or writes (true) the window's settings. The base passes
    // the call on to every display nested in this one and stores nothing.
    virtual void exchangeSettings(bool write);
    virtual QString displayName() const;

protected:
    void changeEvent(QEvent *event) override;
};

void showAndRaise(QWidget *widget);
bool raiseOwnerWindow(QObject *object);
void setupIndexSlider(QAbstractSlider *slider, int count);
bool selectComboText(QComboBox *combo, const QString &text, int fallbackIndex);
void fillDirectionCombo(QComboBox *combo, QZOV::WritingDirection direction);
QZOV::WritingDirection directionFromIndex(int index);
