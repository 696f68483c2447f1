#pragma once
// A file combo box, a combo box of the fonts inside the chosen file and an
// optional open button, bound into one selection (file node, font index)
// whose changes are announced once each.
// The file class is complete wherever its pointer travels in a signal, so
// every source registers the same metatype for it.
#include "qzovfffile.h"
#include "qzovff.h"
#include "qzovffxnode.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QComboBox;
class QZOVffFont;

class QZOVffFontSelector : public QObject, public QZOVff
{
    Q_OBJECT
public:
    QZOVffFontSelector(QObject *parent, QComboBox *fileCombo, QComboBox *indexCombo, QAbstractButton *openButton);

    QZOVffFile *fileNode() const;
    QZOVffFont *font() const;
    int fontIndex() const { return m_fontIndex; }
    void setEnabled(bool on);

    // The combo helpers: each entry of the file combo names its own file,
    // so entries keep naming it while others open and close.
    static void fillOpenFileCombo(QComboBox *combo);
    static QZOVffFile *fileNodeFromCombo(QComboBox *combo, int index = -1);
    static int selectFileNodeInCombo(QComboBox *combo, QZOVffFile *file);
    static void fillFontIndexCombo(QComboBox *combo, QZOVffFile *file, int fontIndex);

signals:
    void selectionChanged(QZOVffFile *file, uint fontIndex);
    void formatChanged();
    void attachmentChanged(const char *path);

public slots:
    void setSelection(QZOVffFile *file, uint fontIndex);
    void updateWidgets();
    void updateFontindexCombo();
    void updateSelection();

private:
    QPointer<QComboBox> m_fileCombo;
    QPointer<QComboBox> m_indexCombo;
    QPointer<QAbstractButton> m_openButton;
    QZOVffXNode m_fontReference;
    QPointer<QZOVffFile> m_fileNode;
    int m_fontIndex = -1;
    bool m_changed = false;
    // Tells a closed file from never having had one.
    bool m_hasFile = false;
};
