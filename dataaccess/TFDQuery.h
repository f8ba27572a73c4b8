// The query component: statement text, named parameters made from its
// markers, execution through the connection's driver, and the current row's
// fields. Each statement operation is signalled to the wait-cursor observer.
#pragma once

#include "dataaccess/TFDParam.h"
#include "dataaccess/TField.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fd {

class IPhysCommand;
class TFDConnection;

class TFDQuery {
public:
    // `connection` must outlive the query, or the query must not be used
    // after the connection is gone.
    explicit TFDQuery(TFDConnection& connection);
    ~TFDQuery();
    TFDQuery(const TFDQuery&) = delete;
    TFDQuery& operator=(const TFDQuery&) = delete;

    // Statement text as lines; the text sent is every line followed by "\n".
    // Each change closes the query and re-creates the parameters (earlier
    // ones and references to them are dropped), one per ":name" marker.
    void sqlClear();
    void sqlAdd(const std::string& line);
    // Split into lines at "\n" (a "\r" before it is dropped).
    void setSqlText(const std::string& text);
    std::string sqlText() const;

    // Looked up without regard to letter case; unknown → EFDException.
    TFDParam& paramByName(std::string_view name);
    std::size_t paramCount() const noexcept { return params_.size(); }

    // Runs a statement that returns no rows, committing on success. A closed
    // connection is opened first with its parameters of that moment.
    void execSQL();
    // Runs a statement that returns rows and fetches the first row, BLOBs
    // read whole (unless fetched on demand). Nothing when already active. On
    // failure stays inactive.
    void open();
    // With `onDemand`, rows come without their BLOBs' bytes: a BLOB field reads
    // them when first asked for, while its row is current, or streams them to a
    // file. Off until set; kept across statements.
    void setBlobsOnDemand(bool onDemand) noexcept { blobsOnDemand_ = onDemand; }
    bool active() const noexcept { return active_; }
    // True when the last fetch found no row (at once for an empty result).
    bool eof() const noexcept { return eof_; }
    // Fetches the next row; at the end eof() turns true and the fields keep
    // the last row. Nothing when inactive or at the end.
    void next();
    // Releases the result and its fields; nothing when not active.
    void close();

    // Looked up without regard to letter case; unknown → EFDException.
    TField& fieldByName(std::string_view name);
    std::size_t fieldCount() const noexcept { return fields_.size(); }

private:
    friend class TFDConnection;
    // The connection is closing: drop the statement, it dies with the session.
    void releaseCommand() noexcept;
    void connectionDestroyed() noexcept;

    void textChanged();
    void prepareCommand();
    void executeCommand();
    void fetchRow();

    TFDConnection* connection_;
    std::vector<std::string> lines_;
    std::vector<std::unique_ptr<TFDParam>> params_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<PhysValue> row_;
    std::unique_ptr<IPhysCommand> command_;
    bool active_ = false;
    bool eof_ = true;
    bool blobsOnDemand_ = false;
};

} // namespace fd
