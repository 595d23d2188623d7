#pragma once
// Second stage of DWG reading: object records to database objects. Objects are created as the
// object map is walked; ownership, block contents, layouts and extended data are resolved once
// every handle of the file is known.
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/HostAppServices.h"
#include "kit/db/Db.h"
#include "kit/dwg/DwgFile.h"

class OdDbObjectArena;
namespace dwg {
struct DataItem;
}
namespace odworkers {
class RoundWorkers;
}

class DwgDatabaseBuilder {
public:
    // The file's objects are released once they are built. Entities of large drawings are decoded on up to
    // `threads` threads, the caller's among them (0: as many as the object count and the process's cores make
    // worth it; 1: on the caller's alone), with the result of a single thread.
    DwgDatabaseBuilder(dwg::DwgFile& file, const OdDbReadOptions& options, unsigned threads = 0);
    ~DwgDatabaseBuilder();
    OdDbDatabasePtr build();

private:
    enum class Kind : uint8_t { Other, Table, Record };
    // What the resolution pass needs of each object: one per object read, so kept to an id and 8 bytes.
    struct Pending {
        OdDbObjectId id;
        uint32_t owner = 0;      // absolute owner handle (see ownerOf), 0 when the entity mode names the space
        uint8_t entMode = 0;
        uint8_t ltype = 0;       // 2000+ entity linetype flags: 1 by block, 2 continuous
        bool isEntity : 1;       // an OdDbEntity
        bool ownerPreset : 1;    // the entity got its owner when read
        Kind kind = Kind::Other;
    };
    static_assert(sizeof(Pending) == sizeof(void*) + 8);
    // Owner handles from this value up are kept in m_wideOwners (files number their objects from 1 upwards).
    static constexpr uint32_t kWideOwner = 0xFFFFFFFFu;
    uint64_t ownerOf(const Pending& p) const;
    // Extended data waiting for the applications it names, in the order of the objects read.
    struct PendingEed {
        OdDbObjectId id;
        std::vector<dwg::ExtendedData> blocks;
    };

    // What placing an object takes from its record, so that an object decoded on a worker can leave the record.
    struct Placement {
        uint64_t handle = 0;
        uint64_t owner = 0;          // as Pending::owner
        uint64_t xdictionary = 0;    // absolute; 0 for none
        uint64_t next = 0;           // R13-R2000: the next entity of the block's chain (m_nextEntity)
        std::vector<dwg::HandleRef> reactors;   // relative to handle
        std::vector<dwg::ExtendedData> eed;
        uint8_t entMode = 0;
        uint8_t ltype = 0;
        bool isEntity = false;
        Kind kind = Kind::Other;
    };
    // An entity or data record decoded on a worker (see decodeOnLane), or the record of an object to be built when
    // joined.
    struct Decoded {
        OdDbObjectPtr object;
        std::unique_ptr<dwg::ObjectRecord> record;   // set when the object is built at its join
        Placement placement;
        bool hasBookColor = false;   // the entity's colour comes from the DBCOLOR bookColor
        uint64_t bookColor = 0;
        OdDbStub* slot = nullptr;    // of its handle, when the map lists it under that handle
    };

    void readHeader();
    void readObjects();
    void readObjectsInLanes(unsigned lanes);
    // The slot of an object map entry, made when new; null for handle 0.
    OdDbStub* slotOfMap(size_t entry);
    // Takes the extended data out of the record.
    void readObject(dwg::ObjectRecord& o);
    // Takes the extended data and reactors out of the record.
    void takePlacement(dwg::ObjectRecord& o, bool isEntity, Kind kind, Placement& out) const;
    // The object into its slot (that of its handle, found when not given) and the pending list.
    void place(OdDbObjectPtr&& obj, Placement& at, OdDbStub* slot = nullptr);
    // A builder of entities on a worker thread, sharing the parent's file and database; its objects come from an
    // arena of its own sized for about `objects`.
    DwgDatabaseBuilder(const DwgDatabaseBuilder& parent, size_t objects);
    // On a lane: an entity is made from its record where it names only handles of the object map and decodes
    // without damage, and so is a data record (XRECORD) that decodes; every other object keeps its record, to be
    // built when joined.
    void decodeOnLane(dwg::ObjectRecord& o, Decoded& out);
    void joinDecoded(Decoded& d);
    // The arena's next chunk sized for `remaining` more objects like the `done` it holds.
    static void expectObjects(OdDbObjectArena& arena, size_t done, size_t remaining);
    void presetEntity(OdDbEntity& e, Pending& p, uint64_t owner);
    OdDbObjectPtr makeObject(const dwg::ObjectRecord& o, const std::string& name);
    OdDbEntityPtr makeEntity(const dwg::ObjectRecord& o, const std::string& name);
    OdDbEntityPtr makeHatch(const dwg::ObjectRecord& o);
    OdDbEntityPtr makeDimension(const dwg::ObjectRecord& o, int kind);
    // Entities the kit does not model keep the graphics their writer stored for display.
    void keepGraphics(OdDbEntity& e, const dwg::ObjectRecord& o);
    void commonEntity(OdDbEntity& e, const dwg::ObjectRecord& o);
    void resolve();
    // Tables and their records (a table without its control object is made); then the entities into their
    // blocks, polylines and block references.
    void resolveRecordOwners();
    void resolveEntityOwners();
    void resolveLayouts();
    // Extended data of large drawings is converted on workers while the caller resolves owners and layouts;
    // what the conversion reports is told in the serial order when it finishes.
    struct ExtendedDataJob {
        std::vector<std::pair<bool, std::string>> told;   // problem (true) or information, in order
        std::vector<OdDbObjectId> columnTexts;
        std::exception_ptr failure;
    };
    struct ExtendedDataPass {
        std::vector<size_t> cuts;   // jobs by their first object of m_eed, and the end
        std::vector<ExtendedDataJob> jobs;
        std::unique_ptr<odworkers::RoundWorkers> workers;   // last: stopped before the jobs go
    };
    // Starts the jobs where there is enough extended data for them (nothing is started otherwise).
    void startExtendedData(ExtendedDataPass& pass);
    // The serial conversion where nothing was started; else the jobs' results, in order.
    void finishExtendedData(ExtendedDataPass& pass);
    // One object's extended data into its items; what the serial pass reports goes to tell(isProblem, text).
    template <class Tell>
    void convertExtendedData(const PendingEed& p, const Tell& tell, std::vector<OdDbObjectId>& columnTexts) const;
    // Entities coloured from a colour book take the RGB of the DBCOLOR object they name.
    void resolveBookColors();
    void resolveViewports();
    void resolveMlineStyles();
    // The key under which an object (a multiline style, ...) is filed in a dictionary of the root.
    OdString nameInDictionaries(OdDbObjectId id) const;

    // A reference as an id (slot created when new; on a worker, only slots of the object map are taken);
    // null for the null handle.
    OdDbObjectId ref(const dwg::HandleRef& h, uint64_t referrer);
    OdDbObjectId idOf(uint64_t absolute);
    OdString text(const dwg::DwgText& t) const;
    // A decoded data item as it reads in an XRECORD (extended data gives some codes their own forms first).
    OdResBuf resBufOf(const dwg::DataItem& it) const;
    void problem(const std::string& what);
    void info(const std::string& what);

    dwg::DwgFile& m_file;
    OdDbReadOptions m_opt;
    unsigned m_threads;
    dwg::Version m_version;
    int m_codePage = 1252;        // Windows code page of pre-2007 text
    OdDbDatabasePtr m_db;
    std::vector<Pending> m_pending;
    std::vector<std::pair<uint32_t, uint64_t>> m_wideOwners;   // (pending place, owner handle), in place order
    std::vector<uint64_t> m_nextEntity;      // R13-R2000, by pending place: the next entity of the block's chain
    std::vector<uint32_t> m_needDefaults;   // entities (pending places) without a layer, or by block or continuous
    OdDbStub* m_modelSpaceStub = nullptr;    // the space blocks the header names, once some object names them
    OdDbStub* m_paperSpaceStub = nullptr;
    uint64_t m_lastLayerHandle = 0;          // the layer looked up last
    OdDbObjectId m_lastLayer;
    uint64_t m_lastOwnerHandle = 0;          // the owner looked up last, for runs of entities of one owner
    OdDbStub* m_lastOwnerStub = nullptr;
    std::vector<PendingEed> m_eed;
    std::unordered_map<uint64_t, std::vector<uint64_t>> m_blockOrder;   // block handle -> owned entities (2004+)
    std::unordered_map<uint64_t, uint64_t> m_firstEntity;               // R13-R2000: block -> first entity
    std::map<std::string, std::vector<uint64_t>> m_controlEntries;     // table name -> entries in order
    std::unordered_map<uint64_t, dwg::Color> m_bookColors;             // DBCOLOR handle -> its colour
    std::vector<std::pair<uint64_t, uint64_t>> m_bookColorUsers;        // entity handle -> DBCOLOR handle
    Placement m_placement;                                              // of the object being read, reused
    std::vector<Decoded> m_decoded;                                     // the batch decoded on workers
    std::vector<std::unique_ptr<DwgDatabaseBuilder>> m_lanes;
    std::vector<OdDbStub*> m_slotsOfMap;      // by object map entry, while lanes read
    std::atomic<size_t> m_slotsMade{0};       // the entries of m_slotsOfMap made so far (lanes start before all are)
    OdDbObjectArena* m_arena = nullptr;       // the database's, while building
    OdDbObjectArena* m_laneArena = nullptr;   // a lane's own
    size_t m_laneObjects = 0;                 // objects a lane was given
    bool m_onLane = false;                     // a lane: references only find slots of the map
    const std::vector<OdDbStub*>* m_parentSlots = nullptr;
    const std::atomic<size_t>* m_parentSlotsMade = nullptr;
    struct MlineStyleLinetype { uint64_t style; size_t element; int index; };
    std::vector<MlineStyleLinetype> m_mlineStyleLinetypes;              // linetypes named by index
};

// Windows code page of a DWG code page index; 1252 for unknown or Unicode indices.
int odDwgCodePageNumber(uint16_t index);
