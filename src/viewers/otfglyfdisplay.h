#pragma once
// The Glyph Viewer: one glyph of one font at a large size with its metrics
// lines, stepped through the glyph ids, the CIDs or the codes of one cmap
// subtable; its bounding box, metrics and name as fields bound to the
// font's nodes, and the codes of every subtable that map to it.
#include "qzovfffile.h"
#include "otfglyfdisplayform.h"
#include "qzovcharsettingsmediator.h"
#include "qzovffdisplay.h"
#include "qzovffotf.h"

#include <QPointer>

class QZOVValidator;
class QZOVffFontWidget;

struct CmapMapping;

class OTFGlyfDisplay : public OTFDisplay, public Ui::OTFGlyfDisplay
{
    Q_OBJECT
public:
    explicit OTFGlyfDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFGlyfDisplay() override;

    QZOVffOTF *file() const { return m_file.data(); }
    uint fontIndex() const { return m_fontIndex; }
    QZOVCharSettingsMediator &mediator() { return m_mediator; }
    QString displayName() const override;
    void exchangeSettings(bool write) override;

    // Selector entry - 1 while a list is loaded, else -1.
    int encodingIndex() const;
    // The cmap subtable of the list shown, -1 for glyph ids and CIDs.
    int shownSubtable() const;
    bool hasList() const { return m_list != nullptr; }
    int entryCount() const { return m_count; }
    int codeSize() const { return m_codeSize; }
    int selectorSize() const { return m_varselSize; }
    bool isCmapList() const { return m_cmap; }
    const QZOVValidator *codeValidator() const { return m_codeValidator; }
    unsigned currentShowFlags() const;
    // Both the display's own re-read and the mediator's call by path.
    using OTFDisplay::watchFormat;

signals:
    void focusChanged(bool in);
    void gidChanged(int gid);
    void takeNode(QZOVffFile *file, const char *path);

public slots:
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
    void setCharInfo(int gid);
    void setCodeIndex(int n);
    void useCmapSubtable(int entry);
    void updateCode();
    void updateCharScrollShowflags();
    void copyViewOptions(QZOVffFontWidget *grid);
    void print();
    void setFocus();
    void watchFormat(const char *path);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void freeList();
    void refillSelector(const QString &text);
    void setupCodeValidator();
    void setupSelectorField();
    void updateRanges();
    void bindGlyphEditors();
    // A field's number, valid only when it parses and lies in range.
    uint32_t readCode(bool *valid) const;
    uint32_t readSelector(bool *valid) const;
    void writeField(QLineEdit *edit, const QZOVValidator *validator, int64_t value);
    void blockControls(bool on);
    // The glyph title with a note after it, kept for when the file is renamed.
    void showGlyphTitle(const QString &note = QString());

    QZOVCharSettingsMediator m_mediator;
    QPointer<QZOVffOTF> m_file;
    uint m_fontIndex = 0;
    bool m_trueType = false;
    bool m_cid = false;
    CmapMapping *m_list = nullptr;
    int m_count = 0;
    int m_codeSize = 4;
    int m_varselSize = 0;
    int m_gidSize = 2;
    bool m_cmap = true;
    QZOVValidator *m_codeValidator = nullptr;
    QZOVValidator *m_varselValidator = nullptr;
    QMetaObject::Connection m_watch;
    QString m_titleNote;
};
