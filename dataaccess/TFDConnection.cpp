// Opening through the driver registry and closing dependent statements
// before the session they belong to.
#include "dataaccess/TFDConnection.h"

#include "dataaccess/FDErrors.h"
#include "dataaccess/PhysIntf.h"
#include "dataaccess/PhysRegistry.h"
#include "dataaccess/TFDQuery.h"

#include <algorithm>
#include <cassert>

namespace fd {

TFDConnection::TFDConnection() {
    params_.setLines({"DriverID=Ora"});
    params_.setChangingCallback([this] { close(); });
}

TFDConnection::~TFDConnection() {
    close();
    for (TFDQuery* query : queries_)
        query->connectionDestroyed();
}

void TFDConnection::open() {
    if (phys_)
        return;
    const std::string driverId = params_.value("DriverID").value_or(std::string());
    IPhysDriver* driver = findDriver(driverId);
    if (!driver)
        throw compError(compDriverNotFound,
                        "ドライバ ID [" + driverId + "] は登録されていません。");
    phys_ = driver->connect(params_);
}

void TFDConnection::close() noexcept {
    if (!phys_)
        return;
    // Statements belong to the session: release them before ending it.
    for (TFDQuery* query : queries_)
        query->releaseCommand();
    phys_.reset();
}

void TFDConnection::attach(TFDQuery* query) {
    queries_.push_back(query);
}

void TFDConnection::detach(TFDQuery* query) noexcept {
    queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end());
}

IPhysConnection& TFDConnection::phys() {
    assert(phys_);
    return *phys_;
}

} // namespace fd
