#pragma once
// A framed widget that shows one glyph outline, or its first status text
// when it has none. Only what the clipboard display needs: drawing outlines
// comes with the glyph viewers.
#include <QFrame>
#include <QStringList>

class QZOVOutline;

class QZOVffCharWidget : public QFrame
{
    Q_OBJECT
public:
    explicit QZOVffCharWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Not owned.
    void setOutline(QZOVOutline *outline);
    QZOVOutline *outline() const { return m_outline; }
    void setAutozoomEnabled(bool on) { m_autozoom = on; }
    bool isAutozoomEnabled() const { return m_autozoom; }
    void setStatusTexts(const QStringList &texts);
    const QStringList &statusTexts() const { return m_statusTexts; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QZOVOutline *m_outline = nullptr;
    bool m_autozoom = false;
    QStringList m_statusTexts;
};
