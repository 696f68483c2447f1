/*
 * Matches names against patterns and reaches files, folders and processes through C and POSIX
 * calls. cText keeps a string's counted length, so the file functions refuse embedded zero bytes,
 * which would cut the path short in c_str(). Success or failure comes back as a bool, without a
 * cause.
 */
#include "pshost.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <string>

extern char **environ;

namespace {

std::string cText(const PS_String &s)
{
    return std::string(s.data() ? s.data() : "", size_t(s.length()));
}

} // namespace

bool PS_Name_Matches(const PS_String &name, const PS_String &pattern)
{
    const std::string n = cText(name), p = cText(pattern);
    // Iterative matching with one backtrack point: a pattern of many "*" stays linear per star.
    size_t i = 0, j = 0, starAt = std::string::npos, resume = 0;
    while (i < n.size()) {
        if (j < p.size() && (p[j] == '%' || (p[j] != '*' && p[j] == n[i]))) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == '*') {
            starAt = j++;
            resume = i;
        } else if (starAt != std::string::npos) {
            j = starAt + 1;
            // The last star takes one more character and matching restarts behind it. For "aab"
            // against "*ab", the first try fails at the second "a"; the star then takes the first
            // "a" and "ab" matches.
            i = ++resume;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == '*')
        ++j;
    return j == p.size();
}

bool PS_Make_Directory(const PS_String &path)
{
    const std::string p = cText(path);
    return !p.empty() && p.find('\0') == std::string::npos && mkdir(p.c_str(), 0777) == 0;
}

bool PS_Run_Program(const char *const *argv)
{
    if (!argv || !argv[0] || !*argv[0])
        return false;
    std::printf("CreateProcess ");
    for (const char *const *a = argv; *a; ++a)
        std::printf(a == argv ? "%s" : " %s", *a);
    std::printf(" ");
    // Flushed so that this line comes out before anything the new process prints.
    std::fflush(stdout);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char *const *>(argv), environ) != 0)
        return false;
    int status = 0;
    pid_t waited;
    do
        waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    // The exit code is not looked at: a program that exits with 1 still gives true, one ended by a
    // signal gives false.
    return waited == pid && WIFEXITED(status);
}

bool PS_Copy_File(const PS_String &source, const PS_String &target)
{
    const std::string s = cText(source), t = cText(target);
    if (s.empty() || t.empty() || s.find('\0') != std::string::npos || t.find('\0') != std::string::npos)
        return false;
    std::FILE *in = std::fopen(s.c_str(), "rb");
    if (!in)
        return false;
    std::FILE *out = std::fopen(t.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char chunk[1024];
    bool ok = true;
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        if (std::fwrite(chunk, 1, n, out) != n) {
            ok = false;
            break;
        }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    // Closing writes out buffered data and can fail, so its result counts. It stands left of && so
    // that the file is closed even after an error.
    return std::fclose(out) == 0 && ok;
}

bool PS_Current_Directory_Text(PS_String &text)
{
    text = "";
    return true;
}
