#pragma once
// The real fonts that set-up installs, for tests that read whole fonts.
#include <algorithm>
#include <dirent.h>
#include <string>
#include <vector>

inline std::vector<std::string> realFonts()
{
    std::vector<std::string> out;
    for (const char *dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation",
                            "/usr/share/fonts/opentype/freefont"}) {
        DIR *d = opendir(dir);
        if (!d)
            continue;
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4
                && (name.compare(name.size() - 4, 4, ".ttf") == 0 || name.compare(name.size() - 4, 4, ".otf") == 0))
                out.push_back(std::string(dir) + "/" + name);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
inline const char *kLiberationMono = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";
