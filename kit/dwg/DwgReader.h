#pragma once
// DWG reading into the drawing database, and its registration with the kit's drawing dispatcher.
#include "kit/HostAppServices.h"

// Reads DWG bytes. Strict mode throws OdError at the first problem; with options.recover each problem
// goes to options.audit and everything that can be read is kept.
OdDbDatabasePtr odReadDwg(const uint8_t* data, size_t size, const OdDbReadOptions& options);

// Makes odReadDrawing (and so readFile, readBuffer and recoverFile) read DWG files. Call once at
// start-up; calling again is harmless.
void odRegisterDwgReader();
