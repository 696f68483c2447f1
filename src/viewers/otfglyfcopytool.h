#pragma once
// The Glyph Copy Tool: one glyph of an open font copied into an open font,
// appended or superseding a glyph, optionally with its instructions and a
// new Unicode, and the target saved afterwards. Source and target are each
// chosen by file, font of a collection, glyph index or Unicode. The copy
// itself lives above this floor; the application registers it.
#include "otfglyfcopytoolform.h"
#include "qzovffdisplay.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffotfmainnode.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QZOVValidator;
class QZOVffXNode;

class OTFGlyfCopyTool : public OTFDisplay, public Ui::OTFGlyfCopyTool
{
    Q_OBJECT
public:
    // The copy of one glyph: empty on success, else why it failed. Target
    // glyph -1 appends, code 0 maps nothing.
    using Copier = std::function<QString(const QZOVffXNode &source, int sourceFont, const QZOVffXNode &target,
                                         int targetFont, int sourceGlyph, int targetGlyph, uint32_t code,
                                         bool copyInstructions, bool topLevel)>;
    // Each returns the previous one; an empty box function brings the
    // message boxes back.
    static Copier setCopier(Copier copier);
    static QZOVffQuestion setMessageBox(QZOVffQuestion box);

    explicit OTFGlyfCopyTool(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFGlyfCopyTool() override;

    void exchangeSettings(bool write) override;
    QString displayName() const override;

    QZOVffOTFMainNode *sourceFontNode() const { return m_sourceFont.data(); }
    QZOVffOTFMainNode *targetFontNode() const { return m_targetFont.data(); }
    const QZOVValidator *unicodeValidator() const { return m_unicodeValidator; }

public slots:
    void apply();
    void fitTargetToSourceFont(bool on);
    void selectSourceGID();
    void selectSourceUnicode();
    void selectTargetGID();
    void selectTargetUnicode();
    void updateFontCombos();
    void updateSourceTTCCombo(int index);
    void updateTargetTTCCombo(int index);
    void updateSourceScroll(int fontIndex);
    void updateTargetScroll(int fontIndex);
    void updateSourceCharWidget(int value);
    void updateTargetCharWidget(int value);
    void updateSupersedeMode(bool on);
    void watchSourceFormat(const char *path);
    void watchTargetFormat(const char *path);
    void enableDisableCopyButton();

private:
    void selectSourceGlyph(int gid, bool showUnicode);
    void selectTargetGlyph(int gid, bool showUnicode);
    void showGlyph(QZOVffCharWidget *cell, QScrollBar *scroll, QLineEdit *gidEdit, int gid);
    void showUnicode(QLineEdit *edit, QZOVffOTFMainNode *font, int gid);
    void switchUnicodeType(QZOVffOTFMainNode *font);
    uint32_t parsedCode(const QLineEdit *edit) const;
    int parsedIndex(const QLineEdit *edit) const;
    // Binds one side to a font of its file; returns the glyph count.
    int bindSide(QComboBox *fileCombo, QZOVffCharWidget *cell, QScrollBar *scroll, int fontIndex,
                 QPointer<QZOVffOTFMainNode> &font);
    void watchFile(QZOVffFile *file, bool source);
    QMessageBox::StandardButton ask(const QString &text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton);

    QZOVValidator *m_unicodeValidator = nullptr;
    QZOVValidator *m_gidValidator = nullptr;
    QPointer<QZOVffOTFMainNode> m_sourceFont;
    QPointer<QZOVffOTFMainNode> m_targetFont;
};
