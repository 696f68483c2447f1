/*
 * Prints either one glyph with its data boxes or the glyph grid of a font over several pages. Both
 * paths ask for the printer first and begin a painter on it, then split the page into header,
 * glyph area and footer and draw into those rectangles. The font path also computes its grid on
 * the printed glyph area and derives the page count from the resulting scroll range. Line heights
 * and text share one font, so the boxes fit what is written in them. A cancelled dialog, a missing
 * printer or a failed page change is reported as a message.
 */
#include "qzovffprint.h"

#include "qzovffcharacter.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovfffontwidget.h"
#include "qzovmessage.h"
#include "qzovviewerservices.h"
#include "sfntcmap.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyleOption>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// The functions here are free, so no class supplies a translation context; the fixed context name
// must match the one in the translation files.
QString tr(const char *text)
{
    return QCoreApplication::translate("QZOVffPrint", text);
}

// A function-local static, built on first use and handed out by reference so that it can be
// replaced. It starts as an empty function, which tests false and so leads to the real dialog.
QZOVPrintDialogRunner &dialogRunner()
{
    static QZOVPrintDialogRunner runner;
    return runner;
}

// A runner that is set replaces the dialog completely and gets the options as an argument, since
// no dialog object exists to carry them.
bool runDialog(QPrinter *printer, QWidget *parent, QAbstractPrintDialog::PrintDialogOptions options)
{
    if (const QZOVPrintDialogRunner &r = dialogRunner())
        return r(printer, parent, options);
    QPrintDialog dialog(printer, parent);
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

// The size is in points and so follows the resolution of the device. Measuring and drawing both
// take the font from here; a second font would make the boxes too small or too large for their
// lines.
QFont sheetFont()
{
    QFont font;
    font.setPointSize(9);
    return font;
}

// The dialog, then the painter on its printer; a cancel, or an accepted
// dialog without a printer, says so and is no silent success.
bool beginSheet(QPrinter *printer, QPainter *painter, QWidget *parent,
                QAbstractPrintDialog::PrintDialogOptions options)
{
    if (!runDialog(printer, parent, options)) {
        postMessage(tr("[NOTE] Print font canceled by user."));
        return false;
    }
    // Validity is tested first, so the painter is not begun on a printer that cannot print.
    if (!printer->isValid() || !painter->begin(printer)) {
        postMessage(tr("[ERROR] No printer selected."));
        return false;
    }
    // This has to follow begin(), which resets the painter's font and other state.
    painter->setFont(sheetFont());
    return true;
}

// Measured for the painter's device and not the screen: 9 points are 12 pixels at 96 dpi but 75 at
// 600 dpi, so screen metrics would squeeze the boxes.
int lineHeight(QPainter *painter)
{
    return QFontMetrics(sheetFont(), painter->device()).lineSpacing();
}

// The index counts from 0 but is shown from 1, so index 0 gives "#1" after the path. A null node,
// or one that is no file, is labelled as unknown.
QString fileLabel(QZOVffNode *node, int fontIndex)
{
    auto *file = qobject_cast<QZOVffFile *>(node);
    if (!file)
        return tr("unknown");
    QString label = file->filePath();
    QZOVffFont *f = QZOVff::toFont(node);
    if (f && f->fontCount() > 0)
        label += QStringLiteral("#%1").arg(fontIndex + 1);
    return label;
}

QString keyName(QZOVffNode *node, int fontIndex, int encodingIndex)
{
    QZOVffFont *f = QZOVff::toFont(node);
    return f ? f->keyName(fontIndex, encodingIndex) : tr("Unknown Glyph Identifier");
}

// Size is in bytes and sets the least number of hex digits: 0x41 gives "0x41" at size 1 and
// "0x0041" at size 2. Larger values are not cut, so 0x1f600 at size 2 gives "0x1f600". Decimal
// output goes through int.
QString codeText(uint32_t value, int size, bool hex)
{
    if (!hex)
        return QString::number(int(value));
    const char *format = size <= 1 ? "0x%02x" : size == 2 ? "0x%04x" : size == 3 ? "0x%06x" : "0x%08x";
    return QString::asprintf(format, value);
}

// Left and right texts share one rectangle. The left one takes two lines, or three with a
// selection, against the three or four lines reserved by the page layout, so one line stays spare.
void drawHeader(QPainter *painter, const QRect &header, const QString &file, const QString &key,
                const QString &selection, int page, int pages)
{
    painter->save();
    painter->setFont(sheetFont());
    painter->drawRect(header);
    QString left = tr("Font File: %1\nEncoding: %2").arg(file, key);
    if (!selection.isEmpty())
        left += tr("\nSelection: %1").arg(selection);
    painter->drawText(header, Qt::AlignLeft | Qt::AlignTop, left);
    painter->drawText(header, Qt::AlignRight | Qt::AlignTop,
                      tr("%1\npage %2 of %3")
                          .arg(QDateTime::currentDateTime().toString(Qt::TextDate))
                          .arg(page)
                          .arg(pages));
    painter->restore();
}

void drawFooter(QPainter *painter, const QRect &footer, int page, int pages)
{
    painter->save();
    painter->setFont(sheetFont());
    painter->drawRect(footer);
    painter->drawText(footer, Qt::AlignLeft | Qt::AlignBottom, QZOVViewerServices::currentApplicationName());
    painter->drawText(footer, Qt::AlignRight | Qt::AlignBottom, tr("page %1 of %2").arg(page).arg(pages));
    painter->restore();
}

// Labels and values are two separate texts aligned to the bottom, so a value stands beside its
// label only if both have the same number of lines.
void drawBox(QPainter *painter, const QRect &box, const QString &labels, const QString &values)
{
    painter->drawRect(box);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignBottom, labels);
    painter->drawText(box, Qt::AlignRight | Qt::AlignBottom, values);
}

// The description of a font sheet's code and variation selector selection.
QString selectionDescription(QZOVffFontLayout &layout)
{
    if (!layout.selectionText().isEmpty())
        return layout.selectionText();
    const ZOVCodeGidList &list = layout.encoding();
    const bool hex = list.hasCharCodes();
    const bool hasEncoding = layout.hasEncoding();
    // With hex codes the width is the code size of the encoding, or 4 bytes without an encoding;
    // other codes pass -1.
    const int codeWidth = hex && hasEncoding ? int(list.codeSize()) : (hex ? 4 : -1);
    QString text = QString::fromLatin1(layout.codeSelection().text(codeWidth));
    // The two parts are joined by a slash, with a dash for an empty one: codes alone give "0x41 /
    // -", selectors alone " - / 0xfe00". If both are empty the text stays empty, and the sheet
    // then gets no selection line.
    if (hasEncoding && list.varSize() > 0) {
        const QString vs =
            QString::fromLatin1(layout.varselSelection().text(hex ? int(list.varSize()) : -1));
        if (!vs.isEmpty())
            text += (text.isEmpty() ? QStringLiteral(" -") : QString()) + QStringLiteral(" / ") + vs;
        else if (!text.isEmpty())
            text += QStringLiteral(" / -");
    }
    return text;
}

} // namespace

bool runPrintDialog(QPrinter *printer, QWidget *parent, QAbstractPrintDialog::PrintDialogOptions options)
{
    return runDialog(printer, parent, options);
}

// The old runner is moved out before the new one is stored, so a caller can put it back
// afterwards.
QZOVPrintDialogRunner setPrintDialogRunner(QZOVPrintDialogRunner runner)
{
    QZOVPrintDialogRunner previous = std::move(dialogRunner());
    dialogRunner() = std::move(runner);
    return previous;
}

// Starts from empty rectangles, which is what a null painter leaves. With W 1000, H 1400, a line
// height of 20, five encodings and no selection, the header covers rows 0 to 59, the glyph area 60
// to 1216, the boxes 1219 to 1338 and the footer starts at 1340.
void QZOVffPrintLayout::compute(QPainter *painter, QZOVffNode *fileNode, int fontIndex, int glyphId,
                                bool selectionLine)
{
    *this = QZOVffPrintLayout();
    if (!painter)
        return;
    const QRect window = painter->window();
    const int W = window.width(), H = window.height();
    const int L = lineHeight(painter);
    header = QRect(window.left(), window.top(), W, (selectionLine ? 4 : 3) * L);
    footer = QRect(window.left(), window.top() + H - 3 * L, W, 3 * L);
    int area = 0;
    if (glyphId == -1) {
        area = H - header.height() - footer.height() - 2;
    } else {
        QZOVffFont *f = QZOVff::toFont(fileNode);
        const int k = f ? f->encodingCount(fontIndex) : 0;
        // The name takes one line and each encoding another, so five encodings need six. Four is
        // the minimum because the bounding box lists four values and the metrics box up to four.
        const int lines = k > 3 ? k + 1 : 4;
        const int B = lines * L;
        const int T = footer.top() - B - 1;
        metricsBox = QRect(window.left() + W - W * 16 / 100, T, W * 16 / 100, B);
        boundingBox = QRect(window.left() + W * 48 / 100 + W * 10 / 100, T, W * 16 / 100, B);
        nameBox = QRect(window.left(), T, W * 48 / 100, B);
        area = H - header.height() - footer.height() - B - 3;
    }
    // A page too low for header, footer and boxes yields a height of zero instead of a negative
    // one.
    glyphArea = QRect(window.left(), header.bottom() + 1, W, std::max(area, 0));
}

// A step above one is taken as one row short of a full page: step 9 means 10 rows. Steps of 1 or
// less are returned unchanged.
int fontSheetRowsPerPage(int pageStep)
{
    return pageStep > 1 ? pageStep + 1 : pageStep;
}

// The grid has maximum + R rows, divided by R and rounded up. Maximum 25 with step 9 gives R = 10,
// so 35 rows and (20 + 25 - 1) / 10 = 4 pages. The sum is formed in 64 bits so that it cannot
// overflow, and R of 0 or less answers 1 before the division.
int fontSheetPageCount(int maximum, int pageStep)
{
    const int R = fontSheetRowsPerPage(pageStep);
    if (R <= 0)
        return 1;
    return std::max(1, int((2LL * R + maximum - 1) / R));
}

void printGlyph(QWidget *parent, QZOVffNode *fileNode, int fontIndex, int glyphId, int encodingIndex, int code,
                int varsel, int codeSize, int varselSize, bool hex, int pixelSize, int showFlags, int zoomIndex)
{
    QPrinter printer(QPrinter::HighResolution);
    // Declared after the printer and so destroyed before it, as a painter must not outlive its
    // device.
    QPainter painter;
    if (!beginSheet(&printer, &painter, parent, QAbstractPrintDialog::PrintToFile))
        return;
    QZOVffPrintLayout layout;
    layout.compute(&painter, fileNode, fontIndex, glyphId, false);
    drawHeader(&painter, layout.header, fileLabel(fileNode, fontIndex), keyName(fileNode, fontIndex, encodingIndex),
               QString(), 1, 1);
    drawFooter(&painter, layout.footer, 1, 1);

    QZOVffFont *f = QZOVff::toFont(fileNode);
    double lsb = 0, rsb = 0, tsb = 0, bsb = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // Metrics are asked for by character index, not by glyph id, hence the conversion. If it gives
    // a negative index, the three data boxes are left out but the glyph area is still drawn.
    const int charIndex = f && glyphId >= 0 ? f->charIndexOfGid(uint32_t(glyphId), fontIndex) : -1;
    if (f && charIndex >= 0
        && f->glyphMetrics(fontIndex, charIndex, &lsb, &rsb, &tsb, &bsb, &xMin, &yMin, &xMax, &yMax)) {
        painter.setFont(sheetFont());
        QString labels = tr("Name:");
        QString values = f->glyphNameOfGid(uint32_t(glyphId), fontIndex);
        const int encodings = f->encodingCount(fontIndex);
        for (int i = 0; i < encodings; ++i) {
            int count = 0, size = 4, vsSize = 0, kind = 2;
            bool isCmap = false;
            CmapMapping *entries = nullptr;
            if (!f->encodingInfo(fontIndex, i, &count, &entries, &size, &vsSize, &kind, &isCmap)) {
                // The entries belong to the caller and are released on this path too; free()
                // accepts the null pointer they start as.
                std::free(entries);
                continue;
            }
            labels += QStringLiteral("\n") + f->keyName(fontIndex, i) + QStringLiteral(":");
            // The line break is added even if the glyph has no code in this encoding; otherwise
            // later codes would slide up beside the wrong label.
            values += QStringLiteral("\n");
            const int n = entries && count > 0 ? ttcmapUvsFindGidFrom(uint32_t(glyphId), uint32_t(count), entries, 0)
                                               : -1;
            if (n >= 0 && n < count) {
                values += codeText(entries[n].code, size, isCmap);
                if (vsSize > 0)
                    values += QStringLiteral(" : ") + codeText(entries[n].selector, vsSize, isCmap);
            }
            std::free(entries);
        }
        drawBox(&painter, layout.nameBox, labels, values);
        drawBox(&painter, layout.boundingBox, tr("xMin:\nyMin:\nxMax:\nyMax:"),
                QStringLiteral("%1\n%2\n%3\n%4")
                    .arg(qRound(xMin))
                    .arg(qRound(yMin))
                    .arg(qRound(xMax))
                    .arg(qRound(yMax)));
        QString metricLabels = tr("LSB:\nADW:");
        // The advance is the sum of left bearing, box width and right bearing, rounded once at the
        // end: 50 + (550 - 50) + 30 = 580.
        QString metricValues = QStringLiteral("%1\n%2").arg(qRound(lsb)).arg(qRound(lsb + xMax - xMin + rsb));
        if (f->fontFlags(fontIndex) & QZOVffFont::FlagVerticalMetrics) {
            metricLabels += tr("\nTSB:\nADH:");
            metricValues += QStringLiteral("\n%1\n%2").arg(qRound(tsb)).arg(qRound(tsb + yMax - yMin + bsb));
        }
        drawBox(&painter, layout.metricsBox, metricLabels, metricValues);
    }

    painter.drawRect(layout.glyphArea);
    QZOVffCharacter glyph;
    if (pixelSize > 0)
        glyph.setPixelSize(pixelSize, pixelSize);
    glyph.setFontInfo(fileNode, fontIndex);
    glyph.setCharInfo(glyphId >= 0 ? unsigned(glyphId) : QZOVffCharacter::NoGlyph);
    glyph.setGlyphName(QString(""));
    // A code of -1 means that the glyph has none to show.
    if (code != -1)
        glyph.setGlyphCode(unsigned(code), unsigned(varsel), codeSize, varselSize, hex);
    glyph.setShowFlags(showFlags);
    glyph.insetRect(QRectF(layout.glyphArea), zoomIndex);
    glyph.metricsChanged();
    glyph.draw(&painter, QStyleOption().palette);
    painter.end();
}

// Passes no selection text, so the header line is built from the parsed ranges.
void printFontSelection(QWidget *parent, QZOVffNode *fileNode, int fontIndex, int encodingIndex,
                        const QString &codeRanges, const QString &varselRanges, int showFlags, int columns,
                        int zoomIndex)
{
    ZOVIndexSelection codes, varsels;
    codes.setText(codeRanges.toLatin1().constData());
    varsels.setText(varselRanges.toLatin1().constData());
    printFontOfNode(parent, fileNode, fontIndex, encodingIndex, codes, varsels, showFlags, columns, zoomIndex,
                    QString());
}

void printFontOfNode(QWidget *parent, QZOVffNode *fileNode, int fontIndex, int encodingIndex,
                     const ZOVIndexSelection &codes, const ZOVIndexSelection &varsels, int showFlags, int columns,
                     int zoomIndex, const QString &selectionText)
{
    // Checked before the dialog opens, so nobody picks a printer for nothing.
    if (!fileNode) {
        postMessage(tr("[ERROR] Don't know which font to print."));
        return;
    }
    QZOVffFontLayout layout;
    layout.setFontInfo(fileNode, fontIndex);
    layout.setFontEncoding(encodingIndex);
    layout.setCodeVarselSelection(codes, varsels);
    layout.setLayout(columns, zoomIndex, unsigned(showFlags), selectionText);
    printFontLayout(parent, layout);
}

void printFontLayout(QWidget *parent, QZOVffFontLayout &layout)
{
    QPrinter printer(QPrinter::HighResolution);
    QPainter painter;
    if (!beginSheet(&printer, &painter, parent,
                    QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange))
        return;
    const QString file = fileLabel(layout.fileNode(), layout.fontIndex());
    const QString key = keyName(layout.fileNode(), layout.fontIndex(), layout.fontEncoding());
    const QString selection = selectionDescription(layout);
    QZOVffPrintLayout page;
    // The selection text must be known by now, as it decides between a header of three and one of
    // four lines and so the height left for the grid.
    page.compute(&painter, layout.fileNode(), layout.fontIndex(), -1, !selection.isEmpty());
    layout.computeGrid(page.glyphArea, QZOVffFontLayout::MinimumCellWidth);
    int maximum = 0, step = 1;
    layout.scrollRange(&maximum, &step);
    const int rows = fontSheetRowsPerPage(step);
    const int pages = fontSheetPageCount(maximum, step);
    // The range chosen in the dialog limits the pages printed.
    int first = 1, last = pages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(printer.fromPage(), 1);
        // An end of 0 means up to the last page, and an end past it is cut: from 3 to 99 on a
        // sheet of 4 pages prints 3 and 4.
        last = std::min(printer.toPage() > 0 ? printer.toPage() : pages, pages);
    }
    QStyleOption option;
    for (int p = first; p <= last; ++p) {
        drawHeader(&painter, page.header, file, key, selection, p, pages);
        drawFooter(&painter, page.footer, p, pages);
        painter.drawRect(page.glyphArea);
        // The clip keeps cells inside the frame and is undone by restore(); without that the next
        // page's header and footer would be clipped away.
        painter.save();
        painter.setClipRect(page.glyphArea);
        // Rows are counted from the start of the sheet, not from the first printed page: page 3 at
        // 10 rows a page starts at row 20.
        layout.paintCells(&painter, option, (p - 1) * rows);
        painter.restore();
        // A new page is requested only between pages, so no blank one follows the last. On failure
        // the loop stops and the pages already drawn are still finished.
        if (p < last && !printer.newPage()) {
            postMessage(tr("[ERROR] Failed to start new page #%1.").arg(p + 1));
            break;
        }
    }
    painter.end();
}
