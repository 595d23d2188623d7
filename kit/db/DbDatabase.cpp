/*
 * Ties handles to objects through stubs, and answers questions about tables, layouts and the size
 * of model space. An id points at a stub, which may exist before its object does, so references
 * can be made first and the object assigned later. Layout queries build on one tab-ordered list
 * and on the header's tileMode, which setCurrentLayout keeps in step with the chosen layout.
 * Extents are measured with a cache per block, on several threads when model space is large, and
 * the result goes into the header.
 */
#include "kit/db/DbDatabase.h"
#include "kit/db/DbBlockReference.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/WorkerThreads.h"
#include <algorithm>
#include <typeinfo>

OdDbDatabase::OdDbDatabase() = default;

OdDbDatabase::~OdDbDatabase() {
  // Objects may refer to each other only through ids, so dropping them in any order is safe.
  m_stubs.forEach([](OdDbStub& s) { s.object.release(); });
  // Comes last, after every stub has let go of its object.
  if (m_arena) m_arena->releaseOwner();
}

void OdDbDatabase::adoptObjectArena(OdDbObjectArena* arena) {
  if (m_arena) m_arena->releaseOwner();
  m_arena = arena;
}

// The stub of the handle, made without an object if there is none yet; a null handle gives a null
// id.
OdDbObjectId OdDbDatabase::getOrCreateObjectId(OdDbHandle h) {
  if (h.isNull()) return OdDbObjectId();
  bool created = false;
  OdDbStub* s = m_byHandle.findOrInsert(h.value(), [&] {
    OdDbStub* stub = &m_stubs.add();
    stub->handle = h;
    created = true;
    return stub;
  });
  // Keeps m_nextHandle above the ordinary handles seen: with 0x10 next, handle 0x2F moves it to
  // 0x30. Handles from kProvisionalHandleBase up are left out, or one of them would push all new
  // handles into that range.
  if (created && h.value() >= m_nextHandle && h.value() < kProvisionalHandleBase) m_nextHandle = h.value() + 1;
  return OdDbObjectId(s);
}

// Registers a stub that already carries its handle. When the handle is taken, the earlier stub
// stays in the index and the answer is false.
bool OdDbDatabase::indexSlot(OdDbStub* stub) {
  const uint64_t h = stub->handle.value();
  bool created = false;
  m_byHandle.findOrInsert(h, [&] {
    created = true;
    return stub;
  });
  if (created && h >= m_nextHandle && h < kProvisionalHandleBase) m_nextHandle = h + 1;
  return created;
}

bool OdDbDatabase::changeHandle(OdDbObjectId id, OdDbHandle newHandle) {
  if (id.isNull() || id.database() != this || newHandle.isNull() || m_byHandle.contains(newHandle.value())) return false;
  // The old key is read from the stub, so it must be erased before the handle is overwritten. Ids
  // held elsewhere stay valid, because they point at the stub and not at the handle.
  m_byHandle.erase(id.stub()->handle.value());
  id.stub()->handle = newHandle;
  m_byHandle.insert(newHandle.value(), id.stub());
  if (newHandle.value() >= m_nextHandle && newHandle.value() < kProvisionalHandleBase) m_nextHandle = newHandle.value() + 1;
  return true;
}

// A lookup only: unlike getOrCreateObjectId it adds no stub for an unknown handle.
OdDbObjectId OdDbDatabase::getObjectId(OdDbHandle h) const {
  OdDbStub* found = m_byHandle.find(h.value());
  return found ? OdDbObjectId(found) : OdDbObjectId();
}

OdDbObjectId OdDbDatabase::addObject(const OdDbObjectPtr& obj, OdDbHandle h) {
  if (!obj) throw OdError(eInvalidInput, "null object");
  OdDbObjectId id;
  if (!h.isNull()) {
    id = getOrCreateObjectId(h);
    // A handle whose stub already has an object is not reused; the new object gets a fresh one, so
    // the returned id may carry another handle than the one asked for. An empty stub is filled,
    // which completes references made earlier.
    if (id.stub()->object) id = OdDbObjectId();
  }
  if (id.isNull()) id = newObjectId();
  id.stub()->object = obj;
  obj->setObjectId(id);
  return id;
}

OdDbObjectId OdDbDatabase::newObjectId() {
  while (m_byHandle.contains(m_nextHandle)) ++m_nextHandle;
  // The handle was just found free, so this makes an empty stub and moves the counter on.
  return getOrCreateObjectId(OdDbHandle(m_nextHandle));
}

bool OdDbDatabase::assignObject(OdDbObjectId id, const OdDbObjectPtr& obj) {
  // Works on a copy of the pointer, so the caller's own is untouched by the move.
  OdDbObjectPtr own(obj);
  return assignObject(id, std::move(own));
}

bool OdDbDatabase::assignObject(OdDbObjectId id, OdDbObjectPtr&& obj) {
  if (id.isNull() || id.database() != this || id.stub()->object || !obj) return false;
  // Must precede the move, after which obj can no longer be relied on. An occupied stub was
  // refused above, so no object is replaced.
  obj->setObjectId(id);
  id.stub()->object = std::move(obj);
  return true;
}

// Names must match exactly, case included; an unknown name changes nothing and returns false.
bool OdDbDatabase::setTableId(const std::string& n, OdDbObjectId id) {
  if (n == "LAYER") m_layerTable = id;
  else if (n == "LTYPE") m_linetypeTable = id;
  else if (n == "STYLE") m_styleTable = id;
  else if (n == "BLOCK_RECORD") m_blockTable = id;
  else if (n == "DIMSTYLE") m_dimStyleTable = id;
  else if (n == "VPORT") m_vportTable = id;
  else if (n == "VIEW") m_viewTable = id;
  else if (n == "UCS") m_ucsTable = id;
  else if (n == "APPID") m_appidTable = id;
  else return false;
  return true;
}

OdDbObjectId OdDbDatabase::tableIdByName(const std::string& n) const {
  if (n == "LAYER") return m_layerTable;
  if (n == "LTYPE") return m_linetypeTable;
  if (n == "STYLE") return m_styleTable;
  if (n == "BLOCK_RECORD") return m_blockTable;
  if (n == "DIMSTYLE") return m_dimStyleTable;
  if (n == "VPORT") return m_vportTable;
  if (n == "VIEW") return m_viewTable;
  if (n == "UCS") return m_ucsTable;
  if (n == "APPID") return m_appidTable;
  return OdDbObjectId();
}

OdDbObjectId OdDbDatabase::getLayoutDictionaryId() const {
  auto nod = m_nod.openAs<OdDbDictionary>();
  return nod ? nod->getAt(L"ACAD_LAYOUT") : OdDbObjectId();
}

namespace {
OdDbObjectId recordIn(const OdDbDatabase& db, OdDbObjectId table, const wchar_t* name) {
  auto t = db.table(table);
  return t ? t->getAt(name) : OdDbObjectId();
}
}  // namespace

OdDbObjectId OdDbDatabase::getLayerZeroId() const { return recordIn(*this, m_layerTable, L"0"); }
OdDbObjectId OdDbDatabase::getLinetypeByLayerId() const { return recordIn(*this, m_linetypeTable, L"ByLayer"); }
OdDbObjectId OdDbDatabase::getLinetypeByBlockId() const { return recordIn(*this, m_linetypeTable, L"ByBlock"); }
OdDbObjectId OdDbDatabase::getLinetypeContinuousId() const { return recordIn(*this, m_linetypeTable, L"Continuous"); }
OdDbObjectId OdDbDatabase::getTextStyleStandardId() const { return recordIn(*this, m_styleTable, L"Standard"); }

std::vector<OdDbLayoutPtr> OdDbDatabase::layoutsInTabOrder() const {
  std::vector<OdDbLayoutPtr> out;
  auto dict = getLayoutDictionaryId().openAs<OdDbDictionary>();
  if (!dict) return out;
  for (const auto& e : dict->entries()) {
    auto l = e.id.openAs<OdDbLayout>();
    if (l) out.push_back(l);
  }
  // Model layouts come first whatever their tabOrder, then the others by tabOrder: Model with 5
  // and sheets with 2 and 1 give Model, 1, 2. The stable sort leaves equal tabs in dictionary
  // order.
  std::stable_sort(out.begin(), out.end(), [](const OdDbLayoutPtr& a, const OdDbLayoutPtr& b) {
    bool am = a->isModelLayout(), bm = b->isModelLayout();
    if (am != bm) return am;
    return a->tabOrder < b->tabOrder;
  });
  return out;
}

OdDbObjectId OdDbDatabase::findLayoutNamed(const OdString& name) const {
  // Case is ignored; of several matches the first in tab order wins.
  for (const auto& l : layoutsInTabOrder())
    if (l->name.iCompare(name) == 0) return l->objectId();
  return OdDbObjectId();
}

OdDbObjectId OdDbDatabase::currentLayoutId() const {
  // An explicit choice holds until its layout is erased; after that the layout is worked out from
  // tileMode.
  if (m_currentLayout.isValid() && !m_currentLayout.isErased()) return m_currentLayout;
  auto layouts = layoutsInTabOrder();
  if (m_header.tileMode != 0) {
    for (const auto& l : layouts) if (l->blockRecord == m_modelSpace || l->isModelLayout()) return l->objectId();
  } else {
    // The layout of the recorded paper space is preferred to the first paper layout in tab order.
    for (const auto& l : layouts) if (!m_paperSpace.isNull() && l->blockRecord == m_paperSpace) return l->objectId();
    for (const auto& l : layouts) if (!l->isModelLayout()) return l->objectId();
  }
  return layouts.empty() ? OdDbObjectId() : layouts.front()->objectId();
}

OdString OdDbDatabase::findActiveLayout(bool allowModel) const {
  if (allowModel && m_header.tileMode != 0) return L"Model";
  for (const auto& lay : layoutsInTabOrder())
    if (!m_paperSpace.isNull() && lay->blockRecord == m_paperSpace) return lay->name;
  // Reached when no layout belongs to the recorded paper space. A model layout is passed over
  // unless allowed, and with no paper layout either, the name is empty.
  auto l = currentLayoutId().openAs<OdDbLayout>();
  if (l && (allowModel || !l->isModelLayout())) return l->name;
  for (const auto& lay : layoutsInTabOrder())
    if (!lay->isModelLayout()) return lay->name;
  return allowModel ? OdString(L"Model") : OdString();
}

void OdDbDatabase::setCurrentLayout(const OdString& name) {
  OdDbObjectId id = findLayoutNamed(name);
  if (id.isNull()) throw OdError(eKeyNotFound, "no layout named " + name.toUtf8());
  setCurrentLayout(id);
}

void OdDbDatabase::setCurrentLayout(OdDbObjectId layoutId) {
  auto l = layoutId.openAs<OdDbLayout>();
  if (!l) throw OdError(eKeyNotFound, "not a layout");
  m_currentLayout = layoutId;
  // The block record decides; the layout's own answer counts only while the model space is
  // unknown.
  bool model = l->blockRecord == m_modelSpace || (m_modelSpace.isNull() && l->isModelLayout());
  m_header.tileMode = model ? 1 : 0;
  // Choosing the model leaves m_paperSpace alone, so findActiveLayout(false) can still name the
  // last sheet.
  if (!model) m_paperSpace = l->blockRecord.isNull() ? m_paperSpace : l->blockRecord;
}

namespace {

// Extents of many references to few blocks: each block's contents are measured once.
class ExtentsCache {
public:
  // A block whose measure is under way: references to it inside itself add nothing.
  void measuring(OdDbObjectId id) { m_blocks[id.stub()] = OdGeExtents3d(); }
  bool entity(const OdDbEntity& e, OdGeExtents3d& out) {
    out = OdGeExtents3d();
    // Plain references only (an exact type test: no hierarchy walk for every other entity); arrays of
    // references measure themselves.
    if (typeid(e) != typeid(OdDbBlockReference)) return e.getGeomExtents(out) == eOk;
    auto* ref = static_cast<const OdDbBlockReference*>(&e);
    OdGeExtents3d b;
    // The cached box is in block coordinates, so one measure serves references with different
    // transforms. Attributes belong to the reference and are added without that transform.
    if (block(ref->blockRecord, b)) out = b.transformBy(ref->blockTransform());
    for (const auto& a : ref->attributes()) {
      OdGeExtents3d ae;
      if (!a->isInvisible() && a->getGeomExtents(ae) == eOk) out.addExt(ae);
    }
    return out.isValidExtents();
  }
  // Whether every block measured the same whatever order its references came in: false once a block was met
  // inside itself (other than the one measuring() named) or past the depth limit.
  bool orderFree() const { return m_orderFree; }

private:
  bool block(OdDbObjectId id, OdGeExtents3d& out) {
    if (id.isNull()) return false;
    auto it = m_blocks.find(id.stub());
    if (it != m_blocks.end()) {
      out = it->second;
      // An empty entry that is still open is a cycle, and the result then depends on where
      // measuring began. If A holds a line and B, and B holds a circle and A, starting at A caches
      // B as the circle alone, while starting at B gives it both.
      if (!out.isValidExtents() && std::find(m_open.begin(), m_open.end(), id.stub()) != m_open.end()) m_orderFree = false;
      return out.isValidExtents();
    }
    // Nothing is cached for the block refused here, so a reference to it at a lesser depth can
    // still measure it.
    if (m_depth > 32) {
      m_orderFree = false;
      return false;
    }
    m_blocks[id.stub()] = OdGeExtents3d();  // a block met again while measured (a cycle) counts as empty
    OdGeExtents3d ext;
    if (auto btr = id.openAs<OdDbBlockTableRecord>()) {
      m_open.push_back(id.stub());
      ++m_depth;
      OdDbBlockWalk* walk = OdDbBlockWalk::current();
      for (const auto& eid : btr->entities()) {
        // A spent budget ends the loop, and the box gathered so far is what gets cached.
        if (walk && !walk->visit()) break;
        auto e = eid.openAs<OdDbEntity>();
        if (!e || dynamic_cast<OdDbAttributeDefinition*>(e.get())) continue;
        OdGeExtents3d ee;
        if (entity(*e, ee)) ext.addExt(ee);
      }
      --m_depth;
      m_open.pop_back();
    }
    // Replaces the empty placeholder. The entry is looked up anew, since nested blocks may have
    // grown the map in the meantime.
    m_blocks[id.stub()] = ext;
    out = ext;
    return ext.isValidExtents();
  }

  std::unordered_map<const OdDbStub*, OdGeExtents3d> m_blocks;
  std::vector<const OdDbStub*> m_open;  // blocks whose measure is under way, outermost first
  int m_depth = 0;
  bool m_orderFree = true;
};

struct ExtentsPart {
  OdGeExtents3d ext;
  uint64_t spent = 0;  // of the walk's budget
  bool orderFree = true;
};

// Extents of the model-space entities ids[from, to), in one walk: arrays and annotations measure their blocks
// within its budget. Model space inserted into itself adds nothing, as it draws nothing.
ExtentsPart measureModelSpace(OdDbObjectId modelSpace, const OdDbObjectIdArray& ids, size_t from, size_t to) {
  ExtentsPart part;
  ExtentsCache cache;
  OdDbBlockWalk::Join join;
  OdDbBlockWalk::Enter inModelSpace(join.walk(), modelSpace);
  // Two guards against model space inside itself: the walk's stack stops measures that go through
  // odDbBlockContentsExtents, and this empty entry stops plain references, which go through the
  // cache.
  cache.measuring(modelSpace);
  for (size_t i = from; i < to; ++i) {
    if (!join.walk().visit()) break;
    OdDbObject* o = ids[i].stub() ? ids[i].stub()->object.get() : nullptr;
    if (!o || o->isErased() || !o->isEntity()) continue;
    OdGeExtents3d ee;
    if (cache.entity(*static_cast<OdDbEntity*>(o), ee)) part.ext.addExt(ee);
  }
  part.spent = join.walk().spent();
  part.orderFree = cache.orderFree();
  return part;
}

// Model spaces of this many entities or more are measured in parts on worker threads.
constexpr size_t kExtentsPerThread = 20000;

}  // namespace

// The header changes only when something had extents; otherwise it keeps its old values and the
// answer is false.
bool OdDbDatabase::updateExtents() {
  auto ms = m_modelSpace.openAs<OdDbBlockTableRecord>();
  if (!ms) return false;
  const OdDbObjectIdArray& ids = ms->entityIds;
  OdGeExtents3d ext;
  // The current walk is thread-local, so workers would not share its budget; inside a walk the
  // measure therefore stays on this thread.
  const unsigned threads = OdDbBlockWalk::current() ? 1 : odworkers::workerThreads(ids.size(), kExtentsPerThread);
  bool measured = false;
  if (threads > 1) {
    // Parts in walks of their own. Their union is the whole's where the one walk would not have run out of budget
    // (the parts together spend at least what it would) and no block's measure depended on the order of the
    // references to it; elsewhere the one walk measures again.
    std::vector<ExtentsPart> parts(threads);
    odworkers::runJobs(threads, threads, [&](size_t i) {
      // Neighbouring parts share a bound, so no entity is missed or measured twice: 50000 ids in 3
      // parts split at 16666 and 33333.
      parts[i] = measureModelSpace(m_modelSpace, ids, ids.size() * i / threads, ids.size() * (i + 1) / threads);
    });
    uint64_t spent = 0;
    measured = true;
    for (const ExtentsPart& p : parts) {
      spent += p.spent;
      measured = measured && p.orderFree;
      ext.addExt(p.ext);
    }
    measured = measured && spent <= OdDbBlockWalk::kDefaultBudget;
  }
  // Overwrites whatever the parts gave, and is also the usual path for a small model space.
  if (!measured) ext = measureModelSpace(m_modelSpace, ids, 0, ids.size()).ext;
  if (!ext.isValidExtents()) return false;
  m_header.extMin = ext.minPoint();
  m_header.extMax = ext.maxPoint();
  return true;
}
