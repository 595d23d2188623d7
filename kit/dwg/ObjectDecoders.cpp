/*
 * Turns the bit-packed record of a non-graphical object into a plain struct. A decoder opens the
 * record's streams, takes scalars and texts from the data stream and references from the handle
 * stream, and pairs the two by order alone. Fields carry no tags, so values that are not kept are
 * still read to move the stream on, and the version tests have to match the stored layout.
 * Extended data and xrecord items are byte-aligned instead: they go through ByteCursor, and the
 * group code decides how many bytes follow.
 */
#include "kit/dwg/ObjectDecoders.h"

#include <cstring>
#include <string>

namespace dwg {
namespace {

// Rejects a count the remaining bits cannot back, before it sizes an allocation. Dividing the bits
// avoids the overflow that multiplying n could cause: with 100 bits left and 8 per element, 12
// passes and 13 throws. Pass the stream that really holds the elements, and a minBitsEach above 0.
size_t checkedCount(int64_t n, const BitReader& r, size_t minBitsEach) {
    if (n < 0 || static_cast<uint64_t>(n) > r.bitsLeft() / minBitsEach)
        throw DwgError("count " + std::to_string(n) + " exceeds the object data");
    return static_cast<size_t>(n);
}

// Leaves the reader just behind the shared fields, where the caller goes on with its own.
void readEntryCommon(BitReader& r, Version v, TableEntryData& d) {
    d.name = r.TV();
    d.flag64 = r.B();
    // Stored one higher than used, so a stored 0 becomes -1, no index. From 2007 on nothing is
    // read here and the default -1 stays.
    if (v < Version::R2007) d.xrefIndex = static_cast<int16_t>(r.BS() - 1);
    d.xrefDependent = r.B();
}

// Little-endian byte cursor over raw item data; every read is bounds-checked.
class ByteCursor {
public:
    // Borrows the bytes, so the buffer has to outlive the cursor. A copy moves on its own, which
    // xrecordText uses to look ahead.
    ByteCursor(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool atEnd() const { return pos_ >= n_; }
    size_t left() const { return n_ - pos_; }
    void need(size_t k) const {
        // pos_ stays at or below n_, so the subtraction cannot wrap, while pos_ + k could for a
        // huge k.
        if (k > n_ - pos_) throw DwgError("data item runs past its block");
    }
    uint8_t u8() { need(1); return p_[pos_++]; }
    uint16_t u16() { need(2); uint16_t v = uint16_t(p_[pos_] | (p_[pos_ + 1] << 8)); pos_ += 2; return v; }
    // The low half is read in a statement of its own, because the operands of | have no fixed
    // order of evaluation and the second read must come second. u64 does the same.
    uint32_t u32() { uint32_t lo = u16(); return lo | (uint32_t(u16()) << 16); }
    uint64_t u64() { uint64_t lo = u32(); return lo | (uint64_t(u32()) << 32); }
    double f64() { uint64_t b = u64(); double d; std::memcpy(&d, &b, 8); return d; }
    void bytes(size_t k, std::string& out) { need(k); out.assign(reinterpret_cast<const char*>(p_ + pos_), k); pos_ += k; }
    void bytes(size_t k, std::vector<uint8_t>& out) { need(k); out.assign(p_ + pos_, p_ + pos_ + k); pos_ += k; }
    void wide(size_t chars, std::u16string& out) {
        // Checks the whole string first, so a length that is too big throws before out is touched.
        need(chars * 2);
        out.clear();
        for (size_t i = 0; i < chars; ++i) out.push_back(char16_t(u16()));
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
};

// Three layouts: from 2007 on a two-byte count and UTF-16 units; before that either a two-byte
// length with a one-byte code page (shortLength, xrecords) or a one-byte length with a two-byte
// code page (extended data). Zeros at the end are dropped, those inside the text stay.
DwgText cursorText(ByteCursor& c, Version v, uint16_t codePage, bool shortLength) {
    DwgText t;
    if (v >= Version::R2007) {
        t.unicode = true;
        c.wide(c.u16(), t.wide);
        while (!t.wide.empty() && t.wide.back() == 0) t.wide.pop_back();
    } else {
        size_t n = shortLength ? c.u16() : c.u8();
        uint16_t cp = c.u8();
        if (!shortLength) cp = uint16_t(cp | (c.u8() << 8));
        // A stored code page of 0 falls back to the caller's.
        t.codePage = cp ? cp : codePage;
        c.bytes(n, t.raw);
        while (!t.raw.empty() && t.raw.back() == 0) t.raw.pop_back();
    }
    return t;
}

// Xrecord strings: a short length, then a code page byte and 8-bit characters, or (in files of any
// release, written by later programs) UTF-16 characters. The form is told apart by what the bytes allow.
DwgText xrecordText(ByteCursor& c, uint16_t codePage) {
    if (c.left() >= 2) {
        // The tests run on copies, so c still stands at the length when cursorText reads the
        // string for real.
        ByteCursor probe = c;
        size_t n = probe.u16();
        // UTF-16 needs 2 * n bytes after the length. If they are not there, the 8-bit form is the
        // only one left.
        if (2 * n <= probe.left()) {
            ByteCursor chars = probe;
            bool wide = n > 0;
            // Up to four units are sampled, and one above 0xFF rules UTF-16 out. In 8-bit text the
            // code page byte and first character fall into one unit: 30 followed by 'A' reads as
            // 0x411E, whereas a UTF-16 'A' reads as 0x0041.
            for (size_t i = 0; i < n && i < 4; ++i)
                if (chars.u16() > 0xFF) wide = false;
            // After the test above this holds only for n = 0 with no bytes left. The 8-bit form
            // would throw for want of its code page byte; the wide form gives an empty text.
            if (probe.left() < n + 1) wide = true;
            if (wide) return cursorText(c, Version::R2007, codePage, true);
        }
    }
    return cursorText(c, Version::R2004, codePage, true);
}

// Value kind of a DXF group code as xrecords store it.
DataItem::Kind kindOfCode(int code) {
    // The kind fixes how many bytes decodeXrecord takes, so a wrong range here shifts all items
    // after it. Point codes come out as Real and are split off later by isPointCode: 1010 turns
    // into a Point there, 1040 stays a Real.
    if (code >= 1010 && code <= 1059) return DataItem::Real;
    if (code >= 1060 && code <= 1071) return DataItem::Int;
    if (code == 1004) return DataItem::Binary;
    if (code == 1005) return DataItem::Handle;
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
        (code >= 460 && code <= 469))
        return DataItem::Real;
    if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) || (code >= 270 && code <= 299) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
        (code >= 440 && code <= 459))
        return DataItem::Int;
    if (code >= 310 && code <= 319) return DataItem::Binary;
    if ((code >= 320 && code <= 369) || (code >= 390 && code <= 399) || (code >= 480 && code <= 481))
        return DataItem::Handle;
    // Codes in none of the ranges count as strings, 1 to 9 and 1000 to 1003 among them.
    return DataItem::String;
}

// True for codes whose item holds three doubles in a row, not one. Code 20 is not among them and
// is read as a single real.
bool isPointCode(int code) {
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210 || (code >= 1010 && code <= 1013);
}

}  // namespace

// Reads just the shared fields and does not check the object type, so it serves entries whose
// other fields are not needed.
TableEntryData decodeTableEntry(const ObjectRecord& o, Version v, uint16_t codePage) {
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    TableEntryData d;
    readEntryCommon(s.data, v, d);
    return d;
}

DimStyleData decodeDimStyle(const ObjectRecord& o, Version v, uint16_t codePage) {
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    BitReader& h = s.handles;
    DimStyleData d;
    readEntryCommon(r, v, d);
    // The reference points into d.values and holds only until the next add, which may move the
    // elements. The helpers below use it at once.
    auto add = [&d](int code, DimValue::Kind kind) -> DimValue& {
        d.values.emplace_back();
        d.values.back().code = code;
        d.values.back().kind = kind;
        return d.values.back();
    };
    auto bit = [&](int code) { add(code, DimValue::Int).integer = r.B(); };
    auto rc = [&](int code) { add(code, DimValue::Int).integer = r.RC(); };
    auto bs = [&](int code) { add(code, DimValue::Int).integer = r.BS(); };
    auto bd = [&](int code) { add(code, DimValue::Real).real = r.BD(); };
    auto tv = [&](int code) { add(code, DimValue::Text).text = r.TV(); };
    // Only the colour's index is kept.
    auto color = [&](int code) { add(code, DimValue::Int).integer = r.CMC().index; };
    // The two branches differ in order and in width: 77 is one byte here and a BS below. The order
    // of the calls is the file's order, so sorting them by code would misread what follows.
    if (v <= Version::R14) {
        for (int c = 71; c <= 76; ++c) bit(c);
        bit(170);
        for (int c = 172; c <= 175; ++c) bit(c);
        rc(171);
        rc(78);
        bit(281);
        bit(282);
        rc(283);
        rc(280);
        rc(287);
        bit(288);
        rc(284);
        rc(285);
        rc(286);
        rc(77);
        bs(270);
        bs(275);
        for (int c = 271; c <= 274; ++c) bs(c);
        for (int c = 40; c <= 48; ++c) bd(c);
        for (int c = 140; c <= 147; ++c) bd(c);
        for (int c = 3; c <= 7; ++c) tv(c);
        for (int c = 176; c <= 178; ++c) color(c);
    } else {
        // Texts 5 to 7 are not read in this branch; references 341 to 344 come from the handle
        // stream at the end.
        tv(3);
        tv(4);
        for (int c = 40; c <= 48; ++c) bd(c);
        if (v >= Version::R2007) {
            bd(49);
            bd(50);
            bs(69);
            r.CMC();   // DIMTFILLCLR: its group code is the flags' code
        }
        for (int c = 71; c <= 76; ++c) bit(c);
        bs(77);
        bs(78);
        bs(79);
        if (v >= Version::R2007) bs(90);
        for (int c = 140; c <= 148; ++c) bd(c);
        bit(170);
        bs(171);
        for (int c = 172; c <= 175; ++c) bit(c);
        for (int c = 176; c <= 178; ++c) color(c);
        bs(179);
        for (int c = 271; c <= 280; ++c) bs(c);
        bit(281);
        bit(282);
        for (int c = 283; c <= 286; ++c) bs(c);
        bit(288);
        bs(287);
        if (v >= Version::R2007) bit(290);
        if (v >= Version::R2010) {
            bit(294);
            r.BD();   // DIMALTMZF, DIMALTMZS, DIMMZF, DIMMZS: no group codes of their own
            r.TV();
            r.BD();
            r.TV();
        }
        bs(371);
        bs(372);
    }
    r.B();
    // Has to be taken although it is dropped, or 340 would get this handle and the later ones
    // would shift too.
    h.H();   // external reference block
    auto handle = [&](int code) { add(code, DimValue::Handle).handle = h.H(); };
    handle(340);
    if (v >= Version::R2000)
        for (int c = 341; c <= 344; ++c) handle(c);
    if (v >= Version::R2007)
        for (int c = 345; c <= 347; ++c) handle(c);
    return d;
}

BlockHeaderData decodeBlockHeader(const ObjectRecord& o, Version v, uint16_t codePage) {
    if (o.type != ObjectType::BlockHeader) throw DwgError("object is not a BLOCK_HEADER");
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    BlockHeaderData d;
    readEntryCommon(r, v, d);
    d.anonymous = r.B();
    d.hasAttributes = r.B();
    d.isXref = r.B();
    d.isOverlaid = r.B();
    if (v >= Version::R2000) r.B();   // loaded
    size_t owned = 0;
    // The count lies in the data stream but its elements in the handle stream, so it is checked
    // there; a handle takes at least one byte.
    if (v >= Version::R2004) owned = checkedCount(r.BL(), s.handles, 8);
    d.base = r.threeBD();
    d.xrefPath = r.TV();
    size_t inserts = 0;
    if (v >= Version::R2000) {
        // The inserts are counted by a run of nonzero bytes that a zero ends: 1, 1, 1, 0 gives 3.
        // Checking at every step stops a damaged run as soon as the handle stream cannot hold that
        // many.
        while (r.RC() != 0) {
            ++inserts;
            checkedCount(int64_t(inserts), s.handles, 8);
        }
        d.description = r.TV();
        size_t preview = checkedCount(r.BL(), r, 8);
        // Skips the preview's bytes; the check above keeps the target inside the data.
        r.seekBit(r.bitPos() + preview * 8);
    }
    if (v >= Version::R2007) {
        d.insertUnits = r.BS();
        d.explodable = r.B();
        d.scaling = r.RC();
    }
    BitReader& h = s.handles;
    h.H();   // null
    d.blockEntity = h.H();
    // Up to 2000 the entities are given by their first and last, and for external references not
    // at all. Later versions list each one, with the count read above.
    if (v <= Version::R2000) {
        if (!d.isXref && !d.isOverlaid) {
            d.firstEntity = h.H();
            d.lastEntity = h.H();
        }
    } else {
        d.owned.reserve(owned);
        for (size_t i = 0; i < owned; ++i) d.owned.push_back(h.H());
    }
    d.endBlock = h.H();
    if (v >= Version::R2000) {
        // The insert handles are dropped, but the layout's handle lies behind them.
        for (size_t i = 0; i < inserts; ++i) h.H();
        d.layout = h.H();
    }
    return d;
}

void readLtypeStrings(BitReader& r, Version v, uint16_t codePage, std::vector<LtypeDash>& dashes) {
    const bool wide = v >= Version::R2007;
    bool anyText = false;
    for (const auto& dash : dashes) anyText = anyText || (dash.shapeFlag & 2);
    // Without a text dash the area is absent from 2007 on, and reading it would consume bits that
    // belong to something else.
    if (wide && !anyText) return;
    uint8_t area[512];
    const size_t size = wide ? 512 : 256;
    if (r.bitsLeft() < size * 8) throw DwgError("linetype strings area runs past the object data");
    r.readBytes(area, size);
    for (auto& dash : dashes) {
        if (!(dash.shapeFlag & 2)) continue;
        dash.text = DwgText();
        // Going through uint16_t keeps a negative code from becoming a huge size_t. A code of -1
        // gives 65535, which is past the area in both forms, so the loops do not run and the text
        // stays empty.
        const size_t at = static_cast<uint16_t>(dash.shapeCode);
        if (wide) {
            dash.text.unicode = true;
            // The code counts characters here, so 3 starts at byte 6. Testing i + 1 keeps the high
            // byte inside the area too, and a string without a zero ends with it.
            for (size_t i = at * 2; i + 1 < size; i += 2) {
                char16_t c = static_cast<char16_t>(area[i] | (area[i + 1] << 8));
                if (c == 0) break;
                dash.text.wide.push_back(c);
            }
        } else {
            dash.text.codePage = codePage;
            for (size_t i = at; i < size && area[i] != 0; ++i) dash.text.raw.push_back(static_cast<char>(area[i]));
        }
    }
}

LtypeData decodeLtype(const ObjectRecord& o, Version v, uint16_t codePage) {
    if (o.type != ObjectType::Ltype) throw DwgError("object is not a LTYPE");
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    LtypeData d;
    readEntryCommon(r, v, d);
    d.description = r.TV();
    d.patternLength = r.BD();
    r.RC();   // alignment
    size_t n = r.RC();
    // A loose bound, since the two RD values of a dash alone take 128 bits. As n comes from one
    // byte, there are at most 255 dashes.
    d.dashes.resize(checkedCount(int64_t(n), r, 8));
    for (auto& dash : d.dashes) {
        dash.length = r.BD();
        dash.shapeCode = r.BS();
        dash.xOffset = r.RD();
        dash.yOffset = r.RD();
        dash.scale = r.BD();
        dash.rotation = r.BD();
        dash.shapeFlag = r.BS();
    }
    // Has to follow the loop: it needs the flags and codes of the dashes, and the area starts
    // where they end.
    readLtypeStrings(r, v, codePage, d.dashes);
    BitReader& h = s.handles;
    h.H();   // external reference block
    // Every dash has a handle, plain ones included, so none may be skipped.
    for (auto& dash : d.dashes) dash.style = h.H();
    return d;
}

StyleData decodeStyle(const ObjectRecord& o, Version v, uint16_t codePage) {
    // Another type's record would be read as wrong values and not necessarily fail, hence the
    // check up front.
    if (o.type != ObjectType::Style) throw DwgError("object is not a STYLE");
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    StyleData d;
    readEntryCommon(r, v, d);
    d.vertical = r.B();
    d.shapeFile = r.B();
    d.fixedHeight = r.BD();
    d.widthFactor = r.BD();
    d.oblique = r.BD();
    d.generation = r.RC();
    d.lastHeight = r.BD();
    d.fontName = r.TV();
    d.bigFontName = r.TV();
    return d;
}

VportData decodeVport(const ObjectRecord& o, Version v, uint16_t codePage) {
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    VportData d;
    readEntryCommon(r, v, d);
    d.viewHeight = r.BD();
    d.aspectRatio = r.BD();
    d.viewCenter = r.twoRD();
    d.target = r.threeBD();
    d.direction = r.threeBD();
    d.twist = r.BD();
    d.lensLength = r.BD();
    d.frontClip = r.BD();
    d.backClip = r.BD();
    // Four bits in the order of the DXF 71 bits 1, 2, 4 and (inverted) 16.
    d.viewMode = int16_t((r.B() ? 1 : 0) | (r.B() ? 2 : 0) | (r.B() ? 4 : 0));
    if (!r.B()) d.viewMode |= 16;
    if (v >= Version::R2000) r.RC();
    // None of these is kept, but the viewport corners come after them.
    if (v >= Version::R2007) {
        r.B();
        r.RC();
        r.BD();
        r.BD();
        r.CMC();
    }
    d.lowerLeft = r.twoRD();
    d.upperRight = r.twoRD();
    // Until here aspectRatio holds a width: 20 stored with a height of 10 becomes 2. With a height
    // of 0 the stored value stays as it is.
    if (d.viewHeight != 0) d.aspectRatio /= d.viewHeight;
    return d;
}

ViewData decodeView(const ObjectRecord& o, Version v, uint16_t codePage) {
    if (o.type != 0x3D) throw DwgError("object is not a VIEW");
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    ViewData d;
    readEntryCommon(r, v, d);
    d.height = r.BD();
    d.width = r.BD();
    d.center = r.twoRD();
    d.target = r.threeBD();
    d.direction = r.threeBD();
    d.twist = r.BD();
    d.lensLength = r.BD();
    // Reading stops at the lens length. A further field has to be read from here on, in stored
    // order.
    return d;
}

UcsData decodeUcs(const ObjectRecord& o, Version v, uint16_t codePage) {
    if (o.type != 0x3F) throw DwgError("object is not a UCS");
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    UcsData d;
    readEntryCommon(r, v, d);
    d.origin = r.threeBD();
    d.xAxis = r.threeBD();
    d.yAxis = r.threeBD();
    return d;
}

DictionaryData decodeDictionary(const ObjectRecord& o, Version v, uint16_t codePage) {
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    DictionaryData d;
    // Each entry needs a handle, so the handle stream limits the count.
    size_t n = checkedCount(r.BL(), s.handles, 8);
    if (v == Version::R14) r.RC();
    if (v >= Version::R2000) {
        d.cloning = r.BS();
        d.hardOwner = r.RC();
    }
    d.names.reserve(n);
    for (size_t i = 0; i < n; ++i) d.names.push_back(r.TV());
    d.items.reserve(n);
    // names[i] and items[i] belong together by position only; both lists end up with n elements.
    for (size_t i = 0; i < n; ++i) d.items.push_back(s.handles.H());
    return d;
}

LayoutData decodeLayout(const ObjectRecord& o, Version v, uint16_t codePage) {
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    LayoutData d;
    d.pageSetupName = r.TV();
    d.printerConfig = r.TV();
    d.plotFlags = r.BS();
    for (double& m : d.margins) m = r.BD();
    d.paperWidth = r.BD();
    d.paperHeight = r.BD();
    d.paperSize = r.TV();
    d.plotOrigin = r.twoBD();
    d.paperUnits = r.BS();
    d.rotation = r.BS();
    d.plotType = r.BS();
    d.windowMin = r.twoBD();
    d.windowMax = r.twoBD();
    // Up to 2000 the plot view is a name in the data; from 2004 on it is the first handle below.
    if (v <= Version::R2000) d.plotViewName = r.TV();
    d.scaleNumerator = r.BD();
    d.scaleDenominator = r.BD();
    d.styleSheet = r.TV();
    d.scaleType = r.BS();
    r.BD();      // scale factor
    r.twoBD();   // paper image origin
    if (v >= Version::R2004) {
        r.BS();
        r.BS();
        r.BS();
    }
    d.name = r.TV();
    d.tabOrder = r.BL();
    d.flags = r.BS();
    r.threeBD();   // UCS origin
    d.limMin = r.twoRD();
    d.limMax = r.twoRD();
    d.insBase = r.threeBD();
    r.threeBD();
    r.threeBD();
    d.elevation = r.BD();
    r.BS();
    d.extMin = r.threeBD();
    d.extMax = r.threeBD();
    BitReader& h = s.handles;
    if (v >= Version::R2004) h.H();   // plot view
    if (v >= Version::R2007) h.H();   // visual style
    d.blockRecord = h.H();
    d.lastActiveViewport = h.H();
    return d;
}

XrecordData decodeXrecord(const ObjectRecord& o, Version v, uint16_t codePage) {
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    XrecordData d;
    size_t n = checkedCount(r.BL(), r, 8);
    // The items are copied out of the bit stream so that ByteCursor can walk whole bytes. raw has
    // to live as long as the cursor.
    std::vector<uint8_t> raw(n);
    r.readBytes(raw.data(), n);
    // Stored behind the items' bytes, so it can be read only after them.
    if (v >= Version::R2000) d.cloning = r.BS();
    ByteCursor c(raw.data(), raw.size());
    // An item starts with a two-byte code. A single byte left over ends the loop without an error.
    while (c.left() >= 2) {
        DataItem item;
        item.code = c.u16();
        item.kind = kindOfCode(item.code);
        switch (item.kind) {
            case DataItem::Real:
                if (isPointCode(item.code)) {
                    item.kind = DataItem::Point;
                    item.point.x = c.f64();
                    item.point.y = c.f64();
                    item.point.z = c.f64();
                } else {
                    item.real = c.f64();
                }
                break;
            case DataItem::Int:
                // The width depends on the code: eight bytes for 160 to 169, four for 90 to 99,
                // 420 to 429, 440 to 459 and 1071, one for 280 to 299, two for the rest. The
                // signed casts keep negative values: 0xFFFF under code 70 gives -1.
                if (item.code >= 160 && item.code <= 169) item.integer = int64_t(c.u64());
                else if ((item.code >= 90 && item.code <= 99) || (item.code >= 420 && item.code <= 429) ||
                         (item.code >= 440 && item.code <= 459) || item.code == 1071)
                    item.integer = int32_t(c.u32());
                else if (item.code >= 280 && item.code <= 299) item.integer = c.u8();
                else item.integer = int16_t(c.u16());
                break;
            case DataItem::Binary: c.bytes(c.u8(), item.bytes); break;
            // Least significant byte first, unlike the handles in decodeExtendedData.
            case DataItem::Handle: item.integer = int64_t(c.u64()); break;
            default: item.text = xrecordText(c, codePage); break;
        }
        d.items.push_back(std::move(item));
    }
    return d;
}

std::vector<DataItem> decodeExtendedData(const std::vector<uint8_t>& bytes, Version v, uint16_t codePage) {
    std::vector<DataItem> out;
    // Items take 2 bytes or more, most of them 4 or more: one allocation for most blocks, none moved.
    out.reserve(bytes.size() / 4 + 1);
    ByteCursor c(bytes.data(), bytes.size());
    while (!c.atEnd()) {
        DataItem item;
        int code = c.u8();
        // The stored byte is the group code less 1000, so 40 stands for 1040.
        item.code = 1000 + code;
        switch (code) {
            case 0:
                item.text = cursorText(c, v, codePage, false);
                break;
            // Code 1002 is kept as its raw byte, not as text.
            case 2: item.kind = DataItem::Int; item.integer = c.u8(); break;
            case 3: case 5: {   // eight bytes, most significant first
                item.kind = DataItem::Handle;
                uint64_t h = 0;
                // Each step moves the earlier bytes up: six zeros, then 0x01 and 0x2F give 0x12F.
                for (int i = 0; i < 8; ++i) h = (h << 8) | c.u8();
                item.integer = int64_t(h);
                break;
            }
            case 4: item.kind = DataItem::Binary; c.bytes(c.u8(), item.bytes); break;
            case 10: case 11: case 12: case 13:
                item.kind = DataItem::Point;
                item.point.x = c.f64();
                item.point.y = c.f64();
                item.point.z = c.f64();
                break;
            case 40: case 41: case 42: item.kind = DataItem::Real; item.real = c.f64(); break;
            case 70: item.kind = DataItem::Int; item.integer = int16_t(c.u16()); break;
            case 71: item.kind = DataItem::Int; item.integer = int32_t(c.u32()); break;
            // An unknown code has no known length, so the items behind it could not be found.
            default: throw DwgError("unknown extended data code " + std::to_string(item.code));
        }
        out.push_back(std::move(item));
    }
    return out;
}

ControlData decodeControl(const ObjectRecord& o, Version v) {
    ObjectRecord::Streams s;
    // The code page is 0 because no text is read here.
    o.openStreams(v, 0, s);
    ControlData d;
    size_t n = checkedCount(s.data.BL(), s.handles, 8);
    d.entries.reserve(n);
    for (size_t i = 0; i < n; ++i) d.entries.push_back(s.handles.H());
    return d;
}

}  // namespace dwg
