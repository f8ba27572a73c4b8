// Creating the stand-in's own tables, and renaming those of older schema files.
// The older names are spelt here and nowhere else.
#include "standin/storage/OwnSchema.h"

#include "base/Ascii.h"
#include "standin/common/OwnNames.h"
#include "standin/common/Service.h"
#include "standin/common/Sqlite.h"
#include "standin/sql/DeclaredType.h"
#include "standin/storage/LobStore.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace standin::storage {

namespace {

// An own table of older files and the name it has now.
struct Renamed {
    std::string_view old;
    common::OwnName now;
};
constexpr Renamed renamedTables[] = {
    {"selvane_lob", common::ownLobs},
    {"selvane_lob_gone", common::ownGoneLobs},
    {"selvane_constraint", common::ownConstraints},
};
constexpr std::string_view oldIndex = "selvane_lob_table";
// LOB triggers of older files: first named prefix + table + '_' + column, then the
// update triggers under the current quoted form, from before UPDATE was refused.
constexpr std::string_view oldTriggerPrefixes[] = {"selvane_lobdel_", "selvane_lobupd_",
                                                   "selvane\"lobupd\""};

struct Object {
    std::string type, name, table;
};

// Every object whose name starts "selvane": the own ones, old and new, and any table a
// client named so (never touched).
std::vector<Object> listing(sqlite3* db) {
    common::Stmt s = common::prepare(
        db, "SELECT type, name, tbl_name FROM sqlite_schema WHERE name GLOB 'selvane*'");
    std::vector<Object> out;
    const auto text = [&](int i) {
        const unsigned char* t = sqlite3_column_text(s.get(), i);
        return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    while (common::nextRow(s.get()))
        out.push_back({text(0), text(1), text(2)});
    return out;
}

// What bringing the file up takes; nothing at all for a current file.
struct Plan {
    std::vector<const Renamed*> tables; // an old own table, and its new name still free
    std::vector<std::string> oldTriggers;
    std::set<std::string> triggeredTables; // the client tables those triggers were on
    bool oldIndex = false;
    bool missing = false; // an own table or the index is not there yet

    bool empty() const { return tables.empty() && oldTriggers.empty() && !oldIndex && !missing; }
};

Plan planFor(const std::vector<Object>& objects) {
    const auto has = [&](std::string_view type, std::string_view name) {
        return std::any_of(objects.begin(), objects.end(),
                           [&](const Object& o) { return o.type == type && o.name == name; });
    };
    Plan plan;
    for (const Renamed& r : renamedTables)
        if (has("table", r.old) && !has("table", r.now.stored))
            plan.tables.push_back(&r);
    for (const Object& o : objects)
        for (std::string_view prefix : oldTriggerPrefixes)
            if (o.type == "trigger" && o.name.starts_with(prefix)) {
                plan.oldTriggers.push_back(o.name);
                plan.triggeredTables.insert(o.table);
            }
    plan.oldIndex = has("index", oldIndex);
    plan.missing = !has("table", common::ownLobs.stored) ||
                   !has("table", common::ownGoneLobs.stored) ||
                   !has("table", common::ownConstraints.stored) ||
                   !has("index", common::ownLobsByTable.stored);
    return plan;
}

// The BLOB columns of client table `table`, as its declared types say.
std::vector<std::string> blobColumns(sqlite3* db, const std::string& table) {
    common::Stmt s = common::prepare(db, "SELECT name, type FROM pragma_table_info(?)");
    sqlite3_bind_text(s.get(), 1, table.c_str(), -1, SQLITE_STATIC);
    std::vector<std::string> out;
    while (common::nextRow(s.get())) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
        const auto declared = sql::DeclaredType::parse(type ? base::upperAscii(type) : "");
        if (declared && declared->base == sql::DeclaredType::Blob)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
    }
    return out;
}

void run(sqlite3* db, const std::string& text) {
    common::exec(db, text.c_str());
}

// Inside the write transaction. The old triggers and index go before the tables are
// renamed, so the renaming has nothing of theirs to rewrite.
void apply(sqlite3* db, const Plan& plan) {
    for (const std::string& trigger : plan.oldTriggers)
        run(db, "DROP TRIGGER " + common::quoted(trigger));
    if (plan.oldIndex)
        run(db, "DROP INDEX " + common::quoted(oldIndex));
    for (const Renamed* r : plan.tables)
        run(db, "ALTER TABLE " + common::quoted(r->old) + " RENAME TO " + std::string(r->now.sql));
    run(db, "CREATE TABLE IF NOT EXISTS " + std::string(common::ownConstraints.sql) +
                "(table_name TEXT NOT NULL, name TEXT NOT NULL, kind TEXT NOT NULL,"
                " columns TEXT NOT NULL)");
    LobStore::prepareSchema(db);
    for (const std::string& table : plan.triggeredTables)
        for (const std::string& column : blobColumns(db, table))
            LobStore::installDeleteTrigger(db, table, column);
}

} // namespace

void prepareOwnSchema(sqlite3* db) {
    if (planFor(listing(db)).empty())
        return;
    common::WriteTransaction transaction(db);
    // Planned again under the write lock: another session may have done it meanwhile.
    apply(db, planFor(listing(db)));
    transaction.commit();
}

} // namespace standin::storage
