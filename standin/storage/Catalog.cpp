// Table DDL, constraint names and the reading of SQLite failures.
#include "standin/storage/Catalog.h"

#include "ociapi/OciDefs.h"

#include "base/Ascii.h"
#include "standin/common/OwnNames.h"
#include "standin/common/Sqlite.h"
#include "standin/storage/ConstraintNumbers.h"
#include "standin/storage/LobStore.h"
#include "standin/storage/Session.h"

#include <cstdio>
#include <cstdlib>

namespace standin::storage {

namespace {

bool tableExists(sqlite3* db, std::string_view name) {
    common::Stmt s =
        common::prepare(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view')"
                            " AND name = ? COLLATE NOCASE");
    sqlite3_bind_text(s.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    return common::nextRow(s.get());
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ",") + n;
    return out;
}

void createTable(Session& session, const sql::Translation& create) {
    sqlite3* db = session.db();
    if (tableExists(db, create.table))
        throw common::OraError(common::errc::NameInUse);
    if (sqlite3_exec(db, create.sqlite.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw translateFailure(session, sqlite3_extended_errcode(db), OCI_STMT_CREATE);
    common::Stmt add =
        common::prepare(db, "INSERT INTO " + std::string(common::ownConstraints.sql) +
                                "(table_name, name, kind, columns) VALUES(?,?,?,?)");
    for (const auto& c : create.constraints) {
        std::string name = c.name;
        if (name.empty()) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "SYS_C%07lld",
                          nextConstraintNumber(session.service()));
            name = buffer;
        }
        const std::string kind = "P", columns = joined(c.columns); // the primary key
        sqlite3_bind_text(add.get(), 1, create.table.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(add.get(), 2, name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(add.get(), 3, kind.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(add.get(), 4, columns.c_str(), -1, SQLITE_STATIC);
        common::run(db, add.get());
        sqlite3_reset(add.get());
    }
    for (const auto& column : create.blobColumns)
        LobStore::installDeleteTrigger(db, create.table, column);
}

void dropTable(Session& session, const std::string& table) {
    sqlite3* db = session.db();
    if (!tableExists(db, table))
        throw common::OraError(common::errc::NoSuchTable);
    LobStore(db, session.link()).dropTable(table);
    common::Stmt forget = common::prepare(
        db, "DELETE FROM " + std::string(common::ownConstraints.sql) + " WHERE table_name = ?");
    sqlite3_bind_text(forget.get(), 1, table.c_str(), -1, SQLITE_STATIC);
    common::run(db, forget.get());
    const std::string text = "DROP TABLE " + common::quoted(table);
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw translateFailure(session, sqlite3_extended_errcode(db), OCI_STMT_DROP);
}

// "T.A, T.B" after the prefix of a constraint message: the column names, upper case.
std::vector<std::string> failedColumns(std::string_view message, std::string& table) {
    std::vector<std::string> out;
    const auto colon = message.find(": ");
    if (colon == std::string_view::npos)
        return out;
    message.remove_prefix(colon + 2);
    while (!message.empty()) {
        const auto comma = message.find(", ");
        std::string_view item = message.substr(0, comma);
        const auto dot = item.find('.');
        if (dot != std::string_view::npos) {
            table = base::upperAscii(item.substr(0, dot));
            item.remove_prefix(dot + 1);
        }
        out.push_back(base::upperAscii(item));
        message = comma == std::string_view::npos ? std::string_view() : message.substr(comma + 2);
    }
    return out;
}

std::string constraintName(sqlite3* db, const std::string& table,
                           const std::vector<std::string>& columns, bool primary) {
    common::Stmt s = common::prepare(db, "SELECT name, kind, columns FROM " +
                                             std::string(common::ownConstraints.sql) +
                                             " WHERE table_name = ? COLLATE NOCASE");
    sqlite3_bind_text(s.get(), 1, table.c_str(), -1, SQLITE_STATIC);
    const std::string wanted = joined(columns);
    std::string fallback;
    while (common::nextRow(s.get())) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        const bool isPrimary = *sqlite3_column_text(s.get(), 1) == 'P';
        if (base::upperAscii(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 2))) ==
            wanted)
            return name;
        if (isPrimary == primary && fallback.empty())
            fallback = name;
    }
    return fallback.empty() ? "SYS_C0000000" : fallback;
}

// The identifier after `prefix` in SQLite's message, for ORA-00904's text.
std::string identifierAfter(std::string_view message, std::string_view prefix) {
    const auto at = message.find(prefix);
    return base::upperAscii(at == std::string_view::npos ? message
                                                         : message.substr(at + prefix.size()));
}

// ORA-00904's text for `identifier`: "\"NAME\": invalid identifier".
std::string quotedIdentifier(const std::string& identifier) {
    std::string text = "\"";
    text += identifier;
    text += "\": invalid identifier";
    return text;
}

} // namespace

void runDdl(Session& session, const sql::Translation& ddl) {
    if (ddl.kind == sql::Translation::CreateTable)
        createTable(session, ddl);
    else
        dropTable(session, ddl.table);
}

std::optional<std::string> SessionSchema::find(const std::string& name, bool quoted) const {
    // A quoted name matches exactly; an unquoted one (upper case) also a table kept under
    // another case, as older schema files hold them. SQLite's tables and the stand-in's own
    // (every name with a double quote, see OwnNames.h) are never seen.
    common::Stmt s = common::prepare(
        session_.db(), "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND"
                       " (name = ?1 OR (?2 AND upper(name) = ?1)) AND name NOT LIKE 'sqlite\\_%'"
                       " ESCAPE '\\' AND instr(name, '\"') = 0"
                       " UNION ALL SELECT name FROM sqlite_temp_schema WHERE type = 'view'"
                       " AND name = ?1 ORDER BY 1 DESC LIMIT 1");
    sqlite3_bind_text(s.get(), 1, name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(s.get(), 2, quoted ? 0 : 1);
    if (!common::nextRow(s.get()))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
}

std::vector<sql::ColumnInfo> SessionSchema::columns(const std::string& storedName) const {
    common::Stmt s = common::prepare(
        session_.db(), "SELECT name, upper(type), \"notnull\" OR pk > 0 FROM pragma_table_info(?)");
    sqlite3_bind_text(s.get(), 1, storedName.c_str(), -1, SQLITE_STATIC);
    std::vector<sql::ColumnInfo> out;
    while (common::nextRow(s.get())) {
        sql::ColumnInfo c;
        c.name = base::upperAscii(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
        c.type = sql::DeclaredType::parse(type ? type : "");
        c.notNull = sqlite3_column_int(s.get(), 2) != 0;
        out.push_back(std::move(c));
    }
    return out;
}

const std::string& SessionSchema::user() const {
    return session_.user();
}

common::OraError translateFailure(Session& session, int rc, unsigned short type) {
    sqlite3* db = session.db();
    const std::string message = db ? sqlite3_errmsg(db) : "";
    if (session.link().lost()) {
        try {
            session.link().check();
        } catch (const common::OraError& e) {
            return e; // 3113 the first time the loss is noticed, 3114 after
        }
    }
    // The column conversions fail with the Oracle error as SQLite's message.
    if (message.rfind("ORA-", 0) == 0 && message.size() > 11 && message.compare(9, 2, ": ") == 0)
        return common::OraError(std::atoi(message.c_str() + 4), message.substr(11));
    switch (rc) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: {
        std::string table;
        const auto columns = failedColumns(message, table);
        return common::OraError(
            common::errc::UniqueConstraint,
            "unique constraint (" + session.user() + "." +
                constraintName(db, table, columns, rc == SQLITE_CONSTRAINT_PRIMARYKEY) +
                ") violated");
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        std::string table;
        const auto columns = failedColumns(message, table);
        const std::string path = "\"" + session.user() + "\".\"" + table + "\".\"" +
                                 (columns.empty() ? "" : columns[0]) + "\"";
        return common::OraError(common::errc::CannotInsertNull,
                                "cannot insert NULL into (" + path + ")");
    }
    case SQLITE_MISMATCH:
        return common::OraError(common::errc::InvalidNumber);
    case SQLITE_INTERRUPT:
        return common::OraError(common::errc::UserCancel);
    default:
        break;
    }
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
        return common::OraError(common::errc::ResourceBusy);
    if (message.rfind("no such table", 0) == 0 || message.rfind("no such view", 0) == 0)
        return common::OraError(common::errc::NoSuchTable);
    if (message.rfind("no such column: ", 0) == 0)
        return common::OraError(common::errc::InvalidIdentifier,
                                quotedIdentifier(identifierAfter(message, "no such column: ")));
    if (message.find("has no column named ") != std::string::npos)
        return common::OraError(common::errc::InvalidIdentifier,
                                quotedIdentifier(identifierAfter(message, "has no column named ")));
    if (message.find("already exists") != std::string::npos)
        return common::OraError(common::errc::NameInUse);
    if (message.find("syntax error") != std::string::npos ||
        message.find("incomplete input") != std::string::npos)
        return common::OraError(type == OCI_STMT_UNKNOWN ? common::errc::InvalidSql
                                                         : common::errc::NotProperlyEnded);
    return common::failure(db);
}

} // namespace standin::storage
