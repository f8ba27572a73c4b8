// The classic (19c) English texts of the errors the stand-in raises.
#include "standin/Errors.h"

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
    case ora::InvalidLogon:
        return "invalid username/password; logon denied";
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
        return "Invalid attribute type";
    case ora::ZeroIterations:
        return "zero iteration count";
    case ora::NoSuchPosition:
        return "Non-existent bind/define position";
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
    case ora::CharsetPair:
        return "both charset id and ncharset id must be specified";
    case ora::AccountLocked:
        return "the account is locked";
    case ora::PasswordExpired:
        return "the password has expired";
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
