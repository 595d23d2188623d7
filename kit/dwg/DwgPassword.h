#pragma once
// Password-protected drawings on the database side: the host services are asked for the password and
// the "OdCrypt" service (or the portable cipher) is keyed with it.
#include "kit/HostAppServices.h"
#include "kit/dwg/SecuritySection.h"

// The unlocker of one read. It asks options.services->getPassword (drawing name, not a reference)
// until a password passes the drawing's test sequence, trying each answer as typed and upper-cased.
// Throws OdError(eDecryptionError) when the host gives up, when there is no host to ask, or when
// the drawing names a cipher other than RC4 or a key length the cipher cannot make.
dwg::Unlocker odDwgPasswordUnlocker(const OdDbReadOptions& options);
