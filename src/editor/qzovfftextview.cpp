#include "qzovfftextview.h"

QZOVffTextScene::QZOVffTextScene(QObject *parent) : QZOVGraphicsEditorScene(parent)
{
    m_text = new QZOVffItemText(this);
}

QZOVffTextScene::~QZOVffTextScene()
{
    // The items go before the scene would delete them under the text.
    m_text->setRowCount(0);
    delete m_text;
    m_text = nullptr;
}

void QZOVffTextScene::updateSceneRect(const QRectF &)
{
    if (m_text)
        m_text->layout();
}

QZOVffTextView::QZOVffTextView(QWidget *parent) : QZOVGraphicsEditorView(parent)
{
    m_scene = new QZOVffTextScene(this);
    setEditorScene(m_scene);
}
