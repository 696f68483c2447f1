#pragma once
// The program's application: identity, sinks, catalog, dictionary, main window.
#include "qzovffbrowserapplication.h"

class PivraApplication : public QZOVffBrowserApplication
{
    Q_OBJECT
public:
    PivraApplication(int &argc, char **argv);
    ~PivraApplication() override;

    bool isSupportedFile(const QString &path) override;
};

// The main window of the program.
#include "qzovffbrowsermainwindow.h"

class PivraMainWindow : public QZOVffBrowserMainWindow
{
    Q_OBJECT
public:
    explicit PivraMainWindow(QWidget *parent = nullptr) : QZOVffBrowserMainWindow(parent) {}
};
