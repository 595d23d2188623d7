// R13-R15 file header: version, code page and section locators.
#include <algorithm>
#include <cstring>
#include <string>

#include "kit/dwg/BitReader.h"
#include "kit/dwg/Crc.h"
#include "kit/dwg/Sections.h"

namespace dwg {
namespace {
const uint8_t kHeaderEndSentinel[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                        0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
// One table serves both ends, since the closing sentinel is the bitwise complement: 0xD4 at the
// start is matched by 0x2B at the end.
const uint8_t kSecondHeaderSentinel[16] = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                           0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};
// Indexed by the locator's record number. readSecondHeader searches set.list for "AcDb:Handles",
// so that spelling must stay the same in both places.
const char* kLocatorNames[] = {"AcDb:Header", "AcDb:Classes", "AcDb:Handles",
                               "AcDb:ObjFreeSpace", "AcDb:Template", "AcDb:AuxHeader"};
// The second header sits after the object map; it knows its own address and ends with the
// complement of its start sentinel.
void readSecondHeader(const uint8_t* file, size_t size, SectionSet& set, const ProblemReporter& problems) {
    // Without a handles locator the search starts at the beginning of the file.
    uint64_t from = 0;
    for (const auto& s : set.list)
        if (s.name == "AcDb:Handles" && s.address >= 0) from = uint64_t(s.address);
    if (from >= size) return;
    const uint8_t* begin = file + from;
    const uint8_t* end = file + size;
    const uint8_t* hit = std::search(begin, end, kSecondHeaderSentinel, kSecondHeaderSentinel + 16);
    if (hit == end) {
        problems.report(ProblemKind::Truncated, "second header", "not found");
        return;
    }
    // A reference into set: fields read before a fault stay filled in, and found tells whether the
    // reading got to the end.
    SecondHeader& sh = set.secondHeader;
    sh.address = static_cast<uint64_t>(hit - file);
    BitReader r(hit + 16, static_cast<size_t>(end - hit - 16), set.version);
    // Errors thrown by the reader become a report, so the file header already decoded is kept.
    try {
        sh.size = r.RL();
        uint32_t self = static_cast<uint32_t>(r.BL());
        for (int i = 0; i < 6; ++i) sh.versionId[i] = static_cast<char>(r.RC());
        if (self != sh.address)
            problems.report(ProblemKind::BadStructure, "second header", "stored address differs from its place");
        if (std::memcmp(sh.versionId, versionId(set.version), 6) != 0)
            problems.report(ProblemKind::BadStructure, "second header", "version differs from the file header");
        // With a stored size of 0x100 the end sentinel is expected 0x110 bytes after hit.
        size_t endAt = 16 + size_t(sh.size);   // the size counts from the end of the sentinel
        // The first test must come first, as it keeps the subtraction in the second from wrapping;
        // the second makes room for the 16 bytes compared below.
        if (endAt > size_t(end - hit) || size_t(end - hit) - endAt < 16) {
            problems.report(ProblemKind::Truncated, "second header", "runs past the end of the file");
            return;
        }
        bool closed = true;
        for (int i = 0; i < 16; ++i)
            if (hit[endAt + i] != static_cast<uint8_t>(~kSecondHeaderSentinel[i])) closed = false;
        if (!closed) problems.report(ProblemKind::BadStructure, "second header", "missing end sentinel");
        // Also set after a mismatch in address, version or end sentinel, which are reported
        // without ending the read.
        sh.found = true;
    } catch (const DwgError& e) {
        problems.report(ProblemKind::Truncated, "second header", e.what());
    }
}

}  // namespace

// One reader walks the header in file order, because the place of the CRC depends on where the
// locator list ends.
SectionSet readLayoutR15(const uint8_t* file, size_t size, const ProblemReporter& problems) {
    // 0x19 is where the locator count ends: 0x13, plus two bytes of code page and four of count.
    if (size < 0x19) throw DwgError("file header: file too short");
    SectionSet set;
    if (!versionFromId(reinterpret_cast<const char*>(file), set.version))
        throw DwgError("file header: unknown version");
    BitReader r(file, size, set.version);
    r.seekBit(0x0B * 8);
    set.maintenance = r.RC();
    r.seekBit(0x13 * 8);
    set.codePage = r.RS();
    uint32_t count = r.RL();
    if (count > 16) {
        problems.report(ProblemKind::BadStructure, "file header",
                        "implausible locator count " + std::to_string(count));
        // With the count dropped to zero, the CRC and sentinel are looked for directly behind the
        // count field, so further reports are likely to follow.
        count = 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        SectionInfo s;
        uint8_t rec = r.RC();
        s.address = r.RL();
        s.size = r.RL();
        s.name = rec < 6 ? kLocatorNames[rec] : "locator " + std::to_string(rec);
        // The address is tested first so that size minus address cannot wrap. A locator that fails
        // is reported but still added to the list.
        if (s.address < 0 || uint64_t(s.address) > size || s.size > size - uint64_t(s.address))
            problems.report(ProblemKind::BadOffset, "file header",
                            s.name + " lies outside the file");
        set.list.push_back(s);
    }
    // Taken before the stored CRC is read, since the sum covers the bytes in front of it: six
    // locators of nine bytes give 25 + 54 = 79.
    size_t crcPos = r.bitPos() / 8;
    uint16_t stored = r.RS();
    uint16_t plain = crc16(file, crcPos, 0);
    static const uint16_t kXor[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
    // Two forms are accepted: a CRC seeded with 0xC0C1, or one seeded with 0 and XORed with a
    // value chosen by the locator count. The table has seven entries, hence the test on count.
    bool ok = stored == crc16(file, crcPos, 0xC0C1) ||
              (count < 7 && stored == uint16_t(plain ^ kXor[count]));
    if (!ok) problems.report(ProblemKind::BadCrc, "file header", "header CRC mismatch");
    uint8_t sn[16] = {};
    // If fewer than 16 bytes are left, sn stays zero and the comparison reports a missing sentinel
    // instead of the read failing.
    if (r.bitsLeft() >= 128) r.SN(sn);
    if (std::memcmp(sn, kHeaderEndSentinel, 16) != 0)
        problems.report(ProblemKind::BadStructure, "file header", "missing end sentinel");
    // Comes last because it needs the version and the locator list.
    readSecondHeader(file, size, set, problems);
    return set;
}

}  // namespace dwg
