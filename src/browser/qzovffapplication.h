#pragma once
// The application of the font framework: the open file nodes.
#include "qzovapplication.h"
#include "qzovff.h"

#include <QList>

class QZOVffFile;

class QZOVffApplication : public QZOVApplication, public QZOVff
{
    Q_OBJECT
public:
    QZOVffApplication(int &argc, char **argv) : QZOVApplication(argc, argv) {}

    virtual QList<QZOVffFile *> openFileNodes() { return {}; }

signals:
    void fileNodesChanged();
};
