// Rarely set members kept out of line in a block of their own: none until written (reading as the defaults
// then); a copy of the owner copies the block.
#pragma once
#include <memory>

template <class T>
class OdDbOutOfLine {
public:
  OdDbOutOfLine() = default;
  OdDbOutOfLine(const OdDbOutOfLine& o) : m_block(o.m_block ? std::make_unique<T>(*o.m_block) : nullptr) {}
  OdDbOutOfLine(OdDbOutOfLine&&) noexcept = default;
  OdDbOutOfLine& operator=(const OdDbOutOfLine& o) {
    if (this != &o) m_block = o.m_block ? std::make_unique<T>(*o.m_block) : nullptr;
    return *this;
  }
  OdDbOutOfLine& operator=(OdDbOutOfLine&&) noexcept = default;

  // The block, or the defaults where there is none.
  const T& get() const {
    static const T defaults;
    return m_block ? *m_block : defaults;
  }
  const T* ifAny() const { return m_block.get(); }
  T* ifAny() { return m_block.get(); }
  T& forWrite() {
    if (!m_block) m_block = std::make_unique<T>();
    return *m_block;
  }

private:
  std::unique_ptr<T> m_block;
};
