// ACAD_TABLE from 2010 on: the insert part, then the table content (columns, rows, cells with
// their contents, cell styles, merged ranges) stored inside the entity.
#include <string>

#include "kit/dwg/EntityDecoders.h"

namespace dwg {
namespace {

// Walks the table content in stored order and keeps the column widths, row heights, cell texts and
// table style; the rest is read only to be passed over. Fields have no fixed place in the bit
// stream, so leaving out or swapping one read shifts everything behind it. Handles come from a
// second stream, h, which has to stay in step as well.
class TableContentReader {
public:
    TableContentReader(BitReader& data, BitReader& handles, Version v) : r(data), h(handles), v_(v) {}

    void run(TableData& d) {
        r.TV();   // name
        r.TV();   // description
        size_t columns = count(r.BL(), 8);
        for (size_t c = 0; c < columns; ++c) {
            r.TV();
            r.BL();
            customData();
            cellStyle();
            r.BL();
            d.columnWidths.push_back(r.BD());
        }
        size_t rows = count(r.BL(), 8);
        for (size_t row = 0; row < rows; ++row) {
            // Each row states its own cell count; the texts of all rows are appended to one list.
            size_t cells = count(r.BL(), 8);
            for (size_t c = 0; c < cells; ++c) d.cellTexts.push_back(cell());
            r.BL();
            customData();
            cellStyle();
            r.BL();
            d.rowHeights.push_back(r.BD());
        }
        size_t fields = count(r.BL(), 1);
        for (size_t i = 0; i < fields; ++i) h.H();
        cellStyle();   // the table's own overrides
        size_t merged = count(r.BL(), 8);
        for (size_t i = 0; i < merged; ++i)
            for (int k = 0; k < 4; ++k) r.BL();
        d.tableStyle = h.H();
        d.hasCells = true;
    }

private:
    // Stops a corrupt count before it drives a loop: with 800 bits left and 8 per item, 100 passes
    // and 101 throws. A negative n is refused first, because the cast would make it huge.
    // minBitsEach must not exceed the smallest possible item, or valid tables would fail.
    size_t count(int64_t n, size_t minBitsEach) const {
        if (n < 0 || static_cast<uint64_t>(n) > r.bitsLeft() / minBitsEach)
            throw DwgError("table count " + std::to_string(n) + " exceeds the object data");
        return static_cast<size_t>(n);
    }

    // A value; its text form when it holds one.
    DwgText value() {
        uint32_t flags = 0;
        if (v_ >= Version::R2007) flags = static_cast<uint32_t>(r.BL());
        uint32_t type = static_cast<uint32_t>(r.BL());
        DwgText text;
        // Bit 0 of the flags marks a value without stored content; the fields after the switch
        // still follow and must be read.
        if (!(flags & 1)) {
            switch (type) {
                case 0: case 1: r.BL(); break;
                case 2: r.BD(); break;
                case 4:
                    if (v_ >= Version::R2007) text = sizedText();
                    else text = r.TV();
                    break;
                case 8: case 16: case 32: case 128: case 512: {
                    size_t n = count(r.BL(), 8);
                    skipBytes(n);
                    break;
                }
                case 64: h.H(); break;
                // The length of an unknown type is unknown too, so the place of the next field is
                // lost and reading cannot go on.
                default: throw DwgError("table value of unknown type " + std::to_string(type));
            }
        }
        if (v_ >= Version::R2007) {
            r.BL();
            r.TV();   // format
            DwgText shown = r.TV();
            // The formatted text stands in when the value itself has no text, as with a number.
            if (text.raw.empty() && text.wide.empty()) text = shown;
        }
        return text;
    }

    // 2007 on: a byte count, then UTF-16 characters (a terminating zero included).
    DwgText sizedText() {
        size_t n = count(r.BL(), 8);
        DwgText t;
        t.unicode = true;
        // Low byte first. With n = 5 the loop takes two pairs, and the odd byte is read after it,
        // so the stream moves on by exactly 5 bytes.
        for (size_t i = 0; i + 1 < n; i += 2) {
            uint8_t lo = r.RC(), hi = r.RC();
            t.wide.push_back(static_cast<char16_t>(lo | (hi << 8)));
        }
        if (n % 2) r.RC();
        while (!t.wide.empty() && t.wide.back() == 0) t.wide.pop_back();
        return t;
    }

    void skipBytes(size_t n) {
        for (size_t i = 0; i < n; ++i) r.RC();
    }

    void customData() {
        size_t n = count(r.BL(), 4);
        for (size_t i = 0; i < n; ++i) {
            r.TV();
            value();
        }
    }

    void contentFormat() {
        r.BL();
        r.BL();
        r.BL();
        r.BL();
        r.TV();
        r.BD();
        r.BD();
        r.BL();
        r.CMC();
        h.H();
        r.BD();
    }

    void cellStyle() {
        r.BL();   // kind
        // A zero here ends the style: no more fields are stored for it.
        if (r.BS() == 0) return;
        r.BL();
        r.BL();
        r.CMC();
        r.BL();
        contentFormat();
        if (r.BS() & 1)
            for (int i = 0; i < 6; ++i) r.BD();
        size_t borders = count(r.BL(), 4);
        for (size_t i = 0; i < borders; ++i) {
            // A border whose first field is zero has no further fields.
            if (r.BL() == 0) continue;
            r.BL();
            r.BL();
            r.CMC();
            r.BL();
            h.H();
            r.BL();
            r.BD();
        }
    }

    // Reads one cell to its end and returns the first non-empty text among its contents; later
    // texts are read but dropped.
    DwgText cell() {
        r.BL();   // state
        r.TV();   // tooltip
        r.BL();
        customData();
        if (r.BL()) {   // linked data
            h.H();
            r.BL();
            r.BL();
            r.BL();
        }
        DwgText text;
        size_t contents = count(r.BL(), 4);
        for (size_t i = 0; i < contents; ++i) {
            uint32_t type = static_cast<uint32_t>(r.BL());
            if (type == 1) {
                DwgText t = value();
                if (text.raw.empty() && text.wide.empty()) text = t;
            } else if (type == 2 || type == 4) {
                // Both kinds hold just a handle, which must be read to keep h in step.
                h.H();
            }
            size_t attributes = count(r.BL(), 4);
            for (size_t a = 0; a < attributes; ++a) {
                h.H();
                r.TV();
                r.BL();
            }
            if (r.BS()) contentFormat();
        }
        cellStyle();
        r.BL();   // style id
        if (r.BL()) {
            r.BL();
            r.BD();
            r.BD();
            uint32_t geometry = static_cast<uint32_t>(r.BL());
            h.H();
            if (geometry) {
                r.threeBD();
                r.threeBD();
                for (int i = 0; i < 4; ++i) r.BD();
                r.BL();
            }
        }
        return text;
    }

    BitReader& r;
    BitReader& h;
    Version v_;
};

}  // namespace

// Reads the insert part itself, then lets TableContentReader carry on with the same two streams,
// so the order of the statements is the order of the data. An error up to the end of the content
// is passed on to the caller; only the tail may be cut short.
TableData decodeTable2010(const ObjectRecord& o, Version v, uint16_t codePage) {
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    TableData d;
    d.insert.position = r.threeBD();
    d.insert.scale = readInsertScale(r, v);
    d.insert.rotation = r.BD();
    d.insert.extrusion = r.threeBD();
    d.insert.hasAttribs = r.B();
    if (d.insert.hasAttribs) r.BL();   // owned objects, as in INSERT
    d.insert.block = s.handles.H();
    r.RC();
    s.handles.H();
    r.BL();
    if (v == Version::R2010) r.B();
    else r.BL();
    TableContentReader(r, s.handles, v).run(d);
    // The direction and the break data close the entity; files are seen to end them early, and
    // nothing above depends on them.
    try {
        r.BS();
        d.direction = r.threeBD();
    } catch (const DwgError&) {
        // The x axis serves as the direction when the stored one cannot be read.
        d.direction = Point3{1, 0, 0};
    }
    return d;
}

}  // namespace dwg
