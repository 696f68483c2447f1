#pragma once
// The em-size rule of the outline tools whose parameter holds lengths in
// the glyph's units. A tool keeps a second copy in units of a 15000-unit
// em (the body copy); on an em change the lengths the user did not touch
// come from the body copy, so that going 1000 -> 2048 -> 1000 gives the
// first values back exactly instead of collecting rounding.
#include "pointarrays.h"

#include <cmath>
#include <initializer_list>
#include <type_traits>

constexpr double kBodyEm = 15000.0;

inline double bodyEmSize(double em)
{
    return std::isfinite(em) && em > 0 ? em : kBodyEm;
}

// Every length field scaled by to/from and rounded to one decimal (whole
// units for integer fields); nothing when the sizes are equal.
template <class Param, class Field>
void scaleParameter(Param &p, std::initializer_list<Field Param::*> lengths, double from, double to)
{
    from = bodyEmSize(from);
    to = bodyEmSize(to);
    if (from == to)
        return;
    for (Field Param::*f : lengths) {
        const double scaled = double(p.*f) * (to / from);
        if constexpr (std::is_floating_point_v<Field>)
            p.*f = Field(round_to_decimals(float(scaled), 1));
        else if (std::fabs(scaled) < 2147483647.0)
            p.*f = Field(std::lround(scaled));
    }
}

// The body copy brought up to date with the current parameter at em old:
// a field the user changed since (it differs from the body copy at old)
// takes the current value, the others keep the body's.
template <class Param, class Field>
void rebaseParameter(Param &body, const Param &current, std::initializer_list<Field Param::*> lengths, double old)
{
    Param q = current;
    scaleParameter(q, lengths, old, kBodyEm);
    Param p = body;
    scaleParameter(p, lengths, kBodyEm, old);
    for (Field Param::*f : lengths)
        if (current.*f == p.*f)
            q.*f = body.*f;
    body = q;
}
