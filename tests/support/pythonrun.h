#pragma once
// Runs a python script under Debian's /usr/bin/python3 (where fontTools and
// shapely are installed) and gives its output, errors included, with the
// trailing line end cut.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string runPython(const std::string &script, const std::vector<std::string> &args = {})
{
    char path[] = "/tmp/kyv-oracle-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "no script";
    close(fd);
    {
        std::ofstream out(path);
        out << script;
    }
    std::string cmd = std::string("/usr/bin/python3 '") + path + "'";
    for (const std::string &a : args)
        cmd += " '" + a + "'";
    cmd += " 2>&1";
    std::string text;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe))
            text += line;
        pclose(pipe);
    }
    std::remove(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}
