#pragma once
// The checker page "Language": which scripts and languages the font's
// mapped characters cover, beside the font's glyphs and what is missing.
#include "qzovffdisplay.h"
#include "ui_otfcheckerlanguage.h"

class QZOVffOTF;
class QZOVUnicodeLanguageModel;

class OTFCheckerLanguage : public OTFDisplay, public Ui::OTFCheckerLanguage
{
    Q_OBJECT
public:
    explicit OTFCheckerLanguage(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFCheckerLanguage() override;

    void exchangeSettings(bool write) override;

    QZOVUnicodeLanguageModel *model() const { return m_model; }
    // The HTML of the status printout.
    QString languagesHtml() const;

public slots:
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
    void checkLanguages();
    void uncheckLanguages();
    void watchFormat() override;
    void printLanguages();
    void printGlyphMapping();
    void printMissingGlyphs();
    void updateSelectionInfo();
    void updateSupportLevelsShown();

private:
    void updateFontWidget();
    bool computeCoverage();

    QZOVUnicodeLanguageModel *m_model = nullptr;
    int m_fontIndex = 0;
};
