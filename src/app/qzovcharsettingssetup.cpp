#include "qzovcharsettingssetup.h"

QZOVCharSettingsSetup::QZOVCharSettingsSetup(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}
