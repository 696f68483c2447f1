/*
 * Only passes parent and flags on; the record starts from its member initializer.
 */
#include "qzovautohintsettingssetup.h"

QZOVAutohintingSetup::QZOVAutohintingSetup(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}
