// ACAD_TABLE before 2010: the insert part and the grid, then every cell in row order (a text or a
// block, its property overrides, from 2007 on its value). The table-wide overrides that follow
// the cells are not read.
#include <string>

#include "kit/dwg/EntityDecoders.h"

namespace dwg {
namespace {

class TableCellsReader {
public:
    TableCellsReader(BitReader& data, BitReader& handles, Version v, uint64_t self)
        : r(data), h(handles), v_(v), self_(self) {}

    size_t count(int64_t n, const BitReader& from, size_t minBitsEach) const {
        if (n < 0 || static_cast<uint64_t>(n) > from.bitsLeft() / minBitsEach)
            throw DwgError("table count " + std::to_string(n) + " exceeds the object data");
        return static_cast<size_t>(n);
    }

    // One cell; its text (empty for a block cell or a text cell holding a field).
    DwgText cell(TableCellData& c) {
        c.type = r.BS();
        r.RC();   // edges with overrides
        r.B();    // merged
        r.B();    // autofit
        r.BL();   // merged columns
        r.BL();   // merged rows
        r.BD();   // rotation
        DwgText text;
        if (c.type == 1) {
            c.content = h.H();   // a field; before 2007 the text is stored only without one
            if (v_ < Version::R2007 && c.content.absolute(self_) == 0) text = r.TV();
        } else if (c.type == 2) {
            c.content = h.H();
            c.blockScale = r.BD();
            if (r.B()) {
                size_t n = count(r.BS(), r, 4);
                for (size_t i = 0; i < n; ++i) {
                    h.H();    // attribute definition
                    r.BS();   // its index
                    r.TV();   // its value
                }
            }
        } else {
            throw DwgError("table cell of unknown type " + std::to_string(c.type));
        }
        if (r.B()) overrides();
        if (v_ >= Version::R2007) {
            r.BL();
            DwgText shown = value();
            if (c.type == 1 && text.raw.empty() && text.wide.empty()) text = shown;
        }
        return text;
    }

private:
    void overrides() {
        uint32_t f = static_cast<uint32_t>(r.BL());
        r.RC();   // virtual edges
        if (f & 0x01) r.RS();    // alignment
        if (f & 0x02) r.B();     // no background fill
        if (f & 0x04) r.CMC();   // background colour
        if (f & 0x08) r.CMC();   // content colour
        if (f & 0x10) h.H();     // text style
        if (f & 0x20) r.BD();    // text height
        // Top, right, bottom, left edge: colour, lineweight, visibility.
        for (uint32_t edge = 0; edge < 4; ++edge) {
            if (f & (0x40u << edge)) r.CMC();
            if (f & (0x400u << edge)) r.BS();
            if (f & (0x4000u << edge)) r.BS();
        }
    }

    // The cell's value; its text form when it holds one.
    DwgText value() {
        uint32_t flags = static_cast<uint32_t>(r.BL());
        uint32_t type = static_cast<uint32_t>(r.BL());
        DwgText text;
        if (!(flags & 1)) {
            switch (type) {
                case 0: case 1: r.BL(); break;
                case 2: r.BD(); break;
                case 4: text = sizedText(); break;
                case 8: case 16: case 32: case 128: case 512: {
                    size_t n = count(r.BL(), r, 8);
                    for (size_t i = 0; i < n; ++i) r.RC();
                    break;
                }
                case 64: h.H(); break;
                default: throw DwgError("table value of unknown type " + std::to_string(type));
            }
        }
        r.BL();   // unit
        r.TV();   // format
        DwgText shown = r.TV();
        if (text.raw.empty() && text.wide.empty()) text = shown;
        return text;
    }

    // A byte count, then UTF-16 characters (a terminating zero included) in the data stream.
    DwgText sizedText() {
        size_t n = count(r.BL(), r, 8);
        DwgText t;
        t.unicode = true;
        for (size_t i = 0; i + 1 < n; i += 2) {
            uint8_t lo = r.RC(), hi = r.RC();
            t.wide.push_back(static_cast<char16_t>(lo | (hi << 8)));
        }
        if (n % 2) r.RC();
        while (!t.wide.empty() && t.wide.back() == 0) t.wide.pop_back();
        return t;
    }

    BitReader& r;
    BitReader& h;
    Version v_;
    uint64_t self_;
};

}  // namespace

TableData decodeTable(const ObjectRecord& o, Version v, uint16_t codePage) {
    if (v >= Version::R2010) throw DwgError("tables of this release are not decoded");
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    BitReader& h = s.handles;
    TableCellsReader cells(r, h, v, o.handle);
    TableData d;
    d.insert.position = r.threeBD();
    d.insert.scale = readInsertScale(r, v);
    d.insert.rotation = r.BD();
    d.insert.extrusion = r.threeBD();
    d.insert.hasAttribs = r.B();
    size_t owned = 0;
    if (v >= Version::R2004 && d.insert.hasAttribs) owned = cells.count(r.BL(), h, 8);   // as in INSERT
    r.BS();
    d.direction = r.threeBD();
    size_t columns = cells.count(r.BL(), r, 2);
    size_t rows = cells.count(r.BL(), r, 2);
    for (size_t i = 0; i < columns; ++i) d.columnWidths.push_back(r.BD());
    for (size_t i = 0; i < rows; ++i) d.rowHeights.push_back(r.BD());

    d.insert.block = h.H();
    if (d.insert.hasAttribs) {
        size_t attribs = v <= Version::R2000 ? 2 : owned;
        for (size_t i = 0; i < attribs; ++i) h.H();
        d.insert.seqend = h.H();
    }
    d.tableStyle = h.H();

    // A cell takes some 20 bits at least.
    const size_t most = r.bitsLeft() / 20;
    if (columns != 0 && rows > most / columns) throw DwgError("table cells exceed the object data");
    const size_t n = rows * columns;
    d.cells.resize(n);
    d.cellTexts.reserve(n);
    for (size_t i = 0; i < n; ++i) d.cellTexts.push_back(cells.cell(d.cells[i]));
    d.hasCells = true;
    return d;
}

}  // namespace dwg
