#pragma once

#include <string>

namespace cz {

// Opens libxlsxwriter for an XLSX export; false with the reason when the system lacks it. The
// library and what it needs (OpenSSL's libcrypto, minizip) are loaded at the first export only,
// so a till that never exports does not carry them.
bool loadXlsxLibrary(std::string& error);

}  // namespace cz
