#pragma once
// One glyph painted in a framed widget: the cell of the glyph grid and the
// preview of the tools that pick a glyph. It follows its font file, fits
// the glyph into its rectangle with an inset (optionally enlarged so that
// the advance box fits) and can select contours by mouse.
// The file class is complete wherever its pointer travels in a signal, so
// every source registers the same metatype for it.
#include "qzovfffile.h"
#include "qzovffcharacter.h"
#include "qzovoutlineselection.h"

#include <QFrame>
#include <QString>

class QZOVOutline;

class QZOVffCharWidget : public QFrame, public QZOVffCharacter
{
    Q_OBJECT
public:
    explicit QZOVffCharWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setFontInfo(QZOVffNode *fileNode, int fontIndex) override;

    bool contoursEnabled() const { return m_contoursEnabled; }
    bool isAutozoomEnabled() const { return m_autozoom; }
    int zoomIndex() const { return m_zoomIndex; }
    // The glyph id shown, -1 for none.
    int glyphId() const { return gid() == NoGlyph ? -1 : int(gid()); }
    // The inset percentage that the last fit used.
    int effectiveInset() const { return m_inset; }
    // The glyph's node path in its font, empty without a font.
    QByteArray glyphNodePath() const;

signals:
    void gidChanged(int gid);
    void contoursChanged(const QZOVOutlineSelection &selection);
    void mousePressed(double x, double y);
    void mouseReleased(double x, double y);
    void mouseDoubleClicked(double x, double y);
    void mouseMoved(double x, double y);
    void selectNode(QZOVffFile *file, const char *path);
    void takeNode(QZOVffFile *file, const char *path);

public slots:
    void setFontInfo(QZOVffFile *file, uint fontIndex);
    void setFontInfo(QZOVffFile *file);
    void setCharInfo(uint gid) override;
    void setOutline(QZOVOutline *outline) override;
    void forgetFileNode();
    void setFontIndex(uint fontIndex);
    void setPixelSize(int width, int height);
    void setGlyphName(const QString &name);
    void setGlyphName();
    void setGlyphCode(uint code, uint varsel, int codeBytes, int varselBytes, bool hex);
    void setZoomIndex(int index);
    void setShowOutline(bool on);
    void selectCharWidget();
    void takeCharWidget();
    void setSelected(bool on);
    void updateDisplay();
    void watchFormat(const char *path);
    void setContoursEnabled(bool on);
    void setAutozoomEnabled(bool on) { m_autozoom = on; }
    void selectContours(const QZOVOutlineSelection &selection);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void reloadGlyph();
    void reloadFont();
    void fit();

    bool m_contoursEnabled = false;
    bool m_autozoom = false;
    int m_zoomIndex = 0;
    int m_inset = 0;
    // While the holder changes fonts its own glyph reset is no new glyph.
    bool m_inFontChange = false;
};
