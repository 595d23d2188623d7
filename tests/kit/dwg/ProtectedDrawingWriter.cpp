/*
 * Rebuilds a drawing from its decoded sections rather than patching the old bytes. The source is
 * read into sections, a key is taken from the password, and an optional security section goes in
 * front. A Writer then appends pages to a copy of the first 0x100 bytes and hands out page numbers
 * as it goes. The order matters: data pages come first, then the section map that refers to their
 * numbers, then the page map that lists all pages with their sizes, and last the file header,
 * which needs the place of both maps.
 */
#include "ProtectedDrawingWriter.h"

#include <cstring>
#include <stdexcept>

#include "kit/Md5.h"
#include "kit/OdCrypt.h"
#include "kit/Rc4.h"
#include "kit/dwg/Crc.h"
#include "kit/dwg/Sections.h"
#include "tools/bench/DwgBytes.h"

namespace dwgtest {
namespace {

using dwgbytes::append32;
using dwgbytes::append64;
using dwgbytes::kMaxPage;
using dwgbytes::magic;
using dwgbytes::put32;
using dwgbytes::put64;

// One literal run and the end code; runs shorter than 4 bytes cannot be coded this way.
bool literalCode(const uint8_t* p, size_t n, std::vector<uint8_t>& out) {
    // Zero bytes give just the end code 0x11. One to three bytes return false with out left empty,
    // so the caller has to store the bytes plainly.
    out.clear();
    if (n > 0 && n < 4) return false;
    if (n >= 4 && n <= 0x12) {
        out.push_back(static_cast<uint8_t>(n - 3));
    } else if (n > 0x12) {
        out.push_back(0);
        // A long run is coded as zero bytes worth 0xFF each and a last byte from 1 to 0xFF. For n
        // = 0x7400, r is 29678: 116 zeros cover 29580 and the last byte is 98. Dividing r - 1
        // rather than r keeps the last byte from being 0, which would read as one more zero.
        size_t r = n - 0x12;
        for (size_t k = (r - 1) / 0xFF; k > 0; --k) out.push_back(0);
        out.push_back(static_cast<uint8_t>(r - 0xFF * ((r - 1) / 0xFF)));
    }
    out.insert(out.end(), p, p + n);
    out.push_back(0x11);
    return true;
}

// Appends pages to the growing file. A page's address is the size of out_ when it is begun, so
// out_ must already hold the 0x100 bytes of the head before the first page.
class Writer {
public:
    explicit Writer(std::vector<uint8_t> head) : out_(std::move(head)) {}

    // A data page; returns its page number and sets storedSize.
    int32_t dataPage(uint32_t& storedSize, uint32_t section, const uint8_t* p, size_t n, size_t start, bool compress, OdRc4* key,
                     bool sumPlain) {
        std::vector<uint8_t> stored;
        if (!compress || !literalCode(p, n, stored)) stored.assign(p, p + n);
        // This sum is taken before the cipher runs, because key->apply changes the stored bytes in
        // place. Compression also comes before encryption, so both sums cover the coded bytes, not
        // the section's own.
        uint32_t plainSum = dwg::pageChecksum(0, stored.data(), stored.size());
        if (key) key->apply(stored.data(), stored.size());
        uint32_t sum = sumPlain ? plainSum : dwg::pageChecksum(0, stored.data(), stored.size());
        std::vector<uint8_t> hdr(32, 0);
        put32(hdr, 0, 0x4163043B);
        put32(hdr, 4, section);
        put32(hdr, 8, static_cast<uint32_t>(stored.size()));
        put32(hdr, 12, static_cast<uint32_t>(n));
        put32(hdr, 16, static_cast<uint32_t>(start));
        put32(hdr, 0x1C, sum);
        // The header sum is computed while its own field at 0x18 is still zero, and is seeded with
        // the data sum, so it depends on both. A reader has to clear the field before checking it.
        put32(hdr, 0x18, dwg::pageChecksum(sum, hdr.data(), hdr.size()));
        uint64_t address = out_.size();
        // The mask depends on the page's address, so a finished page cannot be moved without
        // masking its header again.
        uint32_t mask = 0x4164536B ^ static_cast<uint32_t>(address);
        for (size_t j = 0; j < 32; j += 4) {
            uint32_t v = uint32_t(hdr[j]) | (uint32_t(hdr[j + 1]) << 8) | (uint32_t(hdr[j + 2]) << 16) |
                         (uint32_t(hdr[j + 3]) << 24);
            put32(hdr, j, v ^ mask);
        }
        out_.insert(out_.end(), hdr.begin(), hdr.end());
        out_.insert(out_.end(), stored.begin(), stored.end());
        // Counts the page's data without header and padding; the size kept in pageList includes
        // both.
        storedSize = static_cast<uint32_t>(stored.size());
        return finishPage(address);
    }

    // A system page (page map or section map).
    int32_t systemPage(uint32_t type, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> stored;
        bool compressed = literalCode(data.data(), data.size(), stored);
        if (!compressed) stored = data;
        std::vector<uint8_t> hdr(20, 0);
        put32(hdr, 0, type);
        put32(hdr, 4, static_cast<uint32_t>(data.size()));
        put32(hdr, 8, static_cast<uint32_t>(stored.size()));
        // 2 marks literal-coded data and 1 plain data, the same values the section map uses.
        put32(hdr, 12, compressed ? 2 : 1);
        // The inner sum runs over the header with this field still zero, and the outer one
        // continues it over the stored data.
        put32(hdr, 16, dwg::pageChecksum(dwg::pageChecksum(0, hdr.data(), 20), stored.data(), stored.size()));
        uint64_t address = out_.size();
        out_.insert(out_.end(), hdr.begin(), hdr.end());
        out_.insert(out_.end(), stored.begin(), stored.end());
        return finishPage(address);
    }

    // The size a system page of n data bytes will take, padding included.
    static size_t systemPageSize(size_t n) {
        // Must match literalCode byte for byte. For n = 80 the code takes 80 + 1 + 1 + 1 = 83
        // bytes; with the 20-byte header that is 103, rounded up to 128.
        size_t coded = n == 0 ? 1 : n < 4 ? n : n + 1 + (n > 0x12 ? 1 + (n - 0x12 - 1) / 0xFF : 0) + 1;
        return (20 + coded + 0x1F) & ~size_t(0x1F);
    }

    // In file order, with sizes that include header and padding. The page map is made from this
    // list.
    std::vector<std::pair<int32_t, uint32_t>> pageList;   // number, size
    std::vector<uint8_t> out_;

private:
    int32_t finishPage(uint64_t address) {
        while (out_.size() % 0x20) out_.push_back(0);
        // Numbers start at 1 and follow the order of writing, so the next page's number is known
        // beforehand as pageList.size() + 1.
        int32_t number = static_cast<int32_t>(pageList.size() + 1);
        pageList.emplace_back(number, static_cast<uint32_t>(out_.size() - address));
        return number;
    }
};

}  // namespace

std::vector<uint8_t> protectDrawing(const std::vector<uint8_t>& plain, const ProtectOptions& o) {
    dwg::ProblemReporter strict(dwg::ReadMode::Strict, {});
    dwg::SectionSet set = dwg::readLayout2004(plain.data(), plain.size(), strict);

    std::vector<uint8_t> pw = odPasswordBytes(o.password);
    OdMd5::Digest digest = OdMd5::of(pw.data(), pw.size());
    // Key bits beyond whole bytes are dropped: 40 bits use the first 5 bytes of the digest.
    // Lengths under 8 bits, or needing more than the 16 bytes of an MD5 digest, throw.
    const size_t keyBytes = o.keyLength / 8;
    if (keyBytes == 0 || keyBytes > digest.size()) throw std::runtime_error("key length");

    // The security section.
    std::vector<uint8_t> security;
    append32(security, 0x0C);
    append32(security, 0);
    append32(security, 0xABCDABCD);
    append32(security, 0x0D);
    const std::string provider = "Microsoft Base DSS and Diffie-Hellman Cryptographic Provider";
    append32(security, static_cast<uint32_t>(provider.size() + 1));
    security.insert(security.end(), provider.begin(), provider.end());
    security.push_back(0);
    append32(security, o.algorithmId);
    append32(security, o.keyLength);
    std::vector<uint8_t> test(dwg::kSecurityTestPlain, dwg::kSecurityTestPlain + 16);
    OdRc4(digest.data(), keyBytes).apply(test.data(), test.size());
    test.resize(std::min<size_t>(o.testSequenceSize, test.size()));
    // When truncating, the section still declares 16 bytes although 6 are cut off below; with the
    // default sequence 10 remain.
    append32(security, o.truncateSecurity ? 16 : static_cast<uint32_t>(test.size()));
    security.insert(security.end(), test.begin(), test.end());
    if (o.truncateSecurity) security.resize(security.size() - 6);

    struct Out {
        std::string name;
        // Not owned: points into set, securityBytes or none, which all outlive the list.
        const dwg::SectionBytes* data;
        bool compressed, encrypted;
        std::vector<std::pair<int32_t, std::pair<uint32_t, uint64_t>>> pages;   // number, size, start
    };
    std::vector<Out> sections;
    const dwg::SectionBytes securityBytes(security.begin(), security.end());
    if (o.withSecuritySection) sections.push_back(Out{"AcDb:Security", &securityBytes, false, false, {}});
    static const dwg::SectionBytes none;
    for (const auto& info : set.list) {
        // A nameless section keeps its entry in the map but gets no data, and so no pages.
        const dwg::SectionBytes* d = info.name.empty() ? &none : set.find(info.name);
        if (!d) continue;
        // The source's own security section is dropped, since the new one takes its place.
        if (info.name == "AcDb:Security") continue;
        bool enc = !info.name.empty() && !o.clear.count(info.name);
        sections.push_back(Out{info.name, d, true, enc, {}});
    }

    std::vector<uint8_t> head(plain.begin(), plain.begin() + 0x100);
    put32(head, 0x18, 1);   // encrypt data
    Writer w(std::move(head));
    for (size_t s = 0; s < sections.size(); ++s) {
        Out& sec = sections[s];
        const dwg::SectionBytes& d = *sec.data;
        // A last page under four bytes cannot be literal-coded: store the whole section.
        if (d.size() % kMaxPage != 0 && d.size() % kMaxPage < 4) sec.compressed = false;
        for (size_t start = 0; start < d.size(); start += kMaxPage) {
            size_t n = std::min(kMaxPage, d.size() - start);
            // A new cipher for each page restarts the RC4 key stream, so a page can be decrypted
            // without the ones before it.
            OdRc4 key(digest.data(), keyBytes);
            uint32_t stored = 0;
            // The index s written into the page header is the same number the section map gives
            // the section below, so the list must not be reordered in between.
            int32_t number = w.dataPage(stored, static_cast<uint32_t>(s), d.data() + start, n, start, sec.compressed,
                                        sec.encrypted ? &key : nullptr, o.sumPlainPages);
            sec.pages.push_back({number, {stored, start}});
        }
    }

    std::vector<uint8_t> smap;
    append32(smap, static_cast<uint32_t>(sections.size()));
    append32(smap, 2);
    append32(smap, kMaxPage);
    append32(smap, 0);
    append32(smap, static_cast<uint32_t>(sections.size()));
    for (size_t s = 0; s < sections.size(); ++s) {
        const Out& sec = sections[s];
        append64(smap, sec.data->size());
        append32(smap, static_cast<uint32_t>(sec.pages.size()));
        append32(smap, kMaxPage);
        append32(smap, 1);
        append32(smap, sec.compressed ? 2 : 1);
        append32(smap, static_cast<uint32_t>(s));
        append32(smap, sec.encrypted ? 1 : 0);
        char name[64] = {};
        // At most 63 characters are copied into the zeroed field, so the name stays terminated.
        std::memcpy(name, sec.name.data(), std::min<size_t>(63, sec.name.size()));
        smap.insert(smap.end(), name, name + 64);
        for (const auto& p : sec.pages) {
            append32(smap, static_cast<uint32_t>(p.first));
            // The stored size without header and padding, unlike the sizes in the page map.
            append32(smap, p.second.first);
            append64(smap, p.second.second);
        }
    }
    int32_t sectionMapId = w.systemPage(0x4163003B, smap);

    // The page map lists itself: its size depends only on the number of entries.
    int32_t pageMapId = static_cast<int32_t>(w.pageList.size() + 1);
    uint64_t pageMapAddress = w.out_.size();
    std::vector<std::pair<int32_t, uint32_t>> entries = w.pageList;
    // The extra 1 counts the page map's own entry, 8 bytes like the others.
    entries.emplace_back(pageMapId, static_cast<uint32_t>(Writer::systemPageSize(8 * (entries.size() + 1))));
    std::vector<uint8_t> pmap;
    for (const auto& e : entries) {
        append32(pmap, static_cast<uint32_t>(e.first));
        append32(pmap, e.second);
    }
    w.systemPage(0x41630E3B, pmap);
    // Compares the predicted size with the page just written; a difference would leave a wrong
    // entry in the map.
    if (w.pageList.back().second != entries.back().second) throw std::runtime_error("page map size");

    uint64_t secondHeader = w.out_.size();
    std::vector<uint8_t> hd(0x6C, 0);
    // Twelve bytes: eleven letters and the terminating zero.
    std::memcpy(hd.data(), "AcFssFcAJMB", 12);
    put32(hd, 0x10, 0x6C);
    put32(hd, 0x14, 0x04);
    put32(hd, 0x24, 1);
    put32(hd, 0x28, static_cast<uint32_t>(pageMapId));
    put64(hd, 0x2C, secondHeader);
    put64(hd, 0x34, secondHeader);
    put32(hd, 0x40, static_cast<uint32_t>(w.pageList.size()));
    put32(hd, 0x44, 0x20);
    put32(hd, 0x48, 0x80);
    put32(hd, 0x4C, 0x40);
    put32(hd, 0x50, static_cast<uint32_t>(pageMapId));
    // Relative to the end of the 0x100-byte head, not to the start of the file.
    put64(hd, 0x54, pageMapAddress - 0x100);
    put32(hd, 0x5C, static_cast<uint32_t>(sectionMapId));
    put32(hd, 0x60, static_cast<uint32_t>(w.pageList.size()));
    // The CRC covers the whole header with its own field still zero, so all other fields must be
    // set by now and the masking must follow.
    put32(hd, 0x68, dwg::crc32(hd.data(), hd.size(), 0));
    const std::vector<uint8_t>& m = magic();
    for (size_t i = 0; i < hd.size(); ++i) hd[i] ^= m[i];
    // The masked header goes to 0x80 and again to the end of the file. Its 0x6C bytes end at 0xEC,
    // and the next line fills the remaining 0x14 bytes up to the first page at 0x100.
    std::memcpy(w.out_.data() + 0x80, hd.data(), hd.size());
    std::memcpy(w.out_.data() + 0xEC, m.data() + 0xEC, 0x14);
    w.out_.insert(w.out_.end(), hd.begin(), hd.end());
    // out_ is a member, so without the move the whole file would be copied.
    return std::move(w.out_);
}

}  // namespace dwgtest
