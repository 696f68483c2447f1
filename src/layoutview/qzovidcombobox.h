#pragma once
#include <QComboBox>

// A combo box whose signals carry its identifier before the item index.
class QZOVIDComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit QZOVIDComboBox(QWidget *parent = nullptr);

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }

signals:
    void activated(int id, int index);
    void highlighted(int id, int index);

public slots:
    void emitExtendedActivatedSignal(int index);
    void emitExtendedHighlightedSignal(int index);

private:
    int m_id = 0;
};
