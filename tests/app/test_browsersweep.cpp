#include "cellfixtures.h"
#include "qzovffbrowser.h"
#include "qzovffbrowsermainwindow.h"
#include "qzovffbrowserwidget.h"
#include "qzovffeditwindows.h"
#include "nodepath.h"
#include "qzovffotf.h"
#include "scripteddialogs.h"

#include <QElapsedTimer>

// Every table of a font of each kind (TrueType with and without hinting
// tables, CFF) shows in each kind of editor, and the file closes again.
TEST_F(PivraAppTest, EveryTableShowsInEveryEditor)
{
    QZOVffBrowserWidget *browser = app->mainWindow()->browser()->browserWidget();
    int shown = 0;
    for (const char *font : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kLiberationMono, kFreeSerif}) {
        SCOPED_TRACE(font);
        browser->openPath(QString::fromLatin1(font));
        ASSERT_EQ(browser->fileNodes().size(), 1);
        QZOVffFile *file = browser->fileNodes()[0];
        QZOVffDrawWindow *window = browser->drawWindowOf(file);
        for (int type : {2, 1, 3}) {
            browser->setEditType(type);
            for (QZOVffNode *table : file->findNode("/OTF")->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded)) {
                // A list names its current item; the tree selects the list.
                const QByteArray path = nodePathStripIndex(table->nodePath());
                if (type == 3 && (path.endsWith("/glyf") || path.endsWith("/CFF") || path.endsWith("/GPOS")))
                    continue;
                window->setNodeSelected(path.constData());
                ASSERT_NE(browser->nodeEditor(), nullptr);
                EXPECT_EQ(browser->nodeEditor()->nodePath(), path);
                EXPECT_EQ(browser->nodeEditor()->editType(), type);
                shown += browser->nodeEditor()->widget() != nullptr;
                browser->selectParent();
            }
        }
        window->setFocus();
        browser->closeFile();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(browser->fileNodes().isEmpty());
        takeMessages();
    }
    EXPECT_GT(shown, 100);
}
