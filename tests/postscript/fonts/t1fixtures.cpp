/*
 * Turns filled paths into text that tests can compare, and gives font tests a folder to work in.
 * recordingFill describes the current path, adds it to the string behind capturedPaths and then
 * clears the path as painting would. That string is shared by the whole process, so FontPrograms
 * empties it when constructed. FontScratch changes the working directory of the process, and its
 * destructor goes back before deleting the folder.
 */
#include "t1fixtures.h"

#include <cstdio>

std::string &capturedPaths()
{
    static std::string paths;
    return paths;
}

std::string describePath(const PS_Subpath *path)
{
    std::string out;
    char b[160];
    for (const PS_Subpath *sp = path; sp; sp = sp->next)
        for (const PS_Segment *s = sp->segments; s; s = s->next) {
            switch (s->kind) {
            case PS_SEG_MOVETO: std::snprintf(b, sizeof b, "M %g %g ", double(s->x), double(s->y)); break;
            case PS_SEG_LINETO: std::snprintf(b, sizeof b, "L %g %g ", double(s->line.ex), double(s->line.ey)); break;
            case PS_SEG_CURVETO:
                std::snprintf(b, sizeof b, "C %g %g %g %g %g %g ", double(s->curve.x1), double(s->curve.y1),
                              double(s->curve.x2), double(s->curve.y2), double(s->curve.x3), double(s->curve.y3));
                break;
            case PS_SEG_CLOSEPATH: std::snprintf(b, sizeof b, "Z "); break;
            default: std::snprintf(b, sizeof b, "A "); break;
            }
            out += b;
        }
    if (!out.empty())
        out.pop_back();
    return out;
}

PS_Item *recordingFill(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    // The "|" is added even for an empty path, so every fill leaves a trace.
    capturedPaths() += describePath(gs ? gs->path : nullptr) + "|";
    return PS_Newpath(env);
}

#include "testpaths.h"

#include <fstream>
#include <unistd.h>

FontScratch::FontScratch(const std::string &name) : dir(processScratch() + "/" + name)
{
    // Removes what an earlier run may have left.
    EXPECT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    char b[4096];
    previous = getcwd(b, sizeof b) ? b : ".";
    EXPECT_EQ(chdir(dir.c_str()), 0);
}

FontScratch::~FontScratch()
{
    EXPECT_EQ(chdir(previous.c_str()), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}

std::string FontScratch::file(const std::string &name, const std::string &content) const
{
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}
