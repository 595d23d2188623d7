#pragma once
// File layouts of each release family, reduced to the same result: the logical sections' bytes.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/dwg/DwgError.h"
#include "kit/dwg/DwgTypes.h"
#include "kit/dwg/SecuritySection.h"

namespace dwg {

// The bytes of a logical section. Bytes made by a size alone are left as they are: the pages of a section read on
// several threads write all of it, zeros where no page lands, each on its own thread, so that the section is not
// written twice (and its memory not first touched) on the reading thread. Every other road fills it with zeros.
template <class T>
struct SectionAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = SectionAllocator<U>;
    };
    SectionAllocator() = default;
    template <class U>
    SectionAllocator(const SectionAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using SectionBytes = std::vector<uint8_t, SectionAllocator<uint8_t>>;

// On a thread of its own, a page zeroes what it left of its part, [from, partEnd), as a section zeroed first
// would hold there.
inline void zeroRest(SectionBytes& buf, size_t from, size_t partEnd) {
    if (partEnd > from) std::fill(buf.begin() + long(from), buf.begin() + long(partEnd), uint8_t(0));
}

struct SectionInfo {
    std::string name;      // "AcDb:Header", ...; R13-R15 locators are named the same way
    int64_t address = 0;   // R13-R15 file offset, else -1
    uint64_t size = 0;
    uint32_t pageCount = 0;
    bool compressed = false;
    bool encrypted = false;
};

// R13-R15: the second file header near the end of the file (validated, not decoded further).
struct SecondHeader {
    bool found = false;
    uint64_t address = 0;   // of its start sentinel
    uint32_t size = 0;
    char versionId[7] = {};
};

struct SectionSet {
    Version version = Version::R2000;
    uint8_t maintenance = 0;
    uint16_t codePage = 0;
    uint32_t securityFlags = 0;
    bool passwordProtected = false;   // some sections were decrypted with a password
    std::vector<SectionInfo> list;
    // Logical section bytes by name (2004+). R13-R15 keep the file itself and locators.
    std::map<std::string, SectionBytes> data;
    // Sections whose every page passed the page's own check (2004+ checksum, 2007 Reed-Solomon words) and
    // was read without a problem: their bytes are the writer's.
    std::set<std::string> intact;
    SecondHeader secondHeader;
    const SectionBytes* find(const std::string& name) const {
        auto it = data.find(name);
        return it == data.end() ? nullptr : &it->second;
    }
};

// The last step of the 2004 and 2007 layouts, over their own section descriptions (each with `info` and
// `plausible`): when a section with pages is encrypted, the security section is read and unlock asked for the
// decryptor; then every plausible section is read into set.data and every description listed.
// hasPages(desc) tells whether a description has pages; readSection(desc, decryptor or null, checked) its bytes,
// clearing checked when a page was taken without a check of its own. A section whose pages were all checked and
// read without a problem is listed in set.intact.
template <class Description, class HasPages, class ReadSection>
void readSectionsOfLayout(const std::vector<Description>& descs, HasPages hasPages, ReadSection readSection,
                          const Unlocker& unlock, const ProblemReporter& problems, SectionSet& set) {
    PageDecryptor decryptor;
    bool anyEncrypted = false;
    for (const Description& d : descs) anyEncrypted |= d.info.encrypted && d.plausible && hasPages(d);
    if (anyEncrypted) {
        const Description* security = nullptr;
        for (const Description& d : descs)
            if (d.info.name == "AcDb:Security" && d.plausible) security = &d;
        if (!security) throw DwgError("encrypted sections without a security section");
        if (security->info.encrypted) throw DwgError("security section: encrypted itself");
        bool checked = true;
        SectionBytes sec = readSection(*security, nullptr, checked);
        SecurityInfo si = parseSecuritySection(sec.data(), sec.size());
        if (!unlock) throw DwgError("the drawing is password-protected");
        decryptor = unlock(si);
        if (!decryptor) throw DwgError("the drawing is password-protected");
        set.passwordProtected = true;
    }
    for (const Description& d : descs) {
        if (d.plausible) {
            bool checked = true;
            const size_t problemsBefore = problems.count();
            SectionBytes buf = readSection(d, d.info.encrypted ? &decryptor : nullptr, checked);
            if (!d.info.name.empty()) {
                if (checked && problems.count() == problemsBefore) set.intact.insert(d.info.name);
                set.data[d.info.name] = std::move(buf);
            }
        }
        set.list.push_back(d.info);
    }
}

// R13-R15: the file header and its section locators. Sections stay in the file (address + size).
SectionSet readLayoutR15(const uint8_t* file, size_t size, const ProblemReporter& problems);

// 2004, 2010, 2013, 2018: encrypted file header, page map, section map, LZ77 pages. Sections
// encrypted with a password are decrypted through the decryptor that unlock returns; without an
// unlocker such a file throws DwgError. The pages of a large section decode on up to pageThreads
// threads (0: as many as help, 1: one after the other); the result is the same.
SectionSet readLayout2004(const uint8_t* file, size_t size, const ProblemReporter& problems,
                          const Unlocker& unlock = {}, unsigned pageThreads = 0);

// 2007: Reed-Solomon coded header and pages, its own compression; password-protected and pages on
// threads as above.
SectionSet readLayout2007(const uint8_t* file, size_t size, const ProblemReporter& problems,
                          const Unlocker& unlock = {}, unsigned pageThreads = 0);

}  // namespace dwg
