/*
 * Paths are kept in two fixed lists, single fonts and collections, each entry with the package
 * that brings it. Both lists are built on first use and then shared by reference. realFonts takes
 * a sorted copy of the single paths, while missingRealFonts checks both lists against the disk, so
 * that a run can tell an absent package from a failing test. No font is opened here.
 */
#pragma once
// The real fonts that scripts/setup.sh installs, named one by one: a test
// suite that globbed the font folders would grow, slow down or fail with
// whatever else a machine happens to have installed.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <vector>

// package points at a string literal and is not owned; an entry made from a temporary string would
// be left dangling.
struct RealFontFile {
    std::string path;
    const char *package;
};

// The order is that of the add calls below, package by package; realFonts gives the one sorted by
// path. The reference stays valid until the program's static objects are destroyed.
inline const std::vector<RealFontFile> &realFontFiles()
{
    static const std::vector<RealFontFile> files = [] {
        std::vector<RealFontFile> out;
        // Puts the slash between folder and name itself, so dir is given without one at its end.
        const auto add = [&out](const char *dir, const char *package, std::initializer_list<const char *> names) {
            for (const char *name : names)
                out.push_back({std::string(dir) + "/" + name, package});
        };
        add("/usr/share/fonts/truetype/dejavu", "fonts-dejavu-core",
            {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono.ttf",
             "DejaVuSerif-Bold.ttf", "DejaVuSerif.ttf"});
        // The same folder as above but another package, hence a call of its own: missingRealFonts
        // then names the package that really lacks the file.
        add("/usr/share/fonts/truetype/dejavu", "fonts-dejavu-extra",
            {"DejaVuMathTeXGyre.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSans-ExtraLight.ttf",
             "DejaVuSans-Oblique.ttf", "DejaVuSansCondensed-Bold.ttf", "DejaVuSansCondensed-BoldOblique.ttf",
             "DejaVuSansCondensed-Oblique.ttf", "DejaVuSansCondensed.ttf", "DejaVuSansMono-BoldOblique.ttf",
             "DejaVuSansMono-Oblique.ttf", "DejaVuSerif-BoldItalic.ttf", "DejaVuSerif-Italic.ttf",
             "DejaVuSerifCondensed-Bold.ttf", "DejaVuSerifCondensed-BoldItalic.ttf",
             "DejaVuSerifCondensed-Italic.ttf", "DejaVuSerifCondensed.ttf"});
        add("/usr/share/fonts/truetype/liberation", "fonts-liberation",
            {"LiberationMono-Bold.ttf", "LiberationMono-BoldItalic.ttf", "LiberationMono-Italic.ttf",
             "LiberationMono-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-BoldItalic.ttf",
             "LiberationSans-Italic.ttf", "LiberationSans-Regular.ttf", "LiberationSansNarrow-Bold.ttf",
             "LiberationSansNarrow-BoldItalic.ttf", "LiberationSansNarrow-Italic.ttf",
             "LiberationSansNarrow-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-BoldItalic.ttf",
             "LiberationSerif-Italic.ttf", "LiberationSerif-Regular.ttf"});
        add("/usr/share/fonts/opentype/freefont", "fonts-freefont-otf",
            {"FreeMono.otf", "FreeMonoBold.otf", "FreeMonoBoldOblique.otf", "FreeMonoOblique.otf", "FreeSans.otf",
             "FreeSansBold.otf", "FreeSansBoldOblique.otf", "FreeSansOblique.otf", "FreeSerif.otf",
             "FreeSerifBold.otf", "FreeSerifBoldItalic.otf", "FreeSerifItalic.otf"});
        return out;
    }();
    return files;
}

// The collections some tests read besides the single fonts.
inline const std::vector<RealFontFile> &realCollectionFiles()
{
    // Kept apart because a .ttc file holds several faces, so code that expects one font per file
    // must not get these from realFonts.
    static const std::vector<RealFontFile> files = {
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "fonts-noto-cjk"},
        {"/usr/share/fonts/truetype/arphic/uming.ttc", "fonts-arphic-uming"},
    };
    return files;
}

// The single fonts, sorted by path.
inline std::vector<std::string> realFonts()
{
    std::vector<std::string> out;
    for (const RealFontFile &f : realFontFiles())
        out.push_back(f.path);
    // Compares byte by byte: everything under opentype comes before truetype, and
    // DejaVuSans-Bold.ttf before DejaVuSans.ttf, since '-' is less than '.'.
    std::sort(out.begin(), out.end());
    return out;
}

// One line per named font that is not installed, with the package that
// brings it; empty when all are there.
inline std::string missingRealFonts()
{
    std::string out;
    struct stat st;
    for (const auto *list : {&realFontFiles(), &realCollectionFiles()})
        for (const RealFontFile &f : *list)
            if (stat(f.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                out += std::string("missing test font ") + f.path + " (package " + f.package + ")\n";
    return out;
}

// Both paths also stand in realFontFiles, which is how missingRealFonts covers them; a path added
// only here would go unchecked.
inline const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
inline const char *kLiberationMono = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";
