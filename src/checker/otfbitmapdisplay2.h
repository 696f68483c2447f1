#pragma once
// The second bitmap window: the embedded bitmap of one glyph in an editor
// view, where the bitmap function edits it, with the first window's controls
// and the buttons that import a picture and make a new strike.
#include "qzovffdisplay.h"
#include "ui_otfbitmapdisplay2.h"

class OTFBitmapFunction;
class QZOVffCharacterScene;
class QZOVffOTF;

class OTFBitmapDisplay2 : public OTFDisplay, public Ui::OTFBitmapDisplay2
{
    Q_OBJECT
public:
    explicit OTFBitmapDisplay2(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFBitmapDisplay2() override;

    QZOVffCharacterScene *characterScene() const { return m_scene; }
    OTFBitmapFunction *bitmapFunction() const { return m_function; }

    void exchangeSettings(bool write) override;

public slots:
    void setOTF(QZOVffOTF *file, uint fontIndex);

private:
    QZOVffCharacterScene *m_scene;
    OTFBitmapFunction *m_function;
};
