#include "pivramain.h"

#include "pivraapplication.h"
#include "qzovffnode.h"
#include "qzovffxnode.h"
#include "tgfgeometry.h"
#include "type1convert.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

// The tables' glyph images render with it; main makes it at start-up.
extern FT_Library freeTypeLibrary;

namespace {

int defaultFreeTypeInit(void **library)
{
    return FT_Init_FreeType(reinterpret_cast<FT_Library *>(library));
}

int (*freeTypeInit)(void **) = defaultFreeTypeInit;
std::function<void(PivraApplication *)> startedHook;

} // namespace

void pivraSetFreeTypeInit(int (*init)(void **library))
{
    freeTypeInit = init ? init : defaultFreeTypeInit;
}

void pivraSetStartedHook(std::function<void(PivraApplication *)> hook)
{
    startedHook = std::move(hook);
}

int pivraMain(int argc, char **argv)
{
    void *library = nullptr;
    if (freeTypeInit(&library) != 0) {
        fputs("[ERROR] Unable to load the FreeType library.\n", stdout);
        fflush(stdout);
        return 1;
    }
    freeTypeLibrary = static_cast<FT_Library>(library);
    // The interpreter's contour records reach the drawing import's geometry through this table,
    // and text in drawings the font machinery through its opcode table.
    TGF_Register_Drawing_Services();
    // The feature compiler's whole-font conversion reads Type 1 fonts through the libraries above it.
    fontConvertRegister();
    auto *app = new PivraApplication(argc, argv);
    if (startedHook)
        startedHook(app);
    const int rc = app->exec();
    if (freeTypeLibrary)
        FT_Done_FreeType(freeTypeLibrary);
    freeTypeLibrary = nullptr;
    // While the application still exists, so open files' nodes count as left.
    fprintf(stderr,
            "*** total of findNode() calls = %u ***\n*** total of checkpath() calls = %u ***\n"
            "*** total of validate() calls = %u ***\n*** total of new nodes = %d\n"
            "*** total of nodes left = %d ***\n*** max number of nodes = %d ***\n",
            findNodeCallCount, xnodeCheckpathCount, xnodeValidateCount, createdNodeCount, liveNodeCount,
            maxLiveNodeCount);
    fflush(stderr);
    delete app;
    return rc;
}
