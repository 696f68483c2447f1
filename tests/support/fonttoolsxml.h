#pragma once
// fontTools' reading of one table, as its XML, for tests that compare a
// re-encoded table with the original through an outside reader.
#include <cstdio>
#include <string>

// The XML of table `tag` of font `index` in the file at `path`, or "" when
// fontTools cannot read it. Glyph names come from the font itself, so two
// files that differ only in the table give equal texts for equal readings.
inline std::string fontToolsTableXml(const std::string &path, const char *tag, int index = 0)
{
    const std::string cmd = "/usr/bin/python3 -c \"import sys, io\n"
                            "from fontTools.ttLib import TTFont\n"
                            "from fontTools.misc.xmlWriter import XMLWriter\n"
                            "f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))\n"
                            "b = io.BytesIO()\n"
                            "f[sys.argv[3]].toXML(XMLWriter(b), f)\n"
                            "sys.stdout.write(b.getvalue().decode('utf-8'))\" '"
                            + path + "' " + std::to_string(index) + " '" + tag + "' 2>/dev/null";
    std::string out;
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    if (pclose(pipe) != 0)
        out.clear();
    return out;
}
