// offset_dump: line and arc contours read from standard input, each offset by the distances
// given, the results written to standard output, for bench/offset_containment.py.
// Input, one contour a block: "C d1 d2 ...", then one "type x y radius" line an element (the
// last repeating the first point), then "E". Output for each contour and distance:
// "R d", one "K n" line a result contour with its n elements as "type x y radius", then "E".
#include "tgfboxes.h"
#include "tgfgeometry.h"
#include "tgfoffset.h"
#include "tgfrecords.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void writeTree(const TGF_Contour *c)
{
    for (; c; c = c->next) {
        int n = 0;
        for (const TGF_Element *e = static_cast<const TGF_Element *>(c->data); e; e = e->next)
            ++n;
        std::printf("K %d\n", n);
        for (const TGF_Element *e = static_cast<const TGF_Element *>(c->data); e; e = e->next)
            std::printf("%d %.9g %.9g %.9g\n", int(e->type), double(e->x), double(e->y), double(e->radius));
        writeTree(c->children);
    }
}

} // namespace

int main()
{
    TGF_Register_Drawing_Services();
    std::string line;
    std::vector<float> distances;
    TGF_Contour *c = nullptr;
    TGF_Element *first = nullptr;
    int32_t n = 0;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string head;
        if (!(in >> head))
            continue;
        if (head == "C") {
            distances.clear();
            for (float d; in >> d;)
                distances.push_back(d);
            first = nullptr;
            n = 0;
        } else if (head == "E") {
            TGF_Create_Contour(c, TGF_KIND_LC, nullptr);
            c->data = first;
            c->N = n;
            c->closed = 1;
            TGF_Contour_Bounds(c);
            for (float d : distances) {
                TGF_Contour *out = nullptr;
                TGF_Offset_Tree(c, out, d, nullptr);
                std::printf("R %.9g\n", double(d));
                writeTree(out);
                std::printf("E\n");
                TGF_Delete_Contour_Tree(out, nullptr);
            }
            TGF_Delete_Contour_Tree(c, nullptr);
            c = nullptr;
        } else {
            std::istringstream el(line);
            int type = 0;
            float x = 0, y = 0, r = 0;
            el >> type >> x >> y >> r;
            TGF_Add_Element(first, type, x, y, r, nullptr);
            ++n;
        }
    }
    return 0;
}
