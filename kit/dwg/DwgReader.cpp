/*
 * Runs one DWG read: the bytes are parsed where they lie, a builder turns the parsed file into a
 * database, and parse failures leave as OdError. The caller's bytes are only borrowed and must
 * stay valid until the function returns.
 */
#include "kit/dwg/DwgReader.h"

#include "kit/dwg/DwgDatabaseBuilder.h"
#include "kit/dwg/DwgPassword.h"

OdDbDatabasePtr odReadDwg(const uint8_t* data, size_t size, const OdDbReadOptions& options) {
    if (!data || size == 0) throw OdError(eInvalidDrawing, "empty file");
    dwg::ReadMode mode = options.recover ? dwg::ReadMode::Recover : dwg::ReadMode::Strict;
    OdDbAuditInfo* audit = options.audit;
    dwg::ProblemSink sink;
    if (audit) {
        sink = [audit](const dwg::Problem& p) {
            audit->reportError(OdString(p.where), OdString(p.message), L"", L"skipped");
        };
    }
    try {
        dwg::DwgFile file = dwg::DwgFile::inPlace(data, size, mode, sink, odDwgPasswordUnlocker(options));
        DwgDatabaseBuilder builder(file, options);
        return builder.build();
    } catch (const dwg::DwgError& e) {
        throw OdError(eInvalidDrawing, std::string("DWG: ") + e.what());
    } catch (const std::bad_alloc&) {
        odThrowOutOfMemory("the DWG file needs more memory than is free");
    } catch (const std::length_error& e) {
        // A container asked for an impossible size counts as a damaged drawing, not as a lack of
        // memory.
        throw OdError(eInvalidDrawing, std::string("DWG: ") + e.what());
    }
}

void odRegisterDwgReader() { odSetDwgReader(&odReadDwg); }
