#pragma once
// The codes that map to one glyph, per cmap subtable of a font, with adding
// and removing: every change goes through the node model, so it is an
// ordinary, marked and announced edit of the font file.
#include "qzovff.h"
#include "qzovffotf.h"

#include <QByteArray>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QZOVValidator;
class QZOVffCmapCodeList;
class QZOVffList;
class QZOVffNode;

struct CmapMapping;

class OTFSubCodeWidget : public QWidget, public QZOVff
{
    Q_OBJECT
public:
    // The list's current item is the subtable the widget edits.
    explicit OTFSubCodeWidget(QZOVffList *list, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~OTFSubCodeWidget() override;

    int subtableNumber() const { return m_subtable; }
    int charIndex() const { return m_gid; }
    const QByteArray &mappingPath() const { return m_mappingPath; }
    bool hasSelectorPart() const { return m_varselValidator != nullptr; }
    QLabel *label() const { return m_label; }
    QComboBox *codeCombo() const { return m_codeCombo; }
    QComboBox *selectorCombo() const { return m_varselCombo; }
    QPushButton *removeButton() const { return m_button; }

    void setCharIndex(int gid);
    void refreshCodes();
    void updateLabel();

public slots:
    void watchFormat(const char *path);
    void addCode();
    void removeCode();
    void setCurrentCodeVarselComboIndex(int index);

private:
    void setupEditors();
    QZOVffCmapCodeList *mappingNode() const;
    const CmapMapping *codeRecords(uint32_t *count) const;
    bool readValues(uint32_t *code, uint32_t *selector) const;
    bool glyphFits(int gid) const;
    void selectRow(uint32_t code, uint32_t selector);

    int m_subtable = -1;
    int m_gid = -1;
    QPointer<QZOVffNode> m_file;
    QByteArray m_mappingPath;
    QLabel *m_label = nullptr;
    QComboBox *m_codeCombo = nullptr;
    QComboBox *m_varselCombo = nullptr;
    QPushButton *m_button = nullptr;
    QZOVValidator *m_codeValidator = nullptr;
    QZOVValidator *m_varselValidator = nullptr;
    QZOVValidator *m_gidValidator = nullptr;
};

class OTFCodeWidget : public QFrame, public QZOVff
{
    Q_OBJECT
public:
    explicit OTFCodeWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~OTFCodeWidget() override;

    void setOTF(QZOVffOTF *file, int fontIndex);
    void setFontIndex(int fontIndex);
    void setCharIndex(int gid);
    int charIndex() const { return m_gid; }
    QLabel *heading() const { return m_heading; }
    // The rows of the current build, in subtable order (rows waiting for
    // their deferred delete are left out).
    QList<OTFSubCodeWidget *> rows() const;

public slots:
    void watchFormat(const char *path);

private:
    void rebuild();

    QPointer<QZOVffOTF> m_file;
    int m_fontIndex = 0;
    int m_gid = 0;
    QLabel *m_heading = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<QPointer<OTFSubCodeWidget>> m_rows;
};
