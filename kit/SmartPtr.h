// Intrusive reference counting: the base of every shared kit object and its smart pointer.
#pragma once
#include "kit/OdError.h"
#include <atomic>
#include <cstdint>
#include <utility>
#include <type_traits>

class OdRxObject {
public:
  OdRxObject() = default;
  OdRxObject(const OdRxObject&) : m_refs(0) {}
  OdRxObject& operator=(const OdRxObject&) { return *this; }
  virtual ~OdRxObject() = default;
  void addRef() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
  void release() const {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  long numRefs() const { return m_refs.load(); }
  // Class name for diagnostics and kind tests ("AcDbLine", ...).
  virtual const char* isA() const { return "OdRxObject"; }

private:
  // 32 bits on every platform: derived classes keep their small fields in the room left beside it.
  mutable std::atomic<int32_t> m_refs{0};
};

template <class T>
class OdSmartPtr {
public:
  OdSmartPtr() = default;
  OdSmartPtr(std::nullptr_t) {}
  OdSmartPtr(T* p) : m_p(p) { if (m_p) m_p->addRef(); }
  OdSmartPtr(const OdSmartPtr& o) : m_p(o.m_p) { if (m_p) m_p->addRef(); }
  OdSmartPtr(OdSmartPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  OdSmartPtr(const OdSmartPtr<U>& o) : m_p(o.get()) { if (m_p) m_p->addRef(); }
  // Taking over from a pointer to a derived kind costs no reference-count round trip.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  OdSmartPtr(OdSmartPtr<U>&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  ~OdSmartPtr() { if (m_p) m_p->release(); }
  OdSmartPtr& operator=(OdSmartPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }

  T* get() const { return m_p; }
  T* operator->() const { if (!m_p) throw OdError(eNullObjectId, "null object pointer"); return m_p; }
  T& operator*() const { if (!m_p) throw OdError(eNullObjectId, "null object pointer"); return *m_p; }
  bool isNull() const { return m_p == nullptr; }
  explicit operator bool() const { return m_p != nullptr; }
  void release() { if (m_p) { m_p->release(); m_p = nullptr; } }
  // Lets go of the object without releasing it: its reference passes to the caller.
  T* detach() noexcept { T* p = m_p; m_p = nullptr; return p; }
  bool operator==(const OdSmartPtr& o) const { return m_p == o.m_p; }
  bool operator!=(const OdSmartPtr& o) const { return m_p != o.m_p; }

  // Checked downcast: null when the object is not of that kind.
  template <class U>
  static OdSmartPtr cast(const OdSmartPtr<U>& o) { return OdSmartPtr(dynamic_cast<T*>(o.get())); }

private:
  template <class U> friend class OdSmartPtr;
  T* m_p = nullptr;
};

// Creates a reference-counted object owned by the returned pointer.
template <class T, class... A>
OdSmartPtr<T> odMake(A&&... a) { return OdSmartPtr<T>(new T(std::forward<A>(a)...)); }

// Downcast that returns null when the object is of another kind.
template <class T, class U>
OdSmartPtr<T> odCast(const OdSmartPtr<U>& p) { return OdSmartPtr<T>(dynamic_cast<T*>(p.get())); }
// Downcast that throws OdError(eNotThatKindOfClass) when the object is of another kind.
template <class T, class U>
OdSmartPtr<T> odCastOrThrow(const OdSmartPtr<U>& p) {
  T* t = dynamic_cast<T*>(p.get());
  if (!t && p.get()) throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<T>(t);
}

using OdRxObjectPtr = OdSmartPtr<OdRxObject>;
