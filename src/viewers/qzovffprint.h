#pragma once
// Printed sheets: one glyph with its name, codes, box and metrics, or the
// glyph grid of a font over as many pages as it needs. Both go through the
// print dialog; tests put a runner in its place that needs no person.
#include "zovselection.h"

#include <QAbstractPrintDialog>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;
class QWidget;
class QZOVffFontLayout;
class QZOVffNode;

struct QZOVffPrintLayout {
    QRect header;
    QRect footer;
    QRect metricsBox;
    QRect boundingBox;
    QRect nameBox;
    QRect glyphArea;

    // glyphId -1 lays out a font sheet.
    void compute(QPainter *painter, QZOVffNode *fileNode, int fontIndex, int glyphId, bool selectionLine);
};

// Sets up the printer as the user chooses and answers whether the dialog
// was accepted. An empty runner brings the print dialog back; returns the
// previous runner.
using QZOVPrintDialogRunner =
    std::function<bool(QPrinter *printer, QWidget *parent, QAbstractPrintDialog::PrintDialogOptions options)>;
QZOVPrintDialogRunner setPrintDialogRunner(QZOVPrintDialogRunner runner);
// The print dialog, or the runner set in its place; true when accepted.
bool runPrintDialog(QPrinter *printer, QWidget *parent, QAbstractPrintDialog::PrintDialogOptions options);

void printGlyph(QWidget *parent, QZOVffNode *fileNode, int fontIndex, int glyphId, int encodingIndex, int code,
                int varsel, int codeSize, int varselSize, bool hex, int pixelSize, int showFlags, int zoomIndex);
void printFontSelection(QWidget *parent, QZOVffNode *fileNode, int fontIndex, int encodingIndex,
                        const QString &codeRanges, const QString &varselRanges, int showFlags, int columns,
                        int zoomIndex);
void printFontOfNode(QWidget *parent, QZOVffNode *fileNode, int fontIndex, int encodingIndex,
                     const ZOVIndexSelection &codes, const ZOVIndexSelection &varsels, int showFlags, int columns,
                     int zoomIndex, const QString &selectionText);
void printFontLayout(QWidget *parent, QZOVffFontLayout &layout);

// The page count of a font sheet whose grid has the given scroll maximum
// and page step, and the first grid row of page p (from 1).
int fontSheetRowsPerPage(int pageStep);
int fontSheetPageCount(int maximum, int pageStep);
