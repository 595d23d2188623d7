// Base of every database-resident object.
#pragma once
#include "kit/db/DbObjectArena.h"
#include "kit/db/DbObjectId.h"
#include "kit/db/DbXData.h"
#include <atomic>
#include <memory>
#include <vector>

using OdDbObjectIdArray = std::vector<OdDbObjectId>;

class OdDbObject : public OdRxObject {
public:
  OdDbObject() = default;
  OdDbObject(const OdDbObject& o)
      : OdRxObject(o), m_bits(o.m_bits), m_small(o.m_small), m_id(o.m_id), m_owner(o.m_owner),
        m_extras(o.m_extras ? std::make_unique<Extras>(*o.m_extras) : nullptr) {
    if (hasBit(kHighlightedBit)) countHighlighted(1);
  }
  // Takes the rarely set properties over instead of copying them; the reference count starts afresh as for a copy.
  OdDbObject(OdDbObject&& o) noexcept
      : OdRxObject(), m_bits(o.m_bits), m_small(o.m_small), m_id(o.m_id), m_owner(o.m_owner), m_extras(std::move(o.m_extras)) {
    if (hasBit(kHighlightedBit)) countHighlighted(1);
  }
  ~OdDbObject() override {
    if (hasBit(kHighlightedBit)) countHighlighted(-1);
  }
  OdDbObject& operator=(const OdDbObject&) = delete;
  // Objects made while a reader's arena is current live in it (see OdDbObjectArena).
  static void* operator new(size_t n) { return OdDbObjectArena::allocateObject(n); }
  static void operator delete(void* p) noexcept { OdDbObjectArena::freeObject(p); }
  const char* isA() const override { return "AcDbObject"; }
  // The DXF record type name ("LINE", "LAYER", "DICTIONARY", ...).
  virtual const char* dxfName() const = 0;
  virtual bool isEntity() const { return false; }

  OdDbObjectId objectId() const { return m_id; }
  OdDbHandle handle() const { return m_id.getHandle(); }
  // Whether any object of the process is highlighted: while none is (always right after an open), drawing asks no
  // entity for its flag, which would cost a visit to every entity's memory.
  static bool anyHighlighted() { return s_highlighted.load(std::memory_order_relaxed) != 0; }
  OdDbHandle objectHandle() const { return handle(); }
  OdDbDatabase* database() const { return m_id.database(); }
  OdDbObjectId ownerId() const { return m_owner; }
  void setOwnerId(OdDbObjectId id) { m_owner = id; }
  bool isErased() const { return hasBit(kErasedBit); }
  // Marks the object erased (or restores it); erased objects are skipped by walks and openObject.
  void erase(bool erasing = true) { setBit(kErasedBit, erasing); }

  OdDbObjectId extensionDictionary() const { return m_extras ? m_extras->extDict : OdDbObjectId(); }
  void setExtensionDictionary(OdDbObjectId id) { if (!id.isNull() || m_extras) extras().extDict = id; }
  const OdDbObjectIdArray& reactors() const;
  void addReactor(OdDbObjectId id) { extras().reactors.push_back(id); }

  bool hasXData() const { return rareIfAny() && !rareIfAny()->xdata.isEmpty(); }
  // Null when the object has no extended data.
  const OdDbXData* xData() const { return rareIfAny() ? &rareIfAny()->xdata : nullptr; }
  OdDbXData& xDataForWrite() { return rare().xdata; }
  OdResBufArray xData(const OdString& appName) const { return rareIfAny() ? rareIfAny()->xdata.forApp(appName) : OdResBufArray(); }

  // Proxy graphics as written by the saving program (binary); empty when none.
  const std::string& proxyGraphics() const;
  std::string& proxyGraphicsForWrite() { return rare().proxyGraphics; }

  // Set by the database when the object is added.
  void setObjectId(OdDbObjectId id) { m_id = id; }

protected:
  // What few objects carry, kept out of line so that the many plain ones stay small. Reactors and extension
  // dictionaries are the common part (a twentieth of a drawing's objects, or more); extended data, proxy graphics
  // and the entity's rarely set properties come in a further block of their own.
  struct Rare {
    OdDbXData xdata;
    std::string proxyGraphics;
    double linetypeScale = 1.0;
    double ecsRotation = 0;  // POINT
    uint32_t transparency = 0;
  };
  struct Extras {
    OdDbObjectId extDict;
    OdDbObjectIdArray reactors;
    OdDbOutOfLine<Rare> rare;
  };
  const Extras* extrasIfAny() const { return m_extras.get(); }
  Extras& extras() { if (!m_extras) m_extras = std::make_unique<Extras>(); return *m_extras; }
  const Rare* rareIfAny() const { return m_extras ? m_extras->rare.ifAny() : nullptr; }
  Rare& rare() { return extras().rare.forWrite(); }

  // One byte of flags, the erased flag and the derived classes' own (32 is the entity's, see OdDbEntity).
  enum : uint8_t { kErasedBit = 1, kInvisibleBit = 2, kPaperSpaceBit = 4, kHighlightedBit = 8, kTransparencyByBlockBit = 16 };
  bool hasBit(uint8_t bit) const { return (m_bits & bit) != 0; }
  void setBit(uint8_t bit, bool on) {
    const uint8_t bits = on ? uint8_t(m_bits | bit) : uint8_t(m_bits & ~bit);
    if ((bits ^ m_bits) & kHighlightedBit) countHighlighted(on ? 1 : -1);
    m_bits = bits;
  }

  // These two come first, where the reference count leaves room (an entity's line weight is the short).
  uint8_t m_bits = 0;
  int16_t m_small = 0;

private:
  static void countHighlighted(int change) { s_highlighted.fetch_add(change, std::memory_order_relaxed); }
  static inline std::atomic<long> s_highlighted{0};  // objects with kHighlightedBit set
  OdDbObjectId m_id;
  OdDbObjectId m_owner;
  std::unique_ptr<Extras> m_extras;
};

// An object of a class the kit does not model: kept with its handle, owner and record name.
class OdDbUnknownObject : public OdDbObject {
public:
  explicit OdDbUnknownObject(std::string name) : m_name(std::move(name)) {}
  const char* isA() const override { return "AcDbProxyObject"; }
  const char* dxfName() const override { return m_name.c_str(); }

private:
  std::string m_name;
};
