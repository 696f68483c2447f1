"""The numbers and curves of pathprinter.ps's text, as the comparing scripts read them."""
import math


def num(t):
    """A number as printed: plain, or WHOLE:MILLIONTHS."""
    if ":" not in t:
        return float(t)
    whole, part = t.split(":")
    return float(whole) + float(part) / 1e6


def flatten_cubic(p0, p1, p2, p3, tol):
    """The points after p0 of a cubic cut into lines at most tol from it."""
    m = max(math.hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]),
            math.hypot(p1[0] - 2 * p2[0] + p3[0], p1[1] - 2 * p2[1] + p3[1]))
    n = max(1, int(math.ceil(math.sqrt(6 * m / (8 * tol)))))
    out = []
    for i in range(1, n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out
