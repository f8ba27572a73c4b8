// Binding a BLOB in pieces. A piece from a file is read into one buffer the
// size of the whole file up to rtl::StreamPiece, so that a file that fits goes
// as one piece; its last piece is known by the bytes sent reaching the file's size
// and a read at that offset finding the end.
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
    : source_(&source), name_(std::move(name)) {}

PieceBind::PieceBind(std::span<const std::byte> bytes, std::string name)
    : bytes_(bytes), name_(std::move(name)) {}

void PieceBind::bind(OraConnection& connection, OCIStmt* stmt, const std::string& placeholder) {
    const std::uint64_t size = source_ ? source_->sizeHint() : bytes_.size();
    if (size > maxLongRaw)
        throwTooLarge(name_, size, "OCIBindByName");
    if (source_)
        piece_ = rtl::Bytes::allocate(std::size_t(
            std::clamp<std::uint64_t>((size + 4095) / 4096 * 4096, 4096, rtl::StreamPiece)));
    const OciApi& api = connection.api();
    OCIBind* handle = nullptr;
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

PieceBind::Piece PieceBind::nextFromMemory() const {
    const std::size_t n =
        std::size_t(std::min<std::uint64_t>(rtl::StreamPiece, bytes_.size() - sent_));
    return {bytes_.data() + sent_, n, sent_ + n == bytes_.size()};
}

PieceBind::Piece PieceBind::nextFromSource() {
    const std::uint64_t expected = source_->sizeHint();
    // A source whose size says nothing (0) is read until it ends.
    const std::uint64_t remaining = expected > sent_ ? expected - sent_ : 0;
    const std::size_t asked = std::size_t(
        remaining > 0 ? std::min<std::uint64_t>(piece_.size(), remaining) : piece_.size());
    const std::size_t n = source_->readAt(sent_, {piece_.data(), asked});
    bool last = false;
    if (n < asked)
        last = true; // the source ended here
    else if (sent_ + n >= expected) {
        // Every byte the size promised: a read past them tells whether it ends there.
        std::byte probe{};
        last = source_->readAt(sent_ + n, {&probe, 1}) == 0;
    }
    // Nothing after a piece that was not the last: the source shrank while it was
    // read. Ending the value with an empty piece is not done, so the store fails.
    if (last && n == 0 && started_)
        throw driverError(errIncompleteValue,
                          "パラメータ [" + name_ + "] の値は読んでいる間に短くなりました (" +
                              std::to_string(expected) + " バイト中 " + std::to_string(sent_) +
                              " バイトで終わりました)。",
                          "OCIBindDynamic");
    return {piece_.data(), n, last};
}

// Called by the client during execute. Nothing may be thrown through it: a
// failure is kept for rethrowFailure() and the client told to stop (it then
// fails the execution with ORA-24343, storing nothing).
sb4 PieceBind::nextPiece(void* context, OCIBind*, ub4, ub4, void** buffer, ub4* length, ub1* piece,
                         void** indicator) noexcept {
    PieceBind& self = *static_cast<PieceBind*>(context);
    try {
        const bool first = !self.started_;
        const Piece next = self.source_ ? self.nextFromSource() : self.nextFromMemory();
        if (self.sent_ + next.size > maxLongRaw)
            throwTooLarge(self.name_, self.sent_ + next.size, "OCIBindDynamic");
        self.sent_ += next.size;
        self.started_ = true;
        // A file that turned out empty is NULL, as an empty one read whole is.
        self.indicator_ = first && next.last && next.size == 0 ? OCI_IND_NULL : OCI_IND_NOTNULL;
        *buffer = const_cast<std::byte*>(next.data);
        *length = static_cast<ub4>(next.size);
        *piece = first ? (next.last ? OCI_ONE_PIECE : OCI_FIRST_PIECE)
                       : (next.last ? OCI_LAST_PIECE : OCI_NEXT_PIECE);
        *indicator = &self.indicator_;
        return OCI_CONTINUE;
    } catch (...) {
        self.failure_ = std::current_exception();
        return OCI_ERROR;
    }
}

} // namespace ora
