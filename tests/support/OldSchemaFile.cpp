// Loading the dump of an older schema file and writing its LOB files.
#include "tests/support/OldSchemaFile.h"

#include "standin/common/Sqlite.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace testsupport {

namespace {

// The bytes the dump's producer stored as value `id`.
std::vector<unsigned char> valueBytes(std::int64_t id, std::size_t length) {
    std::vector<unsigned char> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>((i * 31 + std::size_t(id) * 7) ^ (i >> 5));
    return bytes;
}

void check(bool ok, const std::string& what) {
    if (!ok)
        throw std::runtime_error("old schema file: " + what);
}

} // namespace

std::map<std::int64_t, std::vector<unsigned char>> writeOldSchemaFile(const std::string& serviceDir,
                                                                      const std::string& user) {
    const QString base = QString::fromStdString(serviceDir + "/" + user);
    for (const char* suffix : {".db", ".db-wal", ".db-shm"})
        QFile::remove(base + suffix);
    QDir(base + ".lobs").removeRecursively();
    check(QDir().mkpath(base + ".lobs"), "cannot make the LOB folder");

    QFile dump(SELVANE_STANDIN_FIXTURES "/schema-with-old-names.sql");
    check(dump.open(QIODevice::ReadOnly), "cannot read " + dump.fileName().toStdString());
    const QByteArray text = dump.readAll();

    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2((base + ".db").toUtf8().constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const standin::common::Db db(raw);
    check(opened == SQLITE_OK, "cannot create the schema file");
    // The stand-in keeps its files in write-ahead-log mode.
    check(sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(raw, text.constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
          sqlite3_errmsg(raw));

    std::map<std::int64_t, std::vector<unsigned char>> values;
    const standin::common::Stmt s =
        standin::common::prepare(raw, "SELECT id, length FROM selvane_lob");
    while (standin::common::nextRow(s.get())) {
        const std::int64_t id = sqlite3_column_int64(s.get(), 0);
        values[id] = valueBytes(id, std::size_t(sqlite3_column_int64(s.get(), 1)));
        QFile file(base + ".lobs/" + QString::number(id));
        check(file.open(QIODevice::WriteOnly) &&
                  file.write(reinterpret_cast<const char*>(values[id].data()),
                             qint64(values[id].size())) == qint64(values[id].size()),
              "cannot write LOB file " + std::to_string(id));
    }
    check(!values.empty(), "the dump lists no LOB value");
    // The id counter as the producer left it: its last value, 4, is the dump's highest.
    QFile lastId(base + ".lobs/last-id");
    const QByteArray last = QByteArray::number(qint64(values.rbegin()->first));
    check(lastId.open(QIODevice::WriteOnly) && lastId.write(last) == last.size(),
          "cannot write the id counter");
    return values;
}

} // namespace testsupport
