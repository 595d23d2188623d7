// The exception the kit throws on failure.
#pragma once
#include "kit/OdString.h"
#include <exception>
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
