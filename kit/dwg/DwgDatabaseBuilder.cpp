/*
 * Builds a drawing database from a DWG file in two passes. The first turns each stored object into
 * a database object, puts it into the slot of its handle and notes owners, links and extended data
 * in lists. The second uses those lists, once all objects are placed, to set up tables, block
 * contents, layouts, viewports and names. With several threads, lane builders decode entities and
 * data records into a ring, and the joining step places them in the database. A strict read ends
 * with an exception at the first problem; a recovering one reports it and goes on.
 */
#include "kit/dwg/DwgDatabaseBuilder.h"
#include "kit/dwg/DrawingOrderPicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <unordered_set>

#include "kit/CmPalette.h"
#include "kit/db/DbObjectArena.h"
#include "kit/dwg/EntityDecoders.h"
#include "kit/dwg/HatchDecoder.h"
#include "kit/dwg/MLeaderDecoder.h"
#include "kit/dwg/MeshDecoder.h"
#include "kit/dwg/ObjectDecoders.h"
#include "kit/WorkerThreads.h"
#include "kit/dxf/CodePage.h"

using namespace dwg;

namespace {

OdGePoint3d pt(const Point3& p) { return OdGePoint3d(p.x, p.y, p.z); }
OdGeVector3d vec(const Point3& p) { return OdGeVector3d(p.x, p.y, p.z); }
OdGePoint2d pt2(const Point2& p) { OdGePoint2d r; r.x = p.x; r.y = p.y; return r; }

// Lineweights by their 5-bit index.
OdDb::LineWeight lineWeightOf(int index) {
    // The index is a position in this list: 5 gives 18 and 23 gives 211. Indices 24 to 28, 31 and
    // negative ones match nothing below and get the default weight.
    static const int16_t kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                       53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    if (index >= 0 && index < int(sizeof kWeights / sizeof kWeights[0])) return OdDb::LineWeight(kWeights[index]);
    if (index == 29) return OdDb::kLnWtByLayer;
    if (index == 30) return OdDb::kLnWtByBlock;
    return OdDb::kLnWtByLwDefault;
}

OdCmColor colorOf(const Color& c) {
    // The indexed colour is the result unless the method byte says otherwise: 0xC2FF0000 is taken
    // as the true colour FF0000, while another method byte leaves the index in charge.
    OdCmColor col = OdCmColor::fromIndex(c.index);
    // A true colour is marked by 0xC2 in the method byte.
    if (c.hasRgb && (c.rgb >> 24) == 0xC2) {
        // Read before setRGB is applied and set again after it, so a true colour keeps an index
        // beside it; 0 or a value outside the palette gives way to the nearest index.
        int idx = col.isByACI() ? col.colorIndex() : 0;
        col.setRGB(c.rgb & 0xFFFFFF);
        // Table colours store no index beside a true colour (their index field is 0).
        col.setColorIndex(idx > 0 && idx < 256 ? idx : odcmNearestIndex(c.rgb & 0xFFFFFF));
    }
    return col;
}

// Table names of the table entry and control object types.
const char* tableOfEntry(uint16_t type) {
    switch (type) {
        case ObjectType::BlockHeader: return "BLOCK_RECORD";
        case ObjectType::Layer: return "LAYER";
        case ObjectType::Style: return "STYLE";
        case ObjectType::Ltype: return "LTYPE";
        case 0x3D: return "VIEW";
        case 0x3F: return "UCS";
        case 0x41: return "VPORT";
        case 0x43: return "APPID";
        case 0x45: return "DIMSTYLE";
        default: return nullptr;
    }
}
// The names must match those of tableOfEntry and the records' dxfName: a control object's entries
// are stored under this name, and resolveRecordOwners drops a listed record whose dxfName differs.
// A null result tells callers that the type is no control object.
const char* tableOfControl(uint16_t type) {
    switch (type) {
        case ObjectType::BlockControl: return "BLOCK_RECORD";
        case ObjectType::LayerControl: return "LAYER";
        case ObjectType::StyleControl: return "STYLE";
        case ObjectType::LtypeControl: return "LTYPE";
        case ObjectType::ViewControl: return "VIEW";
        case ObjectType::UcsControl: return "UCS";
        case ObjectType::VportControl: return "VPORT";
        case ObjectType::AppIdControl: return "APPID";
        case ObjectType::DimStyleControl: return "DIMSTYLE";
        default: return nullptr;
    }
}

// The DXF record name of an entity type the builder does not decode.
std::string dxfEntityName(const std::string& name) {
    if (name.compare(0, 7, "VERTEX_") == 0) return "VERTEX";
    if (name.compare(0, 9, "POLYLINE_") == 0) return "POLYLINE";
    if (name.compare(0, 10, "DIMENSION_") == 0) return "DIMENSION";
    if (name.empty()) return "ACAD_PROXY_ENTITY";
    return name;
}

std::string upper(std::string s) {
    // The cast matters for bytes from 0x80 up: where char is signed they are negative, and
    // std::toupper is undefined for those.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

int odDwgCodePageNumber(uint16_t index) {
    switch (index) {
        case 22: case 38: return 932;
        case 24: case 41: return 950;
        case 25: case 40: return 949;
        case 27: return 866;
        case 28: return 1250;
        case 29: return 1251;
        case 30: return 1252;
        case 31: case 39: return 936;
        case 32: return 1253;
        case 33: return 1254;
        case 34: return 1255;
        case 35: return 1256;
        case 36: return 1257;
        case 37: return 874;
        case 42: return 1361;
        case 44: return 1258;
        default: return 1252;
    }
}

DwgDatabaseBuilder::DwgDatabaseBuilder(DwgFile& file, const OdDbReadOptions& options, unsigned threads)
    : m_file(file), m_opt(options), m_threads(threads), m_version(file.version()) {
    // The code page of the header variables wins if they were decoded and it is not 0. m_codePage
    // holds the translated number, not the DWG index.
    uint16_t cp = file.header().decoded && file.header().codePage ? file.header().codePage : file.codePage();
    m_codePage = odDwgCodePageNumber(cp);
}

// Makes a lane's builder, which allocates from its own arena but reads the parent's slot list and
// slot count through pointers, so the parent must keep both while the lane works. m_onLane
// switches idOf from making slots to looking them up. The lane's caches and lists are its own and
// start empty.
DwgDatabaseBuilder::DwgDatabaseBuilder(const DwgDatabaseBuilder& parent, size_t objects)
    : m_file(parent.m_file), m_opt(parent.m_opt), m_threads(1), m_version(parent.m_version),
      m_codePage(parent.m_codePage), m_db(parent.m_db), m_onLane(true), m_parentSlots(&parent.m_slotsOfMap),
      m_parentSlotsMade(&parent.m_slotsMade) {
    m_laneArena = OdDbObjectArena::create(objects * 16);
}

// Only a lane's builder has m_laneArena set; the main builder hands its arena to the database in
// build.
DwgDatabaseBuilder::~DwgDatabaseBuilder() {
    // The lane's objects keep its arena alive.
    if (m_laneArena) m_laneArena->releaseOwner();
}

// Returns only in a recovering read, so the caller must then be able to go on: by skipping the
// object, or with the repair already made before the call, as tableFor does. Without an audit the
// message is dropped.
void DwgDatabaseBuilder::problem(const std::string& what) {
    if (!m_opt.recover) throw OdError(eDwgObjectImproperlyRead, "DWG: " + what);
    if (m_opt.audit) m_opt.audit->reportError(L"DWG", OdString(what), L"", L"skipped or repaired");
}

void DwgDatabaseBuilder::info(const std::string& what) {
    if (m_opt.audit) m_opt.audit->printInfo(OdString("DWG: " + what));
}

namespace {
// Drawings of fewer objects than two lanes' worth are read on the caller's thread.
constexpr size_t kObjectsPerLane = 4096;
// Objects decoded on the lanes before they are joined: what waits for its join stays a small part of the drawing.
constexpr size_t kObjectsPerBatch = 4096;
// How often an arena's next chunk is sized again from what the objects so far took.
constexpr size_t kObjectsPerRetune = 256;
// Thrown on a lane where an object names a handle without a slot: the object is built when joined, where the
// slot is made in its turn.
struct NoSlotYet {};
// Slots of the map made before the lanes are told of them, at once.
constexpr size_t kSlotsPublished = 64;
}  // namespace

// Gives the slot of an absolute handle. The main builder makes a missing slot, so an object can be
// named before it is read. A lane makes none: a handle outside the map, or one whose slot is not
// published yet, throws NoSlotYet, and decodeOnLane leaves the object to the joining step.
OdDbObjectId DwgDatabaseBuilder::idOf(uint64_t abs) {
    if (!m_onLane) return m_db->getOrCreateObjectId(OdDbHandle(abs));
    // The caller makes slots as it joins: a lane finds only those of the map, and of them only those made by now.
    const std::vector<ObjectMapEntry>& map = m_file.objectMap();
    // The search needs the map in handle order, which readObjects checks before it starts lanes.
    auto at = std::lower_bound(map.begin(), map.end(), abs, [](const ObjectMapEntry& e, uint64_t h) { return e.handle < h; });
    if (at == map.end() || at->handle != abs) throw NoSlotYet();
    const size_t entry = size_t(at - map.begin());
    // The acquire load pairs with the release store in readObjectsInLanes: a count of 128 promises
    // that entries 0 to 127 are written. Entry 130 is refused at that point, although the map
    // lists it.
    if (entry >= m_parentSlotsMade->load(std::memory_order_acquire)) throw NoSlotYet();
    return OdDbObjectId((*m_parentSlots)[entry]);
}

// Turns a stored reference, which may be relative to the object holding it, into an id. A null
// handle gives a null id and makes no slot; other handles go through idOf, so on a lane this can
// throw NoSlotYet.
OdDbObjectId DwgDatabaseBuilder::ref(const HandleRef& h, uint64_t referrer) {
    uint64_t abs = h.absolute(referrer);
    if (abs == 0) return OdDbObjectId();
    return idOf(abs);
}

// Writers escape characters outside the code page as \U+XXXX; the DXF reader resolves them too.
static std::wstring unescapeUnicode(std::wstring w) {
    size_t at = w.find(L"\\U+");
    if (at == std::wstring::npos) return w;
    std::wstring out;
    size_t from = 0;
    for (; at != std::wstring::npos; at = w.find(L"\\U+", from)) {
        out.append(w, from, at - from);
        // Reads up to four hex digits after the marker. In A\U+00B0C the marker is at 1 and the
        // digits at 4 to 7 give 0xB0; the search goes on from 8, so the final C is copied as plain
        // text.
        unsigned value = 0;
        size_t i = at + 3, end = std::min(w.size(), at + 7);
        for (; i < end && std::iswxdigit(w[i]); ++i) value = value * 16 + unsigned(std::isdigit(w[i]) ? w[i] - L'0' : (std::towupper(w[i]) - L'A' + 10));
        // An escape with fewer than four digits, or with the value 0, is not resolved: its
        // characters are copied as they stand, which also keeps a NUL out of the text.
        if (i == at + 7 && value != 0) {
            out.push_back(wchar_t(value));
        } else {
            out.append(w, at, i - at);
        }
        from = i;
    }
    out.append(w, from, std::wstring::npos);
    return out;
}

// Decodes stored text, wide or in a code page, and cuts it at the first NUL in both forms. It
// changes nothing in the builder, so extended-data workers can call it at the same time.
OdString DwgDatabaseBuilder::text(const DwgText& t) const {
    if (t.unicode) {
        std::wstring w;
        w.reserve(t.wide.size());
        for (char16_t c : t.wide) {
            if (c == 0) break;
            w.push_back(wchar_t(c));
        }
        return OdString(unescapeUnicode(std::move(w)));
    }
    std::string_view raw(t.raw);
    size_t nul = raw.find('\0');
    if (nul != std::string_view::npos) raw = raw.substr(0, nul);
    // Most text is plain ASCII without escapes: widened in one pass, whatever its code page.
    std::wstring w(raw.size(), L'\0');
    size_t i = 0;
    for (; i < raw.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(raw[i]);
        // A byte from 0x80 up needs the code page, and a backslash may begin an escape; either one
        // sends the whole string through the full decoding below.
        if (b >= 0x80 || b == '\\') break;
        w[i] = wchar_t(b);
    }
    if (i == raw.size()) return OdString(std::move(w));
    // A text's own code page counts only if it is set and differs from the file's. Otherwise
    // m_codePage is used, which may come from the header variables and need not be the translation
    // of the file's index.
    int cp = t.codePage && t.codePage != m_file.codePage() ? odDwgCodePageNumber(t.codePage) : m_codePage;
    return OdString(unescapeUnicode(odDecodeBytes(raw, cp)));
}

OdResBuf DwgDatabaseBuilder::resBufOf(const DataItem& it) const {
    switch (it.kind) {
        case DataItem::Real: return OdResBuf::makeReal(it.code, it.real);
        case DataItem::Point: return OdResBuf::makePoint(it.code, pt(it.point));
        case DataItem::Int: return OdResBuf::makeInt(it.code, it.integer);
        // Kept as a number and as hexadecimal text, not as an id, so lanes and workers can convert
        // it without a slot lookup.
        case DataItem::Handle: {
            OdResBuf r;
            r.code = it.code;
            r.kind = OdResBuf::kHandle;
            r.integer = it.integer;
            r.str = OdDbHandle(uint64_t(it.integer)).ascii();
            return r;
        }
        case DataItem::Binary: {
            OdResBuf r;
            r.code = it.code;
            r.kind = OdResBuf::kBinary;
            r.bytesForWrite().assign(it.bytes.begin(), it.bytes.end());
            return r;
        }
        case DataItem::String: break;
    }
    return OdResBuf::makeString(it.code, text(it.text));
}

// Runs the whole conversion in an order that later steps rely on: arena and handle range, then the
// header, then the objects, and resolve last, because an object may name another that comes later
// in the file.
OdDbDatabasePtr DwgDatabaseBuilder::build() {
    m_db = odMake<OdDbDatabase>();
    // 0 means that the caller left the choice open. From here on m_threads has to be at least 1,
    // as the arena's size is divided by it.
    if (!m_threads) m_threads = odworkers::workerThreads(m_file.objectMap().size(), kObjectsPerLane);
    // The drawing's objects come from chunks sized from the object map: a built object takes 100 to 200
    // bytes, so a chunk holds about a tenth of them and the last one's unused tail stays small. With lanes,
    // most come from the lanes' own, sized alike from their shares.
    OdDbObjectArena* arena = OdDbObjectArena::create(m_file.objectMap().size() * 16 / m_threads);
    m_db->adoptObjectArena(arena);
    m_arena = arena;
    OdDbObjectArena::Scope inArena(arena);
    {
        // The map's handles are the file's run: those of the objects of the drawing, mostly in sequence.
        uint64_t first = ~uint64_t(0), last = 0;
        for (const ObjectMapEntry& e : m_file.objectMap())
            if (e.handle) {
                first = std::min(first, uint64_t(e.handle));
                last = std::max(last, uint64_t(e.handle));
            }
        m_db->reserveHandles(m_file.objectMap().size() + 16, first, last);
    }
    m_db->setOriginalFileFormat("DWG");
    readHeader();
    // Place k belongs to the k-th object placed, and m_needDefaults, m_wideOwners and the block
    // lists refer to objects by place. Nothing may be removed or reordered here before resolve is
    // done.
    m_pending.reserve(m_file.objectMap().size());
    // Up to R2000 this list grows in step with m_pending, so the chain walk in resolveEntityOwners
    // can read the next handle at an entity's pending place.
    if (m_version <= Version::R2000) m_nextEntity.reserve(m_file.objectMap().size());
    readObjects();
    // What resolving adds is little: the arena's unused room and one small chunk at most.
    arena->expect(0);
    resolve();
    arena->giveBackRoom();
    return m_db;
}

void DwgDatabaseBuilder::readObjects() {
    // Every object of the map has its slot before any other slot is made, in map order, so that one thread or
    // several make the same slots.
    const std::vector<ObjectMapEntry>& map = m_file.objectMap();
    // Equal neighbours still count as ascending. A single step back makes the binary search of
    // idOf unusable and sends the file down the single-threaded path.
    bool ascending = true;
    for (size_t i = 1; i < map.size() && ascending; ++i) ascending = map[i].handle >= map[i - 1].handle;
    // Workers find slots by a search of the map, which writers keep in handle order.
    if (m_threads > 1 && ascending) {
        readObjectsInLanes(m_threads);
        return;
    }
    for (size_t i = 0; i < map.size(); ++i) slotOfMap(i);
    size_t done = 0;
    m_file.forEachObjectReleasing([&](ObjectRecord& o) {
        readObject(o);
        if (++done % kObjectsPerRetune == 0) expectObjects(*m_arena, done, map.size() - done);
    });
}

// An entry with handle 0 gets a null slot, so places in the slot list stay equal to places in the
// map.
OdDbStub* DwgDatabaseBuilder::slotOfMap(size_t entry) {
    const uint64_t handle = m_file.objectMap()[entry].handle;
    return handle ? m_db->getOrCreateObjectId(OdDbHandle(handle)).stub() : nullptr;
}

// Passes three tasks to forEachObjectInLanes: lanes decode objects into the ring, the joining step
// puts them into the database, and the last callback makes the slots of the map. What a lane could
// not finish is passed on as a record and built when joined, so a slot that is not ready in time
// costs speed but loses no object.
void DwgDatabaseBuilder::readObjectsInLanes(unsigned lanes) {
    const size_t objects = m_file.objectMap().size();
    m_lanes.reserve(lanes);
    for (unsigned k = 0; k < lanes; ++k) m_lanes.emplace_back(new DwgDatabaseBuilder(*this, objects / lanes));
    // Two batches at a time: the one being joined and the one being decoded, in a ring of a power of two (an
    // object's place in it is a mask, not a division, on the reading thread).
    const size_t batch = std::min(objects, kObjectsPerBatch);
    size_t held = 1;
    while (held < 2 * batch) held *= 2;
    // As held is a power of two, held - 1 is the mask. For 10000 objects the batch is 4096 and
    // held becomes 8192, so object 9000 lies at place 808, and two neighbouring batches share no
    // place.
    const size_t ring = held - 1;
    m_decoded.resize(held);
    size_t joinedBatchEnd = 0;   // the end of the batch being joined
    // Given its full size before the lanes run: they read entries while others are still being
    // written, which would fail if the vector grew and moved its storage.
    m_slotsOfMap.assign(objects, nullptr);
    m_slotsMade.store(0);
    m_file.forEachObjectInLanes(
        lanes, batch,
        [&](unsigned lane, size_t i, ObjectRecord& o) {
            Decoded& d = m_decoded[i & ring];
            DwgDatabaseBuilder& builder = *m_lanes[lane];
            if (++builder.m_laneObjects % kObjectsPerRetune == 0)
                expectObjects(*builder.m_laneArena, builder.m_laneObjects, (objects - i) / lanes);
            builder.decodeOnLane(o, d);
            // Without its slot yet, the object's slot is found when joined.
            d.slot = o.handle == o.mapHandle && i < m_slotsMade.load(std::memory_order_acquire) ? m_slotsOfMap[i] : nullptr;
        },
        [&](size_t i) {
#if defined(__GNUC__)
            // The objects were made on other cores: the next few of the batch (the next batch is being decoded)
            // are fetched while this one is placed.
            if (i >= joinedBatchEnd) joinedBatchEnd = (i / batch + 1) * batch;
            if (i + 4 < joinedBatchEnd)
                if (const OdDbObject* ahead = m_decoded[(i + 4) & ring].object.get()) __builtin_prefetch(ahead);
#endif
            // m_pending and the lists beside it are filled from here and not by the lanes, so they
            // need no lock.
            joinDecoded(m_decoded[i & ring]);
            if ((i + 1) % kObjectsPerRetune == 0) expectObjects(*m_arena, i + 1, objects - i - 1);
        },
        [&] {
            // The slots are made while the lanes decode the first batch: an object naming one not made yet is
            // built when joined, after them all.
            for (size_t i = 0; i < objects; ++i) {
                m_slotsOfMap[i] = slotOfMap(i);
                // The release store comes after the slots it counts; the other way round a lane
                // could read a null entry. With 100 objects the count goes to 64 and then to 100.
                if ((i + 1) % kSlotsPublished == 0 || i + 1 == objects) m_slotsMade.store(i + 1, std::memory_order_release);
            }
        });
    std::vector<Decoded>().swap(m_decoded);
    // The lanes go before the slot list is emptied, since they point to it.
    m_lanes.clear();
    std::vector<OdDbStub*>().swap(m_slotsOfMap);
}

// Projects the bytes used so far onto the objects left: 51200 bytes for 256 objects and 1000 still
// to come give 200000. The callers pass a done of at least 256, so the division is defined.
void DwgDatabaseBuilder::expectObjects(OdDbObjectArena& arena, size_t done, size_t remaining) {
    // Until the arena holds some objects it knows no rate.
    if (arena.bytesTaken()) arena.expect(size_t(double(arena.bytesTaken()) / double(done) * double(remaining)));
}

// Tries to build the object on a lane and leaves in out either the finished object with its
// placement or the complete record. Failures are not reported from here: they are met again when
// the record is built at the join, which does the reporting.
void DwgDatabaseBuilder::decodeOnLane(ObjectRecord& o, Decoded& out) {
    // out is a reused place of the ring, and a record left in it would make joinDecoded ignore a
    // newly built object.
    out.object = nullptr;
    out.record.reset();
    out.hasBookColor = false;
    if (o.isEntity && o.type != ObjectType::Block && o.type != ObjectType::EndBlk) {
        OdDbObjectArena::Scope inArena(m_laneArena);
        // makeEntity adds to this list through commonEntity. Emptied first, it holds at most this
        // entity's book colour afterwards, which travels in out because the joining builder has a
        // list of its own.
        m_bookColorUsers.clear();
        try {
            out.object = makeEntity(o, m_file.typeName(o.type));
        } catch (const DwgError&) {
        } catch (const NoSlotYet&) {
        }
        if (out.object) {
            if (!m_bookColorUsers.empty()) {
                out.hasBookColor = true;
                out.bookColor = m_bookColorUsers.back().second;
            }
            // Taken only once the object exists: it swaps lists out of the record, and a failed
            // attempt must pass the record on complete.
            takePlacement(o, true, Kind::Other, out.placement);
            return;
        }
    } else if (!o.isEntity && m_file.typeName(o.type) == "XRECORD") {
        // Records of data name no other object and fill nothing of the builder's: made here as when joined.
        OdDbObjectArena::Scope inArena(m_laneArena);
        // NoSlotYet is not caught here, so building this kind of record must not look up a handle.
        try {
            out.object = makeObject(o, m_file.typeName(o.type));
        } catch (const DwgError&) {
        }
        if (out.object) {
            takePlacement(o, false, Kind::Other, out.placement);
            return;
        }
    }
    // Damaged, naming what has no slot yet, or another object: the object is built from its record when joined,
    // as on one thread (the record's bytes stay until then).
    out.record = std::make_unique<ObjectRecord>(std::move(o));
}

// Finishes one place of the ring: either readObject builds the record from scratch on the main
// builder, where idOf may make slots, or the finished object goes into its slot with the placement
// the lane prepared.
void DwgDatabaseBuilder::joinDecoded(Decoded& d) {
    if (d.record) {
        readObject(*d.record);
        d.record.reset();
        return;
    }
    if (d.hasBookColor) m_bookColorUsers.emplace_back(d.placement.handle, d.bookColor);
    place(std::move(d.object), d.placement, d.slot);
    d.object = nullptr;
}

// Copies the header variables into typed fields and, with their group codes, into the raw list
// under their names. Variables that name a record get their raw entry in resolve, once the records
// can be found.
void DwgDatabaseBuilder::readHeader() {
    OdDbHeaderVars& h = m_db->header();
    h.acadver = versionId(m_version);
    h.dwgCodePage = "ANSI_" + std::to_string(m_codePage);
    const HeaderVariables& v = m_file.header();
    // A recovering read then leaves the variables as the new database has them, apart from the
    // version and code page set above.
    if (!v.decoded) {
        problem("header variables could not be decoded");
        return;
    }
    h.insUnits = v.insUnits;
    h.extMin = pt(v.extMin);
    h.extMax = pt(v.extMax);
    h.ltScale = v.ltScale;
    h.tileMode = v.tileMode ? 1 : 0;
    h.lwDisplay = v.lwDisplay ? 1 : 0;
    h.textFill = v.textFill ? 1 : 0;
    h.pdMode = v.pdMode;
    h.pdSize = v.pdSize;
    h.handSeed = OdDbHandle(v.handSeed);
    h.insBase = pt(v.insBase);
    h.limMin = pt2(v.limMin);
    h.limMax = pt2(v.limMax);
    h.lunits = v.lunits;
    h.luprec = v.luprec;
    h.aunits = v.aunits;
    h.auprec = v.auprec;
    h.maxActVp = v.maxActVp;
    h.angDir = v.angDir ? 1 : 0;
    h.angBase = v.angBase;
    h.mirrText = v.mirrText ? 1 : 0;
    h.fillMode = v.fillMode ? 1 : 0;
    h.psLtScale = v.psLtScale ? 1 : 0;
    h.textSize = v.textSize;
    h.celtScale = v.celtScale;
    for (const HeaderValue& hv : v.values) {
        OdResBufArray a;
        switch (hv.kind) {
            case HeaderValue::Int: a.push_back(OdResBuf::makeInt(hv.code, hv.integer)); break;
            case HeaderValue::Real: a.push_back(OdResBuf::makeReal(hv.code, hv.real)); break;
            case HeaderValue::Text: a.push_back(OdResBuf::makeString(hv.code, text(hv.text))); break;
            // Points are written as separate reals under codes 10, 20 and, in three dimensions,
            // 30; the variable's own code is not used.
            case HeaderValue::Point2d:
            case HeaderValue::Point3d:
                a.push_back(OdResBuf::makeReal(10, hv.point.x));
                a.push_back(OdResBuf::makeReal(20, hv.point.y));
                if (hv.kind == HeaderValue::Point3d) a.push_back(OdResBuf::makeReal(30, hv.point.z));
                break;
            case HeaderValue::Handle:
                a.push_back(OdResBuf::makeString(hv.code, OdDbHandle(hv.handle.value).ascii()));
                break;
            case HeaderValue::RecordName: continue;   // named once the records are read
        }
        h.raw[std::string("$") + hv.name] = std::move(a);
    }
    // Set after the loop, so these two replace whatever the stored values put under the same
    // names.
    h.raw["$ACADVER"] = {OdResBuf::makeString(1, OdString(h.acadver))};
    h.raw["$DWGCODEPAGE"] = {OdResBuf::makeString(3, OdString(h.dwgCodePage))};
}

// Builds one object on the main builder and places it. If decoding fails, an entity becomes an
// opaque one with as much common data as could be read, and anything else an unknown object; it
// still gets its slot, owner and extended data. The failure is a problem, which ends a strict
// read, only if the checksum was wrong too.
void DwgDatabaseBuilder::readObject(ObjectRecord& o) {
    const std::string& name = m_file.typeName(o.type);
    OdDbObjectPtr obj;
    bool isEntity = o.isEntity;
    // Changed only after makeObject succeeds. A table record that failed to decode stays Other, so
    // resolveRecordOwners does not try to file the unknown object made for it.
    Kind kind = Kind::Other;
    try {
        if (o.type == ObjectType::Block || o.type == ObjectType::EndBlk) {
            // Block begin and end markers are kept as plain objects of their block, as DXF keeps them.
            obj = odMake<OdDbUnknownObject>(o.type == ObjectType::Block ? "BLOCK" : "ENDBLK");
            // From here on the marker is no entity: it gets no default layer and does not enter
            // the block's entity list. resolveRecordOwners makes the block its owner through the
            // begin and end ids.
            isEntity = false;
        } else if (o.isEntity) {
            obj = makeEntity(o, name);
        } else {
            obj = makeObject(o, name);
            if (tableOfControl(o.type)) kind = Kind::Table;
            else if (tableOfEntry(o.type)) kind = Kind::Record;
        }
    } catch (const DwgError& e) {
        if (!o.crcOk) problem("object " + OdDbHandle(o.handle).asciiNarrow() + " (" + name + "): " + e.what());
        else info("object " + OdDbHandle(o.handle).asciiNarrow() + " (" + name + ") kept opaque: " + e.what());
        if (o.isEntity) {
            auto ent = odMake<OdDbOpaqueEntity>(dxfEntityName(name));
            try {
                commonEntity(*ent, o);
                keepGraphics(*ent, o);
            } catch (const DwgError&) {
            }
            obj = ent;
        } else {
            obj = odMake<OdDbUnknownObject>(name.empty() ? "ACAD_PROXY_OBJECT" : name);
        }
    }
    if (!obj) return;
    takePlacement(o, isEntity, kind, m_placement);
    place(std::move(obj), m_placement);
}

// Collects what place needs besides the object itself, with the owner, dictionary and next handles
// made absolute. Lanes call it too, so it changes no state of the builder. It swaps the record's
// reactor and extended-data lists into out, so a record can serve for this once.
void DwgDatabaseBuilder::takePlacement(ObjectRecord& o, bool isEntity, Kind kind, Placement& out) const {
    out.handle = o.handle;
    out.isEntity = isEntity;
    out.kind = kind;
    out.entMode = o.entMode;
    // Up to R14 commonEntity settles the linetype itself, so the flag stays 0 and resolve has
    // nothing to add.
    out.ltype = isEntity && m_version >= Version::R2000 ? o.ltypeFlags : 0;
    // An entity whose entMode is not 0 gets owner 0 even if a handle is stored, as its space
    // follows from entMode.
    out.owner = o.hasOwner && !(o.isEntity && o.entMode != 0) ? o.owner.absolute(o.handle) : 0;
    out.xdictionary = o.xdictionary.absolute(o.handle);
    // R13-R2000 chain the entities of a block; without stored links the next one is the next handle.
    out.next = !isEntity ? 0 : o.noLinks ? o.handle + 1 : o.nextEntity.absolute(o.handle);
    out.reactors.swap(o.reactors);   // the record keeps the room of the list it gets
    out.eed.swap(o.eed);
}

// Puts an object into the slot of its handle and records what resolve needs. On success one entry
// goes to m_pending and, up to R2000, one to m_nextEntity. If the slot refuses the object, neither
// list grows, so the two keep a common index.
void DwgDatabaseBuilder::place(OdDbObjectPtr&& obj, Placement& at, OdDbStub* slot) {
    OdDbObjectId id = slot ? OdDbObjectId(slot) : m_db->getOrCreateObjectId(OdDbHandle(at.handle));
    // The slot takes the reference over: objects decoded on other threads cost no count round trip here.
    OdDbObject* const object = obj.get();
    if (id.isNull() || !m_db->assignObject(id, std::move(obj))) {
        problem("handle " + OdDbHandle(at.handle).asciiNarrow() + " used twice");
        return;
    }
    Pending p;
    p.id = id;
    p.isEntity = at.isEntity;
    p.ownerPreset = false;
    p.kind = at.kind;
    p.entMode = at.entMode;
    p.ltype = at.ltype;
    // Owners are held in 32 bits. A handle of kWideOwner or more is stored as that marker, and its
    // full value goes to m_wideOwners under the place this entry is about to get.
    p.owner = at.owner >= kWideOwner ? kWideOwner : uint32_t(at.owner);
    // Must run before the push_back at the end, since presetEntity takes the current size of
    // m_pending as this entity's place. The cast holds because readObject clears isEntity for
    // block markers.
    if (at.isEntity) presetEntity(static_cast<OdDbEntity&>(*object), p, at.owner);
    if (!at.eed.empty()) {
        // Extended data names applications and layers that may not be read yet, so it is queued
        // here and converted during resolve.
        m_eed.push_back({id, std::move(at.eed)});
        at.eed.clear();
    }
    if (at.xdictionary) object->setExtensionDictionary(m_db->getOrCreateObjectId(OdDbHandle(at.xdictionary)));
    for (const auto& r : at.reactors) {
        OdDbObjectId rid = ref(r, at.handle);
        if (!rid.isNull()) object->addReactor(rid);
    }
    if (m_version <= Version::R2000) m_nextEntity.push_back(at.next);
    // Places rise from entry to entry, which is the order that the binary search in ownerOf needs.
    if (p.owner == kWideOwner) m_wideOwners.emplace_back(uint32_t(m_pending.size()), at.owner);
    m_pending.push_back(std::move(p));
}

// Gives back the full owner handle of an entry. p must be the element inside m_pending and not a
// copy, as its place is worked out from its address.
uint64_t DwgDatabaseBuilder::ownerOf(const Pending& p) const {
    if (p.owner != kWideOwner) return p.owner;
    const uint32_t place = uint32_t(&p - m_pending.data());
    auto it = std::lower_bound(m_wideOwners.begin(), m_wideOwners.end(), std::make_pair(place, uint64_t(0)));
    return it != m_wideOwners.end() && it->first == place ? it->second : 0;
}

// What the resolution pass would otherwise look up in every entity, done while the entity is at hand: whether
// it needs a default layer or linetype, and its owner where that object is known already (by its handle, or
// the space's block that the header names). Only handles some object has or names already are looked up, so
// a missing owner adds no slot of its own.
void DwgDatabaseBuilder::presetEntity(OdDbEntity& e, Pending& p, uint64_t ownerHandle) {
    const uint32_t place = uint32_t(m_pending.size());
    const OdDbStub* layer = e.layerId().stub();
    // A layer whose slot is still empty is listed too, although it may be read later; resolve
    // checks again. Linetype flags 1 and 2 are listed because those linetypes are set only after
    // ensureDefaults.
    if (!layer || !layer->object || layer->object->isErased() || p.ltype == 1 || p.ltype == 2)
        m_needDefaults.push_back(place);
    OdDbStub* owner = nullptr;
    if (p.entMode == 0) {
        // One lookup serves a run of entities with the same owner. If that owner has no slot yet,
        // the null result serves the run as well, and resolveEntityOwners sets the owner later.
        if (ownerHandle != m_lastOwnerHandle) {
            m_lastOwnerHandle = ownerHandle;
            m_lastOwnerStub = m_db->getObjectId(OdDbHandle(ownerHandle)).stub();
        }
        owner = m_lastOwnerStub;
    } else if (p.entMode == 1 || p.entMode == 2) {
        const HeaderVariables& hv = m_file.header();
        OdDbStub*& space = p.entMode == 2 ? m_modelSpaceStub : m_paperSpaceStub;
        // Looked up again for later entities while the space has no slot. resolveEntityOwners
        // compares the stub kept here with the space it finds, so it must stay what the entities
        // were given.
        if (!space && hv.decoded)
            space = m_db->getObjectId(OdDbHandle(p.entMode == 2 ? hv.modelSpaceBlock.value : hv.paperSpaceBlock.value)).stub();
        owner = space;
    }
    p.ownerPreset = owner != nullptr;
    if (owner) e.setOwnerId(OdDbObjectId(owner));
}

// Builds a non-entity object: by type code for control objects and table records, by record name
// for the rest, and as an unknown object when nothing matches. Links are stored as ids, so their
// targets may still be unread. A DwgError from a decoder passes to the caller, which keeps the
// object in another form.
OdDbObjectPtr DwgDatabaseBuilder::makeObject(const ObjectRecord& o, const std::string& name) {
    const uint64_t self = o.handle;
    if (const char* table = tableOfControl(o.type)) {
        auto t = odMake<OdDbSymbolTable>(table);
        // The handles go under the table's name and later give the order of its records. A second
        // control object of the same kind adds nothing once the first has listed entries.
        auto& entries = m_controlEntries[table];
        if (entries.empty())
            for (const auto& h : decodeControl(o, m_version).entries) entries.push_back(h.absolute(self));
        return t;
    }
    if (tableOfEntry(o.type)) {
        switch (o.type) {
            case ObjectType::Layer: {
                LayerData d = decodeLayer(o, m_version, m_file.codePage());
                auto rec = odMake<OdDbLayerTableRecord>();
                rec->name = text(d.name);
                // The separate bits are packed into one flag word: a frozen and locked layer gets
                // 1 + 4 = 5. Off is not among them and has a field of its own.
                rec->flags = (d.frozen ? 1 : 0) | (d.frozenInNew ? 2 : 0) | (d.locked ? 4 : 0) | (d.xrefDependent ? 16 : 0);
                rec->color = colorOf(d.color);
                rec->off = !d.on;
                rec->plottable = d.plotting;
                // Before R2000 the default is set instead of a converted index, as index 0 would
                // mean a weight of 0.
                rec->lineWeightValue = m_version >= Version::R2000 ? lineWeightOf(d.lineWeight) : OdDb::kLnWtByLwDefault;
                rec->linetype = ref(d.ltype, self);
                return rec;
            }
            case ObjectType::Ltype: {
                LtypeData d = decodeLtype(o, m_version, m_file.codePage());
                auto rec = odMake<OdDbLinetypeTableRecord>();
                rec->name = text(d.name);
                rec->flags = d.xrefDependent ? 16 : 0;
                rec->description = text(d.description);
                rec->patternLength = d.patternLength;
                for (const auto& dd : d.dashes) {
                    OdDbLinetypeTableRecord::Dash dash;
                    dash.length = dd.length;
                    dash.complexType = dd.shapeFlag;
                    dash.shapeNumber = dd.shapeCode;
                    dash.style = ref(dd.style, self);
                    dash.scale = dd.scale;
                    dash.rotation = dd.rotation;
                    dash.offsetX = dd.xOffset;
                    dash.offsetY = dd.yOffset;
                    if (dd.shapeFlag & 2) {
                        dash.text = text(dd.text);
                        dash.shapeNumber = 0;   // the code was the text's place in the strings area
                    }
                    rec->dashes.push_back(dash);
                }
                return rec;
            }
            case ObjectType::Style: {
                StyleData d = decodeStyle(o, m_version, m_file.codePage());
                auto rec = odMake<OdDbTextStyleTableRecord>();
                rec->name = text(d.name);
                rec->flags = (d.shapeFile ? 1 : 0) | (d.vertical ? 4 : 0) | (d.xrefDependent ? 16 : 0);
                rec->fileName = text(d.fontName);
                rec->bigFontFileName = text(d.bigFontName);
                rec->textSize = d.fixedHeight;
                rec->xScale = d.widthFactor;
                rec->obliquingAngle = d.oblique;
                rec->priorSize = d.lastHeight;
                rec->generationFlags = d.generation;
                return rec;
            }
            case ObjectType::BlockHeader: {
                BlockHeaderData d = decodeBlockHeader(o, m_version, m_file.codePage());
                auto rec = odMake<OdDbBlockTableRecord>();
                rec->name = text(d.name);
                rec->blockFlags = (d.anonymous ? 1 : 0) | (d.hasAttributes ? 2 : 0) | (d.isXref ? 4 : 0) |
                                  (d.isOverlaid ? 8 : 0) | (d.xrefDependent ? 16 : 0);
                rec->flags = rec->blockFlags;
                rec->origin = pt(d.base);
                rec->pathName = text(d.xrefPath);
                rec->description = text(d.description);
                rec->insertUnits = d.insertUnits;
                rec->explodable = d.explodable;
                rec->scaleUniformly = d.scaling != 0;
                rec->layout = ref(d.layout, self);
                rec->blockBeginId = ref(d.blockEntity, self);
                rec->blockEndId = ref(d.endBlock, self);
                if (m_version <= Version::R2000 && d.firstEntity.value) m_firstEntity[self] = d.firstEntity.absolute(self);
                // An empty list leaves no entry in m_blockOrder. Without an entry there or in
                // m_firstEntity, resolveEntityOwners keeps the block's entities in the order read.
                if (!d.owned.empty()) {
                    auto& order = m_blockOrder[self];
                    for (const auto& h : d.owned) order.push_back(h.absolute(self));
                }
                return rec;
            }
            case 0x3D: {
                ViewData d = decodeView(o, m_version, m_file.codePage());
                auto rec = odMake<OdDbViewTableRecord>();
                rec->name = text(d.name);
                rec->flags = d.xrefDependent ? 16 : 0;
                rec->height = d.height;
                rec->width = d.width;
                rec->center = pt2(d.center);
                rec->target = pt(d.target);
                rec->viewDirection = vec(d.direction);
                rec->twist = d.twist;
                rec->lensLength = d.lensLength;
                return rec;
            }
            case 0x3F: {
                UcsData d = decodeUcs(o, m_version, m_file.codePage());
                auto rec = odMake<OdDbUCSTableRecord>();
                rec->name = text(d.name);
                rec->flags = d.xrefDependent ? 16 : 0;
                rec->origin = pt(d.origin);
                rec->xAxis = vec(d.xAxis);
                rec->yAxis = vec(d.yAxis);
                return rec;
            }
            case 0x41: {
                VportData d = decodeVport(o, m_version, m_file.codePage());
                auto rec = odMake<OdDbViewportTableRecord>();
                rec->name = text(d.name);
                rec->lowerLeft = pt2(d.lowerLeft);
                rec->upperRight = pt2(d.upperRight);
                rec->center = pt2(d.viewCenter);
                rec->target = pt(d.target);
                rec->viewDirection = vec(d.direction);
                rec->height = d.viewHeight;
                rec->aspectRatio = d.aspectRatio;
                rec->lensLength = d.lensLength;
                rec->twist = d.twist;
                rec->frontClip = d.frontClip;
                rec->backClip = d.backClip;
                rec->viewMode = d.viewMode;
                return rec;
            }
            case 0x45: {
                DimStyleData d = decodeDimStyle(o, m_version, m_file.codePage());
                auto rec = odMake<OdDbDimStyleTableRecord>();
                rec->name = text(d.name);
                rec->flags = d.xrefDependent ? 16 : 0;
                for (const DimValue& v : d.values) {
                    OdResBuf b;
                    switch (v.kind) {
                        case DimValue::Int: b = OdResBuf::makeInt(v.code, v.integer); break;
                        case DimValue::Real: b = OdResBuf::makeReal(v.code, v.real); break;
                        case DimValue::Text: b = OdResBuf::makeString(v.code, text(v.text)); break;
                        // The handle is made absolute against the dimension style and kept as a
                        // number and as hexadecimal text, so 0x1F is stored with the text 1F.
                        case DimValue::Handle: {
                            uint64_t abs = v.handle.absolute(o.handle);
                            b.code = v.code;
                            b.kind = OdResBuf::kHandle;
                            b.integer = static_cast<int64_t>(abs);
                            char hex[24];
                            std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(abs));
                            b.str = OdString(hex);
                            break;
                        }
                    }
                    rec->values[v.code] = std::move(b);
                }
                return rec;
            }
            default: {
                TableEntryData d = decodeTableEntry(o, m_version, m_file.codePage());
                OdSmartPtr<OdDbSymbolTableRecord> rec;
                switch (o.type) {
                    case 0x43: rec = odMake<OdDbRegAppTableRecord>(); break;
                    default: rec = odMake<OdDbDimStyleTableRecord>(); break;
                }
                rec->name = text(d.name);
                rec->flags = d.xrefDependent ? 16 : 0;
                return rec;
            }
        }
    }
    if (name == "DICTIONARY" || name == "ACDBDICTIONARYWDFLT" || name == "DICTIONARYWDFLT") {
        DictionaryData d = decodeDictionary(o, m_version, m_file.codePage());
        auto dict = odMake<OdDbDictionary>();
        dict->hardOwner = d.hardOwner != 0;
        dict->cloning = d.cloning;
        // Names and items are paired by position; if the lists differ in length, the surplus of
        // the longer one is ignored. Items with a null handle are dropped.
        for (size_t i = 0; i < d.names.size() && i < d.items.size(); ++i) {
            OdDbObjectId item = ref(d.items[i], self);
            if (!item.isNull()) dict->setAt(text(d.names[i]), item);
        }
        return dict;
    }
    if (name == "LAYOUT") {
        LayoutData d = decodeLayout(o, m_version, m_file.codePage());
        auto l = odMake<OdDbLayout>();
        l->name = text(d.name);
        l->tabOrder = d.tabOrder;
        l->layoutFlags = d.flags;
        l->blockRecord = ref(d.blockRecord, self);
        l->lastActiveViewport = ref(d.lastActiveViewport, self);
        l->limMin = pt2(d.limMin);
        l->limMax = pt2(d.limMax);
        l->insertionBase = pt(d.insBase);
        l->extMin = pt(d.extMin);
        l->extMax = pt(d.extMax);
        l->elevation = d.elevation;
        OdDbPlotSettingsData& p = l->plot;
        p.pageSetupName = text(d.pageSetupName);
        p.plotConfigName = text(d.printerConfig);
        p.paperSize = text(d.paperSize);
        p.plotViewName = text(d.plotViewName);
        p.styleSheet = text(d.styleSheet);
        p.marginLeft = d.margins[0];
        p.marginBottom = d.margins[1];
        p.marginRight = d.margins[2];
        p.marginTop = d.margins[3];
        p.paperWidth = d.paperWidth;
        p.paperHeight = d.paperHeight;
        p.plotOrigin = pt2(d.plotOrigin);
        p.windowMin = pt2(d.windowMin);
        p.windowMax = pt2(d.windowMax);
        p.customScaleNumerator = d.scaleNumerator;
        p.customScaleDenominator = d.scaleDenominator;
        p.flags = d.plotFlags;
        p.paperUnits = d.paperUnits;
        p.rotation = d.rotation;
        p.plotType = d.plotType;
        p.standardScaleType = d.scaleType;
        return l;
    }
    if (name == "XRECORD") {
        // Unlike the other objects built here, this one is also made on lanes. The branch must
        // keep to the record and to const helpers: it may not call ref or write to the builder's
        // maps.
        XrecordData d = decodeXrecord(o, m_version, m_file.codePage());
        auto x = odMake<OdDbXrecord>();
        x->cloning = d.cloning;
        x->data.reserve(d.items.size());
        for (const auto& it : d.items) x->data.push_back(resBufOf(it));
        return x;
    }
    if (name == "MLINESTYLE") {
        ObjectRecord::Streams s;
        o.openStreams(m_version, m_file.codePage(), s);
        auto style = odMake<OdDbMlineStyle>();
        // Each read moves the stream on, so these calls must stay in the stored order: name,
        // description, flags, fill colour, angles, line count, elements.
        style->name = text(s.data.TV());
        style->description = text(s.data.TV());
        // The stored bits pair up differently from DXF's: swap fill/miters, start round/inner, end round/inner.
        const int bits = s.data.BS();
        // Each pair is the stored bit and the DXF bit. Stored flags of 33 (1 + 32) become 2 + 64 =
        // 66, 16 and 256 keep their value, and bits outside the list are dropped.
        static const int kDwgToDxf[][2] = {{1, 2}, {2, 1}, {16, 16}, {32, 64}, {64, 32}, {256, 256}, {512, 1024}, {1024, 512}};
        for (const auto& [from, to] : kDwgToDxf)
            if (bits & from) style->flags |= to;
        style->fillColor = colorOf(s.data.CMC());
        style->startAngle = s.data.BD();
        style->endAngle = s.data.BD();
        const size_t lines = s.data.RC();
        for (size_t i = 0; i < lines; ++i) {
            OdDbMlineStyle::Element e;
            e.offset = s.data.BD();
            e.color = colorOf(s.data.CMC());
            // From R2018 on the linetype is a handle. Before that it is a position in the linetype
            // table, which may not be read yet, so style, element and index are queued for
            // resolveMlineStyles.
            if (m_version >= Version::R2018) e.linetype = ref(s.handles.H(), self);
            else m_mlineStyleLinetypes.push_back({self, i, int(s.data.BS())});
            style->elements.push_back(std::move(e));
        }
        return style;
    }
    if (name == "SORTENTSTABLE") {
        // Sort handles in the data stream (code 0), the block and the entities in the handle stream.
        ObjectRecord::Streams s;
        o.openStreams(m_version, m_file.codePage(), s);
        auto table = odMake<OdDbSortentsTable>();
        // Checked before memory is taken for it. A handle needs at least one byte, so with 4000
        // bits left in either stream a count above 500 is refused, as is a negative one.
        int32_t count = s.data.BL();
        if (count < 0 || size_t(count) > s.data.bitsLeft() / 8 || size_t(count) > s.handles.bitsLeft() / 8)
            throw DwgError("sort-entities count " + std::to_string(count) + " exceeds the object");
        std::vector<uint64_t> sorts(static_cast<size_t>(count));
        // The two streams are paired by position. The handle stream gives the block first and then
        // the entities, so the block has to be read before the loop over them.
        for (auto& h : sorts) h = s.data.H().value;
        table->blockId = ref(s.handles.H(), self);
        table->sortHandles.reserve(sorts.size());
        for (uint64_t sort : sorts) table->sortHandles.emplace_back(ref(s.handles.H(), self), OdDbHandle(sort));
        return table;
    }
    if (name == "DBCOLOR") {
        // A colour of a colour book, which entities name instead of storing its RGB.
        ObjectRecord::Streams s;
        o.openStreams(m_version, m_file.codePage(), s);
        // resolveBookColors finds the colour by this handle; the object itself stays an unknown
        // one.
        m_bookColors[self] = s.data.CMC();
        return odMake<OdDbUnknownObject>(name);
    }
    if (name == "IMAGEDEF") {
        // Class version, image size, file name, loaded flag, resolution units, pixel size.
        ObjectRecord::Streams s;
        o.openStreams(m_version, m_file.codePage(), s);
        auto def = odMake<OdDbRasterImageDef>();
        // The class version is not used, but it has to be read to reach the fields behind it.
        s.data.BL();
        Point2 size = s.data.twoRD();
        def->fileName = text(s.data.TV());
        def->loaded = s.data.B();
        def->resolutionUnits = s.data.RC();
        Point2 pixel = s.data.twoRD();
        def->sizeInPixels = pt2(size);
        def->pixelSize = pt2(pixel);
        return def;
    }
    if (o.type == ObjectType::Block || o.type == ObjectType::EndBlk) return nullptr;   // entities
    return odMake<OdDbUnknownObject>(name.empty() ? "ACAD_PROXY_OBJECT" : name);
}

// Copies the graphics stored with an object into the entity. They start at a bit position that
// need not fall on a byte boundary, hence the reader instead of a plain copy. Without graphics the
// entity is left as it is.
void DwgDatabaseBuilder::keepGraphics(OdDbEntity& e, const ObjectRecord& o) {
    if (!o.hasGraphics || o.graphicsSize == 0) return;
    BitReader r(o.body, o.size, m_version);
    r.seekBit(o.graphicsStartBit);
    std::string& out = e.proxyGraphicsForWrite();
    out.resize(static_cast<size_t>(o.graphicsSize));
    r.readBytes(reinterpret_cast<uint8_t*>(&out[0]), out.size());
}

// Sets what entities have in common from the record's own fields. makeEntity calls it at its end
// and readObject for an entity that failed to decode. On a lane, the layer and linetype lookups
// can throw NoSlotYet.
void DwgDatabaseBuilder::commonEntity(OdDbEntity& e, const ObjectRecord& o) {
    const uint64_t self = o.handle;
    // Entities come in runs of one layer.
    const uint64_t layer = o.layer.absolute(self);
    if (layer != m_lastLayerHandle || m_lastLayer.isNull()) {
        // The id comes first and the handle after it: if idOf throws on a lane, the remembered
        // pair still describes the previous layer.
        m_lastLayer = layer ? idOf(layer) : OdDbObjectId();
        m_lastLayerHandle = layer;
    }
    e.setLayer(m_lastLayer);
    bool byLayer = m_version <= Version::R14 ? o.byLayerLtype : o.ltypeFlags == 0;
    if (m_version <= Version::R14) {
        // Up to R14 a linetype handle counts unless the by-layer bit is set. From R2000 on, flag
        // value 3 alone stands for a handle, and 0 leaves the linetype the entity was made with.
        if (!byLayer) e.setLinetype(ref(o.ltype, self));
    } else if (o.ltypeFlags == 3) {
        e.setLinetype(ref(o.ltype, self));
    }   // by block (1) and continuous (2) are set once the default linetypes exist
    e.setColor(colorOf(o.color));
    if (o.color.hasBookHandle) m_bookColorUsers.emplace_back(self, o.colorBook.absolute(self));
    e.setLinetypeScale(o.ltypeScale);
    e.setVisibility(o.invisible & 1 ? OdDb::kInvisible : OdDb::kVisible);
    if (m_version >= Version::R2000) e.setLineWeight(lineWeightOf(o.lineWeight));
    if (o.color.hasTransparency) e.setTransparency(o.color.transparency);
    e.setPaperSpaceFlag(o.entMode == 1);
}

// Builds an entity: decodes the part specific to its type, copies it into a new object and adds
// the common part at the end. It runs on lanes too, so it may add to this builder's own lists but
// must not change the database. DwgError and NoSlotYet pass through to the caller, which decides
// what becomes of the record.
OdDbEntityPtr DwgDatabaseBuilder::makeEntity(const ObjectRecord& o, const std::string& name) {
    const Version v = m_version;
    const uint16_t cp = m_file.codePage();
    const uint64_t self = o.handle;
    OdDbEntityPtr ent;
    switch (o.type) {
        case ObjectType::Line: {
            LineData d = decodeLine(o, v);
            auto e = odMake<OdDbLine>();
            e->start = pt(d.start);
            e->end = pt(d.end);
            e->setThickness(d.thickness);
            e->normal = vec(d.extrusion);
            ent = std::move(e);
            break;
        }
        case ObjectType::Circle: {
            CircleData d = decodeCircle(o, v);
            auto e = odMake<OdDbCircle>();
            e->center = pt(d.center);
            e->radius = d.radius;
            e->setThickness(d.thickness);
            e->normal = vec(d.extrusion);
            ent = std::move(e);
            break;
        }
        case ObjectType::Arc: {
            ArcData d = decodeArc(o, v);
            auto e = odMake<OdDbArc>();
            e->center = pt(d.center);
            e->radius = d.radius;
            e->setThickness(d.thickness);
            e->normal = vec(d.extrusion);
            e->startAngle = d.startAngle;
            e->endAngle = d.endAngle;
            ent = std::move(e);
            break;
        }
        case ObjectType::Point: {
            PointData d = decodePoint(o, v);
            auto e = odMake<OdDbPoint>();
            e->position = pt(d.position);
            e->setThickness(d.thickness);
            e->normal = vec(d.extrusion);
            e->setEcsRotation(d.xAxisAngle);
            ent = std::move(e);
            break;
        }
        case ObjectType::Text:
        case ObjectType::Attrib:
        case ObjectType::Attdef: {
            OdSmartPtr<OdDbText> e;
            TextData d;
            if (o.type == ObjectType::Text) {
                d = decodeText(o, v, cp);
                e = odMake<OdDbText>();
            } else {
                AttributeData a = decodeAttribute(o, v, cp);
                // An attribute carries the fields of a text, so the code after the branches can
                // fill the shared ones for all three types.
                d = a;
                if (o.type == ObjectType::Attrib) {
                    auto at = odMake<OdDbAttribute>();
                    at->tagName = text(a.tag);
                    at->attFlags = a.flags;
                    at->lockPosition = a.lockPosition;
                    at->fieldLength = a.fieldLength;
                    e = at;
                } else {
                    auto ad = odMake<OdDbAttributeDefinition>();
                    ad->tag = text(a.tag);
                    ad->prompt = text(a.prompt);
                    ad->attFlags = a.flags;
                    ad->lockPosition = a.lockPosition;
                    ad->fieldLength = a.fieldLength;
                    e = ad;
                }
            }
            e->text = text(d.value);
            e->position = OdGePoint3d(d.insertion.x, d.insertion.y, d.elevation);
            e->alignmentPoint = OdGePoint3d(d.alignment.x, d.alignment.y, d.elevation);
            e->height = d.height;
            e->rotation = d.rotation;
            e->widthFactor = d.widthFactor;
            e->oblique = d.oblique;
            e->setThickness(d.thickness);
            e->generationFlags = d.generation;
            // A stored value outside the enum is pulled to the nearer end: 9 becomes 5 here and 3
            // in the next line.
            e->horzMode = OdDb::TextHorzMode(std::clamp<int>(d.horizontalAlign, 0, 5));
            e->vertMode = OdDb::TextVertMode(std::clamp<int>(d.verticalAlign, 0, 3));
            e->textStyle = ref(d.style, self);
            e->normal = vec(d.extrusion);
            ent = std::move(e);
            break;
        }
        case ObjectType::MText: {
            MTextData d = decodeMText(o, v, cp);
            auto e = odMake<OdDbMText>();
            e->contents = text(d.text);
            e->location = pt(d.insertion);
            e->direction = vec(d.xAxis);
            e->normal = vec(d.extrusion);
            e->textHeight = d.textHeight;
            e->width = d.rectWidth;
            e->rectHeight = d.rectHeight;
            e->attachment = std::clamp<int>(d.attachment, 1, 9);
            e->drawingDirection = d.drawingDir;
            e->lineSpacingStyle = d.lineSpacingStyle;
            e->lineSpacingFactor = d.lineSpacingFactor;
            e->textStyle = ref(d.style, self);
            e->actualHeight = d.extentsHeight;
            e->actualWidth = d.extentsWidth;
            e->backgroundFlags = d.backgroundFlags;
            // A scale that is zero, negative, infinite or not a number is ignored, and the text
            // keeps the scale it was made with.
            if (d.backgroundScale > 0 && std::isfinite(d.backgroundScale)) e->setBackgroundScale(d.backgroundScale);
            e->backgroundColor = colorOf(d.backgroundColor);
            OdDbMText::Columns columns;
            columns.type = d.columnType;
            columns.count = d.columnCount;
            columns.width = d.columnWidth;
            columns.gutter = d.columnGutter;
            columns.autoHeight = d.columnAutoHeight;
            columns.flowReversed = d.columnFlowReversed;
            columns.heights = d.columnHeights;
            e->setColumns(std::move(columns));
            ent = std::move(e);
            break;
        }
        case 0x4D:
        // The label stands before the braces, so the goto in the default branch enters the block
        // from its start and skips no variable.
        lwpolyline: {
            LwPolylineData d = decodeLwPolyline(o, v);
            auto e = odMake<OdDbPolyline>();
            e->closed = d.closed();
            e->plinegen = (d.flags & 256) != 0;
            e->constantWidth = d.constWidth;
            e->elevation = d.elevation;
            e->setThickness(d.thickness);
            e->normal = vec(d.normal);
            e->vertices.resize(d.points.size());
            for (size_t i = 0; i < d.points.size(); ++i) {
                auto& vx = e->vertices[i];
                vx.point = pt2(d.points[i]);
                // Bulges and widths are optional lists. A vertex beyond the end of one keeps the
                // value it was made with, except that flag 4 sets missing widths to -1.
                if (i < d.bulges.size()) vx.bulge = d.bulges[i];
                if (i < d.widths.size()) {
                    vx.startWidth = d.widths[i].x;
                    vx.endWidth = d.widths[i].y;
                } else if (d.flags & 4) {
                    vx.startWidth = vx.endWidth = -1;
                }
            }
            ent = std::move(e);
            break;
        }
        case ObjectType::Ellipse: {
            EllipseData d = decodeEllipse(o, v);
            auto e = odMake<OdDbEllipse>();
            e->center = pt(d.center);
            e->majorAxis = vec(d.majorAxis);
            e->normal = vec(d.extrusion);
            e->radiusRatio = d.ratio;
            e->startParam = d.start;
            e->endParam = d.end;
            ent = std::move(e);
            break;
        }
        case 0x28:
        case 0x29: {
            RayData d = decodeRay(o, v);
            if (o.type == 0x28) {
                auto e = odMake<OdDbRay>();
                e->basePoint = pt(d.point);
                e->direction = vec(d.vector);
                ent = std::move(e);
            } else {
                auto e = odMake<OdDbXline>();
                e->basePoint = pt(d.point);
                e->direction = vec(d.vector);
                ent = std::move(e);
            }
            break;
        }
        case ObjectType::Solid:
        case 0x20:
        case ObjectType::Face3d: {
            FaceData d = o.type == ObjectType::Face3d ? decodeFace3d(o, v) : decodeSolid(o, v);
            OdSmartPtr<OdDbFaceBase> e;
            if (o.type == ObjectType::Solid) e = odMake<OdDbSolid>();
            else if (o.type == 0x20) e = odMake<OdDbTrace>();
            else e = odMake<OdDbFace>();
            for (int i = 0; i < 4; ++i) e->corners[i] = pt(d.corners[i]);
            e->setThickness(d.thickness);
            e->normal = vec(d.extrusion);
            e->invisibleEdges = d.invisible;
            ent = std::move(e);
            break;
        }
        case ObjectType::Insert:
        case ObjectType::MInsert: {
            InsertData d = decodeInsert(o, v);
            OdSmartPtr<OdDbBlockReference> e;
            if (o.type == ObjectType::MInsert) {
                auto m = odMake<OdDbMInsertBlock>();
                m->columns = std::max<int>(1, d.columns);
                m->rows = std::max<int>(1, d.rows);
                m->columnSpacing = d.columnSpacing;
                m->rowSpacing = d.rowSpacing;
                e = m;
            } else {
                e = odMake<OdDbBlockReference>();
            }
            e->blockRecord = ref(d.block, self);
            e->position = pt(d.position);
            e->scale = vec(d.scale);
            e->rotation = d.rotation;
            e->normal = vec(d.extrusion);
            ent = std::move(e);
            break;
        }
        case ObjectType::Polyline2d:
        case ObjectType::Polyline3d:
        case 0x1D:
        case 0x1E: {
            // The four kinds differ in class, but their fields are copied alike. The vertices are
            // entities of their own and join the polyline in resolveEntityOwners.
            PolylineData d = decodePolyline(o, v);
            OdSmartPtr<OdDbPolylineBase> e;
            switch (o.type) {
                case ObjectType::Polyline2d: e = odMake<OdDb2dPolyline>(); break;
                case ObjectType::Polyline3d: e = odMake<OdDb3dPolyline>(); break;
                case 0x1D: e = odMake<OdDbPolyFaceMesh>(); break;
                default: e = odMake<OdDbPolygonMesh>(); break;
            }
            e->flags = d.flags;
            e->curveType = d.curveType;
            e->defaultStartWidth = d.startWidth;
            e->defaultEndWidth = d.endWidth;
            e->setThickness(d.thickness);
            e->elevation = d.elevation;
            e->normal = vec(d.extrusion);
            e->meshM = d.m;
            e->meshN = d.n;
            e->smoothM = d.mDensity;
            e->smoothN = d.nDensity;
            ent = std::move(e);
            break;
        }
        case ObjectType::Vertex2d:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x0E: {
            VertexData d = decodeVertex(o, v);
            auto e = odMake<OdDbVertex>();
            e->position = pt(d.point);
            e->startWidth = d.startWidth;
            e->endWidth = d.endWidth;
            e->bulge = d.bulge;
            e->tangent = d.tangent;
            e->flags = d.flags;
            // The type code adds bits to the stored flags for 0x0B, 0x0C and 0x0D. A 2D vertex and
            // 0x0E keep their flags as stored.
            if (o.type == 0x0B) e->flags |= OdDbVertex::k3dVertex;
            if (o.type == 0x0C) e->flags |= OdDbVertex::kMeshVertex;
            if (o.type == 0x0D) e->flags |= OdDbVertex::kMeshVertex | OdDbVertex::kFaceRecord;
            for (int i = 0; i < 4; ++i) e->faceIndices[i] = d.indices[i];
            ent = std::move(e);
            break;
        }
        case ObjectType::SeqEnd: ent = odMake<OdDbSequenceEnd>(); break;
        case ObjectType::Spline: {
            SplineData d = decodeSpline(o, v);
            auto e = odMake<OdDbSpline>();
            e->degree = d.degree;
            e->flags = (d.closed ? OdDbSpline::kClosed : 0) | (d.periodic ? OdDbSpline::kPeriodic : 0) |
                       (d.rational ? OdDbSpline::kRational : 0);
            e->knots = d.knots;
            for (const auto& p : d.controlPoints) e->controlPoints.push_back(pt(p));
            e->weights = d.weights;
            for (const auto& p : d.fitPoints) e->fitPoints.push_back(pt(p));
            e->startTangent = vec(d.startTangent);
            e->endTangent = vec(d.endTangent);
            e->knotTolerance = d.knotTolerance;
            e->controlTolerance = d.controlTolerance;
            e->fitTolerance = d.fitTolerance;
            ent = std::move(e);
            break;
        }
        case ObjectType::Viewport: {
            ViewportData d = decodeViewport(o, v);
            auto e = odMake<OdDbViewport>();
            e->centerPoint = pt(d.center);
            e->width = d.width;
            e->height = d.height;
            e->viewTarget = pt(d.target);
            e->viewDirection = vec(d.direction);
            e->twistAngle = d.twist;
            e->viewHeight = d.viewHeight;
            e->lensLength = d.lensLength;
            e->frontClip = d.frontClip;
            e->backClip = d.backClip;
            e->snapAngle = d.snapAngle;
            e->viewCenter = pt2(d.viewCenter);
            e->statusFlags = d.statusFlags;
            // Two switches are unpacked from the status word: 0x4000 set means locked, 0x20000 set
            // means off. The viewport's number is given out later, in resolveViewports.
            e->locked = (d.statusFlags & 0x4000) != 0;
            e->on = (d.statusFlags & 0x20000) == 0;
            for (const HandleRef& l : d.frozenLayers) {
                OdDbObjectId id = ref(l, self);
                if (!id.isNull()) e->frozenLayers.push_back(id);
            }
            e->clipBoundary = ref(d.clipBoundary, self);
            ent = std::move(e);
            break;
        }
        case 0x14: case 0x15: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A:
            ent = makeDimension(o, o.type);
            break;
        case 0x2D: {
            LeaderData d = decodeLeader(o, v);
            auto e = odMake<OdDbLeader>();
            for (const auto& p : d.points) e->vertices.push_back(pt(p));
            e->hasArrowHead = d.arrowHead;
            e->pathType = d.pathType;
            e->annotationType = d.annotationType;
            e->annotation = ref(d.annotation, self);
            e->dimStyle = ref(d.dimStyle, self);
            e->textHeight = d.boxHeight;
            e->textWidth = d.boxWidth;
            e->normal = vec(d.extrusion);
            e->horizontalDirection = vec(d.xDirection);
            ent = std::move(e);
            break;
        }
        case ObjectType::Hatch: ent = makeHatch(o); break;
        case 0x4A:
        ole2frame: {
            Ole2FrameData d = decodeOle2Frame(o, v);
            auto e = odMake<OdDbOle2Frame>();
            e->data.assign(d.data.begin(), d.data.end());
            keepGraphics(*e, o);
            ent = std::move(e);
            break;
        }
        case 0x2F: {
            MLineData d = decodeMLine(o, v);
            auto e = odMake<OdDbMline>();
            e->scale = d.scale;
            e->justification = d.justification;
            e->flags = d.openClosed;
            e->basePoint = pt(d.base);
            e->normal = vec(d.extrusion);
            e->style = ref(d.style, self);
            e->vertices.resize(d.vertices.size());
            for (size_t i = 0; i < d.vertices.size(); ++i) {
                auto& vx = e->vertices[i];
                vx.position = pt(d.vertices[i]);
                // directions, miters and elementParams are indexed by vertex, so the decoder must
                // return them as long as the vertex list.
                vx.direction = vec(d.directions[i]);
                vx.miter = vec(d.miters[i]);
                vx.elementParams = std::move(d.elementParams[i]);
            }
            ent = std::move(e);
            break;
        }
        case 0x2E: {
            ToleranceData d = decodeTolerance(o, v, cp);
            auto e = odMake<OdDbFcf>();
            e->text = text(d.text);
            e->location = pt(d.position);
            e->direction = vec(d.direction);
            e->normal = vec(d.extrusion);
            e->dimStyle = ref(d.dimStyle, self);
            ent = std::move(e);
            break;
        }
        default:
            // Types without a case above are told apart by name. A name that matches nothing
            // leaves ent null for the code after the switch.
            if (name == "HATCH") ent = makeHatch(o);
            else if (name == "LWPOLYLINE") goto lwpolyline;   // a class in R13/R14 files
            else if (name == "OLE2FRAME") goto ole2frame;
            else if (name == "ACAD_TABLE") {
                TableData d = v < Version::R2010 ? decodeTable(o, v, m_file.codePage()) : decodeTable2010(o, v, m_file.codePage());
                auto e = odMake<OdDbTable>();
                e->blockRecord = ref(d.insert.block, self);
                e->position = pt(d.insert.position);
                e->direction = vec(d.direction);
                e->normal = vec(d.insert.extrusion);
                e->columns = int(d.columnWidths.size());
                e->rows = int(d.rowHeights.size());
                e->columnWidths = d.columnWidths;
                e->rowHeights = d.rowHeights;
                for (const DwgText& t : d.cellTexts) e->cellTexts.push_back(text(t));
                if (d.hasCells) e->tableStyle = ref(d.tableStyle, self);
                ent = std::move(e);
                keepGraphics(*ent, o);
            } else if (name == "MULTILEADER") {
                MLeaderData d = decodeMLeader(o, v, m_file.codePage());
                auto e = odMake<OdDbMLeader>();
                for (const MLeaderRoot& root : d.roots) {
                    OdDbMLeader::Leader l;
                    l.landing = pt(root.connection);
                    l.dogleg = vec(root.direction);
                    l.doglegLength = root.landingDistance;
                    for (const MLeaderLine& line : root.lines) {
                        OdDbMLeader::LeaderLine ll;
                        for (const Point3& p : line.points) ll.points.push_back(pt(p));
                        l.lines.push_back(std::move(ll));
                    }
                    e->leaders.push_back(std::move(l));
                }
                e->contentType = d.contentType;
                e->text = text(d.text);
                e->textLocation = pt(d.textLocation);
                e->textDirection = vec(d.textDirection);
                e->textHeight = d.textHeight;
                e->textWidth = d.textWidth;
                // The leader's own text style is taken if it has text, otherwise that of its
                // style. The next line covers a leader with text but a null handle; block content
                // below works the same way.
                e->textStyle = ref(d.hasText ? d.textStyle : d.styleTextStyle, self);
                if (e->textStyle.isNull()) e->textStyle = ref(d.styleTextStyle, self);
                e->style = ref(d.style, self);
                e->blockContent = ref(d.hasBlock ? d.block : d.styleBlock, self);
                if (e->blockContent.isNull()) e->blockContent = ref(d.styleBlock, self);
                e->arrowHead = ref(d.arrowHead, self);
                e->arrowSize = d.defaultArrowSize;
                e->blockPosition = pt(d.blockLocation);
                e->blockScale = vec(d.blockScale);
                e->blockRotation = d.blockRotation;
                e->normal = vec(d.hasBlock ? d.blockNormal : d.textNormal);
                // With an RGB value the whole word, method byte included, goes to fromEncoded;
                // colorOf would accept the 0xC2 method alone and use the index for others.
                e->lineColor = d.leaderColor.hasRgb ? OdCmColor::fromEncoded(d.leaderColor.rgb) : colorOf(d.leaderColor);
                e->textColor = d.textColor.hasRgb ? OdCmColor::fromEncoded(d.textColor.rgb) : colorOf(d.textColor);
                ent = std::move(e);
            } else if (name == "MESH") {
                MeshData d = decodeMesh(o, v);
                auto e = odMake<OdDbSubDMesh>();
                e->subdivisionLevel = d.subdivisionLevel;
                for (const Point3& p : d.vertices) e->vertices.push_back(pt(p));
                e->faceList = std::move(d.faceList);
                ent = std::move(e);
            } else if (name == "ARC_DIMENSION") ent = makeDimension(o, 0x100);
            else if (name == "LARGE_RADIAL_DIMENSION") ent = makeDimension(o, 0x101);
            else if (name == "IMAGE" || name == "WIPEOUT") {
                ImageData d = decodeImage(o, v);
                OdSmartPtr<OdDbRasterImage> e = name == "IMAGE" ? odMake<OdDbRasterImage>() : odMake<OdDbWipeout>();
                e->origin = pt(d.origin);
                e->uVector = vec(d.u);
                e->vVector = vec(d.v);
                e->size = pt2(d.size);
                e->displayFlags = d.displayFlags;
                e->clipping = d.clipping;
                e->brightness = d.brightness;
                e->contrast = d.contrast;
                e->fade = d.fade;
                e->clipType = d.clipType;
                e->clipInverted = d.clipInverted;
                for (const auto& c : d.clip) e->clipBoundary.push_back(pt2(c));
                e->imageDef = ref(d.imageDef, self);
                e->imageDefReactor = ref(d.reactor, self);
                ent = std::move(e);
            }
            break;
    }
    // Nothing above could build it, so the entity stays in the drawing as an opaque one, under its
    // DXF name and with its stored graphics if it has any. The common part below still gives it
    // layer, colour and the rest.
    if (!ent) {
        ent = odMake<OdDbOpaqueEntity>(dxfEntityName(name));
        keepGraphics(*ent, o);
    }
    commonEntity(*ent, o);
    return ent;
}

OdDbEntityPtr DwgDatabaseBuilder::makeHatch(const ObjectRecord& o) {
    HatchData d = decodeHatch(o, m_version, m_file.codePage());
    auto h = odMake<OdDbHatch>();
    h->patternName = text(d.name);
    h->solidFill = d.solidFill;
    h->associative = d.associative;
    h->style = d.style;
    h->patternType = d.patternType;
    h->patternAngle = d.angle;
    h->patternScale = d.scale;
    h->patternDouble = d.doubled;
    h->elevation = d.elevation;
    h->normal = vec(d.extrusion);
    // Edges are large: lists of the decoded sizes hold no growth slack through the database's life.
    h->loops.reserve(d.loops.size());
    for (const auto& l : d.loops) {
        OdDbHatch::Loop loop;
        loop.flags = l.flags;
        loop.closed = l.closed;
        loop.points.reserve(l.points.size());
        for (const auto& p : l.points) loop.points.push_back(pt2(p));
        loop.bulges = l.bulges;
        loop.edges.reserve(l.edges.size());
        for (const auto& e : l.edges) {
            OdDbHatch::Edge edge;
            edge.type = OdDbHatch::EdgeType(e.type);
            // The same two stored points serve all types: as the ends of the edge for type 1, as
            // centre and major axis for the others.
            if (e.type == 1) {
                edge.start = pt2(e.p0);
                edge.end = pt2(e.p1);
            } else {
                edge.center = pt2(e.p0);
                edge.majorAxis = pt2(e.p1);
            }
            edge.radius = e.radius;
            edge.ratio = e.ratio;
            edge.startAngle = e.startAngle;
            edge.endAngle = e.endAngle;
            edge.ccw = e.ccw;
            OdDbHatch::Edge::Spline spline;
            spline.degree = e.degree;
            spline.rational = e.rational;
            spline.periodic = e.periodic;
            spline.knots = e.knots;
            spline.weights = e.weights;
            for (const auto& p : e.controlPoints) spline.controlPoints.push_back(pt2(p));
            for (const auto& p : e.fitPoints) spline.fitPoints.push_back(pt2(p));
            spline.startTangent = pt2(e.startTangent);
            spline.endTangent = pt2(e.endTangent);
            edge.setSpline(std::move(spline));
            loop.edges.push_back(std::move(edge));
        }
        for (const auto& src : l.sources) {
            OdDbObjectId id = ref(src, o.handle);
            if (!id.isNull()) loop.sourceIds.push_back(id);
        }
        h->loops.push_back(std::move(loop));
    }
    for (const auto& l : d.lines) {
        OdDbHatch::PatternLine line;
        line.angle = l.angle;
        line.base = pt2(l.base);
        line.offset.x = l.offset.x;
        line.offset.y = l.offset.y;
        line.dashes = l.dashes;
        h->patternLines.push_back(std::move(line));
    }
    for (const auto& p : d.seeds) h->seedPoints.push_back(pt2(p));
    h->gradient = d.gradient;
    h->gradientName = text(d.gradientName);
    h->gradientAngle = d.gradientAngle;
    h->gradientShift = d.gradientShift;
    h->gradientTint = d.gradientTint;
    h->gradientOneColor = d.gradientOneColor;
    for (uint32_t rgb : d.gradientColors) {
        OdCmColor c;
        c.setRGB(rgb);
        h->gradientColors.push_back(c);
    }
    h->gradientValues = d.gradientValues;
    return h;
}

// Serves all dimension types. kind is the type code 0x14 to 0x1A, or 0x100 and 0x101 for the two
// that makeEntity recognises by name.
OdDbEntityPtr DwgDatabaseBuilder::makeDimension(const ObjectRecord& o, int kind) {
    DimensionData d = decodeDimension(o, m_version, m_file.codePage(), kind);
    auto e = odMake<OdDbDimension>();
    int type = 0;
    switch (kind) {
        case 0x14: type = OdDbDimension::kOrdinate; break;
        case 0x15: type = OdDbDimension::kRotated; break;
        case 0x16: type = OdDbDimension::kAligned; break;
        case 0x17: type = OdDbDimension::kAngular3Point; break;
        case 0x18: type = OdDbDimension::kAngular2Line; break;
        case 0x19: type = OdDbDimension::kRadial; break;
        case 0x1A: type = OdDbDimension::kDiametric; break;
        // These two carry their kind in the record name; the type code keeps only the flags.
        case 0x100: e->recordName = "ARC_DIMENSION"; break;
        default: e->recordName = "LARGE_RADIAL_DIMENSION"; break;
    }
    // Flags 1: bit 0 set means the text sits at its default place (DXF bit 128 clear); bit 1 is DXF bit 32.
    type |= ((d.flags1 & 1) ? 0 : 128) | ((d.flags1 & 2) ? 32 : 0) | ((d.flags2 & 1) ? 64 : 0);
    // Example: an aligned dimension with both flag fields 0 gets kAligned | 128; flags1 = 3 with
    // flags2 = 1 adds 32 + 64 = 96 instead.
    e->dimType = type;
    e->defPoint = pt(d.pt10);
    e->textPosition = pt(d.pt11);
    e->insertPoint = pt(d.pt12);
    e->defPoint2 = pt(d.pt13);
    e->defPoint3 = pt(d.pt14);
    e->defPoint4 = pt(d.pt15);
    e->defPoint5 = pt(d.pt16);
    e->leaderLength = d.leaderLength;
    e->measurement = d.measurement;
    e->textRotation = d.textRotation;
    e->horizontalRotation = d.horizontalDir;
    e->obliqueAngle = d.obliqueAngle;
    e->rotation = d.rotation;
    e->attachment = d.attachment;
    e->text = text(d.userText);
    e->normal = vec(d.extrusion);
    e->dimStyle = ref(d.dimStyle, o.handle);
    e->blockRecord = ref(d.block, o.handle);
    return e;
}

// Links up what was read, in an order the steps depend on. Tables and records come first, because
// extended data and entity owners need them; the layouts hang on the named dictionary; viewports
// need layouts, entity lists and extended data; defaults must exist before they are given out.
void DwgDatabaseBuilder::resolve() {
    resolveRecordOwners();
    // Extended data needs only the records: it is converted on workers while the entities find their owners.
    ExtendedDataPass eed;
    // Until finishExtendedData returns, the steps between may set owners and fill lists, but must
    // not change layers, applications or extended data, which the workers read or write.
    startExtendedData(eed);
    resolveEntityOwners();
    const HeaderVariables& hv = m_file.header();
    if (hv.decoded) {
        // The handle from the header is used only if it leads to a dictionary; otherwise the
        // search below decides.
        OdDbObjectId nod = m_db->getObjectId(OdDbHandle(hv.dictionaryNamedObjects.value));
        if (nod.openAs<OdDbDictionary>()) m_db->setNamedObjectsDictionaryId(nod);
    }
    if (m_db->getNamedObjectsDictionaryId().isNull()) {
        // The root dictionary is the dictionary without an owner.
        for (const auto& p : m_pending)
            if (p.owner == 0 && !p.isEntity && p.id.openAs<OdDbDictionary>()) {
                m_db->setNamedObjectsDictionaryId(p.id);
                break;
            }
    }
    resolveLayouts();
    finishExtendedData(eed);
    resolveBookColors();
    m_db->ensureDefaults();
    // Entities that name no layer go to layer 0; linetypes by block and continuous by name.
    const OdDbObjectId zero = m_db->getLayerZeroId(), byBlock = m_db->getLinetypeByBlockId(),
                       continuous = m_db->getLinetypeContinuousId();
    for (uint32_t i : m_needDefaults) {
        const Pending& p = m_pending[i];
        auto* e = static_cast<OdDbEntity*>(p.id.stub()->object.get());
        // Looked at again, because the layer may have been read after the entity. Only a layer
        // that is still missing gives way to layer 0.
        if (!e->layerId().openObject()) e->setLayer(zero);
        if (p.ltype == 1) e->setLinetype(byBlock);
        else if (p.ltype == 2) e->setLinetype(continuous);
    }
    resolveViewports();
    resolveMlineStyles();
    if (const HeaderVariables& h = m_file.header(); h.decoded) {
        if (auto layer = m_db->getObjectId(OdDbHandle(h.currentLayer.value)).openAs<OdDbLayerTableRecord>())
            m_db->header().clayer = layer->name;
        // References that DXF writes as the names of the records they point at.
        for (const HeaderValue& v : h.values) {
            // These are the values readHeader left out. A handle that leads to a table record
            // gives its name, one that leads elsewhere is searched for in the dictionaries, and
            // one without a slot gives an empty name.
            if (v.kind != HeaderValue::RecordName) continue;
            OdString name;
            OdDbObjectId id = m_db->getObjectId(OdDbHandle(v.handle.value));
            if (auto rec = id.openAs<OdDbSymbolTableRecord>()) name = rec->name;
            else if (!id.isNull()) name = nameInDictionaries(id);
            m_db->header().raw[std::string("$") + v.name] = {OdResBuf::makeString(v.code, name)};
        }
    }
    OdDbObjectId cur = m_db->currentLayoutId();
    if (!cur.isNull()) {
        // The tile mode from the file is saved over the call and put back, so that it stands
        // whatever setCurrentLayout does to it.
        bool tile = m_db->header().tileMode;
        m_db->setCurrentLayout(cur);
        m_db->header().tileMode = tile ? 1 : 0;
    }
}

// Finds the name under which an object is filed, by searching the dictionaries that are direct
// entries of the root dictionary. Deeper ones are not searched, the first match wins, and an
// object that is not found gives an empty string.
OdString DwgDatabaseBuilder::nameInDictionaries(OdDbObjectId id) const {
    auto nod = m_db->getNamedObjectsDictionaryId().openAs<OdDbDictionary>();
    if (!nod) return OdString();
    for (const auto& group : nod->entries())
        if (auto dict = group.id.openAs<OdDbDictionary>())
            for (const auto& e : dict->entries())
                if (e.id == id) return e.name;
    return OdString();
}

void DwgDatabaseBuilder::resolveMlineStyles() {
    // Before 2018 an element names its linetype by its place in the linetype table (32767 by layer,
    // 32766 by block).
    const auto entries = m_controlEntries.find("LTYPE");
    for (const auto& [styleHandle, element, index] : m_mlineStyleLinetypes) {
        auto style = m_db->getObjectId(OdDbHandle(styleHandle)).openAs<OdDbMlineStyle>();
        // Skipped if the handle does not lead to a multiline style, or if that style has no such
        // element.
        if (!style || element >= style->elements.size()) continue;
        OdDbObjectId lt;
        // Other indices count from 0 in the stored order of the control object, so 2 means the
        // third linetype listed there. An index that fits no case sets a null linetype.
        if (index == 32767) lt = m_db->getLinetypeByLayerId();
        else if (index == 32766) lt = m_db->getLinetypeByBlockId();
        else if (entries != m_controlEntries.end() && index >= 0 && size_t(index) < entries->second.size())
            lt = m_db->getObjectId(OdDbHandle(entries->second[size_t(index)]));
        style->elements[element].linetype = lt;
    }
}

void DwgDatabaseBuilder::resolveViewports() {
    // DWG stores no viewport numbers: the first viewport of a layout is its paper-space view, the
    // others look onto model space, numbered in drawing order as DXF writers number them.
    for (const auto& l : m_db->layoutsInTabOrder()) {
        if (l->isModelLayout()) continue;
        int number = 0;
        for (const auto& id : l->getViewports()) {
            auto vp = id.openAs<OdDbViewport>();
            if (!vp) continue;
            // Up to R14 this reads view settings from extended data, so finishExtendedData must
            // have run.
            if (m_version <= Version::R14) vp->readExtendedViewData();
            // Viewports that cannot be opened are not counted, so the numbers run from 1 without
            // gaps.
            vp->number = ++number;
        }
    }
}

// Gives entities that name a colour book entry the RGB value of that entry. An index above 0 that
// the entity already has is kept beside it; otherwise the nearest palette index is set.
void DwgDatabaseBuilder::resolveBookColors() {
    for (const auto& [entity, book] : m_bookColorUsers) {
        auto it = m_bookColors.find(book);
        auto e = m_db->getObjectId(OdDbHandle(entity)).openAs<OdDbEntity>();
        if (it == m_bookColors.end() || !e) continue;   // the index stored with the entity stays
        OdCmColor c = e->color();
        int idx = c.isByACI() ? c.colorIndex() : 0;
        c.setRGB(it->second.rgb & 0xFFFFFF);
        c.setColorIndex(idx > 0 ? idx : odcmNearestIndex(it->second.rgb & 0xFFFFFF));
        e->setColor(c);
    }
}

// Gives table records, block markers and other non-entities their owners, and registers the tables
// and the two space blocks with the database. It runs before the entity pass, which asks the
// database for those spaces.
void DwgDatabaseBuilder::resolveRecordOwners() {
    // Tables: the control objects, then every entry into the table of its kind.
    std::unordered_map<std::string, OdDbSymbolTablePtr> tables;
    for (const auto& p : m_pending) {
        if (p.kind != Kind::Table) continue;
        auto t = p.id.openAs<OdDbSymbolTable>();
        if (t && !tables.count(t->tableName())) {
            tables[t->tableName()] = t;
            m_db->setTableId(t->tableName(), p.id);
        }
    }
    // Finds the table for a record and makes it if the file has none. The new table is registered
    // before the problem is told, so a recovering read goes on with a usable one and hears of it
    // once per table. A record of some other kind gets null and is skipped.
    auto tableFor = [&](const OdDbSymbolTableRecord& rec) -> OdDbSymbolTablePtr {
        std::string name = rec.dxfName();
        if (name == "BLOCK_RECORD" || name == "LAYER" || name == "STYLE" || name == "LTYPE" || name == "VIEW" ||
            name == "UCS" || name == "VPORT" || name == "APPID" || name == "DIMSTYLE") {
            auto it = tables.find(name);
            if (it != tables.end()) return it->second;
            auto t = odMake<OdDbSymbolTable>(name);
            m_db->addObject(t);
            m_db->setTableId(name, t->objectId());
            tables[name] = t;
            problem("table " + name + " has no control object");
            return t;
        }
        return OdDbSymbolTablePtr();
    };
    // Records in the order of their control object, then any it does not list, in file order.
    std::vector<OdDbObjectId> records;
    // Holds the records already taken, so one that is listed twice, or listed and also found among
    // the pending objects, is added to its table once.
    std::unordered_set<OdDbStub*> listed;
    for (const auto& [table, entries] : m_controlEntries) {
        for (size_t i = 0; i < entries.size(); ++i) {
            OdDbObjectId id = m_db->getObjectId(OdDbHandle(entries[i]));
            auto rec = id.openAs<OdDbSymbolTableRecord>();
            // insert has to come last: a record of another table must not be marked as taken, or
            // the pass over the pending objects would leave it out.
            if (!rec || rec->dxfName() != table || !listed.insert(id.stub()).second) continue;
            records.push_back(id);
            // Anonymous blocks are stored without their number; it is their place in the table.
            if (table == "BLOCK_RECORD" && rec->name.getLength() > 1 && rec->name.getAt(0) == L'*') {
                // A name that already ends in a digit is left alone: *U at place 7 becomes *U7,
                // while *D12 stays as it is.
                wchar_t last = rec->name.getAt(rec->name.getLength() - 1);
                if (last < L'0' || last > L'9') rec->name = OdString(rec->name.toUtf8() + std::to_string(i));
            }
        }
    }
    for (const auto& p : m_pending)
        if (p.kind == Kind::Record && !listed.count(p.id.stub())) records.push_back(p.id);
    const HeaderVariables& hv = m_file.header();
    for (const auto& id : records) {
        auto rec = id.openAs<OdDbSymbolTableRecord>();
        if (!rec) continue;
        auto t = tableFor(*rec);
        if (!t) continue;
        t->add(id, rec->name);
        rec->setOwnerId(t->objectId());
        if (auto btr = odCast<OdDbBlockTableRecord>(rec)) {
            // In capitals, so that *Model_Space and *MODEL_SPACE count as the same name.
            std::string key = upper(btr->name.toUtf8());
            uint64_t h = id.getHandle();
            // The handle from the header decides. The name counts only while no block is set for
            // that space, which covers a header that was not decoded.
            if ((hv.decoded && h == hv.modelSpaceBlock.value) || (m_db->getModelSpaceId().isNull() && key == "*MODEL_SPACE"))
                m_db->setModelSpaceId(id);
            else if ((hv.decoded && h == hv.paperSpaceBlock.value) ||
                     (m_db->getPaperSpaceId().isNull() && key == "*PAPER_SPACE"))
                m_db->setPaperSpaceId(id);
            if (auto b = btr->blockBeginId.openObject()) b->setOwnerId(id);
            if (auto e = btr->blockEndId.openObject()) e->setOwnerId(id);
        }
    }
    // What is left takes its stored owner, unless it got one above. getObjectId makes no slot for
    // an owner that does not exist. The test for 0 works for wide handles too, whose marker is not
    // 0.
    for (const auto& p : m_pending) {
        if (p.isEntity || p.owner == 0) continue;
        auto obj = p.id.openObject();
        if (obj && obj->ownerId().isNull()) obj->setOwnerId(m_db->getObjectId(OdDbHandle(ownerOf(p))));
    }
}

// Sorts the entities to their owners in one walk over m_pending: into a list per block, or
// straight into the fields of a polyline or block reference. The block lists are then put into
// drawing order, one block after another.
void DwgDatabaseBuilder::resolveEntityOwners() {
    // Entities: into their block, or under their polyline or block reference. Entities come in runs of one
    // owner, whose kind is looked up once a run.
    std::unordered_map<uint64_t, std::vector<uint32_t>> byBlock;   // block handle -> entities (pending places)
    // Blocks are finished in the order in which their first entity was met; walking byBlock itself
    // would give an order that depends on hashing.
    std::vector<uint64_t> blockOrder;
    enum { kNone, kBlock, kPolyline, kReference, kOtherOwner } ownerKind = kNone;
    OdDbObjectId runOwner;
    OdDbObjectPtr owner;
    std::vector<uint32_t>* runList = nullptr;
    // Entities come in runs of one owner handle, looked up once a run. The entities themselves are touched
    // only where their owner is not the space they were given when read.
    uint64_t runOwnerHandle = 0;
    // Starts out null beside handle 0, so an entity without an owner handle gets a null id without
    // a lookup.
    OdDbObjectId runOwnerByHandle;
    for (uint32_t i = 0; i < m_pending.size(); ++i) {
        const Pending& p = m_pending[i];
        if (!p.isEntity) continue;
        OdDbObjectId ownerId;
        if (p.entMode == 2) ownerId = m_db->getModelSpaceId();
        else if (p.entMode == 1) ownerId = m_db->getPaperSpaceId();
        else {
            const uint64_t ownerHandle = ownerOf(p);
            if (ownerHandle != runOwnerHandle) {
                runOwnerHandle = ownerHandle;
                runOwnerByHandle = m_db->getObjectId(OdDbHandle(ownerHandle));
            }
            ownerId = runOwnerByHandle;
        }
        // kNone forces the lookup for the first entity, whose owner could equal the null id that
        // runOwner starts with.
        if (ownerKind == kNone || ownerId != runOwner) {
            runOwner = ownerId;
            owner = ownerId.openObject();
            runList = nullptr;
            if (!owner) ownerKind = kOtherOwner;
            else if (odCast<OdDbBlockTableRecord>(owner)) ownerKind = kBlock;
            else if (odCast<OdDbPolylineBase>(owner)) ownerKind = kPolyline;
            else if (odCast<OdDbBlockReference>(owner)) ownerKind = kReference;
            else ownerKind = kOtherOwner;
            if (ownerKind == kBlock) {
                uint64_t key = ownerId.getHandle();
                // The pointer stays good while other blocks are added, since an unordered_map does
                // not move its values when it grows.
                runList = &byBlock[key];
                if (runList->empty()) blockOrder.push_back(key);
            }
        }
        // An owner given by handle when read is the one found now (slots never move); a space given when read
        // is right when the header named the space's block.
        const bool wasPreset = p.ownerPreset;
        const bool presetRight =
            wasPreset && (p.entMode == 0 || ownerId.stub() == (p.entMode == 2 ? m_modelSpaceStub : m_paperSpaceStub));
        // A function rather than a pointer, so the memory of an entity that needs no change is not
        // read.
        auto entity = [&p] { return static_cast<OdDbEntity*>(p.id.stub()->object.get()); };
        if (!owner) {
            if (wasPreset) entity()->setOwnerId(OdDbObjectId());
            problem("entity " + p.id.getHandle().asciiNarrow() + " has no owner");
            continue;
        }
        if (!presetRight) entity()->setOwnerId(ownerId);
        if (ownerKind == kBlock) {
            runList->push_back(i);
        } else if (ownerKind == kPolyline) {
            auto* pl = static_cast<OdDbPolylineBase*>(owner.get());
            OdDbEntity* ent = entity();
            // Vertices are appended in the order read. Any other kind of entity is reported and
            // joins no list.
            if (dynamic_cast<OdDbSequenceEnd*>(ent)) pl->seqendId = p.id;
            else if (dynamic_cast<OdDbVertex*>(ent)) pl->vertexIds.push_back(p.id);
            else problem("entity " + p.id.getHandle().asciiNarrow() + " inside a polyline");
        } else if (ownerKind == kReference) {
            auto* ins = static_cast<OdDbBlockReference*>(owner.get());
            OdDbEntity* ent = entity();
            if (dynamic_cast<OdDbSequenceEnd*>(ent)) ins->seqendId = p.id;
            else if (dynamic_cast<OdDbAttribute*>(ent)) ins->attributeIds.push_back(p.id);
            else problem("entity " + p.id.getHandle().asciiNarrow() + " inside a block reference");
        } else {
            // No problem even for a strict read: the entity keeps its owner but appears in no
            // block's list.
            info("entity " + p.id.getHandle().asciiNarrow() + " owned by a " + owner->dxfName());
        }
    }
    for (uint64_t key : blockOrder) {
        auto btr = m_db->getObjectId(OdDbHandle(key)).openAs<OdDbBlockTableRecord>();
        if (!btr) continue;
        // Each block's list goes once its entities are in place, before the next block's are sorted.
        const std::vector<uint32_t> found = std::move(byBlock[key]);
        std::vector<OdDbObjectId> sorted;
        sorted.reserve(found.size());
        auto order = m_blockOrder.find(key);
        auto first = m_firstEntity.find(key);
        if (order == m_blockOrder.end() && first == m_firstEntity.end()) {
            // Nothing gives the block an order of its own (so it is the file's): nothing to look up by handle.
            for (uint32_t k : found) sorted.push_back(m_pending[k].id);
            btr->entityIds = std::move(sorted);
            continue;
        }
        // The picker deals in places within found; found[k] leads from there to the place in
        // m_pending, by which m_nextEntity is indexed too.
        dwg::DrawingOrderPicker pick(found.size(), [&](size_t k) { return uint64_t(m_pending[found[k]].id.getHandle()); });
        if (order != m_blockOrder.end()) {
            // 2004+ block headers list their entities in drawing order.
            for (uint64_t h : order->second) {
                // Handles that belong to no entity of this block, or that come a second time, give
                // -1 and are passed over.
                long k = pick.take(h);
                if (k >= 0) sorted.push_back(m_pending[found[size_t(k)]].id);
            }
        } else {
            // R13-R2000: follow the chain from the block's first entity.
            uint64_t h = first->second;
            // The walk ends at a next handle of 0, at a handle that is unknown or already taken,
            // or at the step limit. A chain from A to B and back to A stops at the second A.
            for (size_t steps = 0; h && steps <= found.size(); ++steps) {
                long k = pick.take(h);
                if (k < 0) break;
                sorted.push_back(m_pending[found[size_t(k)]].id);
                h = m_nextEntity[found[size_t(k)]];
            }
        }
        // Entities that the header's list or the chain did not reach go to the end, so none is
        // lost.
        pick.forEachLeft([&](size_t k) { sorted.push_back(m_pending[found[k]].id); });
        btr->entityIds = std::move(sorted);
    }
}

// Gives the blocks the link back to the layouts that name them. It needs the root dictionary to be
// set, and does nothing if that or the layout dictionary is missing.
void DwgDatabaseBuilder::resolveLayouts() {
    auto nod = m_db->getNamedObjectsDictionaryId().openAs<OdDbDictionary>();
    if (!nod) return;
    auto dict = nod->getAt(L"ACAD_LAYOUT").openAs<OdDbDictionary>();
    if (!dict) return;
    for (const auto& e : dict->entries()) {
        auto l = e.id.openAs<OdDbLayout>();
        if (!l) {
            problem("layout dictionary entry " + e.name.toUtf8() + " is no layout");
            continue;
        }
        if (l->name.isEmpty()) l->name = e.name;
        auto btr = l->blockRecord.openAs<OdDbBlockTableRecord>();
        if (!btr) {
            problem("layout " + l->name.toUtf8() + " has no valid block");
            continue;
        }
        btr->layout = l->objectId();
    }
}

namespace {
// Bytes of extended data worth a job of their own on a worker.
constexpr size_t kExtendedDataPerJob = 16 * 1024;
// Ends a job of the extended-data pass at a problem that ends a strict read.
struct StopAtProblem {};
// The live object of a handle as T, without taking a reference: jobs on several threads look up the same few
// records (applications, layers), whose counts would pass between their cores.
template <class T>
const T* recordAs(const OdDbDatabase& db, uint64_t handle) {
    // The pointer is borrowed and stays valid only while the object keeps its slot, so nothing may
    // remove records while the jobs run. A missing, erased or differently typed object gives null.
    const OdDbStub* s = db.getObjectId(OdDbHandle(handle)).stub();
    const OdDbObject* o = s ? s->object.get() : nullptr;
    return o && !o->isErased() ? dynamic_cast<const T*>(o) : nullptr;
}
}  // namespace

// Starts the conversion on workers if there is enough of it; otherwise pass.workers stays null and
// finishExtendedData does the work. pass must live until then, as the jobs write into it.
void DwgDatabaseBuilder::startExtendedData(ExtendedDataPass& pass) {
    if (m_threads < 2) return;
    // Jobs of consecutive objects with extended data, cut where their bytes reach the share of a job: by their
    // first object, and the end.
    size_t bytes = 0;
    // Three objects with one block of 10000 bytes each count as 10016 apiece. The first two exceed
    // 16384 together and form a job, the third starts the next, and with the end the cuts are 0, 2
    // and 3.
    for (size_t i = 0; i < m_eed.size(); ++i) {
        if (bytes == 0) pass.cuts.push_back(i);
        for (const ExtendedData& block : m_eed[i].blocks) bytes += block.bytes.size() + 16;
        if (bytes >= kExtendedDataPerJob) bytes = 0;
    }
    pass.cuts.push_back(m_eed.size());
    if (pass.cuts.size() < 3) return;
    // Each object's items depend only on its own data and on records read and owned by now, which the passes
    // meanwhile leave alone (they set owners and fill owners' lists): jobs convert runs of the objects, keeping what
    // they would report, which is told when the pass finishes (up to a failure, where the serial pass would have
    // stopped).
    pass.jobs.resize(pass.cuts.size() - 1);
    pass.workers = std::make_unique<odworkers::RoundWorkers>(m_threads - 1);
    pass.workers->start(pass.jobs.size(), [this, &pass](unsigned, size_t k) {
        ExtendedDataJob& job = pass.jobs[k];
        // Reports are kept with the job instead of being made from a worker. In a strict read the
        // first problem also ends the job, as problem would have thrown there.
        auto tell = [&job, this](bool isProblem, std::string what) {
            job.told.emplace_back(isProblem, std::move(what));
            if (isProblem && !m_opt.recover) throw StopAtProblem();
        };
        try {
            for (size_t i = pass.cuts[k]; i < pass.cuts[k + 1]; ++i) convertExtendedData(m_eed[i], tell, job.columnTexts);
        } catch (const StopAtProblem&) {
        } catch (...) {
            // The exception is kept and thrown again on the thread that finishes the pass.
            job.failure = std::current_exception();
        }
    });
}

// Waits for the jobs, or converts everything here if none were started, and then has the columns
// read for the texts noted on the way. Reports come out in the order of the objects in both cases.
void DwgDatabaseBuilder::finishExtendedData(ExtendedDataPass& pass) {
    std::vector<OdDbObjectId> columnTexts;
    if (!pass.workers) {
        auto tell = [this](bool isProblem, std::string what) { isProblem ? problem(what) : info(what); };
        for (const auto& p : m_eed) convertExtendedData(p, tell, columnTexts);
        odReadMTextColumns(columnTexts);
        return;
    }
    pass.workers->finish();
    pass.workers.reset();
    for (ExtendedDataJob& job : pass.jobs) {
        // What a job told comes before its failure. In a strict read problem throws here, so later
        // jobs are not reported.
        for (auto& [isProblem, what] : job.told) isProblem ? problem(what) : info(what);
        if (job.failure) std::rethrow_exception(job.failure);
        columnTexts.insert(columnTexts.end(), job.columnTexts.begin(), job.columnTexts.end());
    }
    odReadMTextColumns(columnTexts);
}

// Converts the extended data of one object and appends it to the object's items, block by block.
// It may run on a worker: it writes to that object, to columnTexts and through tell, and otherwise
// only reads. Two jobs do not meet on one object, as place queues an object once.
template <class Tell>
void DwgDatabaseBuilder::convertExtendedData(const PendingEed& p, const Tell& tell, std::vector<OdDbObjectId>& columnTexts) const {
    auto obj = p.id.openObject();
    if (!obj) return;
    OdResBufArray& items = obj->xDataForWrite().items();
    bool columnMarks = false;   // a multiline text's column settings or linked columns are named in it
    for (const auto& block : p.blocks) {
        const auto* app = recordAs<OdDbRegAppTableRecord>(*m_db, block.app.value);
        // Without a live application record the block has no name to be filed under and is dropped
        // with a note, in a strict read as well.
        if (!app) {
            tell(false, "extended data of " + p.id.getHandle().asciiNarrow() + " names no application");
            continue;
        }
        std::vector<DataItem> decoded;
        try {
            // Decoded into a list of its own first, so a damaged block leaves no half-written
            // group in the object's items.
            decoded = decodeExtendedData(block.bytes, m_version, m_file.codePage());
        } catch (const DwgError& e) {
            tell(true, "extended data of " + p.id.getHandle().asciiNarrow() + ": " + e.what());
            continue;
        }
        items.reserve(items.size() + 1 + decoded.size());
        // A 1001 item with the application's name opens the group; the items after it belong to
        // that application until the next 1001.
        items.push_back(OdResBuf::makeString(1001, app->name));
        for (const auto& it : decoded) {
            switch (it.kind) {
                case DataItem::String: {
                    OdString value = text(it.text);
                    if (it.code == 1000 && value.str().compare(0, 11, L"ACAD_MTEXT_") == 0) columnMarks = true;
                    items.push_back(OdResBuf::makeString(it.code, std::move(value)));
                    break;
                }
                case DataItem::Int:
                    // Braces are stored as a number: 0 opens a group, anything else closes it.
                    if (it.code == 1002) items.push_back(OdResBuf::makeString(1002, it.integer ? L"}" : L"{"));
                    else items.push_back(resBufOf(it));
                    break;
                case DataItem::Handle:
                    // Code 1003 holds a layer's handle, which is turned into the layer's name. If
                    // no live layer has that handle, the handle itself is written as hexadecimal
                    // text.
                    if (it.code == 1003) {
                        const auto* layer = recordAs<OdDbLayerTableRecord>(*m_db, uint64_t(it.integer));
                        items.push_back(OdResBuf::makeString(1003, layer ? layer->name : OdDbHandle(uint64_t(it.integer)).ascii()));
                    } else {
                        items.push_back(resBufOf(it));
                    }
                    break;
                default: items.push_back(resBufOf(it)); break;
            }
        }
    }
    // A TrueType face name rides in the style's extended data.
    if (auto style = odCast<OdDbTextStyleTableRecord>(obj)) {
        // Looks at the items added above, so it has to come after the loop. If the first ACAD item
        // is no string of code 1000, the typeface is left alone.
        OdResBufArray acad = style->xData(L"ACAD");
        if (!acad.empty() && acad.front().code == 1000) style->typeface = acad.front().str;
    }
    // and the columns of a multiline text before R2018, looked for only where the data names them
    if (auto mtext = odCast<OdDbMText>(obj); columnMarks && mtext && mtext->columns().type == 0)
        columnTexts.push_back(p.id);
}
