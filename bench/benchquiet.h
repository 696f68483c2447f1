#pragma once
// Standard output to /dev/null for the scope's life: the report lines the
// back-ends print are not part of what a bench measures.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

struct QuietStdout {
    int saved = -1;
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            close(null);
        }
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        if (saved >= 0) {
            dup2(saved, 1);
            close(saved);
        }
    }
    QuietStdout(const QuietStdout &) = delete;
    QuietStdout &operator=(const QuietStdout &) = delete;
};
