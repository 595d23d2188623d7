// Second stage of DXF reading: tags to database. Records are gathered tag by tag, objects created as
// they come, references kept as handle slots and checked once everything is read.
#pragma once
#include "kit/db/Db.h"
#include "kit/dxf/DxfTagReader.h"
#include "kit/HostAppServices.h"
#include "kit/ScratchAllocator.h"
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class OdDbObjectArena;

class DxfBuilder {
public:
  // chunks: stretches the ENTITIES section of a large ASCII file is read in, each on a thread of its own; 0 chooses
  // from the file's size and the cores this process may use, 1 reads it in one (the reference road); above 1 the
  // section is split whatever its size (tests).
  DxfBuilder(const uint8_t* data, size_t size, const OdDbReadOptions& options, unsigned chunks = 0);
  OdDbDatabasePtr build();

private:
  // --- the ENTITIES section in stretches (DxfEntityChunks.cpp). A chunk begins at a guessed entity start and
  // reads whole entities, each with its sub-entities, until the first that begins at or past the next chunk's
  // start. It reads into slots and an arena of its own and decides nothing that needs the others: where it would
  // (a new name, a slot another part of the file made, any problem) it ends before that entity, and the join,
  // in file order, lets the serial road read on from there.
  struct Chunk;
  struct ChunkStop {};
  DxfBuilder(const DxfBuilder& parent, Chunk& chunk);
  void readEntitiesInChunks();
  unsigned chunksFor(size_t sectionBytes) const;
  void readChunk();
  bool chunkUnit();  // at a top-level 0-tag: records where the unit begins; false where the chunk ends
  bool joinChunk(Chunk& c, size_t lineOffset);  // false: the serial road reads on from where c ends
  OdDbStub* chunkSlot(uint64_t handle, bool& local);
  OdDbObjectId idOf(uint64_t handle);

  using Tags = std::vector<DxfTag>;

  // --- tag stream with one tag of lookahead; comments (999) skipped
  bool peek();              // false at the end of the data
  const DxfTag& cur() const { return m_tag; }
  void advance() { m_have = false; }
  void readRecord(Tags& tags);  // the tags of one record: from the current 0-tag up to the next 0-tag
  void skipToNextZero();

  // --- problems: strict mode throws, recovery reports and goes on
  void problem(const std::string& what, size_t position = 0);
  void info(const std::string& what);

  // --- sections
  void readHeader();
  void readTables();
  void readTable(const std::string& tableName);
  void readBlocks();
  void readEntities(OdDbBlockTableRecord* owner, bool blocksSection);
  void readObjects();
  void skipSection();

  // --- records
  OdDbObjectId claimHandle(const Tags& tags, const OdDbObjectPtr& obj, int handleCode = 5);
  void readCommonObject(OdDbObject& obj, const Tags& tags, size_t& i);
  void readXData(OdDbObject& obj, const Tags& tags, size_t& i);
  void readAppGroup(OdDbObject& obj, const Tags& tags, size_t& i);
  OdDbObjectPtr readTableRecord(const std::string& tableName, const Tags& tags);
  OdDbEntityPtr readEntity(const Tags& tags);
  OdDbObjectPtr readObject(const Tags& tags);
  void addEntity(OdDbBlockTableRecord* owner, OdDbEntity* ent, bool paperSpaceAllowed);

  // entity bodies; each gets the tags after the common part
  bool commonEntityTag(OdDbEntity& e, const DxfTag& t);
  void readHatch(OdDbHatch& h, const Tags& tags, size_t from);
  void readMLeader(OdDbMLeader& m, const Tags& tags, size_t from);
  void readMline(OdDbMline& m, const Tags& tags, size_t from);
  void readSubDMesh(OdDbSubDMesh& m, const Tags& tags, size_t from);
  void readMlineStyle(OdDbMlineStyle& s, const Tags& tags, size_t from);

  // --- values
  double real(const DxfTag& t);
  // The same, expanded in place: for the few sites that take most of the numbers.
  DXF_ALWAYS_INLINE double realInPlace(const DxfTag& t) {
    double v;
    if (t.toReal(v)) return v;
    badNumber(t, "number");
    return 0;
  }
  int64_t integer(const DxfTag& t);
  int intValue(const DxfTag& t);
  void badNumber(const DxfTag& t, const char* what);
  OdString str(const DxfTag& t);
  OdDbObjectId ref(const DxfTag& t);  // handle to slot (created when new)
  static double deg(double d) { return d * (M_PI / 180.0); }

  // --- names to records
  OdDbObjectId layerByName(std::string_view raw);
  OdDbObjectId linetypeByName(std::string_view raw);
  OdDbObjectId styleByName(std::string_view raw);
  OdDbObjectId dimStyleByName(std::string_view raw);
  OdDbObjectId blockByName(std::string_view raw, bool create);
  OdDbObjectId namedRecord(const char* tableName, std::unordered_map<std::string, OdDbObjectId>& cache, std::string_view raw,
                           bool create, const std::function<OdDbSymbolTableRecordPtr()>& make);
  OdDbSymbolTablePtr ensureTable(const char* tableName);

  // --- after reading
  void resolve();
  void fixLayouts();

  DxfTagReader m_reader;
  OdDbReadOptions m_opt;
  OdDbDatabasePtr m_db;
  DxfTag m_tag;
  bool m_have = false;
  bool m_eof = false;
  int m_codePage = 1252;
  bool m_utf8 = false;
  int m_version = 0;  // numeric part of $ACADVER (1009 for AC1009, ...)
  Tags m_record, m_sub;

  std::unordered_map<std::string, OdDbObjectId> m_layers, m_ltypes, m_styles, m_dimstyles, m_blocks;
  std::vector<OdDbObjectId> m_definedBlocks;  // block records that got a BLOCK definition
  std::vector<OdDbObjectId> m_placeholderBlocks;  // created for a reference before (or without) a definition
  OdDbObjectId m_rootDictionary;
  OdDbBlockTableRecordPtr m_modelSpaceBlock, m_paperSpaceBlock;
  std::vector<OdDbObjectId> m_withoutLayer;  // entities whose record named no layer
  std::vector<OdDbObjectId> m_columnTexts;   // multiline texts whose columns may be in extended data
  struct RecentName {
    std::string raw;
    OdDbObjectId id;
  };
  static constexpr unsigned kRecentLayers = 8;
  RecentName m_recentLayers[kRecentLayers];  // layer names as the entities spell them
  unsigned m_recentLayerNext = 0, m_recentLayerHit = 0;
  size_t m_objectsRead = 0;
  uint64_t m_provisional = OdDbDatabase::kProvisionalHandleBase;
  std::vector<OdDbObjectId> m_provisionalIds;
  // Adds an object that has no usable handle of its own; it gets a real one after reading.
  OdDbObjectId addWithoutHandle(const OdDbObjectPtr& obj);

  unsigned m_chunksAsked = 0;
  Chunk* m_chunk = nullptr;  // set in the builders that read one chunk
};

struct DxfBuilder::Chunk {
  size_t begin = 0;                // byte offset of its first tag (the first chunk: where the section's entities begin)
  const char* endValue = nullptr;  // value text of the next chunk's first tag; null for the last chunk
  struct Mark {
    const char* value;  // the value text of the unit's 0-tag
    size_t line;        // the reader's line count just after that tag
    uint32_t slots, model, paper, withoutLayer, columnTexts;  // what the units before it made
  };
  // The chunk's own lists are freed after the join: they are kept in blocks of a scratch of their own, below the
  // size the C library maps on its own, since freeing a mapped block makes it keep later large blocks in its heap
  // (glibc raises its mapping threshold), where the display lists built next would leave them scattered; and apart
  // from the slots, which live on, so that freeing them leaves no holes among the slots' blocks.
  OdScratchBlocks scratch;
  template <class T>
  using List = std::deque<T, OdScratchAllocator<T>>;
  List<Mark> marks{OdScratchAllocator<Mark>(scratch)};  // where every 16th unit began (the first among them); the
                                                        // last one: where the chunk ends
  size_t units = 0;
  bool reachedEnd = false;  // it ends exactly at the next chunk's first tag
  std::exception_ptr failure;
  OdDbSlots::Part slots;  // in creation order; provisional ones with handle 0
  OdDbHandleIndex local[8];  // the handles of those slots, by bits 3-5 (runs of eight stay together)
  uint64_t seed = 0;      // the database's handle seed when the chunks began
  List<OdDbObjectId> model{OdScratchAllocator<OdDbObjectId>(scratch)},  // entities of the two spaces in file order
      paper{OdScratchAllocator<OdDbObjectId>(scratch)};                 // (owners set)
  std::unique_ptr<DxfBuilder> reader;
  OdDbObjectArena* arena = nullptr;
  ~Chunk();
};

// Whether a 0-tag's value begins an entity that stands on its own in the ENTITIES section (no sub-entity, known).
bool dxfIsTopLevelEntity(std::string_view name);
