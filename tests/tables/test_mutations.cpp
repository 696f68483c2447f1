/*
 * Overwrites or cuts off bytes of a real font, then opens the result and, where an /OTF node is
 * found, walks the tree and saves it. The generator is seeded once and runs on through the rounds,
 * so the round number in a failure identifies the damage. A nonzero save status requires the file
 * on disk to equal the damaged input.
 */
#include "nodefixtures.h"
#include "qzovffotf.h"
#include "realfonts.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>

namespace {

// A small fixed generator, so that every run tries the same damaged files.
struct Lcg {
    uint32_t state;
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

void walk(QZOVffNode *n, int depth = 0)
{
    // Damaged data could nest deeply; nodes down to depth 8 are visited.
    if (depth > 8)
        return;
    for (QZOVffNode *c : n->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded)) {
        if (auto *list = qobject_cast<QZOVffList *>(c)) {
            if (list->count() > 0) {
                // Both ends are selected, since a wrong count shows at the last item.
                list->selectItem(0);
                list->selectItem(int(list->count() - 1));
            }
        }
        walk(c, depth + 1);
    }
}

} // namespace

// Damaged directories and header tables: opening, browsing and saving never
// crash, and a file that was refused is left as it was.
TEST(Mutations, DamagedFontsOpenBrowseAndSaveSafely)
{
    QFile f(QString::fromLatin1(kLiberationMono));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    // The table count is big-endian at offset 4. With 10 tables the directory ends at 12 + 160 =
    // 172.
    const int numTables = (uint8_t(good[4]) << 8) | uint8_t(good[5]);
    const int directoryEnd = 12 + 16 * numTables;
    QTemporaryDir dir;
    Lcg rng{12345};
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes = good;
        const int flips = 1 + int(rng.next() % 4);
        for (int i = 0; i < flips; ++i) {
            // Mostly the header and directory, sometimes anywhere.
            const int limit = (rng.next() % 4) ? directoryEnd : int(bytes.size());
            bytes[int(rng.next() % uint32_t(limit))] = char(rng.next());
        }
        // The new length lies between 0 and size - 1.
        if (rng.next() % 5 == 0)
            bytes.truncate(int(rng.next() % uint32_t(bytes.size())));
        const QString path = dir.filePath(QStringLiteral("m%1.ttf").arg(round));
        {
            // This block closes the file, flushing the bytes before they are read.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        StdoutCapture quiet;
        {
            QZOVffOTF file(path);
            if (QZOVffNode *otf = file.findNode("/OTF")) {
                walk(otf);
                file.storeChildren();
                if (file.lastSaveStatus() != 0) {
                    QFile back(path);
                    back.open(QIODevice::ReadOnly);
                    EXPECT_EQ(back.readAll(), bytes) << "round " << round;
                }
            }
        }
        quiet.take();
    }
}
