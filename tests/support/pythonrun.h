#pragma once
// Runs a python script under Debian's /usr/bin/python3 (where fontTools and
// shapely are installed) and gives its output, errors included: runPython
// the text of a script, with the trailing line end cut, runPythonFile a file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// The script at path, its output as printed.
inline std::string runPythonFile(const std::string &path, const std::vector<std::string> &args = {})
{
    std::string cmd = "/usr/bin/python3 '" + path + "'";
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
    return text;
}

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
    std::string text = runPythonFile(path, args);
    std::remove(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}
