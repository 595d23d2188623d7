#pragma once
// A DWG file read into plain records: version, sections, header variables, classes, object map
// and the objects' common headers. Resolution into a drawing database happens elsewhere.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/dwg/DwgError.h"
#include "kit/dwg/DwgTypes.h"
#include "kit/dwg/HeaderVariables.h"
#include "kit/dwg/ObjectRecord.h"
#include "kit/dwg/Sections.h"

namespace dwg {

// Reads the object map section (parts of handle and offset deltas, each with its CRC) into out, on up to `threads`
// threads (0: as many as its parts make worth it; 1: one part after the other): the same entries, problems and
// error either way. Throws DwgError where a part cannot be read, out holding the entries before it.
void readObjectMapSection(const uint8_t* p, size_t n, const ProblemReporter& problems, std::vector<ObjectMapEntry>& out,
                          unsigned threads = 0);

class DwgFile {
public:
    // Reads from a copy of the bytes. Strict: throws DwgError at the first problem. Recover:
    // reports each problem to the sink and keeps what can be read; throws only when nothing can.
    // Password-protected drawings are decrypted through unlock (without it they throw DwgError).
    static DwgFile fromBuffer(const uint8_t* data, size_t size, ReadMode mode = ReadMode::Strict,
                              ProblemSink sink = {}, Unlocker unlock = {});
    // Reads the bytes where they lie, without a copy; they must outlive the DwgFile.
    static DwgFile inPlace(const uint8_t* data, size_t size, ReadMode mode = ReadMode::Strict,
                           ProblemSink sink = {}, Unlocker unlock = {});
    static DwgFile fromFile(const std::string& path, ReadMode mode = ReadMode::Strict,
                            ProblemSink sink = {}, Unlocker unlock = {});

    Version version() const { return sections_.version; }
    uint8_t maintenanceVersion() const { return sections_.maintenance; }
    uint16_t codePage() const { return sections_.codePage; }
    bool passwordProtected() const { return sections_.passwordProtected; }
    const std::vector<SectionInfo>& sections() const { return sections_.list; }
    const SecondHeader& secondHeader() const { return sections_.secondHeader; }   // R13-R15
    const HeaderVariables& header() const { return header_; }
    const std::vector<ClassDef>& classes() const { return classes_; }
    const ClassDef* classForType(uint16_t type) const {
        size_t i = size_t(type) - 500;
        return type >= 500 && i < classByType_.size() && classByType_[i] >= 0 ? &classes_[size_t(classByType_[i])] : nullptr;
    }
    // DXF name of a type code: fixed names, else the class's DXF name, else "" (unknown class).
    const std::string& typeName(uint16_t type) const {
        return type < typeNames_.size() ? typeNames_[type] : typeNames_[0];
    }
    const std::vector<ObjectMapEntry>& objectMap() const { return map_; }
    size_t problemCount() const { return problems_ ? problems_->count() : 0; }

    // Parses the object of map entry i. Throws DwgError when it cannot be parsed.
    ObjectRecord object(size_t index) const;
    void object(size_t index, ObjectRecord& out) const;
    // Visits every object of the map; unreadable ones are reported (recover) or thrown (strict). The
    // visitor may take what it keeps (the extended data) out of the record.
    void forEachObject(const std::function<void(ObjectRecord&)>& visit) const;

    // As forEachObject, giving the decompressed objects back piece by piece as the objects in each are
    // visited, and the object map after; no object can be read after.
    void forEachObjectReleasing(const std::function<void(ObjectRecord&)>& visit);

    // As forEachObjectReleasing, in batches of about batch objects decoded on up to lanes threads, the caller's
    // among them: decode(lane, i, record) runs for each object that could be parsed, on the thread of that lane
    // (lane < lanes; a thread at a time), while the caller joins the batch before; then, on the caller's thread and
    // in map order, each object's problems are reported as forEachObject reports them and join(i) follows for
    // those decoded. An exception thrown by decode reaches the caller when the joins come to its object. The
    // record given to decode may be moved from; decode must not touch what join changes. meanwhile(), when given,
    // runs on the caller's thread once the first batch is handed out, before any join.
    void forEachObjectInLanes(unsigned lanes, size_t batch, const std::function<void(unsigned, size_t, ObjectRecord&)>& decode,
                              const std::function<void(size_t)>& join, const std::function<void()>& meanwhile = {});

    // Frees the decompressed objects once they are built; no object can be read after.
    void releaseObjects();

    // The objects buffer: the file (R13-R15) or the AcDb:AcDbObjects section (2004+).
    const uint8_t* objectsData() const { return objects_; }
    size_t objectsSize() const { return objectsSize_; }

private:
    DwgFile() = default;
    void load(ReadMode mode, ProblemSink sink, const Unlocker& unlock);
    void readHeader();
    void readClasses();
    void readObjectMap();
    void indexTypes();
    // A section's content between its start sentinel and CRC (R13-R15 from the file, else by name).
    bool sectionBytes(const std::string& name, const uint8_t*& p, size_t& n) const;
    void parseAt(const uint8_t* base, size_t from, size_t end, size_t total, size_t index, ObjectRecord& o) const;
    // The visit of every object: parse(i, record) reads it, visited(i) follows it whether it could be read or not.
    template <class Parse, class Visited>
    void visitEach(const std::function<void(ObjectRecord&)>& visit, Parse parse, Visited visited) const;
    template <class Parse, class Visited>
    void visitInLanes(unsigned lanes, size_t batch, const std::function<void(unsigned, size_t, ObjectRecord&)>& decode,
                      const std::function<void(size_t)>& join, const std::function<void()>& meanwhile, Parse parse,
                      Visited visited) const;
    // Runs visitWith(parse, visited) over the objects, giving the decompressed objects back as they are visited;
    // the objects are cut into their pieces on up to `threads` threads.
    template <class Visit>
    void visitReleasing(Visit visitWith, unsigned threads);

#if defined(_WIN32)
    // Windows heaps keep the smaller blocks they free committed for their next ones, which reading objects
    // does not ask for again: pieces are made large enough to have address space of their own, which goes
    // back to the system as each is freed.
    static constexpr size_t kObjectsPiece = size_t(512) << 10;
#else
    static constexpr size_t kObjectsPiece = size_t(64) << 10;
#endif

    std::vector<uint8_t> copy_;      // the bytes, when read from a copy
    const uint8_t* file_ = nullptr;
    size_t fileSize_ = 0;
    const uint8_t* objects_ = nullptr;
    size_t objectsSize_ = 0;
    // The objects section passed its pages' checks whole: the objects' own CRCs would only repeat them.
    bool objectsIntact_ = false;
    SectionSet sections_;
    HeaderVariables header_;
    std::vector<ClassDef> classes_;
    std::vector<int32_t> classByType_;       // type - 500 -> index in classes_, or -1
    std::vector<std::string> typeNames_;     // by type code; [0] is empty
    std::vector<uint8_t> classIsEntity_;     // type - 500 -> 1 for entity classes
    std::vector<ObjectMapEntry> map_;
    std::unique_ptr<ProblemReporter> problems_;
};

}  // namespace dwg
