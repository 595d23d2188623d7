// The ENTITIES section of a large ASCII file read in chunks on worker threads, joined in file order so that the
// database comes out as the serial read makes it: objects, handles, owners, the spaces' entity order and every
// problem (the serial road reads on from wherever a chunk could not decide alone).
#include "kit/dxf/DxfBuilder.h"
#include "kit/db/DbObjectArena.h"
#include "kit/WorkerThreads.h"
#include <algorithm>
#include <cstring>

namespace {

// Below this the section is read in one: starting threads and joining would cost more than they gain.
constexpr size_t kMinChunkBytes = size_t(1) << 20;

std::string_view lineAt(const char* p, const char* end, const char*& next) {
  const void* lf = std::memchr(p, '\n', size_t(end - p));
  const char* e = lf ? static_cast<const char*>(lf) : end;
  next = lf ? e + 1 : end;
  return std::string_view(p, size_t(e - p));
}

// The first tag in [from, limit) that looks like the start of a top-level entity: a code line "0" followed by such
// an entity's name. A guess (a value line can read "0" too); the join checks it. Null where there is none, with
// sectionEnds set where the scan met the section's end first.
const char* guessEntityStart(const char* data, size_t from, size_t limit, size_t size, const char*& value, bool& sectionEnds) {
  const char* end = data + size;
  const void* lf = std::memchr(data + from, '\n', size - from);
  if (!lf) return nullptr;
  const char* p = static_cast<const char*>(lf) + 1;
  while (p < data + limit && p < end) {
    const char* valueStart;
    std::string_view code = dxftext::trim(lineAt(p, end, valueStart));
    if (code == "0" && valueStart < end) {
      const char* after;
      std::string_view name = dxftext::trim(lineAt(valueStart, end, after));
      if (name == "ENDSEC" || name == "EOF") {
        sectionEnds = true;
        return nullptr;
      }
      if (dxfIsTopLevelEntity(name)) {
        value = valueStart;
        return p;
      }
    }
    p = valueStart;  // one line on: which lines are codes is not known here
  }
  return nullptr;
}

}  // namespace

DxfBuilder::Chunk::~Chunk() {
  reader.reset();
  slots.clear();  // objects before the arena's owner lets go (either order is safe; this one frees at once)
  if (arena) arena->releaseOwner();
}

DxfBuilder::DxfBuilder(const DxfBuilder& parent, Chunk& chunk) : m_reader(parent.m_reader), m_opt(parent.m_opt) {
  m_db = parent.m_db;
  m_codePage = parent.m_codePage;
  m_utf8 = parent.m_utf8;
  m_version = parent.m_version;
  m_layers = parent.m_layers;
  m_ltypes = parent.m_ltypes;
  m_styles = parent.m_styles;
  m_dimstyles = parent.m_dimstyles;
  m_blocks = parent.m_blocks;
  m_chunk = &chunk;
  m_record.reserve(256);
  m_sub.reserve(64);
  if (chunk.begin) {
    m_reader.seek(chunk.begin, 0);  // lines counted from the chunk's start; the join knows where it lies
  } else {
    m_tag = parent.m_tag;
    m_have = parent.m_have;
  }
}

unsigned DxfBuilder::chunksFor(size_t sectionBytes) const {
  if (m_chunksAsked) return m_chunksAsked;
  return odworkers::workerThreads(sectionBytes, kMinChunkBytes);
}

OdDbStub* DxfBuilder::chunkSlot(uint64_t handle, bool& local) {
  Chunk& c = *m_chunk;
  local = true;
  auto make = [&] {
    OdDbStub& s = c.slots.emplace_back();
    s.handle = OdDbHandle(handle);
    return &s;
  };
  if (handle == 0) return make();
  OdDbHandleIndex& index = c.local[(handle >> 3) & 7];
  if (OdDbStub* s = index.find(handle)) return s;
  // The database is only read while chunks run; handles from its seed up are not in it.
  if (OdDbStub* s = handle < c.seed ? m_db->getObjectId(OdDbHandle(handle)).stub() : nullptr) {
    local = false;
    return s;
  }
  OdDbStub* s = make();
  index.insert(handle, s);
  return s;
}

OdDbObjectId DxfBuilder::idOf(uint64_t handle) {
  if (!m_chunk) return m_db->getOrCreateObjectId(OdDbHandle(handle));
  bool local;
  return OdDbObjectId(chunkSlot(handle, local));
}

bool DxfBuilder::chunkUnit() {
  Chunk& c = *m_chunk;
  const bool end = m_tag.code == 0 && c.endValue && m_tag.raw.data() >= c.endValue;
  // A 0-tag read in place: its value and the line count after it give it back (a chunk holds far fewer than 2^32
  // of anything).
  if (m_tag.code != 0 || m_tag.type != DxfTag::kString) throw ChunkStop{};
  // Where a chunk stops or meets a slot another made, it ends at the mark before: a few units more for the
  // serial road, in exchange for marks that stay small.
  if (!end && c.units++ % 16 != 0) return true;
  c.marks.push_back({m_tag.raw.data(), m_reader.lineNumber(), uint32_t(c.slots.size()), uint32_t(c.model.size()),
                     uint32_t(c.paper.size()), uint32_t(m_withoutLayer.size()), uint32_t(m_columnTexts.size())});
  if (end) c.reachedEnd = m_tag.raw.data() == c.endValue;
  return !end;
}

void DxfBuilder::readChunk() {
  OdDbObjectArena::Scope inArena(m_chunk->arena);
  try {
    readEntities(nullptr, false);
  } catch (const ChunkStop&) {
    // Ends before the unit it stopped in.
  } catch (...) {
    m_chunk->failure = std::current_exception();
  }
}

void DxfBuilder::readEntitiesInChunks() {
  if (m_reader.isBinary() || m_chunksAsked == 1 || !peek()) return;
  const size_t start = m_reader.offset(), size = m_reader.size();
  const unsigned wanted = chunksFor(size - start);
  if (wanted < 2) return;
  const char* data = reinterpret_cast<const char*>(m_reader.data());
  std::vector<std::unique_ptr<Chunk>> chunks;
  chunks.push_back(std::make_unique<Chunk>());
  const size_t step = (size - start) / wanted;
  for (unsigned i = 1; i < wanted && step; ++i) {
    const size_t from = start + i * step;
    const char* value = nullptr;
    bool sectionEnds = false;
    const char* at = guessEntityStart(data, from, std::min(size, from + step), size, value, sectionEnds);
    if (sectionEnds) break;
    if (!at) continue;
    chunks.back()->endValue = value;
    chunks.push_back(std::make_unique<Chunk>());
    chunks.back()->begin = size_t(at - data);
  }
  if (chunks.size() < 2 || m_db->getModelSpaceId() == m_db->getPaperSpaceId()) return;
  const uint64_t seed = m_db->handseed().value();
  for (size_t i = 0; i < chunks.size(); ++i) {
    Chunk& c = *chunks[i];
    const size_t bytes = (i + 1 < chunks.size() ? chunks[i + 1]->begin : size) - (i ? c.begin : start);
    c.arena = OdDbObjectArena::create(std::max(bytes, size_t(8) << 20));  // in whole huge pages, as a large drawing's
    c.reader.reset(new DxfBuilder(*this, c));
    c.seed = seed;
    c.slots.setDatabase(m_db.get());
    // Room for the handles the chunk is likely to hold (files carry one in about 120 bytes).
    for (OdDbHandleIndex& index : c.local) index.reserve(bytes / 96 / 8);
  }
  odworkers::runJobs(chunks.size(), unsigned(chunks.size()), [&](size_t i) { chunks[i]->reader->readChunk(); });

  // The index grows once, if at all, for every slot the chunks made.
  size_t made = 0;
  for (const auto& c : chunks) made += c->slots.size();
  m_db->reserveHandles(m_db->numObjects() + made);
  size_t lineOffset = 0;
  for (size_t i = 0; i < chunks.size(); ++i) {
    Chunk& c = *chunks[i];
    if (i && !c.marks.empty()) lineOffset = chunks[i - 1]->marks.back().line + lineOffset - c.marks.front().line;
    if (!joinChunk(c, lineOffset)) break;
  }
  // Chunks past the first that ended early go with their objects; the serial road reads what they held.
}

bool DxfBuilder::joinChunk(Chunk& c, size_t lineOffset) {
  if (c.marks.empty()) return false;  // it read nothing: the serial road goes on from the previous chunk's end
  const size_t units = c.marks.size() - 1;
  DxfBuilder& w = *c.reader;
  size_t joined = 0, s = 0;
  for (; joined < units; ++joined) {
    const size_t next = c.marks[joined + 1].slots;
    const uint64_t provisional = m_provisional;
    const size_t provisionalIds = m_provisionalIds.size(), first = s;
    bool taken = false;
    for (; s < next; ++s) {
      OdDbStub* slot = &c.slots[s];
      const bool unnumbered = slot->handle.isNull();
      if (unnumbered) slot->handle = OdDbHandle(m_provisional++);
      if (!m_db->indexSlot(slot)) {
        taken = true;  // another part of the file made this handle first
        break;
      }
      if (unnumbered) m_provisionalIds.push_back(OdDbObjectId(slot));
    }
    if (taken) {
      // The serial road reads these units again.
      for (size_t k = first; k < s; ++k) m_db->unindexSlot(&c.slots[k]);
      m_provisional = provisional;
      m_provisionalIds.resize(provisionalIds);
      break;
    }
  }
  const Chunk::Mark& end = c.marks[joined];
  auto append = [](std::vector<OdDbObjectId>& to, const auto& from, size_t n) {
    to.insert(to.end(), from.begin(), from.begin() + n);
  };
  if (end.model) append(m_db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->entityIds, c.model, end.model);
  if (end.paper) append(m_db->getPaperSpaceId().openAs<OdDbBlockTableRecord>()->entityIds, c.paper, end.paper);
  append(m_withoutLayer, w.m_withoutLayer, end.withoutLayer);
  append(m_columnTexts, w.m_columnTexts, end.columnTexts);
  while (c.slots.size() > end.slots) c.slots.pop_back();  // the objects of the units not joined go with them
  m_db->adoptSlots(std::move(c.slots));
  // The reader goes on after the 0-tag where the joined units end, with that tag ahead.
  const char* data = reinterpret_cast<const char*>(m_reader.data());
  const size_t valueAt = size_t(end.value - data);
  const void* lf = std::memchr(end.value, '\n', m_reader.size() - valueAt);
  const size_t after = lf ? size_t(static_cast<const char*>(lf) - data) + 1 : m_reader.size();
  size_t valueEnd = lf ? after - 1 : after;
  if (valueEnd > valueAt && data[valueEnd - 1] == '\r') --valueEnd;
  m_reader.seek(after, end.line + lineOffset);
  m_tag = DxfTag();
  m_tag.raw = std::string_view(end.value, valueEnd - valueAt);
  m_tag.position = end.line + lineOffset - 1;
  m_have = true;
  if (joined < units) return false;
  if (c.failure) std::rethrow_exception(c.failure);
  return c.reachedEnd;
}
