// Create Table and Drop Table: fixed data-definition statements that refuse
// to run while the connection is closed and report server errors in the
// simple message box.
#pragma once

namespace fd {
class TFDConnection;
class TFDQuery;
} // namespace fd

namespace db {

// The CREATE TABLE text the Create button sends, as sent.
extern const char* const createTableText;

void createTable(fd::TFDConnection& connection, fd::TFDQuery& query);
void dropTable(fd::TFDConnection& connection, fd::TFDQuery& query);

} // namespace db
