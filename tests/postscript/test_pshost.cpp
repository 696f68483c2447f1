// The host file utilities in a scratch working folder: the existence test with its default
// extension, deletion and renaming that touch nothing, name patterns, folders, a program run
// without a shell, and file copies.
#include "pshost.h"

#include "psfixtures.h"
#include "testpaths.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives a test an empty working folder of its own. The constructor clears and enters it, and the
// destructor first goes back to the previous folder, so that later tests don't run in a folder
// that is gone.
struct HostScratch {
    std::string dir = processScratch() + "/pshost";
    std::string previous;
    HostScratch()
    {
        // Clearing first drops what an aborted run left behind. The single quotes keep a path with
        // spaces in one piece.
        EXPECT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
        char b[4096];
        previous = getcwd(b, sizeof b) ? b : ".";
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~HostScratch()
    {
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    void file(const std::string &name, const std::string &content) const
    {
        // The temporary stream closes at the end of the statement, so the content is on disk when
        // the call returns.
        std::ofstream(dir + "/" + name, std::ios::binary) << content;
    }
};

// A file that can't be opened gives an empty text, so only a comparison with some content proves
// that the file is there.
std::string read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Looks the name up without opening it, so a folder or an unreadable file counts as existing too.
bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(PsHost, FileExists)
{
    HostScratch s;
    s.file("abc.PS", "1");
    s.file("abc.eps", "2");
    s.file("Courier.XDPS$OUTLINE", "3");
    // The defaults add an extension only where the name has none: "abc" with ".PS" becomes
    // "abc.PS", while "abc.txt" stays as it is. Of "PS_FONTS:.XDPS$OUTLINE" only the extension
    // shows up in the path.
    const struct {
        const char *name, *defaults;
        bool found;
        const char *path; // after the working folder and "/"
    } cases[] = {
        {"abc", ".PS", true, "abc.PS"},
        {"abc.eps", ".PS", true, "abc.eps"},
        {"abc.txt", ".PS", false, "abc.txt"},
        {"Courier", "PS_FONTS:.XDPS$OUTLINE", true, "Courier.XDPS$OUTLINE"},
        {"nothing", ".PS", false, "nothing.PS"},
    };
    for (const auto &c : cases) {
        PS_String path;
        EXPECT_EQ(PS_File_Exists(path, PS_String(c.name), PS_String(c.defaults)), c.found) << c.name;
        // The path is filled in on failure too: "nothing" still gives "nothing.PS".
        EXPECT_EQ(text(path), s.dir + "/" + c.path) << c.name;
    }
    // A folder opens with fopen but is no file to read.
    mkdir((s.dir + "/folder.PS").c_str(), 0777);
    PS_String path;
    EXPECT_FALSE(PS_File_Exists(path, PS_String("folder"), PS_String(".PS")));
    // A file that cannot be opened for reading does not exist for the interpreter.
    if (geteuid() != 0) {
        // Root can open a file whatever its mode, so the check means something only for other
        // users.
        s.file("locked.PS", "x");
        chmod((s.dir + "/locked.PS").c_str(), 0);
        EXPECT_FALSE(PS_File_Exists(path, PS_String("locked"), PS_String(".PS")));
    }
    // Deleting and renaming touch nothing.
    EXPECT_FALSE(PS_File_Delete(PS_String((s.dir + "/abc.PS").c_str())));
    // The new name is relative, so a rename that did work would put the file in the scratch
    // folder, where the last check looks.
    EXPECT_FALSE(PS_File_Rename(PS_String((s.dir + "/abc.PS").c_str()), PS_String("gone.PS")));
    EXPECT_EQ(read(s.dir + "/abc.PS"), "1");
    EXPECT_FALSE(exists(s.dir + "/gone.PS"));
}

TEST(PsHost, NamePatterns)
{
    // The pattern has to cover the whole name. "%" stands for exactly one character, so "a%c"
    // fails on "ac", while "*" also takes an empty run, as "a**c" on "abc" shows. "*a*a*a*a" needs
    // four letters and "aaa" has three.
    const struct {
        const char *name, *pattern;
        bool matches;
    } cases[] = {
        {"abc", "abc", true},   {"abc", "ab", false},    {"abc", "a%c", true},   {"ac", "a%c", false},
        {"abc", "*", true},     {"", "*", true},         {"", "", true},         {"abc", "a*", true},
        {"abc", "*c", true},    {"abc", "*b", false},    {"aXbYc", "a*b*c", true}, {"abc", "a**c", true},
        {"a.PS", "*.PS", true}, {"a.PSX", "*.PS", false}, {"aaa", "*a*a*a*a", false}, {"x", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PS_Name_Matches(PS_String(c.name), PS_String(c.pattern)), c.matches) << c.name << " " << c.pattern;
}

TEST(PsHost, FoldersCopiesAndTheCurrentFolder)
{
    HostScratch s;
    EXPECT_TRUE(PS_Make_Directory(PS_String((s.dir + "/made").c_str())));
    // The folder exists by now, and making it again counts as a failure.
    EXPECT_FALSE(PS_Make_Directory(PS_String((s.dir + "/made").c_str())));
    EXPECT_FALSE(PS_Make_Directory(PS_String("")));
    std::string big;
    // Steps of 7 modulo 256 pass through each byte value, zero bytes and line ends included (i =
    // 37 gives 259, stored as 3), so a copy that treats the data as text would show.
    for (int i = 0; i < 3000; ++i)
        big += char(i * 7);
    s.file("big.bin", big);
    EXPECT_TRUE(PS_Copy_File(PS_String((s.dir + "/big.bin").c_str()), PS_String((s.dir + "/made/copy.bin").c_str())));
    EXPECT_EQ(read(s.dir + "/made/copy.bin"), big);
    EXPECT_FALSE(PS_Copy_File(PS_String((s.dir + "/none.bin").c_str()), PS_String((s.dir + "/x.bin").c_str())));
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(exists(s.dir + "/x.bin"));
    EXPECT_FALSE(PS_Copy_File(PS_String((s.dir + "/big.bin").c_str()), PS_String((s.dir + "/no/such/x.bin").c_str())));
    // The old content proves that the call overwrites the text and doesn't just leave it empty.
    PS_String t("old");
    EXPECT_TRUE(PS_Current_Directory_Text(t));
    EXPECT_EQ(text(t), "");
}

// The program runs with its arguments as given: no shell reads them.
TEST(PsHost, ProgramsRunWithoutAShell)
{
    HostScratch s;
    // The capture works on the output descriptor, so it also takes in what the started programs
    // print.
    testing::internal::CaptureStdout();
    const char *const touch[] = {"/usr/bin/touch", "made.txt", nullptr};
    EXPECT_TRUE(PS_Run_Program(touch));
    // A shell would split this at the semicolon and create injected.txt. Passed as one argument,
    // it is only printed.
    const char *const echo[] = {"/bin/echo", "x; touch injected.txt", nullptr};
    EXPECT_TRUE(PS_Run_Program(echo));
    const char *const missing[] = {"/no/such/program", nullptr};
    EXPECT_FALSE(PS_Run_Program(missing));
    const char *const empty[] = {nullptr};
    EXPECT_FALSE(PS_Run_Program(empty));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(exists(s.dir + "/made.txt"));
    EXPECT_FALSE(exists(s.dir + "/injected.txt"));
    // Searched for and not compared as a whole, because the output of echo is in the same capture.
    EXPECT_NE(printed.find("CreateProcess /usr/bin/touch made.txt "), std::string::npos) << printed;
}
