// Each client function is a hook that forwards to the stand-in; a few hooks
// reshape the answer first, and every hook may turn a success into a warning.
#include "tests/oradriver/ScriptedClient.h"

#include "dataaccess/PhysRegistry.h"
#include "ociapi/TextConverter.h"
#include "oradriver/OraDriver.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace scripted {

namespace {

struct State {
    Script script;
    bool warningPending = false;
    // A BLOB read being answered in pieces.
    bool polling = false;
    oraub8 pollAt = 0;
    oraub8 pollEnd = 0; // where the amount first asked for ends
    // The client's character set as the driver asked for it (null: UTF-8),
    // text defines to re-encode after a fetch, and names handed out.
    std::optional<oci::TextConverter> client;
    struct TextDefine {
        char* buffer;
        sb4 size;
        sb2* indicator;
        ub2* length;
    };
    std::vector<TextDefine> textDefines;
    std::deque<std::string> names;
    // The driver's callback for the value it sends in pieces.
    OCICallbackInBind driverPieces = nullptr;
};

State& state() {
    static State s;
    return s;
}

std::string toClient(std::string_view utf8) {
    return state().client ? state().client->encode(utf8) : std::string(utf8);
}

std::string fromClient(std::string_view text) {
    return state().client ? state().client->decode(text) : std::string(text);
}

sword after(Call call, sword status) {
    State& s = state();
    if (status != OCI_SUCCESS || !s.script.warnEverywhere || call == Call::OCIErrorGet)
        return status;
    s.warningPending = true;
    s.script.warned.insert(call);
    return OCI_SUCCESS_WITH_INFO;
}

template <Call C, class Fn> struct Hook;
template <Call C, class R, class... A> struct Hook<C, R (*)(A...)> {
    static inline R (*real)(A...) = nullptr;
    static inline R (*reshaped)(A...) = nullptr; // calls real itself
    static R call(A... args) {
        if constexpr (C != Call::OCIErrorGet)
            state().warningPending = false; // each call replaces the last one's record
        R (*const target)(A...) = reshaped ? reshaped : real;
        if constexpr (std::is_same_v<R, sword>)
            return after(C, target(args...));
        else
            return target(args...);
    }
};

#define REAL(name) (Hook<Call::name, name##_fn>::real)

sword envNlsCreate(OCIEnv** envp, ub4 mode, void* ctxp, void* (*a)(void*, size_t),
                   void* (*r)(void*, void*, size_t), void (*f)(void*, void*), size_t extra,
                   void** usrmem, ub2 charset, ub2 ncharset) {
    State& s = state();
    s.client.reset();
    if (charset != 0 && charset != OCI_CHARSET_AL32UTF8) {
        if (const oci::CharacterSet* set = oci::characterSetById(charset))
            s.client.emplace(*set);
        charset = ncharset = OCI_CHARSET_AL32UTF8; // the stand-in side stays UTF-8
    }
    return REAL(OCIEnvNlsCreate)(envp, mode, ctxp, a, r, f, extra, usrmem, charset, ncharset);
}

sword attrSet(void* h, ub4 htype, void* value, ub4 size, ub4 attr, OCIError* err) {
    if (htype != OCI_HTYPE_SESSION || (attr != OCI_ATTR_USERNAME && attr != OCI_ATTR_PASSWORD))
        return REAL(OCIAttrSet)(h, htype, value, size, attr, err);
    const std::string sent(static_cast<const char*>(value), size);
    if (attr == OCI_ATTR_USERNAME)
        state().script.texts.push_back(sent);
    std::string text = fromClient(sent);
    return REAL(OCIAttrSet)(h, htype, text.data(), ub4(text.size()), attr, err);
}

sword attrGet(const void* h, ub4 htype, void* out, ub4* sizep, ub4 attr, OCIError* err) {
    const sword status = REAL(OCIAttrGet)(h, htype, out, sizep, attr, err);
    if (status == OCI_SUCCESS && attr == OCI_ATTR_NAME && sizep &&
        (htype == OCI_DTYPE_PARAM || htype == OCI_HTYPE_DESCRIBE)) {
        OraText* name = nullptr;
        std::memcpy(&name, out, sizeof name);
        auto& kept = state().names.emplace_back(
            toClient(std::string_view(reinterpret_cast<const char*>(name), *sizep)));
        name = reinterpret_cast<OraText*>(kept.data());
        std::memcpy(out, &name, sizeof name);
        *sizep = ub4(kept.size());
    }
    return status;
}

sword stmtPrepare2(OCISvcCtx* svc, OCIStmt** stmt, OCIError* err, const OraText* sql, ub4 length,
                   const OraText* key, ub4 keyLength, ub4 language, ub4 mode) {
    State& s = state();
    const std::string sent(reinterpret_cast<const char*>(sql), length);
    s.script.texts.push_back(sent);
    s.textDefines.clear();
    const std::string text = fromClient(sent);
    return REAL(OCIStmtPrepare2)(svc, stmt, err, reinterpret_cast<const OraText*>(text.data()),
                                 ub4(text.size()), key, keyLength, language, mode);
}

sword defineByPos(OCIStmt* stmt, OCIDefine** define, OCIError* err, ub4 position, void* value,
                  sb4 size, ub2 type, void* indicator, ub2* length, ub2* rcode, ub4 mode) {
    if (type == SQLT_STR)
        state().textDefines.push_back(
            {static_cast<char*>(value), size, static_cast<sb2*>(indicator), length});
    return REAL(OCIDefineByPos)(stmt, define, err, position, value, size, type, indicator, length,
                                rcode, mode);
}

sword stmtFetch2(OCIStmt* stmt, OCIError* err, ub4 rows, ub2 orientation, sb4 offset, ub4 mode) {
    const sword status = REAL(OCIStmtFetch2)(stmt, err, rows, orientation, offset, mode);
    if (status == OCI_SUCCESS)
        for (const auto& d : state().textDefines) {
            if (!d.indicator || *d.indicator != OCI_IND_NOTNULL)
                continue;
            const std::string text =
                toClient(std::string_view(d.buffer, ::strnlen(d.buffer, d.size)));
            const std::size_t n = std::min(text.size(), std::size_t(d.size - 1));
            std::memcpy(d.buffer, text.data(), n);
            d.buffer[n] = '\0';
            if (d.length)
                *d.length = ub2(n);
        }
    return status;
}

sword stmtExecute(OCISvcCtx* svc, OCIStmt* stmt, OCIError* err, ub4 iters, ub4 rowoff,
                  const OCISnapshot* in, OCISnapshot* out, ub4 mode) {
    state().script.executeModes.push_back(mode);
    return REAL(OCIStmtExecute)(svc, stmt, err, iters, rowoff, in, out, mode);
}

// Passes the client's request for the next piece on to the driver and notes its answer.
sb4 notePiece(void* context, OCIBind* bind, ub4 iter, ub4 index, void** buffer, ub4* length,
              ub1* piece, void** indicator) {
    const sb4 answer =
        state().driverPieces(context, bind, iter, index, buffer, length, piece, indicator);
    if (answer == OCI_CONTINUE)
        state().script.pieces.push_back({*piece, *length});
    return answer;
}

sword bindDynamic(OCIBind* bind, OCIError* err, void* inContext, OCICallbackInBind in,
                  void* outContext, OCICallbackOutBind out) {
    state().driverPieces = in;
    return REAL(OCIBindDynamic)(bind, err, inContext, in ? &notePiece : nullptr, outContext, out);
}

sword errorGet(void* h, ub4 record, OraText* sqlstate, sb4* code, OraText* buffer, ub4 size,
               ub4 type) {
    State& s = state();
    std::string text;
    sword status = OCI_SUCCESS;
    if (s.warningPending) {
        s.warningPending = false;
        *code = 28002;
        text = "ORA-28002: the password will expire within 7 days\n";
    } else {
        status = REAL(OCIErrorGet)(h, record, sqlstate, code, buffer, size, type);
        if ((status != OCI_SUCCESS && status != OCI_ERROR) || !buffer)
            return status;
        text = reinterpret_cast<const char*>(buffer);
    }
    text = toClient(text);
    if (s.script.garbleErrorTexts)
        text += "\xff";
    if (buffer && size > 0) {
        const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    }
    return status;
}

sword lobRead2(OCISvcCtx* svc, OCIError* err, OCILobLocator* loc, oraub8* byteAmount,
               oraub8* charAmount, oraub8 offset, void* buffer, oraub8 bufferLength, ub1 piece,
               void* ctx, OCICallbackLobRead2 callback, ub2 csid, ub1 csform) {
    State& s = state();
    ++s.script.lobReads;
    const LobAnswer answer = s.script.lobAnswer;
    if (answer == LobAnswer::Whole)
        return REAL(OCILobRead2)(svc, err, loc, byteAmount, charAmount, offset, buffer,
                                 bufferLength, piece, ctx, callback, csid, csform);
    // OCI_NEXT_PIECE continues a read in pieces and nothing else may come between.
    if (s.polling != (piece == OCI_NEXT_PIECE))
        return OCI_INVALID_HANDLE;
    const oraub8 at = piece == OCI_NEXT_PIECE ? s.pollAt : offset;
    oraub8 length = 0;
    REAL(OCILobGetLength2)(svc, err, loc, &length);
    // Polling goes on until the amount first asked for is in (0: to the end).
    if (piece != OCI_NEXT_PIECE)
        s.pollEnd = *byteAmount == 0 ? length : std::min(length, offset - 1 + *byteAmount);
    const oraub8 asked = piece == OCI_NEXT_PIECE || *byteAmount == 0
                             ? bufferLength
                             : std::min(*byteAmount, bufferLength);
    oraub8 n = 0;
    switch (answer) {
    case LobAnswer::InPieces:
        n = std::min(asked, s.script.pieceSize);
        break;
    case LobAnswer::Short:
        n = std::max<oraub8>(1, asked / 2);
        break;
    default: // NoProgress
        n = at - 1 >= s.script.pieceSize ? 0 : std::min(asked, s.script.pieceSize - (at - 1));
        break;
    }
    *byteAmount = 0;
    if (n == 0)
        return OCI_SUCCESS;
    oraub8 got = n;
    oraub8 chars = 0;
    const sword status = REAL(OCILobRead2)(svc, err, loc, &got, &chars, at, buffer, n,
                                           OCI_ONE_PIECE, nullptr, nullptr, csid, csform);
    if (status != OCI_SUCCESS)
        return status;
    *byteAmount = got;
    if (answer != LobAnswer::InPieces)
        return OCI_SUCCESS;
    s.polling = at - 1 + got < s.pollEnd;
    s.pollAt = at + got;
    return s.polling ? OCI_NEED_DATA : OCI_SUCCESS;
}

ora::OciApi load() {
    const char* path = std::getenv("SELVANE_STANDIN_LIB");
    void* library = path ? ::dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!library)
        throw std::runtime_error("cannot load the stand-in: set SELVANE_STANDIN_LIB");
    ora::OciApi api;
#define SCRIPTED_HOOK(name)                                                                        \
    REAL(name) = reinterpret_cast<name##_fn>(::dlsym(library, #name));                             \
    api.name = &Hook<Call::name, name##_fn>::call;
    SELVANE_OCI_FUNCTIONS(SCRIPTED_HOOK)
#undef SCRIPTED_HOOK
    Hook<Call::OCIEnvNlsCreate, OCIEnvNlsCreate_fn>::reshaped = &envNlsCreate;
    Hook<Call::OCIAttrSet, OCIAttrSet_fn>::reshaped = &attrSet;
    Hook<Call::OCIAttrGet, OCIAttrGet_fn>::reshaped = &attrGet;
    Hook<Call::OCIStmtPrepare2, OCIStmtPrepare2_fn>::reshaped = &stmtPrepare2;
    Hook<Call::OCIDefineByPos, OCIDefineByPos_fn>::reshaped = &defineByPos;
    Hook<Call::OCIStmtFetch2, OCIStmtFetch2_fn>::reshaped = &stmtFetch2;
    Hook<Call::OCIStmtExecute, OCIStmtExecute_fn>::reshaped = &stmtExecute;
    Hook<Call::OCIBindDynamic, OCIBindDynamic_fn>::reshaped = &bindDynamic;
    Hook<Call::OCIErrorGet, OCIErrorGet_fn>::reshaped = &errorGet;
    Hook<Call::OCILobRead2, OCILobRead2_fn>::reshaped = &lobRead2;
    return api;
}

} // namespace

Script& script() {
    return state().script;
}

void reset() {
    State& s = state();
    s.script = Script();
    s.warningPending = false;
    s.polling = false;
}

const ora::OciApi& api() {
    static const ora::OciApi table = load();
    return table;
}

Driver& Driver::instance() {
    static Driver driver;
    return driver;
}

std::unique_ptr<fd::IPhysConnection> Driver::connect(const fd::FDParamList& params) {
    auto connection = std::make_unique<ora::OraConnection>(api(), ora::connectSettingsFrom(params));
    last = connection.get();
    return connection;
}

} // namespace scripted
