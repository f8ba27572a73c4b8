// Statements through the client library. A BLOB parameter is bound as LONG
// RAW, in one piece straight from the caller's buffer, or from a file in
// pieces the client asks for while it executes; a fetched BLOB is read into a
// buffer allocated once at its length, in as many calls as the client needs,
// or left to be read on demand while its row is current. Text crosses in the
// connection's character set.
#include "oradriver/OraCommand.h"

#include "dataaccess/FDErrors.h"
#include "oradriver/OraConnection.h"
#include "oradriver/OraErrors.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ora {

namespace {
// Decimal text of any NUMBER value fits (40 digits, sign, point, exponent).
constexpr sb4 numberTextSize = 64;
// Text of dates and other values the client converts by its NLS settings.
constexpr sb4 otherTextSize = 256;
// LONG RAW's limit, and so the largest value a bind can carry.
constexpr std::uint64_t maxLongRaw = std::uint64_t(std::numeric_limits<sb4>::max());
// Pieces of a value sent from a file: large enough for the client to write
// them past the page cache, small enough that a large file costs no more
// memory than this.
constexpr std::uint64_t maxPiece = std::uint64_t(16) << 20;

[[noreturn]] void throwTooLarge(const std::string& name, std::uint64_t size, const char* call) {
    throw driverError(errValueTooLarge,
                      "パラメータ [" + name + "] の値 (" + std::to_string(size) +
                          " バイト) は LONG RAW の上限 2147483647 バイトを超えています。",
                      call);
}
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
        const rtl::Bytes* bytes = value.blob;
        if (value.source && !value.isNull) {
            if (value.source->sizeHint() > maxLongRaw)
                throwTooLarge(value.name, value.source->sizeHint(), "OCIBindByName");
            slot.source = value.source;
            slot.name = value.name;
            bindPieces(placeholder, slot);
            return;
        }
        if (value.isNull || !bytes || bytes->empty()) {
            slot.indicator = OCI_IND_NULL;
        } else {
            if (bytes->size() > maxLongRaw)
                throwTooLarge(value.name, bytes->size(), "OCIBindByName");
            // The client reads the bytes from here during execute: no copy.
            data = const_cast<std::byte*>(bytes->data());
            size = static_cast<sb4>(bytes->size());
        }
    }
    OCIBind* handle = nullptr;
    // alenp stays null: its ub2 would cap the length at 65535 bytes.
    call(connection_.api().OCIBindByName(stmt_.get(), &handle, connection_.err(),
                                         reinterpret_cast<const OraText*>(placeholder.data()),
                                         static_cast<sb4>(placeholder.size()), data, size, type,
                                         &slot.indicator, nullptr, nullptr, 0, nullptr,
                                         OCI_DEFAULT),
         "OCIBindByName (binding a parameter)");
}

void OraCommand::bindPieces(const std::string& placeholder, BindSlot& slot) {
    const OciApi& api = connection_.api();
    OCIBind* handle = nullptr;
    // Room for the whole file and one byte more, so that one that fits goes as one
    // piece: a short read is how its end shows.
    const std::uint64_t room = std::min(maxPiece, (slot.source->sizeHint() + 4096) / 4096 * 4096);
    slot.piece = rtl::Bytes::allocate(std::size_t(room));
    // No value in place: value_sz is the most the pieces may add up to.
    call(api.OCIBindByName(stmt_.get(), &handle, connection_.err(),
                           reinterpret_cast<const OraText*>(placeholder.data()),
                           static_cast<sb4>(placeholder.size()), nullptr,
                           std::numeric_limits<sb4>::max(), SQLT_LBI, &slot.indicator, nullptr,
                           nullptr, 0, nullptr, OCI_DATA_AT_EXEC),
         "OCIBindByName (binding a parameter)");
    call(api.OCIBindDynamic(handle, connection_.err(), &slot, &OraCommand::nextPiece, nullptr,
                            nullptr),
         "OCIBindDynamic (binding a parameter)");
}

// Called by the client during execute. Nothing may be thrown through it: a
// failure is kept for execute() and the client told to stop (it then fails
// the execution with ORA-24343, storing nothing).
sb4 OraCommand::nextPiece(void* context, OCIBind*, ub4, ub4, void** buffer, ub4* length, ub1* piece,
                          void** indicator) noexcept {
    BindSlot& slot = *static_cast<BindSlot*>(context);
    try {
        const bool first = !slot.started;
        const std::size_t n =
            slot.source->readAt(slot.sent, {slot.piece.data(), slot.piece.size()});
        if (slot.sent + n > maxLongRaw)
            throwTooLarge(slot.name, slot.sent + n, "OCIBindDynamic");
        const bool last = n < slot.piece.size();
        slot.sent += n;
        slot.started = true;
        // A file that turned out empty is NULL, as an empty one read whole is.
        slot.indicator = first && last && n == 0 ? OCI_IND_NULL : OCI_IND_NOTNULL;
        *buffer = slot.piece.data();
        *length = static_cast<ub4>(n);
        *piece = first ? (last ? OCI_ONE_PIECE : OCI_FIRST_PIECE)
                       : (last ? OCI_LAST_PIECE : OCI_NEXT_PIECE);
        *indicator = &slot.indicator;
        return OCI_CONTINUE;
    } catch (...) {
        slot.failure = std::current_exception();
        return OCI_ERROR;
    }
}

void OraCommand::execute(std::span<const fd::PhysBind> binds, bool autoCommit) {
    row_.reset();
    binds_ = std::make_unique<BindSlot[]>(binds.size());
    for (std::size_t i = 0; i < binds.size(); ++i)
        bind(binds[i], binds_[i]);
    // A query is executed without rows and fetched afterwards; anything
    // else runs exactly once.
    const ub4 iterations = isSelect_ ? 0 : 1;
    const sword status = connection_.api().OCIStmtExecute(
        connection_.svc(), stmt_.get(), connection_.err(), iterations, 0, nullptr, nullptr,
        autoCommit ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT);
    // A value that could not be read fails the execution for its own reason.
    for (std::size_t i = 0; i < binds.size(); ++i)
        if (binds_[i].failure)
            std::rethrow_exception(binds_[i].failure);
    call(status, "OCIStmtExecute (executing the statement)");
    if (isSelect_)
        describeAndDefine();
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
            void* locator = nullptr;
            const sword allocated =
                api.OCIDescriptorAlloc(connection_.env(), &locator, OCI_DTYPE_LOB, 0, nullptr);
            if ((allocated != OCI_SUCCESS && allocated != OCI_SUCCESS_WITH_INFO) || !locator)
                throw driverError(errClientCallFailed,
                                  "OCIDescriptorAlloc (LOB ロケータ) が失敗しました。",
                                  "OCIDescriptorAlloc");
            slot->locator = LobLocator(static_cast<OCILobLocator*>(locator), {&api});
            slot->locatorAddress = slot->locator.get();
            call(api.OCIDefineByPos(stmt_.get(), &define, err, position, &slot->locatorAddress,
                                    sizeof(OCILobLocator*), SQLT_BLOB, &slot->indicator, nullptr,
                                    nullptr, OCI_DEFAULT),
                 "OCIDefineByPos (BLOB column)");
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

oraub8 OraCommand::blobLength(OCILobLocator* locator) {
    oraub8 length = 0;
    call(connection_.api().OCILobGetLength2(connection_.svc(), connection_.err(), locator, &length),
         "OCILobGetLength2 (length of a BLOB)");
    return length;
}

rtl::Bytes OraCommand::readBlob(OCILobLocator* locator, oraub8 length) {
    if (length == 0)
        return {};
    rtl::Bytes bytes = rtl::Bytes::allocate(std::size_t(length));
    readBlobRange(locator, length, 0, {bytes.data(), bytes.size()});
    return bytes;
}

void OraCommand::readBlobRange(OCILobLocator* locator, oraub8 length, oraub8 offset,
                               std::span<std::byte> into) {
    const OciApi& api = connection_.api();
    const oraub8 end = offset + into.size();
    // The client may answer in one piece, in pieces (OCI_NEED_DATA, continued
    // with OCI_NEXT_PIECE) or short; each answer lands where the last ended.
    oraub8 received = offset;
    bool polling = false;
    while (received < end) {
        const oraub8 left = end - received;
        oraub8 byteAmount = left;
        oraub8 charAmount = 0;
        const sword status = api.OCILobRead2(
            connection_.svc(), connection_.err(), locator, &byteAmount, &charAmount, received + 1,
            into.data() + (received - offset), left, polling ? OCI_NEXT_PIECE : OCI_ONE_PIECE,
            nullptr, nullptr, 0, SQLCS_IMPLICIT);
        polling = status == OCI_NEED_DATA;
        if (status == OCI_NO_DATA) // the value ends before its length
            byteAmount = 0;
        else if (!polling)
            call(status, "OCILobRead2 (reading a BLOB)");
        if (byteAmount == 0 || byteAmount > left)
            throw driverError(errIncompleteValue,
                              "BLOB を最後まで読めません (" + std::to_string(length) +
                                  " バイト中 " + std::to_string(received) +
                                  " バイトを読んだところで、クライアントが " +
                                  std::to_string(byteAmount) + " バイトを返しました)。",
                              "OCILobRead2");
        received += byteAmount;
    }
    if (polling)
        throw driverError(errIncompleteValue,
                          "BLOB の長さ " + std::to_string(length) +
                              " バイトを読んだ後もクライアントは続きがあると答えました。",
                          "OCILobRead2");
}

// A BLOB of a fetched row, read through its define's locator while that row is current.
class OraCommand::BlobReader final : public fd::IBlobReader {
public:
    BlobReader(OraCommand& command, std::size_t column, oraub8 length)
        : command_(command), column_(column), length_(length), row_(command.row_) {}
    void readAt(std::uint64_t offset, std::span<std::byte> into) const override {
        if (row_.expired())
            throw driverError(errRowGone, "BLOB の行はもう現在の行ではないため、読めません。",
                              "OCILobRead2");
        if (offset > length_ || into.size() > length_ - offset)
            throw driverError(errIncompleteValue,
                              "BLOB の長さ " + std::to_string(length_) + " バイトを超えて (" +
                                  std::to_string(offset) + " バイト目から " +
                                  std::to_string(into.size()) + " バイト) は読めません。",
                              "OCILobRead2");
        if (!into.empty())
            command_.readBlobRange(command_.defines_[column_]->locatorAddress, length_, offset,
                                   into);
    }

private:
    OraCommand& command_;
    std::size_t column_;
    oraub8 length_;
    std::weak_ptr<const int> row_;
};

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
        value.blob.reset();
        if (columns_[i].kind == fd::FieldKind::Blob) {
            const oraub8 length = blobLength(slot.locatorAddress);
            if (blobsOnDemand) {
                value.blobLength = length;
                value.blob = std::make_shared<BlobReader>(*this, i, length);
            } else {
                value.bytes = readBlob(slot.locatorAddress, length);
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
