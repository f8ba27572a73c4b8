// The numbers of server-named constraints (SYS_Cnnnnnnn): one counter per
// service, in the service's database beside its accounts, so that a name is
// unique across every schema of the service, as the server's are.
#pragma once

#include "standin/common/Service.h"

namespace standin::storage {

// The next number, counted up in its own transaction; the first is 10001. Throws the
// server error of its class when the service's database cannot be read or written.
long long nextConstraintNumber(const common::ServiceRef& service);

} // namespace standin::storage
