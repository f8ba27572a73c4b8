// A user's schema file as an older stand-in left it, for the tests of taking
// one over: the own tables under the names a client could spell, made from the
// dump in tests/data/standin, with the LOB files beside it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Writes the schema file of `user` (upper case, as the stand-in names it) in the
// service folder `serviceDir`, replacing any file, write-ahead log and LOB folder
// there. Returns each LOB value's bytes by id: TEST_TBL key 1 holds value 1, key 2
// value 2, key 4 NULL; PIC_A key 1 holds value 4, which is empty.
std::map<std::int64_t, std::vector<unsigned char>> writeOldSchemaFile(const std::string& serviceDir,
                                                                      const std::string& user);

} // namespace testsupport
