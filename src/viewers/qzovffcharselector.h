#pragma once
// Ties a font selection, a glyph cell, a glyph slider, a glyph id edit and
// a character code edit inside some form into one shown glyph: choosing a
// font, moving the slider, typing a glyph id or typing a code all end in
// gidSelChanged. The widgets belong to the form; any of them may be null.
// The file class is complete wherever its pointer travels in a signal, so
// every source registers the same metatype for it.
#include "qzovfffile.h"
#include "qzovoutlineselection.h"
#include "uclist.h"
#include "zovgid.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QAbstractSlider;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class QZOVffCharWidget;
class QZOVffFont;
class QZOVffFontSelector;
class QZOVValidator;

class QZOVffCharSelector : public QObject
{
    Q_OBJECT
public:
    enum Flags { KeepUnencoded = 0x1, AcceptMissingGids = 0x2, ContourSelection = 0x4 };

    QZOVffCharSelector(QObject *parent, QComboBox *fileCombo, QComboBox *indexCombo, QAbstractButton *openButton,
                       QZOVffCharWidget *glyphWidget, QAbstractSlider *slider, QLineEdit *gidEdit,
                       QLineEdit *codeEdit, QLabel *keyLabel, QWidget *codeCaption);

    QZOVffFile *fileNode() const;
    QZOVffFont *font() const;
    int fontIndex() const;
    ZOVGid gid() const;
    QZOVOutlineSelection contours() const;
    QZOVffFontSelector *fontSelector() const { return m_fontSelector; }
    const ZOVCodeGidList &codeList() const { return m_codeList; }
    bool isValid() const { return m_valid; }
    int flags() const { return m_flags; }

    void setWidgetsEnabled(bool on);
    bool setFlags(int flags);
    bool setFlag(bool on, int bits);

signals:
    void fontSelChanged(QZOVffFile *file, uint fontIndex);
    void gidSelChanged(const ZOVGid &gid);
    void contourSelChanged(const QZOVOutlineSelection &selection);
    void validityChanged(bool valid);

public slots:
    void setFontSel(QZOVffFile *file, uint fontIndex);
    void setCharIndex(int position);
    void setGid(uint gid);
    void setGidFromCodeEdit();
    void setGidFromGidEdit();
    void setContours(const QZOVOutlineSelection &selection);
    void updateCharWidgets();
    void updateCodeGidList();
    void updateGidValidator();
    void watchFormat();
    void watchFontSelection();
    void updateValidity();

private:
    // Each reports whether it changed what it shows.
    bool showInGlyphWidget(int64_t gid);
    bool showInEdits(int64_t gid);
    bool setEditText(QLineEdit *edit, const QString &text);
    int64_t gidOfPosition(int position) const;

    QZOVffFontSelector *m_fontSelector = nullptr;
    QPointer<QZOVffCharWidget> m_glyphWidget;
    QPointer<QAbstractSlider> m_slider;
    QPointer<QLineEdit> m_gidEdit;
    QPointer<QLineEdit> m_codeEdit;
    QPointer<QLabel> m_keyLabel;
    QPointer<QWidget> m_codeCaption;
    QZOVValidator *m_gidValidator = nullptr;
    QZOVValidator *m_codeValidator = nullptr;
    ZOVCodeGidList m_codeList;
    int m_flags = 0;
    // Nothing typed yet.
    bool m_valid = true;
};
