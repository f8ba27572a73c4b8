// The classic (19c) English texts of the errors the stand-in raises.
#include "standin/common/Errors.h"

#include <cstdio>

namespace standin::common {

namespace {

const char* classicText(int code) {
    switch (code) {
    case errc::UniqueConstraint:
        return "unique constraint violated";
    case errc::ResourceBusy:
        return "resource busy and acquire with NOWAIT specified or timeout expired";
    case errc::InternalError:
        return "internal error code";
    case errc::InvalidSql:
        return "invalid SQL statement";
    case errc::InvalidIdentifier:
        return "invalid identifier";
    case errc::InvalidCharacter:
        return "invalid character";
    case errc::InconsistentTypes:
        return "inconsistent datatypes";
    case errc::NotProperlyEnded:
        return "SQL command not properly ended";
    case errc::NoSuchTable:
        return "table or view does not exist";
    case errc::NameInUse:
        return "name is already used by an existing object";
    case errc::FetchOutOfSequence:
        return "fetch out of sequence";
    case errc::NotAllBound:
        return "not all variables bound";
    case errc::NullPassword:
        return "null password given; logon denied";
    case errc::InvalidLogon:
        return "invalid username/password; logon denied";
    case errc::InsufficientPrivileges:
        return "insufficient privileges";
    case errc::BadMode:
        return "bad value for mode";
    case errc::Unimplemented:
        return "unimplemented feature";
    case 901:
        return "invalid CREATE command";
    case 902:
        return "invalid datatype";
    case 903:
        return "invalid table name";
    case 905:
        return "missing keyword";
    case 906:
        return "missing left parenthesis";
    case 907:
        return "missing right parenthesis";
    case 908:
        return "missing NULL keyword";
    case 909:
        return "invalid number of arguments";
    case 910:
        return "specified length too long for its datatype";
    case 913:
        return "too many values";
    case 920:
        return "invalid relational operator";
    case 921:
        return "unexpected end of SQL command";
    case 922:
        return "missing or invalid option";
    case 923:
        return "FROM keyword not found where expected";
    case 924:
        return "missing BY keyword";
    case 925:
        return "missing INTO keyword";
    case 926:
        return "missing VALUES keyword";
    case 927:
        return "missing equal sign";
    case 928:
        return "missing SELECT keyword";
    case 936:
        return "missing expression";
    case 947:
        return "not enough values";
    case 950:
        return "invalid DROP option";
    case 957:
        return "duplicate column name";
    case 971:
        return "missing SET keyword";
    case 972:
        return "identifier is too long";
    case 1723:
        return "zero-length columns are not allowed";
    case 1724:
        return "floating point precision is out of range (1 to 126)";
    case 1727:
        return "numeric precision specifier is out of range (1 to 38)";
    case 1728:
        return "numeric scale specifier is out of range (-84 to 127)";
    case 1740:
        return "missing double quote in identifier";
    case 1741:
        return "illegal zero-length identifier";
    case 1742:
        return "comment not terminated properly";
    case 1756:
        return "quoted string not properly terminated";
    case 2260:
        return "table can have only one primary key";
    case 30088:
        return "datetime/interval precision is out of range";
    case errc::IllegalVariable:
        return "illegal variable name/number";
    case errc::CannotInsertNull:
        return "cannot insert NULL";
    case errc::NoDataFound:
        return "no data found";
    case errc::NullFetched:
        return "fetched column value is NULL";
    case errc::Truncated:
        return "fetched column value was truncated";
    case errc::IntegerOverflow:
        return "converting column overflows integer datatype";
    case errc::InvalidNumber:
        return "invalid number";
    case errc::EndOfChannel:
        return "end-of-file on communication channel";
    case errc::NotConnected:
        return "not connected to ORACLE";
    case errc::UnsupportedType:
        return "unsupported network datatype or representation";
    case errc::CannotResolve:
        return "TNS:could not resolve the connect identifier specified";
    case errc::BadServiceName:
        return "TNS:net service name is incorrectly specified";
    case errc::InvalidCharset:
        return "invalid character set specified";
    case errc::NonexistentLob:
        return "nonexistent LOB value";
    case errc::AlreadyAttached:
        return "already connected to a server";
    case errc::AlreadyAuthenticated:
        return "user already authenticated";
    case errc::AttributeNotValid:
        return "illegal attribute type";
    case errc::ZeroIterations:
        return "zero iteration count";
    case errc::NoSuchPosition:
        return "no descriptor for this position";
    case errc::NotExecuted:
        return "statement handle not executed";
    case errc::DefineNotDone:
        return "define not done before fetch or execute and fetch";
    case errc::InvalidLocator:
        return "invalid LOB locator specified";
    case errc::NotLoggedOn:
        return "not logged on";
    case errc::NotPrepared:
        return "statement handle not prepared";
    case errc::UserCancel:
        return "user requested cancel of current operation";
    case errc::InvalidFetch:
        return "invalid fetch operation";
    case errc::InvalidLobAmount:
        return "illegal parameter value in OCI lob function";
    case errc::CallbackError:
        return "user defined callback error";
    case errc::CharsetPair:
        return "both charset id and ncharset id must be specified";
    case errc::AccountLocked:
        return "the account is locked";
    case errc::PasswordExpired:
        return "the password has expired";
    case errc::NoAuthProtocol:
        return "No matching authentication protocol";
    case errc::WriteError:
        return "IO error writing block to file";
    case errc::ReadError:
        return "IO error reading block from file";
    case errc::BlockCorrupted:
        return "ORACLE data block corrupted";
    case errc::TableSegmentFull:
        return "unable to extend table";
    case errc::LobSegmentFull:
        return "unable to extend lob segment";
    case errc::OutOfMemory:
        return "out of process memory";
    default:
        return "unexpected error";
    }
}

} // namespace

OraError::OraError(int code) : code_(code), message_(classicText(code)) {}

std::string OraError::text() const {
    char number[16];
    std::snprintf(number, sizeof number, "ORA-%05d: ", code_);
    return number + message_ + "\n";
}

} // namespace standin::common
