// Tables before 2010 decoded from hand-built object streams: text, field and block cells with every
// property override, and damaged counts and cut-short data that must throw DwgError.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kit/dwg/DwgFile.h"
#include "kit/dwg/EntityDecoders.h"

namespace {

using dwg::Version;

// Writes a bit stream with the first bit in the top of a byte. A test fills two of these side by
// side, one for data and one for handles, and build joins them. Nothing separates the fields, so
// the calls must follow the order in which the decoder reads.
class Bits {
public:
    void put(uint64_t value, unsigned count) {
        for (unsigned i = count; i-- > 0;) bit((value >> i) & 1);
    }
    void B(bool b) { bit(b); }
    void RC(uint8_t v) { put(v, 8); }
    // Low byte first, though the bits within a byte run from the top: 0x0102 is stored as 02 01.
    void RS(uint16_t v) { RC(v & 0xFF); RC(v >> 8); }
    void RL(uint32_t v) { RS(v & 0xFFFF); RS(v >> 16); }
    // A two-bit code comes first: 2 stands for zero with nothing after it, 0 for a full value. So
    // BS(0) takes 2 bits and BS(6) takes 18.
    void BS(int16_t v) {
        if (v == 0) put(2, 2);
        else { put(0, 2); RS(static_cast<uint16_t>(v)); }
    }
    void BL(int32_t v) {
        if (v == 0) put(2, 2);
        else { put(0, 2); RL(static_cast<uint32_t>(v)); }
    }
    // Zero and one are coded in two bits alone. Other values follow the code 0 as eight bytes,
    // lowest first, 66 bits in all.
    void BD(double d) {
        if (d == 0) { put(2, 2); return; }
        if (d == 1) { put(1, 2); return; }
        put(0, 2);
        uint64_t u;
        std::memcpy(&u, &d, 8);
        for (int i = 0; i < 8; ++i) RC(static_cast<uint8_t>(u >> (8 * i)));
    }
    void TV(const std::string& s) {
        BS(static_cast<int16_t>(s.size()));
        for (char c : s) RC(static_cast<uint8_t>(c));
    }
    void CMC(uint16_t index) {   // 2004 form: index, RGB, no names
        BS(static_cast<int16_t>(index));
        BL(static_cast<int32_t>(0xC3000000u | index));
        RC(0);
    }
    // Four bits of code, four bits of byte count, then the value, which is limited to one byte.
    // H(5, 0x41) gives 51 41 and a null handle H(5, 0) gives 50.
    void H(uint8_t code, uint8_t value) {
        put(code, 4);
        if (value == 0) { put(0, 4); return; }
        put(1, 4);
        RC(value);
    }
    size_t size() const { return n_; }
    const std::vector<uint8_t>& bytes() const { return b_; }

private:
    void bit(bool v) {
        if (n_ % 8 == 0) b_.push_back(0);
        if (v) b_.back() |= static_cast<uint8_t>(0x80 >> (n_ % 8));
        ++n_;
    }
    std::vector<uint8_t> b_;
    size_t n_ = 0;
};

// The entity part of a 2004 table with one row of the given width (columns) and cell rows.
void tableHead(Bits& d, Bits& h, int32_t columns, int32_t rows) {
    for (int i = 0; i < 3; ++i) d.BD(0);   // position
    d.put(3, 2);                           // unit scale
    d.BD(0);                               // rotation
    d.BD(0); d.BD(0); d.BD(1);             // extrusion
    d.B(false);                            // no attributes
    d.BS(6);
    d.BD(1); d.BD(0); d.BD(0);             // direction
    d.BL(columns);
    d.BL(rows);
    // At most eight widths and eight heights are written, whatever the counts claim. A damaged
    // count of 0x7FFFFFF0 thus gives a short stream that promises far more than it holds, and a
    // negative count writes no sizes.
    for (int32_t i = 0; i < columns && i < 8; ++i) d.BD(2.5);
    for (int32_t i = 0; i < rows && i < 8; ++i) d.BD(1);
    h.H(3, 0x40);                          // block
    h.H(5, 0x41);                          // table style
}

void cellHead(Bits& d, int16_t type) {
    d.BS(type);
    d.RC(0);
    d.B(false);
    d.B(false);
    d.BL(1);
    d.BL(1);
    d.BD(0);
}

// Every override of a cell: alignment, fill, colours, text style, height, the four edges.
void allOverrides(Bits& d, Bits& h) {
    // With the whole group present, the decoder must step over each field at its exact width. An
    // error of one bit here would garble the cells that follow, so a test should put further cells
    // behind it.
    d.B(true);
    d.BL(0x3FFFF);
    d.RC(0);
    d.RS(5);
    d.B(true);
    d.CMC(1);
    d.CMC(2);
    h.H(5, 0x50);
    d.BD(2.5);
    for (int edge = 0; edge < 4; ++edge) {
        d.CMC(3);
        d.BS(13);
        d.BS(1);
    }
}

// The record points into body, so the two must stay together: moving a Built keeps the pointer
// valid, while a copy would still point at the source.
struct Built {
    std::vector<uint8_t> body;
    dwg::ObjectRecord record;
};

Built build(const Bits& d, const Bits& h, size_t cutDataBits = 0) {
    Built b;
    b.body = d.bytes();
    // The handles start on the next full byte. Data of 34 bits fills 5 bytes, so they begin at bit
    // 40, while dataEndBit stays at 34 and leaves out the padding.
    const size_t handleStart = b.body.size() * 8;
    b.body.insert(b.body.end(), h.bytes().begin(), h.bytes().end());
    b.record.type = 0x200;
    b.record.isEntity = true;
    b.record.handle = 0x30;
    b.record.size = static_cast<uint32_t>(b.body.size());
    // Taken once body is complete, since growing the vector could move its bytes.
    b.record.body = b.body.data();
    b.record.dataStartBit = 0;
    // A cut just moves the end of the data; the bytes and the handles stay in place. Zero means no
    // cut.
    b.record.dataEndBit = cutDataBits ? cutDataBits : d.size();
    b.record.handleStartBit = handleStart;
    b.record.handleEndBit = handleStart + h.size();
    return b;
}

TEST(TableCells, TextFieldAndBlockCellsInRowOrder) {
    Bits d, h;
    tableHead(d, h, 3, 1);
    cellHead(d, 1);   // text with every override
    // The null handle says that no field holds the text, so the string follows in the data.
    h.H(5, 0);
    d.TV("Hi");
    allOverrides(d, h);
    cellHead(d, 1);   // text held by a field: no string stored
    h.H(5, 0x60);
    d.B(false);
    cellHead(d, 2);   // block with one attribute definition
    h.H(5, 0x70);
    d.BD(0.5);
    // Announces attribute values: a count, then for the one entry its handle, an index and the
    // string.
    d.B(true);
    d.BS(1);
    h.H(5, 0x71);
    d.BS(1);
    d.TV("tag value");
    d.B(false);
    Built b = build(d, h);

    dwg::TableData t = dwg::decodeTable(b.record, Version::R2004, 30);
    ASSERT_EQ(t.columnWidths.size(), 3u);
    ASSERT_EQ(t.rowHeights.size(), 1u);
    EXPECT_EQ(t.insert.block.value, 0x40u);
    EXPECT_EQ(t.tableStyle.value, 0x41u);
    ASSERT_EQ(t.cellTexts.size(), 3u);
    EXPECT_EQ(t.cellTexts[0].raw, "Hi");
    EXPECT_TRUE(t.cellTexts[1].raw.empty());
    // The value of a block attribute must not turn up as the text of the cell.
    EXPECT_TRUE(t.cellTexts[2].raw.empty());
    ASSERT_EQ(t.cells.size(), 3u);
    EXPECT_EQ(t.cells[1].content.value, 0x60u);
    EXPECT_EQ(t.cells[2].type, 2);
    EXPECT_EQ(t.cells[2].content.value, 0x70u);
    EXPECT_DOUBLE_EQ(t.cells[2].blockScale, 0.5);
}

struct Damage {
    const char* name;
    int32_t columns, rows;
    int16_t cellType;
    bool cut;
};

// The stream holds one cell in each case. With 8 by 8 the decoder must therefore run out of data
// after the first of 64 cells instead of returning empty ones.
const Damage kDamage[] = {
    {"negative column count", -1, 1, 1, false},
    {"row count beyond the data", 1, 0x7FFFFFF0, 1, false},
    {"cells beyond the data", 8, 8, 1, false},
    {"unknown cell type", 1, 1, 7, false},
    {"data cut inside a cell", 1, 1, 1, true},
};

class DamagedTable : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedTable, ThrowsDwgError) {
    const Damage& c = GetParam();
    Bits d, h;
    tableHead(d, h, c.columns, c.rows);
    const size_t cellStart = d.size();
    cellHead(d, c.cellType);
    h.H(5, 0);
    d.TV("some text");
    d.B(false);
    // The cell's type takes 18 bits and the next byte 8, so a cut after 20 bits ends the data two
    // bits into that byte.
    Built b = build(d, h, c.cut ? cellStart + 20 : 0);
    EXPECT_THROW(dwg::decodeTable(b.record, Version::R2004, 30), dwg::DwgError);
}

INSTANTIATE_TEST_SUITE_P(Counts, DamagedTable, ::testing::ValuesIn(kDamage), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
});

// One drawing saved in every release before 2010 (R13/R14 files carry the table as a class
// object): the same cell texts in each. The DXF twins cover 2000 to 2007 only.
TEST(TableCells, SameTextsInEveryOldRelease) {
    const std::string dir = std::string(QUILLON_CORPUS_DIR) + "/dwg/";
    std::vector<std::string> reference;
    size_t releases = 0;
    for (const char* name : {"example_2000", "example_r13", "example_r14", "example_2004", "example_2007"}) {
        const std::string path = dir + name + ".dwg";
        // A missing release is passed over, and the test is skipped when none of the five is
        // there.
        if (!std::ifstream(path).good()) continue;
        dwg::DwgFile f = dwg::DwgFile::fromFile(path);
        std::vector<std::string> texts;
        size_t tables = 0;
        f.forEachObject([&](const dwg::ObjectRecord& o) {
            if (f.typeName(o.type) != "ACAD_TABLE") return;
            ++tables;
            for (const auto& t : dwg::decodeTable(o, f.version(), f.codePage()).cellTexts) texts.push_back(t.utf8());
        });
        EXPECT_EQ(tables, 1u) << name;
        // The first release with texts sets the reference, and later ones are compared with it.
        if (reference.empty()) reference = texts;
        else EXPECT_EQ(texts, reference) << name;
        ++releases;
    }
    if (!releases) GTEST_SKIP() << "corpus drawings absent";
    EXPECT_EQ(reference.size(), 180u);
    EXPECT_EQ(reference.front(), "test");
}

}  // namespace
