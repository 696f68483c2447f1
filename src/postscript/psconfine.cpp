#include "psconfine.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <unistd.h>

namespace {

// One conversion runs at a time, in the program-wide environment.
const PS_Environment *g_env = nullptr;
std::string g_drawing; // canonical path of the drawing
std::string g_given;   // the drawing's path as given, while it resolved
std::string g_folder;  // its folder, canonical, without a trailing slash
std::set<std::string> g_refused;
std::set<std::string> g_fontFiles; // canonical paths the font search found

std::string text(const PS_String &s)
{
    return std::string(s.data() ? s.data() : "", size_t(s.length() > 0 ? s.length() : 0));
}

// The path with every link and "." or ".." resolved; empty when it does not exist. realpath
// reads the links of the path and opens no file.
std::string canonical(const std::string &path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return {};
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string out = resolved;
    std::free(resolved);
    return out;
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Where the path leads: the file resolved, or, for a file that does not exist, its folder
// resolved and its own name after it (a name of "." or ".." leads nowhere); empty when neither
// resolves.
std::string destination(const std::string &path)
{
    std::string real = canonical(path);
    if (!real.empty())
        return real;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    const std::string folder = canonical(slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/")
                                                                                                    : path.substr(0, slash));
    if (folder.empty())
        return {};
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool hasParentStep(const std::string &name)
{
    for (size_t at = 0; at <= name.size();) {
        const size_t end = name.find('/', at);
        const std::string part = name.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (part == "..")
            return true;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

bool refuse(const std::string &what)
{
    if (g_refused.insert(what).second)
        std::printf("[WARNING] file access refused to the imported drawing: \"%s\"\n", what.c_str());
    return false;
}

bool confined(const PS_Environment *env)
{
    return env && env == g_env && !g_drawing.empty();
}

} // namespace

void PS_Confine_Files(const PS_Environment *env, const char *drawing)
{
    g_refused.clear();
    g_fontFiles.clear();
    g_env = drawing ? env : nullptr;
    g_drawing = drawing ? canonical(drawing) : std::string();
    g_given = g_drawing.empty() ? std::string() : std::string(drawing);
    // A drawing that cannot be resolved still confines: to nothing but the set-up file.
    if (drawing && g_drawing.empty())
        g_drawing = "\n";
    g_folder = folderOf(g_drawing);
}

bool PS_Files_Confined(const PS_Environment *env)
{
    return confined(env);
}

bool PS_File_Read_Allowed(const PS_Environment *env, const PS_String &name, const PS_String &path)
{
    if (!confined(env))
        return true;
    const std::string given = text(name);
    // The drawing itself, named as it was given, was resolved when the conversion began.
    const std::string asked = text(path);
    const std::string real = !g_given.empty() && asked == g_given ? g_drawing : destination(asked);
    if (!real.empty() && real == g_drawing)
        return true;
    if (given == "PS_SETUP.PS")
        return true;
    if (!real.empty() && g_fontFiles.count(real))
        return true;
    if (!real.empty() && !given.empty() && given[0] != '/' && !hasParentStep(given) && !g_folder.empty()
        && folderOf(real) == g_folder)
        return true;
    return refuse(given.empty() ? text(path) : given);
}

bool PS_File_Change_Allowed(const PS_Environment *env, const PS_String &name)
{
    return confined(env) ? refuse(text(name)) : true;
}

bool PS_Allow_Font_File(const PS_Environment *env, const PS_String &path)
{
    if (!confined(env))
        return true;
    static const std::string kExtension = ".XDPS$OUTLINE";
    const std::string real = destination(text(path));
    char cwd[PATH_MAX];
    if (real.empty() || !getcwd(cwd, sizeof cwd) || folderOf(real) != canonical(cwd) || real.size() <= kExtension.size() ||
        real.compare(real.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
        return refuse(text(path));
    g_fontFiles.insert(real);
    return true;
}
