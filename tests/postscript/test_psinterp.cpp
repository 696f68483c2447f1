// The scanner, file decoding, the execution loop, the graphics state and colour operators and
// start-up, run in a started environment.
#include "psfixtures.h"

#include "pscolor.h"
#include "psdict.h"
#include "pseps.h"
#include "psexec.h"
#include "psfile.h"
#include "psgstate.h"
#include "psinit.h"
#include "psopcodes.h"
#include "psscan.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Scanner input from a C string.
const char *scanText = nullptr;
// The end is kept as a length, so the text may hold zero bytes.
size_t scanAt = 0, scanLength = 0;
// Goes on returning PS_EOT once the text is used up, so the scanner may ask again after the end.
char fromText(PS_Environment *)
{
    return scanAt < scanLength ? scanText[scanAt++] : PS_EOT;
}

std::vector<std::string> tokens(PS_Environment *env, const std::string &text)
{
    scanText = text.data();
    scanLength = text.size();
    scanAt = 0;
    char c = fromText(env);
    std::vector<std::string> out;
    // The limit ends the loop if the scanner stops making progress.
    for (int guard = 0; guard < 100; ++guard) {
        PS_Item *t = nullptr;
        PS_Scan_Token(env, c, t, fromText);
        if (!t) {
            if (c == PS_EOT)
                break;
            out.push_back("<none>");
            continue;
        }
        // A new token has no holder yet. Taking a reference first lets the release below free it.
        PS_Ref_Item(t);
        out.push_back(Started::describe(t));
        PS_Release_Item(env, &t);
    }
    return out;
}

std::string joined(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &t : v)
        s += (s.empty() ? "" : "|") + t;
    return s;
}

std::string tempPath(const char *name)
{
    return processScratch() + "/" + name;
}

void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lowest byte first, as the DOS EPS header and PFB segment lengths need it: le32(30) is 1e 00 00
// 00. The braces build the string from single characters, so zero bytes are kept.
std::string le32(uint32_t v)
{
    return std::string{char(v & 255), char(v >> 8 & 255), char(v >> 16 & 255), char(v >> 24 & 255)};
}

// Highest byte first, for the lengths of POST segments: be32(5) is 00 00 00 05.
std::string be32(uint32_t v)
{
    return std::string{char(v >> 24 & 255), char(v >> 16 & 255), char(v >> 8 & 255), char(v & 255)};
}

// What a file delivers through the scanner's character source, up to its end.
std::string delivered(PS_Environment *env, const std::string &path, bool eexec = false)
{
    PS_Item *name = held(PS_Create_String_Item(env, PS_String(path.c_str())));
    PS_Item *access = held(PS_Create_String_Item(env, PS_String("r")));
    PS_Item *file = nullptr;
    PS_Item *e = PS_Create_File_Item(env, name, access, &file);
    PS_Release_Item(env, &name);
    PS_Release_Item(env, &access);
    // A non-null result is an error item that belongs to the caller. There is no file to release
    // in that case.
    if (e) {
        PS_Release_Item(env, &e);
        return "<ioerror>";
    }
    PS_Ref_Item(file);
    std::string out;
    if (eexec)
        PS_Start_Eexec(env, file);
    // The size limit stops a source that never reports its end. It lies above the longest case,
    // 65537 bytes.
    for (char c; (c = PS_File_Get_Char(env, file)) != PS_EOT && out.size() < 100000;)
        out += c;
    PS_Release_Item(env, &file);
    return out;
}

} // namespace

TEST(PsScanner, Tokens)
{
    Started s;
    PS_Dict_Put_Name(s.env, s.env->procsetdict, PS_String("Known"), PS_Create_String_Item(s.env, PS_String("k.ps")));
    PS_Dict_Put_Name(s.env, s.env->loadedResources, PS_String("Done"),
                     PS_Create_String_Item(s.env, PS_String("Loaded")));
    // Some rows worked out: 16#FF is 15 * 16 + 15 = 255, while 2#102 stays a name because 2 is no
    // binary digit. \101 is octal for 65, "A". An octal escape takes at most three digits, so
    // \0123 is character 10 followed by "3". A procedure set listed in loadedResources, here Done,
    // is skipped up to its end comment, while the body of Other is scanned.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"12abc 12 1.5e3 -.5", "12abc|12|1500r|-0.5r"},
        {"16#FF 2#102 8#17 - +", "255|2#102|15|0|0"},
        {"(a(b)c) (a\\101b) (a\\qb) (\\0123)", "(a(b)c)|(aAb)|(aqb)|(\n3)"},
        {"<41 42 4> <> (unterminated", "(AB)|()|(unterminated)"},
        {"/abc //true //nosuch /", "/abc|true|/nosuch|/"},
        {"[ ] { } ) >", "mark|--]--|?|--}--|)|>"},
        {"% one\n% two\n7", "<none>|7"},
        {"1\x85" "2", "1|2"},
        {"%%BeginProcSet: Done 1 0\n/skipped\n%%EndProcSet\n9", "<none>|9"},
        {"%%BeginProcSet: Other 1 0\n/kept\n%%EndProcSet\n9", "<none>|/kept|<none>|9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(joined(tokens(s.env, c.in)), c.out) << c.in;
}

// Tokens of a file run from the exec stack (its plain bytes are read straight from the stream):
// the same tokens as the general character source, at the end of the file, beside comments and
// in an eexec section too. Names the run would execute are read inside a procedure.
TEST(PsScanner, FileTokens)
{
    Started s;
    PS_Dict_Put_Name(s.env, s.env->loadedResources, PS_String("Done"),
                     PS_Create_String_Item(s.env, PS_String("Loaded")));
    const std::string path = tempPath("scanfile.ps");
    // Integers are kept up to the 32-bit limits, and one step beyond either limit gives a real.
    // Numbers with a base fill the 32 bits instead, so 16#FFFFFFFF is -1. A "%%" comment ends the
    // token before it without a space: "12%%BoundingBox" still gives 12.
    const struct {
        // A std::string and not a C string, because one row holds a zero byte and would end there.
        // That row gives its length, 29, by hand. Both of its strings have three characters: a,
        // zero, b and newline, tab, q.
        std::string bytes;
        const char *stack;
    } cases[] = {
        {"2147483647 2147483648 -2147483648 -2147483649 4294967296",
         "2147483647 2.14748e+09r -2147483648 -2.14748e+09r 4.29497e+09r"},
        {"0000000000012 123456789012345678901234567890 +12 -0 - + 7", "12 1.23457e+29r 12 0 0 0 7"},
        {"{16#FF 2#102 8#17 36#z 16#7FFFFFFF 16#FFFFFFFF 1#0 16#}", "{255 2#102 15 35 2147483647 -1 1#0 16#}"},
        {"{1.5 .5 -.5e2 1e3 12abc 1.2.3 -x 3]}", "{1.5r 0.5r -50r 1000r 12abc 1.2r -x 3 --]--}"},
        {"{1.5e3 +.5 12-3 . 1e -2.5E-1 3.5#1 1.5x 0.1(s)}", "{1500r 0.5r 12r 0r 1r -0.25r 3.5#1 1.5x 0.1r (s)}"},
        {"12%%BoundingBox: 0 0 9 9\n34 /ab%%Creator: me\n/cd{ab%x\ncd}", "12 34 /ab /cd {ab cd}"},
        {"1 %%BeginProcSet: Done 1 0\n/skipped\n%%EndProcSet\n2 3", "1 2 3"},
        {"1\x85\x01" "2\t/a\x7f/b(s)3<41>4[5", "1 2 /a /b (s) 3 (A) 4 mark 5"},
        {"1 2 345", "1 2 345"},
        {"-7", "-7"},
        {"/abc", "/abc"},
        {"/abc/de", "/abc /de"},
        {"12.", "12r"},
        // An escaped zero byte is kept as it is, like any character without an escape meaning.
        {std::string("(a\\\0b) length (\\n\\t\\q) length", 29), "3 3"},
        // Last: the procedure left open goes on collecting what later rows run.
        {"{ab}{cd", "{ab} ? cd"},
    };
    for (const auto &c : cases) {
        writeBytes(path, c.bytes);
        EXPECT_EQ(s.run("(" + path + ") run"), c.stack) << c.bytes;
    }
    // A name at the end of an eexec section (hexadecimal and binary), the file run as it decrypts.
    const std::string plain = tempPath("scanplain.txt");
    // The section ends in a name with nothing after it, so the scanner has to finish the token at
    // the end of the file.
    writeBytes(plain, "/abc 5 -2147483648 { 1 x2 } /last");
    // The same cipher bytes, written once as hexadecimal text and once as they are. The form has
    // to be told from the data: the first plain byte 01 is encrypted with the high key byte d9 to
    // d8, which is no hexadecimal digit, so the binary form can't pass for text.
    for (const char *form : {"c.hex().encode()", "c"}) {
        const std::string cmd = std::string("/usr/bin/python3 -c \"import sys; from fontTools.misc import eexec; "
                                            "d=open(sys.argv[1],'rb').read(); c,_=eexec.encrypt(b'\\x01\\x02zz'+d,55665); "
                                            "open(sys.argv[2],'wb').write(") +
                                form + ")\" " + plain + " " + path;
        // Needs python3 with fontTools. Without the cipher file the rest would only test the rows
        // above again, so the test stops here.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        PS_Item *name = held(PS_Create_String_Item(s.env, PS_String(path.c_str())));
        PS_Item *access = held(PS_Create_String_Item(s.env, PS_String("r")));
        PS_Item *file = nullptr;
        EXPECT_EQ(PS_Create_File_Item(s.env, name, access, &file), nullptr);
        PS_Release_Item(s.env, &name);
        PS_Release_Item(s.env, &access);
        ASSERT_NE(PS_File_Of(file), nullptr);
        PS_Ref_Item(file);
        // The interpreter is to run the file as a program and not to handle it as a value.
        file->executable = 1;
        // The rows above left operands behind, and the check below compares the whole stack.
        PS_Clear_Operand_Stack(s.env);
        PS_Start_Eexec(s.env, file);
        // Decryption has to be on before the file is run, or the cipher bytes would be scanned as
        // program text.
        ASSERT_EQ(PS_File_Of(file)->eexecActive, 1) << form;
        PS_Push_Exec(s.env, file);
        // The exec stack holds its own reference, so the file stays open for the run and goes away
        // when the stack lets go of it.
        PS_Release_Item(s.env, &file);
        PS_Run(s.env);
        EXPECT_EQ(s.stack(), "/abc 5 -2147483648 {1 x2} /last") << form;
    }
    std::remove(plain.c_str());
    std::remove(path.c_str());
}

// Every name a file's run reads is a new item, found again by its text: after each change of the
// dictionary stack, of a key or of a value it finds what a fresh lookup would.
TEST(PsScanner, FileNamesFoundAfterChanges)
{
    Started s;
    const std::string path = tempPath("scannames.ps");
    // The first v finds 1 in userdict, and so does the second, as the new d is still empty.
    // Defining v inside d gives 2 there and leaves 1 outside. After v becomes 3 outside, d still
    // gives 2. The new, empty d shows 3 again until it gets its own 4, and after the last end v is
    // 3.
    writeBytes(path, "/v 1 def v /d 1 dict def d begin v /v 2 def v end v /v 3 def v d begin v end v\n"
                     "/d 5 dict def d begin v /v 4 def v end v");
    EXPECT_EQ(s.run("(" + path + ") run"), "1 1 2 1 3 2 3 3 4 3");
    std::remove(path.c_str());
}

TEST(PsScanner, BoundingBoxComment)
{
    Started s;
    tokens(s.env, "%%BoundingBox: 10 20 300 400\n");
    // The comment lists left, bottom, right, top, but the array keeps both x limits before both y
    // limits: 10, 300, 20, 400.
    EXPECT_EQ(s.env->BoundingBox[0], 10);
    EXPECT_EQ(s.env->BoundingBox[2], 20);
    EXPECT_EQ(s.env->BoundingBox[1], 300);
    EXPECT_EQ(s.env->BoundingBox[3], 400);
    // "(atend)" brings no numbers, so the box read before must stay.
    tokens(s.env, "%%BoundingBox: (atend)\n");
    EXPECT_EQ(s.env->BoundingBox[3], 400);
}

TEST(PsFile, Decoding)
{
    Started s;
    // Holds the characters that change on the way: a newline and the byte 7f both arrive as a
    // return, and a tab as a space.
    const std::string body = "%!PS\n1 2\tadd\x7f\n";
    const std::string tiff(40, 'T');
    // The first DOS EPS header is 4 bytes of signature, six 4-byte numbers and 2 filler bytes, 30
    // in all, so the program starts at 30 and the TIFF right behind it. A POST length counts the
    // two type bytes, so "ab" has length 4. In a skipped segment it also counts its own 4 bytes,
    // so length 8 leaves 2 bytes to pass over. Lengths past the end of the data deliver what there
    // is.
    const struct {
        const char *name;
        std::string bytes;
        std::string out;
    } cases[] = {
        {"plain", body, "%!PS\r1 2 add\r\r"},
        {"DOS EPS with TIFF", std::string("\xc5\xd0\xd3\xc6", 4) + le32(30) + le32(uint32_t(body.size())) +
                                  le32(0) + le32(0) + le32(30 + uint32_t(body.size())) + le32(40) +
                                  std::string(2, '\xff') + body + tiff,
         "%!PS\r1 2 add\r\r"},
        {"DOS EPS section past the end", std::string("\xc5\xd0\xd3\xc6", 4) + le32(12) + le32(1000000) + "abc",
         "abc"},
        {"DOS EPS offset past the end", std::string("\xc5\xd0\xd3\xc6", 4) + le32(99999) + le32(3) + "abcdef", ""},
        {"PFB ascii, binary, end", std::string("\x80\x01", 2) + le32(4) + "abcd" + std::string("\x80\x02", 2) +
                                       le32(3) + "xyz" + std::string("\x80\x03", 2),
         "abcdxyz"},
        {"PFB length past the end", std::string("\x80\x01", 2) + le32(0xfffffff0u) + "ab", "ab"},
        {"POST segments", be32(2 + 2) + std::string("\x01\x00", 2) + "ab" + be32(8) + std::string("\x00\x00", 2) +
                              "zz" + be32(5) + std::string("\x02\x00", 2) + "cde" + be32(0) + std::string("\x05\x00", 2),
         "abcde"},
        {"POST length below 2", be32(1) + std::string("\x01\x00", 2) + "abcdef", ""},
        {"POST skip below 6", be32(3) + std::string("\x00\x00", 2) + "abcdef", ""},
        // Files are read in chunks of 64 KiB: the last chunk full, short or empty.
        {"empty file", "", ""},
        {"one full chunk", std::string(65535, 'a') + "b", std::string(65535, 'a') + "b"},
        {"a chunk and a byte", std::string(65536, 'a') + "b", std::string(65536, 'a') + "b"},
    };
    for (const auto &c : cases) {
        const std::string path = tempPath("decoding.bin");
        writeBytes(path, c.bytes);
        EXPECT_EQ(delivered(s.env, path), c.out) << c.name;
        std::remove(path.c_str());
    }
    // A file that can't be opened comes back as an error item, which delivered() turns into this
    // text.
    EXPECT_EQ(delivered(s.env, tempPath("no-such-file")), "<ioerror>");
}

TEST(PsFile, HexEexecMatchesFontTools)
{
    Started s;
    const std::string plain = tempPath("eexec.txt"), cipher = tempPath("eexec.hex");
    writeBytes(plain, "/FreeSerif findfont dup /Private 8 dict dup begin /RD{string currentfile exch readstring pop}");
    // fontTools encrypts with the eexec key; its hexadecimal text is broken into lines.
    const std::string cmd = "/usr/bin/python3 -c \"import sys; from fontTools.misc import eexec; "
                            "d=open(sys.argv[1],'rb').read(); c,_=eexec.encrypt(b'1234'+d,55665); "
                            "h=c.hex(); open(sys.argv[2],'w').write(chr(10).join(h[i:i+20] for i in range(0,len(h),20)))\" " +
                            plain + " " + cipher;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(plain);
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The hexadecimal digits come in lines of 20, so the line breaks must not count as data. The
    // four bytes "1234" put before the text are used up by the decryption and must not be
    // delivered.
    EXPECT_EQ(delivered(s.env, cipher, true), want);
    std::remove(plain.c_str());
    std::remove(cipher.c_str());
}

TEST(PsFile, Paths)
{
    // The same three strings serve each row, so a part that is missing has to be emptied and not
    // left from the row before.
    PS_String d, n, e;
    // The directory keeps its last slash. Only a dot behind that slash starts an extension, so
    // "a.b/c" has none.
    const struct {
        const char *path, *dir, *name, *ext;
    } splits[] = {{"c:/fonts/abc.pfb", "c:/fonts/", "abc", ".pfb"}, {"abc", "", "abc", ""}, {"a.b/c", "a.b/", "c", ""},
                  {"/x.ps", "", "x", ".ps"}};
    for (const auto &c : splits) {
        PS_Split_Path(PS_String(c.path), d, n, e);
        EXPECT_EQ(text(d), c.dir);
        EXPECT_EQ(text(n), c.name);
        EXPECT_EQ(text(e), c.ext);
    }
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    const std::string here = std::string(cwd) + "/";
    // The name's directory, base and extension over the defaults', over the working directory; a
    // leading slash alone gives no directory; each part ends at a zero byte.
    const struct {
        // The rows with a zero byte give their length by hand. In "a\0b/c.ps" the directory part
        // is cut to "a", and with "c" and ".ps" the result is "ac.ps". In "x\0y.ps" the base is
        // cut to "x", and the directory comes from the defaults.
        std::string name, defaults, merged;
    } merges[] = {
        {"x.ps", "d:/work/old.ps", "d:/work/x.ps"},
        {"", "", here},
        {"/tmp/a/glyph.eps", "", "/tmp/a/glyph.eps"},
        {"PS_SETUP.PS", "", here + "PS_SETUP.PS"},
        {"/x.ps", "", here + "x.ps"},
        {"a.b/c", "d/e.f", "a.b/c.f"},
        {".ps", "dir/base", "dir/base.ps"},
        {std::string("a\0b/c.ps", 8), "", "ac.ps"},
        {std::string("x\0y.ps", 6), "d/old.eps", "d/x.ps"},
    };
    PS_String r;
    for (const auto &c : merges) {
        PS_String name, defaults;
        // Appending with a length carries the zero bytes over, which building from a C string
        // would not do.
        name.append(c.name.data(), int32_t(c.name.size()));
        defaults.append(c.defaults.data(), int32_t(c.defaults.size()));
        PS_Merge_Path(r, name, defaults);
        EXPECT_EQ(text(r), c.merged) << c.name;
        // The result may be the name or the defaults themselves.
        PS_Merge_Path(name, name, defaults);
        EXPECT_EQ(text(name), c.merged) << c.name;
        // Built from C strings, the name ends at its first zero byte, so a row with one merges
        // differently from c.merged. The result is therefore compared with a plain merge of the
        // same cut inputs.
        PS_Merge_Path(defaults, PS_String(c.name.c_str()), defaults);
        PS_Merge_Path(r, PS_String(c.name.c_str()), PS_String(c.defaults.c_str()));
        EXPECT_EQ(text(defaults), text(r)) << c.name;
    }
}

TEST(PsExec, Loop)
{
    Started s;
    // The rows share one environment, so definitions such as p and a stay for the rows after them.
    // Without an error handler of the test's own, an undefined name leaves nothing on the stack
    // and the run goes on, while inside stopped it ends the procedure and gives true.
    const struct {
        // In the row with n, the value of n is the executable name a, so running n runs a and
        // gives 9. Once a is 2, the same procedure p has to give 2, so a remembered lookup must
        // not keep the old value.
        const char *program, *stack;
    } cases[] = {
        {"1 2 /x", "1 2 /x"},
        {"{ 1 2 add }", "{1 2 add}"},
        {"{1 {2} 3} exec", "1 {2} 3"},
        {"/p { 7 } def p", "7"},
        // A procedure's names, run twice so that the second run finds them where they were found:
        // literals are pushed, executable values run, a new definition is seen.
        {"/a 5 def /s (t) def /x (3 4) cvx def /q { a s x } def q q", "5 (t) 3 4 5 (t) 3 4"},
        {"/n /a cvx def /a 9 def /m [1] def /p { n m } def p p /a 2 def p", "9 [1] 9 [1] 2 [1]"},
        {"1\n2 3", "3"},
        {"undefinedname 5", "5"},
        {"true { 1 } if false { 2 } if", "1"},
        {"true { 1 } { 2 } ifelse", "1"},
        {"{ nosuch } stopped", "true"},
        {"{ 3 } stopped", "3 false"},
        {"{ stop } stopped", "true"},
        {"{ exit } loop 4", "4"},
        {"[ 1 2 ]", "[1 2]"},
        {"systemdict /break", "-dict- /break"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.run(c.program), c.stack) << c.program;
    // An operator item of an opcode past the table does nothing.
    PS_Item *op = held(PS_Create_Operator_Item(s.env, 262));
    // Null means that there is no error item to handle.
    EXPECT_EQ(PS_Execute_Operator(s.env, op), nullptr);
    PS_Release_Item(s.env, &op);
    // A stray } leaves the depth below 0; a later procedure runs its contents.
    s.run("}");
    // The depth goes from 0 to -1. The next "{" only brings it back to 0, which counts as outside
    // a procedure.
    EXPECT_EQ(s.env->procedureDepth, -1);
    // add runs instead of being collected.
    EXPECT_EQ(s.run("{ 1 2 add }"), "{3}");
    // Takes the address of the pointer, and s.env is used again afterwards for the depth the reset
    // has restored.
    PS_Reset(&s.env);
    EXPECT_EQ(s.env->procedureDepth, 0);
}

TEST(PsExec, ErrorInItsOwnHandlerKeepsTheDictionaryStack)
{
    Started s;
    // Running the text leaves the procedure {foo} on the operand stack, and popping it hands the
    // reference to the test.
    PS_Item *handler = s.run("{ foo }").empty() ? nullptr : PS_Pop_Operand(s.env);
    ASSERT_TRUE(handler);
    // The handler itself uses an undefined name, so handling the error raises the same error
    // again.
    PS_Dict_Put_Name(s.env, s.env->errordict, PS_String("undefined"), handler);
    // The dictionary keeps its own reference, so the handler stays usable for the run below.
    PS_Release_Item(s.env, &handler);
    const int32_t dicts = PS_Stack_Height(s.env->dictStack);
    s.run("foo 6");
    // Whatever the handling of the nested error puts on the dictionary stack must be taken off
    // again, or later names would be looked up in the wrong dictionary.
    EXPECT_EQ(PS_Stack_Height(s.env->dictStack), dicts);
    // Position 1 is the top of the dictionary stack, where definitions go.
    EXPECT_EQ(PS_Get_Dict(s.env, 1), s.env->userdict);
}

TEST(PsStartup, Definitions)
{
    Started s;
    EXPECT_EQ(s.run("version appletalktype mark [ null true false"), "(47.0) (LaserWriter) mark mark ? true false");
    PS_Item *brk = PS_Dict_Get(s.env->systemdict, PS_String("break"));
    PS_Item *ext = PS_Dict_Get(s.env->systemdict, PS_String("exit"));
    ASSERT_TRUE(brk && ext);
    // break and exit share one opcode, so both leave a loop in the same way.
    EXPECT_EQ(brk->value.opcode, 79);
    EXPECT_EQ(ext->value.opcode, 79);
    PS_Release_Item(s.env, &brk);
    PS_Release_Item(s.env, &ext);
    // findfont has an opcode name, checked below, but no entry in systemdict after start-up.
    EXPECT_EQ(PS_Dict_Get(s.env->systemdict, PS_String("findfont")), nullptr);
    EXPECT_STREQ(PS_Opcode_Code_Name(79), "PS_OP_EXIT");
    EXPECT_STREQ(PS_Opcode_Code_Name(241), "PS_OP_FINDFONT");
    EXPECT_STREQ(PS_Opcode_Code_Name(120), "PS_OP_EQUALEQUALSIGN");
    // A definition in userdict survives a reset; the dictionary stack is systemdict and userdict.
    s.run("/kept 5 def");
    // The name is looked up only after the reset, so its value shows that userdict itself was kept
    // and not merely created again.
    PS_Reset(&s.env);
    EXPECT_EQ(PS_Stack_Height(s.env->dictStack), 2);
    EXPECT_EQ(s.run("kept"), "5");
    EXPECT_EQ(s.run("setoffset 1"), "1");
}

TEST(PsStartup, MissingSetupFilePrintsOneLine)
{
    // Declared before the environment, so its destructor runs after the environment is released.
    VmBalance balance;
    testing::internal::CaptureStdout();
    PS_Environment *env = nullptr;
    // The folder is put in front of the file name as it is, so it has to bring its own last slash.
    PS_Init(&env, "no-such-setup.ps", "/nonexistent/");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, ">>> PS (PS_Load_File) File not found : /nonexistent/no-such-setup.ps\n");
    // A missing setup file still leaves an environment behind, and the caller has to release it.
    PS_Release_Environment(&env);
}

TEST(PsGState, Operators)
{
    Started s;
    // Each error handler is the string of its name: run as program text, it pushes itself.
    registerErrorNames(s.env);
    // In the error rows the operands stay on the stack, followed by the name of the operator and
    // the string the handler pushed. Line caps run from 0 to 2, so 3 is a rangecheck, while 1.5
    // has the wrong type. An effective black of 0.5 gives 1 - 0.5 in each colour. The last row
    // finds nothing saved and keeps the width 7 of the row before, so the order of these two
    // matters.
    const struct {
        const char *program, *stack;
    } cases[] = {
        {"3 setlinecap", "3 setlinecap (rangecheck)"},
        {"1.5 setlinecap", "1.5r setlinecap (typecheck)"},
        {"2 setlinecap currentlinecap", "2"},
        {"[3 0] 1 setdash", "[3 0] 1 setdash (rangecheck)"},
        {"[3.5] 1 setdash", "[3.5r] 1 setdash (typecheck)"},
        {"[2 1] 4 setdash currentdash", "[2 1] 4r"},
        {"1 setmiterlimit currentmiterlimit", "1r"},
        {"0 setflat", "0 setflat (rangecheck)"},
        {"0.005 setgray currentrgbcolor currentgray", "0.005r 0.005r 0.005r 0r"},
        {"0.005 setgray currentcmykcolor", "0.995r 0.995r 0.995r 1r"},
        {"0 0 0 0.5 setcmykcolor currentrgbcolor", "0.5r 0.5r 0.5r"},
        {"1 2 {1} 3 4 {2} 5 6 {3} 7 8 {4} setcolorscreen currentcolorscreen",
         "1r 2r {1} 3r 4r {2} 5r 6r {3} 7r 8r {4}"},
        {"currentblackgeneration", "{--dup-- 0.5r --le-- {--pop-- 0} --if--}"},
        {"currentundercolorremoval", "{}"},
        {"7 setlinewidth gsave 2 setlinewidth grestore currentlinewidth", "7r"},
        {"grestore currentlinewidth", "7r"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.run(c.program), c.stack) << c.program;
    // The line width is still 7 from the rows above, so the 1 found below comes from this
    // operator.
    s.run("initgraphics");
    const PS_GState *gs = PS_Current_GState(s.env);
    ASSERT_TRUE(gs->clipPath && gs->clipPath->segments);
    float maxX = 0, maxY = 0;
    // The largest end point of the clip path gives the far corner of the page. A moveto is left
    // out, since the line fields are read only for the other kinds.
    for (const PS_Segment *g = gs->clipPath->segments; g; g = g->next)
        if (g->kind != PS_SEG_MOVETO)
            maxX = std::max(maxX, g->line.ex), maxY = std::max(maxY, g->line.ey);
    EXPECT_EQ(maxX, 612);
    EXPECT_EQ(maxY, 792);
    EXPECT_EQ(gs->lineWidth, 1);
    // The box is empty again: its lower limit starts so high that the first point drawn is bound
    // to lie below it.
    EXPECT_GT(s.env->BoundingBox[0], 1e38f);
}

TEST(PsColor, Conversions)
{
    float r, g, b, h, sat, v;
    // Full black alone uses up each colour, since 0.2 + 1 is already past 1, so the other three
    // inks make no difference.
    PS_CMYK_To_RGB(0.2f, 0.3f, 0.4f, 1, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
    PS_RGB_To_HSB(1, 1, 0, &h, &sat, &v);
    // Hue runs from 0 to 1 for the full circle, and yellow lies at 60 of 360 degrees.
    EXPECT_FLOAT_EQ(h, 1.0f / 6);
    EXPECT_FLOAT_EQ(sat, 1);
    PS_HSB_To_RGB(h, sat, v, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 1);
    EXPECT_FLOAT_EQ(g, 1);
    // The way back goes through rounded thirds and sixths, so zero is only met closely.
    EXPECT_NEAR(b, 0, 1e-6);
    float r1, g1, b1;
    // Hue 1 is the same point of the circle as hue 0, and both must take the same branch to give
    // exactly equal colours.
    PS_HSB_To_RGB(1, 0.5f, 0.8f, &r, &g, &b);
    PS_HSB_To_RGB(0, 0.5f, 0.8f, &r1, &g1, &b1);
    EXPECT_EQ(r, r1);
    EXPECT_EQ(g, g1);
    EXPECT_EQ(b, b1);
    float L, S;
    // The fourth argument is the value of a full component, so red is 1, 0, 0 and its lightness is
    // (1 + 0) / 2.
    PS_RGB_To_HLS(255, 0, 0, 255, &h, &L, &S);
    EXPECT_EQ(h, 0);
    EXPECT_FLOAT_EQ(L, 0.5f);
    EXPECT_FLOAT_EQ(S, 1);
    PS_RGB_To_HLS(255, 128, 128, 255, &h, &L, &S);
    const float d = 1 - 128.0f / 255;
    EXPECT_GT(L, 0.5f);
    EXPECT_FLOAT_EQ(S, d / (2 - d));
    // This wheel counts in degrees and spaces the colours in its own way: yellow is at 120 and
    // green at 180, where the usual hue circle has 60 and 120.
    PS_RGB_To_HLS_Wheel(255, 255, 0, 255, &h, &L, &S);
    EXPECT_FLOAT_EQ(h, 120);
    PS_RGB_To_HLS_Wheel(0, 255, 0, 255, &h, &L, &S);
    EXPECT_FLOAT_EQ(h, 180);
    // A cube of 6 * 6 * 6 has 216 entries, and white is the last: 5 * 36 + 5 * 6 + 5 = 215.
    EXPECT_EQ(PS_Color_Cube_Index(0xffffff, 6, 6, 6), 215u);
}
