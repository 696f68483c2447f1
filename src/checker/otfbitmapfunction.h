#pragma once
// The editor function of the second bitmap window: it shows and edits the
// embedded bitmap of one glyph in one strike, driven by the window's
// controls, which it borrows; it makes strikes, imports pictures and renders
// dropped glyphs into the strike.
#include "qzovffcharacterfunction.h"
#include "qzovffxnode.h"
#include "zovgid.h"

#include <QMessageBox>
#include <QString>
#include <QVector>

#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QImage;
class QLineEdit;
class QScrollBar;
class QSpinBox;
class QWidget;
class QZOVffFile;
class QZOVffFont;

class OTFBitmapFunction : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    // The function's activities: mouse press, drag enter and drop.
    static constexpr int BitmapActivities = MousePressActivity | DragEnterActivity | DropActivity;

    OTFBitmapFunction(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *editor, QObject *parent = nullptr);
    ~OTFBitmapFunction() override;

    // The widgets are borrowed and any of them may be null; those given are
    // connected to the function's slots.
    void setWidgets(QWidget *ttcGroup, QComboBox *ttcCombo, QComboBox *tableCombo, QComboBox *strikeCombo,
                    QScrollBar *strikeScroll, QSpinBox *gidSpin, QSpinBox *zoomSpin, QCheckBox *outlineCheck,
                    QLineEdit *width, QLineEdit *height, QLineEdit *horiBearingX, QLineEdit *horiBearingY,
                    QLineEdit *horiAdvance, QLineEdit *vertBearingX, QLineEdit *vertBearingY,
                    QLineEdit *vertAdvance);

    QWidget *ttcGroup() const { return m_ttcGroup; }
    QComboBox *ttcCombo() const { return m_ttcCombo; }
    QComboBox *tableCombo() const { return m_tableCombo; }
    QComboBox *strikeCombo() const { return m_strikeCombo; }
    QScrollBar *strikeScroll() const { return m_strikeScroll; }
    QSpinBox *gidSpin() const { return m_gidSpin; }
    QSpinBox *zoomSpin() const { return m_zoomSpin; }
    QCheckBox *outlineCheck() const { return m_outlineCheck; }
    // In the order width, height, horiBearingX, horiBearingY, horiAdvance,
    // vertBearingX, vertBearingY, vertAdvance.
    QLineEdit *metricField(int index) const { return index >= 0 && index < 8 ? m_metrics[index] : nullptr; }
    const QImage *droppedImage() const { return m_droppedImage; }
    // Takes the image over; the one held before goes.
    void setDroppedImage(QImage *image);
    bool autofill() const { return m_autofill; }
    void setAutofill(bool on) { m_autofill = on; }
    const QZOVffXNode &sizeTable() const { return m_sizeTable; }
    const QZOVffXNode &strike() const { return m_strike; }
    const QVector<ZOVGid> &droppedGlyphs() const { return m_droppedGlyphs; }

    // 1 either pair, 3 'EBLC'/'EBDT', 5 'bloc'/'bdat', 0 none, from the
    // table-pair choice.
    int bitmapTableKind() const;
    // The "GID" of the entry at the scroll position, -1 when unreadable.
    int currentStrikeGid() const;
    // The stepping search from the scroll position; -1 when it fails (or,
    // exact, when the entry reached holds another glyph).
    int findStrikePosition(int gid, bool exact) const;
    bool currentStrikePpem(int *ppemX, int *ppemY) const;
    // The bits per pixel of the chosen strike, 1 when it cannot be read.
    int currentStrikeBitDepth() const;
    int findStrikeSize(int ppemX, int ppemY) const;
    int defaultNewPpem() const;

    void updateViewAttributes(QWidget *view, bool remove) override;
    void exchangeSettings(bool write) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

    // The strike operations; each answers an error text, empty on success.
    bool askNewStrike(bool showCheckbox, int *ppem, bool *render);
    bool askTargetGlyph(QZOVffFont *font, int fontIndex, ZOVGid *gid);
    bool askReplaceBitmap(QZOVffFont *font, int fontIndex, const ZOVGid &gid, int hints);
    QString createStrike(QZOVffFont *font, int fontIndex, int ppemX, int ppemY,
                         const QVector<ZOVGid> *glyphs = nullptr);
    // The chosen strike's size; without a strike the user is offered a new
    // one first. False when there is still none.
    bool ensureStrike(QZOVffFont *font, int fontIndex, int *ppemX, int *ppemY);
    QString applyPicture(QZOVffFont *font, int fontIndex, int ppemX, int ppemY, const QImage &picture);
    QString renderStrikeGlyphs(QZOVffFont *font, int fontIndex, int ppemX, int ppemY, const QVector<ZOVGid> &glyphs);

    // What the user is asked goes through these, so that tests can answer.
    // The dialog runner shows a modal dialog and returns its result; the
    // question is the warning and replace box; the modifiers are those held
    // now; the picture path is asked for by "Import BMP". Each setter
    // returns the previous one; an empty function brings the default back.
    using DialogRunner = std::function<int(QDialog *)>;
    using Question = std::function<QMessageBox::StandardButton(
        QWidget *parent, const QString &title, const QString &text, QMessageBox::StandardButtons buttons)>;
    using ModifierSource = std::function<Qt::KeyboardModifiers()>;
    using PicturePathAsker = std::function<QString(QWidget *parent)>;
    static DialogRunner setDialogRunner(DialogRunner runner);
    static Question setQuestion(Question question);
    static ModifierSource setModifierSource(ModifierSource source);
    static PicturePathAsker setPicturePathAsker(PicturePathAsker asker);

public slots:
    void setFontinfo(QZOVffFile *file, uint fontIndex);
    void setFontindex(int index);
    void setCharInfo(uint gid);
    void setNextGid(int gid);
    void fitToEbdtBdatIndex();
    void fitToZoomIndex();
    void fitToSizeIndex();
    void fitToStrikeIndex();
    void updateShowflags();
    void watchFormat();
    void newStrike();
    void importBmpFile();

private:
    void init();
    QZOVffNode *fontFileNode() const;
    int characterFontIndex() const;
    // The steps of the refresh chain, run from a step to the last.
    void runChain(int first, int last = 11);
    void updateFontChoice();
    void updateTableChoice();
    void updateSizeTableReference();
    void updateSizeChoice();
    void updatePixelGrid();
    void updateStrikeReference();
    void updateStrikeScroll();
    void updateGlyphRange();
    void updateGlyph();
    void updateGlyphSpin();
    void updateMetricsEditors();
    QByteArray entryPath(int position) const;
    void setBitmapKindAttribute();
    void clearFileAttributes();
    QWidget *dialogParent() const;
    // Moves the scroll bar to the entry of the glyph; false when it did not
    // move (no entry, or already there).
    bool moveToGlyph(int gid);
    void postError(const QString &reason);

    QWidget *m_ttcGroup;
    QComboBox *m_ttcCombo;
    QComboBox *m_tableCombo;
    QComboBox *m_strikeCombo;
    QScrollBar *m_strikeScroll;
    QSpinBox *m_gidSpin;
    QSpinBox *m_zoomSpin;
    QCheckBox *m_outlineCheck;
    QLineEdit *m_metrics[8];
    QImage *m_droppedImage;
    bool m_autofill;
    QZOVffXNode m_sizeTable;
    QZOVffXNode m_strike;
    QVector<ZOVGid> m_droppedGlyphs;
};

// Keyboard modifiers through the function's source.
Qt::KeyboardModifiers bitmapFunctionModifiers();
