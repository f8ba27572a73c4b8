// Binding a BLOB in pieces: each piece is read from the source when the
// client asks for it, into one buffer the size of the whole file up to
// rtl::StreamPiece, so that a file that fits goes as one piece.
#include "oradriver/PieceBind.h"

#include "oradriver/OraConnection.h"
#include "oradriver/OraErrors.h"
#include "rtl/LargeValues.h"

#include <algorithm>

namespace ora {

void throwTooLarge(const std::string& name, std::uint64_t size, const char* call) {
    throw driverError(errValueTooLarge,
                      "パラメータ [" + name + "] の値 (" + std::to_string(size) +
                          " バイト) は LONG RAW の上限 2147483647 バイトを超えています。",
                      call);
}

PieceBind::PieceBind(const fd::IBlobSource& source, std::string name)
    : source_(source), name_(std::move(name)) {}

void PieceBind::bind(OraConnection& connection, OCIStmt* stmt, const std::string& placeholder) {
    if (source_.sizeHint() > maxLongRaw)
        throwTooLarge(name_, source_.sizeHint(), "OCIBindByName");
    const OciApi& api = connection.api();
    OCIBind* handle = nullptr;
    // Room for the whole file and one byte more, so that one that fits goes as one
    // piece: a short read is how its end shows.
    const std::uint64_t room =
        std::min(rtl::StreamPiece, (source_.sizeHint() + 4096) / 4096 * 4096);
    piece_ = rtl::Bytes::allocate(std::size_t(room));
    // No value in place: value_sz is the most the pieces may add up to.
    connection.call(api.OCIBindByName(stmt, &handle, connection.err(),
                                      reinterpret_cast<const OraText*>(placeholder.data()),
                                      static_cast<sb4>(placeholder.size()), nullptr,
                                      std::numeric_limits<sb4>::max(), SQLT_LBI, &indicator_,
                                      nullptr, nullptr, 0, nullptr, OCI_DATA_AT_EXEC),
                    "OCIBindByName (binding a parameter)");
    connection.call(
        api.OCIBindDynamic(handle, connection.err(), this, &PieceBind::nextPiece, nullptr, nullptr),
        "OCIBindDynamic (binding a parameter)");
}

void PieceBind::rethrowFailure() const {
    if (failure_)
        std::rethrow_exception(failure_);
}

// Called by the client during execute. Nothing may be thrown through it: a
// failure is kept for rethrowFailure() and the client told to stop (it then
// fails the execution with ORA-24343, storing nothing).
sb4 PieceBind::nextPiece(void* context, OCIBind*, ub4, ub4, void** buffer, ub4* length, ub1* piece,
                         void** indicator) noexcept {
    PieceBind& self = *static_cast<PieceBind*>(context);
    try {
        const bool first = !self.started_;
        const std::size_t n =
            self.source_.readAt(self.sent_, {self.piece_.data(), self.piece_.size()});
        if (self.sent_ + n > maxLongRaw)
            throwTooLarge(self.name_, self.sent_ + n, "OCIBindDynamic");
        const bool last = n < self.piece_.size();
        self.sent_ += n;
        self.started_ = true;
        // A file that turned out empty is NULL, as an empty one read whole is.
        self.indicator_ = first && last && n == 0 ? OCI_IND_NULL : OCI_IND_NOTNULL;
        *buffer = self.piece_.data();
        *length = static_cast<ub4>(n);
        *piece = first ? (last ? OCI_ONE_PIECE : OCI_FIRST_PIECE)
                       : (last ? OCI_LAST_PIECE : OCI_NEXT_PIECE);
        *indicator = &self.indicator_;
        return OCI_CONTINUE;
    } catch (...) {
        self.failure_ = std::current_exception();
        return OCI_ERROR;
    }
}

} // namespace ora
