// The Oracle driver's error texts: its own numbered errors and the client's
// errors read back from an error handle, all under the driver prefix.
#pragma once

#include "dataaccess/FDErrors.h"
#include "ociapi/OciDefs.h"

#include <string>
#include <string_view>

namespace ora {

struct OciApi;

inline constexpr std::string_view driverPrefix = "[FireDAC][Phys][Ora]";

// The driver's own error numbers.
enum DriverError : int {
    errLoadFailed = 314,
    errMissingEntryPoint = 316,
    errUnknownCharacterSet = 317,
    errValueTooLarge = 318,
    errClientCallFailed = 319,
    errUnsupportedColumn = 320,
};

// "[FireDAC][Phys][Ora]-<number>. <text>" as an EFDException.
fd::EFDException driverError(DriverError number, const std::string& text, std::string context = {});

// Error 314 for a library at `path` that the system refused, with its reason.
fd::EFDException loadFailure(const std::string& path, const std::string& reason);

// Lets OCI_SUCCESS and OCI_SUCCESS_WITH_INFO pass (a warning does not fail)
// and returns the status. Otherwise raises the client's first error record
// from `handle` (an error handle, or an env handle with htype 1) as
// EOCINativeException "[FireDAC][Phys][Ora] <client text>", or a driver
// error when there is no record. `action` names the call and its purpose.
sword check(const OciApi& api, sword status, void* handle, ub4 htype, const char* action);

// The first error record's text with trailing white space removed, and its
// number in `code`; empty with code 0 when there is none.
std::string readErrorRecord(const OciApi& api, void* handle, ub4 htype, sb4& code);

} // namespace ora
