// DXF reading (ASCII and binary): bytes in, database out.
#pragma once
#include "kit/HostAppServices.h"

// Strict mode throws OdError on the first problem; with options.recover each problem goes to
// options.audit and reading goes on.
OdDbDatabasePtr odReadDxf(const uint8_t* data, size_t size, const OdDbReadOptions& options);
// The same with the ENTITIES section of an ASCII file read in `chunks` stretches on as many threads, whatever its
// size (odReadDxf chooses from the file and the cores; 1 reads it in one): for comparing the two roads.
OdDbDatabasePtr odReadDxfInChunks(const uint8_t* data, size_t size, const OdDbReadOptions& options, unsigned chunks);
// True when the bytes start like a DXF file (binary sentinel, or a group code 0/999 line).
bool odLooksLikeDxf(const uint8_t* data, size_t size);
