#pragma once
// The Font Viewer: the glyph grid of one font of an open file, ordered by a
// glyph key and narrowed to code and variation selector ranges, with view
// options, cell margin, columns, the font of a collection, and printing.
// The Tools menu opens it as a window; a browser window shows it in place
// of a node table.
// The file class is complete wherever its pointer travels in a signal, so
// every source registers the same metatype for it.
#include "qzovfffile.h"
#include "otffontdisplayform.h"
#include "qzovcharsettingsmediator.h"
#include "qzovffdisplay.h"

#include <QPointer>

class QZOVffOTF;

class OTFFontDisplay : public OTFDisplay, public Ui::OTFFontDisplay
{
    Q_OBJECT
public:
    explicit OTFFontDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFFontDisplay() override;

    QZOVffFile *file() const;
    uint fontIndex() const { return m_fontIndex; }
    QZOVffFontWidget *fontWidget() const { return m_fontwidget; }
    QZOVCharSettingsMediator &mediator() { return m_mediator; }
    // 0x800000 and the masks of the checked view boxes.
    unsigned currentShowFlags() const;

    QString displayName() const override;
    void exchangeSettings(bool write) override;

    // The text form of the range boxes as a selection.
    static ZOVIndexSelection parseRanges(const QString &text);

signals:
    void selectNode(QZOVffFile *file, const char *path);
    void takeNode(QZOVffFile *file, const char *path);
    void focusChanged(bool in);

public slots:
    // A null file clears the viewer.
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
    void setFocus();
    void setFontEncoding(int comboIndex);
    void setEmptyCodeSelection(const QString &text);
    void setCodeSelection(const QString &text);
    void setEmptyVarselSelection(const QString &text);
    void setVarselSelection(const QString &text);
    void print();
    void updateFontWidgetShowflags();
    void watchAttachment(const char *path);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearRanges();
    // A confirmed text that selects nothing leaves the box's list again.
    ZOVIndexSelection applyRangeText(QComboBox *combo, const QString &text);

    QZOVCharSettingsMediator m_mediator;
    QPointer<QZOVffFile> m_file;
    uint m_fontIndex = 0;
    QMetaObject::Connection m_attachment;
};
