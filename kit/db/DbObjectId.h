// Identity of an object inside an open database: a stable pointer to the database's slot for a handle.
#pragma once
#include "kit/SmartPtr.h"
#include "kit/db/DbHandle.h"
#include <cstddef>
#include <functional>

class OdDbObject;
class OdDbDatabase;
using OdDbObjectPtr = OdSmartPtr<OdDbObject>;

namespace OdDb {
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };
}

// One slot per handle, owned by the database. A slot may exist before its object is read (forward
// references) and may stay empty when the file never defines that handle. Its database is known from where it
// lies (see OdDbSlotPart).
struct OdDbStub {
  OdDbHandle handle;
  OdDbObjectPtr object;
};

class OdDbObjectId {
public:
  OdDbObjectId() = default;
  explicit OdDbObjectId(OdDbStub* s) : m_stub(s) {}
  static const OdDbObjectId kNull;

  bool isNull() const { return m_stub == nullptr; }
  // The id names an object that exists (possibly erased).
  bool isValid() const;
  bool isErased() const;
  OdDbHandle getHandle() const;
  OdDbDatabase* database() const;
  // Null when the id is null, names no object, or the object is erased and openErased is false.
  OdDbObjectPtr openObject(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;
  // Throws OdError (eNullObjectId / eWasErased) where openObject would give null.
  OdDbObjectPtr safeOpenObject(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;
  template <class T>
  OdSmartPtr<T> openAs(OdDb::OpenMode mode = OdDb::kForRead) const { return odCast<T>(openObject(mode)); }

  OdDbStub* stub() const { return m_stub; }
  bool operator==(const OdDbObjectId& o) const { return m_stub == o.m_stub; }
  bool operator!=(const OdDbObjectId& o) const { return m_stub != o.m_stub; }
  bool operator<(const OdDbObjectId& o) const { return m_stub < o.m_stub; }

private:
  OdDbStub* m_stub = nullptr;
};
inline const OdDbObjectId OdDbObjectId::kNull{};

// Asks for the stubs and then the objects of the ids some places ahead of i in a walk over n ids: the walks after a
// read meet every object cold, scattered behind its stub.
inline void odDbPrefetchObjects(const OdDbObjectId* ids, size_t i, size_t n) {
#if defined(__GNUC__)
  if (i + 16 < n) __builtin_prefetch(ids[i + 16].stub());
  if (i + 8 < n)
    if (const OdDbStub* ahead = ids[i + 8].stub()) __builtin_prefetch(ahead->object.get());
#else
  (void)ids; (void)i; (void)n;
#endif
}

namespace std {
template <>
struct hash<OdDbObjectId> {
  size_t operator()(const OdDbObjectId& id) const { return std::hash<const void*>()(id.stub()); }
};
}  // namespace std
