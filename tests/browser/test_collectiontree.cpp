/*
 * Opens font collections in a table editor and walks the resulting tree from the root down to the
 * tables of each member. Every case pairs a file with the number of fonts it must show, and a
 * collection that is not installed is skipped, not failed. Node paths, titles and child positions
 * are checked together, so a change in the numbering of the members shows up here.
 */
#include "cellfixtures.h"
#include "nodefixtures.h"
#include "qzovffotf.h"
#include "qzovfftableeditor.h"
#include "qzovfftreeeditor.h"
#include "testpaths.h"

#include <QFile>
#include <QFileInfo>

namespace {

struct Collection {
    const char *path;
    int fonts;
};

// One case per collection, so that no single test runs long.
struct CollectionTree : DictionaryTest, ::testing::WithParamInterface<Collection> {
};

} // namespace

// The browser's tree shows a collection as "TTC" with its header and one
// font node per member, each with the directory and tables of a font.
TEST_P(CollectionTree, ShowsTheHeaderAndOneFontNodePerMember)
{
    const Collection &c = GetParam();
    const QString path = QString::fromLatin1(c.path);
    if (!QFile::exists(path))
        GTEST_SKIP() << c.path << " is not installed";
    // Keeps what loading and the tree walk print out of the test output until the end of the test.
    StdoutCapture quiet;
    QZOVffOTF file(path, 1);
    QZOVffTableEditor editor(&file, "/");
    editor.setEditType(EditTable);
    auto *tree = qobject_cast<QZOVffEditorTreeWidget *>(editor.widget());
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem *ttc = root->child(0);
    EXPECT_EQ(dynamic_cast<QZOVffTWItem *>(ttc)->path(), QByteArray("/TTC"));
    EXPECT_EQ(ttc->text(0), QStringLiteral("TrueType Collection Format"));
    // One child for the header plus one for each font: a collection of two fonts gives three.
    ASSERT_EQ(ttc->childCount(), 1 + c.fonts);
    EXPECT_EQ(dynamic_cast<QZOVffTWItem *>(ttc->child(0))->path(), QByteArray("/TTC/TTCHeader"));
    EXPECT_EQ(ttc->child(0)->text(0), QStringLiteral("TTC Header"));
    for (int i = 0; i < c.fonts; ++i) {
        QTreeWidgetItem *font = ttc->child(1 + i);
        // Paths and titles count from 1, and child 0 is the header. The first font is therefore
        // child 1 with the path "/TTC/OTF1".
        const QByteArray fontPath = "/TTC/OTF" + QByteArray::number(i + 1);
        EXPECT_EQ(dynamic_cast<QZOVffTWItem *>(font)->path(), fontPath);
        EXPECT_EQ(font->text(0), QStringLiteral("TTFont %1").arg(i + 1));
        // Looked up by full path, so a table listed under another member does not satisfy the
        // check.
        EXPECT_NE(tree->findItem(fontPath + "/TDEntry"), nullptr);
        EXPECT_NE(tree->findItem(fontPath + "/head"), nullptr);
    }
    quiet.take();
}

INSTANTIATE_TEST_SUITE_P(Collections, CollectionTree,
                         ::testing::Values(Collection{KYV_FUZZ_INPUTS "/seeds/liberation-sans.ttc", 2},
                                           Collection{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 10},
                                           Collection{"/usr/share/fonts/truetype/arphic/uming.ttc", 4}),
                         [](const ::testing::TestParamInfo<Collection> &info) {
                             // GoogleTest does not accept a hyphen in a parameter name, so
                             // "liberation-sans.ttc" becomes "liberationsans". Names must also
                             // stay unique within the suite, which a new file differing only in
                             // folder or hyphens would break.
                             const QString name = QFileInfo(QString::fromLatin1(info.param.path)).baseName();
                             return QString(name).remove('-').toStdString();
                         });
