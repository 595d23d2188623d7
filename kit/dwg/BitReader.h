#pragma once
// Bit-level reader over a bounded byte span, with every bit code of the DWG format.
// Bits run from the most significant bit of each byte. Any read past the end throws DwgError.
#include <cstddef>
#include <cstdint>

#include "kit/dwg/DwgError.h"
#include "kit/dwg/DwgTypes.h"

namespace dwg {

class BitReader {
public:
    BitReader() = default;
    // Reads bits [0, size*8) of data; the span must outlive the reader.
    BitReader(const uint8_t* data, size_t size, Version version = Version::R2000);

    Version version() const { return version_; }
    void setVersion(Version v) { version_ = v; }
    void setCodePage(uint16_t cp) { codePage_ = cp; }
    // 2007+: text fields come from this stream instead of the data stream.
    void setStringStream(BitReader* strings) { strings_ = strings; }

    size_t bitPos() const { return pos_; }
    size_t bitEnd() const { return end_; }
    size_t bitsLeft() const { return end_ - pos_; }
    // Moves to a bit position; throws when it lies past the end.
    void seekBit(size_t bit);
    // Shortens the readable range to [.., bit); throws when bit lies past the current end.
    void limitTo(size_t bit);
    void alignByte();
    const uint8_t* data() const { return data_; }

    // Raw values
    bool B();
    uint8_t BB();
    uint8_t threeB();
    uint8_t RC();
    uint16_t RS();
    uint32_t RL();
    uint64_t RLL();
    double RD();
    Point2 twoRD();
    Point3 threeRD();
    uint64_t bits(unsigned count);   // up to 64 bits, first read is most significant
    void readBytes(uint8_t* out, size_t n);

    // Compressed values
    int16_t BS();
    int32_t BL();
    uint64_t BLL();
    double BD();
    Point2 twoBD();
    Point3 threeBD();
    double DD(double defaultValue);
    Point2 twoDD(const Point2& def);
    Point3 threeDD(const Point3& def);
    Point3 BE();   // extrusion
    double BT();   // thickness
    int64_t MC();        // signed modular char
    uint64_t UMC();      // unsigned modular char
    uint32_t MS();       // modular short
    HandleRef H();
    uint16_t OT();       // object type, BS before 2010
    void SN(uint8_t out[16]);

    // Text: T before 2007 (raw bytes), TU from 2007 on (from the string stream if set).
    DwgText TV();
    DwgText T8();        // always the 8-bit form
    DwgText TU();        // always UTF-16 from this stream

    Color CMC();         // table colour: BS index, 2004+ also RGB and names
    Color ENC();         // entity colour; 2004+ flags, RGB, transparency

private:
    void need(size_t nbits) const;

    const uint8_t* data_ = nullptr;
    size_t end_ = 0;
    size_t pos_ = 0;
    Version version_ = Version::R2000;
    uint16_t codePage_ = 0;
    BitReader* strings_ = nullptr;
};

}  // namespace dwg
