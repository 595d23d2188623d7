#include "kit/dwg/DwgFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "kit/dwg/BitReader.h"
#include "kit/dwg/Crc.h"
#include "kit/dwg/HeaderDecoder.h"
#include "kit/dwg/ObjectTypeNames.h"
#include "kit/WorkerThreads.h"

namespace dwg {
namespace {

const uint8_t kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                     0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const uint8_t kClassesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                      0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 10 02 00 00
// gives 0x210.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

DwgFile DwgFile::fromBuffer(const uint8_t* data, size_t size, ReadMode mode, ProblemSink sink,
                            Unlocker unlock) {
    DwgFile f;
    f.copy_.assign(data, data + size);
    f.file_ = f.copy_.data();
    f.fileSize_ = f.copy_.size();
    f.load(mode, std::move(sink), unlock);
    return f;
}

DwgFile DwgFile::inPlace(const uint8_t* data, size_t size, ReadMode mode, ProblemSink sink, Unlocker unlock) {
    DwgFile f;
    f.file_ = data;
    f.fileSize_ = size;
    f.load(mode, std::move(sink), unlock);
    return f;
}

DwgFile DwgFile::fromFile(const std::string& path, ReadMode mode, ProblemSink sink, Unlocker unlock) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DwgError("cannot open " + path);
    DwgFile f;
    f.copy_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f.file_ = f.copy_.data();
    f.fileSize_ = f.copy_.size();
    f.load(mode, std::move(sink), unlock);
    return f;
}

void DwgFile::load(ReadMode mode, ProblemSink sink, const Unlocker& unlock) {
    problems_ = std::make_unique<ProblemReporter>(mode, std::move(sink));
    if (fileSize_ < 6) throw DwgError("not a DWG file: too short");
    Version v;
    if (!versionFromId(reinterpret_cast<const char*>(file_), v))
        throw DwgError("not a supported DWG file: " + std::string(file_, file_ + 6));
    if (v <= Version::R2000) sections_ = readLayoutR15(file_, fileSize_, *problems_);
    else if (v == Version::R2007) sections_ = readLayout2007(file_, fileSize_, *problems_, unlock);
    else sections_ = readLayout2004(file_, fileSize_, *problems_, unlock);
    if (v <= Version::R2000) {
        objects_ = file_;
        objectsSize_ = fileSize_;
    } else if (const SectionBytes* d = sections_.find("AcDb:AcDbObjects")) {
        objects_ = d->data();
        objectsSize_ = d->size();
        objectsIntact_ = sections_.intact.count("AcDb:AcDbObjects") != 0;
    }

    auto guarded = [&](const char* where, void (DwgFile::*step)()) {
        try {
            (this->*step)();
        } catch (const DwgError& e) {
            if (mode == ReadMode::Strict) throw;
            problems_->report(ProblemKind::BadStructure, where, e.what());
        }
    };
    guarded("header variables", &DwgFile::readHeader);
    guarded("classes", &DwgFile::readClasses);
    guarded("object map", &DwgFile::readObjectMap);
    indexTypes();
    // Only the objects are read from here on: the other sections' bytes go now.
    for (auto it = sections_.data.begin(); it != sections_.data.end();)
        it = it->first == "AcDb:AcDbObjects" ? std::next(it) : sections_.data.erase(it);
}

void DwgFile::releaseObjects() {
    sections_.data.clear();
    objects_ = nullptr;
    objectsSize_ = 0;
}

// Looked up for every object: the class of each type code, its entity flag and every type's name.
void DwgFile::indexTypes() {
    size_t top = 0;
    for (const auto& c : classes_)
        if (c.number >= 500) top = std::max<size_t>(top, size_t(c.number) - 500 + 1);
    top = std::max(top, classes_.size());
    classByType_.assign(top, -1);
    for (size_t i = 0; i < classes_.size(); ++i)
        if (classes_[i].number >= 500 && classByType_[size_t(classes_[i].number) - 500] < 0)
            classByType_[size_t(classes_[i].number) - 500] = int32_t(i);
    // A type no class claims by number is the class at its place in the list.
    for (size_t i = 0; i < classes_.size(); ++i)
        if (classByType_[i] < 0) classByType_[i] = int32_t(i);
    classIsEntity_.assign(top, 0);
    typeNames_.assign(500 + top, std::string());
    for (uint16_t t = 1; t < 500; ++t)
        if (const char* n = fixedTypeName(t)) typeNames_[t] = n;
    for (size_t i = 0; i < top; ++i) {
        if (classByType_[i] < 0) continue;
        const ClassDef& c = classes_[size_t(classByType_[i])];
        classIsEntity_[i] = c.isEntity() ? 1 : 0;
        typeNames_[500 + i] = c.dxfName.utf8();
    }
}

bool DwgFile::sectionBytes(const std::string& name, const uint8_t*& p, size_t& n) const {
    if (version() <= Version::R2000) {
        for (const auto& s : sections_.list)
            if (s.name == name) {
                if (s.address < 0 || uint64_t(s.address) > fileSize_ || s.size > fileSize_ - uint64_t(s.address))
                    throw DwgError(name + ": locator outside the file");
                p = file_ + s.address;
                n = static_cast<size_t>(s.size);
                return true;
            }
        return false;
    }
    const SectionBytes* d = sections_.find(name);
    if (!d) return false;
    p = d->data();
    n = d->size();
    return true;
}

void DwgFile::readHeader() {
    const uint8_t* p;
    size_t n;
    if (!sectionBytes("AcDb:Header", p, n)) throw DwgError("no header variables section");
    if (n < 20 || std::memcmp(p, kHeaderSentinel, 16) != 0) throw DwgError("missing start sentinel");
    size_t pos = 16;
    uint32_t size = le32(p + pos);
    pos += 4;
    bool hiSize = version() >= Version::R2018 || (version() >= Version::R2010 && maintenanceVersion() > 3);
    if (hiSize) pos += 4;
    if (size > n - pos || n - pos - size < 2) throw DwgError("size runs past the section");
    uint16_t stored = static_cast<uint16_t>(p[pos + size] | (p[pos + size + 1] << 8));
    // The checksum covers the size field and the variables but not the sentinel: for a size of 100
    // it runs over 104 bytes, or 108 when the four extra bytes are present. In recover mode a
    // mismatch is reported and the variables are decoded all the same.
    header_.crcOk = crc16(p + 16, pos - 16 + size, 0xC0C1) == stored;
    if (!header_.crcOk) problems_->report(ProblemKind::BadCrc, "header variables", "CRC mismatch");
    header_.raw.assign(p + pos, p + pos + size);
    header_.bitSize = size_t(size) * 8;
    header_.codePage = codePage();
    decodeHeaderVariables(version(), maintenanceVersion(), codePage(), header_);
}

void DwgFile::readClasses() {
    const uint8_t* p;
    size_t n;
    if (!sectionBytes("AcDb:Classes", p, n)) throw DwgError("no classes section");
    if (n < 20 || std::memcmp(p, kClassesSentinel, 16) != 0) throw DwgError("missing start sentinel");
    uint32_t size = le32(p + 16);
    size_t start = 20;
    bool hiSize = version() >= Version::R2018 || (version() >= Version::R2010 && maintenanceVersion() > 3);
    if (hiSize) start += 4;
    if (size > n - start) throw DwgError("size runs past the section");
    if (n - start - size >= 2) {
        uint16_t stored = static_cast<uint16_t>(p[start + size] | (p[start + size + 1] << 8));
        if (crc16(p + 16, start - 16 + size, 0xC0C1) != stored)
            problems_->report(ProblemKind::BadCrc, "classes", "CRC mismatch");
    }
    BitReader r(p + start, size, version());
    r.setCodePage(codePage());
    BitReader strings(p + start, size, version());
    int maxClass = 0x7FFF;
    if (version() >= Version::R2007) {
        size_t bitSize = r.RL();
        if (bitSize > size_t(size) * 8 || bitSize == 0) throw DwgError("bit size outside the section");
        // The string stream ends the data stream, flagged by its last bit (as in objects).
        size_t endBit = bitSize;
        if (endBit > size_t(size) * 8) endBit = size_t(size) * 8;
        strings.seekBit(endBit - 1);
        if (strings.B()) {
            size_t q = endBit - 1 - 16;
            strings.seekBit(q);
            size_t ss = strings.RS();
            if (ss & 0x8000) {
                q -= 16;
                strings.seekBit(q);
                ss = (ss & 0x7FFF) | (size_t(strings.RS()) << 15);
            }
            if (ss > q) throw DwgError("string stream outside the section");
            strings.limitTo(q);
            strings.seekBit(q - ss);
            r.limitTo(q - ss);
        } else {
            r.limitTo(endBit - 1);
        }
        r.setStringStream(&strings);
    }
    if (version() >= Version::R2004) {
        maxClass = r.BS();
        r.RC();
        r.RC();
        r.B();
    }
    while (r.bitsLeft() >= 8 * 4) {
        ClassDef c;
        c.number = static_cast<uint16_t>(r.BS());
        c.proxyFlags = static_cast<uint16_t>(r.BS());
        c.appName = r.TV();
        c.cppName = r.TV();
        c.dxfName = r.TV();
        c.wasZombie = r.B();
        c.itemClassId = static_cast<uint16_t>(r.BS());
        if (version() >= Version::R2004) {
            // Instance count, the release and maintenance version that defined the class, two
            // unknowns. The maintenance version is a bitlong: AutoCAD writes values above 255
            // (e.g. 329) with the 32-bit code, which a bitshort cannot hold.
            r.BL();
            r.BL();
            r.BL();
            r.BL();
            r.BL();
        }
        classes_.push_back(std::move(c));
        if (classes_.back().number >= maxClass) break;
        if (classes_.size() > 65535) throw DwgError("too many classes");
    }
}

void DwgFile::readObjectMap() {
    const uint8_t* p;
    size_t n;
    if (!sectionBytes("AcDb:Handles", p, n)) throw DwgError("no object map section");
    readObjectMapSection(p, n, *problems_, map_);
}

namespace {

// One part's entries: pairs of modular chars (handle and offset deltas from zero), byte-aligned, read from the
// bytes themselves.
void readObjectMapPart(const uint8_t* q, const uint8_t* const end, std::vector<ObjectMapEntry>& out) {
    auto byte = [&]() -> uint8_t {
        if (q == end) throw DwgError("object map: an entry runs past its part");
        return *q++;
    };
    uint64_t handle = 0;
    int64_t loc = 0;
    while (end - q >= 2) {
        uint64_t dh = 0;
        for (unsigned shift = 0;; shift += 7) {
            if (shift >= 64) throw DwgError("object map: modular char longer than 10 bytes");
            uint8_t b = byte();
            dh |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        uint64_t dl = 0;
        for (unsigned shift = 0;; shift += 7) {
            if (shift >= 63) throw DwgError("object map: modular char longer than 9 bytes");
            uint8_t b = byte();
            if (!(b & 0x80)) {
                dl |= uint64_t(b & 0x3F) << shift;
                loc += (b & 0x40) ? -static_cast<int64_t>(dl) : static_cast<int64_t>(dl);
                break;
            }
            dl |= uint64_t(b & 0x7F) << shift;
        }
        handle += dh;
        out.push_back(ObjectMapEntry{handle, ObjectMapEntry::offsetOf(loc)});
    }
}

uint16_t partCrc(const uint8_t* p, size_t pos, size_t partSize) {
    return static_cast<uint16_t>((p[pos + partSize] << 8) | p[pos + partSize + 1]);
}

// Parts of a large map are read on several threads, each into a list of its own, then joined in order with their
// problems; below this many parts, one after the other.
constexpr size_t kThreadedMapParts = 32;

}  // namespace

void readObjectMapSection(const uint8_t* p, size_t n, const ProblemReporter& problems, std::vector<ObjectMapEntry>& out,
                          unsigned threads) {
    // The parts first (each a 2-byte size, its entries and a CRC), up to the closing one or the first that does not fit.
    struct Part {
        size_t at, size;
    };
    std::vector<Part> parts;
    const char* ending = nullptr;   // how the parts end when not with a closing part
    for (size_t pos = 0;;) {
        if (n - pos < 2) {
            ending = "ends without a closing part";
            break;
        }
        const size_t partSize = (size_t(p[pos]) << 8) | p[pos + 1];
        if (partSize <= 2) break;
        if (partSize > n - pos || n - pos - partSize < 2) {
            ending = "part runs past the section";
            break;
        }
        parts.push_back(Part{pos, partSize});
        pos += partSize + 2;
    }
    auto crcProblem = [&](size_t part) {
        const Part& at = parts[part];
        if (crc16(p + at.at, at.size, 0xC0C1) != partCrc(p, at.at, at.size))
            problems.report(ProblemKind::BadCrc, "object map", "part " + std::to_string(part) + " CRC mismatch");
    };
    if (!threads) threads = parts.size() < kThreadedMapParts ? 1 : odworkers::workerThreads(parts.size(), kThreadedMapParts / 2);
    if (threads <= 1) {
        out.reserve(n / 3);   // entries take two to four bytes
        for (size_t part = 0; part < parts.size(); ++part) {
            crcProblem(part);
            readObjectMapPart(p + parts[part].at + 2, p + parts[part].at + parts[part].size, out);
        }
    } else {
        struct Read {
            std::vector<ObjectMapEntry> entries;
            bool failed = false;
            std::string error;
        };
        std::vector<Read> read(parts.size());
        odworkers::runJobs(parts.size(), threads, [&](size_t part) {
            try {
                readObjectMapPart(p + parts[part].at + 2, p + parts[part].at + parts[part].size, read[part].entries);
            } catch (const DwgError& e) {
                read[part].failed = true;
                read[part].error = e.what();
            }
        });
        size_t total = 0;
        for (const Read& r : read) total += r.entries.size();
        out.reserve(total);
        // As one thread tells them: each part's CRC, its entries, then what stopped it.
        for (size_t part = 0; part < parts.size(); ++part) {
            crcProblem(part);
            out.insert(out.end(), read[part].entries.begin(), read[part].entries.end());
            std::vector<ObjectMapEntry>().swap(read[part].entries);
            if (read[part].failed) throw DwgError(read[part].error);
        }
    }
    if (ending) problems.report(ProblemKind::Truncated, "object map", ending);
    // The map lives through the whole read: the growth's slack (up to half of it) goes now, while little else
    // is held, by a copy of its own (shrink_to_fit would swallow a failed allocation).
    if (out.capacity() - out.size() > out.size() / 8) std::vector<ObjectMapEntry>(out.begin(), out.end()).swap(out);
}

ObjectRecord DwgFile::object(size_t index) const {
    ObjectRecord o;
    object(index, o);
    return o;
}

void DwgFile::object(size_t index, ObjectRecord& o) const { parseAt(objects_, 0, objectsSize_, objectsSize_, index, o); }

// The object of map entry index, from bytes [from, end) of the objects data (total bytes in all) that lie at
// base.
void DwgFile::parseAt(const uint8_t* base, size_t from, size_t end, size_t total, size_t index, ObjectRecord& o) const {
    if (index >= map_.size()) throw DwgError("object index out of range");
    const auto& e = map_[index];
    if (e.offset == ObjectMapEntry::kOutside || e.offset >= total)
        throw DwgError("object 0x" + std::to_string(e.handle) + ": offset outside the objects data");
    parseObject(base, end - from, static_cast<size_t>(e.offset) - from, version(), codePage(), classIsEntity_, o,
                !objectsIntact_);
    o.offset = static_cast<size_t>(e.offset);
    o.mapHandle = e.handle;
}

template <class Parse, class Visited>
void DwgFile::visitEach(const std::function<void(ObjectRecord&)>& visit, Parse parse, Visited visited) const {
    ObjectRecord o;
    for (size_t i = 0; i < map_.size(); ++i) {
        try {
            parse(i, o);
        } catch (const DwgError& e) {
            problems_->report(ProblemKind::BadStructure, "object " + std::to_string(map_[i].handle), e.what());
            visited(i);
            continue;
        }
        if (!o.crcOk) {
            problems_->report(ProblemKind::BadCrc, "object " + std::to_string(o.mapHandle), "CRC mismatch");
        }
        if (o.handle != o.mapHandle)
            problems_->report(ProblemKind::BadStructure, "object " + std::to_string(o.mapHandle),
                              "handle differs from the object map");
        visit(o);
        visited(i);
    }
}

void DwgFile::forEachObject(const std::function<void(ObjectRecord&)>& visit) const {
    visitEach(visit, [this](size_t i, ObjectRecord& o) { object(i, o); }, [](size_t) {});
}

void DwgFile::forEachObjectReleasing(const std::function<void(ObjectRecord&)>& visit) {
    visitReleasing([&](auto parse, auto visited) { visitEach(visit, parse, visited); }, 1);
}

void DwgFile::forEachObjectInLanes(unsigned lanes, size_t batch, const std::function<void(unsigned, size_t, ObjectRecord&)>& decode,
                                   const std::function<void(size_t)>& join, const std::function<void()>& meanwhile) {
    // The objects are cut into their pieces on as many threads as the lanes (threads of their own: the lanes'
    // start with the first batch, so that the slots made meanwhile keep their lead on them).
    visitReleasing([&](auto parse, auto visited) { visitInLanes(lanes, batch, decode, join, meanwhile, parse, visited); },
                   std::max(2u, lanes));
}

template <class Visit>
void DwgFile::visitReleasing(Visit visitWith, unsigned threads) {
    const SectionBytes* whole = sections_.find("AcDb:AcDbObjects");
    if (!whole || whole->data() != objects_ || objectsSize_ <= kObjectsPiece) {
        // R13-R2000 objects lie in the file itself, which is not ours to give back.
        visitWith([this](size_t i, ObjectRecord& o) { object(i, o); }, [](size_t) {});
        releaseObjects();
        std::vector<ObjectMapEntry>().swap(map_);
        return;
    }
    // Each object is parsed from the piece its start falls in: a piece holds its share of the data and
    // reaches on to the end of the last object starting in it, and goes once those objects are visited.
    const size_t total = objectsSize_;
    const size_t count = (total + kObjectsPiece - 1) / kObjectsPiece;
    std::vector<size_t> ends(count), users(count, 0);
    for (size_t k = 0; k < count; ++k) ends[k] = std::min(total, (k + 1) * kObjectsPiece);
    auto pieceOf = [&](size_t i) -> size_t {
        const uint32_t at = map_[i].offset;
        return at == ObjectMapEntry::kOutside || at >= total ? count : size_t(at) / kObjectsPiece;
    };
    // Jobs [0, jobs) on the threads, the caller's among them.
    auto run = [threads](size_t jobs, const std::function<void(size_t)>& job) { odworkers::runJobs(jobs, threads, job); };
    // The map in one part a thread, each finding the ends and users of every piece, then merged.
    const size_t parts = std::min<size_t>(threads, std::max<size_t>(1, map_.size() / 1024));
    std::vector<size_t> partEnds(parts * count), partUsers(parts * count, 0);
    run(parts, [&](size_t part) {
        size_t* const partEnd = &partEnds[part * count];
        size_t* const partUser = &partUsers[part * count];
        std::copy(ends.begin(), ends.end(), partEnd);
        for (size_t i = map_.size() * part / parts, to = map_.size() * (part + 1) / parts; i < to; ++i) {
            const size_t k = pieceOf(i);
            if (k == count) continue;
            ++partUser[k];
            partEnd[k] = std::max(partEnd[k], objectBytesEnd(objects_, total, size_t(map_[i].offset), version()));
        }
    });
    for (size_t part = 0; part < parts; ++part)
        for (size_t k = 0; k < count; ++k) {
            users[k] += partUsers[part * count + k];
            ends[k] = std::max(ends[k], partEnds[part * count + k]);
        }
    std::vector<size_t>().swap(partEnds);
    std::vector<size_t>().swap(partUsers);
    std::vector<std::unique_ptr<uint8_t[]>> pieces(count);
    run(count, [&](size_t k) {
        if (!users[k]) return;
        const size_t from = k * kObjectsPiece;
        pieces[k].reset(new uint8_t[ends[k] - from]);
        std::memcpy(pieces[k].get(), objects_ + from, ends[k] - from);
    });
    releaseObjects();
    visitWith(
        [&](size_t i, ObjectRecord& o) {
            const size_t k = pieceOf(i);
            if (k == count) parseAt(nullptr, 0, 0, total, i, o);   // throws: the offset lies outside
            parseAt(pieces[k].get(), k * kObjectsPiece, ends[k], total, i, o);
        },
        [&](size_t i) {
            const size_t k = pieceOf(i);
            if (k != count && --users[k] == 0) pieces[k].reset();
        });
    std::vector<ObjectMapEntry>().swap(map_);
}

// Each batch is parsed and decoded in runs of consecutive objects, taken by the workers and by the caller once it
// has joined the batch before; its problems and joins then follow in map order, as visitEach gives them. A run
// stops at an exception other than a parse failure, which is rethrown where the joins reach its object (the
// objects before it are joined as they would have been).
template <class Parse, class Visited>
void DwgFile::visitInLanes(unsigned lanes, size_t batch, const std::function<void(unsigned, size_t, ObjectRecord&)>& decode,
                           const std::function<void(size_t)>& join, const std::function<void()>& meanwhile, Parse parse,
                           Visited visited) const {
    enum : uint8_t { kParsed = 1, kBadCrc = 2, kOtherHandle = 4 };
    constexpr size_t kRun = 256;
    lanes = std::max(2u, lanes);
    batch = std::max(batch, kRun);
    struct Batch {
        size_t from = 0, to = 0;
        std::vector<uint8_t> state;
        std::vector<std::pair<size_t, std::string>> failures;   // parse failures by object
        std::mutex failuresLock;
        std::vector<size_t> stoppedAt;   // by run: the object whose decode threw, else `to`
        std::vector<std::exception_ptr> stopped;
    };
    Batch batches[2];
    // Each thread's record on cache lines of its own: records written side by side would share their boundaries.
    struct alignas(64) LaneRecord {
        ObjectRecord o;
    };
    std::vector<LaneRecord> records(lanes);
    auto decodeRun = [&](Batch& b, unsigned lane, size_t run) {
        ObjectRecord& o = records[lane].o;
        const size_t first = b.from + run * kRun, last = std::min(b.to, first + kRun);
        for (size_t i = first; i < last; ++i) {
            try {
                try {
                    parse(i, o);
                } catch (const DwgError& e) {
                    std::lock_guard<std::mutex> lock(b.failuresLock);
                    b.failures.emplace_back(i, e.what());
                    continue;
                }
                b.state[i - b.from] = uint8_t(kParsed | (o.crcOk ? 0 : kBadCrc) | (o.handle != o.mapHandle ? kOtherHandle : 0));
                decode(lane, i, o);
            } catch (...) {
                b.stopped[run] = std::current_exception();
                b.stoppedAt[run] = i;
                return;
            }
        }
    };
    odworkers::RoundWorkers workers(lanes - 1);   // after what their jobs use: it waits for them when it goes
    auto begin = [&](size_t k) {
        Batch& b = batches[k % 2];
        b.from = k * batch;
        b.to = std::min(map_.size(), b.from + batch);
        const size_t runs = (b.to - b.from + kRun - 1) / kRun;
        b.state.assign(b.to - b.from, 0);
        b.failures.clear();
        b.stoppedAt.assign(runs, b.to);
        b.stopped.assign(runs, nullptr);
        workers.start(runs, [&b, &decodeRun](unsigned lane, size_t run) { decodeRun(b, lane, run); });
    };
    const size_t count = (map_.size() + batch - 1) / batch;
    if (count) begin(0);
    if (meanwhile) meanwhile();
    for (size_t k = 0; k < count; ++k) {
        workers.finish();
        Batch& b = batches[k % 2];
        std::sort(b.failures.begin(), b.failures.end());
        if (k + 1 < count) begin(k + 1);
        auto failure = b.failures.begin();
        for (size_t i = b.from; i < b.to; ++i) {
            const size_t run = (i - b.from) / kRun;
            if (b.stoppedAt[run] == i) std::rethrow_exception(b.stopped[run]);
            const uint8_t st = b.state[i - b.from];
            if (st != kParsed) {
                const std::string where = "object " + std::to_string(map_[i].handle);
                if (!(st & kParsed)) {
                    problems_->report(ProblemKind::BadStructure, where, failure->second);
                    ++failure;
                    visited(i);
                    continue;
                }
                if (st & kBadCrc) problems_->report(ProblemKind::BadCrc, where, "CRC mismatch");
                if (st & kOtherHandle)
                    problems_->report(ProblemKind::BadStructure, where, "handle differs from the object map");
            }
            join(i);
            visited(i);
        }
    }
}

}  // namespace dwg
