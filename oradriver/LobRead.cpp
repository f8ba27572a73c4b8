// BLOB reads in as many calls as the client needs: it may answer in one
// piece, in pieces or short, and each answer lands where the last ended; an
// answer that is never the whole value is an error, never a shorter value.
#include "oradriver/LobRead.h"

#include "oradriver/OraConnection.h"
#include "oradriver/OraErrors.h"

#include <string>

namespace ora {

oraub8 blobLength(OraConnection& connection, OCILobLocator* locator) {
    oraub8 length = 0;
    connection.call(
        connection.api().OCILobGetLength2(connection.svc(), connection.err(), locator, &length),
        "OCILobGetLength2 (length of a BLOB)");
    return length;
}

rtl::Bytes readBlob(OraConnection& connection, OCILobLocator* locator, oraub8 length) {
    if (length == 0)
        return {};
    rtl::Bytes bytes = rtl::Bytes::allocate(std::size_t(length));
    readBlobRange(connection, locator, length, 0, {bytes.data(), bytes.size()});
    return bytes;
}

void readBlobRange(OraConnection& connection, OCILobLocator* locator, oraub8 length, oraub8 offset,
                   std::span<std::byte> into) {
    const OciApi& api = connection.api();
    const oraub8 end = offset + into.size();
    // OCI_NEED_DATA is continued with OCI_NEXT_PIECE (docs/oracle-client.md §11).
    oraub8 received = offset;
    bool polling = false;
    while (received < end) {
        const oraub8 left = end - received;
        oraub8 byteAmount = left;
        oraub8 charAmount = 0;
        const sword status = api.OCILobRead2(
            connection.svc(), connection.err(), locator, &byteAmount, &charAmount, received + 1,
            into.data() + (received - offset), left, polling ? OCI_NEXT_PIECE : OCI_ONE_PIECE,
            nullptr, nullptr, 0, SQLCS_IMPLICIT);
        polling = status == OCI_NEED_DATA;
        if (status == OCI_NO_DATA) // the value ends before its length
            byteAmount = 0;
        else if (!polling)
            connection.call(status, "OCILobRead2 (reading a BLOB)");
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

void BlobReader::readExactly(std::uint64_t offset, std::span<std::byte> into) const {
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
        readBlobRange(connection_, *locator_, length_, offset, into);
}

} // namespace ora
