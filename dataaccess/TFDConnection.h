// The connection component: a parameter list and, while open, one database
// session of the driver named by DriverID. Any change of the parameters
// closes an open session first, so the next open uses the new settings.
#pragma once

#include "dataaccess/FDParamList.h"

#include <memory>
#include <vector>

namespace fd {

class IPhysConnection;
class TFDQuery;

class TFDConnection {
public:
    // Closed, with the single parameter line "DriverID=Ora".
    TFDConnection();
    // Closes the connection; queries still attached are closed and detached.
    ~TFDConnection();
    TFDConnection(const TFDConnection&) = delete;
    TFDConnection& operator=(const TFDConnection&) = delete;

    FDParamList& params() noexcept { return params_; }
    const FDParamList& params() const noexcept { return params_; }

    // Opens a session with the current parameters through the registered
    // driver of DriverID. Nothing happens when already open. On failure the
    // connection stays closed and the driver's error propagates.
    void open();
    // Closes the queries' results and ends the session; nothing when closed.
    void close() noexcept;
    bool connected() const noexcept { return phys_ != nullptr; }

private:
    friend class TFDQuery;
    void attach(TFDQuery* query);
    void detach(TFDQuery* query) noexcept;
    // The open session; asserts that the connection is open.
    IPhysConnection& phys();

    FDParamList params_;
    std::unique_ptr<IPhysConnection> phys_;
    std::vector<TFDQuery*> queries_;
};

} // namespace fd
