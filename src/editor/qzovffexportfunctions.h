#pragma once
// The glyph editor's File functions that act on the glyph as a whole: the
// import of a drawing into it, the export of its outline to an EPS or SVG
// file and the print action.
#include "qzovffcharacterfunction.h"

#include <QString>
#include <functional>

class QAction;

// The save dialog of the export; tests put an answer in its place. An empty
// one brings the platform's dialog back; returns the previous one.
using QZOVExportFileDialog = std::function<QString(QWidget *parent, const QString &caption, const QString &directory,
                                                   const QString &filter, QString *selectedFilter)>;
QZOVExportFileDialog setExportFileDialog(QZOVExportFileDialog dialog);
// The open dialog of the import, in the same way.
QZOVExportFileDialog setImportFileDialog(QZOVExportFileDialog dialog);

class QZOVffFuncImport : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    QZOVffFuncImport(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    QAction *action() const { return m_action; }
    void registerShortcuts() override;
    void installActions(QWidget *window, bool remove) override;

    static QString epsFilter();
    static QString svgFilter();

public slots:
    // Adds the contours of a drawing to the glyph as one undo step.
    void importCharacter();

private:
    QAction *m_action;
};

class QZOVffFuncExport : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    QZOVffFuncExport(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    QAction *action() const { return m_action; }
    void registerShortcuts() override;
    void installActions(QWidget *window, bool remove) override;

    static QString epsFilter();
    static QString editableSvgFilter();
    static QString svgFilter();

public slots:
    void exportCharacter();

private:
    QAction *m_action;
};

class QZOVffFuncPrint : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    QZOVffFuncPrint(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    QAction *action() const { return m_action; }
    void registerShortcuts() override;
    void installActions(QWidget *window, bool remove) override;

private:
    QAction *m_action;
};
