// Text as it crosses the client boundary: in the character set of the
// environment it belongs to (OCIEnvNlsCreate's charset, or NLS_LANG's), here
// always UTF-8. SQL text, names, passwords and bound text come in through
// decode(); error texts, column names and fetched text go out through encode().
#pragma once

#include "standin/client/Handles.h"

#include <string>
#include <string_view>

namespace standin::client {

// The client character set of the environment `h` belongs to (AL32UTF8 for none).
ub2 clientCharset(const Handle* h) noexcept;

// Client text as UTF-8; ORA-29275 (partial multibyte character) when the bytes are not
// valid in the client's set. Nothing is ever replaced or dropped on the way in.
std::string decodeClient(ub2 charset, std::string_view text);

// UTF-8 text in the client's set; a character the set cannot hold becomes '?', as the
// server's conversion replaces it.
std::string encodeClient(ub2 charset, std::string_view utf8);

// The character set a client asks for by id, or by NLS_LANG (its part after '.') when
// the id is 0; US7ASCII when NLS_LANG names none, as Oracle's client assumes.
// ORA-12715 for an unknown id, ORA-12705 for an unknown NLS_LANG set.
ub2 resolveClientCharset(ub2 id);

} // namespace standin::client
