// Enhanced-metafile records of this subject are skipped until their handlers land.
#include "picture/EmfRecords.h"

namespace picture::detail::emf {

void addTextHandlers(HandlerTable&) {}

} // namespace picture::detail::emf
