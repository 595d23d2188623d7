#pragma once
// Small value types shared by the DWG reader.
#include <cstdint>
#include <string>
#include <vector>

namespace dwg {

enum class Version { R13, R14, R2000, R2004, R2007, R2010, R2013, R2018 };

// "AC1012" ... "AC1032"; false when the six bytes name no supported release.
bool versionFromId(const char* id6, Version& out);
const char* versionId(Version v);

struct Point2 { double x = 0, y = 0; };
struct Point3 { double x = 0, y = 0, z = 0; };

// A handle reference as stored: code (ownership or offset kind), byte count and value.
struct HandleRef {
    uint8_t code = 0;
    uint8_t counter = 0;
    uint64_t value = 0;
    // Absolute handle; offset codes 6, 8, 0xA, 0xC apply to the referring object's handle.
    uint64_t absolute(uint64_t reference) const {
        switch (code) {
            case 0x6: return reference + 1;
            case 0x8: return reference - 1;
            case 0xA: return reference + value;
            case 0xC: return reference - value;
            default: return value;
        }
    }
};

// Text as stored: raw code-page bytes before 2007, UTF-16 from 2007 on.
struct DwgText {
    std::string raw;          // pre-2007 bytes in the drawing's code page
    std::u16string wide;      // 2007+ characters
    uint16_t codePage = 0;    // code page index of the drawing (pre-2007)
    bool unicode = false;
    // Best-effort UTF-8 form: exact for UTF-16 and ASCII, Latin-1 assumed for other bytes.
    std::string utf8() const;
};

struct Color {
    int16_t index = 0;        // ACI, 256 by layer, 0 by block
    uint32_t rgb = 0;         // 2004+ true colour word (high byte: method)
    uint32_t transparency = 0;
    bool hasRgb = false;
    bool hasTransparency = false;
    bool hasBookHandle = false;   // a DBCOLOR handle follows in the handle stream (ENC)
};

struct ClassDef {
    uint16_t number = 0;
    uint16_t proxyFlags = 0;
    DwgText appName, cppName, dxfName;
    bool wasZombie = false;
    uint16_t itemClassId = 0;   // 0x1F2 entity, 0x1F3 object
    bool isEntity() const { return itemClassId == 0x1F2; }
};

// One per object, held through the read: 12 bytes, the handle at 4-byte alignment and the offset in 32 bits.
#pragma pack(push, 4)
struct ObjectMapEntry {
    // An offset below 0 or of 32 bits or more, which lies outside any objects data a reader holds.
    static constexpr uint32_t kOutside = 0xFFFFFFFFu;
    static uint32_t offsetOf(int64_t at) { return at < 0 || at >= int64_t(kOutside) ? kOutside : uint32_t(at); }
    uint64_t handle = 0;
    uint32_t offset = 0;   // R13-R15: file offset; 2004+: offset in the objects section; or kOutside
};
#pragma pack(pop)
static_assert(sizeof(ObjectMapEntry) == 12);

}  // namespace dwg
