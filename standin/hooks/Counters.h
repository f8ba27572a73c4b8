// Process-wide figures a test reads through the stand-in's hooks: sessions
// begun and statements executed since the library was loaded.
#pragma once

namespace standin::hooks {

unsigned long sessionsBegun() noexcept;
void countSessionBegun() noexcept;
unsigned long executeCount() noexcept;
void countExecute() noexcept;

} // namespace standin::hooks
