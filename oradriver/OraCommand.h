// One statement of an Oracle session: prepare, bind by name, execute,
// describe the select list, define it and fetch row by row with every BLOB
// read whole or on demand (oradriver/LobRead.h); a BLOB from a file is bound
// in pieces (oradriver/PieceBind.h). Column positions are 0-based here and
// 1-based at the client.
#pragma once

#include "dataaccess/PhysIntf.h"
#include "oradriver/OciHandles.h"
#include "oradriver/PieceBind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ora {

class OraConnection;

// The bytes of each fetched BLOB that come with its row: a BLOB up to this size
// costs no round trip of its own (docs/oracle-client.md §19).
inline constexpr std::uint64_t lobPrefetchSize = std::uint64_t(4) << 20;

class OraCommand final : public fd::IPhysCommand {
public:
    explicit OraCommand(OraConnection& connection);
    ~OraCommand() override;

    void prepare(const std::string& sql) override;
    void execute(std::span<const fd::PhysBind> binds, bool autoCommit) override;
    bool returnsRows() const override { return isSelect_; }
    const std::vector<fd::PhysColumn>& columns() const override { return columns_; }
    bool fetch(std::vector<fd::PhysValue>& row, bool blobsOnDemand) override;

private:
    // Storage the client writes into or reads from during execute and fetch;
    // kept at fixed addresses for as long as the statement lives.
    struct BindSlot {
        sb2 indicator = OCI_IND_NULL;
        sb4 integer = 0;
        std::unique_ptr<PieceBind> pieces; // a BLOB above maxWholeBind bytes
    };
    struct DefineSlot {
        sb2 indicator = OCI_IND_NULL;
        ub2 length = 0;
        std::unique_ptr<char[]> text; // Number and Text columns
        sb4 textSize = 0;
        LobLocator locator; // Blob columns
        OCILobLocator* locatorAddress = nullptr;
    };

    void bind(const fd::PhysBind& value, BindSlot& slot);
    void describeAndDefine();
    // Asks for each row's BLOB to come with its length and first lobPrefetchSize bytes.
    void prefetchLob(OCIDefine* define);
    sword call(sword status, const char* action);

    OraConnection& connection_;
    std::vector<fd::PhysColumn> columns_;
    std::vector<std::unique_ptr<DefineSlot>> defines_;
    std::unique_ptr<BindSlot[]> binds_;
    // Stands for the current row: replaced when the statement moves on, so a
    // BLOB left for later knows whether its row's locator is still there.
    std::shared_ptr<const int> row_;
    // Declared last: released first, before the locators its defines use.
    StmtHandle stmt_;
    bool isSelect_ = false;
};

} // namespace ora
