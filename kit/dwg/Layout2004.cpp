// 2004-family layout: encrypted file header, page map, section map and compressed data pages.
#include <algorithm>
#include <cstring>
#include <string>

#include "kit/dwg/BitReader.h"
#include "kit/dwg/Crc.h"
#include "kit/dwg/Decompressor2004.h"
#include "kit/dwg/PageWorkers.h"
#include "kit/dwg/Sections.h"

namespace dwg {
namespace {

// Tags that open each kind of page. The two map tags are compared as stored, the data page tag
// only after the page header has been unmasked.
constexpr uint32_t kPageMapType = 0x41630E3B;
constexpr uint32_t kSectionMapType = 0x4163003B;
constexpr uint32_t kDataPageType = 0x4163043B;
// Decompressed sections may not outgrow the file by more than this (a flipped size must not
// allocate gigabytes).
size_t maxSectionSize(size_t fileSize) {
    // Allows 64 times the file size, but at least 16 MiB and at most 1 GiB: a 100 KB file gets 16
    // MiB, a 1 MiB file 64 MiB. Comparing with ceiling / 64 first keeps the multiplication from
    // overflowing.
    const size_t floor = size_t(1) << 24, ceiling = size_t(1) << 30;
    size_t limit = fileSize < ceiling / 64 ? fileSize * 64 : ceiling;
    return limit < floor ? floor : limit;
}

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t le64(const uint8_t* p) { return le32(p) | (uint64_t(le32(p + 4)) << 32); }

struct PageLoc {
    int32_t number = 0;
    // Computed by adding up page sizes; the page map does not store it.
    uint64_t address = 0;
    uint32_t size = 0;
};

// A system page (page map or section map) at the given address: 20-byte header, compressed data.
std::vector<uint8_t> readSystemPage(const uint8_t* file, size_t size, uint64_t address,
                                    uint32_t expectType, const char* what,
                                    const ProblemReporter& problems) {
    // Testing address > size first keeps size - address from wrapping; later checks use the same
    // pattern.
    if (address > size || size - address < 20) throw DwgError(std::string(what) + ": page outside the file");
    const uint8_t* h = file + address;
    uint32_t type = le32(h);
    uint32_t decomp = le32(h + 4);
    uint32_t comp = le32(h + 8);
    uint32_t method = le32(h + 12);
    uint32_t checksum = le32(h + 16);
    if (type != expectType) throw DwgError(std::string(what) + ": wrong page type");
    if (comp > size - address - 20) throw DwgError(std::string(what) + ": data runs past the file");
    if (decomp > maxSectionSize(size)) throw DwgError(std::string(what) + ": implausible size");
    // The checksum covers the header with its own field set to zero, so that is done on a copy.
    // The header's sum then seeds the sum over the data.
    uint8_t hdr[20];
    std::memcpy(hdr, h, 20);
    std::memset(hdr + 16, 0, 4);
    uint32_t sum = pageChecksum(pageChecksum(0, hdr, 20), h + 20, comp);
    // A mismatch is only reported, since the contents may still be usable; the size checks below
    // do throw.
    if (sum != checksum) problems.report(ProblemKind::BadCrc, what, "page checksum mismatch");
    if (method == 2) {
        std::vector<uint8_t> out = decompress2004(h + 20, comp, decomp);
        if (out.size() != decomp) throw DwgError(std::string(what) + ": decompressed size mismatch");
        return out;
    }
    // Any method other than 2 is taken as stored data, where both sizes have to agree.
    if (comp != decomp) throw DwgError(std::string(what) + ": stored size mismatch");
    return std::vector<uint8_t>(h + 20, h + 20 + comp);
}

}  // namespace

SectionSet readLayout2004(const uint8_t* file, size_t size, const ProblemReporter& problems,
                          const Unlocker& unlock, unsigned threadsAsked) {
    if (size < 0x100) throw DwgError("file header: file too short");
    SectionSet set;
    if (!versionFromId(reinterpret_cast<const char*>(file), set.version))
        throw DwgError("file header: unknown version");
    set.maintenance = file[0x0B];
    set.codePage = static_cast<uint16_t>(file[0x13] | (file[0x14] << 8));
    set.securityFlags = le32(file + 0x18);

    uint8_t hd[0x6C];
    uint32_t seed = 1;
    for (size_t i = 0; i < sizeof hd; ++i) {
        seed = seed * 0x343FD + 0x269EC3;
        hd[i] = static_cast<uint8_t>(file[0x80 + i] ^ static_cast<uint8_t>(seed >> 16));
    }
    if (std::memcmp(hd, "AcFssFcAJMB", 11) != 0)
        throw DwgError("file header: encrypted header has no file id");
    uint32_t storedCrc = le32(hd + 0x68);
    std::memset(hd + 0x68, 0, 4);
    if (crc32(hd, sizeof hd, 0) != storedCrc)
        problems.report(ProblemKind::BadCrc, "file header", "header CRC-32 mismatch");
    // The header is repeated at the end of the file; a shorter file lost its tail.
    uint64_t secondHeader = le64(hd + 0x34);
    if (secondHeader > size || size - secondHeader < 0x6C)
        problems.report(ProblemKind::Truncated, "file header", "second header lies past the end of the file");
    uint32_t pageMapId = le32(hd + 0x50);
    uint64_t pageMapAddress = le64(hd + 0x54) + 0x100;
    uint32_t sectionMapId = le32(hd + 0x5C);
    (void)pageMapId;

    // Page map: (number, size) pairs; pages follow one another from 0x100.
    std::vector<uint8_t> pm =
        readSystemPage(file, size, pageMapAddress, kPageMapType, "page map", problems);
    std::map<int32_t, PageLoc> pages;
    uint64_t address = 0x100;
    for (size_t p = 0; p + 8 <= pm.size();) {
        PageLoc loc;
        loc.number = static_cast<int32_t>(le32(&pm[p]));
        loc.size = le32(&pm[p + 4]);
        loc.address = address;
        p += 8;
        if (loc.number < 0) p += 16;   // gap: parent, left, right, 0
        else pages[loc.number] = loc;
        address += loc.size;
    }

    auto sm = pages.find(static_cast<int32_t>(sectionMapId));
    if (sm == pages.end()) throw DwgError("section map: page not in the page map");
    std::vector<uint8_t> smap =
        readSystemPage(file, size, sm->second.address, kSectionMapType, "section map", problems);
    if (smap.size() < 20) throw DwgError("section map: too short");

    // The descriptions first: the security section must be read before any encrypted one.
    struct PageRef {
        int32_t number;
        uint32_t dataSize;
        uint64_t start;
    };
    struct Description {
        SectionInfo info;
        uint32_t maxPage = 0;
        bool plausible = true;
        std::vector<PageRef> pages;
    };
    std::vector<Description> descs;
    uint32_t numDesc = le32(&smap[0]);
    size_t p = 20;
    for (uint32_t d = 0; d < numDesc; ++d) {
        if (smap.size() - p < 0x60) throw DwgError("section map: description truncated");
        Description desc;
        SectionInfo& info = desc.info;
        uint64_t secSize = le64(&smap[p]);
        uint32_t pageCount = le32(&smap[p + 8]);
        desc.maxPage = le32(&smap[p + 0x0C]);
        uint32_t compressed = le32(&smap[p + 0x14]);
        uint32_t encrypted = le32(&smap[p + 0x1C]);
        char name[65] = {};
        std::memcpy(name, &smap[p + 0x20], 64);
        p += 0x60;
        info.name = name;
        info.address = -1;
        info.size = secSize;
        info.pageCount = pageCount;
        info.compressed = compressed == 2;
        info.encrypted = encrypted == 1;
        if (pageCount > (smap.size() - p) / 16) throw DwgError("section map: page list truncated");
        if (secSize > maxSectionSize(size) || desc.maxPage > maxSectionSize(size)) {
            problems.report(ProblemKind::BadStructure, "section map", info.name + ": implausible size");
            desc.plausible = false;
        } else {
            desc.pages.reserve(pageCount);
            for (uint32_t k = 0; k < pageCount; ++k)
                desc.pages.push_back(PageRef{static_cast<int32_t>(le32(&smap[p + 16 * size_t(k)])),
                                             le32(&smap[p + 16 * size_t(k) + 4]),
                                             le64(&smap[p + 16 * size_t(k) + 8])});
        }
        p += size_t(pageCount) * 16;
        descs.push_back(std::move(desc));
    }

    // What became of one page, reported in page order once it is read.
    struct PageOutcome {
        bool sizeDiffers = false;   // its header's size is not the section map's
        bool sumBad = false;        // its checksum does not match
        bool failed = false;        // it could not be read: its part of the section stays zero
        std::string error;
    };
    // Reads one page into buf. A page goes straight into the section when it fits and lands on bytes no page
    // wrote yet (buf[untouched, end) is still zero): the decompressor's word copies may run up to 16 bytes past
    // its output, and those (or all of a damaged page) are zeroed again. Any other page goes through a
    // page-sized buffer, the excess past the section's end dropped.
    auto readPage = [&](const Description& desc, const PageRef& ref, const PageDecryptor* decrypt,
                        std::vector<uint8_t>& plain, SectionBytes& buf, size_t& untouched,
                        PageOutcome& out) {
        const SectionInfo& info = desc.info;
        try {
            auto pl = pages.find(ref.number);
            if (pl == pages.end()) throw DwgError("not in the page map");
            uint64_t a = pl->second.address;
            if (a > size || size - a < 32) throw DwgError("page header outside the file");
            uint8_t hdr[32];
            std::memcpy(hdr, file + a, 32);
            uint32_t mask = 0x4164536B ^ static_cast<uint32_t>(a);
            for (int j = 0; j < 8; ++j) {
                uint32_t v = le32(hdr + 4 * j) ^ mask;
                for (int b = 0; b < 4; ++b) hdr[4 * j + b] = static_cast<uint8_t>(v >> (8 * b));
            }
            if (le32(hdr) != kDataPageType) throw DwgError("wrong data page type");
            uint32_t comp = le32(hdr + 8);
            if (comp > size - a - 32) throw DwgError("page data runs past the file");
            out.sizeDiffers = comp != ref.dataSize && ref.dataSize != 0;
            const uint8_t* data = file + a + 32;
            bool sumOk = pageChecksum(0, data, comp) == le32(hdr + 0x1C);
            if (decrypt) {
                plain.assign(data, data + comp);
                (*decrypt)(plain.data(), plain.size());
                data = plain.data();
                // Writers may sum the page before or after encrypting it.
                if (!sumOk) sumOk = pageChecksum(0, data, comp) == le32(hdr + 0x1C);
            }
            out.sumBad = !sumOk;
            if (ref.start > buf.size()) throw DwgError("page start beyond the section size");
            size_t room = buf.size() - static_cast<size_t>(ref.start);
            if (info.compressed) {
                const size_t pageMax = desc.maxPage ? desc.maxPage : room;
                const size_t at = static_cast<size_t>(ref.start);
                if (pageMax && pageMax <= room && at >= untouched) {
                    size_t n = 0;
                    try {
                        n = decompress2004Into(data, comp, buf.data() + at, pageMax);
                    } catch (const DwgError&) {
                        std::memset(buf.data() + at, 0, pageMax);
                        throw;
                    }
                    std::memset(buf.data() + at + n, 0, std::min<size_t>(16, pageMax - n));
                    untouched = at + n;
                } else {
                    std::vector<uint8_t> decoded = decompress2004(data, comp, pageMax);
                    const size_t n = std::min(room, decoded.size());
                    if (n) std::memcpy(buf.data() + at, decoded.data(), n);
                    untouched = std::max(untouched, at + n);
                }
            } else {
                const size_t n = std::min<size_t>(room, comp);
                if (n) std::memcpy(buf.data() + ref.start, data, n);
                untouched = std::max(untouched, static_cast<size_t>(ref.start) + n);
            }
        } catch (const DwgError& e) {
            out.failed = true;
            out.error = e.what();
        }
    };
    auto reportPage = [&](const Description& desc, const PageRef& ref, const PageOutcome& out) {
        if (!out.sizeDiffers && !out.sumBad && !out.failed) return;
        const std::string where = desc.info.name + " page " + std::to_string(ref.number);
        if (out.sizeDiffers) problems.report(ProblemKind::BadStructure, where, "size differs from the section map");
        if (out.sumBad) problems.report(ProblemKind::BadCrc, where, "page data checksum mismatch");
        if (out.failed) problems.report(ProblemKind::BadStructure, where, out.error);
    };
    // The compressed pages of a large section decode on several threads when each has a part of the section of
    // its own (in order, none past the end, the last one's cut at the end): each then goes in as it would one
    // after the other, and the section comes out the same. Encrypted pages stay in one thread with their cipher.
    auto ownParts = [&](const Description& desc, size_t sectionSize) {
        if (!desc.info.compressed || desc.maxPage == 0) return false;
        uint64_t free = 0;   // the first byte no earlier page may write
        for (const PageRef& ref : desc.pages) {
            if (ref.start < free || ref.start > sectionSize) return false;
            free = ref.start + std::min<uint64_t>(desc.maxPage, sectionSize - ref.start);
        }
        return true;
    };
    constexpr size_t kThreadedPages = 16;

    // Every page carries a checksum, checked above: checked stays set.
    auto readSection = [&](const Description& desc, const PageDecryptor* decrypt, bool& /*checked*/) {
        const SectionInfo& info = desc.info;
        const size_t sectionSize = static_cast<size_t>(info.size);
        const unsigned threads =
            decrypt ? 1 : threadsAsked ? threadsAsked : pageThreads(desc.pages.size(), kThreadedPages);
        // Also on one thread when the count is not asked for: the section is then not zeroed before its pages land.
        if (threadsAsked != 1 && !decrypt && ownParts(desc, sectionSize)) {
            SectionBytes buf(sectionSize);   // each page's part written whole by its thread
            std::vector<PageOutcome> outcomes(desc.pages.size());
            odworkers::runJobs(desc.pages.size(), threads, [&](size_t i) {
                std::vector<uint8_t> unused;   // for decrypted bytes: none here
                const size_t at = static_cast<size_t>(desc.pages[i].start);
                const size_t partEnd = i + 1 < desc.pages.size() ? static_cast<size_t>(desc.pages[i + 1].start) : sectionSize;
                if (i == 0) std::fill(buf.begin(), buf.begin() + long(at), uint8_t(0));
                size_t untouched = at;
                readPage(desc, desc.pages[i], nullptr, unused, buf, untouched, outcomes[i]);
                zeroRest(buf, outcomes[i].failed ? at : untouched, partEnd);
            });
            for (size_t i = 0; i < desc.pages.size(); ++i) reportPage(desc, desc.pages[i], outcomes[i]);
            return buf;
        }
        SectionBytes buf(sectionSize, 0);
        size_t untouched = 0;
        std::vector<uint8_t> plain;
        for (const PageRef& ref : desc.pages) {
            PageOutcome out;
            readPage(desc, ref, decrypt, plain, buf, untouched, out);
            reportPage(desc, ref, out);
        }
        return buf;
    };

    readSectionsOfLayout(descs, [](const Description& d) { return !d.pages.empty(); }, readSection, unlock, problems, set);
    return set;
}

}  // namespace dwg
