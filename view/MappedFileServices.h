// The control's file services for the kit: a drawing on a local disk is read in place from a mapped view of the
// file, not copied into a buffer of the file's size first.
#pragma once
#include "kit/HostAppServices.h"

class CMappedFileServices : public OdDbSystemServices
{
public:
    // A mapped view where the file can be held still while it is read (no writer has it open, and it is on a
    // fixed local disk, where a failed page read cannot happen under the reader); else the kit's own read.
    OdStreamBufPtr createFile(const OdString& fileName, uint32_t accessMode = Oda::kFileRead,
                              Oda::FileShareMode shareMode = Oda::kShareDenyNo,
                              Oda::FileCreationDisposition disposition = Oda::kOpenExisting) override;
};
