// The stand-in's own tables in a user's schema file (see OwnNames.h): made on
// first use, and taken over from a file an older stand-in wrote under names a
// client could spell. Both happen in one transaction, so a failure or a crash
// midway leaves the file as it was, to be brought up at the next open.
#pragma once

#include <sqlite3.h>

namespace standin::storage {

// Brings the schema file of `db` to the current own objects: renames the own tables of
// an older file (values and constraint names kept), replaces its index and its LOB
// triggers, and creates whatever own table is missing. A current file is only read.
// Outside a transaction; on failure rolls back and throws the server error of its class.
void prepareOwnSchema(sqlite3* db);

} // namespace standin::storage
