// The file operators on small files in a scratch folder: names completed with .PS, the access
// texts, every reader at the end of its file, eexec sections, currentfile, and names that are
// long, directories, missing or hold control characters. deletefile and renamefile leave the
// file where it was.
#include "psfixtures.h"

#include "psfile.h"
#include "psfileops.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Scratch {
    std::string dir = processScratch() + "/psfileops";
    std::string previous;
    Scratch()
    {
        std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        char b[4096];
        previous = getcwd(b, sizeof b) ? b : ".";
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~Scratch()
    {
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string file(const std::string &name, const std::string &content) const
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static std::string read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

// readline on a line of 40 letters with one byte of every value at places inside and across the
// blocks it copies at once: a byte that stands for itself is copied, a tab reads as a blank, and
// every other control, 127 and 128 end the line there.
TEST(PsFileOps, ReadlineEveryByteAtEveryPlace)
{
    Scratch dir;
    Programs s;
    const int places[] = {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 39};
    for (int b = 0; b < 256; ++b)
        for (const int k : places) {
            std::string line(40, 'a');
            line[size_t(k)] = char(b);
            const std::string path = dir.file("line.txt", line + "\nz");
            s.run("(" + path + ") (r) file 44 string readline pop");
            ASSERT_EQ(PS_Stack_Height(s.env->operandStack), 1) << b << " at " << k;
            std::string expect = line;
            if (b == 9)
                expect[size_t(k)] = ' ';
            else if (b < 32 || b == 127 || b == 128)
                expect.resize(size_t(k));
            expect.resize(44, ' ');
            const PS_String got = PS_String_Text(PS_Get_Operand(s.env, 1));
            EXPECT_EQ(std::string(got.data(), size_t(got.length())), expect) << b << " at " << k;
        }
}

// Each reader on a file of the given content, opened with (r): the stack it leaves, the file
// item shown as "?".
TEST(PsFileOps, Readers)
{
    Scratch dir;
    Programs s;
    const struct {
        const char *content, *program, *stack;
    } cases[] = {
        {"4a", "1 string readhexstring", "(J) true"},
        {"4", "1 string readhexstring", "( ) false"},
        {"4x a\ng1 2", "2 string readhexstring", "(J\x12) true"},
        {"zz", "2 string readhexstring", "(  ) false"},
        {"4a4b4c", "dup 2 string readhexstring pop pop 2 string readhexstring", "(L ) false"},
        {"abc\r\ndef", "5 string readline", "(abc  ) true"},
        {"abc\r\ndef", "dup 5 string readline pop pop 5 string readline", "(def  ) false"},
        {"abcde", "5 string readline", "(abcde) false"},
        {"abcde\n", "5 string readline", "(abcde) true"},
        {"abcdef", "5 string readline", "? (abcde) readline (rangecheck)"},
        {"\n\n\nxy", "3 string readline", "(xy ) false"},
        // A tab reads as a blank, a control byte as a line end; a line that fills the string exactly.
        {"a\tb\x01" "cd", "dup 8 string readline pop exch 8 string readline", "(a b     ) (cd      ) false"},
        {"abcdefgh\nij", "8 string readline", "(abcdefgh) true"},
        // Long lines, where the bytes that read as something else (tab, control, 127, 128) come
        // anywhere among runs of bytes that stand for themselves.
        {"0123456789abcdef\tXYZ0123456789\x7f" "tail", "32 string readline", "(0123456789abcdef XYZ0123456789  ) true"},
        {"abcdefghijklmnop\x80q", "18 string readline", "(abcdefghijklmnop  ) true"},
        {"abcdefghijklmnopqrstu\x02vw", "dup 24 string readline pop pop 4 string readline", "(vw  ) false"},
        {"abcdefghij\xe4\xe5\xe6\xe7\xe8\xe9\xea\xebxyz\n", "21 string readline pop dup 10 get exch 17 get", "228 235"},
        {"abcdefghijklmnopqrstuvwxyz", "20 string readline", "? (abcdefghijklmnopqrst) readline (rangecheck)"},
        {"", "read", "false"},
        {"A", "read", "65 true"},
        {"\xe4", "read", "228 true"},
        {"A", "dup read pop pop read", "false"},
        // The end of the file ends readstring too: what was read, blanks, false.
        {"abc", "5 string readstring", "(abc  ) false"},
        {"abcdef", "3 string readstring", "(abc) true"},
        {"abc", "0 string readstring", "() true"},
        {"abc", "dup 2 string readstring pop pop dup resetfile 3 string readstring", "(abc) true"},
        {"abc", "dup flushfile 1 string readstring", "( ) false"},
        {"abc", "dup closefile read", "false"},
        {"abc", "bytesavailable", "-1"},
        {"abc", "(x) writestring", "? (x) writestring (invalidaccess)"},
        {"abc", "65 write", "? 65 write (invalidaccess)"},
    };
    for (const auto &c : cases) {
        const std::string path = dir.file("in.txt", c.content);
        EXPECT_EQ(s.run("(" + path + ") (r) file " + c.program), c.stack) << c.program;
        EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0);
    }
}

TEST(PsFileOps, OpeningNaming)
{
    Scratch dir;
    Programs s;
    dir.file("abc.PS", "1 2 add");
    dir.file("prog.ps", "/ran 7 def 3 4 add");
    const std::string longName(5000, 'a');
    const ProgramCase cases[] = {
        // A name without an extension gets .PS in the working directory.
        {"(abc) (r) file 7 string readstring", "(1 2 add) true"},
        {"(abc) (x) file", "(abc) (x) file (invalidfileaccess)"},
        {"(nosuch) (r) file", "(nosuch) (r) file (undefinedfilename)"},
        // (w) opens for reading all the same: a new name is not created, an old one not emptied.
        {"(new.txt) (w) file", "(new.txt) (w) file (ioerror)"},
        {"(abc.PS) (w) file dup 65 write", "? ? 65 write (ioerror)"},
        {"(abc.PS) (w) file (xy) writehexstring", "? (xy) writehexstring (ioerror)"},
        {"(abc.PS) (w) file bytesavailable", "-1"},
        {"(abc) status (nosuch) status", "true false"},
        {"(prog.ps) run ran", "7 7"},
        {"(prog) run", "(prog) run (undefinedfilename)"},
        {"1 status", "1 status (typecheck)"},
        {"currentfile", "currentfile (stackunderflow)"},
        // A directory, a name with a zero byte or a control character, and a long name.
        {"(/tmp/.) (r) file", "(/tmp/.) (r) file (undefinedfilename)"},
        {"(/tmp/.) (w) file", "(/tmp/.) (w) file (ioerror)"},
        {"(/tmp/.) run", "(/tmp/.) run (undefinedfilename)"},
        {"(/tmp/.) status", "false"},
        {"(a\\001b) (r) file", "(a\x01" "b) (r) file (undefinedfilename)"},
    };
    for (const ProgramCase &c : cases)
        EXPECT_EQ(s.run(c.program), c.stack) << c.program;
    // A zero byte would otherwise cut the name to the file abc.PS.
    EXPECT_EQ(s.run("(abc.PS\\000x) (r) file"), std::string("(abc.PS\0x) (r) file (undefinedfilename)", 39));
    EXPECT_EQ(s.run("(" + longName + ") (r) file"), "(" + longName + ") (r) file (undefinedfilename)");
    EXPECT_EQ(s.run("(" + longName + ") status"), "false");
    EXPECT_FALSE(exists(dir.dir + "/new.txt"));
    EXPECT_EQ(Scratch::read(dir.dir + "/abc.PS"), "1 2 add");
}

// deletefile and renamefile find the file and then touch nothing: ioerror, operands back.
TEST(PsFileOps, DeleteAndRenameLeaveFilesInPlace)
{
    Scratch dir;
    Programs s;
    const std::string path = dir.file("keep.PS", "precious");
    const ProgramCase cases[] = {
        {"(keep) deletefile", "(keep) deletefile (ioerror)"},
        {"(keep.PS) (gone.PS) renamefile", "(keep.PS) (gone.PS) renamefile (ioerror)"},
        {"(nosuch) deletefile", "(nosuch) deletefile (undefinedfilename)"},
        {"(nosuch) (x) renamefile", "(nosuch) (x) renamefile (undefinedfilename)"},
        {"1 deletefile", "1 deletefile (typecheck)"},
        {"(keep) renamefile", "(keep) renamefile (stackunderflow)"},
    };
    s.check(cases);
    EXPECT_EQ(Scratch::read(path), "precious");
    EXPECT_FALSE(exists(dir.dir + "/gone.PS"));
    const PS_String name("keep.PS");
    EXPECT_FALSE(PS_Delete_File(name, PS_String(".PS")));
    EXPECT_FALSE(PS_Rename_File(name, PS_String("other.PS")));
    EXPECT_EQ(Scratch::read(path), "precious");
}

// A file given an output stream writes its bytes; writehexstring as lower-case digit pairs.
TEST(PsFileOps, WritersOnAnOutputStream)
{
    Scratch dir;
    Programs s;
    dir.file("out.PS", "");
    s.run("(out.PS) (w) file");
    PS_File_Record *r = PS_File_Of(PS_Get_Operand(s.env, 1));
    ASSERT_NE(r, nullptr);
    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    r->output = out;
    // Goes on with the stack as it is.
    PS_Item *more = PS_Create_String_Item(
        s.env, PS_String("dup <4ac8> writehexstring dup (xy) writestring dup 65 write dup 321 write bytesavailable"));
    PS_Push_Exec(s.env, more);
    PS_Run(s.env);
    EXPECT_EQ(s.stack(), "123");
    std::rewind(out);
    char b[16] = {};
    const size_t n = std::fread(b, 1, sizeof b, out);
    EXPECT_EQ(std::string(b, n), "4ac8xyAA");
    s.run("");
    std::fclose(out);
}

TEST(PsFileOps, EexecAndCurrentfile)
{
    Scratch dir;
    Programs s;
    // closefile inside an eexec section ends the decryption and leaves the file open.
    const std::string path = dir.file("sec.txt", "abcd1234 plain");
    s.run("(" + path + ") (r) file");
    PS_Item *file = held(PS_Get_Operand(s.env, 1));
    PS_Start_Eexec(s.env, file);
    ASSERT_EQ(PS_File_Of(file)->eexecActive, 1);
    EXPECT_EQ(PS_Function_closefile(s.env), nullptr);
    EXPECT_EQ(PS_File_Of(file)->eexecActive, 0);
    EXPECT_NE(PS_File_Of(file)->stream, nullptr);
    PS_Push_Operand(s.env, file);
    EXPECT_EQ(PS_Function_closefile(s.env), nullptr);
    EXPECT_EQ(PS_File_Of(file)->stream, nullptr);
    PS_Release_Item(s.env, &file);
    // A running file reads its own data after the token that asks for it.
    const std::string prog =
        dir.file("self.ps", "currentfile 10 string readline\nhello\ncurrentfile 2 string readhexstring\n4142\n"
                            "currentfile type /filetype eq\n");
    EXPECT_EQ(s.run("(" + prog + ") run"), "(hello     ) true (AB) true true");
    // closefile of the running file ends it there.
    const std::string ends = dir.file("ends.ps", "1 currentfile closefile 2\n");
    EXPECT_EQ(s.run("(" + ends + ") run 3"), "1 3");
}

namespace {

PS_Environment *haltedEnv = nullptr;
int64_t stepsTaken = 0, haltAt = 0;
void haltAtStep()
{
    if (++stepsTaken == haltAt)
        PS_Halt(haltedEnv);
}

} // namespace

// A name read from a running file is found and run one step after its token, as from the exec
// stack: a halt between the two (a step budget's end) leaves the operator unrun. Names standing
// for procedures, literals or nothing, names inside a procedure's braces, a long name and a name
// at the very end of the file all take the same steps. For each file: the operand stack after
// the halt at each step, until the run ends by itself.
TEST(PsFileOps, NamesOfARunningFileTakeTheirSteps)
{
    Scratch dir;
    Programs s;
    const struct Case {
        const char *file, *halted;
    } cases[] = {
        {"1 2 add 3 mul\n", "1|1 2|1 2|3|3 3|3 3|9|9|9"},
        {"5 3 add", "5|5 3|5 3|8|8"},
        {"/less { sub } def 5 3 less\n",
         "/less|/less ?|/less ? sub|/less ? sub|/less {sub}|/less {sub}||5|5 3|5 3|5 3|2|2|2|2"},
        {"/x 7 def x x%c\nadd\n", "/x|/x 7|/x 7|||7|7|7 7|7 7|7 7|14|14|14"},
        // The error's handler runs in steps of its own.
        {"2 nosuchname 3\n", "2|2|2 nosuchname|2 nosuchname (undefined)|2 nosuchname (undefined)|"
                              "2 nosuchname (undefined)|2 nosuchname (undefined) 3|2 nosuchname (undefined) 3|"
                              "2 nosuchname (undefined) 3"},
        {"{ 1 2 add } exec\n", "?|? 1|? 1 2|? 1 2 add|? 1 2 add|{1 2 add}|{1 2 add}||1|1 2|3|3|3|3"},
        {"/abcdefghijklmnopqrstuvwxyz /add load def 1 2 abcdefghijklmnopqrstuvwxyz\n",
         "/abcdefghijklmnopqrstuvwxyz|/abcdefghijklmnopqrstuvwxyz /add|/abcdefghijklmnopqrstuvwxyz /add|"
         "/abcdefghijklmnopqrstuvwxyz --add--|/abcdefghijklmnopqrstuvwxyz --add--||1|1 2|1 2|3|3|3"},
        {"1 2 exch{pop}exec\n", "1|1 2|1 2|2 1|2 1 ?|2 1 ? pop|2 1 ? pop|2 1 {pop}|2 1 {pop}|2 1|2|2|2|2"},
    };
    haltedEnv = s.env;
    for (const Case &c : cases) {
        const std::string path = dir.file("steps.ps", c.file);
        std::string halted;
        for (haltAt = 1; haltAt < 100; ++haltAt) {
            s.run("(" + path + ") (r) file cvx");
            PS_Item *file = PS_Pop_Operand(s.env);
            PS_Push_Exec(s.env, file);
            PS_Release_Item(s.env, &file);
            stepsTaken = 0;
            s.env->stepHook = haltAtStep;
            PS_Run(s.env);
            s.env->stepHook = nullptr;
            if (!s.env->halted)
                break;
            halted += (haltAt > 1 ? "|" : "") + s.stack();
            // As the conversion's reset after a halt: a halt inside braces leaves them open.
            s.env->halted = 0;
            s.env->procedureDepth = 0;
        }
        EXPECT_EQ(halted, c.halted) << c.file;
        EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0) << c.file;
    }
    // A file run by a name of a running file reads its own names the same way, inside that step.
    const std::string inner = dir.file("inner.ps", "1 2 add /x 4 def\n");
    const std::string outer = dir.file("outer.ps", "(" + inner + ") run x mul 2 add\n");
    EXPECT_EQ(s.run("(" + outer + ") run"), "14");
    EXPECT_EQ(PS_Stack_Height(s.env->execStack), 0);
}

// Decimals read from a running file are the floats strtof makes of their text, bit for bit: short
// ones (7 digits or fewer, 10 or fewer after the dot) come from their digits at once, longer
// ones, exponents and malformed ones from strtof; halfway cases and the smallest steps included.
TEST(PsFileOps, DecimalsOfARunningFileAreStrtofs)
{
    Scratch dir;
    Programs s;
    std::vector<std::string> texts = {"0.03",     "-0.0",      "+.5",        "5.",        "-.5",      ".0000000001",
                                      "9999999.", "0.9999999", "16777217.", "1677721.7", "3.4028235", "0.1000001",
                                      "1.0000001", "00000.07",  "1.5e3",     "1.2.3",     "-1.",      "123.45678"};
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    while (texts.size() < 1900) {
        const int digits = 1 + int(next() >> 16) % 9;
        std::string t = (next() >> 20) % 2 ? "-" : "";
        const int dot = int(next() >> 16) % (digits + 1);
        for (int k = 0; k < digits; ++k) {
            if (k == dot)
                t += '.';
            t += char('0' + (next() >> 16) % 10);
        }
        if (dot == digits)
            t += '.';
        texts.push_back(t);
    }
    std::string program;
    for (const std::string &t : texts)
        program += t + "\n";
    const std::string path = dir.file("decimals.ps", program);
    s.run("(" + path + ") run");
    ASSERT_EQ(PS_Stack_Height(s.env->operandStack), int32_t(texts.size()));
    for (size_t k = 0; k < texts.size(); ++k) {
        const PS_Item *item = PS_Get_Operand(s.env, int32_t(texts.size() - k));
        ASSERT_EQ(item->type, PS_TYPE_REAL) << texts[k];
        const float want = std::strtof(texts[k].c_str(), nullptr);
        uint32_t got, wanted;
        std::memcpy(&got, &item->value.real, 4);
        std::memcpy(&wanted, &want, 4);
        EXPECT_EQ(got, wanted) << texts[k];
    }
}
