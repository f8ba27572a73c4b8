// The reference: the same store and fetch done with SQLite's C API and its
// default settings, the blob bound as one value.
#pragma once

#include <string>

namespace bench::raw {

// Creates the database file with its one table.
void createTable(const std::string& database);
// Reads `file` whole, inserts it under `key` (auto-commit).
void store(const std::string& database, int key, const std::string& file);
// Selects the blob of `key`, copies it out and writes it to `output`.
void fetch(const std::string& database, int key, const std::string& output);

} // namespace bench::raw
