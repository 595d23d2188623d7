// 2007 layout: Reed-Solomon coded file header, page map, section map and data pages.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "kit/dwg/Decompressor2007.h"
#include "kit/dwg/PageWorkers.h"
#include "kit/dwg/ReedSolomon2007.h"
#include "kit/dwg/Sections.h"

namespace dwg {
namespace {

// Page addresses are stored relative to this file offset, so it is added to the page map's own
// offset as well as to the running offsets built from that map.
constexpr uint64_t kPagesBase = 0x480;
// Decompressed sections may not outgrow the file by more than this (a flipped size must not
// allocate gigabytes).
size_t maxSectionSize(size_t fileSize) {
    // The limit is 64 times the file size, held between 16 MiB and 1 GiB: a 100 KB file gets the
    // 16 MiB floor, a 1 MiB file gets 64 MiB, and from 16 MiB upwards the limit is 1 GiB.
    // Comparing with ceiling / 64 first keeps the multiplication from overflowing.
    const size_t floor = size_t(1) << 24, ceiling = size_t(1) << 30;
    size_t limit = fileSize < ceiling / 64 ? fileSize * 64 : ceiling;
    return limit < floor ? floor : limit;
}

// Shifts the bytes in from the highest down, so the result depends on neither the byte order of
// the host nor the alignment of p. The caller must guarantee eight readable bytes.
uint64_t le64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A page's data: stored when it did not shrink, else compressed; short output is padded with zeros.
void expandInto(const uint8_t* data, size_t compSize, uint8_t* out, size_t uncompSize) {
    if (uncompSize == 0) return;   // out may be an empty section's (null)
    if (compSize >= uncompSize) {
        std::memcpy(out, data, uncompSize);
        return;
    }
    size_t n = decompress2007Into(data, compSize, out, uncompSize);
    std::memset(out + n, 0, uncompSize - n);
}

std::vector<uint8_t> expand(const uint8_t* data, size_t compSize, size_t uncompSize) {
    std::vector<uint8_t> out(uncompSize);
    expandInto(data, compSize, out.data(), uncompSize);
    return out;
}

// A system page: 'factor' copies of the (compressed) data, RS (255, 239) coded, interleaved.
std::vector<uint8_t> readSystemPage(const uint8_t* file, size_t size, uint64_t address, uint64_t comp,
                                    uint64_t uncomp, uint64_t factor, const char* what,
                                    const ProblemReporter& problems) {
    // These bounds come before the arithmetic: with comp at most 1 GiB and factor at most 1024,
    // aligned * factor stays near 2^40 and cannot wrap in 64 bits. A zero factor would ask for no
    // code words at all.
    if (comp > maxSectionSize(size) || uncomp > maxSectionSize(size) || factor == 0 || factor > 1024)
        throw DwgError(std::string(what) + ": implausible sizes");
    if (address > size) throw DwgError(std::string(what) + ": page outside the file");
    uint64_t aligned = (comp + 7) & ~uint64_t(7);
    // Rounds up to whole code words of 239 data bytes: comp 100 aligns to 104, factor 3 makes 312,
    // and (312 + 238) / 239 gives 2 blocks.
    size_t blocks = static_cast<size_t>((aligned * factor + 238) / 239);
    std::vector<uint8_t> data =
        reedSolomonData(file + address, size - static_cast<size_t>(address), blocks, 239, true);
    if (data.size() < comp) throw DwgError(std::string(what) + ": coded data too short");
    // Damage is reported but does not stop the read; the page is still expanded from the bytes at
    // hand.
    if (size_t bad = reedSolomonBadWords(file + address, size - static_cast<size_t>(address), blocks, 239,
                                         kRsSystemPoly))
        problems.report(ProblemKind::BadCrc, what, std::to_string(bad) + " damaged Reed-Solomon code words");
    return expand(data.data(), static_cast<size_t>(comp), static_cast<size_t>(uncomp));
}

}  // namespace

SectionSet readLayout2007(const uint8_t* file, size_t size, const ProblemReporter& problems,
                          const Unlocker& unlock, unsigned threadsAsked) {
    if (size < 0x480) throw DwgError("file header: file too short");
    SectionSet set;
    if (!versionFromId(reinterpret_cast<const char*>(file), set.version))
        throw DwgError("file header: unknown version");
    set.maintenance = file[0x0B];
    set.codePage = static_cast<uint16_t>(file[0x13] | (file[0x14] << 8));
    set.securityFlags = le32(file + 0x18);

    // File header: three RS (255, 239) code words at 0x80.
    std::vector<uint8_t> coded = reedSolomonData(file + 0x80, 0x3D8, 3, 239, true);
    if (size_t bad = reedSolomonBadWords(file + 0x80, 0x3D8, 3, 239, kRsSystemPoly))
        problems.report(ProblemKind::BadCrc, "file header", std::to_string(bad) + " damaged Reed-Solomon code words");
    int32_t comprLen = static_cast<int32_t>(le32(&coded[0x18]));
    std::vector<uint8_t> fh;
    if (comprLen < 0) {
        size_t n = static_cast<size_t>(-static_cast<int64_t>(comprLen));
        if (n > coded.size() - 0x20) throw DwgError("file header: stored size too large");
        fh.assign(coded.begin() + 0x20, coded.begin() + 0x20 + n);
    } else {
        if (static_cast<size_t>(comprLen) > coded.size() - 0x20) throw DwgError("file header: compressed size too large");
        fh = decompress2007(&coded[0x20], static_cast<size_t>(comprLen), 0x110);
    }
    if (fh.size() < 0x110) throw DwgError("file header: too short after decompression");
    auto f = [&](size_t off) { return le64(&fh[off]); };
    if (f(0x08) > size)
        problems.report(ProblemKind::Truncated, "file header",
                        "file is " + std::to_string(size) + " bytes, header says " + std::to_string(f(0x08)));
    uint64_t pagesMapFactor = f(0x18);
    uint64_t pagesMapOffset = f(0x38);
    uint64_t pagesMapComp = f(0x50), pagesMapUncomp = f(0x58);
    uint64_t sectionsMapComp = f(0xB0), sectionsMapId = f(0xC0), sectionsMapUncomp = f(0xC8);
    uint64_t sectionsMapFactor = f(0xD8);

    if (pagesMapOffset > size) throw DwgError("page map: outside the file");
    std::vector<uint8_t> pm = readSystemPage(file, size, kPagesBase + pagesMapOffset, pagesMapComp,
                                             pagesMapUncomp, pagesMapFactor, "page map", problems);
    struct Page { uint64_t offset = 0, size = 0; };
    std::map<int64_t, Page> pages;
    uint64_t offset = 0;
    for (size_t p = 0; p + 16 <= pm.size(); p += 16) {
        uint64_t psize = le64(&pm[p]);
        int64_t id = static_cast<int64_t>(le64(&pm[p + 8]));
        if (psize > size) throw DwgError("page map: page larger than the file");
        pages[id < 0 ? -id : id] = Page{offset, psize};
        offset += psize;
    }
    auto smPage = pages.find(static_cast<int64_t>(sectionsMapId));
    if (smPage == pages.end()) throw DwgError("section map: page not in the page map");
    std::vector<uint8_t> sm = readSystemPage(file, size, kPagesBase + smPage->second.offset, sectionsMapComp,
                                             sectionsMapUncomp, sectionsMapFactor, "section map", problems);

    // The descriptions first: the security section must be read before any encrypted one.
    struct Description {
        SectionInfo info;
        uint64_t encoding = 0;
        bool plausible = true;
        size_t pageList = 0;   // offset of its page list in the section map
        uint64_t numPages = 0;
    };
    std::vector<Description> descs;
    size_t p = 0;
    while (sm.size() - p >= 0x40) {
        Description desc;
        SectionInfo& info = desc.info;
        uint64_t dataSize = le64(&sm[p]);
        uint64_t maxSize = le64(&sm[p + 0x08]);
        uint64_t encryption = le64(&sm[p + 0x10]);
        uint64_t nameLength = le64(&sm[p + 0x20]);
        desc.encoding = le64(&sm[p + 0x30]);
        uint64_t numPages = le64(&sm[p + 0x38]);
        p += 0x40;
        if (nameLength > sm.size() - p) throw DwgError("section map: name runs past the map");
        for (size_t i = 0; i + 1 < nameLength; i += 2) {
            char16_t c = static_cast<char16_t>(sm[p + i] | (sm[p + i + 1] << 8));
            if (c == 0) break;
            info.name += static_cast<char>(c < 0x80 ? c : '?');
        }
        p += static_cast<size_t>(nameLength);
        info.address = -1;
        info.size = dataSize;
        info.pageCount = static_cast<uint32_t>(std::min<uint64_t>(numPages, 0xFFFFFFFF));
        info.encrypted = encryption == 1;
        info.compressed = true;
        if (numPages > (sm.size() - p) / 56) throw DwgError("section map: page list runs past the map");
        desc.pageList = p;
        desc.numPages = numPages;
        if (dataSize > maxSectionSize(size) || maxSize > maxSectionSize(size)) {
            problems.report(ProblemKind::BadStructure, "section map", info.name + ": implausible size");
            desc.plausible = false;
        }
        p += static_cast<size_t>(numPages) * 56;
        descs.push_back(std::move(desc));
    }

    // One page of a section as the section map lists it, and what became of it (reported in page order).
    struct PageEntry {
        uint64_t dataOffset = 0, uncomp = 0, comp = 0;
        int64_t id = 0;
    };
    struct PageOutcome {
        size_t badWords = 0;        // damaged Reed-Solomon code words
        bool unchecked = false;     // stored without a check of its own
        bool failed = false;        // it could not be read: its part of the section stays zero
        std::string error;
    };
    // Reads one page into buf. A page goes straight into the section when it fits and lands on bytes no page
    // wrote yet (buf[untouched, end) is still zero; a damaged page then leaves them as they were: zero); any
    // other through a copy, the excess past the section's end dropped.
    auto readPage = [&](const Description& desc, const PageEntry& pe, const PageDecryptor* decrypt,
                        SectionBytes& buf, size_t& untouched, PageOutcome& out) {
        try {
            auto pg = pages.find(pe.id < 0 ? -pe.id : pe.id);
            if (pg == pages.end()) throw DwgError("not in the page map");
            uint64_t a = kPagesBase + pg->second.offset;
            if (a > size || pg->second.size > size - a) throw DwgError("page outside the file");
            if (pe.comp > maxSectionSize(size) || pe.uncomp > maxSectionSize(size))
                throw DwgError("implausible page sizes");
            uint64_t aligned = (pe.comp + 7) & ~uint64_t(7);
            size_t blocks = static_cast<size_t>((aligned + 250) / 251);
            std::vector<uint8_t> data;
            if (desc.encoding == 4) {
                data = reedSolomonDataChecked(file + a, static_cast<size_t>(pg->second.size), blocks, out.badWords);
            } else {
                // Plain blocks: the data bytes come first, parity after them.
                if (pe.comp > pg->second.size) throw DwgError("page shorter than its data");
                out.unchecked = true;
                data.assign(file + a, file + a + pe.comp);   // parity layout unverified: not checked
            }
            if (data.size() < pe.comp) throw DwgError("coded data too short");
            if (decrypt) (*decrypt)(data.data(), static_cast<size_t>(pe.comp));
            if (pe.dataOffset > buf.size()) throw DwgError("page offset beyond the section size");
            size_t room = buf.size() - static_cast<size_t>(pe.dataOffset);
            const size_t at = static_cast<size_t>(pe.dataOffset);
            const size_t comp = static_cast<size_t>(pe.comp), uncomp = static_cast<size_t>(pe.uncomp);
            if (uncomp <= room && at >= untouched) {
                try {
                    expandInto(data.data(), comp, buf.data() + at, uncomp);
                } catch (const DwgError&) {
                    std::memset(buf.data() + at, 0, uncomp);
                    throw;
                }
                untouched = at + uncomp;
            } else {
                std::vector<uint8_t> decoded = expand(data.data(), comp, uncomp);
                const size_t n = std::min(room, decoded.size());
                if (n) std::memcpy(buf.data() + at, decoded.data(), n);
                untouched = std::max(untouched, at + n);
            }
        } catch (const DwgError& e) {
            out.failed = true;
            out.error = e.what();
        }
    };
    auto reportPage = [&](const Description& desc, const PageEntry& pe, const PageOutcome& out) {
        if (!out.badWords && !out.failed) return;
        const std::string where = desc.info.name + " page " + std::to_string(pe.id);
        if (out.badWords)
            problems.report(ProblemKind::BadCrc, where, std::to_string(out.badWords) + " damaged Reed-Solomon code words");
        if (out.failed) problems.report(ProblemKind::BadStructure, where, out.error);
    };
    // The pages of a large section decode on several threads when each has a part of the section of its own (in
    // order, none past the end, the last one's cut at the end): each then goes in as it would one after the
    // other, and the section comes out the same. Encrypted pages stay in one thread with their cipher.
    auto ownParts = [](const std::vector<PageEntry>& entries, size_t sectionSize) {
        uint64_t free = 0;   // the first byte no earlier page may write
        for (const PageEntry& pe : entries) {
            if (pe.dataOffset < free || pe.dataOffset > sectionSize) return false;
            free = pe.dataOffset + std::min<uint64_t>(pe.uncomp, sectionSize - pe.dataOffset);
        }
        return true;
    };
    constexpr size_t kThreadedPages = 16;

    auto pageEntries = [&](const Description& desc) {
        std::vector<PageEntry> entries(static_cast<size_t>(desc.numPages));
        for (size_t k = 0, q = desc.pageList; k < entries.size(); ++k, q += 56) {
            entries[k].dataOffset = le64(&sm[q]);
            entries[k].id = static_cast<int64_t>(le64(&sm[q + 0x10]));
            entries[k].uncomp = le64(&sm[q + 0x18]);
            entries[k].comp = le64(&sm[q + 0x20]);
        }
        return entries;
    };
    // A section whose pages own their parts: each page's part written whole by the thread that reads it.
    struct OwnedParts {
        const Description* desc = nullptr;
        std::vector<PageEntry> entries;
        SectionBytes bytes;
        std::vector<PageOutcome> outcomes;
    };
    auto ownedParts = [&](const Description& desc, std::vector<PageEntry> entries) {
        OwnedParts d;
        d.desc = &desc;
        d.outcomes.resize(entries.size());
        d.entries = std::move(entries);
        d.bytes = SectionBytes(static_cast<size_t>(desc.info.size));
        return d;
    };
    // Page k into its part; the first page also zeroes what lies before it.
    auto readOwnPart = [&](OwnedParts& d, size_t k) {
        const size_t at = static_cast<size_t>(d.entries[k].dataOffset);
        const size_t partEnd = k + 1 < d.entries.size() ? static_cast<size_t>(d.entries[k + 1].dataOffset) : d.bytes.size();
        if (k == 0) std::fill(d.bytes.begin(), d.bytes.begin() + long(at), uint8_t(0));
        size_t untouched = at;
        readPage(*d.desc, d.entries[k], nullptr, d.bytes, untouched, d.outcomes[k]);
        zeroRest(d.bytes, d.outcomes[k].failed ? at : untouched, partEnd);
    };
    // The problems of its pages in page order, as read one after the other; then its bytes.
    auto finishOwnedParts = [&](OwnedParts& d, bool& checked) {
        for (size_t k = 0; k < d.entries.size(); ++k) {
            checked &= !d.outcomes[k].unchecked;
            reportPage(*d.desc, d.entries[k], d.outcomes[k]);
        }
        return std::move(d.bytes);
    };
    // The pages of the given sections, all on the threads they are worth.
    auto readOwnedParts = [&](std::vector<OwnedParts>& sections) {
        std::vector<std::pair<size_t, size_t>> jobs;   // section, page
        for (size_t i = 0; i < sections.size(); ++i)
            for (size_t k = 0; k < sections[i].entries.size(); ++k) jobs.emplace_back(i, k);
        const unsigned threads = threadsAsked ? threadsAsked : pageThreads(jobs.size(), kThreadedPages);
        odworkers::runJobs(jobs.size(), threads, [&](size_t j) { readOwnPart(sections[jobs[j].first], jobs[j].second); });
    };

    // Without encrypted sections, the pages of every section whose pages own their parts are read at once, so that
    // small sections share the threads with the large one instead of taking their turn alone; each section's
    // problems are still reported in its turn. The reference road (one thread asked) reads one page after another.
    std::vector<OwnedParts> readAhead;
    bool anyEncrypted = false;
    for (const Description& d : descs) anyEncrypted |= d.info.encrypted && d.plausible && d.numPages > 0;
    if (threadsAsked != 1 && !anyEncrypted) {
        for (const Description& d : descs) {
            if (!d.plausible || d.numPages == 0) continue;
            std::vector<PageEntry> entries = pageEntries(d);
            if (ownParts(entries, static_cast<size_t>(d.info.size))) readAhead.push_back(ownedParts(d, std::move(entries)));
        }
        readOwnedParts(readAhead);
    }

    auto readSection = [&](const Description& desc, const PageDecryptor* decrypt, bool& checked) {
        for (OwnedParts& d : readAhead)
            if (d.desc == &desc) {
                SectionBytes bytes = finishOwnedParts(d, checked);
                d.desc = nullptr;   // taken: a second read of it reads it again
                return bytes;
            }
        const size_t sectionSize = static_cast<size_t>(desc.info.size);
        std::vector<PageEntry> entries = pageEntries(desc);
        // Also on one thread when the count is not asked for: the section is then not zeroed before its pages land.
        if (threadsAsked != 1 && !decrypt && ownParts(entries, sectionSize)) {
            std::vector<OwnedParts> one;
            one.push_back(ownedParts(desc, std::move(entries)));
            readOwnedParts(one);
            return finishOwnedParts(one.front(), checked);
        }
        SectionBytes buf(sectionSize, 0);
        size_t untouched = 0;
        for (const PageEntry& pe : entries) {
            PageOutcome out;
            readPage(desc, pe, decrypt, buf, untouched, out);
            checked &= !out.unchecked;
            reportPage(desc, pe, out);
        }
        return buf;
    };

    readSectionsOfLayout(descs, [](const Description& d) { return d.numPages > 0; }, readSection, unlock, problems, set);
    return set;
}

}  // namespace dwg
