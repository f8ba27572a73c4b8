// The classic (19c) English texts of the errors the stand-in raises.
#include "standin/common/Errors.h"

#include <cstdio>

namespace standin {

namespace {

const char* classicText(int code) {
    switch (code) {
    case ora::UniqueConstraint:
        return "unique constraint violated";
    case ora::ResourceBusy:
        return "resource busy and acquire with NOWAIT specified or timeout expired";
    case ora::InternalError:
        return "internal error code";
    case ora::InvalidSql:
        return "invalid SQL statement";
    case ora::InvalidIdentifier:
        return "invalid identifier";
    case ora::InvalidCharacter:
        return "invalid character";
    case ora::InconsistentTypes:
        return "inconsistent datatypes";
    case ora::NotProperlyEnded:
        return "SQL command not properly ended";
    case ora::NoSuchTable:
        return "table or view does not exist";
    case ora::NameInUse:
        return "name is already used by an existing object";
    case ora::FetchOutOfSequence:
        return "fetch out of sequence";
    case ora::NotAllBound:
        return "not all variables bound";
    case ora::NullPassword:
        return "null password given; logon denied";
    case ora::InvalidLogon:
        return "invalid username/password; logon denied";
    case ora::InsufficientPrivileges:
        return "insufficient privileges";
    case ora::BadMode:
        return "bad value for mode";
    case ora::Unimplemented:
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
    case ora::IllegalVariable:
        return "illegal variable name/number";
    case ora::CannotInsertNull:
        return "cannot insert NULL";
    case ora::NoDataFound:
        return "no data found";
    case ora::NullFetched:
        return "fetched column value is NULL";
    case ora::Truncated:
        return "fetched column value was truncated";
    case ora::IntegerOverflow:
        return "converting column overflows integer datatype";
    case ora::InvalidNumber:
        return "invalid number";
    case ora::EndOfChannel:
        return "end-of-file on communication channel";
    case ora::NotConnected:
        return "not connected to ORACLE";
    case ora::UnsupportedType:
        return "unsupported network datatype or representation";
    case ora::CannotResolve:
        return "TNS:could not resolve the connect identifier specified";
    case ora::BadServiceName:
        return "TNS:net service name is incorrectly specified";
    case ora::InvalidCharset:
        return "invalid character set specified";
    case ora::NonexistentLob:
        return "nonexistent LOB value";
    case ora::AlreadyAttached:
        return "already connected to a server";
    case ora::AlreadyAuthenticated:
        return "user already authenticated";
    case ora::AttributeNotValid:
        return "illegal attribute type";
    case ora::ZeroIterations:
        return "zero iteration count";
    case ora::NoSuchPosition:
        return "no descriptor for this position";
    case ora::NotExecuted:
        return "statement handle not executed";
    case ora::DefineNotDone:
        return "define not done before fetch or execute and fetch";
    case ora::InvalidLocator:
        return "invalid LOB locator specified";
    case ora::NotLoggedOn:
        return "not logged on";
    case ora::NotPrepared:
        return "statement handle not prepared";
    case ora::UserCancel:
        return "user requested cancel of current operation";
    case ora::InvalidFetch:
        return "invalid fetch operation";
    case ora::InvalidLobAmount:
        return "illegal parameter value in OCI lob function";
    case ora::CallbackError:
        return "user defined callback error";
    case ora::CharsetPair:
        return "both charset id and ncharset id must be specified";
    case ora::AccountLocked:
        return "the account is locked";
    case ora::PasswordExpired:
        return "the password has expired";
    case ora::NoAuthProtocol:
        return "No matching authentication protocol";
    case ora::WriteError:
        return "IO error writing block to file";
    case ora::ReadError:
        return "IO error reading block from file";
    case ora::BlockCorrupted:
        return "ORACLE data block corrupted";
    case ora::TableSegmentFull:
        return "unable to extend table";
    case ora::LobSegmentFull:
        return "unable to extend lob segment";
    case ora::OutOfMemory:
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

} // namespace standin
