// Fuzz target for the Database setting's reader. Whatever the text, the
// pieces it yields are parts of it, trimmed, and the identifier never keeps
// the "<LOCAL>" placeholder; reading is a pure function of the text.
#include "oradriver/ConnectTarget.h"
#include "base/Ascii.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "connect fault: %s\n", what);
    std::abort();
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void checkPiece(std::string_view text, const std::string& piece, const char* name) {
    if (piece.empty())
        return;
    if (text.find(piece) == std::string_view::npos)
        fault(name);
}

void checkTrimmed(const std::string& piece, const char* name) {
    if (!piece.empty() && (blank(piece.front()) || blank(piece.back())))
        fault(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ora::ConnectTarget target = ora::readConnectTarget(text);
    checkPiece(text, target.user, "user is not part of the text");
    checkPiece(text, target.password, "password is not part of the text");
    checkPiece(text, target.identifier, "identifier is not part of the text");
    const bool structured = target.identifier.size() != text.size() || !target.user.empty() ||
                            !target.password.empty() || target.privilege != 0;
    if (structured) {
        checkTrimmed(target.user, "user keeps blanks");
        checkTrimmed(target.password, "password keeps blanks");
        checkTrimmed(target.identifier, "identifier keeps blanks");
    }
    if (base::equalsIgnoringCase(target.identifier, "<LOCAL>"))
        fault("identifier keeps <LOCAL>");
    const ora::ConnectTarget again = ora::readConnectTarget(text);
    if (again.user != target.user || again.password != target.password ||
        again.identifier != target.identifier || again.privilege != target.privilege)
        fault("reading is not repeatable");
    return 0;
}
