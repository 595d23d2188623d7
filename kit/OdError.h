// The exception the kit throws on failure.
#pragma once
#include "kit/OdString.h"
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

// Values count up from eOk = 0, so a code inserted in the middle renumbers those after it. A new
// code also needs its phrase in odResultName.
enum OdResult {
  eOk = 0,
  eInvalidInput,
  eNotImplemented,
  eFileNotFound,
  eCantOpenFile,
  eFileAccessErr,
  eEndOfFile,
  eNotThatKindOfClass,
  eInvalidDxfCode,
  eBadDxfSequence,
  eDwgObjectImproperlyRead,
  eInvalidDrawing,
  eUnsupportedFormat,
  eKeyNotFound,
  eDuplicateKey,
  eInvalidIndex,
  eWasErased,
  eNotOpenForWrite,
  eOutOfMemory,
  eNullObjectId,
  eDecryptionError,
  eInvalidExtents,
};

const char* odResultName(OdResult code);

// Holds its own copy of the text, so what() stays valid as long as the exception does. An empty
// message falls back to the code's phrase.
class OdError : public std::exception {
public:
  explicit OdError(OdResult code) : m_code(code), m_what(odResultName(code)) {}
  OdError(OdResult code, const std::string& message) : m_code(code), m_what(message.empty() ? odResultName(code) : message) {}
  OdResult code() const { return m_code; }
  // Decodes the text as UTF-8, so messages containing file names should be built with toUtf8().
  OdString description() const { return OdString::fromUtf8(m_what); }
  const char* what() const noexcept override { return m_what.c_str(); }

private:
  OdResult m_code;
  std::string m_what;
};

// The one error for a drawing that needs more memory than there is, or more than a size limit of the kit allows:
// OdError(eOutOfMemory, "out of memory: " + what).
[[noreturn]] void odThrowOutOfMemory(const std::string& what);

// Runs f, turning an allocation failure (std::bad_alloc, std::length_error) into odThrowOutOfMemory(what): the
// kit's public entry points answer with OdError, never with the standard library's exceptions.
template <class F>
auto odGuardMemory(const char* what, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    odThrowOutOfMemory(what);
  } catch (const std::length_error&) {
    odThrowOutOfMemory(what);
  }
}
