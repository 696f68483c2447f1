// The glyph editor's File import run on drawings as a user would: a copy of a font, each named
// glyph emptied, the drawing chosen under the given filter, the questions answered (the drawing's
// metrics, its box as it is), and the font saved. Every message the import posts is printed, one
// a line, after the file it belongs to. bench/svg_import_iou.py renders the saved glyphs.
//
//   kyv_drawing_import SOURCE-FONT SAVED-FONT [eps|svg] GID FILE [GID FILE ...]
#include "qzovcharimportdialog.h"
#include "qzovepsimportdialog.h"
#include "qzovffcharacterfunction.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharactermainwindow.h"
#include "qzovffexportfunctions.h"
#include "qzovffotf.h"
#include "qzovmessage.h"
#include "qzovoutline.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

struct Printer : QZOVMessageSink {
    void message(const QString &text, bool) override
    {
        // The font's own notes on what it read and wrote are not the import's.
        if (text.startsWith(QStringLiteral("[NOTE] Extern to intern")) || text.contains(QStringLiteral("has been changed at")))
            return;
        std::printf("  %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    }
    void setMessageLevel(int) override {}
    void reopenLogs() override {}
};

// Empties the glyph: the drawing is then all it shows.
class Eraser : public QZOVffCharacterFunction
{
public:
    using QZOVffCharacterFunction::QZOVffCharacterFunction;
    QZOVOutline *editOutline(QZOVOutline *o) override
    {
        QZOVOutline *copy = o->clone();
        if (const int n = copy->pointCount()) {
            copy->selection() = QZOVOutlineSelection(0, uint32_t(n - 1), QZOVOutlineSelection::Glyph);
            copy->removeSelected();
        }
        return copy;
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s SOURCE-FONT SAVED-FONT [eps|svg] GID FILE [GID FILE ...]\n", argv[0]);
        return 2;
    }
    Printer printer;
    setMessageSink(&printer);
    const QString saved = QString::fromLocal8Bit(argv[2]);
    QFile::remove(saved);
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), saved))
        return 1;
    QFile::setPermissions(saved, QFile::ReadOwner | QFile::WriteOwner);
    int at = 3;
    QString filter = QZOVffFuncImport::svgFilter();
    if (QByteArray(argv[at]) == "eps" || QByteArray(argv[at]) == "svg") {
        if (QByteArray(argv[at]) == "eps")
            filter = QZOVffFuncImport::epsFilter();
        ++at;
    }
    auto font = std::make_unique<QZOVffOTF>(saved);
    auto scene = std::make_unique<QZOVffCharacterScene>();
    QZOVffCharacterItem *item = scene->characterItem();
    item->beginUpdate();
    item->setFontInfo(font.get(), 0);
    item->finishUpdate();
    auto *eraser = new Eraser(item, scene.get());
    eraser->setUndoLabel(QStringLiteral("erase"));
    auto *import = new QZOVffFuncImport(item, scene.get());
    QString chosen;
    setImportFileDialog([&](QWidget *, const QString &, const QString &, const QString &, QString *selected) {
        *selected = filter;
        return chosen;
    });
    // Whichever question comes up is answered at once.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<EpsImportDialog *>(w))
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
        else if (auto *d = qobject_cast<QZOVCharImportDialog *>(w))
            d->ui()->m_button_box->button(QDialogButtonBox::Ok)->click();
    });
    answer.start();
    int failed = 0;
    for (; at + 1 < argc; at += 2) {
        const int gid = std::atoi(argv[at]);
        chosen = QString::fromLocal8Bit(argv[at + 1]);
        std::printf("%d %s\n", gid, argv[at + 1]);
        std::fflush(stdout);
        if (!eraser->loadCharacter(gid)) {
            std::printf("  (no glyph %d)\n", gid);
            ++failed;
            continue;
        }
        eraser->execute();
        import->importCharacter();
    }
    if (!eraser->storeFont()) {
        std::fprintf(stderr, "the save failed\n");
        ++failed;
    }
    answer.stop();
    setImportFileDialog({});
    scene.reset();
    font.reset();
    setMessageSink(nullptr);
    return failed ? 1 : 0;
}
