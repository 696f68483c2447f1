// CFF glyph data of the repository: every glyph written through the CFF
// writer of the target's build context, an unchanged CFF glyph replayed
// charstring by charstring from its source, any other glyph drawn from its
// outline, each under the name or CID, FD and codes the repository gives it.
#include "uglglyfoutline.h"

#include "cffbuild.h"
#include "cffnames.h"
#include "cffoutline.h"
#include "rwbcharacter.h"
#include "rwbconvert.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// State of one font write, made by uglCffBegin, hung on the repository's cffWrite and released by
// freeState. It must stay at one address during the write, since the entries of infos point into
// its links and names arrays.
struct CffWriteState {
    CffGlyphInfo *infos; // one per glyph of the repository
    // Further codes of glyphs that have more than one; the first code sits in the glyph's own
    // info.
    CffSupCode links[256];
    int linkCount;
    char *parkedName;     // glyph 0's own name while it is written as ".not.notdef"
    // Set while glyph 0 carries the substitute name. It is kept apart from parkedName because a
    // null there is a valid value: the glyph had no name of its own.
    int parked;
    char names[2][128];   // the names handed to the writer, alternately
    int nameSlot;
    int fdFromReader; // the current glyph's FD comes with the charstring copied
    // Highest FD index of the target, to which glyphBegin clamps an FD brought by the reader.
    int fdMax;
    UGLCffSource *kept; // the source whose subroutines the font keeps
};

CffWriteState *stateOf(UGLRepository *r)
{
    return r ? static_cast<CffWriteState *>(r->cffWrite) : nullptr;
}

bool isCffKind(uint32_t kind)
{
    return kind == UGL_TARGET_CFF || kind == UGL_TARGET_CID;
}

// The handle is cast on the strength of the kind alone, so callers go through here and test for
// null before they touch CFF members.
UGLCffSource *cffSourceOf(const UGLSource *s)
{
    return s && isCffKind(s->kind) ? static_cast<UGLCffSource *>(s->handle) : nullptr;
}

// Information for a glyph that is not in the repository. The name is a static array so that the
// pointer outlives the call, and code -1 stands for no encoding.
CffGlyphInfo synthetic(bool cid)
{
    static char notdef[] = ".notdef";
    CffGlyphInfo info{};
    info.flags = cid ? CFF_GLYPH_CID : 0;
    info.gname = CffString{cid ? nullptr : notdef, -1};
    info.encoding = CffSupCode{nullptr, -1};
    return info;
}

// Ends a write and undoes the renaming of glyph 0: the substitute name is freed and the glyph's
// own name, possibly null, is put back. Does nothing when no write is open, so failure paths and a
// new begin can call it freely.
void freeState(UGLRepository *r)
{
    CffWriteState *s = stateOf(r);
    if (!s)
        return;
    if (s->parked && r->glyphCount > 0) {
        std::free(r->glyphs[0].name);
        r->glyphs[0].name = s->parkedName;
    }
    std::free(s->infos);
    std::free(s);
    r->cffWrite = nullptr;
    r->currentGlyph = -1;
}

// The next link of a glyph's encoding chain, or the code already there.
void addCode(CffWriteState *s, CffGlyphInfo *info, int code)
{
    CffSupCode *c = &info->encoding;
    for (;;) {
        // -1 marks a head without a code. If one glyph has the codes 32 and 160, 32 fills the head
        // and 160 goes into a link taken from the state's pool.
        if (c->code == -1) {
            c->code = code;
            return;
        }
        if (c->code == code)
            return;
        if (!c->next)
            break;
        c = c->next;
    }
    // The 256 codes need at most 255 links, since the first code of a glyph takes none.
    if (s->linkCount >= 256)
        return;
    CffSupCode *link = &s->links[s->linkCount++];
    *link = CffSupCode{nullptr, code};
    c->next = link;
}

// Copies the name into one of two buffers in turn, so the name handed out before stays intact
// while the next one is prepared; the call after that overwrites it. Names are cut at 127
// characters. The copy is needed because uglCffGlyphName returns a static buffer that it reuses.
const char *keepName(CffWriteState *s, const char *name)
{
    char *slot = s->names[s->nameSlot ^= 1];
    std::snprintf(slot, sizeof s->names[0], "%s", name);
    return slot;
}

// The information of the glyph about to be written.
bool fillGlyphInfo(UGLRepository *r, int n, bool copied)
{
    CffWriteState *s = stateOf(r);
    UGLGlyph *g = uglGetGlyph(r, n);
    CffBuildContext *t = uglGetCffContext(r);
    if (!s || !g)
        return false;
    CffGlyphInfo *info = &s->infos[n];
    UGLCffSource *src = cffSourceOf(g->source);
    // The source can describe the glyph only when the index lies within its glyph count. It then
    // offers either a CID or a name, depending on siCid, and not both.
    const bool haveSi = src && g->index >= 0 && uint32_t(g->index) < src->names->glyphCount;
    const bool siCid = haveSi && src->names->isCid;
    const char *own = g->name;
    const char *siName = haveSi && !siCid ? uglCffGlyphName(src, uint32_t(g->index)) : nullptr;
    info->tag = uint16_t(n);
    if (r->operationFlags & UGL_OP_CID_OUTPUT) {
        const char *text = own ? own : siName;
        int cid = -1;
        // A repository name such as CID123 decides the CID, here 123. A name that is missing, does
        // not parse or gives a number outside 0 to 65535 falls back to the source's CID, and
        // without that the glyph cannot be written.
        if (!text || std::sscanf(text, "CID%d", &cid) != 1 || cid < 0 || cid > 65535)
            cid = siCid ? uglCffGlyphCid(src, uint32_t(g->index)) : -1;
        if (cid < 0 || cid > 65535)
            return false;
        int fdMax = cffBuildFontDictCount(t) - 1;
        if (fdMax < 0)
            fdMax = 0;
        s->fdMax = fdMax;
        // A copied glyph brings its FD along: reading it twice costs a
        // whole charstring run per glyph.
        s->fdFromReader = g->fd < 0 && haveSi && copied;
        // An FD set on the glyph wins over the source's. With three font dictionaries fdMax is 2,
        // so an FD of 5 becomes 2. While fdFromReader is set the 0 stored here is provisional:
        // glyphBegin replaces it in a replay, and copyKept passes the flag on to the writer.
        int fd = g->fd >= 0 && g->fd <= 255 ? g->fd
                 : haveSi && !s->fdFromReader ? uglCffGlyphFd(src, uint32_t(g->index))
                                              : 0;
        if (fd > fdMax)
            fd = fdMax;
        info->flags = CFF_GLYPH_CID;
        info->cid = uint16_t(cid);
        info->iFD = uint8_t(fd);
        info->gname = CffString{nullptr, -1};
        return true;
    }
    const char *name = own ? own : siName;
    if (!name) {
        // A glyph without a name gets one for good.
        char made[32];
        if (siCid)
            std::snprintf(made, sizeof made, "CID%d", uglCffGlyphCid(src, uint32_t(g->index)));
        else
            std::snprintf(made, sizeof made, "GID%d", n);
        const size_t len = std::strlen(made) + 1;
        char *copy = static_cast<char *>(std::malloc(len));
        if (!copy)
            return false;
        std::memcpy(copy, made, len);
        // The repository owns the name from here on, and later writes find it as the glyph's own.
        // It also rules out the byte-for-byte copy for them, since copyableTarget accepts only
        // glyphs without a name of their own.
        g->name = copy;
        name = copy;
    }
    info->flags = 0;
    info->gname = CffString{const_cast<char *>(keepName(s, name)), -1};
    info->cid = 0;
    info->iFD = 0;
    return true;
}

// The writer's own begin, with the repository's information of the
// current glyph in place of the reader's.
int glyphBegin(CffGlyphCallbacks *cb, CffGlyphInfo *offered)
{
    auto *r = static_cast<UGLRepository *>(cb->indirect_ctx);
    CffWriteState *s = stateOf(r);
    CffGlyphCallbacks *own = cffWriterGlyphCallbacks(static_cast<CffWriter *>(cb->direct_ctx));
    if (!s || !own || r->currentGlyph < 0)
        return CFF_GLYPH_FAIL;
    // In a replay the offered information is the reader's, and only its FD is taken, clamped to
    // the target's range. The rest comes from infos, which fillGlyphInfo prepared.
    if (s->fdFromReader && offered)
        s->infos[r->currentGlyph].iFD = uint8_t(offered->iFD > s->fdMax ? s->fdMax : offered->iFD);
    return own->beg(cb, &s->infos[r->currentGlyph]);
}

// Makes glyph n current and installs the callbacks that carry its data to the writer. They are a
// copy of the writer's own with begin replaced by glyphBegin, so its direct_ctx still leads to the
// writer while indirect_ctx leads to the repository. On failure currentGlyph goes back to -1,
// which glyphBegin refuses.
bool selectGlyph(UGLRepository *r, int n, bool copied)
{
    CffBuildContext *t = uglGetCffContext(r);
    r->currentGlyph = n;
    if (!fillGlyphInfo(r, n, copied)) {
        r->currentGlyph = -1;
        return false;
    }
    CffGlyphCallbacks cb = *cffWriterGlyphCallbacks(cffBuildWriter(t));
    cb.indirect_ctx = r;
    cb.beg = glyphBegin;
    // uglCffDrawOutline sends no stems when the stem callback is null, so drawn glyphs lose their
    // hints here as well as replayed ones.
    if (r->operationFlags & UGL_OP_NO_HINTS) {
        cb.stem = nullptr;
        cb.flex = nullptr;
    }
    cffBuildForgetGlyph(t);
    cffBuildSetGlyphCallbacks(t, &cb);
    return true;
}

void printWriterError(int status)
{
    std::printf("[ERROR] %s\n", cffWriterErrStr(status));
    std::fflush(stdout);
}

// Two null strings are equal, but a null string and an empty one are not.
bool sameString(const CffString &a, const CffString &b)
{
    if (!a.ptr || !b.ptr)
        return !a.ptr == !b.ptr;
    return std::strcmp(a.ptr, b.ptr) == 0;
}

// The top dictionary as edited against the one read: any difference (or a
// doubt, for bytes that only look different) asks for the whole rebuild.
bool sameTopDict(const CffTopDict *a, const CffTopDict *b)
{
    if (!a || !b)
        return false;
    for (auto field : {&CffTopDict::version, &CffTopDict::Notice, &CffTopDict::Copyright, &CffTopDict::FullName,
                       &CffTopDict::FamilyName, &CffTopDict::Weight, &CffTopDict::PostScript,
                       &CffTopDict::BaseFontName})
        if (!sameString(a->*field, b->*field))
            return false;
    if (!sameString(a->cid.CIDFontName, b->cid.CIDFontName) || !sameString(a->cid.Registry, b->cid.Registry)
        || !sameString(a->cid.Ordering, b->cid.Ordering))
        return false;
    if (a->isFixedPitch != b->isFixedPitch || a->ItalicAngle != b->ItalicAngle
        || a->UnderlinePosition != b->UnderlinePosition || a->UnderlineThickness != b->UnderlineThickness
        || a->UniqueID != b->UniqueID || std::memcmp(a->FontBBox, b->FontBBox, sizeof a->FontBBox) != 0
        || a->StrokeWidth != b->StrokeWidth || a->FSType != b->FSType
        || std::memcmp(&a->XUID, &b->XUID, sizeof a->XUID) != 0
        || std::memcmp(&a->BaseFontBlend, &b->BaseFontBlend, sizeof a->BaseFontBlend) != 0
        || a->cid.Supplement != b->cid.Supplement || a->cid.CIDFontVersion != b->cid.CIDFontVersion
        || a->cid.CIDFontRevision != b->cid.CIDFontRevision || a->cid.CIDFontType != b->cid.CIDFontType
        || a->cid.CIDCount != b->cid.CIDCount || a->cid.UIDBase != b->cid.UIDBase
        || a->sup.flags != b->sup.flags || a->sup.nGlyphs != b->sup.nGlyphs || a->FDArray.cnt != b->FDArray.cnt)
        return false;
    // The FDArray counts were found equal above, so one index serves both arrays.
    for (long i = 0; i < a->FDArray.cnt; ++i) {
        const CffFontDict &x = a->FDArray.array[i], &y = b->FDArray.array[i];
        if (!sameString(x.FontName, y.FontName) || x.PaintType != y.PaintType
            || std::memcmp(&x.FontMatrix, &y.FontMatrix, sizeof x.FontMatrix) != 0
            || std::memcmp(&x.Private, &y.Private, sizeof x.Private) != 0)
            return false;
    }
    return true;
}

// A write of the whole font as read, in its order, under its names, FDs and
// codes, where glyphs differ from the font as read only in their outlines:
// the charstrings of unchanged glyphs may then be copied byte for byte,
// with the subroutines and Private DICTs they use.
UGLCffSource *copyableTarget(UGLRepository *r, uint32_t count, const uint32_t *list, uint32_t flags)
{
    // Hints dropped or made anew, or a font of its own, rebuild every glyph.
    if (flags & ~uint32_t(UGL_OP_SUBROUTINIZE))
        return nullptr;
    UGLSource *target = uglGetSource(r, 0);
    UGLCffSource *src = cffSourceOf(target);
    if (!src || !src->bytes || !src->names || !src->context || count != r->glyphCount
        || r->glyphCount != src->names->glyphCount || int(r->glyphCount) != cffBuildGlyphCount(src->context))
        return nullptr;
    // Each glyph must stand at its source position with neither a name nor an FD of its own. One
    // rename or move sends the whole font to the rebuild, because the copy keeps the order, names
    // and FDs of the source bytes.
    for (uint32_t i = 0; i < r->glyphCount; ++i) {
        const UGLGlyph &g = r->glyphs[i];
        if ((list && list[i] != i) || g.source != target || g.index != int32_t(i) || g.name || g.fd >= 0)
            return nullptr;
    }
    // The copy also keeps the source's encoding, so a single changed code rules it out.
    for (int code = 0; code < 256; ++code)
        if (r->codeTable[code] != src->names->codes[code])
            return nullptr;
    // A write without edits runs every charstring as before, and so still
    // finds those the font as read cannot draw.
    bool edited = false;
    for (uint32_t i = 0; i < r->glyphCount && !edited; ++i)
        edited = r->glyphs[i].outline != nullptr;
    if (!edited)
        return nullptr;
    return sameTopDict(cffBuildFontInfo(src->context), src->context->top) ? src : nullptr;
}

// The copy of the font as read with the edited glyphs' charstrings drawn
// anew (no subroutine calls, hints only where autohinted, the width against
// its FD's widths):
// 0 written; -1 the font's structure cannot be followed, for the whole
// rebuild to take over; otherwise the failing status.
int writeAsRead(UGLRepository *r, UGLCffSource *src, uint8_t **bytes, uint32_t *length)
{
    // Works in stages: edited outlines are drawn through the writer to get their charstrings, the
    // writer's set is closed, and cffWriterReplaceCharstrings builds the new table from the source
    // bytes and these edits. The writer serves only to make charstrings here, so neither
    // uglCffBegin nor selectGlyph is involved.
    CffBuildContext *t = src->context;
    CffWriter *w = cffBuildWriter(t);
    const CffTopDict *top = t->top;
    if (!w || !top || top->FDArray.cnt < 1 || !top->FDArray.array)
        return -1;
    const bool cid = cffBuildIsCid(t) != 0;
    uint32_t editCount = 0;
    for (uint32_t g = 0; g < r->glyphCount; ++g)
        editCount += r->glyphs[g].outline ? 1 : 0;
    auto *edits = static_cast<CffCharstringEdit *>(std::calloc(editCount ? editCount : 1, sizeof(CffCharstringEdit)));
    if (!edits)
        return cffwErrNoMemory;
    int status = cffWriterBeginSet(w, CFF_WRITE_BASE);
    if (!status && (status = cffWriterBeginFont(w)))
        cffWriterEndSet(w);
    const bool begun = status == 0;
    if (status)
        printWriterError(status);
    uint32_t fed = 0;
    for (uint32_t g = 0; g < r->glyphCount && !status; ++g) {
        if (!r->glyphs[g].outline)
            continue;
        // A glyph marked for autohinting is drawn with its new hints.
        RwbCharacter *outline = nullptr;
        T1Hints *hints = nullptr;
        // The returned status is not needed: when autohinting fails, outline is still the edited
        // one and hints is null, so the glyph is drawn without hints.
        uglIndexRwbDataT1HintsAlloc(r, int(g), &outline, &hints);
        // The destructor runs on each way out of the loop body, the breaks included. Only with
        // hints is the outline a copy to delete; otherwise it is the edited outline, which belongs
        // to the repository.
        struct Hinted {
            RwbCharacter *outline;
            T1Hints *hints;
            ~Hinted()
            {
                if (hints)
                    rwb_delete(&outline);
                t1hints_delete(&hints);
            }
        } hinted{outline, hints};
        // The glyph stays in the FD that the font already gives it, so its new charstring must
        // code the width against that FD's default and nominal widths. Those of another FD would
        // decode to a different advance.
        int fd = cid ? uglCffGlyphFd(src, g) : 0;
        if (fd < 0 || fd >= top->FDArray.cnt)
            fd = 0;
        CffGlyphInfo info{};
        info.flags = cid ? CFF_GLYPH_CID : 0;
        info.tag = uint16_t(g);
        info.gname = CffString{nullptr, -1};
        info.encoding = CffSupCode{nullptr, -1};
        info.iFD = uint8_t(fd);
        const CffPrivateDict &p = top->FDArray.array[fd].Private;
        uint32_t size = 0;
        int ws = 0;
        // With a null buffer the last call only reports the size; the same call after the
        // allocation fills the program. Its index is the glyph's place among those sent to the
        // writer, not its glyph index: edits of glyphs 5 and 9 use 0 and 1.
        if (uglCffDrawOutline(outline, hints, &info, cffWriterGlyphCallbacks(w)) || (ws = cffWriterGlyphStatus(w))
            || (ws = cffWriterGlyphCharstring(w, fed, p.defaultWidthX, p.nominalWidthX, nullptr, 0, &size))) {
            if (ws)
                printWriterError(ws);
            std::printf("write cff glyphs : uglWriteCffGlyph(pugl,%u) failed with error code %d\n", g, 2);
            std::fflush(stdout);
            status = 2;
            break;
        }
        auto *program = static_cast<uint8_t *>(std::malloc(size ? size : 1));
        if (!program) {
            status = cffwErrNoMemory;
            break;
        }
        cffWriterGlyphCharstring(w, fed, p.defaultWidthX, p.nominalWidthX, program, size, &size);
        edits[fed++] = CffCharstringEdit{g, program, size};
    }
    // The set is closed after a failed glyph too, but only if it was opened. It gets no
    // dictionary, because the table is built from the source bytes and not from this set.
    if (begun) {
        cffWriterEndFont(w, nullptr);
        cffWriterEndSet(w);
    }
    if (!status) {
        uint8_t *out = nullptr;
        uint32_t outLength = 0;
        status = cffWriterReplaceCharstrings(src->bytes, src->length, edits, fed, &out, &outLength);
        // Becomes -1 so that uglWriteCffGlyphs goes on to the whole rebuild instead of failing.
        if (status == cffwErrBadSource) {
            status = -1;
        } else if (!status && outLength % 4) {
            // The table is padded as the whole rebuild pads it.
            auto *padded = static_cast<uint8_t *>(std::realloc(out, outLength + 4 - outLength % 4));
            if (!padded) {
                // A failed realloc leaves the old block allocated, so it has to be freed here.
                std::free(out);
                out = nullptr;
                status = cffwErrNoMemory;
            } else {
                out = padded;
                // A length of 1001 was enlarged to 1001 + 4 - 1 = 1004 bytes, and three zeros fill
                // the gap.
                while (outLength % 4)
                    out[outLength++] = 0;
            }
        }
        if (!status) {
            *bytes = out;
            *length = outLength;
        }
    }
    // Counts to fed and not to editCount, since after a failed glyph only the first fed entries
    // hold a program.
    for (uint32_t k = 0; k < fed; ++k)
        std::free(const_cast<uint8_t *>(edits[k].bytes));
    std::free(edits);
    // A failure to begin was printed where it happened; testing begun keeps it from being printed
    // twice.
    if (status >= cffwErrNoMemory && begun)
        printWriterError(status);
    return status;
}

// Unchanged glyphs of the target's own font keep their charstrings, and
// with them the font's subroutines, so that a rename, a glyph added or
// removed or a dictionary edit does not grow the font by what the
// subroutines saved. A font whose structure the writer cannot follow is
// rebuilt whole.
void keepSubroutines(UGLRepository *r, CffBuildContext *t)
{
    UGLCffSource *src = cffSourceOf(uglGetSource(r, 0));
    const CffTopDict *read = t ? t->top : nullptr;
    const CffTopDict *edited = cffBuildFontInfo(t);
    // Both dictionaries must have the same number of FDs, and not more than 256, the size of the
    // arrays below. When a test or the writer's call fails, kept stays null and copyKept leaves
    // every glyph to the replay.
    if (!src || src->context != t || !src->bytes || !read || !edited || read->FDArray.cnt < 1
        || read->FDArray.cnt > 256 || !read->FDArray.array || edited->FDArray.cnt != read->FDArray.cnt)
        return;
    const uint32_t fds = cffBuildIsCid(t) ? uint32_t(read->FDArray.cnt) : 1;
    float dflt[256], nominal[256];
    // The widths are those of the dictionary as read, not as edited, because the charstrings to be
    // kept were coded against them.
    for (uint32_t i = 0; i < fds; ++i) {
        dflt[i] = read->FDArray.array[i].Private.defaultWidthX;
        nominal[i] = read->FDArray.array[i].Private.nominalWidthX;
    }
    if (cffWriterKeepSubroutines(cffBuildWriter(t), src->bytes, src->length, dflt, nominal, fds) == 0)
        stateOf(r)->kept = src;
}

} // namespace

namespace {

// Glyph n copied from the kept font: cffwErrBadFD when it is to be
// replayed instead (another source, or an FD of its own).
int copyKept(UGLRepository *r, int n, UGLCffSource *src)
{
    CffWriteState *s = stateOf(r);
    const UGLGlyph *g = uglGetGlyph(r, n);
    if (!s || !g || !src || s->kept != src)
        return cffwErrBadFD;
    // Run as a replay would run it: a charstring the font cannot draw
    // fails the write here too.
    CffGlyphCallbacks check{};
    // Answering continue lets the reader go on into the charstring, while the null callbacks mean
    // that nothing is collected. A failure is printed here and reported as cffwErrBadSource.
    check.beg = [](CffGlyphCallbacks *, CffGlyphInfo *) { return int(CFF_GLYPH_CONTINUE); };
    cffBuildForgetGlyph(src->context);
    if (const int rc = cffReaderGetGlyphByTag(cffBuildReader(src->context), uint16_t(g->index), &check)) {
        std::printf("[ERROR] %s\n", cffReaderErrStr(rc));
        std::fflush(stdout);
        return cffwErrBadSource;
    }
    return cffWriterCopySourceGlyph(cffBuildWriter(uglGetCffContext(r)), &s->infos[n], uint32_t(g->index),
                                    s->fdFromReader);
}

} // namespace

void uglCffWriteStateFree(UGLRepository *r)
{
    freeState(r);
}

// Source 0 is the target font. Null means that the target is not CFF, which is how the functions
// below tell that there is no CFF writer.
CffBuildContext *uglGetCffContext(UGLRepository *r)
{
    UGLSource *target = uglGetSource(r, 0);
    UGLCffSource *s = cffSourceOf(target);
    return s ? s->context : nullptr;
}

CffTopDict *uglGetCffFontInfo(UGLRepository *r)
{
    return cffBuildFontInfo(uglGetCffContext(r));
}

int uglGetCffCid(UGLRepository *r, int tag)
{
    return cffBuildCidOfGlyph(uglGetCffContext(r), tag);
}

// Makes a top dictionary with a single font dictionary, for a font written as new. The zeros from
// calloc suit most fields, and those set below need another neutral value. The caller releases it
// with uglDeleteCffTopDict.
CffTopDict *uglNewCffTopDict(int unit)
{
    auto *top = static_cast<CffTopDict *>(std::calloc(1, sizeof(CffTopDict)));
    auto *fd = static_cast<CffFontDict *>(std::calloc(1, sizeof(CffFontDict)));
    static const char kName[] = "UGLGlyphRepository";
    char *name = static_cast<char *>(std::malloc(sizeof kName));
    // The three allocations are checked together, so if one fails the others are released; free
    // accepts the null ones.
    if (!top || !fd || !name) {
        std::free(top);
        std::free(fd);
        std::free(name);
        return nullptr;
    }
    std::memcpy(name, kName, sizeof kName);
    for (CffString *s : {&top->version, &top->Notice, &top->Copyright, &top->FullName, &top->FamilyName, &top->Weight,
                         &top->PostScript, &top->BaseFontName, &top->cid.CIDFontName, &top->cid.Registry,
                         &top->cid.Ordering})
        s->impl = -1;
    top->UnderlinePosition = -100;
    top->UnderlineThickness = 50;
    top->UniqueID = -1;
    top->FSType = -1;
    top->cid.CIDCount = 8720;
    top->cid.UIDBase = -1;
    top->sup.nGlyphs = -1;
    fd->FontName = CffString{name, -1};
    fd->Private.BlueScale = 0.039625f;
    fd->Private.BlueShift = 7;
    fd->Private.BlueFuzz = 1;
    fd->Private.ExpansionFactor = 0.06f;
    // For 2048 units the scale is 1/2048, about 0.000488. At 1000 units cnt stays 0, since 0.001
    // is the CFF default.
    if (unit > 0 && unit != 1000) {
        fd->FontMatrix.cnt = 6;
        fd->FontMatrix.array[0] = fd->FontMatrix.array[3] = 1.0f / float(unit);
    }
    top->FDArray.cnt = 1;
    top->FDArray.array = fd;
    return top;
}

// Frees each FontName, the FD array and the dictionary. Other strings are not freed;
// uglNewCffTopDict leaves them null.
void uglDeleteCffTopDict(CffTopDict **top)
{
    if (!top || !*top)
        return;
    for (long i = 0; (*top)->FDArray.array && i < (*top)->FDArray.cnt; ++i)
        std::free((*top)->FDArray.array[i].FontName.ptr);
    std::free((*top)->FDArray.array);
    std::free(*top);
    *top = nullptr;
}

// Opens a write; uglWriteCffGlyph follows for each glyph and uglCffEnd closes it. After a failure
// here the writer and the state are already cleaned up, so uglCffEnd is not needed. A target
// without a CFF writer gives 0 but no state, and the two later calls then return 1.
SfntStatus uglCffBegin(UGLRepository *r, uint32_t count, const uint32_t *list, uint32_t flags)
{
    CffBuildContext *t = uglGetCffContext(r);
    if (!t || !cffBuildFontInfo(t) || !cffBuildWriter(t))
        return 0;
    // Drops the state of a write that was begun and not ended, giving glyph 0 its name back.
    freeState(r);
    // Whether CIDs are written follows from the target and not from the caller: the bit is cleared
    // first, then set for a CID font unless a new font is being made, which is keyed by name.
    r->operationFlags = flags & ~uint32_t(UGL_OP_CID_OUTPUT);
    if (cffBuildIsCid(t) && !(flags & UGL_OP_NEW_CFF))
        r->operationFlags |= UGL_OP_CID_OUTPUT;
    auto *s = static_cast<CffWriteState *>(std::calloc(1, sizeof(CffWriteState)));
    if (s)
        s->infos = static_cast<CffGlyphInfo *>(std::calloc(r->glyphCount ? r->glyphCount : 1, sizeof(CffGlyphInfo)));
    if (!s || !s->infos) {
        if (s)
            std::free(s);
        r->operationFlags = 0;
        return cffwErrNoMemory;
    }
    r->cffWrite = s;
    (void)count;
    (void)list;
    // calloc left code 0, which is a real code, so having none must be marked with -1 before
    // addCode runs.
    for (uint32_t g = 0; g < r->glyphCount; ++g)
        s->infos[g].encoding.code = -1;
    // Only a font keyed by name and written over its own source gets codes from the table; glyphs
    // of CID and new fonts keep -1.
    if (!(r->operationFlags & (UGL_OP_CID_OUTPUT | UGL_OP_NEW_CFF)))
        for (int code = 0; code < 256; ++code) {
            const int32_t g = r->codeTable[code];
            if (g >= 0 && uint32_t(g) < r->glyphCount)
                addCode(s, &s->infos[g], code);
        }
    for (uint32_t k = 0; k < r->sourceCount; ++k)
        if (UGLCffSource *c = cffSourceOf(&r->sources[k])) {
            cffBuildForgetGlyph(c->context);
            cffReaderResetGlyphs(cffBuildReader(c->context));
        }
    CffWriter *w = cffBuildWriter(t);
    int status = cffWriterBeginSet(w, r->operationFlags & UGL_OP_SUBROUTINIZE ? CFF_WRITE_BASE | CFF_WRITE_SUBRIZE
                                                                              : CFF_WRITE_BASE);
    if (status) {
        printWriterError(status);
    } else if ((status = cffWriterBeginFont(w))) {
        printWriterError(status);
        cffWriterEndSet(w);
    } else if (!(flags & ~uint32_t(UGL_OP_SUBROUTINIZE))) {
        // Reached only without flags or with subroutinizing alone. With any other flag, such as
        // dropped hints, kept stays null and glyphs are drawn or replayed.
        keepSubroutines(r, t);
    } else if (flags & UGL_OP_NEW_CFF) {
        if (r->glyphCount > 0) {
            // A new font starts with the made .notdef below, so glyph 0 of the repository must go
            // under another name while it is written. The 12 bytes are the 11 characters and the
            // terminator.
            char *notnotdef = static_cast<char *>(std::malloc(12));
            if (notnotdef) {
                std::memcpy(notnotdef, ".not.notdef", 12);
                s->parkedName = r->glyphs[0].name;
                s->parked = 1;
                r->glyphs[0].name = notnotdef;
            }
        }
        // An empty glyph of width 1000, sent through the writer's own callbacks because glyphBegin
        // would put a repository glyph's information in its place.
        CffGlyphInfo info = synthetic(false);
        CffGlyphCallbacks *own = cffWriterGlyphCallbacks(w);
        if (own->beg(own, &info) == CFF_GLYPH_CONTINUE) {
            own->width(own, 1000);
            own->end(own);
        }
        if ((status = cffWriterGlyphStatus(w))) {
            printWriterError(status);
            // Font and set are both open at this point, so both are closed before the state is
            // released below.
            cffWriterEndFont(w, nullptr);
            cffWriterEndSet(w);
        }
    }
    if (status) {
        freeState(r);
        r->operationFlags = 0;
    }
    return SfntStatus(status);
}

// Gives the outline to draw for glyph n, with hints when it is marked for autohinting. Ownership
// follows the hints: when they are null, the outline is the repository's edited one, or null, and
// must not be deleted; otherwise both belong to the caller. On failure the first case holds, so a
// caller that ignores the status still has the unhinted outline.
SfntStatus uglIndexRwbDataT1HintsAlloc(UGLRepository *r, int n, RwbCharacter **outline, T1Hints **hints)
{
    RwbCharacter *edited = uglGetEditedOutline(r, n);
    if (outline)
        *outline = edited;
    if (hints)
        *hints = nullptr;
    if (!outline || !hints || uglGetTargetFormat(r) != RWB_FORMAT_BE || !uglGlyphNeedsAutohint(r, n))
        return 0;
    static int calls = 0;
    SfntStatus status = 0;
    T1Hints *block = t1hints_new();
    RwbCharacter *copy = nullptr;
    if (!block) {
        status = 1;
    } else {
        // The steps below change the outline in place, so an edited one is cloned first and stays
        // as the user left it.
        copy = edited ? rwb_clone(edited) : uglGetOutline(r, n, UGL_OUTLINE_PREPARED);
        std::printf(edited ? "single glyph or font autohinting for glyph %u, iktot = %ld\n"
                           : "font autohinting for glyph %u, iktot = %ld\n",
                    unsigned(n), long(copy ? rwb_get_point_count(copy) : 0));
        if (!copy)
            status = 2;
    }
    // Read before the conversion, because the outline is brought to 15000 units for the autohinter
    // and must return to this unit afterwards.
    const int unit = copy ? rwb_get_unit(copy, 15000) : 15000;
    if (!status && rwb_convert(copy, 15000, RWB_FORMAT_BE))
        status = 3;
    if (!status) {
        const UGLAutohintParams p = uglAutohintParamsInUse(r);
        std::printf("autohint(%u) was called %d times.\n", unsigned(n), ++calls);
        std::printf("flags = 0x%08x, stemtol = %g, stemlen = %g, bodysize = %g\nguidelines: ", unsigned(p.flags),
                    double(p.stemTolerance), double(p.stemLength), double(p.bodySize));
        for (const float g : p.guidelines)
            std::printf("%g ", double(g));
        std::printf("\n");
        // An empty glyph skips the autohinter and still succeeds, with the hint block as
        // t1hints_new made it.
        if (rwb_get_point_count(copy) > 0) {
            AutohintParams params{uint32_t(p.flags), p.stemTolerance, p.stemLength, p.bodySize, {}};
            for (int k = 0; k < 11; ++k)
                params.heights[k] = p.guidelines[k];
            const float working = 15000.0f;
            if (autohint_glyph(copy->header, copy->contours, &copy->contourCapacity, copy->types, copy->x, copy->y,
                               &working, &params, block))
                status = 4;
        }
    }
    if (!status) {
        std::printf("autohint(%u) : (*ppah)->hint_count = %ld\n", unsigned(n), long(block->hint_count));
        if (rwb_convert(copy, unit, RWB_FORMAT_BE))
            status = 5;
    }
    if (status) {
        t1hints_delete(&block);
        if (copy && copy != edited)
            rwb_delete(&copy);
        std::printf("[WARNING] uglIndexRwbDataT1HintsAlloc(pugl,index=%u) failed with error code %d.\n", unsigned(n),
                    int(status));
    } else {
        *outline = copy;
        *hints = block;
    }
    std::fflush(stdout);
    return status;
}

// Writes glyph n between uglCffBegin and uglCffEnd in one of three ways: drawn from an outline,
// copied along with the kept subroutines, or replayed from its source. Returns 1 when the glyph
// cannot be set up, 2 when drawing fails, 3 when copying or replaying fails, and 4 when it has
// neither an outline nor a CFF source.
SfntStatus uglWriteCffGlyph(UGLRepository *r, int n)
{
    CffBuildContext *t = uglGetCffContext(r);
    UGLGlyph *g = uglGetGlyph(r, n);
    if (!t || !g || !stateOf(r))
        return 1;
    RwbCharacter *outline = nullptr;
    T1Hints *hints = nullptr;
    uglIndexRwbDataT1HintsAlloc(r, n, &outline, &hints);
    // With a hint block the outline is the autohinted copy, the caller's.
    RwbCharacter *hinted = hints ? outline : nullptr;
    RwbCharacter *loaded = nullptr;
    UGLCffSource *src = cffSourceOf(g->source);
    // A charstring can be taken over only when its unit is the target's. A 2048-unit glyph in a
    // 1000-unit target is loaded as an outline instead, as is a glyph whose source is not CFF.
    if (!outline && !(src && g->index >= 0 && uglGetGlyphUnit(r, n) == uglGetTargetUnit(r))) {
        loaded = uglGetOutline(r, n, UGL_OUTLINE_PREPARED);
        outline = loaded;
    }
    SfntStatus status = 0;
    CffWriter *w = cffBuildWriter(t);
    // Without an outline the glyph counts as copied, which allows fillGlyphInfo to leave the FD to
    // the reader.
    if (!selectGlyph(r, n, !outline)) {
        status = 1;
    } else if (outline) {
        if (uglCffDrawOutline(outline, hints, &stateOf(r)->infos[n], cffBuildGlyphCallbacks(t)))
            status = 2;
        else if (const int ws = cffWriterGlyphStatus(w)) {
            printWriterError(ws);
            status = 2;
        }
    } else if (!src) {
        status = 4;
    } else if (const int copied = copyKept(r, n, src); copied != cffwErrBadFD) {
        // Zero means the glyph is written. A cffwErrBadSource from the trial run in copyKept has
        // been printed there.
        if (copied) {
            if (copied != cffwErrBadSource)
                printWriterError(copied);
            status = 3;
        }
    } else {
        const int rc = cffReaderGetGlyphByTag(cffBuildReader(src->context), uint16_t(g->index),
                                              cffBuildGlyphCallbacks(t));
        if (rc) {
            std::printf("[ERROR] %s\n", cffReaderErrStr(rc));
            std::fflush(stdout);
            // The reader may have stopped in the middle of a glyph, so what the writer has
            // received of it is given up.
            cffWriterAbandonGlyph(w);
            status = 3;
        } else if (const int ws = cffWriterGlyphStatus(w)) {
            printWriterError(ws);
            status = 3;
        }
    }
    // All ways meet here. Each outline goes back by its own route: a loaded one through
    // uglReleaseOutline, an autohinted copy by deletion, while an edited one stays with the
    // repository.
    cffBuildForgetGlyph(t);
    r->currentGlyph = -1;
    if (loaded)
        uglReleaseOutline(r, n, &loaded);
    rwb_delete(&hinted);
    t1hints_delete(&hints);
    return status;
}

// Sends an outline to glyph callbacks in the order begin, width, stems and path, end. It serves
// the writer and also the collecting of stems, so every callback except begin may be null. When
// begin answers with the width code only width and end follow; a quit or fail answer makes the
// result 1.
int uglCffDrawOutline(const RwbCharacter *rec, const T1Hints *hints, CffGlyphInfo *info, CffGlyphCallbacks *cb)
{
    if (!rec || !cb || !cb->beg)
        return 1;
    // Moves the outline so that its left edge lies at the left side bearing: with a bearing of 50
    // and xmin 30, x = 30 becomes 50.
    const double shift = rwb_get_lsb(rec) - rwb_get_xmin(rec);
    const int unit = rwb_get_unit(rec, 15000);
    const int r = cb->beg(cb, info);
    if ((r == CFF_GLYPH_CONTINUE || r == CFF_GLYPH_WIDTH) && cb->width)
        cb->width(cb, float(rwb_get_width(rec)));
    if (r == CFF_GLYPH_CONTINUE) {
        const int n = rwb_get_point_count(rec);
        const int16_t *types = rec->types;
        const float *xs = rec->x, *ys = rec->y;
        // Hint positions count 1000 units to the em. At 2048 units the factor is 2.048, so an edge
        // at 100 lands at 204.8; vertical stems are moved by the side bearing as well.
        const double scale = unit / 1000.0;
        const double lsb = rwb_get_lsb(rec);
        int current = -1;
        auto px = [&](int i) { return float(xs[i] + shift); };
        const bool hinting = hints && cb->stem && hints->set_first_point && hints->set_end_point && hints->hint_set
                             && hints->hint_axis && hints->hint_low && hints->hint_high;
        const int sets = hinting ? std::min(hints->set_count, int32_t(T1HINTS_ROOM)) : 0;
        const int count = hinting ? std::min(hints->hint_count, int32_t(T1HINTS_ROOM)) : 0;
        for (int i = 0; i < n; ++i) {
            if (current < sets) {
                // A curve takes the set of its end point.
                int at = i;
                if (i > 0 && n - i >= 3 && types[i] == RWB_CURVE && types[i + 1] == RWB_CURVE
                    && types[i + 2] != RWB_CURVE)
                    at = i + 2;
                int found = -1;
                // The search starts at the current set, so an earlier set does not come back. The
                // ranges are half open: with sets over points 0 to 4 and 4 to 9, point 4 opens the
                // second. A point in no range keeps the current set.
                for (int k = current < 0 ? 0 : current; k < sets && found < 0; ++k)
                    if (hints->set_first_point[k] <= at && at < hints->set_end_point[k])
                        found = k;
                if (found >= 0 && found != current) {
                    bool first = true;
                    for (int h = 0; h < count; ++h) {
                        if (hints->hint_set[h] != found)
                            continue;
                        const bool vert = hints->hint_axis[h] == 2;
                        int flags = vert ? CFF_STEM_VERT : 0;
                        // Only the first stem of a later set asks for new hints; the opening set
                        // has nothing to replace.
                        if (first && current >= 0)
                            flags |= CFF_STEM_NEW_HINTS;
                        first = false;
                        const double move = vert ? lsb : 0;
                        cb->stem(cb, flags, float(hints->hint_low[h] * scale + move),
                                 float(hints->hint_high[h] * scale + move));
                    }
                    current = found;
                }
            }
            const int16_t type = types[i];
            if (type == RWB_FIRST) {
                // A start followed by another start or by the end of the outline is a lone point
                // and draws nothing.
                if (i + 1 < n && types[i + 1] != RWB_FIRST && cb->move)
                    cb->move(cb, px(i), ys[i]);
            } else if (type == RWB_CURVE) {
                if (i == 0) {
                    if (cb->move)
                        cb->move(cb, px(i), ys[i]);
                } else if (n - i < 3 || types[i + 1] != RWB_CURVE || types[i + 2] == RWB_CURVE) {
                    // A curve needs two curve points and then an end point of another type; a
                    // curve point without that pattern is drawn as a line.
                    if (cb->line)
                        cb->line(cb, px(i), ys[i]);
                } else {
                    if (cb->curve)
                        cb->curve(cb, px(i), ys[i], px(i + 1), ys[i + 1], px(i + 2), ys[i + 2]);
                    // Passes the second control point and the end point; the loop's own step
                    // passes the first.
                    i += 2;
                }
            } else if (i == 0) {
                if (cb->move)
                    cb->move(cb, px(i), ys[i]);
            } else if (cb->line) {
                cb->line(cb, px(i), ys[i]);
            }
        }
    }
    if ((r == CFF_GLYPH_CONTINUE || r == CFF_GLYPH_WIDTH) && cb->end)
        cb->end(cb);
    return r == CFF_GLYPH_QUIT || r == CFF_GLYPH_FAIL ? 1 : 0;
}

// Closes the write that uglCffBegin opened and hands out the table, which the caller frees. State
// and operation flags are cleared on failure too, so the repository is ready for another write.
SfntStatus uglCffEnd(UGLRepository *r, uint8_t **bytes, uint32_t *length)
{
    if (bytes)
        *bytes = nullptr;
    if (length)
        *length = 0;
    CffBuildContext *t = uglGetCffContext(r);
    if (!t || !stateOf(r)) {
        if (r)
            r->operationFlags = 0;
        return 1;
    }
    SfntStatus status = 0;
    CffTopDict *made = nullptr;
    const CffTopDict *top = cffBuildFontInfo(t);
    // A new font gets a dictionary made for the target's unit in place of the target's own; made
    // holds it so that it can be deleted at the end.
    if (r->operationFlags & UGL_OP_NEW_CFF) {
        made = uglNewCffTopDict(uglGetTargetUnit(r));
        top = made;
    }
    CffWriter *w = cffBuildWriter(t);
    if (!top) {
        cffWriterEndFont(w, nullptr);
        cffWriterEndSet(w);
        status = 1;
    } else {
        int rc = cffWriterEndFont(w, top);
        // The set is ended even when ending the font failed, and the first of the two errors is
        // reported.
        const int rs = cffWriterEndSet(w);
        if (!rc)
            rc = rs;
        if (rc) {
            printWriterError(rc);
            status = SfntStatus(rc);
        }
    }
    CffMemStream *out = cffBuildOutputStream(t);
    if (status == 0) {
        const uint32_t size = cffMemStreamSize(out);
        // Pads the table to a multiple of four: a size of 1002 takes two zeros and becomes 1004.
        if (size % 4) {
            static const char zeros[4] = {0, 0, 0, 0};
            const size_t pad = 4 - size % 4;
            if (cffMemStreamSeek(out, long(size)) != 0 || cffMemStreamWrite(out, pad, zeros) != pad) {
                std::printf("[ERROR] Failed to add CFF padding bytes.\n");
                std::fflush(stdout);
                status = 1;
            }
        }
    }
    if (status == 0) {
        const uint8_t *borrowed = nullptr;
        uint8_t *buffer = nullptr;
        uint32_t size = 0;
        // The buffer leaves the stream here, so it goes to the caller or is freed at once; the
        // stream itself is freed only on the failure path.
        cffMemStreamDetach(out, &borrowed, &buffer, &size);
        if (bytes)
            *bytes = buffer;
        else
            std::free(buffer);
        if (length)
            *length = size;
    } else {
        cffMemStreamFree(out);
    }
    uglDeleteCffTopDict(&made);
    freeState(r);
    r->operationFlags = 0;
    return status;
}

// Writes the listed glyphs, or all of them when list is null, whatever count says. The copy of the
// font as read is tried first and the whole rebuild comes second. On failure no table is returned.
SfntStatus uglWriteCffGlyphs(UGLRepository *r, uint32_t count, const uint32_t *list, uint32_t flags,
                             uint8_t **bytes, uint32_t *length)
{
    if (bytes)
        *bytes = nullptr;
    if (length)
        *length = 0;
    // Only a CFF target has a writer.
    if (!uglGetCffContext(r) || !bytes || !length)
        return 1;
    if (UGLCffSource *src = copyableTarget(r, list ? count : r->glyphCount, list, flags)) {
        const int rc = writeAsRead(r, src, bytes, length);
        // Only -1 leads on to the rebuild; success and real failures, such as an edited glyph that
        // cannot be drawn, are final.
        if (rc >= 0)
            return SfntStatus(rc);
    }
    SfntStatus status = uglCffBegin(r, count, list, flags);
    if (status)
        return status;
    const uint32_t n = list ? count : r->glyphCount;
    SfntStatus glyphStatus = 0;
    for (uint32_t i = 0; i < n && !glyphStatus; ++i) {
        const uint32_t g = list ? list[i] : i;
        if ((glyphStatus = uglWriteCffGlyph(r, int(g)))) {
            std::printf("write cff glyphs : uglWriteCffGlyph(pugl,%u) failed with error code %d\n", g,
                        int(glyphStatus));
            std::fflush(stdout);
        }
    }
    // Must run after a failed glyph too, since it closes the writer and releases the state. Its
    // own error takes precedence over the glyph's, and with either one the table is dropped.
    status = uglCffEnd(r, bytes, length);
    if (!status)
        status = glyphStatus;
    if (status) {
        std::free(*bytes);
        *bytes = nullptr;
        *length = 0;
    }
    return status;
}

SfntStatus uglIntExtCff(UGLRepository *r, uint32_t flags, uint8_t **bytes, uint32_t *length)
{
    return uglWriteCffGlyphs(r, uglGetGlyphCount(r), nullptr, flags, bytes, length);
}

// Gives the stems of glyph n, which the caller frees with StemArraysFree: those of the autohinter
// if the glyph is marked for it, otherwise those in its CFF charstring. A result of 0 with null
// stems means there are none to give, as for an edited outline or a glyph from another kind of
// source.
SfntStatus uglGetGlyphHints(UGLRepository *r, int n, StemArrays **stems)
{
    if (!stems)
        return 1;
    *stems = nullptr;
    UGLGlyph *g = uglGetGlyph(r, n);
    if (!g)
        return 1;
    RwbCharacter *outline = nullptr;
    T1Hints *hints = nullptr;
    if (uglIndexRwbDataT1HintsAlloc(r, n, &outline, &hints))
        return 1;
    if (outline && hints) {
        // Counted, then stored, as the writer would send them.
        SfntStatus status = 0;
        CffGlyphCallbacks cb{};
        if (!(*stems = StemArraysNew()))
            status = 2;
        else if (stemCallbacksSetup(&cb, *stems, 2))
            status = 3;
        else if (uglCffDrawOutline(outline, hints, nullptr, &cb))
            status = 4;
        else if (stemCallbacksSetup(&cb, *stems, 3))
            status = 5;
        else if (uglCffDrawOutline(outline, hints, nullptr, &cb))
            status = 6;
        // With hints present both blocks belong to this function, so they are deleted whether or
        // not the two passes succeeded.
        rwb_delete(&outline);
        t1hints_delete(&hints);
        if (status)
            StemArraysFree(stems);
        return status;
    }
    if (outline)
        return 0; // an edited outline has no stems until it is autohinted
    UGLCffSource *src = cffSourceOf(g->source);
    if (!src || g->index < 0)
        return 0;
    return cffBuildGlyphStems(src->context, g->index, stems) ? 7 : 0;
}
