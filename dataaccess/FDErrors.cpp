// Message texts of the data-access components' own errors.
#include "dataaccess/FDErrors.h"

namespace fd {

EFDException compError(CompError number, const std::string& text) {
    return EFDException(number, "[FireDAC][Comp]-" + std::to_string(int(number)) + ". " + text);
}

} // namespace fd
