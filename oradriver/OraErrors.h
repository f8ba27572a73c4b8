// The Oracle driver's error texts: its own numbered errors and the client's
// errors read back from an error handle, all under the driver prefix.
#pragma once

#include "dataaccess/FDErrors.h"
#include "ociapi/OciDefs.h"

namespace oci {
class TextConverter;
}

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
    errTextConversion = 321,
    errIncompleteValue = 322,
    errRowGone = 323,
};

// One error or warning record of the client: its number and its text in UTF-8.
struct ClientRecord {
    sb4 code = 0;
    std::string text;
};

// "[FireDAC][Phys][Ora]-<number>. <text>" as an EFDException.
fd::EFDException driverError(DriverError number, const std::string& text, std::string context = {});

// Error 314 for a library at `path` that the system refused, with its reason.
fd::EFDException loadFailure(const std::string& path, const std::string& reason);

// Lets OCI_SUCCESS and OCI_SUCCESS_WITH_INFO pass (a warning does not fail)
// and returns the status; a warning's record is read into `warning` when one
// is given. Otherwise raises the client's first error record from `handle`
// (an error handle, or an env handle with htype 1) as EOCINativeException
// "[FireDAC][Phys][Ora] <client text>", or a driver error when there is no
// record. `action` names the call and its purpose. Record texts are decoded
// with `converter`, or taken as UTF-8 when it is null.
sword check(const OciApi& api, sword status, void* handle, ub4 htype, const char* action,
            oci::TextConverter* converter = nullptr, ClientRecord* warning = nullptr);

// The first record's number and text, trailing white space removed; code 0
// and no text when there is none. A text the converter refuses keeps its
// number: what decodes is kept, headed "ORA-nnnnn: " when it lost that.
ClientRecord readErrorRecord(const OciApi& api, void* handle, ub4 htype,
                             oci::TextConverter* converter = nullptr);

} // namespace ora
