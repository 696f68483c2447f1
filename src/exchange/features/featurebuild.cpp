/*
 * Compiles OpenType feature text into GSUB, GPOS, GDEF, BASE and name tables. The parser turns a
 * text into a list of statements, walk hands them on in order, and handle opens and closes blocks
 * and adds rules to lookups in memory. When the text is done, run gathers aalt, drops calls of
 * empty lookups, names the size menu and numbers the lookups; the encoders come last because they
 * write those numbers. An error found before that leaves the result without tables. The parser
 * hook, the message counter and the overflow flag are globals, so two compiles must not overlap.
 */
#include "featurebuild.h"

#include "featurecompile.h"
#include "layoutencode.h"
#include "layoutencodeparts.h"
#include "layoutwriter.h"
#include "layoutmodel.h"
#include "pedclasses.h"
#include "pedparse.h"
#include "sfntbase.h"
#include "sfntname.h"
#include "sidtable.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using Glyphs = std::vector<uint16_t>;

// Includes nest at most this deep: a file that includes itself ends here.
constexpr int kMaxIncludeDepth = 50;
// All glyphs that the classes, ranges and rules of one file expand to, repeats
// counted: a hundred times what the largest fonts' exports need (166,000).
constexpr uint64_t kFileGlyphs = uint64_t(1) << 24;
// Tests make memory run out after this many glyphs of expansion.
uint64_t g_failAfter = 0;

// ---- Intermediate lookups ----

struct Value {
    int16_t v[4] = {0, 0, 0, 0}; // xPlacement, yPlacement, xAdvance, yAdvance
    // One bit per value that is not zero, bit 0 for xPlacement up to bit 3 for yAdvance. An
    // advance of -50 alone, {0, 0, -50, 0}, gives 4, and four zeros give 0. Subtables or these
    // together over their records to find the fields they must store.
    uint16_t format() const
    {
        uint16_t f = 0;
        for (int i = 0; i < 4; ++i)
            if (v[i])
                f |= uint16_t(1 << i);
        return f;
    }
    bool operator==(const Value &o) const { return std::equal(v, v + 4, o.v); }
};

// One contextual rule, with a glyph set per position. The lookup numbers in records are places in
// lookups_, known while the file is still being read; fillSubtable replaces them with the index in
// the written table.
struct ChainRule {
    std::vector<Glyphs> backtrack; // in text order
    std::vector<Glyphs> input;
    std::vector<Glyphs> lookahead;
    std::vector<std::pair<uint16_t, int>> records; // sequence index, lookup number (table-wide)
    size_t list = 0;    // the rule's statement, for its messages
    int statement = -1;
};

// The class pairs of one subtable. The classes of a side share no glyph, so owner1 and owner2 can
// name a single class per glyph, and rulePos starts another subtable when a new class would
// overlap an old one.
struct ClassPairs {
    std::vector<Glyphs> class1;
    std::vector<Glyphs> class2; // class 0 stays implicit
    // The class each glyph of a side is in.
    std::unordered_map<uint16_t, int> owner1, owner2;
    // Keyed by the places of the two classes in class1 and class2, counted from 0. The written
    // class number is one higher.
    std::map<std::pair<int, int>, std::pair<Value, Value>> values;
};

// An anchor that is not present stands for <anchor NULL>. It is kept as a value of its own, so
// that a cursive rule can have an entry without an exit.
struct Anchor {
    bool present = false;
    int16_t x = 0, y = 0;
    int32_t point = -1; // a contour point, which makes it a format 2 anchor
    bool operator==(const Anchor &o) const
    {
        return present == o.present && x == o.x && y == o.y && point == o.point;
    }
};

AnchorTable anchorTable(const Anchor &a)
{
    // Point number 0 is a real contour point, so -1 marks the lack of one and anything from 0 up
    // makes format 2.
    const bool onPoint = a.point >= 0;
    return AnchorTable{uint16_t(onPoint ? 2 : 1), a.x, a.y, uint16_t(onPoint ? a.point : 0), 0, 0, nullptr, nullptr};
}

// Mark attachment: marks with their class and anchor, and per base (or mark,
// or ligature component) an anchor per class.
struct Attachment {
    // A class's number is its place in this vector, so it means something only within this
    // subtable. markClassNumber hands the numbers out.
    std::vector<std::string> classes; // class numbers by name, in order of use
    std::map<uint16_t, std::pair<int, Anchor>> marks;
    std::map<uint16_t, std::map<int, Anchor>> bases;
    // One map per ligature component, in text order. A component without anchors keeps an empty
    // map, so that the later ones do not shift.
    std::map<uint16_t, std::vector<std::map<int, Anchor>>> ligatures;
    // The entry anchor, then the exit anchor.
    std::map<uint16_t, std::pair<Anchor, Anchor>> cursive;
};

// Rules of one subtable for any lookup type; the type of the lookup says which members are in use.
// GSUB types 1 and 8 use single, types 2 and 3 use sets, and the contextual types use chain. A
// reverse rule takes its context from chain and its mapping from single.
struct Subtable {
    Attachment attach;
    std::map<uint16_t, uint16_t> single;
    std::map<uint16_t, Glyphs> sets; // multiple and alternate
    std::vector<std::pair<Glyphs, uint16_t>> ligatures;
    ChainRule chain;
    std::map<Glyphs, uint16_t> ligatureOf; // the first ligature of each sequence, for the warning
    std::map<uint16_t, Value> singlePos;
    std::map<uint16_t, std::map<uint16_t, std::pair<Value, Value>>> glyphPairs;
    ClassPairs classPairs;
    // Tells a subtable of class pairs from one of glyph pairs. Both belong to GPOS type 2 but are
    // written in different formats.
    bool classPair = false;
};

// A lookup as the rules fill it. It has two numbers that must not be mixed: its place in lookups_,
// used while reading, and index, its place in the written table.
struct Lookup {
    bool gpos = false;
    // 0 until the first rule arrives, which sets the type and the table. A lookup that still has 0
    // at the end is not written.
    int type = 0;
    uint32_t flag = 0; // lookupflag, and the mark filtering set above bit 16
    bool extension = false;
    std::string name;
    // Stays -1 until run numbers the lookups, and for good when the lookup has no rules.
    int index = -1; // in its table
    std::vector<Subtable> subtables;
    // Read by the class pair rules, which then start a new subtable; the other rules leave it set
    // and pay no attention to it.
    bool breakNext = false; // "subtable;" seen
    bool first = false;     // aalt's: ahead of all others in the table
    bool flagsWarned = false;
};

struct LangSys {
    uint32_t script;
    uint32_t language;
    // Script first, then language. buildModel walks maps with this order, which gives it the
    // scripts and languages already sorted by tag.
    bool operator<(const LangSys &o) const
    {
        return script != o.script ? script < o.script : language < o.language;
    }
    bool operator==(const LangSys &o) const { return script == o.script && language == o.language; }
};

uint32_t tagOf(const char *text)
{
    // Short tags are filled up with spaces and long ones cut at four characters: "cyr" gives
    // 0x63797220. The first letter is the highest byte, so comparing the numbers sorts the tags by
    // their bytes. Null gives four spaces.
    char t[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && text && text[i]; ++i)
        t[i] = text[i];
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8
           | uint8_t(t[3]);
}

const uint32_t kDFLT = tagOf("DFLT");
const uint32_t kDflt = tagOf("dflt");

Glyphs sortedUnique(Glyphs g)
{
    // Coverage arrays need glyphs in ascending order without repeats. The same form lets two
    // classes be compared as sets and searched by halves.
    std::sort(g.begin(), g.end());
    g.erase(std::unique(g.begin(), g.end()), g.end());
    return g;
}

// A rule's entry into a map of its lookup: the first rule for a key stays.
// True when the entry was there already with another value.
template <class M, class K, class V> bool putFirst(M &m, const K &k, const V &v)
{
    // emplace leaves an existing entry alone, which is how the first rule wins. Repeating a rule
    // word for word gives false, so it draws no warning.
    const auto r = m.emplace(k, v);
    return !r.second && !(r.first->second == v);
}

// What one rule met of earlier rules: the first glyph (or pair) named, and
// how many there were, for one warning a rule.
struct Repeats {
    size_t count = 0;
    std::string first;
    void add(const std::string &what)
    {
        if (!count++)
            first = what;
    }
    // With count 3 and "a" as the first, the text is "a" (and 2 more). With a count of 1 the name
    // stands alone.
    std::string text() const { return first + (count > 1 ? " (and " + std::to_string(count - 1) + " more)" : ""); }
};

std::string glyphText(uint16_t g)
{
    // The quotes matter beyond looks: warningKind leaves out what stands between them, so warnings
    // on different glyphs count as one kind.
    return std::string("\"") + name2gidFindName(g) + "\"";
}

// ---- Tokens of one rule: its glyph, class and value parts, and the words
// and marks between them that the statements do not record ----

enum TokenKind { T_ITEM, T_WORD, T_NUMBER, T_MARK, T_COMMA, T_OTHER, T_STRING };

// One piece of a rule. For T_ITEM the text is the source of the whole part, and item leads to its
// parsed form; the other kinds have text alone.
struct Token {
    TokenKind kind;
    std::string text;
    int item = -1; // statement index of an item
};

// An arena for the model: the encoders only read it, and it goes as a
// whole. Zeroed chunks, handed out in order: a table's model is tens of
// thousands of small arrays.
struct Arena {
    static constexpr size_t kChunk = 1 << 16;
    std::vector<std::unique_ptr<uint8_t[]>> chunks, large;
    // Starting out full makes the first small request open a chunk, so there is no separate case
    // for an empty arena.
    size_t used = kChunk;
    // Hands out zeroed memory without running a constructor, and no destructor runs later. It
    // suits plain structs for which all bits zero is a valid empty state. Pointers stay good for
    // the life of the arena, since chunks are neither moved nor reused.
    template <class T> T *make(size_t n = 1)
    {
        // An empty array is a null pointer. Its count beside it is 0, and the copies into it copy
        // nothing.
        if (!n)
            return nullptr;
        // Rounded up to 16 bytes, so that the next piece starts aligned: 20 bytes take 32.
        const size_t size = (n * sizeof(T) + 15) & ~size_t(15);
        // A piece above 16 KB gets memory of its own. Put into a chunk it could leave a large
        // unused tail behind.
        if (size > kChunk / 4) {
            large.push_back(std::make_unique<uint8_t[]>(size));
            std::memset(large.back().get(), 0, size);
            return reinterpret_cast<T *>(large.back().get());
        }
        if (used + size > kChunk) {
            chunks.push_back(std::make_unique<uint8_t[]>(kChunk));
            std::memset(chunks.back().get(), 0, kChunk);
            used = 0;
        }
        T *p = reinterpret_cast<T *>(chunks.back().get() + used);
        used += size;
        return p;
    }
};

// The state of one compile. An object is used for a single run, since nothing resets its members.
// A statement is named by two numbers: the list it is in, one per parsed text, and its index in
// that list.
class Compiler {
public:
    Compiler(std::string first, std::string search) : firstInclude_(std::move(first)), searchInclude_(std::move(search))
    {
    }
    ~Compiler()
    {
        // The lists go before the context, because their statements point into the texts that the
        // context holds.
        for (PedStatementList &l : lists_)
            pedStatementListRelease(&l);
        pedContextFree(&ctx_);
    }
    Compiler(const Compiler &) = delete;
    Compiler &operator=(const Compiler &) = delete;

    FeatureBuildResult run(const char *path, const void *data = nullptr, uint32_t size = 0);

private:
    // A block that is open while its statements are handled. blocks_ is a stack of these, with a
    // lookup block above the feature that contains it.
    struct Block {
        int index;
        int type;
        uint32_t tag = 0; // feature
        Lookup *named = nullptr;
        // Setting this to -1 makes the feature's next rule start a new lookup, which is how later
        // statements keep rules from joining an earlier one.
        int anonymous = -1; // lookup number of the feature's current rule lookup
        uint32_t flag = 0;
        // The systems for which a lookup is registered at this moment. They start as the file's
        // language systems, and script and language statements replace them.
        std::vector<LangSys> langSys;
        // 0 until a script statement; a language statement that comes first then counts as under
        // DFLT.
        uint32_t script = 0;
        bool skip = false; // a block that is not compiled (aalt, size, tables)
        // A feature's registrations before this block: a language statement
        // (exclude_dflt above all) changes only what this block registers,
        // as feaLib keeps them.
        std::map<LangSys, std::vector<int>> earlier;
    };

    // Parsing and walking
    bool parse(const std::string &path, int depth, const void *data = nullptr, uint32_t size = 0,
               int wrapper = PED_NONE);
    void includeInBlock(const std::string &path, int depth, const Block &b);
    void walk(size_t list, int depth);
    void handle(size_t list, int i, int depth);
    void openBlock(size_t list, int index);
    void closeBlock(size_t list, int index);
    Block *current() { return blocks_.empty() ? nullptr : &blocks_.back(); }
    // The innermost open feature, even when a lookup block stands above it on the stack. Null when
    // the rules are in a lookup block at the top of the file.
    Block *feature()
    {
        for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it)
            if (it->type == PED_FEATURE)
                return &*it;
        return nullptr;
    }

    // Statements
    const PedStatement &st(size_t list, int i) const { return lists_[list].items[i]; }
    // The statement's own slice of its source text, cut off where the text ends. Messages quote
    // it, and it is searched for words that have no statement of their own.
    std::string text(const PedStatement &s) const
    {
        if (!s.pstr || s.pos > s.pstr->count)
            return {};
        return std::string(reinterpret_cast<const char *>(s.pstr->data) + s.pos,
                           std::min<size_t>(s.size, s.pstr->count - s.pos));
    }
    // A negative id stands for no name and gives an empty string.
    std::string name(int32_t sid) const { return sid < 0 ? std::string() : SidTableGetString(ctx_->sids, uint32_t(sid)); }
    // The direct parts of a statement, in order; made once per list, since
    // a statement that recovery stretched can hold thousands.
    const std::vector<int> &children(size_t list, int i) const { return children_[list][size_t(i)]; }
    std::vector<Token> tokens(size_t list, int i) const;
    std::string where(size_t list, int i) const;
    // Per text: where its lines start and its file's name, made at the first
    // message on it, so that finding a line costs a search, not a count.
    struct TextLines {
        std::vector<uint32_t> starts;
        std::string file;
    };
    mutable std::unordered_map<const PedTextBuffer *, TextLines> lines_;

    // Glyphs
    bool glyphOf(const std::string &glyphName, uint16_t *gid, size_t list, int at);
    bool glyphsOf(size_t list, int item, Glyphs *out);
    bool collectGlyphs(size_t list, int item, Glyphs *out);
    bool valueOf(size_t list, int item, Value *out, bool vertical);

    // Rules
    void error(size_t list, int i, const std::string &message);
    // What the compile leaves out but goes on without.
    void warning(size_t list, int i, const std::string &message);
    void repeated(size_t list, int i, const Repeats &r, const char *what, const char *verb);
    // Warnings by kind: the first few are posted, the rest only counted.
    struct WarningKind {
        size_t count = 0;
        std::string first;
    };
    std::map<std::string, WarningKind> warningKinds_;
    std::vector<std::string> warningOrder_;
    void warningsLeftOut();
    void ruleSub(size_t list, int i, const std::vector<Token> &t);
    void rulePos(size_t list, int i, const std::vector<Token> &t);
    void ruleAttach(size_t list, int i, const std::vector<Token> &t, size_t k);
    bool anchorAt(size_t list, int i, const std::vector<Token> &t, size_t *k, Anchor *a);
    int markClassNumber(Attachment &at, const std::string &name, size_t list, int i);
    void ruleIgnore(size_t list, int i, const std::vector<Token> &t);
    void lookupflag(size_t list, int i);
    void useLookup(size_t list, int i);
    void languageOrScript(size_t list, int i, bool script);
    void classAssign(size_t list, int i);
    void markClass(size_t list, int i);

    Lookup *ruleLookup(bool gpos, int type, size_t list, int i);
    Lookup *newLookup(bool gpos, int type, uint32_t flag);
    void registerLookup(Block &f, int lookup);
    int lookupNumber(const std::string &label, int gpos, size_t list, int i);

    // Output
    bool encode(bool gpos, std::vector<uint8_t> *out);
    void buildModel(bool gpos, Arena &a, LayoutTable *t);
    void fillSubtable(Arena &a, const Lookup &l, const Subtable &s, SubTableStruct *out);

    // The two directories are joined differently: a slash is put after the first, while the second
    // is set before the file name as it is and so has to end in one.
    std::string firstInclude_, searchInclude_;
    PedContext *ctx_ = pedContextNew();
    // Grows with each included text and is not shortened before the compile ends, so a list number
    // stays valid. The vector may move when it grows, but the array of statements in each list
    // stays where it is.
    std::vector<PedStatementList> lists_;
    // Per list and statement, the index of the nearest statement around it, or -1 at the top
    // level.
    std::vector<std::vector<int>> parents_;
    // Per list: the block that a text included inside a block was parsed in
    // (it stands for the open block), or -1.
    std::vector<int> wrappers_;
    std::vector<std::vector<std::vector<int>>> children_;
    std::vector<Block> blocks_;
    // The blocks opened so far, closed ones included. walk checks it before it opens a block for
    // one of its parts, so a block is opened once.
    std::set<std::pair<size_t, int>> opened_;
    // Glyph classes by name, in the order and with the repeats of the text. The order has to stay,
    // since substitutions pair two classes position by position.
    std::map<std::string, Glyphs> classes_;
    // aalt: the features it takes alternates from, its own alternates, its language systems.
    std::vector<uint32_t> aaltFeatures_;
    std::map<uint16_t, std::set<uint16_t>> aaltAlternates_;
    std::vector<LangSys> aaltLangSys_;
    struct AaltReference {
        std::string tag;
        size_t list;
        int statement;
    };
    std::vector<AaltReference> aaltReferences_;
    void checkAaltReferences();
    void dropCallsOfEmptyLookups();
    // GDEF: mark attachment classes and mark glyph sets of lookupflag, and the table block.
    std::vector<Glyphs> markAttach_, markSets_;
    // Set by a GlyphClassDef statement. The classes are then the file's own, and encodeGdef
    // derives none from the lookups.
    bool gdefWritten_ = false;
    std::map<uint16_t, uint16_t> glyphClasses_;
    std::map<uint16_t, std::vector<uint16_t>> attach_;
    // Per ligature its carets by position (format 1) and by contour point
    // (format 2): the first statement of each kind holds, and both go into
    // its caret list, as feaLib keeps them.
    std::map<uint16_t, std::pair<std::vector<int16_t>, std::vector<int16_t>>> carets_;
    void gdefTable(size_t list, int i);
    // name: the records of "table name", strings as stored (UTF-16 code units
    // of Windows and Unicode records in host order, bytes of the others).
    struct Name {
        uint16_t platform, encoding, language, id;
        std::vector<uint8_t> bytes;
    };
    std::vector<Name> names_;
    void nameTable(size_t list, int i);
    static Name makeName(const std::vector<long> &n, const std::string &str);
    void addName(const Name &r);
    // The optical size feature: its parameters in decipoints, its menu names
    // (one name id for all, given at the end) and its language systems.
    struct SizeFeature {
        // Tells a size feature with parameters from one without. Only with parameters does the
        // feature get a record in GPOS.
        bool present = false;
        uint16_t designSize = 0, subfamily = 0, rangeStart = 0, rangeEnd = 0;
        std::vector<std::vector<long>> menuNumbers;
        std::vector<std::string> menuNames;
        uint16_t nameId = 0;
    } size_;
    void sizeFeature(size_t list, int index);
    void sizeNames();
    // BASE: per axis the tag list and per script its default baseline and a
    // coordinate per tag.
    struct BaseScriptValues {
        uint32_t script, defaultBaseline;
        std::vector<int16_t> coords;
    };
    // Numbers in coords belong to these tags by position, so both run in parallel on each axis.
    std::vector<uint32_t> baseTags_[2];
    std::vector<BaseScriptValues> baseScripts_[2];
    bool baseGiven_ = false;
    bool baseAxisGiven_[2] = {false, false}; // horizontal, vertical
    void baseTable(size_t list, int i);
    bool encodeBase(std::vector<uint8_t> *out);
    bool encodeName(std::vector<uint8_t> *out);
    bool encodeGdef(std::vector<uint8_t> *out);
    void buildAalt();
    void aaltRule(size_t list, int i, const std::vector<Token> &t);
    // The glyphs of each mark class with their anchors, one entry per glyph and markClass
    // statement. markClassNumber copies them into a subtable.
    std::map<std::string, std::vector<std::pair<uint16_t, Anchor>>> markClasses_;
    std::vector<LangSys> defaultLangSys_;
    // A lookup's number is its place here. Entries are not removed or reordered, so numbers kept
    // in features_ and in chain records stay right, and the pointers keep Lookup addresses steady
    // while the vector grows.
    std::vector<std::unique_ptr<Lookup>> lookups_;
    // For a label that stands for several lookups, split at a script or language statement, this
    // is the latest one that has rules.
    std::map<std::string, Lookup *> named_;
    // feature tag -> language system -> lookups (creation numbers)
    std::map<uint32_t, std::map<LangSys, std::vector<int>>> features_;
    std::vector<uint32_t> featureOrder_;
    // "language ... required": the feature a language system requires.
    std::map<LangSys, uint32_t> required_;
    int registeredMax_ = -1; // the highest lookup number in any of features_'s lists
    bool errors_ = false;
    bool featureSeen_ = false; // a languagesystem after it holds only for the features after it
    std::string fileName_;
    // Bounds on what the file expands to: one class or range holds at most
    // as many glyphs as the glyph list (and never more than 65,536), and all
    // expansions of the file together at most kFileGlyphs.
    size_t classLimit_ = 0;
    uint64_t expanded_ = 0;
    bool overBudget_ = false;
    // Set by fits and cleared by glyphsOf, so it speaks of the last expansion alone. classAssign
    // reads it after each part of a class.
    bool refused_ = false; // the statement being expanded passed a limit
    std::set<std::string> refusedClasses_; // reported once, refused silently after
    bool charge(size_t list, int i, uint64_t glyphs);
    bool fits(size_t list, int i, size_t have, uint64_t more);
};

// ---- Messages of the parse ----

// The file being parsed: a syntax error's last piece names it and the line.
std::string g_parsing;
void parserSink(const char *text, int last)
{
    featureStreamText(text ? text : "");
    // A message may come in pieces. The last one gets the file and the lexer's current line, so
    // the place stands once at the end.
    if (last) {
        const std::string at = " [" + g_parsing + " " + std::to_string(lexLine()) + "]\n";
        featureStreamText(at.c_str());
    }
}
int g_parseMessages = 0;
void countingSink(const char *text, int last)
{
    // Counts finished messages, not pieces. parse compares the count before and after, and so
    // learns of syntax errors from which the parser recovered and still returned success.
    g_parseMessages += last != 0;
    parserSink(text, last);
}

// Regular files only: a device or a folder would never end or never parse.
bool readable(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // stat does not tell whether this process may read the file, so it is opened once to find out.
    if (FILE *f = fopen(path.c_str(), "rb")) {
        fclose(f);
        return true;
    }
    return false;
}

// Reads one text into a new statement list, works out which statement lies in which, and walks it.
// Includes met on the way come back here with a greater depth. False means that the text could not
// be read, not that it had errors.
bool Compiler::parse(const std::string &path, int depth, const void *data, uint32_t size, int wrapper)
{
    PedStatementList list{};
    const int before = g_parseMessages;
    const std::string outer = g_parsing;
    // Set for the messages of the parser, which know no file name, and put back as soon as the
    // parser returns.
    g_parsing = path;
    const int r = data ? pedParseText(ctx_, path.c_str(), data, size, &list, pedAppendStatement)
                       : pedParseFile(ctx_, path.c_str(), &list, pedAppendStatement);
    g_parsing = outer;
    // The list has not been stored yet, so the destructor would not find it; it is released here.
    if (r != 0) {
        pedStatementListRelease(&list);
        featureMessage(FEATURE_ERROR, "cannot read feature file \"%s\"", path.c_str());
        errors_ = true;
        return false;
    }
    if (g_parseMessages != before)
        errors_ = true;
    lists_.push_back(list);
    // Parents: the nearest later statement whose slice holds a statement.
    const PedStatementList &l = lists_.back();
    // The parser records a part before the statement that holds it, so the list is read backwards
    // with the enclosing slices on a stack. For "sub a by b;" the statements are a, b and the
    // rule. Going back, the rule is pushed, b lies inside it, and a is not inside b, so b is
    // popped and a gets the rule as its parent.
    std::vector<int> parents(l.count, -1);
    std::vector<int> stack;
    for (int i = int(l.count) - 1; i >= 0; --i) {
        const PedStatement &s = l.items[i];
        while (!stack.empty()) {
            const PedStatement &o = l.items[stack.back()];
            if (o.pstr == s.pstr && s.pos >= o.pos && uint64_t(s.pos) + s.size <= uint64_t(o.pos) + o.size)
                break;
            stack.pop_back();
        }
        parents[size_t(i)] = stack.empty() ? -1 : stack.back();
        stack.push_back(i);
    }
    // Filled from front to back, so the parts of a statement keep the order of the text, on which
    // tokens relies.
    std::vector<std::vector<int>> kids(l.count);
    for (uint32_t i = 0; i < l.count; ++i)
        if (parents[i] >= 0)
            kids[size_t(parents[i])].push_back(int(i));
    // The block around an included text begins the text; its statements are
    // the open block's.
    int around = -1;
    // The wrapper is the top-level block that begins at position 0. A block of the same kind
    // further on in the included text does not match.
    for (uint32_t i = 0; wrapper != PED_NONE && i < l.count; ++i)
        if (parents[i] < 0 && l.items[i].pos == 0 && l.items[i].type == wrapper)
            around = int(i);
    parents_.push_back(std::move(parents));
    children_.push_back(std::move(kids));
    wrappers_.push_back(around);
    // Marked as opened before the walk. Otherwise the first statement of the included text would
    // open a second block for the wrapper.
    if (around >= 0)
        opened_.insert({lists_.size() - 1, around});
    walk(lists_.size() - 1, depth);
    return true;
}

// An include inside a feature or lookup block reads its file in place, as
// statements of that block: the text is parsed as the body of a block of the
// same kind, opened on its first line so that its lines keep their numbers.
void Compiler::includeInBlock(const std::string &path, int depth, const Block &b)
{
    PedTextBuffer *text = pedTextBufferLoad(nullptr, path.c_str(), true);
    if (!text || text->status != PED_TEXT_OK) {
        pedTextBufferDelete(&text);
        errors_ = true;
        featureMessage(FEATURE_ERROR, "cannot read feature file \"%s\"", path.c_str());
        return;
    }
    const bool feature = b.type == PED_FEATURE;
    std::string body = feature ? "feature incl {;" : "lookup included {;";
    if (text->count)
        body.append(reinterpret_cast<const char *>(text->data), text->count);
    // The newline before the brace matters: an included file may end in a # comment without one,
    // and the brace would then be part of that comment.
    body += feature ? "\n} incl;\n" : "\n} included;\n";
    pedTextBufferDelete(&text);
    // The parser takes a 32-bit length, so a longer body is refused instead of cut.
    if (body.size() > UINT32_MAX) {
        errors_ = true;
        featureMessage(FEATURE_ERROR, "cannot read feature file \"%s\"", path.c_str());
        return;
    }
    parse(path, depth, body.data(), uint32_t(body.size()), feature ? PED_FEATURE : PED_STANDALONE_LOOKUP);
}

std::string Compiler::where(size_t list, int i) const
{
    const PedStatement &s = st(list, i);
    auto it = lines_.find(s.pstr);
    if (it == lines_.end()) {
        TextLines t;
        t.starts.push_back(0);
        for (uint32_t k = 0; s.pstr && k < s.pstr->count; ++k)
            if (s.pstr->data[k] == '\n')
                t.starts.push_back(k + 1);
        t.file = fileName_;
        // The context lists the texts it parsed, and the one that owns this statement gives the
        // name. The main file's name serves when none matches.
        for (uint32_t f = 0; f < pedContextFileCount(ctx_); ++f)
            if (pedFileText(ctx_, int(f)) == s.pstr)
                if (const char *n = pedFileName(ctx_, int(f)))
                    t.file = n;
        it = lines_.emplace(s.pstr, std::move(t)).first;
    }
    const std::vector<uint32_t> &starts = it->second.starts;
    // The line of pos: the number of line starts at or before it.
    const size_t line = size_t(std::upper_bound(starts.begin(), starts.end(), s.pos) - starts.begin());
    return " [" + it->second.file + " " + std::to_string(line) + "]";
}

void Compiler::error(size_t list, int i, const std::string &message)
{
    errors_ = true;
    featureMessage(FEATURE_ERROR, "%s%s", message.c_str(), where(list, i).c_str());
}

namespace {
// Warnings that differ only in the glyphs, names and numbers they name are
// of one kind.
constexpr size_t kWarningsOfAKind = 100;
std::string warningKind(const std::string &message)
{
    // Drops quoted text and digits: the messages for glyph "a" and glyph "b.alt2" come out the
    // same and share one count.
    std::string kind;
    bool quoted = false;
    for (char c : message) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted || std::isdigit(uint8_t(c)))
            continue;
        kind += c;
    }
    // "glyph "a" (and 3 more) ..." is the kind of "glyph "a" ...".
    for (size_t at; (at = kind.find(" (and  more)")) != std::string::npos;)
        kind.erase(at, 12);
    return kind;
}
} // namespace

void Compiler::warning(size_t list, int i, const std::string &message)
{
    // Thousands of one kind would bury every other message: past the first
    // hundred they are counted, and one line at the end says how many.
    const std::string kind = warningKind(message);
    WarningKind &k = warningKinds_[kind];
    if (++k.count > kWarningsOfAKind)
        return;
    const std::string line = message + where(list, i);
    // The first message is kept with its place, so that the closing line can show an example. The
    // order list is needed because the map is sorted by text.
    if (k.count == 1) {
        k.first = line;
        warningOrder_.push_back(kind);
    }
    featureMessage(FEATURE_WARNING, "%s", line.c_str());
}

void Compiler::warningsLeftOut()
{
    // Called after the last step that can warn, since the counts are cleared at the end.
    for (const std::string &kind : warningOrder_) {
        const WarningKind &k = warningKinds_[kind];
        if (k.count > kWarningsOfAKind)
            featureMessage(FEATURE_WARNING, "%zu more warnings of this kind not shown: %s", k.count - kWarningsOfAKind,
                           k.first.c_str());
    }
    warningKinds_.clear();
    warningOrder_.clear();
}

void Compiler::repeated(size_t list, int i, const Repeats &r, const char *what, const char *verb)
{
    // Called after each rule, repeats or not. With them the message reads: glyph "a" (and 2 more)
    // substituted twice in one lookup; the first rule is kept.
    if (!r.count)
        return;
    warning(list, i, std::string(what) + " " + r.text() + " " + verb + " twice in one lookup; the first rule is kept");
}

// Hands on the top-level statements and the direct parts of blocks and tables; glyphs and classes
// deeper in a rule are read by the rule itself. As parts come before their block in the list, the
// first part opens the block, and the block's own statement, coming last, closes it.
void Compiler::walk(size_t list, int depth)
{
    const int n = int(lists_[list].count);
    const int wrapper = wrappers_[list];
    for (int i = 0; i < n; ++i) {
        if (i == wrapper)
            continue; // it stands for the block that is open
        const int parent = parents_[list][size_t(i)];
        const int ptype = parent < 0 ? PED_NONE : st(list, parent).type;
        if (parent >= 0 && ptype != PED_FEATURE && ptype != PED_STANDALONE_LOOKUP && ptype != PED_FEATURE_LOOKUP
            && ptype != PED_TABLE)
            continue;
        // Tables are left out because they are not opened: the table's own statement reads its
        // whole content at once.
        if (parent >= 0 && ptype != PED_TABLE && !opened_.count({list, parent}))
            openBlock(list, parent);
        handle(list, i, depth);
    }
}

// Puts a block on the stack the first time something inside it is handled. Outer blocks are opened
// first, since a feature whose first part is a lookup block has not been opened yet at that point.
void Compiler::openBlock(size_t list, int index)
{
    const int parent = parents_[list][size_t(index)];
    if (parent >= 0 && !opened_.count({list, parent}))
        openBlock(list, parent);
    opened_.insert({list, index});
    const PedStatement &s = st(list, index);
    Block b{index, s.type, 0, nullptr, -1, 0, {}, 0, false, {}};
    // The language systems as declared up to here are copied, so a later languagesystem statement
    // does not change this block. Without any the block holds for DFLT and dflt.
    b.langSys = defaultLangSys_;
    if (b.langSys.empty())
        b.langSys.push_back({kDFLT, kDflt});
    if (s.type == PED_FEATURE) {
        b.tag = tagOf(name(s.sid).c_str());
        const std::string t = text(s);
        // A word that is not found gives the largest position, so the comparison holds only when
        // the word stands in the head, ahead of the brace.
        if (t.find("useExtension") < t.find('{'))
            warning(list, index, "useExtension on feature \"" + name(s.sid)
                                     + "\" not compiled: its lookups are written as plain lookups");
        // size holds parameters only; aalt's rules and feature references
        // are gathered apart and compiled at the end.
        b.skip = b.tag == tagOf("size");
        // aalt's lookups are built at the end of the file, when this block is long closed, so its
        // language systems are kept aside.
        if (b.tag == tagOf("aalt"))
            aaltLangSys_ = b.langSys;
        if (!features_.count(b.tag))
            featureOrder_.push_back(b.tag);
        featureSeen_ = true;
        // The feature starts with empty lists for this block. closeBlock joins them to the earlier
        // ones again.
        b.earlier = std::move(features_[b.tag]);
        features_[b.tag].clear();
    } else {
        const std::string label = name(s.sid);
        // A second lookup of a name is an error, but its block still goes on the stack without a
        // lookup, so that closing it stays in step.
        if (named_.count(label)) {
            error(list, index, "lookup \"" + label + "\" already defined");
        } else {
            Lookup *l = newLookup(false, 0, 0);
            l->name = label;
            const std::string t = text(s);
            l->extension = t.find("useExtension") != std::string::npos
                           && t.find("useExtension") < t.find('{');
            named_[label] = l;
            b.named = l;
            // A lookup block inside a feature belongs to that feature from its start, before its
            // first rule. languageOrScript moves it if the systems change before a rule comes.
            if (s.type == PED_FEATURE_LOOKUP)
                if (Block *f = feature()) {
                    if (!f->skip)
                        registerLookup(*f, int(lookups_.size()) - 1);
                    // Rules after the block get a lookup of their own. In the one from before the
                    // block they would run ahead of the block's rules.
                    f->anonymous = -1;
                    // A lookup block inside a feature starts with the feature's lookupflag.
                    b.flag = f->flag;
                }
        }
    }
    blocks_.push_back(std::move(b));
}

void Compiler::closeBlock(size_t list, int index)
{
    // A block without parts has not been opened by walk, so it is opened here to be closed
    // properly; even an empty feature is then known by its tag.
    if (!opened_.count({list, index}))
        openBlock(list, index);
    uint32_t flag = 0;
    // The index guards the stack: only the block that is on top is taken off.
    if (!blocks_.empty() && blocks_.back().index == index) {
        const Block &b = blocks_.back();
        if (b.type == PED_FEATURE && b.tag == tagOf("size")) {
            sizeFeature(list, index);
            // An empty list per language system is enough to put the size feature into features_;
            // buildModel makes its record from the parameters.
            for (const LangSys &ls : b.langSys)
                features_[b.tag][ls];
        }
        if (b.type == PED_FEATURE) {
            // Lookups of earlier blocks of this feature come first, then the new ones not yet
            // there: [1, 2] joined with [2, 5] gives [1, 2, 5], per language system.
            std::map<LangSys, std::vector<int>> merged = std::move(blocks_.back().earlier);
            for (const auto &ls : features_[b.tag]) {
                std::vector<int> &v = merged[ls.first];
                std::unordered_set<int> have(v.begin(), v.end());
                for (int n : ls.second)
                    if (have.insert(n).second)
                        v.push_back(n);
            }
            features_[b.tag] = std::move(merged);
        }
        flag = b.flag;
        blocks_.pop_back();
    }
    // The feature and the lookup blocks inside it share one lookupflag, as
    // feaLib reads them: the rules after a block take the flag it ended with.
    if (Block *f = feature())
        f->anonymous = -1, f->flag = flag;
}

Lookup *Compiler::newLookup(bool gpos, int type, uint32_t flag)
{
    // The new lookup is the last of lookups_. Callers that need its number take size - 1 right
    // after the call, before another lookup is made.
    auto l = std::make_unique<Lookup>();
    l->gpos = gpos;
    l->type = type;
    l->flag = flag;
    lookups_.push_back(std::move(l));
    return lookups_.back().get();
}

// Adds the lookup to the feature under each language system in force now. Nothing is added twice,
// so a lookup that is defined in a feature and then called there by name stays listed once.
void Compiler::registerLookup(Block &f, int lookup)
{
    // A lookup newer than all registered so far is in no list yet: a feature
    // of thousands of lookup blocks is not searched once per block.
    const bool fresh = lookup > registeredMax_;
    registeredMax_ = std::max(registeredMax_, lookup);
    for (const LangSys &ls : f.langSys) {
        std::vector<int> &v = features_[f.tag][ls];
        if (fresh || std::find(v.begin(), v.end(), lookup) == v.end())
            v.push_back(lookup);
    }
}

// Finds the number behind a label. gpos is 1 or 0 when the caller needs that table, and -1 when
// either will do. A lookup that has no rule yet fits both, as its table is still open. An unknown
// label or the wrong table is reported and gives -1.
int Compiler::lookupNumber(const std::string &label, int gpos, size_t list, int i)
{
    auto it = named_.find(label);
    if (it == named_.end()) {
        error(list, i, "lookup \"" + label + "\" not defined");
        return -1;
    }
    Lookup *l = it->second;
    if (gpos >= 0 && l->type && l->gpos != bool(gpos)) {
        error(list, i, "lookup \"" + label + "\" is of the other table");
        return -1;
    }
    for (size_t k = 0; k < lookups_.size(); ++k)
        if (lookups_[k].get() == l)
            return int(k);
    return -1;
}

// The lookup a rule goes into: the named lookup of the block, or the
// feature's current anonymous lookup when type and flags still fit.
Lookup *Compiler::ruleLookup(bool gpos, int type, size_t list, int i)
{
    Block *b = current();
    if (!b) {
        error(list, i, "rule outside of a feature or lookup block");
        return nullptr;
    }
    if (b->named) {
        Lookup *l = b->named;
        // The first rule settles the table, the type and the flag of a named lookup. A later rule
        // of another type is an error, while other flags bring one warning and the rule goes in
        // under the first flag.
        if (!l->type) {
            l->gpos = gpos;
            l->type = type;
            l->flag = b->flag;
            // The name calls this lookup from its first rule on: until then
            // it calls the one of the name that has rules (a script statement
            // at the end of a block leaves its next lookup without any).
            named_[l->name] = l;
        } else if (l->gpos != gpos || l->type != type) {
            error(list, i, "lookup type differs from the other rules of lookup \"" + l->name + "\"");
            return nullptr;
        } else if (l->flag != b->flag && !l->flagsWarned) {
            l->flagsWarned = true;
            warning(list, i, "rule of other lookup flags than the first rules of lookup \"" + l->name
                                 + "\"; the lookup keeps their flags");
        }
        return l;
    }
    if (b->type != PED_FEATURE) {
        error(list, i, "rule outside of a feature or lookup block");
        return nullptr;
    }
    // Rules written directly in a feature share a lookup while type and flag stay the same. A
    // ligature rule after single substitutions, or a change of flags between them, starts the next
    // one.
    if (b->anonymous >= 0) {
        Lookup *l = lookups_[size_t(b->anonymous)].get();
        if (l->gpos == gpos && l->type == type && l->flag == b->flag)
            return l;
    }
    Lookup *l = newLookup(gpos, type, b->flag);
    b->anonymous = int(lookups_.size()) - 1;
    // Registered at once, for the language systems that are in force at its first rule.
    registerLookup(*b, b->anonymous);
    return l;
}

// Deals with one statement. Most types have their own case; what is left are rules, which are
// split into tokens and told apart by their first word.
void Compiler::handle(size_t list, int i, int depth)
{
    const PedStatement &s = st(list, i);
    Block *b = current();
    // Inside a skipped block only the block statements pass, because they still have to close what
    // was opened.
    if (b && b->skip && s.type != PED_FEATURE && s.type != PED_FEATURE_LOOKUP)
        return;
    switch (s.type) {
    case PED_INCLUDE: {
        std::string file = name(s.sid);
        if (file.size() >= 2 && file.front() == '(' && file.back() == ')')
            file = file.substr(1, file.size() - 2);
        // depth counts the texts around this one, with the main file at 0. The limit is also what
        // ends a file that includes itself.
        if (depth + 1 >= kMaxIncludeDepth) {
            error(list, i, "includes nested deeper than " + std::to_string(kMaxIncludeDepth) + " levels");
            return;
        }
        std::vector<std::string> tries;
        if (!file.empty() && file[0] == '/') {
            tries.push_back(file);
        } else {
            // A relative name is tried in the first directory, then in the search directory, then
            // as it stands. The first readable one is taken and the rest are not looked at.
            tries.push_back(firstInclude_.empty() || firstInclude_ == "./" ? file : firstInclude_ + "/" + file);
            if (!searchInclude_.empty())
                tries.push_back(searchInclude_ + file);
            tries.push_back(file);
        }
        for (const std::string &t : tries)
            if (readable(t)) {
                // In an open block the text becomes part of that block; at the top level it is
                // parsed as a file of its own.
                if (b)
                    includeInBlock(t, depth + 1, *b);
                else
                    parse(t, depth + 1);
                return;
            }
        error(list, i, "can't open include file \"" + file + "\"");
        return;
    }
    case PED_LANGUAGESYSTEM: {
        // The script and language tags are the two statements just before this one in the list, so
        // an index under 2 has none.
        if (i < 2)
            return;
        const std::string script = name(st(list, i - 2).sid), language = name(st(list, i - 1).sid);
        const LangSys ls{tagOf(script.c_str()), tagOf(language.c_str())};
        // Tags are padded to four characters; messages name them as written.
        const auto shown = [](std::string tag) { return tag.erase(tag.find_last_not_of(' ') + 1); };
        if (std::find(defaultLangSys_.begin(), defaultLangSys_.end(), ls) != defaultLangSys_.end()) {
            warning(list, i,
                    "languagesystem " + shown(script) + " " + shown(language) + " given twice; the second is left out");
            return;
        }
        if (featureSeen_)
            warning(list, i, "languagesystem " + shown(script) + " " + shown(language)
                                 + " after a feature block: it holds only for the features after it");
        defaultLangSys_.push_back(ls);
        return;
    }
    case PED_CLASS_ASSIGN:
        classAssign(list, i);
        return;
    case PED_MARK_STATEMENT:
        markClass(list, i);
        return;
    case PED_FEATURE:
    case PED_STANDALONE_LOOKUP:
    case PED_FEATURE_LOOKUP:
        closeBlock(list, i);
        return;
    case PED_TABLE: {
        std::string table = name(s.sid);
        if (table.empty()) {
            // A block the parser recovered from has no name: it is the word
            // after "table", and its syntax error is already reported.
            const std::string t = text(s);
            // The search starts at 5, behind the word "table", and the name runs to the next space
            // or brace: "table GDEF {" gives GDEF. The min calls keep a text that ends early
            // within bounds.
            const size_t from = std::min(t.find_first_not_of(" \t\r\n", 5), t.size());
            table = t.substr(from, std::min(t.find_first_of(" \t\r\n{", from), t.size()) - from);
            if (table == "GDEF" || table == "name" || table == "BASE")
                return;
        }
        if (table == "GDEF")
            gdefTable(list, i);
        else if (table == "name")
            nameTable(list, i);
        else if (table == "BASE")
            baseTable(list, i);
        else
            warning(list, i, "table " + table + " not compiled: only BASE, GDEF, GPOS, GSUB and name are");
        return;
    }
    case PED_USE_LOOKUP:
        useLookup(list, i);
        return;
    case PED_LOOKUPFLAG:
        lookupflag(list, i);
        return;
    case PED_SCRIPT:
    case PED_LANGUAGE:
        languageOrScript(list, i, s.type == PED_SCRIPT);
        return;
    default:
        break;
    }
    // Statement types outside this range are parts such as glyphs and tags, which the rules read
    // themselves.
    if (s.type < PED_SUBSTITUTION || (s.type > PED_PAIR_POS && s.type != PED_STATEMENT))
        return;
    const std::vector<Token> t = tokens(list, i);
    if (t.empty())
        return;
    // The rules are told apart by this word, not by the type the parser gave them. A statement
    // that does not begin with a word gets an empty one and matches no branch.
    const std::string &w = t[0].kind == T_WORD ? t[0].text : std::string();
    if (w == "subtable") {
        // The mark goes on the lookup that receives rules at this point: the named one of the
        // block or the feature's current one. With neither there is nothing to break.
        if (b && b->named)
            b->named->breakNext = true;
        else if (b && b->anonymous >= 0)
            lookups_[size_t(b->anonymous)]->breakNext = true;
        return;
    }
    // Placed ahead of the rule branches, since a substitution in aalt names alternates and must
    // not make a lookup here.
    if (b && b->type == PED_FEATURE && b->tag == tagOf("aalt")) {
        aaltRule(list, i, t);
        return;
    }
    if (w == "feature") {
        // Only aalt takes features by reference, as feaLib reads them.
        error(list, i, "feature reference outside of feature aalt: " + text(s));
        return;
    }
    if (w == "ignore") {
        ruleIgnore(list, i, t);
        return;
    }
    if (w == "markClass") {
        // Inside a block as at the top: the class is the file's from here on.
        markClass(list, i);
        return;
    }
    if (w == "sub" || w == "substitute" || w == "rsub" || w == "reversesub")
        ruleSub(list, i, t);
    else if (w == "pos" || w == "position" || w == "enum" || w == "enumerate")
        rulePos(list, i, t);
    else if (w == "parameters" || w == "featureNames" || w == "cvParameters" || w == "sizemenuname")
        return; // feature parameters name no rules to compile
    else if (s.type != PED_STATEMENT)
        error(list, i, "rule not compiled: " + text(s));
}

// Lays the parsed parts over the source text: where a part begins, the whole part becomes one
// item, and the text between parts is cut into words, numbers and marks. "sub a' by b;" gives the
// word sub, item a, a mark, the word by and item b. Comments, spaces and semicolons give nothing.
std::vector<Token> Compiler::tokens(size_t list, int i) const
{
    std::vector<Token> out;
    const PedStatement &s = st(list, i);
    const std::vector<int> &items = children(list, i);
    const std::string t = text(s);
    size_t next = 0;
    size_t p = 0;
    while (p < t.size()) {
        // Passes over parts that begin inside text already read, so that next does not get stuck
        // behind p.
        while (next < items.size() && st(list, items[next]).pos < s.pos + p)
            ++next;
        if (next < items.size() && st(list, items[next]).pos == s.pos + p) {
            const PedStatement &it = st(list, items[next]);
            out.push_back({T_ITEM, text(it), items[next]});
            // At least one character, so that a part of size 0 cannot keep the loop in place.
            p += std::max<uint32_t>(it.size, 1);
            ++next;
            continue;
        }
        const char c = t[p];
        if (c == '#') {
            while (p < t.size() && t[p] != '\n')
                ++p;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';') {
            ++p;
        } else if (c == '\'') {
            out.push_back({T_MARK, "'"});
            ++p;
        } else if (c == ',') {
            out.push_back({T_COMMA, ","});
            ++p;
        } else if (c == '"') {
            // A string, without its quotes; escapes are the reader's.
            size_t e = p + 1;
            while (e < t.size() && t[e] != '"')
                ++e;
            out.push_back({T_STRING, t.substr(p + 1, e - p - 1)});
            p = e + 1;
        } else if (c == '0' && p + 1 < t.size() && (t[p + 1] == 'x' || t[p + 1] == 'X')) {
            size_t e = p + 2;
            while (e < t.size() && std::isxdigit(uint8_t(t[e])))
                ++e;
            // Hexadecimal numbers leave here as decimal text, 0x409 as "1033", so that the readers
            // of tokens need one base only.
            out.push_back({T_NUMBER, std::to_string(std::strtol(t.substr(p + 2, e - p - 2).c_str(), nullptr, 16))});
            p = e;
        } else if ((c >= '0' && c <= '9') || c == '-') {
            // Digits alone follow the first character, so a number with a decimal point falls into
            // two tokens. sizeFeature, which needs such numbers, reads its text itself.
            size_t e = p + 1;
            while (e < t.size() && t[e] >= '0' && t[e] <= '9')
                ++e;
            out.push_back({T_NUMBER, t.substr(p, e - p)});
            p = e;
        } else if (std::isalpha(uint8_t(c)) || c == '_' || c == '.' || c == '@' || c == '\\') {
            size_t e = p + 1;
            // A hyphen inside a word belongs to it, so "a-b" is one word here. Ranges are not
            // split from this text but come from the parser's statements.
            while (e < t.size() && (std::isalnum(uint8_t(t[e])) || std::strchr("_.-@\\", t[e])))
                ++e;
            out.push_back({T_WORD, t.substr(p, e - p)});
            p = e;
        } else {
            out.push_back({T_OTHER, std::string(1, c)});
            ++p;
        }
    }
    return out;
}

bool Compiler::glyphOf(const std::string &glyphName, uint16_t *gid, size_t list, int at)
{
    // A negative number means that the glyph list lacks the name. This is an error for the whole
    // file, and the message names the place of the glyph.
    const int g = name2gidFindGid(glyphName.c_str());
    if (g < 0) {
        errors_ = true;
        featureMessage(FEATURE_ERROR, "Glyph \"%s\" not in font%s", glyphName.c_str(), where(list, at).c_str());
        return false;
    }
    *gid = uint16_t(g);
    return true;
}

namespace {
// Gathers the name ids, or the CIDs, that pedExpandRange reports one at a time.
struct RangeSink {
    std::vector<int32_t> sids;
};
int rangeCollect(void *argument, int32_t glyph)
{
    static_cast<RangeSink *>(argument)->sids.push_back(glyph);
    return 0;
}
std::string cidName(int32_t cid)
{
    char text[16];
    // At least five digits: 42 gives "cid00042", the form under which CID glyphs are looked up by
    // name.
    snprintf(text, sizeof text, "cid%05d", cid);
    return text;
}
} // namespace

// The file's expansions so far plus glyphs: false (with one message for the
// file) once they pass the budget.
bool Compiler::charge(size_t list, int i, uint64_t glyphs)
{
    // Once passed, the budget refuses everything after it without a further message.
    if (overBudget_)
        return false;
    expanded_ += glyphs;
    if (g_failAfter && expanded_ > g_failAfter)
        throw std::bad_alloc();
    if (expanded_ <= kFileGlyphs)
        return true;
    overBudget_ = true;
    error(list, i, "the feature file expands to more than " + std::to_string(kFileGlyphs)
                       + " glyphs in its classes and rules; the compile stops here");
    return false;
}

// A class of have glyphs that takes more: false with a message when it
// would hold more than one class may.
bool Compiler::fits(size_t list, int i, size_t have, uint64_t more)
{
    if (have + more <= classLimit_)
        return charge(list, i, more);
    refused_ = true;
    error(list, i, "glyph class or range of more than " + std::to_string(classLimit_)
                       + " glyphs (the glyph list holds " + std::to_string(name2gidCount()) + ")");
    return false;
}

// Appends the glyphs of a part to out, which is not emptied first, so that callers can gather
// several parts. refused_ is reset here and not in collectGlyphs, which calls itself for nested
// classes and must see a refusal from inside.
bool Compiler::glyphsOf(size_t list, int item, Glyphs *out)
{
    refused_ = false;
    return collectGlyphs(list, item, out);
}

bool Compiler::collectGlyphs(size_t list, int item, Glyphs *out)
{
    if (overBudget_ || refused_)
        return false;
    const PedStatement &s = st(list, item);
    bool ok = true;
    switch (s.type) {
    case PED_GLYPH: {
        uint16_t g;
        // An id of -1 marks a glyph given by CID, with the number in value.
        if (!glyphOf(s.sid == -1 ? cidName(s.value) : name(s.sid), &g, list, item))
            return false;
        if (!fits(list, item, out->size(), 1))
            return false;
        out->push_back(g);
        return true;
    }
    case PED_CLASS_REFERENCE:
    case PED_CLASS_ASSIGN: {
        // The glyphs are copied as the class stands now. Assigning the class anew later does not
        // change the rules that have already used it.
        auto it = classes_.find(name(s.sid));
        if (it == classes_.end()) {
            error(list, item, "glyph class \"" + name(s.sid) + "\" not defined");
            return false;
        }
        // The class was reported when it was refused. Its use fails as well, but with no second
        // message.
        if (refusedClasses_.count(it->first)) {
            refused_ = true;
            errors_ = true;
            return false;
        }
        if (!fits(list, item, out->size(), it->second.size()))
            return false;
        out->insert(out->end(), it->second.begin(), it->second.end());
        return true;
    }
    case PED_GLYPH_CLASS: {
        const std::vector<int> &parts = children(list, item);
        // Goes through the parts in order. A range comes as three parts, glyph, range and glyph;
        // the middle one does the work, and its two ends are passed over so that they are not
        // added twice.
        for (size_t k = 0; k < parts.size() && !refused_ && !overBudget_; ++k) {
            const PedStatement &p = st(list, parts[k]);
            const bool rangeEnd = (k > 0 && st(list, parts[k - 1]).type == PED_RANGE)
                                  || (k + 1 < parts.size() && st(list, parts[k + 1]).type == PED_RANGE);
            if (p.type == PED_RANGE && k > 0 && k + 1 < parts.size()) {
                const PedStatement &a = st(list, parts[k - 1]), &b = st(list, parts[k + 1]);
                RangeSink sink;
                const bool cid = a.sid == -1;
                // A CID range is counted before it is enumerated.
                if (cid && b.value >= a.value && !fits(list, parts[k], out->size(), uint64_t(int64_t(b.value) - a.value + 1))) {
                    ok = false;
                    break;
                }
                // Names are expanded with the string table, CIDs without one. Both ends are
                // included, so CIDs 20 to 29 give ten glyphs.
                const int status = pedExpandRange(cid ? nullptr : ctx_->sids, cid ? a.value : a.sid,
                                                  cid ? b.value : b.sid, &sink, rangeCollect);
                if (status) {
                    error(list, parts[k], "invalid glyph range " + text(a) + "-" + text(b) + " (status "
                                              + std::to_string(status) + ")");
                    ok = false;
                    // Goes on with the other parts, so that one pass reports as many faults of the
                    // class as it can.
                    continue;
                }
                // How many names lie between two names is known only after the expansion, so a
                // name range is checked here and not before it.
                if (!cid && !fits(list, parts[k], out->size(), sink.sids.size())) {
                    ok = false;
                    break;
                }
                for (int32_t g : sink.sids) {
                    uint16_t gid;
                    if (glyphOf(cid ? cidName(g) : name(g), &gid, list, parts[k]))
                        out->push_back(gid);
                    else
                        ok = false;
                }
            } else if (p.type == PED_GLYPH && !rangeEnd) {
                ok = collectGlyphs(list, parts[k], out) && ok;
            } else if (p.type == PED_CLASS_REFERENCE || p.type == PED_GLYPH_CLASS) {
                ok = collectGlyphs(list, parts[k], out) && ok;
            }
        }
        return ok && !refused_;
    }
    default:
        error(list, item, "glyph or class expected: " + text(s));
        return false;
    }
}

bool Compiler::valueOf(size_t list, int item, Value *out, bool vertical)
{
    const PedStatement &s = st(list, item);
    const std::vector<int> &m = children(list, item);
    if (s.type == PED_VALUE_RECORD_A && m.size() == 1) {
        // A single number is an advance: in yAdvance for a vertical feature, else in xAdvance. -50
        // gives {0, 0, -50, 0} in horizontal text.
        out->v[vertical ? 3 : 2] = int16_t(st(list, m[0]).value);
        return true;
    }
    if (s.type == PED_VALUE_RECORD_B && m.size() == 4) {
        for (int k = 0; k < 4; ++k)
            out->v[k] = int16_t(st(list, m[size_t(k)]).value);
        return true;
    }
    error(list, item, "value record not compiled: " + text(s));
    return false;
}

void Compiler::classAssign(size_t list, int i)
{
    const PedStatement &s = st(list, i);
    Glyphs g;
    bool ok = true;
    bool refused = false;
    for (int c : children(list, i)) {
        // The call stands before "&& ok", so that each part is read and reported even after an
        // earlier one has failed.
        ok = glyphsOf(list, c, &g) && ok;
        refused = refused || refused_;
    }
    if (refused)
        refusedClasses_.insert(name(s.sid));
    else
        refusedClasses_.erase(name(s.sid));
    // The class is stored even when some of its glyphs failed, which saves its later uses from a
    // second message about an undefined class. A refused class is stored empty and remembered as
    // such.
    classes_[name(s.sid)] = refused ? Glyphs{} : std::move(g);
}

void Compiler::markClass(size_t list, int i)
{
    // Mark classes serve as glyph classes; their anchors are for mark
    // positioning, which this compile does not build.
    const PedStatement &s = st(list, i);
    const std::vector<Token> t = tokens(list, i);
    Glyphs g;
    Anchor a;
    bool anchored = false;
    for (size_t k = 0; k < t.size(); ++k) {
        // Metrics are left aside, since they are coordinates and not glyphs. anchorAt reads the
        // anchor as a whole and moves k to its closing bracket.
        if (t[k].kind == T_ITEM && st(list, t[k].item).type != PED_METRIC)
            glyphsOf(list, t[k].item, &g);
        else if (t[k].kind == T_OTHER && t[k].text == "<") {
            if (!anchorAt(list, i, t, &k, &a))
                return;
            anchored = true;
        }
    }
    std::string className = name(s.sid);
    // Where the statement carries no class name, the name is found among its words as the one that
    // begins with "@".
    if (className.empty() || className[0] != '@')
        for (const Token &k : t)
            if (k.kind == T_WORD && !k.text.empty() && k.text[0] == '@')
                className = k.text;
    // A mark record has no empty anchor: the mark would attach nowhere.
    if (anchored && !a.present)
        return error(list, i, "mark class \"" + className + "\" with <anchor NULL>: a mark needs an anchor");
    Glyphs &into = classes_[className];
    auto &marks = markClasses_[className];
    // Several statements may add to one class. A glyph joins the glyph class once, though
    // markClasses_ gets an entry for each mention.
    std::unordered_set<uint16_t> present(into.begin(), into.end());
    for (uint16_t x : g) {
        if (present.insert(x).second)
            into.push_back(x);
        marks.push_back({x, a});
    }
}

// An anchor at t[*k] ("<"), which is left at its ">".
bool Compiler::anchorAt(size_t list, int i, const std::vector<Token> &t, size_t *k, Anchor *a)
{
    size_t n = *k;
    *a = Anchor{};
    if (n + 2 < t.size() && t[n].text == "<" && t[n + 1].text == "anchor") {
        if (t[n + 2].kind == T_WORD && t[n + 2].text == "NULL" && n + 3 < t.size() && t[n + 3].text == ">") {
            *k = n + 3;
            return true;
        }
        if (n + 4 < t.size() && t[n + 2].kind == T_ITEM && t[n + 3].kind == T_ITEM) {
            a->present = true;
            a->x = int16_t(st(list, t[n + 2].item).value);
            a->y = int16_t(st(list, t[n + 3].item).value);
            if (t[n + 4].text == ">") {
                *k = n + 4;
                return true;
            }
            // <anchor x y contourpoint n>: the point's number as the parser read it.
            if (n + 6 < t.size() && t[n + 4].kind == T_WORD && t[n + 4].text == "contourpoint"
                && (t[n + 5].kind == T_NUMBER || t[n + 5].kind == T_ITEM) && t[n + 6].text == ">") {
                const std::string &number = t[n + 5].text;
                char *end = nullptr;
                const long point = std::strtol(number.c_str(), &end, 10);
                // The whole text has to be a number from 0 to 65535, the range of the 16-bit field
                // it is written to.
                if (end && *end == 0 && !number.empty() && point >= 0 && point <= 65535) {
                    a->point = int32_t(point);
                    *k = n + 6;
                    return true;
                }
            }
            *a = Anchor{};
        }
    }
    error(list, i, "anchor not compiled: " + text(st(list, i)));
    return false;
}

// Gives the number of a mark class in this subtable. At its first use all marks of the class are
// copied in with their anchors; later uses find the name and return the same number.
int Compiler::markClassNumber(Attachment &at, const std::string &className, size_t list, int i)
{
    auto it = markClasses_.find(className);
    if (it == markClasses_.end()) {
        error(list, i, "mark class \"" + className + "\" not defined");
        return -1;
    }
    for (size_t n = 0; n < at.classes.size(); ++n)
        if (at.classes[n] == className)
            return int(n);
    const int n = int(at.classes.size());
    at.classes.push_back(className);
    for (const auto &m : it->second) {
        auto old = at.marks.find(m.first);
        // A mark has one class per subtable, so a glyph that came in under another class is an
        // error. Within one class the first anchor of a glyph stays.
        if (old != at.marks.end() && old->second.first != n) {
            error(list, i, "glyph in two mark classes of one lookup");
            return -1;
        }
        at.marks.emplace(m.first, std::make_pair(n, m.second));
    }
    return n;
}

void Compiler::ruleAttach(size_t list, int i, const std::vector<Token> &t, size_t k)
{
    const std::string kind = t[k].text;
    // The GPOS lookup types: cursive is 3, base 4, ligature 5 and mark to mark 6. Anything else
    // gets 5 here and is refused by the next test.
    const int type = kind == "cursive" ? 3 : kind == "base" ? 4 : kind == "mark" ? 6 : 5;
    if (kind != "cursive" && kind != "base" && kind != "mark" && kind != "ligature" && kind != "lig")
        return error(list, i, "positioning rule not compiled: " + text(st(list, i)));
    ++k;
    if (k >= t.size() || t[k].kind != T_ITEM)
        return error(list, i, "positioning rule not compiled: " + text(st(list, i)));
    Glyphs glyphs;
    if (!glyphsOf(list, t[k].item, &glyphs))
        return;
    if (glyphs.empty())
        return error(list, i, "empty glyph class in a rule");
    ++k;
    // Asked for only after the glyphs have been read, so that a rule with a wrong glyph leaves no
    // lookup behind.
    Lookup *l = ruleLookup(true, type, list, i);
    if (!l)
        return;
    // Attachment rules of a lookup share one subtable, which also keeps their mark class numbers
    // in common.
    if (l->subtables.empty())
        l->subtables.emplace_back();
    Attachment &at = l->subtables.back().attach;
    if (type == 3) {
        Anchor entry, exit;
        // The first anchor ends at its bracket, and ++k steps over it to the second.
        if (k >= t.size() || !anchorAt(list, i, t, &k, &entry) || ++k >= t.size() || !anchorAt(list, i, t, &k, &exit))
            return;
        Repeats r;
        for (uint16_t g : glyphs)
            if (putFirst(at.cursive, g, std::make_pair(entry, exit)))
                r.add(glyphText(g));
        return repeated(list, i, r, "glyph", "positioned");
    }
    // Anchors with their mark classes, components apart for ligatures.
    std::vector<std::map<int, Anchor>> components(1);
    for (; k < t.size(); ++k) {
        if (t[k].kind == T_WORD && t[k].text == "ligComponent") {
            components.emplace_back();
            continue;
        }
        Anchor a;
        if (!anchorAt(list, i, t, &k, &a))
            return;
        // "mark @CLASS" after an anchor says which marks attach there. Without it an anchor is
        // accepted only as NULL in a ligature, where it stands for a component that takes no
        // marks.
        if (k + 2 < t.size() && t[k + 1].text == "mark" && t[k + 2].kind == T_WORD) {
            const int n = markClassNumber(at, t[k + 2].text, list, i);
            if (n < 0)
                return;
            components.back()[n] = a;
            k += 2;
        } else if (a.present || type != 5) {
            return error(list, i, "anchor without a mark class: " + text(st(list, i)));
        }
    }
    Repeats r;
    for (uint16_t g : glyphs) {
        bool again = false;
        if (type == 5) {
            // A ligature's components are kept or refused as a whole. A base, below, gets its
            // anchors class by class, so several rules may add classes to the same base.
            again = putFirst(at.ligatures, g, components);
        } else {
            std::map<int, Anchor> &row = at.bases[g];
            for (const auto &c : components[0])
                again = putFirst(row, c.first, c.second) || again;
        }
        if (again)
            r.add(glyphText(g));
    }
    repeated(list, i, r, "glyph", "positioned");
}

// Turns the words of the statement into flag bits for the rules that follow. A class or set it
// names is added to the GDEF lists, and the flag refers to it by number.
void Compiler::lookupflag(size_t list, int i)
{
    Block *b = current();
    if (!b)
        return;
    const std::vector<Token> t = tokens(list, i);
    uint32_t flag = 0;
    bool namedAttach = false, namedSet = false;
    for (size_t k = 1; k < t.size(); ++k) {
        const std::string &w = t[k].text;
        if ((w == "MarkAttachmentType" || w == "UseMarkFilteringSet") && k + 1 < t.size()) {
            // The class becomes a mark attachment class or a mark glyph set of GDEF.
            Glyphs g;
            if (t[k + 1].kind == T_ITEM) {
                if (!glyphsOf(list, t[k + 1].item, &g))
                    return;
            } else if (classes_.count(t[k + 1].text)) {
                g = classes_[t[k + 1].text];
            } else {
                return error(list, i, "glyph class \"" + t[k + 1].text + "\" not defined");
            }
            // Sorted without repeats, the same glyphs in another order make an equal entry and
            // share its number.
            g = sortedUnique(g);
            std::vector<Glyphs> &sets = w == "MarkAttachmentType" ? markAttach_ : markSets_;
            size_t n = std::find(sets.begin(), sets.end(), g) - sets.begin();
            if (n == sets.size() && w == "MarkAttachmentType") {
                // A glyph has one mark attachment class in GDEF: the first it was given.
                Repeats r;
                for (const Glyphs &other : sets)
                    for (uint16_t x : g)
                        if (std::binary_search(other.begin(), other.end(), x))
                            r.add(glyphText(x));
                if (r.count)
                    warning(list, i, "glyph " + r.text() + " in two mark attachment classes; the first class is kept");
            }
            if (n == sets.size())
                sets.push_back(g);
            if (w == "MarkAttachmentType") {
                // The class number fills one byte as n + 1, so 1 to 255 are possible and n may be
                // 254 at most.
                if (n >= 255)
                    return error(list, i, "more than 255 mark attachment classes");
                // The class number goes into the high byte of the 16-bit flag: the second class
                // gives 0x0200.
                flag = (flag & ~0xFF00u) | uint32_t(n + 1) << 8;
                namedAttach = true;
            } else {
                // Bit 0x10 says that a set is used, and its number sits above bit 16: set 3 gives
                // 0x00030010. buildModel takes the two halves apart again.
                flag = (flag & 0xFFFFu) | 0x10 | uint32_t(n) << 16;
                namedSet = true;
            }
            ++k;
        } else if (t[k].kind == T_NUMBER)
            flag = uint32_t(std::atoi(w.c_str()));
        else if (w == "RightToLeft")
            flag |= 1;
        else if (w == "IgnoreBaseGlyphs")
            flag |= 2;
        else if (w == "IgnoreLigatures")
            flag |= 4;
        else if (w == "IgnoreMarks")
            flag |= 8;
        else
            error(list, i, "lookupflag not compiled: " + text(st(list, i)));
    }
    // A number names no class: a filtering set or an attachment class the
    // file does not define would make GDEF point at nothing.
    if ((flag & 0x10) && !namedSet) {
        warning(list, i, "lookupflag " + std::to_string(flag & 0xFFFF) +
                             " uses a mark filtering set without naming one; the flag UseMarkFilteringSet is dropped");
        // Clears the bit and the set number above it together, so that neither is left without the
        // other.
        flag &= ~0xFFFF0010u;
    }
    // A number may refer to an attachment class that an earlier statement of the file defined;
    // only one beyond the list is dropped.
    if ((flag & 0xFF00) && !namedAttach && ((flag >> 8) & 0xFF) > markAttach_.size()) {
        warning(list, i, "lookupflag " + std::to_string(flag & 0xFFFF) + " names mark attachment class " +
                             std::to_string((flag >> 8) & 0xFF) +
                             ", which no MarkAttachmentType class defines; the mark attachment type is dropped");
        flag &= ~0xFF00u;
    }
    b->flag = flag;
    // A lookup has one flag: its first rules'.
    if (b->named && !b->named->type)
        b->named->flag = b->flag;
    // The next rule starts a new lookup even when the flag is the same as before.
    b->anonymous = -1;
    if (b->type == PED_FEATURE_LOOKUP)
        if (Block *f = feature())
            f->flag = flag;
}

void Compiler::useLookup(size_t list, int i)
{
    Block *f = current();
    const std::string label = name(st(list, i).sid);
    // -1 accepts a lookup of either table, as a feature may hold both kinds.
    const int n = lookupNumber(label, -1, list, i);
    if (n < 0 || !f)
        return;
    if (f->type != PED_FEATURE) {
        error(list, i, "lookup reference outside of a feature");
        return;
    }
    if (!f->skip)
        registerLookup(*f, n);
    // Rules after the reference get a new lookup, so that they come after the one that was called.
    f->anonymous = -1;
}

// Changes the language systems for which the feature's next lookups are registered. A script
// statement sets its dflt system; a language statement sets one system under the current script
// and fills it from the script's default.
void Compiler::languageOrScript(size_t list, int i, bool script)
{
    Block *b = current();
    // Inside a lookup block of a feature it sets the feature's language
    // systems, as between the feature's rules.
    Block *f = b && b->type == PED_FEATURE_LOOKUP ? feature() : b;
    if (!f || f->type != PED_FEATURE) {
        error(list, i, "script or language outside of a feature");
        return;
    }
    const uint32_t tag = tagOf(name(st(list, i).sid).c_str());
    if (f->tag == tagOf("aalt")) {
        warning(list, i, std::string(script ? "script" : "language")
                             + " statement in feature aalt left out: aalt holds for the file's language systems");
        return;
    }
    f->anonymous = -1;
    // The block's lookup holds for the language systems its rules come
    // under (feaLib registers a lookup at its first rule): one without rules
    // yet moves to the new ones, one with rules ends here and the block's
    // later rules make a new lookup of the name.
    Lookup *named = b != f ? b->named : nullptr;
    int number = -1;
    // Searched from the end, where the lookup of the open block is usually found at once.
    for (size_t k = lookups_.size(); named && k-- > 0;)
        if (lookups_[k].get() == named) {
            number = int(k);
            break;
        }
    // Not yet used by a rule, so it is taken out of the old systems; underNew registers it again
    // for the new ones.
    if (named && !named->type && number >= 0)
        for (const LangSys &ls : f->langSys) {
            std::vector<int> &v = features_[f->tag][ls];
            v.erase(std::remove(v.begin(), v.end(), number), v.end());
        }
    if (named && named->type) {
        // The label keeps calling the lookup that has rules until the new one gets its first, when
        // ruleLookup moves the name over.
        Lookup *next = newLookup(false, 0, 0);
        next->name = named->name;
        next->extension = named->extension;
        b->named = named = next;
        number = int(lookups_.size()) - 1;
    }
    // Has to run after f->langSys holds the new systems, because registerLookup reads them. A
    // script statement resets the flag, for the feature and for the open lookup block alike.
    const auto underNew = [&] {
        if (!named || number < 0)
            return;
        if (script)
            b->flag = 0;
        if (!f->skip)
            registerLookup(*f, number);
    };
    if (script) {
        f->script = tag;
        f->langSys = {{tag, kDflt}};
        f->flag = 0;
        underNew();
        return;
    }
    if (!f->script)
        f->script = kDFLT;
    const LangSys ls{f->script, tag};
    const std::string t = text(st(list, i));
    // Both spellings are looked for in the statement's text.
    const bool exclude = t.find("exclude_dflt") != std::string::npos || t.find("excludeDFLT") != std::string::npos;
    for (const Token &k : tokens(list, i))
        if (k.kind == T_WORD && k.text == "required") {
            // A language system can require one feature. Naming the same feature again is fine,
            // and another one is an error.
            auto old = required_.find(ls);
            if (old != required_.end() && old->second != f->tag)
                error(list, i, "a second required feature for one language system");
            else
                required_[ls] = f->tag;
        }
    // As feaLib sets a language: its lookups start again as a copy of the
    // script default's (none with exclude_dflt), dropping what the rules
    // before the first script statement registered for it.
    std::map<LangSys, std::vector<int>> &systems = features_[f->tag];
    // If latn/dflt has lookups [0, 1], "language DEU;" under latn starts DEU with [0, 1], and its
    // own rules come after them. With exclude_dflt it starts empty. dflt itself keeps its list in
    // either case.
    const auto d = systems.find({f->script, kDflt});
    std::vector<int> start;
    if ((tag == kDflt || !exclude) && d != systems.end())
        start = d->second;
    systems[ls] = std::move(start);
    f->langSys = {ls};
    underNew();
}

namespace {
// A rule's sequence: glyph sets with their marks, lookups and values.
struct Element {
    // The index of the part that gave the glyphs, for reading its statement again.
    int item = -1;
    Glyphs glyphs;
    bool marked = false;
    bool isClass = false;
    // Labels written after this glyph, in order. They become calls at the glyph's position in the
    // marked run.
    std::vector<std::string> lookups;
    int value = -1; // statement index of a value record
};

// The context and mapping of a reverse chaining rule: one input glyph or
// class, marked when the rule has context, and one replacement glyph or a
// class of the same size, paired in class order. The ignore form has no
// replacement: its glyphs map to themselves, so that the later rules of the
// lookup leave them as they are. Empty on success, else what is wrong.
std::string reverseRule(const std::vector<Element> &pattern, const Element *replacement, Subtable *s)
{
    // Without marks each glyph counts as input, so an unmarked rule passes only when it consists
    // of one glyph or class.
    const bool marks = std::any_of(pattern.begin(), pattern.end(), [](const Element &e) { return e.marked; });
    const Element *input = nullptr;
    size_t inputs = 0;
    // 0 before the input, 1 in it, 2 behind it. A marked glyph in state 2 means a second marked
    // run.
    int state = 0;
    for (const Element &e : pattern) {
        if (!e.lookups.empty())
            return "reverse chaining substitution calls no lookups";
        const bool in = !marks || e.marked;
        if (in && state == 2)
            return "marked glyphs are not contiguous";
        if (in) {
            state = 1;
            input = &e;
            ++inputs;
            continue;
        }
        if (state == 1)
            state = 2;
        (state == 0 ? s->chain.backtrack : s->chain.lookahead).push_back(e.glyphs);
    }
    if (inputs != 1)
        return "reverse chaining substitution replaces exactly one glyph or class";
    const Glyphs &a = input->glyphs;
    const Glyphs &b = replacement ? replacement->glyphs : a;
    // One replacement serves all the input glyphs; otherwise the sizes must agree, since the loop
    // below pairs them by position.
    if (b.size() != 1 && b.size() != a.size())
        return "reverse chaining substitution with classes of different sizes";
    for (size_t k = 0; k < a.size(); ++k)
        s->single.emplace(a[k], b.size() == 1 ? b[0] : b[k]);
    return {};
}
} // namespace

// Gathers what aalt names without building anything: references to features, and alternates given
// directly. buildAalt makes the lookups when the file has been read.
void Compiler::aaltRule(size_t list, int i, const std::vector<Token> &t)
{
    if (t[0].text == "feature" && t.size() >= 2) {
        // The tag is kept for the build, and the text with its place for a warning, as the feature
        // may be defined later in the file.
        aaltFeatures_.push_back(tagOf(t[1].text.c_str()));
        aaltReferences_.push_back({t[1].text, list, i});
        return;
    }
    // "sub a by b;" and "sub a from [b c];", classes glyph by glyph.
    if ((t[0].text == "sub" || t[0].text == "substitute") && t.size() == 4 && t[1].kind == T_ITEM
        && t[2].kind == T_WORD && (t[2].text == "by" || t[2].text == "from") && t[3].kind == T_ITEM) {
        Glyphs a, b;
        if (!glyphsOf(list, t[1].item, &a) || !glyphsOf(list, t[3].item, &b))
            return;
        if (t[2].text == "by" && b.size() != 1 && b.size() != a.size())
            return error(list, i, "single substitution with classes of different sizes");
        for (size_t k = 0; k < a.size(); ++k) {
            // The alternates form a set, so repeats vanish and they end up in glyph order, not in
            // the order of the text.
            std::set<uint16_t> &alts = aaltAlternates_[a[k]];
            if (t[2].text == "from")
                alts.insert(b.begin(), b.end());
            else
                alts.insert(b.size() == 1 ? b[0] : b[k]);
        }
        return;
    }
    error(list, i, "only single and alternate substitutions and feature references in aalt: " + text(st(list, i)));
}

void Compiler::checkAaltReferences()
{
    // Run after the parse, since aalt may stand ahead of the features it refers to.
    for (const AaltReference &r : aaltReferences_)
        if (!features_.count(tagOf(r.tag.c_str())))
            warning(r.list, r.statement,
                    "feature " + r.tag + " in aalt is not defined in the file; aalt takes nothing from it");
}

// The alternates of every single and alternate substitution of the named
// features and of aalt's own rules, in two lookups ahead of all others: one
// of the glyphs with one alternate, one of those with more (sorted by GID).
void Compiler::buildAalt()
{
    if (aaltFeatures_.empty() && aaltAlternates_.empty())
        return;
    std::map<uint16_t, std::set<uint16_t>> alternates = aaltAlternates_;
    std::vector<uint32_t> tags = aaltFeatures_;
    // aalt's own registered lookups are read too, next to its direct alternates that were copied
    // above.
    tags.push_back(tagOf("aalt"));
    // The lookups of the features, and those their contextual rules call,
    // at any depth (as feaLib gathers them); each is read once.
    std::vector<int> pending;
    for (uint32_t tag : tags) {
        auto f = features_.find(tag);
        if (f == features_.end())
            continue;
        for (const auto &ls : f->second)
            pending.insert(pending.end(), ls.second.begin(), ls.second.end());
    }
    // Keeps contextual rules that call each other in a circle from being followed forever.
    std::vector<bool> read(lookups_.size(), false);
    while (!pending.empty()) {
        const int n = pending.back();
        pending.pop_back();
        if (n < 0 || size_t(n) >= lookups_.size() || read[size_t(n)])
            continue;
        read[size_t(n)] = true;
        const Lookup &l = *lookups_[size_t(n)];
        // Positioning has no alternates to offer.
        if (l.gpos)
            continue;
        for (const Subtable &st : l.subtables) {
            if (l.type == 5 || l.type == 6) {
                for (const auto &r : st.chain.records)
                    pending.push_back(r.second);
                continue;
            }
            // Only single and alternate substitutions give one glyph for one glyph, which is what
            // an alternate is.
            if (l.type != 1 && l.type != 3)
                continue;
            for (const auto &m : st.single)
                alternates[m.first].insert(m.second);
            for (const auto &m : st.sets)
                alternates[m.first].insert(m.second.begin(), m.second.end());
        }
    }
    Lookup *single = nullptr, *multi = nullptr;
    for (const auto &g : alternates) {
        // One alternate makes a plain single substitution, and two or more a choice from a set.
        // Should a have a.sc and b have b.sc and b.alt, a goes into the first lookup and b into
        // the second.
        if (g.second.size() == 1) {
            if (!single) {
                single = newLookup(false, 1, 0);
                single->subtables.emplace_back();
                single->first = true;
            }
            single->subtables.back().single[g.first] = *g.second.begin();
        } else if (g.second.size() > 1) {
            if (!multi) {
                multi = newLookup(false, 3, 0);
                multi->subtables.emplace_back();
                multi->first = true;
            }
            multi->subtables.back().sets[g.first] = Glyphs(g.second.begin(), g.second.end());
        }
    }
    // Not a block of the file but one made by hand, so that registerLookup can be used as for the
    // others.
    Block aalt{-1, PED_FEATURE, tagOf("aalt"), nullptr, -1, 0, aaltLangSys_, 0, false, {}};
    if (aalt.langSys.empty())
        aalt.langSys = defaultLangSys_.empty() ? std::vector<LangSys>{{kDFLT, kDflt}} : defaultLangSys_;
    if (!features_.count(aalt.tag))
        featureOrder_.push_back(aalt.tag);
    // What the feature had registered has been read into the alternates by now and is replaced by
    // the new lookups.
    features_[aalt.tag].clear();
    for (size_t n = 0; n < lookups_.size(); ++n)
        if (lookups_[n].get() == single || lookups_[n].get() == multi)
            registerLookup(aalt, int(n));
}

// A lookup without rules gets no place in its table, so a contextual rule's
// call of it has no index to write. Calling it would do nothing: the rule
// keeps its context and its other calls, and does what it did.
void Compiler::dropCallsOfEmptyLookups()
{
    const auto empty = [this](int n) {
        const Lookup &l = *lookups_[size_t(n)];
        return !l.type || l.subtables.empty();
    };
    // Has to run before the lookups are written: an empty one keeps index -1, which would turn
    // into 65535 in the 16-bit field of a record.
    for (const auto &l : lookups_)
        for (Subtable &s : l->subtables) {
            std::vector<std::pair<uint16_t, int>> &records = s.chain.records;
            std::set<int> warned;
            for (const auto &r : records)
                if (empty(r.second) && warned.insert(r.second).second)
                    warning(s.chain.list, s.chain.statement,
                            "lookup \"" + lookups_[size_t(r.second)]->name
                                + "\" has no rules; the contextual rule's call of it is left out");
            records.erase(std::remove_if(records.begin(), records.end(),
                                         [&](const std::pair<uint16_t, int> &r) { return empty(r.second); }),
                          records.end());
        }
}

// An ignore rule is a contextual rule that calls nothing. Where it matches, the lookup is done at
// that glyph, so its later rules do not apply there. Commas separate contexts, and each context
// becomes a subtable.
void Compiler::ruleIgnore(size_t list, int i, const std::vector<Token> &t)
{
    if (t.size() < 2) {
        error(list, i, "rule not compiled: " + text(st(list, i)));
        return;
    }
    const bool gpos = t[1].text == "pos" || t[1].text == "position";
    const bool reverse = t[1].text == "rsub" || t[1].text == "reversesub";
    std::vector<std::vector<Element>> contexts(1);
    for (size_t k = 2; k < t.size(); ++k) {
        if (t[k].kind == T_COMMA) {
            contexts.emplace_back();
        } else if (t[k].kind == T_ITEM) {
            Element e;
            e.item = t[k].item;
            if (!glyphsOf(list, e.item, &e.glyphs))
                return;
            if (e.glyphs.empty())
                return error(list, i, "empty glyph class in a rule");
            contexts.back().push_back(e);
        } else if (t[k].kind == T_MARK && !contexts.back().empty()) {
            contexts.back().back().marked = true;
        }
    }
    // Type 8 is chained context in GPOS and reverse chaining in GSUB; type 6 is chained context in
    // GSUB.
    Lookup *l = ruleLookup(gpos, gpos || reverse ? 8 : 6, list, i);
    if (!l)
        return;
    for (std::vector<Element> &c : contexts) {
        if (c.empty())
            continue;
        if (reverse) {
            Subtable s;
            const std::string wrong = reverseRule(c, nullptr, &s);
            if (!wrong.empty())
                return error(list, i, wrong + ": " + text(st(list, i)));
            l->subtables.push_back(std::move(s));
            continue;
        }
        // Without marks the first glyph is the input: "ignore sub a b" leaves a alone when b
        // follows it.
        if (std::none_of(c.begin(), c.end(), [](const Element &e) { return e.marked; }))
            c[0].marked = true;
        Subtable s;
        int state = 0;
        for (const Element &e : c) {
            if (e.marked && state == 0)
                state = 1;
            else if (!e.marked && state == 1)
                state = 2;
            else if (e.marked && state == 2)
                return error(list, i, "marked glyphs are not contiguous");
            (state == 0 ? s.chain.backtrack : state == 1 ? s.chain.input : s.chain.lookahead).push_back(e.glyphs);
        }
        l->subtables.push_back(std::move(s));
    }
}

// Sorts the parts of the rule into input and replacement, then finds the kind of substitution from
// their number: one for one is single, one for several or NULL is multiple, several for one is a
// ligature, and "from" is alternate. Marks or context make it a chained rule whose own
// substitution becomes a separate lookup.
void Compiler::ruleSub(size_t list, int i, const std::vector<Token> &t)
{
    const bool reverse = t[0].text == "rsub" || t[0].text == "reversesub";
    std::vector<Element> input, replacement;
    bool by = false, from = false, null = false;
    for (size_t k = 1; k < t.size(); ++k) {
        const Token &x = t[k];
        if (x.kind == T_WORD && x.text == "by") {
            by = true;
        } else if (x.kind == T_WORD && x.text == "from") {
            from = true;
        } else if (x.kind == T_WORD && x.text == "NULL") {
            null = true;
        } else if (x.kind == T_WORD && x.text == "lookup" && k + 1 < t.size() && !input.empty()) {
            // Steps over the label, so that a lookup named like a keyword is not read as one.
            input.back().lookups.push_back(t[++k].text);
        } else if (x.kind == T_MARK && !input.empty() && !by && !from) {
            input.back().marked = true;
        } else if (x.kind == T_ITEM) {
            Element e;
            e.item = x.item;
            // Written as a class, even if it holds a single glyph.
            e.isClass = st(list, x.item).type != PED_GLYPH;
            if (!glyphsOf(list, e.item, &e.glyphs))
                return;
            if (e.glyphs.empty())
                return error(list, i, "empty glyph class in a rule");
            (by || from ? replacement : input).push_back(std::move(e));
        } else {
            error(list, i, "rule not compiled: " + text(st(list, i)));
            return;
        }
    }
    if (reverse) {
        // One subtable per rule: a lookup applies at a glyph only the first
        // of its subtables that matches there.
        if (!by || null || replacement.size() != 1)
            return error(list, i,
                         "reverse chaining substitution needs \"by\" and one glyph or class: " + text(st(list, i)));
        Subtable s;
        const std::string wrong = reverseRule(input, &replacement[0], &s);
        if (!wrong.empty())
            return error(list, i, wrong + ": " + text(st(list, i)));
        if (Lookup *l = ruleLookup(false, 8, list, i))
            l->subtables.push_back(std::move(s));
        return;
    }
    bool chained = std::any_of(input.begin(), input.end(), [](const Element &e) { return e.marked; });
    // A marked alternate substitution without context is a plain one, as feaLib builds it.
    if (chained && from && std::all_of(input.begin(), input.end(), [](const Element &e) { return e.marked; }))
        chained = false;
    if (input.empty()) {
        error(list, i, "rule not compiled: " + text(st(list, i)));
        return;
    }
    if (!chained) {
        if (from) {
            Lookup *l = ruleLookup(false, 3, list, i);
            if (!l || input.size() != 1 || replacement.size() != 1)
                return error(list, i, "alternate substitution needs one glyph and one class");
            if (l->subtables.empty())
                l->subtables.emplace_back();
            Repeats r;
            for (uint16_t g : input[0].glyphs)
                if (putFirst(l->subtables.back().sets, g, replacement[0].glyphs))
                    r.add(glyphText(g));
            return repeated(list, i, r, "glyph", "substituted");
        }
        // A named lookup of multiple substitution takes single rules as
        // sequences of one glyph, whichever comes first (as feaLib reads them).
        Block *cb = current();
        // The named substitution lookup of the open block, if there is one. For rules written
        // straight into a feature it stays null, and single and multiple substitutions go to
        // separate lookups.
        Lookup *named = cb && cb->named && !cb->named->gpos ? cb->named : nullptr;
        const bool single = input.size() == 1 && replacement.size() == 1 && !null;
        // The lookup is already one of multiple substitutions, so the single rule goes in as a
        // sequence of one glyph.
        if (single && named && named->type == 2) {
            const Glyphs &a = input[0].glyphs, &b = replacement[0].glyphs;
            if (b.size() != 1 && b.size() != a.size())
                return error(list, i, "single substitution with classes of different sizes");
            if (named->subtables.empty())
                named->subtables.emplace_back();
            Repeats r;
            for (size_t k = 0; k < a.size(); ++k)
                if (putFirst(named->subtables.back().sets, a[k], Glyphs{b.size() == 1 ? b[0] : b[k]}))
                    r.add(glyphText(a[k]));
            return repeated(list, i, r, "glyph", "substituted");
        }
        // The reverse case: the lookup began with single rules and now meets a multiple one. Its
        // rules are rewritten, a by b into a by the sequence [b], and the type changes ahead of
        // ruleLookup, which would refuse the mix.
        if (input.size() == 1 && (replacement.size() > 1 || null) && named && named->type == 1) {
            for (Subtable &sub : named->subtables) {
                for (const auto &m : sub.single)
                    sub.sets.emplace(m.first, Glyphs{m.second});
                sub.single.clear();
            }
            named->type = 2;
        }
        if (input.size() == 1 && (replacement.size() > 1 || null)) {
            Lookup *l = ruleLookup(false, 2, list, i);
            if (!l)
                return;
            if (l->subtables.empty())
                l->subtables.emplace_back();
            // Stays empty for NULL, so the glyph is replaced by nothing and disappears.
            Glyphs seq;
            for (const Element &e : replacement) {
                if (e.glyphs.size() != 1)
                    return error(list, i, "multiple substitution replaces by single glyphs");
                seq.push_back(e.glyphs[0]);
            }
            Repeats r;
            for (uint16_t g : input[0].glyphs)
                if (putFirst(l->subtables.back().sets, g, seq))
                    r.add(glyphText(g));
            return repeated(list, i, r, "glyph", "substituted");
        }
        if (input.size() == 1 && replacement.size() == 1) {
            Lookup *l = ruleLookup(false, 1, list, i);
            if (!l)
                return;
            const Glyphs &a = input[0].glyphs, &b = replacement[0].glyphs;
            if (b.size() != 1 && b.size() != a.size())
                return error(list, i, "single substitution with classes of different sizes");
            if (l->subtables.empty())
                l->subtables.emplace_back();
            Repeats r;
            // Pairs the classes by position: [a b] by [a.sc b.sc] maps a to a.sc and b to b.sc.
            // With one replacement glyph both would map to it.
            for (size_t k = 0; k < a.size(); ++k)
                if (putFirst(l->subtables.back().single, a[k], b.size() == 1 ? b[0] : b[k]))
                    r.add(glyphText(a[k]));
            return repeated(list, i, r, "glyph", "substituted");
        }
        if (input.size() > 1 && replacement.size() == 1 && replacement[0].glyphs.size() == 1) {
            Lookup *l = ruleLookup(false, 4, list, i);
            if (!l)
                return;
            if (l->subtables.empty())
                l->subtables.emplace_back();
            // Every sequence of the components' classes.
            std::vector<Glyphs> seqs(1);
            for (const Element &e : input) {
                // Checked before growing, so that a few large classes cannot multiply beyond
                // 100,000 sequences.
                if (seqs.size() * std::max<size_t>(e.glyphs.size(), 1) > 100000)
                    return error(list, i, "ligature substitution expands to too many sequences");
                std::vector<Glyphs> grown;
                for (const Glyphs &s : seqs)
                    for (uint16_t g : e.glyphs) {
                        grown.push_back(s);
                        grown.back().push_back(g);
                    }
                seqs.swap(grown);
            }
            Subtable &sub = l->subtables.back();
            Repeats r;
            for (const Glyphs &s : seqs) {
                // The text is made for the first conflict of the rule; later ones raise the count
                // only.
                if (putFirst(sub.ligatureOf, s, replacement[0].glyphs[0]) && !r.count++) {
                    for (uint16_t g : s)
                        r.first += (r.first.empty() ? "" : " ") + glyphText(g);
                    r.first += " by " + glyphText(replacement[0].glyphs[0]) + " conflicts with an earlier one by "
                               + glyphText(sub.ligatureOf[s]);
                }
                // Repeats are added as well; fillSubtable leaves out those whose sequence came
                // before.
                sub.ligatures.push_back({s, replacement[0].glyphs[0]});
            }
            if (r.count)
                warning(list, i, "ligature rule " + r.text() + "; the first rule is kept");
            return;
        }
        error(list, i, "rule not compiled: " + text(st(list, i)));
        return;
    }
    // A chained rule: the marked run is the input.
    Lookup *l = ruleLookup(false, 6, list, i);
    if (!l)
        return;
    Subtable s;
    // Kept for dropCallsOfEmptyLookups, which may have to point at this rule after the file has
    // been read.
    s.chain.list = list;
    s.chain.statement = i;
    int state = 0;
    std::vector<const Element *> marked;
    for (const Element &e : input) {
        if (e.marked && state == 0)
            state = 1;
        else if (!e.marked && state == 1)
            state = 2;
        else if (e.marked && state == 2)
            return error(list, i, "marked glyphs are not contiguous");
        (state == 0 ? s.chain.backtrack : state == 1 ? s.chain.input : s.chain.lookahead).push_back(e.glyphs);
        if (e.marked)
            marked.push_back(&e);
        else if (!e.lookups.empty())
            return error(list, i, "lookups can only follow marked glyphs: " + text(st(list, i)));
    }
    // The recorded position counts within the marked run, not within the whole rule: in "sub a b'
    // c' lookup X d;" X is called at position 1.
    for (size_t k = 0; k < marked.size(); ++k)
        for (const std::string &label : marked[k]->lookups) {
            const int n = lookupNumber(label, 0, list, i);
            if (n < 0)
                return;
            s.chain.records.push_back({uint16_t(k), n});
        }
    if (from) {
        if (marked.size() != 1 || replacement.size() != 1)
            return error(list, i, "alternate substitution needs one glyph and one class");
        // Takes the flag of the outer lookup and is not registered for the feature, so it is
        // reached through this rule alone and does not act outside its context.
        Lookup *inner = newLookup(false, 3, l->flag);
        inner->subtables.emplace_back();
        for (uint16_t g : marked[0]->glyphs)
            inner->subtables.back().sets.emplace(g, replacement[0].glyphs);
        s.chain.records.push_back({0, int(lookups_.size()) - 1});
    } else if (by || null) {
        // The inline substitution becomes a lookup of its own.
        Lookup *inner = nullptr;
        // Mirrors the plain rules above: one for one is single, one for several or NULL is
        // multiple, and several for one glyph is a ligature.
        if (marked.size() == 1 && replacement.size() == 1 && !null) {
            inner = newLookup(false, 1, l->flag);
            inner->subtables.emplace_back();
            const Glyphs &a = marked[0]->glyphs, &b = replacement[0].glyphs;
            if (b.size() != 1 && b.size() != a.size())
                return error(list, i, "single substitution with classes of different sizes");
            for (size_t k = 0; k < a.size(); ++k)
                inner->subtables.back().single.emplace(a[k], b.size() == 1 ? b[0] : b[k]);
        } else if (marked.size() == 1) {
            inner = newLookup(false, 2, l->flag);
            inner->subtables.emplace_back();
            Glyphs seq;
            for (const Element &e : replacement) {
                if (e.glyphs.size() != 1)
                    return error(list, i, "multiple substitution replaces by single glyphs");
                seq.push_back(e.glyphs[0]);
            }
            for (uint16_t g : marked[0]->glyphs)
                inner->subtables.back().sets.emplace(g, seq);
        } else if (replacement.size() == 1 && replacement[0].glyphs.size() == 1) {
            inner = newLookup(false, 4, l->flag);
            inner->subtables.emplace_back();
            std::vector<Glyphs> seqs(1);
            for (const Element *e : marked) {
                if (seqs.size() * std::max<size_t>(e->glyphs.size(), 1) > 100000)
                    return error(list, i, "ligature substitution expands to too many sequences");
                std::vector<Glyphs> grown;
                for (const Glyphs &q : seqs)
                    for (uint16_t g : e->glyphs) {
                        grown.push_back(q);
                        grown.back().push_back(g);
                    }
                seqs.swap(grown);
            }
            for (const Glyphs &q : seqs)
                inner->subtables.back().ligatures.push_back({q, replacement[0].glyphs[0]});
        } else {
            return error(list, i, "rule not compiled: " + text(st(list, i)));
        }
        // The call is at position 0, where a one-glyph run stands and where a ligature over the
        // whole run begins. The inner lookup is the last one made, hence size - 1.
        s.chain.records.push_back({0, int(lookups_.size()) - 1});
    }
    // Each chained rule has a subtable of its own. Subtables are tried in order, so an earlier
    // rule wins where two would match.
    l->subtables.push_back(std::move(s));
}

// Sends attachment rules to ruleAttach, then reads glyphs, values, marks and calls into a
// sequence. A marked sequence becomes a chained rule; otherwise one glyph with a value is a single
// adjustment, and two make a pair.
void Compiler::rulePos(size_t list, int i, const std::vector<Token> &t)
{
    size_t k = 1;
    bool enumerate = false;
    // "enum" asks for a class pair to be written out as glyph pairs, so that they can be told
    // apart one by one.
    if (t[0].text == "enum" || t[0].text == "enumerate") {
        enumerate = true;
        if (k < t.size() && (t[k].text == "pos" || t[k].text == "position"))
            ++k;
    }
    Block *blk = feature();
    // In these features a lone number means a vertical advance, see valueOf.
    const bool vertical = blk && (blk->tag == tagOf("vkrn") || blk->tag == tagOf("vpal") || blk->tag == tagOf("valt")
                                  || blk->tag == tagOf("vhal"));
    // Cursive and mark attachment written in a context (glyphs before the
    // keyword, or marked glyphs) have no rule here: a contextual rule calls a
    // lookup of them instead.
    const auto attachWord = [](const Token &x) {
        return x.kind == T_WORD
               && (x.text == "cursive" || x.text == "base" || x.text == "mark" || x.text == "ligature" || x.text == "lig");
    };
    bool inContext = false;
    // With the keyword right after "pos" only a mark can make it contextual. Otherwise any
    // attachment keyword further on has glyphs ahead of it and so stands in a context.
    if (k < t.size() && attachWord(t[k]))
        inContext = std::any_of(t.begin(), t.end(), [](const Token &x) { return x.kind == T_MARK; });
    else
        for (size_t w = k; w < t.size(); ++w)
            if (t[w].kind == T_WORD && t[w].text == "lookup")
                ++w; // a lookup's label may read as a keyword
            else if (attachWord(t[w]))
                inContext = true;
    if (!enumerate && inContext)
        return error(list, i,
                     "cursive or mark attachment in a context not compiled (a contextual rule may call a lookup of "
                     "attachment rules): "
                         + text(st(list, i)));
    // A word at this place is an attachment keyword or an error, and ruleAttach tells the two
    // apart.
    if (!enumerate && k < t.size() && t[k].kind == T_WORD)
        return ruleAttach(list, i, t, k);
    std::vector<Element> seq;
    for (; k < t.size(); ++k) {
        const Token &x = t[k];
        if (x.kind == T_ITEM) {
            const int type = st(list, x.item).type;
            if (type == PED_VALUE_RECORD_A || type == PED_VALUE_RECORD_B) {
                if (seq.empty())
                    return error(list, i, "value record without a glyph");
                // A value belongs to the glyph or class before it.
                seq.back().value = x.item;
                continue;
            }
            if (type == PED_METRIC)
                continue;
            Element e;
            e.item = x.item;
            e.isClass = type != PED_GLYPH;
            if (!glyphsOf(list, e.item, &e.glyphs))
                return;
            if (e.glyphs.empty())
                return error(list, i, "empty glyph class in a rule");
            seq.push_back(std::move(e));
        } else if (x.kind == T_MARK && !seq.empty()) {
            seq.back().marked = true;
        } else if (x.kind == T_WORD && x.text == "lookup" && k + 1 < t.size() && !seq.empty()) {
            seq.back().lookups.push_back(t[++k].text);
        } else {
            return error(list, i, "positioning rule not compiled: " + text(st(list, i)));
        }
    }
    const bool chained = std::any_of(seq.begin(), seq.end(), [](const Element &e) { return e.marked; });
    if (chained) {
        Lookup *l = ruleLookup(true, 8, list, i);
        if (!l)
            return;
        Subtable s;
        s.chain.list = list;
        s.chain.statement = i;
        int state = 0;
        std::vector<Element *> marked;
        std::vector<const Element *> valued; // unmarked glyphs with a value
        // Splits the sequence as ruleSub does, and notes values on unmarked glyphs on the way,
        // which are allowed in one form only.
        for (Element &e : seq) {
            if (e.marked && state == 0)
                state = 1;
            else if (!e.marked && state == 1)
                state = 2;
            else if (e.marked && state == 2)
                return error(list, i, "marked glyphs are not contiguous");
            (state == 0 ? s.chain.backtrack : state == 1 ? s.chain.input : s.chain.lookahead).push_back(e.glyphs);
            if (e.marked)
                marked.push_back(&e);
            else if (!e.lookups.empty())
                return error(list, i, "lookups can only follow marked glyphs: " + text(st(list, i)));
            else if (e.value >= 0)
                valued.push_back(&e);
        }
        // "pos a' b c 10;": one marked glyph and a value after the last glyph
        // move the marked one, as in a pair; any other value outside the
        // marked run has no glyph to move.
        if (!valued.empty()) {
            // State 2 makes sure that the last glyph lies behind the marked one, not ahead of it.
            const bool pair = marked.size() == 1 && marked[0]->value < 0 && valued.size() == 1
                              && valued[0] == &seq.back() && state == 2;
            if (!pair)
                return error(list, i,
                             "values only after marked glyphs, or after the last glyph when one glyph is marked: "
                                 + text(st(list, i)));
            marked[0]->value = seq.back().value;
        }
        // Per position the named lookups are called first and then the glyph's own value, in the
        // order the records are pushed.
        for (size_t m = 0; m < marked.size(); ++m) {
            for (const std::string &label : marked[m]->lookups) {
                const int n = lookupNumber(label, 1, list, i);
                if (n < 0)
                    return;
                s.chain.records.push_back({uint16_t(m), n});
            }
            if (marked[m]->value >= 0) {
                Value v;
                if (!valueOf(list, marked[m]->value, &v, vertical))
                    return;
                // Each value becomes a single adjustment lookup with the outer flag, made for this
                // rule and called only from it.
                Lookup *inner = newLookup(true, 1, l->flag);
                inner->subtables.emplace_back();
                for (uint16_t g : marked[m]->glyphs)
                    inner->subtables.back().singlePos.emplace(g, v);
                s.chain.records.push_back({uint16_t(m), int(lookups_.size()) - 1});
            }
        }
        l->subtables.push_back(std::move(s));
        return;
    }
    if (seq.size() == 1 && seq[0].value >= 0) {
        Value v;
        if (!valueOf(list, seq[0].value, &v, vertical))
            return;
        Lookup *l = ruleLookup(true, 1, list, i);
        if (!l)
            return;
        if (l->subtables.empty())
            l->subtables.emplace_back();
        Repeats r;
        for (uint16_t g : seq[0].glyphs)
            if (putFirst(l->subtables.back().singlePos, g, v))
                r.add(glyphText(g));
        return repeated(list, i, r, "glyph", "positioned");
    }
    if (seq.size() == 2 && (seq[0].value >= 0 || seq[1].value >= 0)) {
        // "pos a b <value>" moves the first glyph; only a value after each glyph gives both.
        if (seq[0].value < 0)
            std::swap(seq[0].value, seq[1].value);
        Value v1, v2;
        if (seq[0].value >= 0 && !valueOf(list, seq[0].value, &v1, vertical))
            return;
        if (seq[1].value >= 0 && !valueOf(list, seq[1].value, &v2, vertical))
            return;
        Lookup *l = ruleLookup(true, 2, list, i);
        if (!l)
            return;
        // Without a class on either side, or with enum, the pair is stored glyph by glyph.
        const bool classPair = !enumerate && (seq[0].isClass || seq[1].isClass);
        if (!classPair) {
            // Glyph pairs share the lookup's first subtable, ahead of the class pairs.
            if (!charge(list, i, uint64_t(seq[0].glyphs.size()) * seq[1].glyphs.size()))
                return;
            // Put in front, because a pair of single glyphs is an exception to a class pair and
            // must be found before it.
            if (l->subtables.empty() || l->subtables.front().classPair)
                l->subtables.insert(l->subtables.begin(), Subtable{});
            Repeats r;
            for (uint16_t a : seq[0].glyphs)
                for (uint16_t b : seq[1].glyphs)
                    if (putFirst(l->subtables.front().glyphPairs[a], b, std::make_pair(v1, v2)))
                        r.add(glyphText(a) + " " + glyphText(b));
            return repeated(list, i, r, "pair", "positioned");
        }
        // Sorted without repeats, so that classes written differently but holding the same glyphs
        // compare as equal.
        Glyphs c1 = seq[0].glyphs, c2 = seq[1].glyphs;
        std::sort(c1.begin(), c1.end());
        c1.erase(std::unique(c1.begin(), c1.end()), c1.end());
        std::sort(c2.begin(), c2.end());
        c2.erase(std::unique(c2.begin(), c2.end()), c2.end());
        // A class fits a subtable when it is one of its classes (its number)
        // or meets none (-1); -2 when it overlaps another.
        const auto place = [](const std::vector<Glyphs> &classes, const std::unordered_map<uint16_t, int> &owner,
                              const Glyphs &c) {
            // c is not empty, as empty classes were refused above. If its first glyph already has
            // a class, c must be exactly that class; if not, none of its other glyphs may have one
            // either.
            const auto first = owner.find(c[0]);
            if (first != owner.end())
                return classes[size_t(first->second)] == c ? first->second : -2;
            for (uint16_t g : c)
                if (owner.count(g))
                    return -2;
            return -1;
        };
        Subtable *s = nullptr;
        // Only the last subtable is a candidate, which keeps the order of the rules. Sharing it
        // matters: a layout engine stops at the first class subtable that covers the first glyph,
        // so rules for that glyph in a later one would not be reached.
        if (!l->subtables.empty() && l->subtables.back().classPair && !l->breakNext) {
            Subtable &last = l->subtables.back();
            if (place(last.classPairs.class1, last.classPairs.owner1, c1) != -2
                && place(last.classPairs.class2, last.classPairs.owner2, c2) != -2)
                s = &last;
        }
        l->breakNext = false;
        if (!s) {
            l->subtables.emplace_back();
            s = &l->subtables.back();
            s->classPair = true;
        }
        ClassPairs &cp = s->classPairs;
        // Neither result can be -2 here, since the subtable is new or has passed the test above.
        // -1 means that the class gets the next free number.
        int n1 = place(cp.class1, cp.owner1, c1), n2 = place(cp.class2, cp.owner2, c2);
        if (n1 < 0) {
            n1 = int(cp.class1.size());
            cp.class1.push_back(c1);
            for (uint16_t g : c1)
                cp.owner1[g] = n1;
        }
        if (n2 < 0) {
            n2 = int(cp.class2.size());
            cp.class2.push_back(c2);
            for (uint16_t g : c2)
                cp.owner2[g] = n2;
        }
        // A pair of classes has one entry, so a repeat with other values is reported once, by the
        // first glyph of each class.
        if (putFirst(s->classPairs.values, std::make_pair(n1, n2), std::make_pair(v1, v2))) {
            Repeats r;
            r.add(glyphText(c1[0]) + " " + glyphText(c2[0]));
            repeated(list, i, r, "class pair of", "positioned");
        }
        return;
    }
    error(list, i, "positioning rule not compiled: " + text(st(list, i)));
}

// ---- The model ----

// Counts of the model are 16-bit: a larger one marks the table as unwritable
// instead of wrapping.
bool g_countOverflow = false;
uint16_t count16(size_t n)
{
    // The building goes on with 65535 and sets the flag. The encode methods look at it and give up
    // the table before anything is written out.
    if (n > 0xFFFF) {
        g_countOverflow = true;
        return 0xFFFF;
    }
    return uint16_t(n);
}

// Takes glyphs in ascending order without repeats. Callers get them from the keys of a map or
// through sortedUnique, so nothing is sorted here.
CoverageTable coverageOf(Arena &a, const Glyphs &sorted)
{
    auto *f = a.make<CoverageFormat1>();
    f->glyphCount = count16(sorted.size());
    f->glyphArray = a.make<uint16_t>(sorted.size());
    std::copy(sorted.begin(), sorted.end(), f->glyphArray);
    return {1, f};
}

CoverageTable *coveragePointer(Arena &a, const Glyphs &sorted)
{
    auto *c = a.make<CoverageTable>();
    *c = coverageOf(a, sorted);
    return c;
}

// The coverages of a context sequence, one per position.
void coverageRun(Arena &a, const std::vector<Glyphs> &seq, uint16_t *count, CoverageTable **arr)
{
    *count = count16(seq.size());
    *arr = a.make<CoverageTable>(seq.size());
    for (size_t k = 0; k < seq.size(); ++k)
        (*arr)[k] = coverageOf(a, sortedUnique(seq[k]));
}


// Writes the values that the format names, in order: format 5 with {10, 0, -20, 0} gives 10, -20.
// The format may name more than this value needs, because it covers a whole subtable; those fields
// are written as zeros.
int16_t *packed(Arena &a, uint16_t format, const Value &v)
{
    int n = 0;
    for (int k = 0; k < 4; ++k)
        n += (format >> k) & 1;
    // At least one cell, as a request for none would give a null pointer.
    int16_t *p = a.make<int16_t>(size_t(std::max(n, 1)));
    int at = 0;
    for (int k = 0; k < 4; ++k)
        if ((format >> k) & 1)
            p[at++] = v.v[k];
    return p;
}

ClassDefTable *classDefOf(Arena &a, const std::vector<std::pair<uint16_t, uint16_t>> &glyphClass)
{
    // Format 2 ranges of consecutive glyphs of one class.
    std::vector<ClassRangeRecord> ranges;
    // Needs the glyphs in ascending order. Glyphs 5, 6, 7 and 9 of class 1 give the ranges 5 to 7
    // and 9 to 9. Class 0 is left out because a glyph without an entry belongs to it.
    for (const auto &gc : glyphClass) {
        if (!gc.second)
            continue;
        if (!ranges.empty() && ranges.back().endGlyphId + 1 == gc.first && ranges.back().classValue == gc.second)
            ranges.back().endGlyphId = gc.first;
        else
            ranges.push_back({gc.first, gc.first, gc.second});
    }
    auto *f = a.make<ClassDefFormat2>();
    f->format = 2;
    f->classRangeCount = count16(ranges.size());
    f->classRangeRecords = a.make<ClassRangeRecord>(ranges.size());
    std::copy(ranges.begin(), ranges.end(), f->classRangeRecords);
    return f;
}

// Fills the encoder's struct for one subtable from the collected rules. The arrays run parallel to
// the coverage: both are made from the same sorted map, so entry k belongs to covered glyph k. out
// gets the format chosen and the pointer; all memory is the arena's.
void Compiler::fillSubtable(Arena &a, const Lookup &l, const Subtable &s, SubTableStruct *out)
{
    if (!l.gpos && l.type == 1) {
        // Format 2 lists a replacement for each glyph, which fits any mapping.
        auto *r = a.make<SingleSubstFormat2Subtable>();
        Glyphs cov;
        for (const auto &p : s.single)
            cov.push_back(p.first);
        r->coverage = coverageOf(a, cov);
        r->glyphCount = count16(cov.size());
        r->substituteGlyphIds = a.make<uint16_t>(cov.size());
        size_t k = 0;
        for (const auto &p : s.single)
            r->substituteGlyphIds[k++] = p.second;
        *out = {0, 2, r};
    } else if (!l.gpos && l.type == 2) {
        // A sequence may be empty, from a NULL rule; it then has count 0 and no array.
        auto *r = a.make<MultipleSubstSubtable>();
        r->format = 1;
        Glyphs cov;
        for (const auto &p : s.sets)
            cov.push_back(p.first);
        r->coverage = coverageOf(a, cov);
        r->sequenceCount = count16(cov.size());
        r->sequences = a.make<SequenceTable>(cov.size());
        size_t k = 0;
        for (const auto &p : s.sets) {
            r->sequences[k].glyphCount = count16(p.second.size());
            r->sequences[k].substituteGlyphIds = a.make<uint16_t>(p.second.size());
            std::copy(p.second.begin(), p.second.end(), r->sequences[k].substituteGlyphIds);
            ++k;
        }
        *out = {0, 1, r};
    } else if (!l.gpos && l.type == 3) {
        auto *r = a.make<AlternateSubstSubtable>();
        Glyphs cov;
        for (const auto &p : s.sets)
            cov.push_back(p.first);
        r->coverage = coveragePointer(a, cov);
        r->alternateSetCount = count16(cov.size());
        r->alternateSets = a.make<AlternateSetTable>(cov.size());
        size_t k = 0;
        for (const auto &p : s.sets) {
            r->alternateSets[k].glyphCount = count16(p.second.size());
            r->alternateSets[k].alternateGlyphIds = a.make<uint16_t>(p.second.size());
            std::copy(p.second.begin(), p.second.end(), r->alternateSets[k].alternateGlyphIds);
            ++k;
        }
        *out = {0, 1, r};
    } else if (!l.gpos && l.type == 4) {
        // Grouped by first glyph, which the coverage holds.
        std::map<uint16_t, std::vector<std::pair<Glyphs, uint16_t>>> sets;
        std::set<Glyphs> seen;
        for (const auto &lig : s.ligatures)
            if (seen.insert(lig.first).second) // the first rule for a sequence wins
                sets[lig.first[0]].push_back(lig);
        auto *r = a.make<LigatureSubstSubtable>();
        Glyphs cov;
        for (const auto &p : sets)
            cov.push_back(p.first);
        r->coverage = coveragePointer(a, cov);
        r->ligatureSetCount = count16(cov.size());
        r->ligatureSets = a.make<LigatureSetTable>(cov.size());
        size_t k = 0;
        for (auto &p : sets) {
            // Longer ligatures first, so that a shorter one never hides them.
            std::stable_sort(p.second.begin(), p.second.end(),
                             [](const auto &x, const auto &y) { return x.first.size() > y.first.size(); });
            LigatureSetTable &set = r->ligatureSets[k++];
            set.ligatureCount = count16(p.second.size());
            set.ligatures = a.make<LigatureTable>(p.second.size());
            for (size_t m = 0; m < p.second.size(); ++m) {
                LigatureTable &lt = set.ligatures[m];
                lt.ligatureGlyph = p.second[m].second;
                // The count includes the first glyph but the array leaves it out: f f i has count
                // 3 and lists f and i.
                lt.componentCount = count16(p.second[m].first.size());
                lt.componentGlyphIds = a.make<uint16_t>(p.second[m].first.size());
                std::copy(p.second[m].first.begin() + 1, p.second[m].first.end(), lt.componentGlyphIds);
            }
        }
        *out = {0, 1, r};
    } else if ((!l.gpos && l.type == 6) || (l.gpos && l.type == 8)) {
        // The rules keep the backtrack in text order, while the font format wants the glyph
        // nearest the input first. For "a b c'" it is stored as a, b and written as b, a.
        std::vector<Glyphs> back(s.chain.backtrack.rbegin(), s.chain.backtrack.rend());
        SequenceLookupRecord *records = a.make<SequenceLookupRecord>(s.chain.records.size());
        // Here the number in lookups_ turns into the index in the table. That is why run numbers
        // the lookups before anything is encoded, and why calls of empty ones are gone by now.
        for (size_t k = 0; k < s.chain.records.size(); ++k)
            records[k] = {s.chain.records[k].first, uint16_t(lookups_[size_t(s.chain.records[k].second)]->index)};
        if (l.gpos) {
            auto *r = a.make<ChainContextPosFormat3Subtable>();
            r->format = 3;
            coverageRun(a, back, &r->backtrackGlyphCount, &r->backtrackCoverages);
            coverageRun(a, s.chain.input, &r->inputGlyphCount, &r->inputCoverages);
            coverageRun(a, s.chain.lookahead, &r->lookaheadGlyphCount, &r->lookaheadCoverages);
            r->posCount = count16(s.chain.records.size());
            r->posLookupRecords = records;
            *out = {0, 3, r};
        } else {
            auto *r = a.make<ChainContextSubstFormat3Subtable>();
            coverageRun(a, back, &r->backtrackGlyphCount, &r->backtrackCoverages);
            coverageRun(a, s.chain.input, &r->inputGlyphCount, &r->inputCoverages);
            coverageRun(a, s.chain.lookahead, &r->lookaheadGlyphCount, &r->lookaheadCoverages);
            r->substCount = count16(s.chain.records.size());
            r->substLookupRecords = records;
            *out = {0, 3, r};
        }
    } else if (!l.gpos && l.type == 8) {
        auto *r = a.make<ReverseChainSingleSubstSubtable>();
        Glyphs cov;
        for (const auto &p : s.single)
            cov.push_back(p.first);
        // The coverage is the input glyph set. The context lies in chain, whose input part a
        // reverse rule leaves empty.
        r->coverage = coveragePointer(a, cov);
        coverageRun(a, std::vector<Glyphs>(s.chain.backtrack.rbegin(), s.chain.backtrack.rend()),
                    &r->backtrackGlyphCount, &r->backtrackCoverages);
        coverageRun(a, s.chain.lookahead, &r->lookaheadGlyphCount, &r->lookaheadCoverages);
        r->glyphCount = count16(cov.size());
        r->substituteGlyphIds = a.make<uint16_t>(cov.size());
        size_t k = 0;
        for (const auto &p : s.single)
            r->substituteGlyphIds[k++] = p.second;
        *out = {0, 1, r};
    } else if (l.gpos && l.type == 3) {
        const Attachment &at = s.attach;
        auto *r = a.make<CursivePosSubtable>();
        r->format = 1;
        Glyphs cov;
        for (const auto &c : at.cursive)
            cov.push_back(c.first);
        r->coverage = coverageOf(a, cov);
        r->entryExitCount = count16(cov.size());
        r->entryExitRecords = a.make<EntryExitRecord>(cov.size());
        size_t k = 0;
        for (const auto &c : at.cursive) {
            EntryExitRecord &e = r->entryExitRecords[k++];
            // Only says whether the anchor is there; a missing one leaves 0.
            e.entryAnchorOffset = c.second.first.present;
            e.entryAnchor = anchorTable(c.second.first);
            e.exitAnchorOffset = c.second.second.present;
            e.exitAnchor = anchorTable(c.second.second);
        }
        *out = {0, 1, r};
    } else if (l.gpos && (l.type == 4 || l.type == 5 || l.type == 6)) {
        const Attachment &at = s.attach;
        const uint16_t classes = count16(at.classes.size());
        // Marks are written once for the three attachment types, in the order of their glyphs,
        // with the class number that markClassNumber gave out.
        Glyphs markCov;
        MarkArrayTable marks{};
        marks.MarkCount = count16(at.marks.size());
        marks.markRecords = a.make<MarkRecord>(at.marks.size());
        size_t k = 0;
        for (const auto &m : at.marks) {
            markCov.push_back(m.first);
            MarkRecord &mr = marks.markRecords[k++];
            mr.markClass = uint16_t(m.second.first);
            mr.markAnchor = anchorTable(m.second.second);
        }
        // One cell per mark class. Classes without an anchor keep the zeroed cell, which means no
        // attachment.
        const auto row = [&](const std::map<int, Anchor> &anchors) {
            BaseAnchorRecord *r = a.make<BaseAnchorRecord>(classes);
            for (const auto &c : anchors)
                if (c.second.present) {
                    r[c.first].anchorOffset = 1;
                    r[c.first].anchor = anchorTable(c.second);
                }
            return r;
        };
        if (l.type == 5) {
            auto *r = a.make<MarkLigPosSubtable>();
            r->markCoverage = coveragePointer(a, markCov);
            r->classCount = classes;
            r->markArray = marks;
            Glyphs ligCov;
            for (const auto &g : at.ligatures)
                ligCov.push_back(g.first);
            r->ligatureCoverage = coveragePointer(a, ligCov);
            r->ligatureArray.LigCount = count16(ligCov.size());
            r->ligatureArray.ligatureAttaches = a.make<LigatureAttachTable>(ligCov.size());
            size_t n = 0;
            for (const auto &g : at.ligatures) {
                LigatureAttachTable &la = r->ligatureArray.ligatureAttaches[n++];
                la.componentCount = count16(g.second.size());
                la.componentRecords = a.make<ComponentRecord>(g.second.size());
                for (size_t c = 0; c < g.second.size(); ++c) {
                    ComponentRecord &cr = la.componentRecords[c];
                    cr.ligatureAnchorOffsets = a.make<uint16_t>(std::max<size_t>(classes, 1));
                    cr.ligatureAnchors = a.make<AnchorTable>(std::max<size_t>(classes, 1));
                    for (const auto &an : g.second[c])
                        if (an.second.present) {
                            cr.ligatureAnchorOffsets[an.first] = 1;
                            cr.ligatureAnchors[an.first] = anchorTable(an.second);
                        }
                }
            }
            *out = {0, 1, r};
        } else {
            // Mark to mark uses the same struct as mark to base, with the marks that receive
            // others in the place of the bases.
            auto *r = a.make<MarkBasePosSubtable>();
            r->markCoverage = coveragePointer(a, markCov);
            r->classCount = classes;
            r->markArray = marks;
            Glyphs baseCov;
            for (const auto &g : at.bases)
                baseCov.push_back(g.first);
            r->baseCoverage = coveragePointer(a, baseCov);
            r->baseArray.BaseCount = count16(baseCov.size());
            r->baseArray.baseRecords = a.make<BaseAnchorRecord *>(baseCov.size());
            size_t n = 0;
            for (const auto &g : at.bases)
                r->baseArray.baseRecords[n++] = row(g.second);
            *out = {0, 1, r};
        }
    } else if (l.gpos && l.type == 1) {
        auto *r = a.make<SinglePosSubtable>();
        Glyphs cov;
        uint16_t format = 0;
        bool same = true;
        for (const auto &p : s.singlePos) {
            cov.push_back(p.first);
            // The union of the fields that any glyph needs, since the subtable has a single value
            // format.
            format |= p.second.format();
            same = same && p.second == s.singlePos.begin()->second;
        }
        r->coverage = coveragePointer(a, cov);
        r->valueFormat = format;
        // With the same value throughout, one record serves all glyphs in format 1. Otherwise
        // format 2 has a record per glyph.
        if (same) {
            r->valueRecords = a.make<int16_t *>(1);
            r->valueRecords[0] = packed(a, format, s.singlePos.begin()->second);
            *out = {0, 1, r};
        } else {
            r->valueCount = count16(cov.size());
            r->valueRecords = a.make<int16_t *>(cov.size());
            size_t k = 0;
            for (const auto &p : s.singlePos)
                r->valueRecords[k++] = packed(a, format, p.second);
            *out = {0, 2, r};
        }
    } else if (l.gpos && l.type == 2 && !s.classPair) {
        auto *r = a.make<PairPosFormat1Subtable>();
        // Each side has one format for the whole subtable, so a field used by one pair takes room
        // in all of them.
        uint16_t f1 = 0, f2 = 0;
        Glyphs cov;
        for (const auto &p : s.glyphPairs) {
            cov.push_back(p.first);
            for (const auto &q : p.second) {
                f1 |= q.second.first.format();
                f2 |= q.second.second.format();
            }
        }
        r->coverage = coveragePointer(a, cov);
        r->valueFormat1 = f1;
        r->valueFormat2 = f2;
        r->pairSetCount = count16(cov.size());
        r->pairSets = a.make<PairSetTable>(cov.size());
        size_t k = 0;
        for (const auto &p : s.glyphPairs) {
            PairSetTable &set = r->pairSets[k++];
            set.pairValueCount = count16(p.second.size());
            set.pairValueRecords = a.make<PairValueRecord>(p.second.size());
            size_t m = 0;
            for (const auto &q : p.second) {
                PairValueRecord &pv = set.pairValueRecords[m++];
                pv.secondGlyph = q.first;
                pv.value1 = a.make<ValueRecordCell>();
                pv.value1->values = packed(a, f1, q.second.first);
                pv.value2 = a.make<ValueRecordCell>();
                pv.value2->values = packed(a, f2, q.second.second);
            }
        }
        *out = {0, 1, r};
    } else if (l.gpos && l.type == 2) {
        const ClassPairs &cp = s.classPairs;
        auto *r = a.make<PairPosFormat2Subtable>();
        r->format = 2;
        uint16_t f1 = 0, f2 = 0;
        for (const auto &v : cp.values) {
            f1 |= v.second.first.format();
            f2 |= v.second.second.format();
        }
        r->valueFormat1 = f1;
        r->valueFormat2 = f2;
        // Class 0 of the first side is its largest class, as feature compilers make it.
        std::vector<std::pair<uint16_t, uint16_t>> c1, c2;
        Glyphs cov;
        // Class n of the list is written as n + 1, on both sides. Number 0 is left for glyphs in
        // no class, so the counts below are one more than the lists.
        for (size_t n = 0; n < cp.class1.size(); ++n)
            for (uint16_t g : cp.class1[n]) {
                c1.push_back({g, uint16_t(n + 1)});
                cov.push_back(g);
            }
        for (size_t n = 0; n < cp.class2.size(); ++n)
            for (uint16_t g : cp.class2[n])
                c2.push_back({g, uint16_t(n + 1)});
        std::sort(c1.begin(), c1.end());
        std::sort(c2.begin(), c2.end());
        r->coverage = coveragePointer(a, sortedUnique(cov));
        r->class1Count = count16(cp.class1.size() + 1);
        r->class2Count = count16(cp.class2.size() + 1);
        r->classDef1Format = 2;
        r->classDef1 = classDefOf(a, c1);
        r->classDef2Format = 2;
        r->classDef2 = classDefOf(a, c2);
        r->class1Records = a.make<Class2Record *>(r->class1Count);
        for (uint16_t x = 0; x < r->class1Count; ++x) {
            r->class1Records[x] = a.make<Class2Record>(r->class2Count);
            for (uint16_t y = 0; y < r->class2Count; ++y) {
                Value v1, v2;
                // Row and column 0 look for -1, which is not a key, and so get zero values, as do
                // pairs of classes for which the file has no rule.
                auto it = cp.values.find({int(x) - 1, int(y) - 1});
                if (it != cp.values.end()) {
                    v1 = it->second.first;
                    v2 = it->second.second;
                }
                r->class1Records[x][y].value1 = packed(a, f1, v1);
                r->class1Records[x][y].value2 = packed(a, f2, v2);
            }
        }
        *out = {0, 2, r};
    }
}

namespace {
// Glyph pairs in subtables whose 16-bit offsets reach their pair sets: a
// subtable of more pairs than that is cut by first glyphs, as other feature
// compilers do when a font's pairs do not fit one.
void splitGlyphPairs(Lookup &l)
{
    // 61,440 bytes, which leaves a margin below the 65,536 that a 16-bit offset can span.
    constexpr size_t kSubtableBytes = 0xF000;
    std::vector<Subtable> out;
    for (Subtable &s : l.subtables) {
        if (s.classPair || s.glyphPairs.empty()) {
            out.push_back(std::move(s));
            continue;
        }
        // Every value record counted at its largest: 8 bytes per side.
        size_t bytes = 0;
        for (const auto &first : s.glyphPairs)
            bytes += 8 + first.second.size() * 18;
        if (bytes + 16 <= kSubtableBytes) {
            out.push_back(std::move(s));
            continue;
        }
        Subtable part;
        size_t used = 16;
        for (auto &first : s.glyphPairs) {
            const size_t need = 8 + first.second.size() * 18;
            // A part is closed only if it holds something, so the pairs of one first glyph stay
            // together however many they are. Subtables that already fit come back unchanged,
            // which lets buildModel run twice over the same lookups.
            if (!part.glyphPairs.empty() && used + need > kSubtableBytes) {
                out.push_back(std::move(part));
                part = Subtable{};
                used = 16;
            }
            part.glyphPairs.emplace(first.first, std::move(first.second));
            used += need;
        }
        out.push_back(std::move(part));
    }
    l.subtables = std::move(out);
}
} // namespace

// Builds the whole table for the encoder: lookups, then feature records, then scripts with their
// language systems. The encode loop may call it again for a second try, with a fresh arena and
// struct.
void Compiler::buildModel(bool gpos, Arena &a, LayoutTable *t)
{
    std::memset(t, 0, sizeof *t);
    t->version = 0x00010000;
    std::vector<Lookup *> table;
    for (auto &l : lookups_)
        if (l->type && l->gpos == gpos && !l->subtables.empty()) {
            if (gpos && l->type == 2)
                splitGlyphPairs(*l);
            table.push_back(l.get());
        }
    // All the lookups chosen here were numbered by run, so after sorting a lookup's place equals
    // its index, on which chain records and features rely.
    std::sort(table.begin(), table.end(), [](const Lookup *x, const Lookup *y) { return x->index < y->index; });
    t->lookupList.lookupCount = count16(table.size());
    t->lookupList.lookups = a.make<LookupTable>(table.size());
    for (size_t k = 0; k < table.size(); ++k) {
        const Lookup &l = *table[k];
        LookupTable &lt = t->lookupList.lookups[k];
        lt.lookupType = uint16_t(l.type);
        // Splits the flag: the lower half is the lookupflag and the upper half the mark filtering
        // set.
        lt.lookupFlag = uint16_t(l.flag);
        lt.markFilteringSet = uint16_t(l.flag >> 16);
        lt.subTableCount = count16(l.subtables.size());
        lt.subTables = a.make<SubTableStruct>(l.subtables.size());
        for (size_t m = 0; m < l.subtables.size(); ++m)
            fillSubtable(a, l, l.subtables[m], &lt.subTables[m]);
        // useExtension: each subtable wrapped, for the encoder to write this
        // lookup alone as an extension lookup.
        if (l.extension) {
            // The extension types of the two tables. The real type moves into each wrapper.
            lt.lookupType = gpos ? 9 : 7;
            for (size_t m = 0; m < l.subtables.size(); ++m) {
                auto *inner = a.make<SubTableStruct>();
                *inner = lt.subTables[m];
                auto *ext = a.make<ExtensionSubtable>();
                *ext = ExtensionSubtable{uint16_t(l.type), 0, inner};
                lt.subTables[m] = SubTableStruct{0, 1, ext};
            }
        }
    }
    // Features: one record per tag and distinct lookup list, sorted by tag.
    struct Rec {
        uint32_t tag;
        std::vector<uint16_t> lookups;
        bool sizeParams = false;
    };
    const uint32_t sizeTag = tagOf("size");
    std::vector<Rec> recs;
    std::map<LangSys, std::vector<uint16_t>> langFeatures;
    // Only the language systems with features in this table, as feature compilers list them.
    std::set<LangSys> systems;
    std::vector<uint32_t> tags;
    for (const auto &f : features_)
        tags.push_back(f.first);
    // Each feature and language system gives a sorted list of table indices. Systems with an equal
    // list share a record: if DFLT and latn both have [0, 2] and TRK has [0], the tag gets two
    // records.
    for (uint32_t tag : tags)
        for (const auto &ls : features_[tag]) {
            std::vector<uint16_t> idx;
            for (int n : ls.second)
                if (lookups_[size_t(n)]->gpos == gpos && lookups_[size_t(n)]->index >= 0)
                    idx.push_back(uint16_t(lookups_[size_t(n)]->index));
            std::sort(idx.begin(), idx.end());
            idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
            // The size feature holds its parameters and no lookups.
            const bool sizeParams = gpos && tag == sizeTag && size_.present;
            if (idx.empty() && !sizeParams)
                continue;
            size_t r = 0;
            while (r < recs.size() && !(recs[r].tag == tag && recs[r].lookups == idx))
                ++r;
            if (r == recs.size())
                recs.push_back({tag, idx, sizeParams});
            langFeatures[ls.first].push_back(uint16_t(r));
            systems.insert(ls.first);
        }
    if (recs.empty()) {
        t->scriptList.scriptCount = 0;
        return;
    }
    // Sort records by tag, keeping first appearance order among equal tags.
    std::vector<size_t> order(recs.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return recs[x].tag < recs[y].tag; });
    std::vector<uint16_t> newIndex(recs.size());
    for (size_t k = 0; k < order.size(); ++k)
        newIndex[order[k]] = uint16_t(k);
    t->featureList.featureCount = count16(recs.size());
    t->featureList.featureRecords = a.make<FeatureRecord>(recs.size());
    for (size_t k = 0; k < order.size(); ++k) {
        FeatureRecord &fr = t->featureList.featureRecords[k];
        const Rec &r = recs[order[k]];
        fr.featureTag = r.tag;
        if (r.sizeParams) {
            fr.featureParamsOffset = 1; // present; the encoder writes the real offset
            fr.featureParams.designSize = size_.designSize;
            fr.featureParams.subfamilyIdentifier = size_.subfamily;
            fr.featureParams.subfamilyNameId = size_.nameId;
            fr.featureParams.rangeStart = size_.rangeStart;
            fr.featureParams.rangeEnd = size_.rangeEnd;
        }
        fr.lookupIndexCount = count16(r.lookups.size());
        fr.lookupListIndices = a.make<uint16_t>(r.lookups.size());
        std::copy(r.lookups.begin(), r.lookups.end(), fr.lookupListIndices);
    }
    std::map<uint32_t, std::vector<LangSys>> scripts;
    for (const LangSys &ls : systems)
        scripts[ls.script].push_back(ls);
    t->scriptList.scriptCount = count16(scripts.size());
    t->scriptList.scriptRecords = a.make<ScriptRecord>(scripts.size());
    size_t si = 0;
    for (const auto &sc : scripts) {
        ScriptRecord &sr = t->scriptList.scriptRecords[si++];
        sr.scriptTag = sc.first;
        // Fills one language system. The required feature is taken out of the ordinary list and
        // put in its own field, where 0xFFFF means none.
        const auto fill = [&](LangSysTable &lt, const LangSys &ls) {
            std::vector<uint16_t> f;
            lt.requiredFeatureIndex = 0xFFFF;
            const auto req = required_.find(ls);
            for (uint16_t r : langFeatures[ls]) {
                if (req != required_.end() && recs[r].tag == req->second && lt.requiredFeatureIndex == 0xFFFF)
                    lt.requiredFeatureIndex = newIndex[r];
                else
                    f.push_back(newIndex[r]);
            }
            std::sort(f.begin(), f.end());
            lt.featureIndexCount = count16(f.size());
            lt.featureIndices = a.make<uint16_t>(f.size());
            std::copy(f.begin(), f.end(), lt.featureIndices);
        };
        std::vector<LangSys> langs;
        for (const LangSys &ls : sc.second) {
            // The default system has its own field in the script and is not in the list of
            // languages.
            if (ls.language == kDflt) {
                sr.script.defaultLangSysOffset = 1; // present; the encoder writes the real offset
                fill(sr.script.defaultLangSys, ls);
            } else {
                langs.push_back(ls);
            }
        }
        sr.script.langSysCount = count16(langs.size());
        sr.script.langSysRecords = a.make<LangSysRecord>(langs.size());
        for (size_t k = 0; k < langs.size(); ++k) {
            sr.script.langSysRecords[k].langSysTag = langs[k].language;
            fill(sr.script.langSysRecords[k].langSys, langs[k]);
        }
    }
}

// "table GDEF": glyph classes, attachment points and ligature carets.
void Compiler::gdefTable(size_t list, int i)
{
    const std::vector<Token> t = tokens(list, i);
    // Reads the numbers that follow and leaves k on the last of them, so that the caller's loop
    // goes on behind it.
    const auto numbers = [&](size_t *k, std::vector<int16_t> *out) {
        while (*k + 1 < t.size() && (t[*k + 1].kind == T_NUMBER
                                     || (t[*k + 1].kind == T_ITEM && st(list, t[*k + 1].item).type == PED_METRIC))) {
            ++*k;
            out->push_back(int16_t(t[*k].kind == T_NUMBER ? std::atoi(t[*k].text.c_str()) : st(list, t[*k].item).value));
        }
    };
    for (size_t k = 0; k < t.size(); ++k) {
        const std::string &w = t[k].text;
        if (w == "GlyphClassDef") {
            gdefWritten_ = true;
            // The slot is the GDEF class number, and commas move it on: "GlyphClassDef
            // @BASE,,@MARK;" puts the first class in 1, leaves 2 empty and puts the other in 3.
            int slot = 1;
            for (++k; k < t.size() && (t[k].kind == T_ITEM || t[k].kind == T_COMMA); ++k) {
                if (t[k].kind == T_COMMA) {
                    ++slot;
                    continue;
                }
                Glyphs g;
                if (!glyphsOf(list, t[k].item, &g))
                    return;
                Repeats r;
                for (uint16_t x : g)
                    if (putFirst(glyphClasses_, x, uint16_t(slot)))
                        r.add(glyphText(x));
                if (r.count)
                    warning(list, t[k].item,
                            "glyph " + r.text() + " in two GDEF glyph classes; the first class is kept");
            }
            // The loop has stopped on a token that is not part of the statement. Stepping back
            // lets the outer ++k land on it.
            --k;
        } else if ((w == "Attach" || w == "LigatureCaretByPos" || w == "LigatureCaretByIndex") && k + 1 < t.size()
                   && t[k + 1].kind == T_ITEM) {
            Glyphs g;
            if (!glyphsOf(list, t[++k].item, &g))
                return;
            std::vector<int16_t> values;
            numbers(&k, &values);
            if (values.empty())
                return error(list, i, w + " without numbers");
            // Carets in increasing order, as OpenType lists them.
            if (w != "Attach")
                std::sort(values.begin(), values.end());
            for (uint16_t x : g) {
                if (w == "Attach") {
                    // Points from several Attach statements are united, without repeats and in
                    // ascending order.
                    std::vector<uint16_t> &points = attach_[x];
                    for (int16_t v : values)
                        if (std::find(points.begin(), points.end(), uint16_t(v)) == points.end())
                            points.push_back(uint16_t(v));
                    std::sort(points.begin(), points.end());
                } else {
                    std::vector<int16_t> &kind = w == "LigatureCaretByPos" ? carets_[x].first : carets_[x].second;
                    if (kind.empty())
                        kind = values;
                }
            }
        } else if (t[k].kind == T_WORD && w != "table" && w != "GDEF") {
            return error(list, i, "GDEF statement not compiled: " + w);
        }
    }
}

// Reads lines of the form: nameid, then one, two or four numbers, then a string. Hexadecimal
// numbers have been turned to decimal by tokens.
void Compiler::nameTable(size_t list, int i)
{
    const std::vector<Token> t = tokens(list, i);
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != T_WORD || t[k].text != "nameid")
            continue;
        std::vector<long> n;
        while (k + 1 < t.size() && t[k + 1].kind == T_NUMBER)
            n.push_back(std::strtol(t[++k].text.c_str(), nullptr, 10));
        if (k + 1 >= t.size() || t[k + 1].kind != T_STRING || (n.size() != 1 && n.size() != 2 && n.size() != 4))
            return error(list, i, "name record not compiled: " + text(st(list, i)));
        addName(makeName(n, t[++k].text));
    }
}

// feature size { parameters 10.0 3 80 139; sizemenuname 3 1 0x409 "..."; }:
// sizes with a decimal point are points, whole numbers decipoints.
void Compiler::sizeFeature(size_t list, int index)
{
    const std::string t = text(st(list, index));
    size_t p = t.find('{');
    const size_t end = t.rfind('}');
    if (p == std::string::npos || end == std::string::npos || end < p)
        return;
    std::vector<std::string> words; // a statement's words, its string last
    std::string quoted;
    bool hasString = false;
    bool ok = true;
    // Takes the words gathered so far as one statement and clears them for the next. Only ok
    // carries a fault outward, and it is reported once, with the text of the block.
    const auto statement = [&]() {
        if (words.empty())
            return;
        const std::string keyword = words[0];
        std::vector<long> numbers;
        for (size_t k = 1; k < words.size(); ++k) {
            const std::string &w = words[k];
            char *stop = nullptr;
            const bool hex = w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X');
            const double v = hex ? double(std::strtol(w.c_str() + 2, &stop, 16)) : std::strtod(w.c_str(), &stop);
            if (!stop || *stop || w.empty() || v < 0 || v > 65535) {
                ok = false;
                continue;
            }
            // "10.0" is ten points and gives 100, while "80" is already in decipoints and stays
            // 80.
            const bool decimal = w.find('.') != std::string::npos;
            numbers.push_back(decimal ? std::lround(v * 10) : std::lround(v));
        }
        if (keyword == "parameters" && !hasString && (numbers.size() == 2 || numbers.size() == 4)) {
            for (long n : numbers)
                ok = ok && n >= 0 && n <= 65535;
            size_.present = true;
            size_.designSize = uint16_t(numbers[0]);
            size_.subfamily = uint16_t(numbers[1]);
            if (numbers.size() == 4) {
                size_.rangeStart = uint16_t(numbers[2]);
                size_.rangeEnd = uint16_t(numbers[3]);
            }
        } else if (keyword == "sizemenuname" && hasString && (numbers.empty() || numbers.size() == 1 || numbers.size() == 3)) {
            // The 0 holds the place of the name id, which sizeNames fills in; the numbers then
            // have the layout that makeName expects.
            std::vector<long> n{0};
            n.insert(n.end(), numbers.begin(), numbers.end());
            size_.menuNumbers.push_back(n);
            size_.menuNames.push_back(quoted);
        } else {
            ok = false;
        }
        words.clear();
        quoted.clear();
        hasString = false;
    };
    for (++p; p < end && ok;) {
        const char c = t[p];
        if (c == '#') {
            while (p < end && t[p] != '\n')
                ++p;
        } else if (c == ';') {
            statement();
            ++p;
        } else if (c == '"') {
            const size_t close = t.find('"', p + 1);
            if (close == std::string::npos || close > end) {
                ok = false;
                break;
            }
            quoted = t.substr(p + 1, close - p - 1);
            hasString = true;
            p = close + 1;
        } else if (std::isspace(uint8_t(c))) {
            ++p;
        } else {
            size_t e = p;
            while (e < end && !std::isspace(uint8_t(t[e])) && t[e] != ';' && t[e] != '"' && t[e] != '#')
                ++e;
            words.push_back(t.substr(p, e - p));
            p = e;
        }
    }
    // For a last statement without a semicolon. After an ordinary end there are no words and it
    // does nothing.
    statement();
    if (!ok)
        error(list, index, "size feature not compiled: " + t);
}

// The menu names of the size feature under the first name id from 256 that
// the name table leaves free.
void Compiler::sizeNames()
{
    if (size_.menuNames.empty())
        return;
    uint16_t id = 256;
    while (std::any_of(names_.begin(), names_.end(), [id](const Name &n) { return n.id == id; }))
        ++id;
    for (size_t k = 0; k < size_.menuNames.size(); ++k) {
        std::vector<long> n = size_.menuNumbers[k];
        n[0] = id;
        addName(makeName(n, size_.menuNames[k]));
    }
    size_.nameId = id;
}

// A name record of a nameid or sizemenuname line: its numbers (the name id,
// then none, one or three platform numbers) and its string with escapes.
Compiler::Name Compiler::makeName(const std::vector<long> &n, const std::string &str)
{
    // With no platform number the record is Windows, Unicode, US English: 3, 1, 0x409. Platform 1
    // alone changes encoding and language to 0, 0, and four numbers set everything.
    Name r{3, 1, 0x409, uint16_t(n[0]), {}};
    if (n.size() >= 2 && n[1] == 1)
        r = {1, 0, 0, uint16_t(n[0]), {}};
    if (n.size() >= 2)
        r.platform = uint16_t(n[1]);
    if (n.size() == 4) {
        r.encoding = uint16_t(n[2]);
        r.language = uint16_t(n[3]);
    }
    // Platforms 0 and 3 store 16-bit units and take escapes of four hex digits; the others store
    // bytes and take two.
    const bool wide = r.platform == 0 || r.platform == 3;
    for (size_t c = 0; c < str.size();) {
        const int digits = wide ? 4 : 2;
        // The length test makes sure that all the digits are there. A backslash without them is
        // taken as an ordinary character.
        if (str[c] == '\\' && c + size_t(digits) < str.size()) {
            const std::string hex = str.substr(c + 1, size_t(digits));
            if (std::all_of(hex.begin(), hex.end(), [](char h) { return std::isxdigit(uint8_t(h)); })) {
                const unsigned v = unsigned(std::strtoul(hex.c_str(), nullptr, 16));
                if (wide) {
                    const uint16_t unit = uint16_t(v);
                    r.bytes.insert(r.bytes.end(), reinterpret_cast<const uint8_t *>(&unit),
                                   reinterpret_cast<const uint8_t *>(&unit) + 2);
                } else {
                    r.bytes.push_back(uint8_t(v));
                }
                c += size_t(digits) + 1;
                continue;
            }
        }
        if (!wide) {
            r.bytes.push_back(uint8_t(str[c++]));
            continue;
        }
        // UTF-8 of the file to UTF-16.
        uint32_t cp = uint8_t(str[c]);
        // The first byte tells how many follow, and its marker bits are masked off. C3 A9 gives 3
        // from the first byte, then 3 << 6 | 0x29, which is 0xE9.
        int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        cp = more == 3 ? cp & 7 : more == 2 ? cp & 15 : more == 1 ? cp & 31 : cp;
        ++c;
        while (more-- > 0 && c < str.size())
            cp = cp << 6 | (uint8_t(str[c++]) & 0x3F);
        const auto put = [&r](uint16_t u) {
            r.bytes.insert(r.bytes.end(), reinterpret_cast<const uint8_t *>(&u), reinterpret_cast<const uint8_t *>(&u) + 2);
        };
        // Code points beyond 16 bits become a surrogate pair: 0x1F600 gives D83D and DE00.
        if (cp >= 0x10000) {
            put(uint16_t(0xD800 + ((cp - 0x10000) >> 10)));
            put(uint16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            put(uint16_t(cp));
        }
    }
    return r;
}

void Compiler::addName(const Name &r)
{
    // A later record of the same identifiers replaces an earlier one.
    auto same = std::find_if(names_.begin(), names_.end(), [&r](const Name &o) {
        return o.platform == r.platform && o.encoding == r.encoding && o.language == r.language && o.id == r.id;
    });
    if (same != names_.end())
        *same = r;
    else
        names_.push_back(r);
}

// Reads the tag lists and script lists of both axes. An axis's tags have to come before its
// scripts, because each script's coordinates are counted against them.
void Compiler::baseTable(size_t list, int i)
{
    const std::vector<Token> t = tokens(list, i);
    const auto isNumber = [&](size_t k) {
        return k < t.size() && (t[k].kind == T_NUMBER || (t[k].kind == T_ITEM && st(list, t[k].item).type == PED_METRIC));
    };
    const auto number = [&](size_t k) {
        return int16_t(t[k].kind == T_NUMBER ? std::atoi(t[k].text.c_str()) : st(list, t[k].item).value);
    };
    // A word with a dot is the next "HorizAxis." or "VertAxis." keyword, which ends a list of
    // tags.
    const auto tagWord = [&](size_t k) {
        return k < t.size() && (t[k].kind == T_WORD || t[k].kind == T_ITEM) && !isNumber(k)
               && t[k].text.find('.') == std::string::npos;
    };
    baseGiven_ = true;
    for (size_t k = 0; k < t.size(); ++k) {
        const std::string &w = t[k].text;
        const int axis = w.rfind("HorizAxis.", 0) == 0 ? 0 : w.rfind("VertAxis.", 0) == 0 ? 1 : -1;
        if (axis < 0)
            continue;
        if (w.size() > 12 && w.substr(w.find('.') + 1) == "BaseTagList") {
            baseAxisGiven_[axis] = true;
            while (tagWord(k + 1))
                baseTags_[axis].push_back(tagOf(t[++k].text.c_str()));
        } else if (w.substr(w.find('.') + 1) == "BaseScriptList") {
            while (tagWord(k + 1) && tagWord(k + 2)) {
                // A script entry is its tag, its default baseline and the coordinates. With the
                // tags ideo and romn, "latn romn -120 0" puts ideo at -120 and romn at 0.
                BaseScriptValues v{tagOf(t[k + 1].text.c_str()), tagOf(t[k + 2].text.c_str()), {}};
                k += 2;
                while (isNumber(k + 1))
                    v.coords.push_back(number(++k));
                if (v.coords.size() != baseTags_[axis].size())
                    return error(list, i, "BASE script needs one coordinate per baseline tag");
                baseScripts_[axis].push_back(v);
                if (k + 1 < t.size() && t[k + 1].kind == T_COMMA)
                    ++k;
            }
        } else {
            return error(list, i, "BASE statement not compiled: " + w);
        }
    }
}

// Turns the gathered scripts into the structs of the table writer and then removes the axis that
// the file does not give. Nothing to write is a success with no bytes.
bool Compiler::encodeBase(std::vector<uint8_t> *out)
{
    out->clear();
    if (!baseGiven_ || (baseScripts_[0].empty() && baseScripts_[1].empty()))
        return true;
    BaseTable table{};
    table.version = 0x00010000;
    std::vector<BaseScript> scripts[2];
    std::vector<std::vector<BaseValue>> values[2];
    for (int axis = 0; axis < 2; ++axis) {
        std::vector<BaseScriptValues> sorted = baseScripts_[axis];
        // Script records are written in order of their tags.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const BaseScriptValues &x, const BaseScriptValues &y) { return x.script < y.script; });
        for (const BaseScriptValues &v : sorted) {
            std::vector<BaseValue> row;
            for (size_t n = 0; n < v.coords.size(); ++n) {
                BaseValue bv{};
                bv.baselineTag = baseTags_[axis][n];
                bv.coord.format = 1;
                bv.coord.coordinate = v.coords[n];
                row.push_back(bv);
            }
            values[axis].push_back(row);
        }
        // A second loop, because the scripts point into the rows, which have to be in place first.
        for (size_t n = 0; n < sorted.size(); ++n) {
            BaseScript bs{};
            bs.scriptTag = sorted[n].script;
            bs.defaultBaselineTag = sorted[n].defaultBaseline;
            bs.values = {count16(values[axis][n].size()), values[axis][n].data()};
            scripts[axis].push_back(bs);
        }
    }
    table.horizAxis = {count16(scripts[0].size()), scripts[0].data()};
    table.vertAxis = {count16(scripts[1].size()), scripts[1].data()};
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    const SfntStatus status = g_countOverflow ? SFNT_OFFSET_OVERFLOW : SfntIntExtBase(&table, &bytes, &length);
    if (status != SFNT_OK) {
        std::free(bytes);
        featureMessage(FEATURE_ERROR, "BASE table cannot be written (status %d)", int(status));
        return false;
    }
    out->assign(bytes, bytes + length);
    std::free(bytes);
    // The codec writes both axes; only those the file gives are kept. An
    // axis's offsets are relative to its own table, so a kept one moves as a
    // whole, up to where the other begins (or the end).
    const uint32_t kHeader = 8; // version 1.0: no variation store
    if ((!baseAxisGiven_[0] || !baseAxisGiven_[1]) && length >= kHeader) {
        const std::vector<uint8_t> &b = *out;
        // The two axis offsets from the header, high byte first.
        const uint32_t at[2] = {uint32_t(b[4]) << 8 | b[5], uint32_t(b[6]) << 8 | b[7]};
        std::vector<uint8_t> kept(out->begin(), out->begin() + kHeader);
        for (int axis = 0; axis < 2; ++axis) {
            kept[4 + 2 * axis] = kept[5 + 2 * axis] = 0;
            const uint32_t end = at[1 - axis] > at[axis] ? at[1 - axis] : length;
            if (!baseAxisGiven_[axis] || at[axis] < kHeader || at[axis] >= end)
                continue;
            // The new offset is the length so far, so the first axis kept begins right behind the
            // 8 bytes of the header.
            kept[4 + 2 * axis] = uint8_t(kept.size() >> 8);
            kept[5 + 2 * axis] = uint8_t(kept.size());
            kept.insert(kept.end(), out->begin() + at[axis], out->begin() + end);
        }
        out->swap(kept);
    }
    return true;
}

bool Compiler::encodeName(std::vector<uint8_t> *out)
{
    out->clear();
    if (names_.empty())
        return true;
    std::vector<NameRecord> records;
    // The records point into the strings of names_, which must stay unchanged until the table has
    // been written.
    for (Name &n : names_)
        records.push_back({n.platform, n.encoding, n.language, n.id, count16(n.bytes.size()), n.bytes.data()});
    const NameTable table{0, count16(records.size()), records.data()};
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    const SfntStatus status = g_countOverflow ? SFNT_OFFSET_OVERFLOW : SfntIntExtName(&table, &bytes, &length);
    if (status != SFNT_OK) {
        std::free(bytes);
        featureMessage(FEATURE_ERROR, "name table cannot be written (status %d)", int(status));
        return false;
    }
    out->assign(bytes, bytes + length);
    std::free(bytes);
    return true;
}

// Writes the table piece by piece at pos. The header's offsets are filled as each part begins, and
// parts without content leave theirs at 0. No content at all means success without bytes.
bool Compiler::encodeGdef(std::vector<uint8_t> *out)
{
    out->clear();
    // Without a written GlyphClassDef the classes come from the lookups and
    // mark classes: bases 1, ligatures 2, marks 3.
    std::map<uint16_t, uint16_t> classes = glyphClasses_;
    if (!gdefWritten_) {
        for (const auto &l : lookups_)
            for (const Subtable &st : l->subtables) {
                if (!l->gpos || l->type < 4 || l->type > 6)
                    continue;
                // In mark to mark lookups the receiving glyphs are marks themselves, hence class
                // 3. Marks are set after bases, so a glyph that is both ends as a mark.
                for (const auto &b : st.attach.bases)
                    classes[b.first] = l->type == 6 ? 3 : 1;
                for (const auto &g : st.attach.ligatures)
                    classes[g.first] = 2;
                for (const auto &m : st.attach.marks)
                    classes[m.first] = 3;
            }
        for (const auto &mc : markClasses_)
            for (const auto &m : mc.second)
                classes[m.first] = 3;
    }
    if (classes.empty() && attach_.empty() && carets_.empty() && markAttach_.empty() && markSets_.empty())
        return true;
    Arena a;
    LayoutWriter w{static_cast<uint8_t *>(std::calloc(1, 4096)), 4096, SFNT_OK};
    SfntStatus status = SFNT_OK;
    // Mark glyph sets need version 1.2 of the table, whose header is 14 bytes instead of 12.
    const bool sets = !markSets_.empty();
    layoutPutU32(&w, 0, sets ? 0x00010002 : 0x00010000);
    uint32_t pos = sets ? 14 : 12;
    // Puts the place of the next free byte into the header field and writes the class table there,
    // after which pos stands behind it.
    const auto classDef = [&](uint32_t field, const std::map<uint16_t, uint16_t> &map) {
        std::vector<std::pair<uint16_t, uint16_t>> v(map.begin(), map.end());
        ClassDefTable *c = classDefOf(a, v);
        if (layoutPutOffset(&w, field, 0, pos, &status))
            pos = IntExtClassDefTab(&w, pos, 2, c, &status);
    };
    if (!classes.empty())
        classDef(4, classes);
    if (!status && !attach_.empty() && layoutPutOffset(&w, 6, 0, pos, &status)) {
        const uint32_t start = pos;
        Glyphs cov;
        for (const auto &p : attach_)
            cov.push_back(p.first);
        // The list begins with the coverage offset and the count, followed by an offset per glyph.
        // The point lists come next and the coverage last, all counted from start.
        layoutPutU16(&w, start + 2, count16(cov.size()));
        pos = start + 4 + 2 * uint32_t(cov.size());
        size_t n = 0;
        for (const auto &p : attach_) {
            if (!layoutPutOffset(&w, start + 4 + 2 * uint32_t(n++), start, pos, &status))
                break;
            layoutPutU16(&w, pos, count16(p.second.size()));
            pos = layoutPutU16s(&w, pos + 2, p.second.data(), uint32_t(p.second.size()));
        }
        CoverageTable c = coverageOf(a, cov);
        if (!status && layoutPutOffset(&w, start, start, pos, &status))
            pos = IntExtCoverageTable(&w, pos, &c, &status);
    }
    if (!status && !carets_.empty() && layoutPutOffset(&w, 8, 0, pos, &status)) {
        const uint32_t start = pos;
        Glyphs cov;
        for (const auto &p : carets_)
            cov.push_back(p.first);
        layoutPutU16(&w, start + 2, count16(cov.size()));
        pos = start + 4 + 2 * uint32_t(cov.size());
        size_t n = 0;
        for (const auto &p : carets_) {
            if (!layoutPutOffset(&w, start + 4 + 2 * uint32_t(n++), start, pos, &status))
                break;
            // The caret offsets are counted from the glyph's own table, not from the list. Carets
            // by position come first and those by contour point after them, at 4 bytes each.
            const uint32_t glyph = pos;
            const std::vector<int16_t> &byPos = p.second.first, &byIndex = p.second.second;
            const size_t count = byPos.size() + byIndex.size();
            layoutPutU16(&w, glyph, count16(count));
            pos = glyph + 2 + 2 * uint32_t(count);
            for (size_t c = 0; c < count && !status; ++c) {
                if (!layoutPutOffset(&w, glyph + 2 + 2 * uint32_t(c), glyph, pos, &status))
                    break;
                const bool index = c >= byPos.size();
                layoutPutU16(&w, pos, index ? 2 : 1);
                layoutPutU16(&w, pos + 2, uint16_t(index ? byIndex[c - byPos.size()] : byPos[c]));
                pos += 4;
            }
        }
        CoverageTable c = coverageOf(a, cov);
        if (!status && layoutPutOffset(&w, start, start, pos, &status))
            pos = IntExtCoverageTable(&w, pos, &c, &status);
    }
    if (!status && !markAttach_.empty()) {
        // emplace keeps the first class of a glyph, as the warning in lookupflag says. The numbers
        // are place + 1, matching the flag's high byte.
        std::map<uint16_t, uint16_t> attach;
        for (size_t n = 0; n < markAttach_.size(); ++n)
            for (uint16_t g : markAttach_[n])
                attach.emplace(g, uint16_t(n + 1));
        classDef(10, attach);
    }
    if (!status && sets && layoutPutOffset(&w, 12, 0, pos, &status)) {
        const uint32_t start = pos;
        layoutPutU16(&w, start, 1);
        layoutPutU16(&w, start + 2, count16(markSets_.size()));
        pos = start + 4 + 4 * uint32_t(markSets_.size());
        for (size_t n = 0; n < markSets_.size() && !status; ++n) {
            // Offsets to the sets are 32 bits wide and counted from the start of this part.
            layoutPutU32(&w, start + 4 + 4 * uint32_t(n), pos - start);
            CoverageTable c = coverageOf(a, markSets_[n]);
            pos = IntExtCoverageTable(&w, pos, &c, &status);
        }
    }
    // Rounded up to a multiple of 4: 13 gives 16. The writer must have that much room before the
    // bytes are copied out.
    const uint32_t padded = (pos + 3) & ~3u;
    if (!status)
        layoutReserve(&w, padded);
    status = layoutStatus(&w, &status);
    if (status == SFNT_OK && !g_countOverflow)
        out->assign(w.data, w.data + padded);
    std::free(w.data);
    if (status != SFNT_OK || g_countOverflow) {
        featureMessage(FEATURE_ERROR, "GDEF table cannot be written (status %d)", int(status));
        return false;
    }
    return true;
}

// Builds and writes GPOS or GSUB. A table without rules is a success with empty bytes, which run
// then leaves out.
bool Compiler::encode(bool gpos, std::vector<uint8_t> *out)
{
    out->clear();
    // The size feature alone makes a GPOS: its parameters need no lookup.
    bool any = gpos && size_.present && features_.count(tagOf("size"));
    for (auto &l : lookups_)
        any = any || (l->type && l->gpos == gpos && !l->subtables.empty());
    if (!any)
        return true;
    // Lookups marked useExtension are extension lookups on their own; every
    // lookup is one only when a plain table would need offsets past 16 bits.
    const bool marked = std::any_of(lookups_.begin(), lookups_.end(), [gpos](const std::unique_ptr<Lookup> &l) {
        return l->gpos == gpos && l->extension && l->index >= 0;
    });
    // The first try is plain (0), or wraps just the marked lookups (2). Mode 1, which makes every
    // lookup an extension, follows only if offsets did not fit.
    for (int mode : {marked ? 2 : 0, 1}) {
        Arena a;
        LayoutTable t;
        // Cleared for each try, since it is a global that an earlier table may have set.
        g_countOverflow = false;
        buildModel(gpos, a, &t);
        if (g_countOverflow) {
            featureMessage(FEATURE_ERROR, "%s table cannot be written: more than 65535 entries in one of its lists",
                           gpos ? "GPOS" : "GSUB");
            return false;
        }
        uint8_t *bytes = nullptr;
        uint32_t length = 0;
        LayoutEncodeStop stop{-1, -1};
        const SfntStatus status = gpos ? SfntIntExtGposExtendedAt(mode, &t, &bytes, &length, &stop)
                                       : SfntIntExtGsubExtendedAt(mode, &t, &bytes, &length, &stop);
        if (status == SFNT_OK) {
            out->assign(bytes, bytes + length);
            std::free(bytes);
            return true;
        }
        std::free(bytes);
        // Wider offsets cure an overflow and nothing else, so any other status ends here, as does
        // an overflow in mode 1.
        if (status != SFNT_OFFSET_OVERFLOW || mode == 1) {
            featureMessage(FEATURE_ERROR, "%s table cannot be written (status %d, lookup %d, subtable %d)",
                           gpos ? "GPOS" : "GSUB", int(status), stop.lookup, stop.subtable);
            return false;
        }
    }
    return false;
}

// Runs the compile from text to tables. A fault in the text stops it before encoding, while a
// table that cannot be written sets errors and lets the others go on.
FeatureBuildResult Compiler::run(const char *path, const void *data, uint32_t size)
{
    FeatureBuildResult result;
    fileName_ = path;
    // Glyph numbers have 16 bits, so 65536 is the most a class can hold, and a negative count is
    // taken as none.
    classLimit_ = size_t(std::min(std::max(name2gidCount(), 0), 65536));
    // Installed for the parse alone, so that its messages are counted, and taken out again right
    // after.
    pedInstallHooks(countingSink, pedStandardHooks());
    parse(path, 0, data, size);
    pedInstallHooks(nullptr, pedStandardHooks());
    checkAaltReferences();
    // Makes lookups, so it has to come before they are numbered.
    buildAalt();
    dropCallsOfEmptyLookups();
    sizeNames();
    warningsLeftOut();
    // Table-wide lookup numbers, in order of creation, aalt's first.
    int gsub = 0, gpos = 0;
    // Each table counts from 0 on its own. The first pass takes aalt's lookups and the second the
    // rest, in order of creation; lookups without rules are passed over and use up no number.
    for (bool first : {true, false})
        for (auto &l : lookups_)
            if (l->first == first && l->type && !l->subtables.empty())
                l->index = l->gpos ? gpos++ : gsub++;
    result.errors = errors_;
    if (errors_)
        return result;
    for (bool table : {true, false}) {
        FeatureTableBytes t{tagOf(table ? "GPOS" : "GSUB"), {}};
        if (!encode(table, &t.bytes))
            result.errors = true;
        else if (!t.bytes.empty())
            result.tables.push_back(std::move(t));
    }
    FeatureTableBytes gdef{tagOf("GDEF"), {}};
    g_countOverflow = false;
    if (!encodeGdef(&gdef.bytes))
        result.errors = true;
    else if (!gdef.bytes.empty())
        result.tables.push_back(std::move(gdef));
    FeatureTableBytes base{tagOf("BASE"), {}};
    g_countOverflow = false;
    if (!encodeBase(&base.bytes))
        result.errors = true;
    else if (!base.bytes.empty())
        result.tables.push_back(std::move(base));
    FeatureTableBytes names{tagOf("name"), {}};
    g_countOverflow = false;
    if (!encodeName(&names.bytes))
        result.errors = true;
    else if (!names.bytes.empty())
        result.tables.push_back(std::move(names));
    // The font's directory is sorted by tag. Capitals sort ahead of small letters, so "name" comes
    // last.
    std::sort(result.tables.begin(), result.tables.end(),
              [](const FeatureTableBytes &x, const FeatureTableBytes &y) { return x.tag < y.tag; });
    return result;
}

} // namespace

namespace {
// Memory that runs out anywhere in the compile ends the compile, not the
// program: the compiler's state goes with its unwinding.
FeatureBuildResult guardedBuild(const char *name, const void *data, uint32_t size, const std::string &firstInclude,
                                const std::string &searchInclude)
{
    const char *failure = nullptr;
    try {
        Compiler c(firstInclude, searchInclude);
        return c.run(name, data, size);
    } catch (const std::bad_alloc &) {
        failure = "out of memory";
    } catch (const std::length_error &) {
        failure = "a table or list grew past its largest size";
    }
    // The exception may have come while the counting hook was installed and g_parsing was set, so
    // both are put back here.
    pedInstallHooks(nullptr, pedStandardHooks());
    g_parsing.clear();
    featureMessage(FEATURE_ERROR, "%s while compiling \"%s\"", failure, name ? name : "");
    FeatureBuildResult failed;
    failed.errors = true;
    return failed;
}
} // namespace

// 0 turns the limit off again. It stays in force for later compiles until it is changed.
void featureSetFailAfter(uint64_t glyphs) { g_failAfter = glyphs; }

FeatureBuildResult featureBuild(const char *featureFile, const std::string &firstInclude,
                                const std::string &searchInclude)
{
    // Null data makes parse read the file of that name.
    return guardedBuild(featureFile, nullptr, 0, firstInclude, searchInclude);
}

FeatureBuildResult featureBuildText(const char *name, const void *data, uint32_t size,
                                    const std::string &firstInclude, const std::string &searchInclude)
{
    // The name serves the messages. With data given, parse reads that text and opens no file for
    // it.
    return guardedBuild(name, data, size, firstInclude, searchInclude);
}

// Writes the tables as a minimal font: a header, a directory and the tables, each filled up to 4
// bytes. Returns 0 when everything was written and 1 otherwise. The caller sorts the tables and
// closes the file.
int featureWriteStub(FILE *f, const std::vector<FeatureTableBytes> &tables)
{
    if (!f)
        return 1;
    std::vector<uint8_t> out;
    const auto u16 = [&out](uint32_t v) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    };
    const auto u32 = [&](uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    };
    const uint16_t n = uint16_t(tables.size());
    uint16_t power = 1, log = 0;
    // Finds the largest power of two not above n. Five tables give 4 and its logarithm 2, so the
    // header holds 64, 2 and 16.
    while (power * 2 <= n) {
        power = uint16_t(power * 2);
        ++log;
    }
    u32(0x4F54544F); // 'OTTO'
    u16(n);
    u16(n ? 16u * power : 0);
    u16(n ? log : 0);
    u16(n ? 16u * n - 16u * power : 0);
    // The first table begins behind the 12-byte header and 16 bytes of directory per table.
    uint32_t offset = 12 + 16 * uint32_t(n);
    for (const FeatureTableBytes &t : tables) {
        // The checksum adds the table's 32-bit words, high byte first, with missing bytes of the
        // last word as zeros. The sum is meant to wrap.
        uint32_t sum = 0;
        for (size_t k = 0; k < t.bytes.size(); k += 4) {
            uint32_t word = 0;
            for (size_t b = 0; b < 4; ++b)
                word = word << 8 | (k + b < t.bytes.size() ? t.bytes[k + b] : 0);
            sum += word;
        }
        u32(t.tag);
        u32(sum);
        u32(offset);
        u32(uint32_t(t.bytes.size()));
        // Moves on by the length rounded up to 4, which must agree with the zeros added below. The
        // recorded length is the one without them.
        offset += (uint32_t(t.bytes.size()) + 3) & ~3u;
    }
    for (const FeatureTableBytes &t : tables) {
        out.insert(out.end(), t.bytes.begin(), t.bytes.end());
        // Header and directory are a multiple of 4 long, so filling up the whole output aligns
        // each table as well.
        while (out.size() % 4)
            out.push_back(0);
    }
    const bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    // A full disk may show only when the buffer is flushed, so that result counts too.
    return fflush(f) == 0 && ok ? 0 : 1;
}
