#pragma once
// The tool panels' tests: an application object, a settings store, and a
// stand-in for the application's list of open files, which the glyph
// choosers of the panels list.
#include "appfixture.h"
#include "qzovviewerservices.h"

#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QTest>

#include <ft2build.h>
#include FT_FREETYPE_H

class QZOVffFile;
extern FT_Library freeTypeLibrary;

class ToolPanelFileNotifier : public QObject
{
    Q_OBJECT
signals:
    void fileNodesChanged();
};

class ToolPanelServices : public QZOVViewerServices
{
public:
    QList<QZOVffFile *> openFiles() override { return files; }
    QObject *fileListNotifier() override { return &notifier; }
    QAction *openAction() override { return nullptr; }
    QString applicationName() override { return QStringLiteral("KYV"); }

    // Replaces the open files and tells the choosers, as the application does.
    void setFiles(const QList<QZOVffFile *> &list)
    {
        files = list;
        emit notifier.fileNodesChanged();
    }

    QList<QZOVffFile *> files;
    ToolPanelFileNotifier notifier;
};

struct ToolPanelTest : WidgetTest {
    ToolPanelServices services;

    void SetUp() override
    {
        WidgetTest::SetUp();
        // One library for the process, as the application keeps one.
        static FT_Library library = [] {
            FT_Library lib = nullptr;
            return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
        }();
        freeTypeLibrary = library;
        QZOVViewerServices::setInstance(&services);
    }
    void TearDown() override
    {
        QZOVViewerServices::setInstance(nullptr);
        WidgetTest::TearDown();
    }
};

inline const char *kPanelSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char *kPanelSerifOtf = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// The panels announce what the form holds; the last announcement is read.
template <class Param> Param lastRecord(const QSignalSpy &spy)
{
    return spy.last().at(0).value<Param>();
}

// Types text into an edit and presses Enter, as a user finishes an edit.
inline void typeAndFinish(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}
