/*
 * Keeps the text pointer it is given; the defaulted destructor does not delete it.
 */
#include "qzovfftextfunction.h"

QZOVffTextFunction::QZOVffTextFunction(QZOVffItemText *text, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVGraphicsEditorFunction(scene, parent), m_text(text)
{
}

QZOVffTextFunction::~QZOVffTextFunction() = default;
