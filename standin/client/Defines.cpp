// Define conversions: SQLite values out into the caller's buffers. Numbers come out
// as Oracle prints them (".5", no exponent).
#include "standin/client/BindDefine.h"

#include "ociapi/OciNumber.h"
#include "standin/client/ClientCharset.h"
#include "standin/client/RoundTrips.h"
#include "standin/storage/LobStore.h"
#include "standin/storage/Session.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace standin::client {

namespace {

std::string numberText(sqlite3_stmt* s, int i) {
    if (sqlite3_column_type(s, i) == SQLITE_INTEGER)
        return std::to_string(sqlite3_column_int64(s, i));
    if (sqlite3_column_type(s, i) != SQLITE_FLOAT)
        return reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(s, i),
                                 std::chars_format::fixed);
    std::string text(buffer, r.ptr);
    if (text.rfind("0.", 0) == 0)
        text.erase(0, 1);
    else if (text.rfind("-0.", 0) == 0)
        text.erase(1, 1);
    return text;
}

// The column value as bytes for character and binary defines.
std::string textOf(sqlite3_stmt* s, int i, const Column& c) {
    if (c.dataType == SQLT_NUM)
        return numberText(s, i);
    if (sqlite3_column_type(s, i) == SQLITE_BLOB) {
        static const char hex[] = "0123456789ABCDEF";
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(s, i));
        std::string out;
        for (int k = 0, n = sqlite3_column_bytes(s, i); k < n; ++k)
            out += {hex[p[k] >> 4], hex[p[k] & 15]};
        return out;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

sqlite3_int64 integerOf(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(s, i);
    case SQLITE_FLOAT: {
        const double d = std::round(sqlite3_column_double(s, i));
        if (!(d >= -9.2e18 && d <= 9.2e18))
            throw common::OraError(common::errc::IntegerOverflow);
        return static_cast<sqlite3_int64>(d);
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        const auto* end = p + sqlite3_column_bytes(s, i);
        sqlite3_int64 v = 0;
        const auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc() || r.ptr != end)
            throw common::OraError(common::errc::InvalidNumber);
        return v;
    }
    }
}

template <class T> void storeInteger(void* out, sqlite3_int64 v) {
    if (v < static_cast<sqlite3_int64>(std::numeric_limits<T>::min()) ||
        (v > 0 && static_cast<unsigned long long>(v) > std::numeric_limits<T>::max()))
        throw common::OraError(common::errc::IntegerOverflow);
    const T t = static_cast<T>(v);
    std::memcpy(out, &t, sizeof t);
}

// Copies `n` bytes of `data` into a define element of `capacity` bytes, with a NUL
// for SQLT_STR. Returns 1406 when cut short.
int copyOut(const Definition& d, ub4 row, char* out, const char* data, std::size_t n) {
    const bool terminated = d.type == SQLT_STR;
    const std::size_t capacity = d.size > 0 ? std::size_t(d.size) - (terminated ? 1 : 0) : 0;
    const std::size_t copied = std::min(n, capacity);
    if (copied)
        std::memcpy(out, data, copied);
    if (terminated && d.size > 0)
        out[copied] = '\0';
    d.length.set(row, copied);
    const bool cut = copied < n;
    if (d.indicator)
        d.indicator[row] =
            cut ? (n > 32767 ? OCI_IND_TRUNCATED_LONG : static_cast<sb2>(n)) : OCI_IND_NOTNULL;
    if (d.returnCode)
        d.returnCode[row] = cut ? common::errc::Truncated : 0;
    return cut ? common::errc::Truncated : 0;
}

// An OCI_DYNAMIC_FETCH define: the value goes out in pieces, each into the buffer the
// callback gives for it (capacity in, bytes written out), until all of it is out; one
// call with no bytes for an empty value or NULL (then the indicator says -1).
int deliverPieces(storage::Session& session, sqlite3_stmt* s, int i, const Column& c,
                  const Definition& d, ub4 row) {
    if (!d.pieces)
        throw common::OraError(common::errc::DefineNotDone);
    const bool null = sqlite3_column_type(s, i) == SQLITE_NULL;
    storage::LobStore lobs(session.db(), session.link());
    std::shared_ptr<const storage::LobFile> file; // a LOB column's value, read as it goes out
    std::string bytes;                            // any other value, whole
    if (!null && c.lob())
        file = lobs.open(sqlite3_column_int64(s, i));
    else if (!null && sqlite3_column_type(s, i) == SQLITE_BLOB && binary(d.type))
        bytes.assign(static_cast<const char*>(sqlite3_column_blob(s, i)),
                     static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
    else if (!null)
        bytes = binary(d.type) ? textOf(s, i, c) : encodeClient(d.charset, textOf(s, i, c));
    const std::uint64_t length = file ? file->length() : bytes.size();
    std::uint64_t offset = 0;
    ub1 piece = OCI_FIRST_PIECE;
    do {
        void* buffer = nullptr;
        ub4* capacity = nullptr;
        void* indicator = nullptr;
        ub2* returnCode = nullptr;
        if (d.pieces(d.piecesContext, d.handle, row, &buffer, &capacity, &piece, &indicator,
                     &returnCode) != OCI_CONTINUE)
            throw common::OraError(common::errc::CallbackError);
        if (!capacity || (*capacity > 0 && !buffer))
            throw common::OraError(common::errc::InvalidLobAmount);
        const std::uint64_t n = std::min<std::uint64_t>(*capacity, length - offset);
        // A value file shorter than its length is a fault, never a short value.
        if (n > 0 && file && lobs.read(*file, offset, buffer, n) != n)
            throw common::OraError(common::errc::ReadError);
        if (n > 0 && !file)
            std::memcpy(buffer, bytes.data() + offset, n);
        *capacity = static_cast<ub4>(n);
        offset += n;
        if (indicator)
            *static_cast<sb2*>(indicator) = null ? OCI_IND_NULL : OCI_IND_NOTNULL;
        if (returnCode)
            *returnCode = null ? common::errc::NullFetched : 0;
        // A callback that gives no room would be asked for ever.
        if (n == 0 && offset < length)
            throw common::OraError(common::errc::InvalidLobAmount);
        piece = OCI_NEXT_PIECE;
    } while (offset < length);
    return 0;
}

} // namespace

int deliver(storage::Session& session, sqlite3_stmt* s, int i, const Column& c, const Definition& d,
            ub4 row) {
    if (d.dynamic)
        return deliverPieces(session, s, i, c, d, row);
    char* out =
        static_cast<char*>(d.value) + std::size_t(row) * std::size_t(std::max<orasb8>(d.size, 0));
    if (sqlite3_column_type(s, i) == SQLITE_NULL) {
        if (d.indicator)
            d.indicator[row] = OCI_IND_NULL;
        if (d.returnCode)
            d.returnCode[row] = common::errc::NullFetched;
        return d.indicator ? 0 : common::errc::NullFetched;
    }
    if (d.indicator)
        d.indicator[row] = OCI_IND_NOTNULL;
    if (d.returnCode)
        d.returnCode[row] = 0;
    if (d.type == SQLT_BLOB || d.type == SQLT_CLOB) {
        if (!c.lob())
            throw common::OraError(common::errc::InconsistentTypes);
        OCILobLocator* pointer;
        std::memcpy(&pointer, out, sizeof pointer);
        LobHandle* locator = lookup<LobHandle>(pointer);
        if (!locator)
            throw common::OraError(common::errc::InvalidLocator);
        locator->id = sqlite3_column_int64(s, i);
        locator->temporary.reset();
        // Opened now, the locator keeps reading this row's bytes whatever happens to the row.
        locator->file = storage::LobFile::open(
            storage::LobStore(session.db(), session.link()).folder(), locator->id);
        locator->prefetched = prefetchWithRow(
            d.lobPrefetch, locator->file ? locator->file->length() : 0, session.link().wire());
        return 0;
    }
    if (c.lob()) { // a LOB column read into a plain buffer: its bytes, cut to the buffer
        if (d.type != SQLT_BIN && d.type != SQLT_LBI)
            throw common::OraError(common::errc::InconsistentTypes);
        storage::LobStore lobs(session.db(), session.link());
        const std::int64_t id = sqlite3_column_int64(s, i);
        const std::uint64_t length = lobs.length(id);
        const std::uint64_t got = lobs.read(id, 0, out, std::uint64_t(std::max<orasb8>(d.size, 0)));
        d.length.set(row, got);
        if (got < length) {
            if (d.indicator)
                d.indicator[row] =
                    length > 32767 ? OCI_IND_TRUNCATED_LONG : static_cast<sb2>(length);
            return common::errc::Truncated;
        }
        return 0;
    }
    switch (d.type) {
    case SQLT_INT:
    case SQLT_UIN: {
        const sqlite3_int64 v = integerOf(s, i);
        switch (d.size) {
        case 1:
            d.type == SQLT_INT ? storeInteger<std::int8_t>(out, v)
                               : storeInteger<std::uint8_t>(out, v);
            break;
        case 2:
            d.type == SQLT_INT ? storeInteger<std::int16_t>(out, v)
                               : storeInteger<std::uint16_t>(out, v);
            break;
        case 4:
            d.type == SQLT_INT ? storeInteger<std::int32_t>(out, v)
                               : storeInteger<std::uint32_t>(out, v);
            break;
        case 8:
            storeInteger<std::int64_t>(out, v);
            break;
        default:
            throw common::OraError(common::errc::UnsupportedType);
        }
        return 0;
    }
    case SQLT_FLT: {
        const double v = sqlite3_column_double(s, i);
        if (d.size == 8)
            std::memcpy(out, &v, 8);
        else if (d.size == 4) {
            const float f = static_cast<float>(v);
            std::memcpy(out, &f, 4);
        } else
            throw common::OraError(common::errc::UnsupportedType);
        return 0;
    }
    case SQLT_VNU: {
        const std::optional<OCINumber> n = oci::numberFromText(textOf(s, i, c));
        if (!n)
            throw common::OraError(common::errc::InvalidNumber);
        if (d.size < orasb8(sizeof *n))
            throw common::OraError(common::errc::UnsupportedType);
        std::memcpy(out, &*n, sizeof *n);
        return 0;
    }
    case SQLT_STR:
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_AVC:
    case SQLT_LNG: {
        const std::string text = encodeClient(d.charset, textOf(s, i, c));
        return copyOut(d, row, out, text.data(), text.size());
    }
    case SQLT_BIN:
    case SQLT_LBI: {
        if (sqlite3_column_type(s, i) == SQLITE_BLOB)
            return copyOut(d, row, out, static_cast<const char*>(sqlite3_column_blob(s, i)),
                           static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
        const std::string text = textOf(s, i, c);
        return copyOut(d, row, out, text.data(), text.size());
    }
    default:
        throw common::OraError(common::errc::InconsistentTypes);
    }
}

} // namespace standin::client
