#pragma once
// The font viewer that a browser window shows in place of a node table. For
// now it names the file and the font it stands for; the glyph grid comes
// later behind the same signals and slots.
#include "qzovfffile.h"

#include <QFrame>
#include <QMetaObject>
#include <QPointer>

class OTFFontDisplay : public QFrame
{
    Q_OBJECT
public:
    explicit OTFFontDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QZOVffFile *file() const { return m_file.data(); }
    uint fontIndex() const { return m_fontIndex; }
    // What the viewer shows: the file path and the font index, empty
    // without a file.
    QString displayText() const;

signals:
    void focusChanged(bool in);
    void takeNode(QZOVffFile *file, const char *path);
    void selectNode(QZOVffFile *file, const char *path);

public slots:
    // A null file clears the viewer.
    void setOTF(QZOVffFile *file, uint fontIndex);
    void print();

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Guarded: a closed file leaves an empty viewer, not a dangling one.
    QPointer<QZOVffFile> m_file;
    uint m_fontIndex = 0;
    QMetaObject::Connection m_pathConnection;
};
