#pragma once
// The program's main function, reachable from tests.
#include <functional>

class PivraApplication;

int pivraMain(int argc, char **argv);

// Test hooks: FreeType start-up, and a call once the application is built
// (before its event loop runs).
void pivraSetFreeTypeInit(int (*init)(void **library));
void pivraSetStartedHook(std::function<void(PivraApplication *)> hook);
