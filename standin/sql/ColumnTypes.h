// Values stored into a column become what its declared Oracle type holds:
// NUMBER(p,s) rounded half away from zero at scale s and refused beyond its
// precision, VARCHAR2(n) refused beyond n, NULL refused in a NOT NULL column.
// The grammar wraps every stored value in selvane_value(), installed here.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace standin::sql {

// Installs selvane_value(value, declared type, not null, column path) on `db`, and turns
// off SQLite's reading of an unknown "name" as a string. The declared type is read by
// DeclaredType::parse(); a column of no type it knows keeps the value as given. Failures
// are SQLite errors whose message is the Oracle error text ("ORA-01722: invalid
// number"); storage::translateFailure() reads them back. Throws the server error of its
// class when SQLite refuses a setting or the function.
void installColumnTypes(sqlite3* db);

// The decimal text of `text` as NUMBER(precision, scale) holds it: rounded half away
// from zero at `scale` digits after the point (before it when negative), with no
// exponent, no leading zero before the point and no trailing zero after it (".5", "-12").
// precision 0 is an unconstrained NUMBER (38 significant digits kept). Leading and
// trailing blanks are allowed. ORA-01722 when `text` is no number; ORA-01438 when more
// than precision - scale digits stay before the point.
std::string roundNumber(std::string_view text, int precision, int scale);

} // namespace standin::sql
