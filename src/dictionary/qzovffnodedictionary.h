#pragma once
// Turns nodes into labels, descriptions, value texts, comments and type names.
#include "qzovff.h"

#include <QObject>
#include <QString>

class QZOVffNode;

class QZOVffNodeDictionary : public QObject, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffNodeDictionary(QObject *parent = nullptr) : QObject(parent) {}
    ~QZOVffNodeDictionary() override = default;

    virtual QString nodeLabel(QZOVffNode *node) = 0;
    virtual QString nodeDescription(QZOVffNode *node) = 0;
    virtual QString valueText(QZOVffNode *node) = 0;
    virtual QString nodeComment(QZOVffNode *node) = 0;
    virtual QString typeName(QZOVffNode *node) = 0;
};

// The program's one dictionary; null until the application creates it.
extern QZOVffNodeDictionary *nodeDictionary;
