// The client library loaded at run time: every function the driver calls is
// resolved by name into one table, loaded once per process and kept loaded
// until the process ends, so handles never outlive their code.
#pragma once

#include "ociapi/OciFunctions.h"

#include <string>

namespace ora {

// Every client function of the one list, resolved by name.
struct OciApi {
#define SELVANE_OCI_MEMBER(name) name##_fn name = nullptr;
    SELVANE_OCI_FUNCTIONS(SELVANE_OCI_MEMBER)
#undef SELVANE_OCI_MEMBER
};

// The process's function table. The first successful call loads `path` and
// resolves every function; later calls return the same table whatever path
// they pass. A library that cannot be loaded raises EFDException 314, one
// lacking a function 316; either way nothing stays loaded, so the next call
// tries again with the path it is given.
const OciApi& loadOciLibrary(const std::string& path);

// True once a load has succeeded in this process.
bool ociLibraryLoaded() noexcept;

} // namespace ora
