/*
 * Turns result codes into fixed English text and raises the kit's out-of-memory error. OdError
 * falls back on this text when it is built without a message, so the wording here can reach
 * whoever reads what().
 */
#include "kit/OdError.h"

const char* odResultName(OdResult code) {
  // There is no default case: a code added to OdResult without a line here is reported as "unknown
  // error".
  switch (code) {
    case eOk: return "no error";
    case eInvalidInput: return "invalid input";
    case eNotImplemented: return "not implemented";
    case eFileNotFound: return "file not found";
    case eCantOpenFile: return "cannot open file";
    case eFileAccessErr: return "file access error";
    case eEndOfFile: return "unexpected end of file";
    case eNotThatKindOfClass: return "not that kind of class";
    case eInvalidDxfCode: return "invalid group code";
    case eBadDxfSequence: return "bad group sequence";
    case eDwgObjectImproperlyRead: return "object improperly read";
    case eInvalidDrawing: return "invalid drawing";
    case eUnsupportedFormat: return "unsupported format";
    case eKeyNotFound: return "key not found";
    case eDuplicateKey: return "duplicate key";
    case eInvalidIndex: return "invalid index";
    case eWasErased: return "object was erased";
    case eNotOpenForWrite: return "not open for write";
    case eOutOfMemory: return "out of memory";
    case eNullObjectId: return "null object id";
    case eDecryptionError: return "decryption error";
    case eInvalidExtents: return "invalid extents";
  }
  return "unknown error";
}

// Callers pass only the detail, since the prefix is added here. odGuardMemory relies on this never
// returning, as its catch branches yield no value.
void odThrowOutOfMemory(const std::string& what) { throw OdError(eOutOfMemory, "out of memory: " + what); }
