#pragma once
// The glyph repository of a font's outline table. No repository is built
// yet: these answer as for a font without one.
struct UGLRepository;

// 1 when the first 256 glyph names are the standard encoding, 2 the expert
// encoding, else 0.
inline int uglGetPredefEncoding(const UGLRepository *)
{
    return 0;
}

// Whether the component scan of glyph a of a TrueType repository reaches b.
inline bool uglIsComponentOf(const UGLRepository *, int, int)
{
    return false;
}
