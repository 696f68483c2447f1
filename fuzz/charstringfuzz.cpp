// Feeds any charstring bytes to T1FO under a fixture font with flex, hint replacement and looping
// OtherSubrs, accented glyphs and Subrs of the input's own: random commands, numbers cut by the
// end, self-calling Subrs and accents must end with the interpreter's reports, never a crash, a
// hang or a leak. The font is then converted into Signets as a whole, and, written as a PFA file,
// into an OpenType CFF font.
#include "charstringfuzz.h"

// The replay test builds with the toolkit's headers, whose keyword macro would rename the
// interpreter's record fields.
#undef slots

#include "psdict.h"
#include "psexec.h"
#include "psfonts.h"
#include "psinit.h"
#include "pseps.h"
#include "pst1fo.h"
#include "psfontsignets.h"
#include "tgfgeometry.h"
#include "type1convert.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

PS_Environment *fuzzEnv = nullptr;
int64_t steps = 0;

// A looping OtherSubrs procedure ends with the budget, as a conversion's loops do.
void countStep()
{
    if (++steps > 20000 && fuzzEnv)
        PS_Halt(fuzzEnv);
}

std::string encrypted(const std::string &plain)
{
    std::string out;
    uint16_t r = 4330;
    for (char p : std::string("kyv!") + plain) {
        const uint8_t c = uint8_t(uint8_t(p) ^ (r >> 8));
        r = uint16_t((c + r) * 52845u + 22719u);
        out += char(c);
    }
    return out;
}

std::string hex(const std::string &bytes)
{
    static const char *digits = "0123456789abcdef";
    std::string out = "<";
    for (char c : bytes) {
        out += digits[uint8_t(c) >> 4];
        out += digits[uint8_t(c) & 15];
    }
    return out + ">";
}

} // namespace

int fuzzCharstring(const uint8_t *data, size_t size)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < size && parts.size() < 9) {
        const size_t n = data[at++];
        const size_t take = n < size - at ? n : size - at;
        parts.emplace_back(reinterpret_cast<const char *>(data + at), take);
        at += take;
    }
    if (at < size)
        parts.emplace_back(reinterpret_cast<const char *>(data + at), size - at);
    if (parts.empty())
        parts.emplace_back();
    // The glyph is the first part (and the rest past the Subrs); the Subrs the others.
    std::string glyph = parts[0];
    if (parts.size() > 9)
        glyph += parts[9];
    std::string subrs;
    for (size_t i = 1; i < parts.size() && i < 9; ++i)
        subrs += " " + hex(encrypted(parts[i]));
    // Glyph A (65) is the input, acute (194) an accent, B (66) an accent on the input.
    const std::string font =
        "/F 12 dict dup begin /FontType 1 def /FontMatrix [0.001 0 0 0.001 0 0] def /FontBBox [0 0 1 1] def "
        "/Encoding StandardEncoding def /Private 4 dict dup begin /OtherSubrs [ {} {} {} { pop 3 } { { } loop } "
        "{ 0 0 moveto (A) show } ] def /Subrs [" + subrs + " ] def end def /CharStrings 4 dict dup begin /A " + hex(encrypted(glyph)) +
        " def /acute " + hex(encrypted(std::string("\x8b\xf8\x28\x0d\x8b\x8b\x15\xbd\x8b\x05\x0e", 11))) + " def /B " +
        hex(encrypted(std::string("\x8b\xf8\x88\x0d\x8b\xbd\xf7\x9c\xcc\xf7\x56\x0c\x06", 13))) +
        " def end def /Metrics 1 dict dup /B [0 500] put def end definefont setfont";
    // Every report goes to stdout, and many inputs report on every byte.
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0)
        dup2(null, 1);
    PS_Register_Font_Operators();
    PS_Environment *env = nullptr;
    PS_Init(&env, "no-such-setup-file.ps", "/nonexistent/");
    fuzzEnv = env;
    steps = 0;
    if (env)
        env->stepHook = countStep;
    const std::string program = font + " 0 0 moveto (AB) show (ABA) stringwidth pop pop";
    PS_Item *text = PS_Create_String_Item(env, PS_String(program.c_str()));
    if (text && env) {
        text->executable = 1;
        PS_Push_Exec(env, text);
        PS_Run(env);
    }
    // And the glyph alone, outside show.
    PS_Item *fontItem = env ? PS_Dict_Get(env->FontDirectory, PS_String("F")) : nullptr;
    PS_Item *cs = fontItem ? PS_Dict_Get(fontItem, PS_String("CharStrings")) : nullptr;
    PS_Item *a = cs ? PS_Dict_Get(cs, PS_String("A")) : nullptr;
    if (a) {
        env->halted = 0;
        steps = 0;
        PS_Item *error = nullptr;
        T1FO(env, a, &error);
    }
    PS_Release_Item(env, &a);
    PS_Release_Item(env, &cs);
    PS_Release_Item(env, &fontItem);
    // And the whole font as Signets, through the drawing side's glyph capture and clean-up.
    if (env) {
        env->halted = 0;
        steps = 0;
        const TGF_Services *services = TGF_Registered_Services();
        TGF_Register_Services(TGF_Drawing_Services());
        PS_String fontName;
        TGF_Font *signets = nullptr;
        int32_t count = 0;
        PS_Item *error = PS_Font_To_Signets(env, fontName, PS_String(), signets, count, 1);
        PS_Release_Item(env, &error);
        TGF_Delete_Font(signets);
        TGF_Register_Services(services);
    }
    fuzzEnv = nullptr;
    if (env)
        env->stepHook = nullptr;
    PS_Release_Environment(&env);
    // The same font as a file of its own, converted whole: every outline the input draws goes
    // through the CFF writer and the metrics into the sfnt tables.
    const std::string base = "/tmp/kyv-charstringfuzz-" + std::to_string(getpid());
    if (FILE *f = std::fopen((base + ".pfa").c_str(), "wb")) {
        std::string file = "%!PS-AdobeFont-1.0: F\n" + font.substr(0, font.rfind("setfont")) + "pop\n";
        const std::string type = "/FontType 1 def ";
        file.insert(file.find(type) + type.size(), "/FontName /F def ");
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
        type1SetStepBudget(20000);
        char error[512];
        type1ConvertFont((base + ".pfa").c_str(), (base + ".otf").c_str(), nullptr, nullptr, error, sizeof error);
        type1SetStepBudget(0);
        std::remove((base + ".pfa").c_str());
        std::remove((base + ".otf").c_str());
    }
    PS_Set_Startup_Text(nullptr);
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, 1);
        close(saved);
    }
    if (null >= 0)
        close(null);
    return 0;
}

#ifdef KYV_CHARSTRING_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzCharstring(data, size);
}
#endif
