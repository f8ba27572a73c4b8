// Finds the named parameter markers (":name") of a statement text, the way
// the query creates its parameters from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fd {

// The names of the ":name" markers in `sql`, in order of first appearance,
// each once (duplicates compared without regard to letter case), spelt as
// first written. A name is letters, digits, "_", "$" and "#". Markers inside
// '...' strings, "..." identifiers, "--" line comments and "/* */" comments
// do not count, nor do "::" (a literal colon pair) and ":=" (assignment).
std::vector<std::string> findParamMarkers(std::string_view sql);

} // namespace fd
