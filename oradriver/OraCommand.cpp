// Statements through the client library, each action in the fewest round
// trips (docs/oracle-client.md §19). A BLOB parameter is bound as LONG RAW: up
// to maxWholeBind bytes in one piece straight from the caller's buffer, more in
// pieces; a query's rows come with its execute, each BLOB with its length and
// first bytes, and a BLOB is read into a buffer allocated once at its length,
// or left to be read on demand while its row is current. Text crosses in the
// connection's character set.
#include "oradriver/OraCommand.h"

#include "dataaccess/FDErrors.h"
#include "oradriver/LobRead.h"
#include "oradriver/OraConnection.h"
#include "oradriver/OraErrors.h"

#include <algorithm>
#include <cstring>

namespace ora {

namespace {
// Decimal text of any NUMBER value fits (40 digits, sign, point, exponent).
constexpr sb4 numberTextSize = 64;
// Text of dates and other values the client converts by its NLS settings.
constexpr sb4 otherTextSize = 256;
// One row is all a key lookup finds; the second tells the client the end came too.
constexpr ub4 prefetchRows = 2;
} // namespace

OraCommand::OraCommand(OraConnection& connection) : connection_(connection) {}

OraCommand::~OraCommand() = default;

sword OraCommand::call(sword status, const char* action) {
    return connection_.call(status, action);
}

void OraCommand::prepare(const std::string& sql) {
    const OciApi& api = connection_.api();
    row_.reset();
    stmt_.reset();
    columns_.clear();
    defines_.clear();
    const std::string text = connection_.toClient(sql, "SQL 文");
    OCIStmt* raw = nullptr;
    call(api.OCIStmtPrepare2(connection_.svc(), &raw, connection_.err(),
                             reinterpret_cast<const OraText*>(text.data()),
                             static_cast<ub4>(text.size()), nullptr, 0, OCI_NTV_SYNTAX,
                             OCI_DEFAULT),
         "OCIStmtPrepare2 (preparing the statement)");
    stmt_ = StmtHandle(raw, StmtRelease{&api, connection_.err()});
    ub2 type = 0;
    call(api.OCIAttrGet(stmt_.get(), OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE,
                        connection_.err()),
         "OCIAttrGet (statement type)");
    isSelect_ = type == OCI_STMT_SELECT;
}

void OraCommand::bind(const fd::PhysBind& value, BindSlot& slot) {
    const std::string placeholder = connection_.toClient(":" + value.name, "パラメータ名");
    void* data = nullptr;
    sb4 size = 0;
    ub2 type = SQLT_INT;
    slot.indicator = value.isNull ? OCI_IND_NULL : OCI_IND_NOTNULL;
    if (value.kind == fd::BindKind::Integer) {
        slot.integer = value.integer;
        data = &slot.integer;
        size = sizeof slot.integer;
    } else {
        type = SQLT_LBI;
        const rtl::Bytes* bytes = value.bytes;
        if (value.source && !value.isNull) {
            slot.pieces = std::make_unique<PieceBind>(*value.source, value.name);
            slot.pieces->bind(connection_, stmt_.get(), placeholder);
            return;
        }
        if (value.isNull || !bytes || bytes->empty()) {
            slot.indicator = OCI_IND_NULL;
        } else if (bytes->size() > maxWholeBind) {
            slot.pieces = std::make_unique<PieceBind>(
                std::span<const std::byte>(bytes->data(), bytes->size()), value.name);
            slot.pieces->bind(connection_, stmt_.get(), placeholder);
            return;
        } else {
            // The client reads the bytes from here during execute: no copy.
            data = const_cast<std::byte*>(bytes->data());
            size = static_cast<sb4>(bytes->size());
        }
    }
    OCIBind* handle = nullptr;
    // alenp stays null: its ub2 would cap the length at 65535 bytes
    // (docs/oracle-client.md §11).
    call(connection_.api().OCIBindByName(stmt_.get(), &handle, connection_.err(),
                                         reinterpret_cast<const OraText*>(placeholder.data()),
                                         static_cast<sb4>(placeholder.size()), data, size, type,
                                         &slot.indicator, nullptr, nullptr, 0, nullptr,
                                         OCI_DEFAULT),
         "OCIBindByName (binding a parameter)");
}

void OraCommand::execute(std::span<const fd::PhysBind> binds, bool autoCommit) {
    row_.reset();
    binds_ = std::make_unique<BindSlot[]>(binds.size());
    for (std::size_t i = 0; i < binds.size(); ++i)
        bind(binds[i], binds_[i]);
    // A query is executed without rows and fetched afterwards; anything
    // else runs exactly once (docs/oracle-client.md §11).
    const ub4 iterations = isSelect_ ? 0 : 1;
    // The rows, and the end after them, come back with the execute: a key lookup
    // needs no fetch round trip (docs/oracle-client.md §19).
    if (isSelect_) {
        ub4 rows = prefetchRows;
        call(connection_.api().OCIAttrSet(stmt_.get(), OCI_HTYPE_STMT, &rows, sizeof rows,
                                          OCI_ATTR_PREFETCH_ROWS, connection_.err()),
             "OCIAttrSet (rows to prefetch)");
    }
    const sword status = connection_.api().OCIStmtExecute(
        connection_.svc(), stmt_.get(), connection_.err(), iterations, 0, nullptr, nullptr,
        autoCommit ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT);
    // A value that could not be read fails the execution for its own reason.
    for (std::size_t i = 0; i < binds.size(); ++i)
        if (binds_[i].pieces)
            binds_[i].pieces->rethrowFailure();
    call(status, "OCIStmtExecute (executing the statement)");
    if (isSelect_)
        describeAndDefine();
}

void OraCommand::prefetchLob(OCIDefine* define) {
    const OciApi& api = connection_.api();
    boolean length = 1;
    call(api.OCIAttrSet(define, OCI_HTYPE_DEFINE, &length, 0, OCI_ATTR_LOBPREFETCH_LENGTH,
                        connection_.err()),
         "OCIAttrSet (prefetching a BLOB's length)");
    ub4 size = ub4(lobPrefetchSize);
    call(api.OCIAttrSet(define, OCI_HTYPE_DEFINE, &size, sizeof size, OCI_ATTR_LOBPREFETCH_SIZE,
                        connection_.err()),
         "OCIAttrSet (prefetching a BLOB's bytes)");
}

void OraCommand::describeAndDefine() {
    const OciApi& api = connection_.api();
    OCIError* err = connection_.err();
    ub4 count = 0;
    call(api.OCIAttrGet(stmt_.get(), OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, err),
         "OCIAttrGet (number of columns)");
    for (ub4 position = 1; position <= count; ++position) {
        void* raw = nullptr;
        call(api.OCIParamGet(stmt_.get(), OCI_HTYPE_STMT, err, &raw, position),
             "OCIParamGet (describing a column)");
        const ParamDescriptor param(static_cast<OCIParam*>(raw), {&api});
        ub2 dataType = 0;
        ub2 dataSize = 0;
        OraText* name = nullptr;
        ub4 nameLength = 0;
        call(api.OCIAttrGet(param.get(), OCI_DTYPE_PARAM, &dataType, nullptr, OCI_ATTR_DATA_TYPE,
                            err),
             "OCIAttrGet (column type)");
        call(api.OCIAttrGet(param.get(), OCI_DTYPE_PARAM, &dataSize, nullptr, OCI_ATTR_DATA_SIZE,
                            err),
             "OCIAttrGet (column size)");
        call(api.OCIAttrGet(param.get(), OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, err),
             "OCIAttrGet (column name)");
        fd::PhysColumn column{
            connection_.fromClient(
                std::string_view(reinterpret_cast<const char*>(name), name ? nameLength : 0),
                "列名"),
            fd::FieldKind::Text};

        auto slot = std::make_unique<DefineSlot>();
        OCIDefine* define = nullptr;
        switch (dataType) {
        case SQLT_BLOB: {
            column.kind = fd::FieldKind::Blob;
            slot->locator = allocDescriptor<OCILobLocator, OCI_DTYPE_LOB>(
                api, connection_.env(), "OCIDescriptorAlloc (BLOB locator)");
            slot->locatorAddress = slot->locator.get();
            call(api.OCIDefineByPos(stmt_.get(), &define, err, position, &slot->locatorAddress,
                                    sizeof(OCILobLocator*), SQLT_BLOB, &slot->indicator, nullptr,
                                    nullptr, OCI_DEFAULT),
                 "OCIDefineByPos (BLOB column)");
            prefetchLob(define);
            break;
        }
        case SQLT_LNG:
        case SQLT_LBI:
        case SQLT_CLOB:
        case SQLT_BFILE:
        case SQLT_NTY:
        case SQLT_RSET:
            throw driverError(errUnsupportedColumn,
                              "列 [" + column.name + "] のデータ型 (" + std::to_string(dataType) +
                                  ") はサポートされていません。",
                              "describe");
        default:
            if (dataType == SQLT_NUM || dataType == SQLT_IBFLOAT || dataType == SQLT_IBDOUBLE) {
                column.kind = fd::FieldKind::Number;
                slot->textSize = numberTextSize;
            } else if (dataType == SQLT_CHR || dataType == SQLT_AFC) {
                // Room for the widest client encoding of each server byte.
                slot->textSize = sb4(dataSize) * 4 + 1;
            } else {
                slot->textSize = std::max<sb4>(sb4(dataSize) * 4 + 1, otherTextSize);
            }
            slot->text = std::make_unique<char[]>(std::size_t(slot->textSize));
            call(api.OCIDefineByPos(stmt_.get(), &define, err, position, slot->text.get(),
                                    slot->textSize, SQLT_STR, &slot->indicator, &slot->length,
                                    nullptr, OCI_DEFAULT),
                 "OCIDefineByPos (column as text)");
            break;
        }
        columns_.push_back(std::move(column));
        defines_.push_back(std::move(slot));
    }
}

bool OraCommand::fetch(std::vector<fd::PhysValue>& row, bool blobsOnDemand) {
    const sword status = connection_.api().OCIStmtFetch2(stmt_.get(), connection_.err(), 1,
                                                         OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    if (status == OCI_NO_DATA)
        return false;
    // The defines now hold another row (or, on failure, none to trust).
    row_ = std::make_shared<const int>(0);
    call(status, "OCIStmtFetch2 (fetching a row)");
    row.resize(defines_.size());
    for (std::size_t i = 0; i < defines_.size(); ++i) {
        const DefineSlot& slot = *defines_[i];
        fd::PhysValue& value = row[i];
        value.isNull = slot.indicator == OCI_IND_NULL;
        value.text.clear();
        value.bytes = rtl::Bytes();
        if (value.isNull)
            continue;
        // A positive indicator (or -2) means the client cut the value to the buffer.
        if (slot.indicator != OCI_IND_NOTNULL)
            throw driverError(errIncompleteValue,
                              "列 [" + columns_[i].name + "] の値はバッファに収まりません (標識 " +
                                  std::to_string(slot.indicator) + ")。",
                              "OCIStmtFetch2");
        value.blobLength = 0;
        value.blobReader.reset();
        if (columns_[i].kind == fd::FieldKind::Blob) {
            const oraub8 length = blobLength(connection_, slot.locatorAddress);
            if (blobsOnDemand) {
                value.blobLength = length;
                value.blobReader =
                    std::make_shared<BlobReader>(connection_, &slot.locatorAddress, length, row_);
            } else {
                value.bytes = readBlob(connection_, slot.locatorAddress, length);
            }
        } else
            value.text = connection_.fromClient(
                std::string_view(slot.text.get(),
                                 ::strnlen(slot.text.get(), std::size_t(slot.textSize))),
                "列の値");
    }
    return true;
}

} // namespace ora
