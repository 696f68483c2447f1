#pragma once
// The application's "Messages" window: every posted message line in a log
// view with Clear, Save and Find controls.
#include "qzovdisplay.h"
#include "qzovmessengerform.h"

class QZOVMessenger : public QZOVDisplay, public Ui::QZOVMessenger
{
    Q_OBJECT
public:
    explicit QZOVMessenger(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void exchangeSettings(bool write) override;

public slots:
    void clear();
    void addLine(const QString &text);
    // Continues the current line.
    void addString(const QString &text);
    QString text() const;
    void helpMessenger();
};
