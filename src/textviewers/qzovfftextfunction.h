#pragma once
// The editor function of a text view: the rows of glyph items it drives and
// the positions of the items its subclass has selected.
#include "qzovffitemtext.h"
#include "qzovgraphicseditorscene.h"

#include <QList>

class QZOVffTextFunction : public QZOVGraphicsEditorFunction
{
    Q_OBJECT
public:
    explicit QZOVffTextFunction(QZOVffItemText *text, QZOVGraphicsEditorScene *scene = nullptr,
                                QObject *parent = nullptr);
    ~QZOVffTextFunction() override;

    QZOVffItemText *itemText() const { return m_text; }
    QList<QZOVffItemText::Selection> &selectedItems() { return m_selected; }
    const QList<QZOVffItemText::Selection> &selectedItems() const { return m_selected; }

protected:
    QZOVffItemText *m_text = nullptr;
    QList<QZOVffItemText::Selection> m_selected;
};
