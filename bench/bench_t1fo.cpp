// Every glyph of Latin Modern Roman through the Type 1 charstring interpreter, beside FreeType
// loading the same glyphs unscaled, in one run: T1FO decrypts and runs each charstring into a
// path (fill made inert), FreeType decodes it into an outline.
#include <benchmark/benchmark.h>

#include "psdict.h"
#include "psexec.h"
#include "psfonts.h"
#include "psinit.h"
#include "pseps.h"
#include "pspath.h"
#include "pst1fo.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *const kFont = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

// Drops the path as the capture would take it, without converting it.
PS_Item *inertFill(PS_Environment *env)
{
    return PS_Newpath(env);
}

// Processor time of this thread in milliseconds: other work on the machine disturbs it less than
// the wall clock.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_T1foBesideFreeTypeLatinModern(benchmark::State &state)
{
    PS_Register_Font_Operators();
    PS_Environment *env = nullptr;
    PS_Init(&env, "no-such-setup-file.ps", "/nonexistent/");
    PS_Item *e = PS_Set_Operator_Function(env, PS_String("fill"), inertFill);
    PS_Release_Item(env, &e);
    std::fflush(stdout);
    const std::string program = std::string("(") + kFont + ") run FontDirectory { exch pop setfont } forall";
    PS_Item *text = PS_Create_String_Item(env, PS_String(program.c_str()));
    text->executable = 1;
    PS_Push_Exec(env, text);
    PS_Run(env);
    PS_GState *gs = PS_Current_GState(env);
    PS_Item *charStrings = gs->currentFont ? PS_Dict_Get(gs->currentFont, PS_String("CharStrings")) : nullptr;
    std::vector<PS_Item *> glyphs;
    if (charStrings)
        for (int32_t i = 0; i < charStrings->value.dict->capacity; ++i)
            if (PS_Item *v = charStrings->value.dict->values[i]; v && v->type == PS_TYPE_STRING) {
                PS_Ref_Item(v);
                glyphs.push_back(v);
            }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    if (glyphs.empty() || FT_New_Face(library, kFont, 0, &face) != 0) {
        state.SkipWithError("Latin Modern Roman (Debian's lmodern) is not installed");
    } else {
        double t1fo = 0, freetype = 0;
        for (auto _ : state) {
            double start = cpuMs();
            for (PS_Item *g : glyphs) {
                PS_Clear_Current_Path(env);
                PS_Item *error = nullptr;
                T1FO(env, g, &error);
            }
            t1fo += cpuMs() - start;
            start = cpuMs();
            for (FT_Long i = 0; i < face->num_glyphs; ++i)
                FT_Load_Glyph(face, FT_UInt(i), FT_LOAD_NO_SCALE);
            freetype += cpuMs() - start;
        }
        const double n = double(state.iterations());
        state.counters["glyphs"] = double(glyphs.size());
        state.counters["freetype_glyphs"] = double(face->num_glyphs);
        state.counters["t1fo_cpu_ms"] = t1fo / n;
        state.counters["freetype_cpu_ms"] = freetype / n;
        state.counters["ratio"] = freetype > 0 ? t1fo / freetype : 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    for (PS_Item *&g : glyphs)
        PS_Release_Item(env, &g);
    PS_Release_Item(env, &charStrings);
    PS_Release_Environment(&env);
    PS_Set_Startup_Text(nullptr);
}
BENCHMARK(BM_T1foBesideFreeTypeLatinModern)->Unit(benchmark::kMillisecond);

} // namespace
