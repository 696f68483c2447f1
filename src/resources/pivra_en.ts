<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QZOVffOTFNodeDict</name>
    <message>
        <source>/</source>
        <translation>File Format Root</translation>
    </message>
    <message>
        <source>/TTC/TTCHeader/Version</source>
        <translation>Version of the TTC Header, 0x00010000 for version 1.0.</translation>
    </message>
    <message>
        <source>/TTC/TTCHeader/numFonts</source>
        <translation>Number of fonts in the TTC file.</translation>
    </message>
    <message>
        <source>/TTC/TTCHeader</source>
        <translation>TrueType Collection header.</translation>
    </message>
    <message>
        <source>/TTC/OTF</source>
        <translation>OpenType font.</translation>
    </message>
    <message>
        <source>/TTC</source>
        <translation>TrueType font collection.</translation>
    </message>
    <message>
        <source>/OTF</source>
        <translation>OpenType font format.</translation>
    </message>
    <message>
        <source>TDHeader</source>
        <translation>Sfnt directory header.</translation>
    </message>
    <message>
        <source>TDHeader/version</source>
        <translation>0x00010000 for TrueType outlines, &apos;OTTO&apos; for CFF data.</translation>
    </message>
    <message>
        <source>TDHeader/numTables</source>
        <translation>Number of tables.</translation>
    </message>
    <message>
        <source>TDHeader/searchRange</source>
        <translation>(Maximum power of 2 &lt;= numTables) x 16.</translation>
    </message>
    <message>
        <source>TDHeader/entrySelector</source>
        <translation>Log2(maximum power of 2 &lt;= numTables).</translation>
    </message>
    <message>
        <source>TDHeader/rangeShift</source>
        <translation>NumTables x 16 - searchRange.</translation>
    </message>
    <message>
        <source>TDEntry</source>
        <translation>Sfnt table directory.</translation>
    </message>
    <message>
        <source>BASE</source>
        <translation>Baseline Table.</translation>
    </message>
    <message>
        <source>CFF</source>
        <translation>Compact Font Format Table.</translation>
    </message>
    <message>
        <source>DSIG</source>
        <translation>Digital Signature Table.</translation>
    </message>
    <message>
        <source>EBDT</source>
        <translation>Embedded Bitmap Data Table.</translation>
    </message>
    <message>
        <source>EBLC</source>
        <translation>Embedded Bitmap Location Table.</translation>
    </message>
    <message>
        <source>EBSC</source>
        <translation>Embedded Bitmap Scaling Table.</translation>
    </message>
    <message>
        <source>GDEF</source>
        <translation>Glyph Definition Table.</translation>
    </message>
    <message>
        <source>GPOS</source>
        <translation>Glyph Positioning Table.</translation>
    </message>
    <message>
        <source>GSUB</source>
        <translation>Glyph Substitution Table.</translation>
    </message>
    <message>
        <source>JSTF</source>
        <translation>Justification Table.</translation>
    </message>
    <message>
        <source>LTSH</source>
        <translation>Linear Threshold Table.</translation>
    </message>
    <message>
        <source>OS2</source>
        <translation>OS/2 and Windows Metrics Table.</translation>
    </message>
    <message>
        <source>PCLT</source>
        <translation>PCL 5 Table.</translation>
    </message>
    <message>
        <source>VDMX</source>
        <translation>Vertical Device Metrics Table.</translation>
    </message>
    <message>
        <source>VORG</source>
        <translation>Vertical Origin Table.</translation>
    </message>
    <message>
        <source>bdat</source>
        <translation>Apple Bitmap Data Table.</translation>
    </message>
    <message>
        <source>bloc</source>
        <translation>Apple Bitmap Location Table.</translation>
    </message>
    <message>
        <source>bsln</source>
        <translation>Apple Baseline Table.</translation>
    </message>
    <message>
        <source>cmap</source>
        <translation>Character To Glyph Index Mapping Table.</translation>
    </message>
    <message>
        <source>cvar</source>
        <translation>CVT Variations Table.</translation>
    </message>
    <message>
        <source>cvt</source>
        <translation>Control Value Table.</translation>
    </message>
    <message>
        <source>fdsc</source>
        <translation>Apple Font Descriptors Table.</translation>
    </message>
    <message>
        <source>feat</source>
        <translation>Apple Feature Name Table.</translation>
    </message>
    <message>
        <source>fpgm</source>
        <translation>Font Program.</translation>
    </message>
    <message>
        <source>fvar</source>
        <translation>Font Variations Table.</translation>
    </message>
    <message>
        <source>gasp</source>
        <translation>Grid-fitting and Scan-conversion Procedure Table.</translation>
    </message>
    <message>
        <source>glyf</source>
        <translation>Glyph Data Table.</translation>
    </message>
    <message>
        <source>gvar</source>
        <translation>Glyph Variations Table.</translation>
    </message>
    <message>
        <source>hdmx</source>
        <translation>Horizontal Device Metrics Table.</translation>
    </message>
    <message>
        <source>head</source>
        <translation>Font Header Table.</translation>
    </message>
    <message>
        <source>hhea</source>
        <translation>Horizontal Header Table.</translation>
    </message>
    <message>
        <source>hmtx</source>
        <translation>Horizontal Metrics Table.</translation>
    </message>
    <message>
        <source>just</source>
        <translation>Apple Justification Table.</translation>
    </message>
    <message>
        <source>kern</source>
        <translation>Kerning Table.</translation>
    </message>
    <message>
        <source>lcar</source>
        <translation>Apple Ligature Caret Table.</translation>
    </message>
    <message>
        <source>loca</source>
        <translation>Index to Location Table.</translation>
    </message>
    <message>
        <source>maxp</source>
        <translation>Maximum Profile Table.</translation>
    </message>
    <message>
        <source>mort</source>
        <translation>Apple Glyph Metamorphosis Table.</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Naming Table.</translation>
    </message>
    <message>
        <source>opbd</source>
        <translation>Apple Optical Bounds Table.</translation>
    </message>
    <message>
        <source>post</source>
        <translation>PostScript Table.</translation>
    </message>
    <message>
        <source>prep</source>
        <translation>Control Value Program.</translation>
    </message>
    <message>
        <source>prop</source>
        <translation>Apple Glyph Properties Table.</translation>
    </message>
    <message>
        <source>trak</source>
        <translation>Apple Tracking Table.</translation>
    </message>
    <message>
        <source>vhea</source>
        <translation>Vertical Header Table.</translation>
    </message>
    <message>
        <source>vmtx</source>
        <translation>Vertical Metrics Table.</translation>
    </message>
    <message>
        <source>COLR</source>
        <translation>Color Table.</translation>
    </message>
    <message>
        <source>CPAL</source>
        <translation>Color Palette Table.</translation>
    </message>
    <message>
        <source>BASE/Header</source>
        <translation>&apos;BASE&apos; header</translation>
    </message>
    <message>
        <source>BASE/HorizAxis</source>
        <translation>&apos;BASE&apos; horizontal axis, one entry per base script</translation>
    </message>
    <message>
        <source>BASE/VertAxis</source>
        <translation>&apos;BASE&apos; vertical axis, one entry per base script</translation>
    </message>
    <message>
        <source>BASE/Header/Version</source>
        <translation>Version of the BASE table, 0x00010000 for version 1.0.</translation>
    </message>
    <message>
        <source>BASE/HorizAxis/BaseValues</source>
        <translation>Baseline coordinates of the script, one per baseline tag.</translation>
    </message>
    <message>
        <source>BASE/HorizAxis/MinMax</source>
        <translation>Extents of the script per language system and feature.</translation>
    </message>
    <message>
        <source>CFF /Encoding</source>
        <translation>&apos;CFF &apos; encoding vector, one entry per character code</translation>
    </message>
    <message>
        <source>CFF /FontInfo</source>
        <translation>&apos;CFF &apos; Top DICT entries</translation>
    </message>
    <message>
        <source>CFF /GlyphInfo</source>
        <translation>&apos;CFF &apos; glyphs, one entry per glyph index</translation>
    </message>
    <message>
        <source>CFF /FontInfo/version</source>
        <translation>Version string of the font (SID).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Notice</source>
        <translation>Trademark notice (SID).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Copyright</source>
        <translation>Copyright notice (SID).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FontName</source>
        <translation>PostScript name of the font, from the Name INDEX.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FamilyName</source>
        <translation>Family name of the font (SID).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FullName</source>
        <translation>Full name of the font (SID).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FontBBox.left</source>
        <translation>Left edge (xMin) of the font bounding box.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FontBBox.bottom</source>
        <translation>Bottom edge (yMin) of the font bounding box.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FontBBox.right</source>
        <translation>Right edge (xMax) of the font bounding box.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FontBBox.top</source>
        <translation>Top edge (yMax) of the font bounding box.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FontMatrix</source>
        <translation>Transformation from glyph space, default 0.001 0 0 0.001 0 0.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/isFixedPitch</source>
        <translation>Non-zero for a monospaced font, default 0 (false).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/ItalicAngle</source>
        <translation>Italic angle in degrees counterclockwise from vertical, default 0.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/UnderlinePosition</source>
        <translation>Position of the underline, default -100.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/UnderlineThickness</source>
        <translation>Thickness of the underline, default 50.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Weight</source>
        <translation>Weight name of the font (SID).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/StrokeWidth</source>
        <translation>Stroke width of stroked outlines, default 0.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FSType</source>
        <translation>Embedding licensing rights, as OS/2 fsType.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/PaintType</source>
        <translation>0 for filled outlines, 2 for stroked outlines, default 0.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/UniqueID</source>
        <translation>Unique ID of the font (deprecated).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/XUID</source>
        <translation>Extended unique ID of the font (deprecated).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private</source>
        <translation>Private DICT, the hinting values of the font.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/BlueValues</source>
        <translation>Alignment zones as bottom and top pairs, the baseline zone first.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/OtherBlues</source>
        <translation>Alignment zones below the baseline, as bottom and top pairs.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/FamilyBlues</source>
        <translation>BlueValues of the regular font of the family.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/FamilyOtherBlues</source>
        <translation>OtherBlues of the regular font of the family.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/BlueScale</source>
        <translation>Point size limit of overshoot suppression, default 0.039625.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/BlueShift</source>
        <translation>Overshoot enforcement threshold in character space, default 7.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/BlueFuzz</source>
        <translation>Extension of each alignment zone on both sides, default 1.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/StdHW</source>
        <translation>Dominant width of horizontal stems.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/StdVW</source>
        <translation>Dominant width of vertical stems.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/StemSnapH</source>
        <translation>Common widths of horizontal stems, in increasing order.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/StemSnapV</source>
        <translation>Common widths of vertical stems, in increasing order.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/ForceBold</source>
        <translation>Non-zero to thicken thin stems at small sizes, default 0 (false).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/LanguageGroup</source>
        <translation>1 for Chinese, Japanese and Korean glyphs, default 0.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/ExpansionFactor</source>
        <translation>Room for counter control in CJK glyphs, default 0.06.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Private/initialRandomSeed</source>
        <translation>Seed of the charstring random operator, default 0.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/CIDFontVersion</source>
        <translation>Version of the CIDFont, default 0.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Registry</source>
        <translation>Registry of the character collection (ROS), as SID.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Ordering</source>
        <translation>Ordering of the character collection (ROS), as SID.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Supplement</source>
        <translation>Supplement number of the character collection (ROS).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/CIDFontName</source>
        <translation>PostScript name of the CIDFont.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/CIDFontRevision</source>
        <translation>Revision of the CIDFont, default 0.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/CIDCount</source>
        <translation>Number of CIDs, default 8720.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/UIDBase</source>
        <translation>First unique ID of the CIDFont&apos;s glyphs (deprecated).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray</source>
        <translation>Font DICTs of the CID-keyed font, one per FD index.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private</source>
        <translation>Private DICT of the Font DICT, its hinting values.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/BlueValues</source>
        <translation>Alignment zones as bottom and top pairs, the baseline zone first.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/OtherBlues</source>
        <translation>Alignment zones below the baseline, as bottom and top pairs.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/FamilyBlues</source>
        <translation>BlueValues of the regular font of the family.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/FamilyOtherBlues</source>
        <translation>OtherBlues of the regular font of the family.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/BlueScale</source>
        <translation>Point size limit of overshoot suppression, default 0.039625.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/BlueShift</source>
        <translation>Overshoot enforcement threshold in character space, default 7.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/BlueFuzz</source>
        <translation>Extension of each alignment zone on both sides, default 1.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/StdHW</source>
        <translation>Dominant width of horizontal stems.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/StdVW</source>
        <translation>Dominant width of vertical stems.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/StemSnapH</source>
        <translation>Common widths of horizontal stems, in increasing order.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/StemSnapV</source>
        <translation>Common widths of vertical stems, in increasing order.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/ForceBold</source>
        <translation>Non-zero to thicken thin stems at small sizes, default 0 (false).</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/LanguageGroup</source>
        <translation>1 for Chinese, Japanese and Korean glyphs, default 0.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/ExpansionFactor</source>
        <translation>Room for counter control in CJK glyphs, default 0.06.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/FDArray/Private/initialRandomSeed</source>
        <translation>Seed of the charstring random operator, default 0.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/unitsPerEm</source>
        <translation>Units per em, from the FontMatrix.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/Encoding</source>
        <translation>0 Standard, 1 Expert, else the offset of a custom encoding.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/charset</source>
        <translation>0 ISOAdobe, 1 Expert, 2 ExpertSubset, else the offset of a charset.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/cid.vOrig.x</source>
        <translation>Horizontal position of the vertical origin of the glyphs.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/cid.vOrig.y</source>
        <translation>Vertical position of the vertical origin of the glyphs.</translation>
    </message>
    <message>
        <source>CFF /FontInfo/nGlyphs</source>
        <translation>Number of glyphs, the count of the CharStrings INDEX.</translation>
    </message>
    <message>
        <source>EBDT/Header</source>
        <translation>&apos;EBDT&apos; header</translation>
    </message>
    <message>
        <source>EBDT/Data</source>
        <translation>&apos;EBDT&apos; glyph bitmap data</translation>
    </message>
    <message>
        <source>EBDT/Header/version</source>
        <translation>Version of the EBDT table, 0x00020000 for version 2.0.</translation>
    </message>
    <message>
        <source>EBLC/Header</source>
        <translation>&apos;EBLC&apos; header</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable</source>
        <translation>&apos;EBLC&apos; bitmap size tables, one per strike</translation>
    </message>
    <message>
        <source>EBLC/Header/version</source>
        <translation>Version of the EBLC table, 0x00020000 for version 2.0.</translation>
    </message>
    <message>
        <source>EBLC/Header/numSizes</source>
        <translation>Number of bitmapSizeTables.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/ascender</source>
        <translation>Ascender of horizontal lines, in pixels.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/descender</source>
        <translation>Descender of horizontal lines, in pixels.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/widthMax</source>
        <translation>Maximum glyph width of the strike, in pixels.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/caretSlopeNumerator</source>
        <translation>Rise of the caret slope.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/caretSlopeDenominator</source>
        <translation>Run of the caret slope.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/caretOffset</source>
        <translation>Caret offset for slanted glyphs, in pixels.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/minOriginSB</source>
        <translation>Minimum of horiBearingX over the strike.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/minAdvanceSB</source>
        <translation>Minimum of horiAdvance - horiBearingX - width over the strike.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/maxBeforeBL</source>
        <translation>Maximum of horiBearingY over the strike.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/minAfterBL</source>
        <translation>Minimum of horiBearingY - height over the strike.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/pad1</source>
        <translation>Padding, set to 0.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori/pad2</source>
        <translation>Padding, set to 0.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/hori</source>
        <translation>Line metrics of horizontal text in the strike.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/ascender</source>
        <translation>Ascender of vertical lines, in pixels.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/descender</source>
        <translation>Descender of vertical lines, in pixels.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/widthMax</source>
        <translation>Maximum glyph width of the strike, in pixels.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/caretSlopeNumerator</source>
        <translation>Rise of the caret slope.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/caretSlopeDenominator</source>
        <translation>Run of the caret slope.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/caretOffset</source>
        <translation>Caret offset for slanted glyphs, in pixels.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/minOriginSB</source>
        <translation>Minimum of vertBearingY over the strike.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/minAdvanceSB</source>
        <translation>Minimum of vertAdvance - vertBearingY - height over the strike.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/maxBeforeBL</source>
        <translation>Maximum of vertBearingX over the strike.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/minAfterBL</source>
        <translation>Minimum of vertBearingX - width over the strike.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/pad1</source>
        <translation>Padding, set to 0.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert/pad2</source>
        <translation>Padding, set to 0.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/vert</source>
        <translation>Line metrics of vertical text in the strike.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/strike</source>
        <translation>Glyphs of the strike, one entry per glyph with a bitmap.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/strike/metrics/height</source>
        <translation>Number of rows of the bitmap.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/strike/metrics/width</source>
        <translation>Number of columns of the bitmap.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/strike/metrics/horiBearingX</source>
        <translation>Distance from the horizontal origin to the left edge of the bitmap.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/strike/metrics/horiBearingY</source>
        <translation>Distance from the horizontal origin to the top edge of the bitmap.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/strike/metrics/horiAdvance</source>
        <translation>Horizontal advance width in pixels.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/strike/metrics/vertBearingX</source>
        <translation>Distance from the vertical origin to the left edge of the bitmap.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/strike/metrics/vertBearingY</source>
        <translation>Distance from the vertical origin to the top edge of the bitmap.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/strike/metrics/vertAdvance</source>
        <translation>Vertical advance height in pixels.</translation>
    </message>
    <message>
        <source>EBLC/bitmapSizeTable/strike/metrics</source>
        <translation>Big glyph metrics of the bitmap.</translation>
    </message>
    <message>
        <source>GDEF/AttachList</source>
        <translation>Attachment points, one entry per covered glyph.</translation>
    </message>
    <message>
        <source>GDEF/AttachList/AttachPoint</source>
        <translation>Contour point indices of the attachment points of the glyph.</translation>
    </message>
    <message>
        <source>GDEF/GlyphClassDef</source>
        <translation>Glyph classes: base, ligature, mark and component glyphs.</translation>
    </message>
    <message>
        <source>GDEF/Header</source>
        <translation>&apos;GDEF&apos; header</translation>
    </message>
    <message>
        <source>GDEF/Header/version</source>
        <translation>Version of the GDEF table, 0x00010000, 0x00010002 or 0x00010003.</translation>
    </message>
    <message>
        <source>GDEF/LigCaretList</source>
        <translation>Ligature caret positions, one entry per covered ligature glyph.</translation>
    </message>
    <message>
        <source>GDEF/LigCaretList/LigGlyph</source>
        <translation>Caret values of the ligature, one per component boundary.</translation>
    </message>
    <message>
        <source>GDEF/LigCaretList/LigGlyph/DeviceTable</source>
        <translation>Device table that adjusts the caret coordinate per ppem.</translation>
    </message>
    <message>
        <source>GDEF/MarkAttachClassDef</source>
        <translation>Mark attachment classes of the mark glyphs.</translation>
    </message>
    <message>
        <source>GDEF/MarkGlyphSetsDef</source>
        <translation>Mark glyph sets, each a coverage of mark glyphs.</translation>
    </message>
    <message>
        <source>GDEF/MarkGlyphSetsDef/MarkGlyphSet</source>
        <translation>Mark glyphs of the set.</translation>
    </message>
    <message>
        <source>GPOS/Header</source>
        <translation>&apos;GPOS&apos; header</translation>
    </message>
    <message>
        <source>GPOS/Header/Version</source>
        <translation>Version of the GPOS table, 0x00010000 or 0x00010001.</translation>
    </message>
    <message>
        <source>GPOS/Header/ScriptCount</source>
        <translation>Number of ScriptRecords in the ScriptList.</translation>
    </message>
    <message>
        <source>GPOS/Header/FeatureCount</source>
        <translation>Number of FeatureRecords in the FeatureList.</translation>
    </message>
    <message>
        <source>GPOS/Header/LookupCount</source>
        <translation>Number of lookups in the LookupList.</translation>
    </message>
    <message>
        <source>GPOS/ScriptList</source>
        <translation>script list</translation>
    </message>
    <message>
        <source>GPOS/ScriptList/DefaultLangSys</source>
        <translation>default language system of the script</translation>
    </message>
    <message>
        <source>GPOS/ScriptList/DefaultLangSys/FeatureCount</source>
        <translation>Number of feature indices of the language system.</translation>
    </message>
    <message>
        <source>GPOS/ScriptList/DefaultLangSys/FeatureIndex</source>
        <translation>feature indices of the language system</translation>
    </message>
    <message>
        <source>GPOS/ScriptList/DefaultLangSys/LookupOrder</source>
        <translation>Reserved for an offset to a reordering table, NULL.</translation>
    </message>
    <message>
        <source>GPOS/ScriptList/DefaultLangSys/ReqFeatureIndex</source>
        <translation>Index of the required feature, 0xFFFF if none.</translation>
    </message>
    <message>
        <source>GPOS/ScriptList/LangSysList</source>
        <translation>language systems of the script</translation>
    </message>
    <message>
        <source>GPOS/ScriptList/LangSysList/FeatureIndex</source>
        <translation>feature indices of the language system</translation>
    </message>
    <message>
        <source>GPOS/FeatureList</source>
        <translation>feature list</translation>
    </message>
    <message>
        <source>GPOS/FeatureList/FeatureParams</source>
        <translation>feature parameters</translation>
    </message>
    <message>
        <source>GPOS/FeatureList/FeatureParams/DesignSize</source>
        <translation>Design size of the font in decipoints (720 per inch).</translation>
    </message>
    <message>
        <source>GPOS/FeatureList/FeatureParams/SubFamilyID</source>
        <translation>Identifies the fonts of a family that differ only in size, or 0.</translation>
    </message>
    <message>
        <source>GPOS/FeatureList/FeatureParams/SubFamilyNameID</source>
        <translation>Name ID of the subfamily name for the size range.</translation>
    </message>
    <message>
        <source>GPOS/FeatureList/FeatureParams/MinSize</source>
        <translation>Smallest size of the recommended range, exclusive, in decipoints.</translation>
    </message>
    <message>
        <source>GPOS/FeatureList/FeatureParams/MaxSize</source>
        <translation>Largest size of the recommended range, inclusive, in decipoints.</translation>
    </message>
    <message>
        <source>GPOS/FeatureList/LookupIndex</source>
        <translation>lookup indices of the feature</translation>
    </message>
    <message>
        <source>GPOS/LookupList</source>
        <translation>lookup list</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable</source>
        <translation>subtable list</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning</source>
        <translation>positioning records of the subtable</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Backtrack</source>
        <translation>backtrack sequence</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/BacktrackClassDef</source>
        <translation>backtrack class definitions</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/BacktrackClassDef/ClassGIDList</source>
        <translation>glyphs of the class</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/BaseArray</source>
        <translation>base glyph records</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/BaseArray/BaseAnchor</source>
        <translation>base anchors, one per mark class</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/BaseArray/BaseAnchor/XDevTab</source>
        <translation>device table of the x coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/BaseArray/BaseAnchor/YDevTab</source>
        <translation>device table of the y coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Class1Count</source>
        <translation>Number of classes in ClassDef1, class 0 included.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Class2Count</source>
        <translation>Number of classes in ClassDef2, class 0 included.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassDef1</source>
        <translation>class definitions of the first glyphs</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassDef1/ClassGIDList</source>
        <translation>glyphs of the class</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassDef2</source>
        <translation>class definitions of the second glyphs</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassDef2/ClassGIDList</source>
        <translation>glyphs of the class</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassFormat1</source>
        <translation>Format of the ClassDef1 table, 1 or 2.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassFormat2</source>
        <translation>Format of the ClassDef2 table, 1 or 2.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassPairCount</source>
        <translation>Number of class pair records.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassPairValues</source>
        <translation>class pair adjustments</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassRules</source>
        <translation>class-based rule sets</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassRules/ChainContextRule</source>
        <translation>chaining context rule</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassRules/ChainContextRule/Backtrack</source>
        <translation>backtrack classes</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassRules/ChainContextRule/Input</source>
        <translation>input classes</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassRules/ChainContextRule/Lookahead</source>
        <translation>lookahead classes</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassRules/ChainContextRule/Lookup</source>
        <translation>positioning lookup records</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassRules/ContextRule/Input</source>
        <translation>input classes</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassRules/ContextRule/Lookup</source>
        <translation>positioning lookup records</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ClassRules/ContextRule</source>
        <translation>context rule</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Coverage</source>
        <translation>coverage</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/CoverageFormat</source>
        <translation>Format of the Coverage table, 1 or 2.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/EntryAnchor</source>
        <translation>entry anchor</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/EntryAnchor/AnchorFormat</source>
        <translation>Format of the anchor table, 1, 2 or 3.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/EntryAnchor/AnchPnt</source>
        <translation>Index of the contour point of the anchor (format 2).</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/EntryAnchor/XCoord</source>
        <translation>Horizontal value of the anchor, in design units.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/EntryAnchor/YCoord</source>
        <translation>Vertical value of the anchor, in design units.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/EntryAnchor/XDevTab</source>
        <translation>device table of the x coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/EntryAnchor/YDevTab</source>
        <translation>device table of the y coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ExitAnchor</source>
        <translation>exit anchor</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ExitAnchor/AnchorFormat</source>
        <translation>Format of the anchor table, 1, 2 or 3.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ExitAnchor/AnchPnt</source>
        <translation>Index of the contour point of the anchor (format 2).</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ExitAnchor/XCoord</source>
        <translation>Horizontal value of the anchor, in design units.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ExitAnchor/YCoord</source>
        <translation>Vertical value of the anchor, in design units.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ExitAnchor/XDevTab</source>
        <translation>device table of the x coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ExitAnchor/YDevTab</source>
        <translation>device table of the y coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/GIDPairValues</source>
        <translation>glyph pair adjustments</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/GIDPairCount</source>
        <translation>Number of glyph pair records.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/GIDValues</source>
        <translation>glyph adjustments</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/GIDValueCount</source>
        <translation>Number of ValueRecords.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Input</source>
        <translation>input sequence</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/InputClassDef</source>
        <translation>input class definitions</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/InputClassDef/ClassGIDList</source>
        <translation>glyphs of the class</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/LigatureArray</source>
        <translation>ligature attachment records</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/LigatureArray/Component</source>
        <translation>component records of the ligature</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/LigatureArray/Component/LigatureAnchor</source>
        <translation>ligature anchors, one per mark class</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Lookahead</source>
        <translation>lookahead sequence</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/LookaheadClassDef</source>
        <translation>lookahead class definitions</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/LookaheadClassDef/ClassGIDList</source>
        <translation>glyphs of the class</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Lookup</source>
        <translation>positioning lookup records</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/MarkArray</source>
        <translation>mark records</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/MarkArray/XDevTab</source>
        <translation>device table of the x coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/MarkArray/YDevTab</source>
        <translation>device table of the y coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Mark1Array</source>
        <translation>attaching mark records</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Mark1Array/XDevTab</source>
        <translation>device table of the x coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Mark1Array/YDevTab</source>
        <translation>device table of the y coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Mark2Array</source>
        <translation>base mark records</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Mark2Array/Mark2Anchor</source>
        <translation>base mark anchors, one per mark class</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Mark2Array/BaseAnchor/XDevTab</source>
        <translation>device table of the x coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/Mark2Array/BaseAnchor/YDevTab</source>
        <translation>device table of the y coordinate</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ValueFormat</source>
        <translation>Types of data in the ValueRecords of the subtable.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ValueFormat1</source>
        <translation>Types of data in ValueRecord1, for the first glyph of a pair.</translation>
    </message>
    <message>
        <source>GPOS/LookupList/SubTable/Positioning/ValueFormat2</source>
        <translation>Types of data in ValueRecord2, for the second glyph of a pair.</translation>
    </message>
    <message>
        <source>GSUB/Header</source>
        <translation>&apos;GSUB&apos; header</translation>
    </message>
    <message>
        <source>GSUB/Header/FeatureCount</source>
        <translation>Number of FeatureRecords in the FeatureList.</translation>
    </message>
    <message>
        <source>GSUB/Header/LookupCount</source>
        <translation>Number of lookups in the LookupList.</translation>
    </message>
    <message>
        <source>GSUB/Header/ScriptCount</source>
        <translation>Number of ScriptRecords in the ScriptList.</translation>
    </message>
    <message>
        <source>GSUB/Header/Version</source>
        <translation>Version of the GSUB table, 0x00010000 or 0x00010001.</translation>
    </message>
    <message>
        <source>GSUB/ScriptList</source>
        <translation>script list</translation>
    </message>
    <message>
        <source>GSUB/ScriptList/DefaultLangSys</source>
        <translation>default language system of the script</translation>
    </message>
    <message>
        <source>GSUB/ScriptList/DefaultLangSys/FeatureCount</source>
        <translation>Number of feature indices of the language system.</translation>
    </message>
    <message>
        <source>GSUB/ScriptList/DefaultLangSys/FeatureIndex</source>
        <translation>feature indices of the language system</translation>
    </message>
    <message>
        <source>GSUB/ScriptList/DefaultLangSys/LookupOrder</source>
        <translation>Reserved for an offset to a reordering table, NULL.</translation>
    </message>
    <message>
        <source>GSUB/ScriptList/DefaultLangSys/ReqFeatureIndex</source>
        <translation>Index of the required feature, 0xFFFF if none.</translation>
    </message>
    <message>
        <source>GSUB/ScriptList/LangSysList</source>
        <translation>language systems of the script</translation>
    </message>
    <message>
        <source>GSUB/ScriptList/LangSysList/FeatureIndex</source>
        <translation>feature indices of the language system</translation>
    </message>
    <message>
        <source>GSUB/FeatureList</source>
        <translation>feature list</translation>
    </message>
    <message>
        <source>GSUB/FeatureList/FeatureParams</source>
        <translation>feature parameters</translation>
    </message>
    <message>
        <source>GSUB/FeatureList/FeatureParams/Version</source>
        <translation>Version of the stylistic set parameters, 0.</translation>
    </message>
    <message>
        <source>GSUB/FeatureList/FeatureParams/UINameID</source>
        <translation>Name ID of the user interface name of the stylistic set.</translation>
    </message>
    <message>
        <source>GSUB/FeatureList/LookupIndex</source>
        <translation>lookup indices of the feature</translation>
    </message>
    <message>
        <source>GSUB/LookupList</source>
        <translation>lookup list</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable</source>
        <translation>subtable list</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution</source>
        <translation>substitution records of the subtable</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Alternate</source>
        <translation>alternate glyphs</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Backtrack</source>
        <translation>backtrack sequence</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Backtrack/Coverage</source>
        <translation>coverage of the backtrack position</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Component</source>
        <translation>components of the ligature</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/CoverageFormat</source>
        <translation>Format of the Coverage table, 1 or 2.</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/GlyphCount</source>
        <translation>Number of glyphs in the sequence.</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Input</source>
        <translation>input sequence</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Input/Coverage</source>
        <translation>coverage of the input position</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Lookahead</source>
        <translation>lookahead sequence</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Lookahead/Coverage</source>
        <translation>coverage of the lookahead position</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Lookup</source>
        <translation>substitution lookup records</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Substitute</source>
        <translation>substitute glyphs</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Coverage</source>
        <translation>coverage</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/InputClassDef</source>
        <translation>input class definitions</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/ClassRules</source>
        <translation>class-based rule sets</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/InputClassDef/ClassGIDList</source>
        <translation>glyphs of the class</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/ClassRules/ContextRule/Input</source>
        <translation>input classes</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/ClassRules/ContextRule/Lookup</source>
        <translation>substitution lookup records</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/ClassRules/ContextRule</source>
        <translation>context rule</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/Sequence</source>
        <translation>glyphs of the output sequence</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/BacktrackClassDef</source>
        <translation>backtrack class definitions</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/LookaheadClassDef</source>
        <translation>lookahead class definitions</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/ClassRules/ChainContextRule/Backtrack</source>
        <translation>backtrack classes</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/ClassRules/ChainContextRule/Input</source>
        <translation>input classes</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/ClassRules/ChainContextRule/Lookahead</source>
        <translation>lookahead classes</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/ClassRules/ChainContextRule/Lookup</source>
        <translation>substitution lookup records</translation>
    </message>
    <message>
        <source>GSUB/LookupList/SubTable/Substitution/ClassRules/ChainContextRule</source>
        <translation>chaining context rule</translation>
    </message>
    <message>
        <source>OS2/Struct</source>
        <translation>&apos;OS/2&apos; entries</translation>
    </message>
    <message>
        <source>OS2/Struct/version</source>
        <translation>Version of the OS/2 table, 0 to 5.</translation>
    </message>
    <message>
        <source>OS2/Struct/xAvgCharWidth</source>
        <translation>Average advance width of all non-zero width glyphs.</translation>
    </message>
    <message>
        <source>OS2/Struct/usWeightClass</source>
        <translation>Visual weight (degree of blackness) of the glyphs, 100 to 900.</translation>
    </message>
    <message>
        <source>OS2/Struct/usWidthClass</source>
        <translation>Relative change from the normal aspect ratio, 1 to 9.</translation>
    </message>
    <message>
        <source>OS2/Struct/fsType</source>
        <translation>Embedding licensing rights of the font.</translation>
    </message>
    <message>
        <source>OS2/Struct/ySubscriptXSize</source>
        <translation>Horizontal size of subscripts.</translation>
    </message>
    <message>
        <source>OS2/Struct/ySubscriptYSize</source>
        <translation>Vertical size of subscripts.</translation>
    </message>
    <message>
        <source>OS2/Struct/ySubscriptXOffset</source>
        <translation>Horizontal offset of subscripts.</translation>
    </message>
    <message>
        <source>OS2/Struct/ySubscriptYOffset</source>
        <translation>Vertical offset of subscripts below the baseline.</translation>
    </message>
    <message>
        <source>OS2/Struct/ySuperscriptXSize</source>
        <translation>Horizontal size of superscripts.</translation>
    </message>
    <message>
        <source>OS2/Struct/ySuperscriptYSize</source>
        <translation>Vertical size of superscripts.</translation>
    </message>
    <message>
        <source>OS2/Struct/ySuperscriptXOffset</source>
        <translation>Horizontal offset of superscripts.</translation>
    </message>
    <message>
        <source>OS2/Struct/ySuperscriptYOffset</source>
        <translation>Vertical offset of superscripts above the baseline.</translation>
    </message>
    <message>
        <source>OS2/Struct/yStrikeoutSize</source>
        <translation>Thickness of the strikeout stroke.</translation>
    </message>
    <message>
        <source>OS2/Struct/yStrikeoutPosition</source>
        <translation>Position of the top of the strikeout stroke above the baseline.</translation>
    </message>
    <message>
        <source>OS2/Struct/sFamilyClass</source>
        <translation>IBM font class (high byte) and subclass (low byte).</translation>
    </message>
    <message>
        <source>OS2/Struct/panose.bFamilyType</source>
        <translation>PANOSE family type.</translation>
    </message>
    <message>
        <source>OS2/Struct/panose.bSerifStyle</source>
        <translation>PANOSE serif style.</translation>
    </message>
    <message>
        <source>OS2/Struct/panose.bWeight</source>
        <translation>PANOSE weight.</translation>
    </message>
    <message>
        <source>OS2/Struct/panose.bProportion</source>
        <translation>PANOSE proportion.</translation>
    </message>
    <message>
        <source>OS2/Struct/panose.bContrast</source>
        <translation>PANOSE contrast.</translation>
    </message>
    <message>
        <source>OS2/Struct/panose.bStrokeVariation</source>
        <translation>PANOSE stroke variation.</translation>
    </message>
    <message>
        <source>OS2/Struct/panose.bArmStyle</source>
        <translation>PANOSE arm style.</translation>
    </message>
    <message>
        <source>OS2/Struct/panose.bLetterform</source>
        <translation>PANOSE letterform.</translation>
    </message>
    <message>
        <source>OS2/Struct/panose.bMidline</source>
        <translation>PANOSE midline.</translation>
    </message>
    <message>
        <source>OS2/Struct/panose.bXHeight</source>
        <translation>PANOSE x-height.</translation>
    </message>
    <message>
        <source>OS2/Struct/ulUnicodeRange1</source>
        <translation>Unicode ranges supported by the font, bits 0 - 31.</translation>
    </message>
    <message>
        <source>OS2/Struct/ulUnicodeRange2</source>
        <translation>Unicode ranges supported by the font, bits 32 - 63.</translation>
    </message>
    <message>
        <source>OS2/Struct/ulUnicodeRange3</source>
        <translation>Unicode ranges supported by the font, bits 64 - 95.</translation>
    </message>
    <message>
        <source>OS2/Struct/ulUnicodeRange4</source>
        <translation>Unicode ranges supported by the font, bits 96 - 127.</translation>
    </message>
    <message>
        <source>OS2/Struct/achVendID</source>
        <translation>Registered identifier of the font vendor.</translation>
    </message>
    <message>
        <source>OS2/Struct/fsSelection</source>
        <translation>Font selection flags.</translation>
    </message>
    <message>
        <source>OS2/Struct/usFirstCharIndex</source>
        <translation>Minimum Unicode index (character code) in the font.</translation>
    </message>
    <message>
        <source>OS2/Struct/usLastCharIndex</source>
        <translation>Maximum Unicode index (character code) in the font.</translation>
    </message>
    <message>
        <source>OS2/Struct/sTypoAscender</source>
        <translation>Typographic ascender.</translation>
    </message>
    <message>
        <source>OS2/Struct/sTypoDescender</source>
        <translation>Typographic descender.</translation>
    </message>
    <message>
        <source>OS2/Struct/sTypoLineGap</source>
        <translation>Typographic line gap.</translation>
    </message>
    <message>
        <source>OS2/Struct/usWinAscent</source>
        <translation>Ascender metric for Windows, the height above the baseline.</translation>
    </message>
    <message>
        <source>OS2/Struct/usWinDescent</source>
        <translation>Descender metric for Windows, the depth below the baseline.</translation>
    </message>
    <message>
        <source>OS2/Struct/ulCodePageRange1</source>
        <translation>Code pages supported by the font, bits 0 - 31.</translation>
    </message>
    <message>
        <source>OS2/Struct/ulCodePageRange2</source>
        <translation>Code pages supported by the font, bits 32 - 63.</translation>
    </message>
    <message>
        <source>OS2/Struct/sxHeight</source>
        <translation>Height of lower case x above the baseline.</translation>
    </message>
    <message>
        <source>OS2/Struct/sCapHeight</source>
        <translation>Height of upper case H above the baseline.</translation>
    </message>
    <message>
        <source>OS2/Struct/usDefaultChar</source>
        <translation>Character code of the glyph shown for missing characters.</translation>
    </message>
    <message>
        <source>OS2/Struct/usBreakChar</source>
        <translation>Character code of the break character, usually space.</translation>
    </message>
    <message>
        <source>OS2/Struct/usMaxContext</source>
        <translation>Maximum length of a target glyph context of any feature.</translation>
    </message>
    <message>
        <source>OS2/Struct/usLowerPointSize</source>
        <translation>Lower end of the optical size range, inclusive, in twips.</translation>
    </message>
    <message>
        <source>OS2/Struct/usUpperPointSize</source>
        <translation>Upper end of the optical size range, exclusive, in twips.</translation>
    </message>
    <message>
        <source>PCLT/Struct</source>
        <translation>&apos;PCLT&apos; entries</translation>
    </message>
    <message>
        <source>PCLT/Struct/Version</source>
        <translation>Version of the PCLT table, 0x00010000 for version 1.0.</translation>
    </message>
    <message>
        <source>PCLT/Struct/FontNumber</source>
        <translation>PCL font number: vendor and native font identifier.</translation>
    </message>
    <message>
        <source>PCLT/Struct/Pitch</source>
        <translation>Width of the space in FUnits.</translation>
    </message>
    <message>
        <source>PCLT/Struct/xHeight</source>
        <translation>Height of the optical line of lower case x in FUnits.</translation>
    </message>
    <message>
        <source>PCLT/Struct/Style</source>
        <translation>PCL style word: posture, appearance width and structure.</translation>
    </message>
    <message>
        <source>PCLT/Struct/TypeFamily</source>
        <translation>PCL type family: vendor code and typeface family.</translation>
    </message>
    <message>
        <source>PCLT/Struct/CapHeight</source>
        <translation>Height of the optical line of upper case H in FUnits.</translation>
    </message>
    <message>
        <source>PCLT/Struct/SymbolSet</source>
        <translation>PCL symbol set of the font.</translation>
    </message>
    <message>
        <source>PCLT/Struct/Typeface</source>
        <translation>Name of the typeface, 16 bytes.</translation>
    </message>
    <message>
        <source>PCLT/Struct/CharacterComplement1</source>
        <translation>Byte 1 of the 8-byte character complement.</translation>
    </message>
    <message>
        <source>PCLT/Struct/CharacterComplement2</source>
        <translation>Byte 2 of the 8-byte character complement.</translation>
    </message>
    <message>
        <source>PCLT/Struct/CharacterComplement3</source>
        <translation>Byte 3 of the 8-byte character complement.</translation>
    </message>
    <message>
        <source>PCLT/Struct/CharacterComplement4</source>
        <translation>Byte 4 of the 8-byte character complement.</translation>
    </message>
    <message>
        <source>PCLT/Struct/CharacterComplement5</source>
        <translation>Byte 5 of the 8-byte character complement.</translation>
    </message>
    <message>
        <source>PCLT/Struct/CharacterComplement6</source>
        <translation>Byte 6 of the 8-byte character complement.</translation>
    </message>
    <message>
        <source>PCLT/Struct/CharacterComplement7</source>
        <translation>Byte 7 of the 8-byte character complement.</translation>
    </message>
    <message>
        <source>PCLT/Struct/CharacterComplement8</source>
        <translation>Byte 8 of the 8-byte character complement.</translation>
    </message>
    <message>
        <source>PCLT/Struct/FileName</source>
        <translation>Six-character file name of the font.</translation>
    </message>
    <message>
        <source>PCLT/Struct/StrokeWeight</source>
        <translation>Stroke weight, -7 (ultra thin) to 7 (ultra black).</translation>
    </message>
    <message>
        <source>PCLT/Struct/WidthType</source>
        <translation>Width type, -5 (ultra compressed) to 5 (ultra expanded).</translation>
    </message>
    <message>
        <source>PCLT/Struct/SerifStyle</source>
        <translation>Serif style in bits 0 - 5, serif or sans serif in bits 6 - 7.</translation>
    </message>
    <message>
        <source>PCLT/Struct/Reserved</source>
        <translation>Reserved, set to 0.</translation>
    </message>
    <message>
        <source>VORG/vertOriginYMetrics</source>
        <translation>Vertical origins of the glyphs that differ from the default.</translation>
    </message>
    <message>
        <source>VORG/vertOriginYMetrics/GID</source>
        <translation>Glyph index; the entries are sorted by it.</translation>
    </message>
    <message>
        <source>VORG/vertOriginYMetrics/Y</source>
        <translation>Y coordinate of the glyph&apos;s vertical origin in font units.</translation>
    </message>
    <message>
        <source>VORG/Header</source>
        <translation>&apos;VORG&apos; header</translation>
    </message>
    <message>
        <source>VORG/Header/majorVersion</source>
        <translation>Major version of the VORG table, 1.</translation>
    </message>
    <message>
        <source>VORG/Header/minorVersion</source>
        <translation>Minor version of the VORG table, 0.</translation>
    </message>
    <message>
        <source>VORG/Header/defaultVerticalOrigin</source>
        <translation>Y coordinate of the vertical origin of the glyphs not listed.</translation>
    </message>
    <message>
        <source>VORG/Header/numVertOriginYMetrics</source>
        <translation>Number of vertOriginYMetrics records.</translation>
    </message>
    <message>
        <source>bdat/Header</source>
        <translation>&apos;bdat&apos; header</translation>
    </message>
    <message>
        <source>bdat/Data</source>
        <translation>&apos;bdat&apos; glyph bitmap data</translation>
    </message>
    <message>
        <source>bdat/Header/version</source>
        <translation>Version of the bdat table, 0x00020000 for version 2.0.</translation>
    </message>
    <message>
        <source>bloc/Header</source>
        <translation>&apos;bloc&apos; header</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable</source>
        <translation>&apos;bloc&apos; bitmap size tables, one per strike</translation>
    </message>
    <message>
        <source>bloc/Header/version</source>
        <translation>Version of the bloc table, 0x00020000 for version 2.0.</translation>
    </message>
    <message>
        <source>bloc/Header/numSizes</source>
        <translation>Number of bitmapSizeTables.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/ascender</source>
        <translation>Ascender of horizontal lines, in pixels.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/descender</source>
        <translation>Descender of horizontal lines, in pixels.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/widthMax</source>
        <translation>Maximum glyph width of the strike, in pixels.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/caretSlopeNumerator</source>
        <translation>Rise of the caret slope.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/caretSlopeDenominator</source>
        <translation>Run of the caret slope.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/caretOffset</source>
        <translation>Caret offset for slanted glyphs, in pixels.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/minOriginSB</source>
        <translation>Minimum of horiBearingX over the strike.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/minAdvanceSB</source>
        <translation>Minimum of horiAdvance - horiBearingX - width over the strike.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/maxBeforeBL</source>
        <translation>Maximum of horiBearingY over the strike.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/minAfterBL</source>
        <translation>Minimum of horiBearingY - height over the strike.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/pad1</source>
        <translation>Padding, set to 0.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori/pad2</source>
        <translation>Padding, set to 0.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/hori</source>
        <translation>Line metrics of horizontal text in the strike.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/ascender</source>
        <translation>Ascender of vertical lines, in pixels.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/descender</source>
        <translation>Descender of vertical lines, in pixels.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/widthMax</source>
        <translation>Maximum glyph width of the strike, in pixels.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/caretSlopeNumerator</source>
        <translation>Rise of the caret slope.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/caretSlopeDenominator</source>
        <translation>Run of the caret slope.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/caretOffset</source>
        <translation>Caret offset for slanted glyphs, in pixels.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/minOriginSB</source>
        <translation>Minimum of vertBearingY over the strike.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/minAdvanceSB</source>
        <translation>Minimum of vertAdvance - vertBearingY - height over the strike.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/maxBeforeBL</source>
        <translation>Maximum of vertBearingX over the strike.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/minAfterBL</source>
        <translation>Minimum of vertBearingX - width over the strike.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/pad1</source>
        <translation>Padding, set to 0.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert/pad2</source>
        <translation>Padding, set to 0.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/vert</source>
        <translation>Line metrics of vertical text in the strike.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/strike</source>
        <translation>Glyphs of the strike, one entry per glyph with a bitmap.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/strike/metrics/height</source>
        <translation>Number of rows of the bitmap.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/strike/metrics/width</source>
        <translation>Number of columns of the bitmap.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/strike/metrics/horiBearingX</source>
        <translation>Distance from the horizontal origin to the left edge of the bitmap.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/strike/metrics/horiBearingY</source>
        <translation>Distance from the horizontal origin to the top edge of the bitmap.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/strike/metrics/horiAdvance</source>
        <translation>Horizontal advance width in pixels.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/strike/metrics/vertBearingX</source>
        <translation>Distance from the vertical origin to the left edge of the bitmap.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/strike/metrics/vertBearingY</source>
        <translation>Distance from the vertical origin to the top edge of the bitmap.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/strike/metrics/vertAdvance</source>
        <translation>Vertical advance height in pixels.</translation>
    </message>
    <message>
        <source>bloc/bitmapSizeTable/strike/metrics</source>
        <translation>Big glyph metrics of the bitmap.</translation>
    </message>
    <message>
        <source>cmap/Header</source>
        <translation>&apos;cmap&apos; header</translation>
    </message>
    <message>
        <source>cmap/List</source>
        <translation>&apos;cmap&apos; encoding subtables, one per platform and encoding</translation>
    </message>
    <message>
        <source>cmap/Header/version</source>
        <translation>Version of the cmap table, 0.</translation>
    </message>
    <message>
        <source>cmap/Header/NumTables</source>
        <translation>Number of encoding tables.</translation>
    </message>
    <message>
        <source>cmap/List/GlyphMapping</source>
        <translation>Character code to glyph index mappings of the subtable.</translation>
    </message>
    <message>
        <source>cvt /List</source>
        <translation>&apos;cvt &apos; control values, one FWORD each</translation>
    </message>
    <message>
        <source>fpgm/Instructions</source>
        <translation>Instructions of the font program, run once before any other.</translation>
    </message>
    <message>
        <source>gasp/Header</source>
        <translation>&apos;gasp&apos; header</translation>
    </message>
    <message>
        <source>gasp/List</source>
        <translation>&apos;gasp&apos; ranges, sorted by ppem</translation>
    </message>
    <message>
        <source>gasp/Header/version</source>
        <translation>Version of the gasp table, 0 or 1.</translation>
    </message>
    <message>
        <source>gasp/Header/numRanges</source>
        <translation>Number of ranges.</translation>
    </message>
    <message>
        <source>gasp/List/rangeMaxPPEM</source>
        <translation>Upper limit of the range in ppem, 0xFFFF for the last range.</translation>
    </message>
    <message>
        <source>gasp/List/rangeGaspBehaviour</source>
        <translation>Flags for grid-fitting and grayscale rendering in the range.</translation>
    </message>
    <message>
        <source>glyf/List</source>
        <translation>&apos;glyf&apos; glyphs, one entry per glyph index</translation>
    </message>
    <message>
        <source>glyf/List/numberOfContours</source>
        <translation>Number of contours, -1 for a composite glyph.</translation>
    </message>
    <message>
        <source>glyf/List/xMin</source>
        <translation>Minimum x of the bounding box of the glyph.</translation>
    </message>
    <message>
        <source>glyf/List/yMin</source>
        <translation>Minimum y of the bounding box of the glyph.</translation>
    </message>
    <message>
        <source>glyf/List/xMax</source>
        <translation>Maximum x of the bounding box of the glyph.</translation>
    </message>
    <message>
        <source>glyf/List/yMax</source>
        <translation>Maximum y of the bounding box of the glyph.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData</source>
        <translation>Outline data of the glyph.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/flags</source>
        <translation>Flags of the component.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/glyphindex</source>
        <translation>Glyph index of the component.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/argument1</source>
        <translation>X offset or point number of the component, by the flags.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/argument2</source>
        <translation>Y offset or point number of the component, by the flags.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/xscale</source>
        <translation>Horizontal scale of the component (F2DOT14).</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/scale01</source>
        <translation>Transformation term scale01 of the component (F2DOT14).</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/scale10</source>
        <translation>Transformation term scale10 of the component (F2DOT14).</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/yscale</source>
        <translation>Vertical scale of the component (F2DOT14).</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/numberOfContours</source>
        <translation>Number of contours of the glyph.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/numberOfPoints</source>
        <translation>Number of points of the glyph.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/numberOfInstructions</source>
        <translation>Length of the instructions of the glyph in bytes.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/Contours</source>
        <translation>End point indices of the contours, one per contour.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/Points</source>
        <translation>Points of the outline: flags and coordinates.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/Instructions</source>
        <translation>TrueType instructions of the glyph.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/numberOfParts</source>
        <translation>Number of components of the composite glyph.</translation>
    </message>
    <message>
        <source>glyf/List/glyphData/Components</source>
        <translation>Components of the composite glyph.</translation>
    </message>
    <message>
        <source>head/Struct</source>
        <translation>&apos;head&apos; entries</translation>
    </message>
    <message>
        <source>head/Struct/version</source>
        <translation>Version of the head table, 0x00010000 for version 1.0.</translation>
    </message>
    <message>
        <source>head/Struct/fontRevision</source>
        <translation>Revision of the font, set by the font manufacturer.</translation>
    </message>
    <message>
        <source>head/Struct/checkSumAdjustment</source>
        <translation>0xB1B0AFBA minus the checksum of the whole font.</translation>
    </message>
    <message>
        <source>head/Struct/magicNumber</source>
        <translation>Set to 0x5F0F3CF5.</translation>
    </message>
    <message>
        <source>head/Struct/flags</source>
        <translation>Font flags: baseline at y=0, left sidebearing at x=0 and more.</translation>
    </message>
    <message>
        <source>head/Struct/unitsPerEm</source>
        <translation>A power of 2 for TrueType outlines, 16 - 16384.</translation>
    </message>
    <message>
        <source>head/Struct/created</source>
        <translation>Creation date, seconds since 12:00 midnight, January 1, 1904.</translation>
    </message>
    <message>
        <source>head/Struct/modified</source>
        <translation>Modification date, seconds since 12:00 midnight, January 1, 1904.</translation>
    </message>
    <message>
        <source>head/Struct/xMin</source>
        <translation>Minimum x of all glyph bounding boxes.</translation>
    </message>
    <message>
        <source>head/Struct/yMin</source>
        <translation>Minimum y of all glyph bounding boxes.</translation>
    </message>
    <message>
        <source>head/Struct/xMax</source>
        <translation>Maximum x of all glyph bounding boxes.</translation>
    </message>
    <message>
        <source>head/Struct/yMax</source>
        <translation>Maximum y of all glyph bounding boxes.</translation>
    </message>
    <message>
        <source>head/Struct/macStyle</source>
        <translation>Style bits: bold, italic, underline, outline, shadow, condensed, extended.</translation>
    </message>
    <message>
        <source>head/Struct/lowestRecPPEM</source>
        <translation>Smallest readable size in pixels.</translation>
    </message>
    <message>
        <source>head/Struct/fontDirectionHint</source>
        <translation>Deprecated, set to 2: fully mixed directional glyphs.</translation>
    </message>
    <message>
        <source>head/Struct/indexToLocFormat</source>
        <translation>0 for short offsets (Offset16) in &apos;loca&apos;, 1 for long (Offset32).</translation>
    </message>
    <message>
        <source>head/Struct/glyphDataFormat</source>
        <translation>0 for the current format.</translation>
    </message>
    <message>
        <source>hhea/Struct</source>
        <translation>&apos;hhea&apos; entries</translation>
    </message>
    <message>
        <source>hhea/Struct/version</source>
        <translation>Version of the hhea table, 0x00010000 for version 1.0.</translation>
    </message>
    <message>
        <source>hhea/Struct/ascender</source>
        <translation>Typographic ascent: distance from the baseline to the highest ascender.</translation>
    </message>
    <message>
        <source>hhea/Struct/descender</source>
        <translation>Typographic descent: distance from the baseline to the lowest descender.</translation>
    </message>
    <message>
        <source>hhea/Struct/lineGap</source>
        <translation>Typographic line gap.</translation>
    </message>
    <message>
        <source>hhea/Struct/advanceWidthMax</source>
        <translation>Maximum advance width in &apos;hmtx&apos;.</translation>
    </message>
    <message>
        <source>hhea/Struct/minLeftSideBearing</source>
        <translation>Minimum left sidebearing in &apos;hmtx&apos;.</translation>
    </message>
    <message>
        <source>hhea/Struct/minRightSideBearing</source>
        <translation>Minimum right sidebearing: min(aw - lsb - (xMax - xMin)).</translation>
    </message>
    <message>
        <source>hhea/Struct/xMaxExtent</source>
        <translation>Max(lsb + (xMax - xMin)).</translation>
    </message>
    <message>
        <source>hhea/Struct/caretSlopeRise</source>
        <translation>Rise of the caret slope, 1 for a vertical caret.</translation>
    </message>
    <message>
        <source>hhea/Struct/caretSlopeRun</source>
        <translation>Run of the caret slope, 0 for a vertical caret.</translation>
    </message>
    <message>
        <source>hhea/Struct/maxInterCharExpansion</source>
        <translation>Caret offset (caretOffset) for slanted glyphs, 0 for upright ones.</translation>
    </message>
    <message>
        <source>hhea/Struct/maxInterCharCompression</source>
        <translation>Reserved, set to 0.</translation>
    </message>
    <message>
        <source>hhea/Struct/spaceCharMax</source>
        <translation>Reserved, set to 0.</translation>
    </message>
    <message>
        <source>hhea/Struct/spaceCharMin</source>
        <translation>Reserved, set to 0.</translation>
    </message>
    <message>
        <source>hhea/Struct/slopRatio</source>
        <translation>Reserved, set to 0.</translation>
    </message>
    <message>
        <source>hhea/Struct/metricDataFormat</source>
        <translation>0 for the current format.</translation>
    </message>
    <message>
        <source>hhea/Struct/numberLongMetrics</source>
        <translation>Number of hMetric entries in &apos;hmtx&apos;.</translation>
    </message>
    <message>
        <source>hmtx/List</source>
        <translation>&apos;hmtx&apos; metrics, one entry per glyph index</translation>
    </message>
    <message>
        <source>hmtx/List/advanceWidth</source>
        <translation>Advance width of the glyph in font units.</translation>
    </message>
    <message>
        <source>hmtx/List/leftSideBearing</source>
        <translation>Left side bearing of the glyph in font units.</translation>
    </message>
    <message>
        <source>kern/Header</source>
        <translation>&apos;kern&apos; header</translation>
    </message>
    <message>
        <source>kern/List</source>
        <translation>&apos;kern&apos; subtables</translation>
    </message>
    <message>
        <source>kern/Header/version</source>
        <translation>Version of the kern table, 0.</translation>
    </message>
    <message>
        <source>kern/Header/nTables</source>
        <translation>Number of subtables.</translation>
    </message>
    <message>
        <source>kern/List/KerningPairs</source>
        <translation>Kerning pairs of the subtable, sorted by left and right glyph.</translation>
    </message>
    <message>
        <source>loca/List</source>
        <translation>&apos;loca&apos; offsets, one entry per glyph index</translation>
    </message>
    <message>
        <source>loca/List/Offset</source>
        <translation>Offset of the data of the glyph from the start of &apos;glyf&apos;.</translation>
    </message>
    <message>
        <source>loca/List/Length</source>
        <translation>Length of the data of the glyph in &apos;glyf&apos;.</translation>
    </message>
    <message>
        <source>maxp/Struct</source>
        <translation>&apos;maxp&apos; entries</translation>
    </message>
    <message>
        <source>maxp/Struct/version</source>
        <translation>0x00005000 for CFF outlines, 0x00010000 for TrueType outlines.</translation>
    </message>
    <message>
        <source>maxp/Struct/numGlyphs</source>
        <translation>Number of glyphs in the font.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxPoints</source>
        <translation>Maximum points in a non-composite glyph.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxContours</source>
        <translation>Maximum contours in a non-composite glyph.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxCompositePoints</source>
        <translation>Maximum points in a composite glyph.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxCompositeContours</source>
        <translation>Maximum contours in a composite glyph.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxZones</source>
        <translation>1 if instructions do not use the twilight zone (Z0), else 2.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxTwilightPoints</source>
        <translation>Maximum points used in the twilight zone (Z0).</translation>
    </message>
    <message>
        <source>maxp/Struct/maxStorage</source>
        <translation>Number of Storage Area locations.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxFunctionDefs</source>
        <translation>Number of FDEFs, the highest function number plus 1.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxInstructionDefs</source>
        <translation>Number of IDEFs.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxStackElements</source>
        <translation>Maximum stack depth of all programs of the font.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxSizeOfInstructions</source>
        <translation>Maximum byte count of the instructions of a glyph.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxComponentElements</source>
        <translation>Maximum number of components at the top level of a composite.</translation>
    </message>
    <message>
        <source>maxp/Struct/maxComponentDepth</source>
        <translation>Maximum levels of recursion, 1 for simple components.</translation>
    </message>
    <message>
        <source>name/Header</source>
        <translation>&apos;name&apos; header</translation>
    </message>
    <message>
        <source>name/List</source>
        <translation>&apos;name&apos; records</translation>
    </message>
    <message>
        <source>name/Header/format</source>
        <translation>Format selector of the name table, 0 or 1.</translation>
    </message>
    <message>
        <source>name/Header/numberOfRecords</source>
        <translation>Number of name records.</translation>
    </message>
    <message>
        <source>name/List/platformID</source>
        <translation>Platform ID.</translation>
    </message>
    <message>
        <source>name/List/encodingID</source>
        <translation>Platform-specific encoding ID.</translation>
    </message>
    <message>
        <source>name/List/languageID</source>
        <translation>Language ID.</translation>
    </message>
    <message>
        <source>name/List/nameID</source>
        <translation>Name ID.</translation>
    </message>
    <message>
        <source>name/List/nameString</source>
        <translation>The name string.</translation>
    </message>
    <message>
        <source>post/Header</source>
        <translation>&apos;post&apos; header</translation>
    </message>
    <message>
        <source>post/List</source>
        <translation>&apos;post&apos; glyph names, one entry per glyph index</translation>
    </message>
    <message>
        <source>post/Header/formatType</source>
        <translation>0x00010000, 0x00020000, 0x00025000 or 0x00030000.</translation>
    </message>
    <message>
        <source>post/Header/italicAngle</source>
        <translation>Italic angle in degrees counterclockwise from the vertical.</translation>
    </message>
    <message>
        <source>post/Header/underlinePosition</source>
        <translation>Suggested y coordinate of the top of the underline.</translation>
    </message>
    <message>
        <source>post/Header/underlineThickness</source>
        <translation>Suggested thickness of the underline.</translation>
    </message>
    <message>
        <source>post/Header/isFixedPitch</source>
        <translation>0 if the font is proportionally spaced, non-zero if monospaced.</translation>
    </message>
    <message>
        <source>post/Header/minMemType42</source>
        <translation>Minimum memory usage when the font is downloaded as Type 42.</translation>
    </message>
    <message>
        <source>post/Header/maxMemType42</source>
        <translation>Maximum memory usage when the font is downloaded as Type 42.</translation>
    </message>
    <message>
        <source>post/Header/minMemType1</source>
        <translation>Minimum memory usage when the font is downloaded as Type 1.</translation>
    </message>
    <message>
        <source>post/Header/maxMemType1</source>
        <translation>Maximum memory usage when the font is downloaded as Type 1.</translation>
    </message>
    <message>
        <source>post/List/glyphNameIndex</source>
        <translation>Name index: below 258 a standard Macintosh name, 258 + k custom name k.</translation>
    </message>
    <message>
        <source>post/List/names</source>
        <translation>PostScript name of the glyph.</translation>
    </message>
    <message>
        <source>prep/Instructions</source>
        <translation>Instructions of the control value program, run at every size.</translation>
    </message>
    <message>
        <source>vhea/Struct</source>
        <translation>&apos;vhea&apos; entries</translation>
    </message>
    <message>
        <source>vhea/Struct/version</source>
        <translation>Version of the vhea table, 0x00010000 or 0x00011000.</translation>
    </message>
    <message>
        <source>vhea/Struct/ascender</source>
        <translation>Distance from the vertical center line to the previous line&apos;s descent.</translation>
    </message>
    <message>
        <source>vhea/Struct/descender</source>
        <translation>Distance from the vertical center line to the next line&apos;s ascent.</translation>
    </message>
    <message>
        <source>vhea/Struct/lineGap</source>
        <translation>Gap between vertical lines.</translation>
    </message>
    <message>
        <source>vhea/Struct/advanceHeightMax</source>
        <translation>Maximum advance height in &apos;vmtx&apos;.</translation>
    </message>
    <message>
        <source>vhea/Struct/minTopSideBearing</source>
        <translation>Minimum top sidebearing in &apos;vmtx&apos;.</translation>
    </message>
    <message>
        <source>vhea/Struct/minBottomSideBearing</source>
        <translation>Minimum bottom sidebearing in &apos;vmtx&apos;.</translation>
    </message>
    <message>
        <source>vhea/Struct/yMaxExtent</source>
        <translation>Max(tsb + (yMax - yMin)).</translation>
    </message>
    <message>
        <source>vhea/Struct/caretSlopeRise</source>
        <translation>Rise of the caret slope, 0 for a horizontal caret.</translation>
    </message>
    <message>
        <source>vhea/Struct/caretSlopeRun</source>
        <translation>Run of the caret slope, 1 for a horizontal caret.</translation>
    </message>
    <message>
        <source>vhea/Struct/caretOffset</source>
        <translation>Caret offset for slanted glyphs, 0 for upright ones.</translation>
    </message>
    <message>
        <source>vhea/Struct/reserved0</source>
        <translation>Reserved, set to 0.</translation>
    </message>
    <message>
        <source>vhea/Struct/reserved1</source>
        <translation>Reserved, set to 0.</translation>
    </message>
    <message>
        <source>vhea/Struct/reserved2</source>
        <translation>Reserved, set to 0.</translation>
    </message>
    <message>
        <source>vhea/Struct/reserved3</source>
        <translation>Reserved, set to 0.</translation>
    </message>
    <message>
        <source>vhea/Struct/metricDataFormat</source>
        <translation>0 for the current format.</translation>
    </message>
    <message>
        <source>vhea/Struct/numberOfLongVerMetrics</source>
        <translation>Number of advance heights in &apos;vmtx&apos;.</translation>
    </message>
    <message>
        <source>vmtx/List</source>
        <translation>&apos;vmtx&apos; metrics, one entry per glyph index</translation>
    </message>
    <message>
        <source>vmtx/List/advanceHeight</source>
        <translation>Advance height of the glyph in font units.</translation>
    </message>
    <message>
        <source>vmtx/List/topSideBearing</source>
        <translation>Top side bearing of the glyph in font units.</translation>
    </message>
    <message>
        <source>COLR/BaseGlyphRecords</source>
        <translation>&apos;COLR&apos; base glyphs, each with its color layers</translation>
    </message>
    <message>
        <source>COLR/BaseGlyphRecords/layers</source>
        <translation>Layers of the base glyph: a glyph and a palette index each.</translation>
    </message>
    <message>
        <source>COLR/Header</source>
        <translation>&apos;COLR&apos; header</translation>
    </message>
    <message>
        <source>COLR/Header/Version</source>
        <translation>Version of the COLR table, 0.</translation>
    </message>
    <message>
        <source>CPAL/Struct</source>
        <translation>&apos;CPAL&apos; entries</translation>
    </message>
    <message>
        <source>CPAL/Struct/palettes</source>
        <translation>Color palettes of the font, each an array of color records.</translation>
    </message>
    <message>
        <source>CPAL/Struct/palettes/colorRecords</source>
        <translation>Colors of the palette, each with red, green, blue and alpha.</translation>
    </message>
    <message>
        <source>CPAL/Struct/version</source>
        <translation>Version of the CPAL table, 0 or 1.</translation>
    </message>
    <message>
        <source>hang</source>
        <translation>hanging baseline</translation>
    </message>
    <message>
        <source>icfb</source>
        <translation>ideographic character face bottom edge</translation>
    </message>
    <message>
        <source>icft</source>
        <translation>ideographic character face top edge</translation>
    </message>
    <message>
        <source>ideo</source>
        <translation>ideographic em-box bottom edge</translation>
    </message>
    <message>
        <source>idtp</source>
        <translation>ideographic em-box top edge</translation>
    </message>
    <message>
        <source>math</source>
        <translation>mathematical character center line</translation>
    </message>
    <message>
        <source>romn</source>
        <translation>simple alphabetic script baseline</translation>
    </message>
    <message>
        <source>Glyph Composition / Decomposition</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
