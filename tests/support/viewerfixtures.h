#pragma once
// The viewers' tests: an application object, a settings store and a stand-in
// for the application's open files, open action and name.
#include "appfixture.h"
#include "qzovviewerservices.h"

#include <QAction>
#include <QList>
#include <QObject>

class QWidget;

class QZOVffFile;
struct FT_LibraryRec_;
extern struct FT_LibraryRec_ *freeTypeLibrary;

// The application makes one FreeType library at start-up and keeps it; so
// does the test program, for the glyph images of every font it opens.
struct FT_LibraryRec_ *processFreeTypeLibrary();

class FileListNotifier : public QObject
{
    Q_OBJECT
signals:
    void fileNodesChanged();
};

class TestViewerServices : public QZOVViewerServices
{
public:
    QList<QZOVffFile *> openFiles() override { return files; }
    QObject *fileListNotifier() override { return &notifier; }
    QAction *openAction() override { return action; }
    QString applicationName() override { return QStringLiteral("KYV test sheet"); }

    // Replaces the open files and tells the viewers, as the application does.
    void setFiles(const QList<QZOVffFile *> &list)
    {
        files = list;
        emit notifier.fileNodesChanged();
    }

    QList<QZOVffFile *> files;
    FileListNotifier notifier;
    QAction *action = nullptr;
};

struct ViewerTest : WidgetTest {
    TestViewerServices services;

    void SetUp() override
    {
        WidgetTest::SetUp();
        freeTypeLibrary = processFreeTypeLibrary();
        QZOVViewerServices::setInstance(&services);
    }
    void TearDown() override
    {
        QZOVViewerServices::setInstance(nullptr);
        WidgetTest::TearDown();
    }
};

inline const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char *kUmingCollection = "/usr/share/fonts/truetype/arphic/uming.ttc";
inline const char *kNotoCjkCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// A wheel turned over the middle of widget as the window system delivers it:
// spontaneous, so that a widget that leaves it goes on to its parents.
// Returns whether some widget took it. dy > 0 turns away from the user.
bool turnWheel(QWidget *widget, int dy, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int dx = 0);
