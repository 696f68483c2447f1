#include "psscan.h"

#include "psdict.h"
#include "psexec.h"
#include "psfile.h"
#include "psinit.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool isWhite(char c)
{
    return c != PS_EOT && static_cast<signed char>(c) <= 32;
}

bool isDelimiter(char c)
{
    return std::strchr("()<>[]{}/%", c) != nullptr && c != 0;
}

// The characters that are neither white, delimiters nor the end of the text, by table: the
// scanner asks at every character.
struct RegularChars {
    bool is[256];
    RegularChars()
    {
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            is[b] = c != PS_EOT && !isWhite(c) && !isDelimiter(c);
        }
    }
};
const RegularChars kRegularChars;

bool isRegular(char c)
{
    return kRegularChars.is[static_cast<unsigned char>(c)];
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string cText(const PS_String &s)
{
    return std::string(s.data() ? s.data() : "", s.length());
}

// The characters of one token. The clear bytes of a plain file executed from the exec stack are
// taken straight from its stream, which is looked up once a token: nothing a token's characters
// do runs code, and the stream is dropped at its end (reading past the end closes the file).
// Comments, strings and hex strings (a DSC comment runs code) take the general source.
struct Reader {
    PS_Environment *env;
    PS_Char_Source source;
    PS_Input_Stream *stream;

    // The reader of a running file whose plain stream the caller has looked up.
    Reader(PS_Environment *e, PS_Input_Stream *s) : env(e), source(PS_Exec_File_Char), stream(s) {}
    Reader(PS_Environment *e, PS_Char_Source s) : env(e), source(s), stream(nullptr)
    {
        if (s != PS_Exec_File_Char)
            return;
        PS_File_Record *r = PS_File_Of(PS_Get_Exec(e, 1));
        if (r && r->stream && !r->eexecActive)
            stream = r->stream;
    }

    // The bytes ready in the stream (none when the general source reads).
    int32_t ready() const { return stream && stream->good ? stream->size - stream->position : 0; }

    char next()
    {
        if (ready() > 0)
            return PS_File_Char_Of(stream->data[stream->position++]);
        stream = nullptr;
        return source(env);
    }
};

// The bytes that stand for themselves as regular characters (every other byte of a file reads
// as a blank or a line end) and the digits among them.
struct ByteClasses {
    bool regular[256];
    bool digit[256];
    ByteClasses()
    {
        for (int b = 0; b < 256; ++b) {
            regular[b] = b >= 33 && b <= 126 && !isDelimiter(char(b));
            digit[b] = b >= '0' && b <= '9';
        }
    }
};
const ByteClasses kBytes;

// Appends the characters from c on while they are of the class: a run inside the stream at once.
void appendRun(Reader &in, char &c, bool (*is)(char), const bool *byteIs)
{
    PS_String &text = in.env->tokenBuffer;
    while (is(c)) {
        if (const int32_t room = in.ready()) {
            const uint8_t *p = in.stream->data + in.stream->position;
            int32_t n = 0;
            while (n < room && byteIs[p[n]])
                ++n;
            // c is most often the byte just before: then c and the run go in with one append.
            if (in.stream->position > 0 && p[-1] == uint8_t(c)) {
                text.append(reinterpret_cast<const char *>(p - 1), n + 1);
            } else {
                text += c;
                text.append(reinterpret_cast<const char *>(p), n);
            }
            in.stream->position += n;
        } else {
            text += c;
        }
        c = in.next();
    }
}

void appendRegulars(Reader &in, char &c)
{
    appendRun(in, c, isRegular, kBytes.regular);
}

// Decimal integers outside the 32-bit range are read as reals, as other interpreters do; the
// text is a sign or none, then digits or none (none: 0).
PS_Item *integerOrReal(PS_Environment *env, const PS_String &text)
{
    const char *p = text.data();
    const int32_t n = text.length();
    int32_t i = 0;
    const bool negative = n > 0 && p[0] == '-';
    if (n > 0 && (p[0] == '-' || p[0] == '+'))
        i = 1;
    int64_t v = 0;
    bool wide = false;
    for (; i < n && !wide; ++i) {
        v = v * 10 + (p[i] - '0');
        wide = v > int64_t(INT32_MAX) + 1;
    }
    if (negative)
        v = -v;
    if (wide || v > INT32_MAX || v < INT32_MIN)
        return PS_Create_Real_Item(env, std::strtof(cText(text).c_str(), nullptr));
    return PS_Create_Integer_Item(env, int32_t(v));
}

// A decimal integer of at most ten digits whose end lies inside the stream, read from its bytes
// without the token buffer; none (nothing read) for any other token.
PS_Item *plainInteger(Reader &in, char &c)
{
    const int32_t room = in.ready();
    const bool sign = c == '-' || c == '+';
    if (room == 0 || (!sign && !isDigit(c)))
        return nullptr;
    const uint8_t *p = in.stream->data + in.stream->position;
    int64_t v = sign ? 0 : c - '0';
    const int32_t most = sign ? 10 : 9;
    int32_t n = 0;
    for (; n < room && n < most && kBytes.digit[p[n]]; ++n)
        v = v * 10 + (p[n] - '0');
    // Past the last digit: a regular character (a dot, an exponent, a radix, more digits) or the
    // end of the file, where reading on closes it, take the general path.
    if (n == room || kBytes.regular[p[n]] || (sign && n == 0))
        return nullptr;
    if (c == '-')
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return nullptr;
    // The character after the digits lies inside the stream.
    c = PS_File_Char_Of(p[n]);
    in.stream->position += n + 1;
    return PS_Create_Integer_Item(in.env, int32_t(v));
}

// strtof of the text, at once for a sign, digits and a dot with at most 7 digits in all and 10
// after the dot: the digits are a float exactly, so is the power of ten, and their quotient in
// float is the correctly rounded value, as strtof gives it.
float shortDecimal(const char *text, int32_t n)
{
    static const float kTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    int32_t i = 0;
    const bool negative = n > 0 && text[0] == '-';
    if (n > 0 && (text[0] == '-' || text[0] == '+'))
        i = 1;
    int32_t digits = 0, after = -1;
    int32_t m = 0;
    for (; i < n; ++i) {
        if (text[i] == '.' && after < 0) {
            after = 0;
        } else if (isDigit(text[i]) && digits < 7) {
            m = m * 10 + (text[i] - '0');
            ++digits;
            if (after >= 0)
                ++after;
        } else {
            return std::strtof(text, nullptr);
        }
    }
    if (digits == 0 || after > 10)
        return std::strtof(text, nullptr);
    const float v = after > 0 ? float(m) / kTens[after] : float(m);
    return negative ? -v : v;
}

// A real number (a dot or an exponent after the digits) whose end lies inside the stream,
// converted from its bytes as scanNumber converts its text; none (nothing read) for any other
// token, which takes the general path.
PS_Item *plainReal(Reader &in, char &c)
{
    const int32_t room = in.ready();
    if (room == 0)
        return nullptr;
    const uint8_t *p = in.stream->data + in.stream->position;
    constexpr int32_t kMost = 63;
    char text[kMost + 1];
    int32_t k = 0, n = 0;
    text[k++] = c;
    bool real = c == '.';
    while (n < room && k < kMost && kBytes.digit[p[n]])
        text[k++] = char(p[n++]);
    const auto realChar = [](uint8_t b) {
        return (b >= '0' && b <= '9') || b == '+' || b == '-' || b == 'e' || b == 'E' || b == '.';
    };
    if (n < room && (p[n] == '.' || p[n] == 'E' || p[n] == 'e' || p[n] == '-' || p[n] == '+')) {
        real = true;
        while (n < room && k < kMost && realChar(p[n]))
            text[k++] = char(p[n++]);
    }
    if (!real || n >= room || k >= kMost || kBytes.regular[p[n]])
        return nullptr;
    text[k] = 0;
    in.stream->position += n;
    c = in.next();
    return PS_Create_Real_Item(in.env, shortDecimal(text, k));
}

PS_Item *scanNumber(Reader &in, char &c)
{
    PS_Environment *env = in.env;
    int32_t kind = c == '.' ? PS_TYPE_REAL : PS_TYPE_INTEGER;
    bool radix = false;
    env->tokenBuffer += c;
    c = in.next();
    appendRun(in, c, isDigit, kBytes.digit);
    if (c == '.' || c == 'E' || c == 'e' || c == '-' || c == '+') {
        kind = PS_TYPE_REAL;
        while (isDigit(c) || c == '+' || c == '-' || c == 'e' || c == 'E' || c == '.') {
            env->tokenBuffer += c;
            c = in.next();
        }
    }
    if (c == '#' && !env->tokenBuffer.isEmpty() && kind == PS_TYPE_INTEGER) {
        radix = true;
        env->tokenBuffer += c;
        c = in.next();
        appendRegulars(in, c);
    }
    if (isRegular(c)) {
        kind = PS_TYPE_NAME;
        appendRegulars(in, c);
    }
    if (kind == PS_TYPE_INTEGER) {
        if (!radix)
            return integerOrReal(env, env->tokenBuffer);
        int32_t k = PS_TYPE_INTEGER;
        const int32_t v = PS_Scan_Radix(env->tokenBuffer, k);
        if (k == PS_TYPE_INTEGER)
            return PS_Create_Integer_Item(env, v);
        return PS_Create_Exec_Name_Item(env, env->tokenBuffer);
    }
    if (kind == PS_TYPE_REAL)
        return PS_Create_Real_Item(env, std::strtof(cText(env->tokenBuffer).c_str(), nullptr));
    return PS_Create_Exec_Name_Item(env, env->tokenBuffer);
}

PS_Item *scanString(PS_Environment *env, char &c, PS_Char_Source source)
{
    int depth = 0;
    PS_String &text = env->tokenBuffer;
    do {
        bool read = true;
        if (c == ')') {
            --depth;
            if (depth > 0)
                text += c;
        } else if (c == '\\') {
            c = source(env);
            if (c >= '0' && c <= '7') {
                int v = 0;
                for (int i = 0; i < 3 && c >= '0' && c <= '7'; ++i) {
                    v = v * 8 + (c - '0');
                    c = source(env);
                }
                text += char(v & 0xff);
                // The character that ended the escape is handled next, unread.
                read = false;
            } else if (c == PS_EOT) {
                read = false;
            } else {
                static const char from[] = "nrtbf", to[] = {10, 13, 9, 8, 12};
                // strchr finds the terminator for a zero byte, which has no entry in the table.
                const char *hit = c ? std::strchr(from, c) : nullptr;
                text += hit ? to[hit - from] : c;
            }
        } else if (c == '(') {
            if (depth > 0)
                text += c;
            ++depth;
        } else {
            text += c;
        }
        if (read)
            c = source(env);
    } while (depth > 0 && c != PS_EOT);
    return PS_Create_String_Item(env, text);
}

PS_Item *scanHex(PS_Environment *env, char &c, PS_Char_Source source)
{
    for (;;) {
        c = source(env);
        while (!isHex(c) && c != '>' && c != PS_EOT)
            c = source(env);
        if (!isHex(c))
            break;
        const char first = c;
        c = source(env);
        while (!isHex(c) && c != '>' && c != PS_EOT)
            c = source(env);
        if (!isHex(c))
            break;
        env->tokenBuffer += char(PS_Hex_Byte(first, c));
    }
    if (c == '>')
        c = source(env);
    return PS_Create_String_Item(env, env->tokenBuffer);
}

PS_Item *scanLiteralName(Reader &in, char &c)
{
    PS_Environment *env = in.env;
    c = in.next();
    bool immediate = false;
    if (c == '/') {
        immediate = true;
        c = in.next();
    }
    appendRegulars(in, c);
    if (!immediate)
        return PS_Create_Name_Item(env, env->tokenBuffer);
    PS_Item *value = nullptr;
    PS_Item *error = PS_Load_Name(env, env->tokenBuffer, &value);
    if (value) {
        PS_Release_Item(env, &error);
        // The lookup's reference is taken back without freeing: the dictionary still holds one.
        if (value->refsBeyond > 0)
            --value->refsBeyond;
        else
            --value->refs;
        return value;
    }
    PS_Release_Item(env, &error);
    return PS_Create_Name_Item(env, env->tokenBuffer);
}

void skipComment(PS_Environment *env, char &c, PS_Char_Source source)
{
    c = source(env);
    if (env->dsc && c == '%') {
        PS_DSC_Comment(env, c, source);
    } else {
        while (c != PS_EOT && c != 10 && c != 13)
            c = source(env);
    }
    while (c == 10 || c == 13)
        c = source(env);
}

// The text after the first ":" (or the first blank), trimmed.
PS_String argumentText(const PS_String &line)
{
    const std::string t = cText(line);
    size_t at = t.find(':');
    if (at == std::string::npos)
        at = t.find(' ');
    std::string rest = at == std::string::npos ? std::string() : t.substr(at + 1);
    const size_t b = rest.find_first_not_of(' ');
    rest = b == std::string::npos ? std::string() : rest.substr(b);
    const size_t e = rest.find_last_not_of(' ');
    rest = e == std::string::npos ? std::string() : rest.substr(0, e + 1);
    return PS_String(rest.c_str());
}

void splitNames(const std::string &text, PS_String &name, PS_String &fullName)
{
    const size_t blank = text.find(' ');
    name = text.substr(0, blank).c_str();
    std::string full = text;
    for (char &ch : full)
        if (ch == ' ')
            ch = '_';
    fullName = full.c_str();
}

void procsetArgs(const PS_String &line, PS_String &name, PS_String &fullName)
{
    splitNames(cText(argumentText(line)), name, fullName);
}

bool resourceArgs(const PS_String &line, PS_String &name, PS_String &fullName)
{
    name = "";
    fullName = "";
    const std::string t = cText(argumentText(line));
    const size_t blank = t.find(' ');
    if (t.substr(0, blank) != "procset")
        return false;
    std::string rest = blank == std::string::npos ? std::string() : t.substr(blank + 1);
    const size_t b = rest.find_first_not_of(' ');
    rest = b == std::string::npos ? std::string() : rest.substr(b);
    splitNames(rest, name, fullName);
    return true;
}

bool holds(PS_Environment *env, PS_Item *dict, const PS_String &key)
{
    PS_Item *value = PS_Dict_Get(dict, key);
    const bool found = value != nullptr;
    PS_Release_Item(env, &value);
    return found;
}

bool loaded(PS_Environment *env, const PS_String &key)
{
    return holds(env, env->loadedResources, key);
}

void markLoaded(PS_Environment *env, const PS_String &fullName)
{
    PS_Dict_Put_Name(env, env->loadedResources, fullName, PS_Create_String_Item(env, PS_String("Loaded")));
}

void runMapped(PS_Environment *env, const PS_String &key)
{
    PS_Item *file = PS_Dict_Get(env->procsetdict, key);
    if (!file || (file->type != PS_TYPE_STRING && file->type != PS_TYPE_NAME) ||
        (file->type == PS_TYPE_NAME && !file->value.name)) {
        PS_Release_Item(env, &file);
        return;
    }
    const PS_String fileName = file->type == PS_TYPE_STRING ? PS_String_Text(file) : PS_String(*file->value.name);
    PS_Release_Item(env, &file);
    PS_Item *e = PS_Run_Resource_File(env, fileName);
    PS_Release_Item(env, &e);
}

void skipTo(PS_Environment *env, char &c, PS_Char_Source source, const char *endText)
{
    for (;;) {
        while (c != '%' && c != PS_EOT)
            c = source(env);
        if (c == PS_EOT)
            return;
        env->tokenBuffer = "";
        while (c != PS_EOT && c != 10 && c != 13) {
            env->tokenBuffer += c;
            c = source(env);
        }
        const std::string line = cText(env->tokenBuffer);
        if (line.find(endText) != std::string::npos || line.find("EndProlog") != std::string::npos)
            return;
        if (c == PS_EOT)
            return;
    }
}

} // namespace

uint8_t PS_Hex_Byte(char first, char second)
{
    auto v = [](char c) -> int {
        if (c >= '1' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return 0;
    };
    return uint8_t(16 * v(first) + v(second));
}

int32_t PS_Scan_Radix(const PS_String &text, int32_t &kind)
{
    const std::string t = cText(text);
    const size_t hash = t.find('#');
    kind = PS_TYPE_NAME;
    if (hash == std::string::npos)
        return 0;
    const std::string baseText = t.substr(0, hash);
    const std::string digits = t.substr(hash + 1);
    errno = 0;
    const long base = std::strtol(baseText.c_str(), nullptr, 0);
    if (errno == ERANGE || !(base == 0 || (base >= 2 && base <= 36)) || digits.empty())
        return 0;
    // A sign or blank would be taken by strtoul; only digits of the base may follow "#".
    if (!std::isalnum(static_cast<unsigned char>(digits[0])))
        return 0;
    char *end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(digits.c_str(), &end, int(base));
    if (end == digits.c_str() || *end != 0)
        return 0;
    kind = PS_TYPE_INTEGER;
    return int32_t(uint32_t(v));
}

namespace {

// Names up to this long are found by their text without an item (the lookups remember shorter
// texts only).
constexpr int32_t kBareNameLength = 24;

// A name from c on that ends inside the stream, taken from its bytes: c must be the byte just
// before the stream's position, as the scanner read it from there.
bool bareName(Reader &in, char &c, PS_Bare_Name *bare)
{
    const int32_t room = in.ready();
    if (room == 0 || in.stream->position < 1)
        return false;
    const uint8_t *p = in.stream->data + in.stream->position;
    if (p[-1] != uint8_t(c))
        return false;
    int32_t n = 0;
    while (n < room && n < kBareNameLength && kBytes.regular[p[n]])
        ++n;
    // The end of the file, where reading on closes it, and longer names take the general path.
    if (n == room || kBytes.regular[p[n]])
        return false;
    bare->text = reinterpret_cast<const char *>(p - 1);
    bare->length = n + 1;
    c = PS_File_Char_Of(p[n]);
    in.stream->position += n + 1;
    return true;
}

void prepareBuffer(PS_Environment *env)
{
    // Room for a usual token from the start: the buffer would otherwise grow by an allocation
    // for every token longer than the ones before.
    if (env->tokenBuffer.capacity() < 64)
        env->tokenBuffer.reserve(64);
    if (!env->tokenBuffer.isEmpty())
        env->tokenBuffer.setLength(0);
}

bool startsNumber(char c)
{
    return c == '+' || c == '-' || c == '.' || isDigit(c);
}

// A number token past a plain integer: out of line, so that the integers' path stays short.
__attribute__((noinline)) PS_Item *realOrOtherNumber(Reader &in, char &c)
{
    PS_Item *token = plainReal(in, c);
    if (!token)
        token = scanNumber(in, c);
    return token;
}

PS_Item *numberToken(Reader &in, char &c)
{
    PS_Item *token = plainInteger(in, c);
    return token ? token : realOrOtherNumber(in, c);
}

void scanToken(PS_Environment *env, char &c, PS_Item *&token, PS_Char_Source source, PS_Bare_Name *bare)
{
    prepareBuffer(env);
    token = nullptr;
    Reader in(env, source);
    while (isWhite(c))
        c = in.next();
    switch (c) {
    case PS_EOT:
        return;
    case '%':
        while (c == '%')
            skipComment(env, c, source);
        env->tokenBuffer = "";
        return;
    case '(':
        token = scanString(env, c, source);
        return;
    case '<':
        token = scanHex(env, c, source);
        return;
    case '[':
        token = PS_Create_Mark_Item(env);
        c = in.next();
        return;
    case ']':
        token = PS_Create_Operator_Item(env, 130);
        c = in.next();
        return;
    case '{':
        token = PS_Create_Proc_Item(env);
        c = in.next();
        return;
    case '}':
        token = PS_Create_Operator_Item(env, 129);
        c = in.next();
        return;
    case '/':
        token = scanLiteralName(in, c);
        return;
    default:
        break;
    }
    if (startsNumber(c)) {
        token = numberToken(in, c);
        return;
    }
    if (bare && bareName(in, c, bare))
        return;
    env->tokenBuffer += c;
    c = in.next();
    appendRegulars(in, c);
    token = PS_Create_Exec_Name_Item(env, env->tokenBuffer);
}

} // namespace

void PS_Scan_Token(PS_Environment *env, char &c, PS_Item *&token, PS_Char_Source source)
{
    scanToken(env, c, token, source, nullptr);
}

int32_t PS_Scan_Plain_Token(PS_Environment *env, PS_Input_Stream *stream, char &c, PS_Item *&token,
                            PS_Bare_Name *bare)
{
    token = nullptr;
    Reader in(env, stream);
    while (isWhite(c)) {
        if (stream->position >= stream->size)
            return 0;
        c = PS_File_Char_Of(stream->data[stream->position++]);
    }
    if (startsNumber(c)) {
        token = plainInteger(in, c);
        if (!token) {
            prepareBuffer(env);
            token = realOrOtherNumber(in, c);
        }
        return 1;
    }
    if (bare && isRegular(c) && bareName(in, c, bare))
        return 2;
    return 0;
}

void PS_Scan_Token_Or_Name(PS_Environment *env, char &c, PS_Item *&token, PS_Char_Source source, PS_Bare_Name *bare)
{
    bare->text = nullptr;
    bare->length = 0;
    scanToken(env, c, token, source, bare);
}

void PS_DSC_Comment(PS_Environment *env, char &c, PS_Char_Source source)
{
    env->tokenBuffer = "%";
    while (c != PS_EOT && c != 10 && c != 13) {
        env->tokenBuffer += c;
        c = source(env);
    }
    const PS_String line = env->tokenBuffer;
    const std::string t = cText(line);
    auto has = [&](const char *s) { return t.find(s) != std::string::npos; };
    PS_String name, fullName;
    if (has("Creator:") || has("For:") || has("Title:") || has("CreationDate:")) {
    } else if (has("BoundingBox:")) {
        const std::string args = cText(argumentText(line));
        float v[4];
        const int n = std::sscanf(args.c_str(), "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
        // llx, lly, urx, ury into the fields kept as llx, urx, lly, ury.
        static const int field[4] = {0, 2, 1, 3};
        for (int i = 0; i < n && i < 4; ++i)
            env->BoundingBox[field[i]] = v[i];
    } else if (has("BeginProcSet")) {
        procsetArgs(line, name, fullName);
        PS_DSC_Begin_Procset(env, fullName, name, c, source, "EndProcSet");
    } else if (has("DocumentProcSets")) {
        procsetArgs(line, name, fullName);
        PS_DSC_Need_Procset(env, fullName, name);
    } else if (has("DocumentNeededResources") || has("DocumentSuppliedResources") || has("+")) {
        if (resourceArgs(line, name, fullName))
            PS_DSC_Need_Procset(env, fullName, name);
    } else if (has("BeginResource")) {
        if (resourceArgs(line, name, fullName))
            PS_DSC_Begin_Procset(env, fullName, name, c, source, "EndResource");
    } else if (has("IncludeResource")) {
        if (resourceArgs(line, name, fullName))
            PS_DSC_Need_Procset(env, fullName, name);
    }
    env->tokenBuffer = "";
}

void PS_DSC_Need_Procset(PS_Environment *env, const PS_String &fullName, const PS_String &name)
{
    PS_String key = fullName;
    for (;;) {
        if (loaded(env, key))
            return;
        if (holds(env, env->procsetdict, key)) {
            if (key == name)
                runMapped(env, key);
            markLoaded(env, fullName);
            return;
        }
        if (key == name)
            return;
        key = name;
    }
}

void PS_DSC_Begin_Procset(PS_Environment *env, const PS_String &fullName, const PS_String &name, char &c,
                          PS_Char_Source source, const char *endText)
{
    PS_String key = fullName;
    for (;;) {
        if (loaded(env, key)) {
            skipTo(env, c, source, endText);
            return;
        }
        if (holds(env, env->procsetdict, key)) {
            if (key == name)
                skipTo(env, c, source, endText);
            runMapped(env, key);
            markLoaded(env, fullName);
            return;
        }
        if (key == name)
            return;
        key = name;
    }
}
