// The exported calls for temporary LOBs: a client builds a BLOB value in one
// (create, write, trim), binds its locator into an INSERT, then frees it.
// The bytes stay with the locator, in memory, until it is freed.
#include "standin/client/ExportGuard.h"
#include "standin/storage/LobStore.h"

#include <cstring>

using namespace standin;
using namespace standin::client;

namespace {

// What a database of 8 KiB blocks, the default, answers for a LOB's usable chunk.
constexpr ub4 chunkSize = 8132;

// Runs `f` on the locator at `locp` once the service context has a live session.
template <class F> sword onLocator(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, F&& f) {
    SvcCtxHandle* svc = lookup<SvcCtxHandle>(svchp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    LobHandle* lob = lookup<LobHandle>(locp);
    if (!svc || !err || !lob)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        sessionOf(svc);
        return f(*lob);
    });
}

// Runs `f` on the temporary LOB at `locp`. A locator that holds no value yet is
// OCI_INVALID_HANDLE, as the real client answers (clients create a temporary LOB on that
// answer); one that holds a stored value gets the error `stored`.
template <class F>
sword onTemporary(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, int stored, F&& f) {
    const LobHandle* lob = lookup<LobHandle>(locp);
    if (lob && !lob->temporary && lob->id == 0)
        return OCI_INVALID_HANDLE;
    return onLocator(svchp, errhp, locp, [&](LobHandle& l) {
        if (!l.temporary)
            throw common::OraError(stored);
        return f(*l.temporary);
    });
}

} // namespace

// A new, empty temporary BLOB in `locp` for the session's duration; whatever the locator
// held before is let go. Only BLOBs, in the default character set form.
STANDIN_EXPORT sword OCILobCreateTemporary(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                           ub2, ub1, ub1 lobtype, boolean, ub2 duration) {
    return onLocator(svchp, errhp, locp, [&](LobHandle& lob) {
        // The stand-in stores BLOBs only, and every temporary LOB lives for the session.
        if (lobtype != OCI_TEMP_BLOB || duration != OCI_DURATION_SESSION)
            throw common::OraError(common::errc::Unimplemented);
        lob.id = 0;
        lob.file.reset();
        lob.temporary.emplace();
        return OCI_SUCCESS;
    });
}

// Frees the temporary LOB's bytes; the locator then holds nothing. ORA-22275 for a
// locator of a stored value.
STANDIN_EXPORT sword OCILobFreeTemporary(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp) {
    LobHandle* lob = lookup<LobHandle>(locp);
    return onTemporary(svchp, errhp, locp, common::errc::InvalidLocator, [&](std::string&) {
        lob->temporary.reset();
        return OCI_SUCCESS;
    });
}

// Whether `locp` holds a temporary LOB (local: no session needed).
STANDIN_EXPORT sword OCILobIsTemporary(OCIEnv* envhp, OCIError* errhp, OCILobLocator* locp,
                                       boolean* is_temporary) {
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    LobHandle* lob = lookup<LobHandle>(locp);
    if (!lookup<EnvHandle>(envhp) || !err || !lob || !is_temporary)
        return OCI_INVALID_HANDLE;
    *is_temporary = lob->temporary.has_value();
    return OCI_SUCCESS;
}

// Writes *byte_amtp bytes from `bufp` at 1-based `offset` in one piece; a gap past the
// end fills with zero bytes. Pieces, callbacks and writing a stored value are not offered
// (ORA-03001). ORA-24801 for a bad amount or offset, or beyond the stand-in's largest value.
STANDIN_EXPORT sword OCILobWrite2(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                  oraub8* byte_amtp, oraub8*, oraub8 offset, void* bufp,
                                  oraub8 buflen, ub1 piece, void*, OCICallbackLobWrite2 cbfp, ub2,
                                  ub1) {
    return onTemporary(svchp, errhp, locp, common::errc::Unimplemented, [&](std::string& bytes) {
        if (piece != OCI_ONE_PIECE || cbfp)
            throw common::OraError(common::errc::Unimplemented);
        if (!byte_amtp || offset < 1 || *byte_amtp > buflen || (!bufp && *byte_amtp > 0) ||
            offset - 1 + *byte_amtp > storage::LobStore::MaxLength)
            throw common::OraError(common::errc::InvalidLobAmount);
        const std::size_t at = std::size_t(offset - 1), n = std::size_t(*byte_amtp);
        if (bytes.size() < at + n)
            bytes.resize(at + n, '\0');
        if (n > 0)
            std::memcpy(bytes.data() + at, bufp, n);
        return OCI_SUCCESS;
    });
}

// Cuts the temporary LOB to `newlen` bytes; ORA-22926 when that is longer than it is,
// ORA-03001 for a stored value.
STANDIN_EXPORT sword OCILobTrim2(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                 oraub8 newlen) {
    return onTemporary(svchp, errhp, locp, common::errc::Unimplemented, [&](std::string& bytes) {
        if (newlen > bytes.size())
            throw common::OraError(common::errc::TrimTooLong);
        bytes.resize(std::size_t(newlen));
        return OCI_SUCCESS;
    });
}

// The usable chunk size of a LOB, temporary or fetched.
STANDIN_EXPORT sword OCILobGetChunkSize(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                        ub4* chunksizep) {
    if (!chunksizep)
        return OCI_INVALID_HANDLE;
    return onLocator(svchp, errhp, locp, [&](LobHandle& lob) {
        if (!lob.temporary && lob.id == 0)
            throw common::OraError(common::errc::InvalidLocator);
        *chunksizep = chunkSize;
        return OCI_SUCCESS;
    });
}
