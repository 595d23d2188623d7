/*
 * Maps the six-character version ids to the Version enum and back through one table, and converts
 * drawing text to UTF-8, from either UTF-16 units or single bytes.
 */
#include "kit/dwg/DwgTypes.h"

#include <cstring>

namespace dwg {
namespace {
struct VersionName { const char* id; Version v; };
const VersionName kVersions[] = {
    {"AC1012", Version::R13},   {"AC1014", Version::R14},   {"AC1015", Version::R2000},
    {"AC1018", Version::R2004}, {"AC1021", Version::R2007}, {"AC1024", Version::R2010},
    {"AC1027", Version::R2013}, {"AC1032", Version::R2018},
};

// The leading byte's high bits give the sequence length and each later byte carries six bits: 0xE9
// becomes C3 A9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

bool versionFromId(const char* id6, Version& out) {
    for (const auto& v : kVersions)
        if (std::memcmp(v.id, id6, 6) == 0) {
            out = v.v;
            return true;
        }
    return false;
}

const char* versionId(Version v) {
    for (const auto& e : kVersions)
        if (e.v == v) return e.id;
    return "";
}

std::string DwgText::utf8() const {
    std::string out;
    if (unicode) {
        for (size_t i = 0; i < wide.size(); ++i) {
            uint32_t c = wide[i];
            // A high and a low surrogate form one code point: D83D DE00 gives 0x1F600. An unpaired
            // one is encoded as it stands.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                wide[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
                ++i;
            }
            appendUtf8(out, c);
        }
    } else {
        // Each byte is taken as the code point of the same number; unsigned char keeps values
        // above 0x7F from turning negative.
        for (unsigned char c : raw) appendUtf8(out, c);
    }
    return out;
}

}  // namespace dwg
