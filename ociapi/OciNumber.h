// NUMBER in Oracle's own format (OCINumber, external type SQLT_VNU): a length
// byte, an exponent byte and base-100 digits, as the OCI documentation lays it
// out. Written as plain decimal text both ways, so neither side loses digits.
#pragma once

#include "ociapi/OciDefs.h"

#include <optional>
#include <string>
#include <string_view>

namespace oci {

// The OCINumber of `decimal`: an optional '-', digits with at most one '.', and an
// optional exponent ("e-7"). None for text of any other form, for more than 40
// significant digits, and outside NUMBER's range (1e-130 to below 1e126 in magnitude).
std::optional<OCINumber> numberFromText(std::string_view decimal);

// The shortest plain decimal text of `n` ("0", "-12.5", ".001" is written "0.001");
// none when the bytes are not a finite NUMBER (a bad length, exponent or digit, or
// either infinity).
std::optional<std::string> numberToText(const OCINumber& n);

} // namespace oci
