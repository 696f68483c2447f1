#!/usr/bin/env python3
"""Fails when a function or variable is defined in more than one of the given
static libraries (or twice in one). The linker takes the first definition it
finds in an archive and never says that another exists, so two copies can
drift apart unseen."""
import subprocess
import sys
from collections import defaultdict

# Strong definitions only: weak ones (inline functions, templates, vtables of
# inline classes) may be defined by every object that uses them.
STRONG = set("TDBRGS")


def definitions(library):
    out = subprocess.run(["nm", "-g", "--defined-only", "-P", "-A", library],
                         check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        where, _, rest = line.partition(": ")
        fields = rest.split()
        if len(fields) >= 2 and fields[1] in STRONG:
            yield fields[0], where


def main(libraries):
    found = defaultdict(list)
    for library in libraries:
        for symbol, where in definitions(library):
            found[symbol].append(where)
    twice = {s: w for s, w in found.items() if len(w) > 1}
    for symbol in sorted(twice):
        name = subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip()
        print(f"{name} is defined in " + ", ".join(twice[symbol]))
    print(f"{len(found)} symbols in {len(libraries)} libraries, {len(twice)} defined more than once")
    return 1 if twice else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
