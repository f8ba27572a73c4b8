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
    case errc::InvalidCreate:
        return "invalid CREATE command";
    case errc::InvalidDatatype:
        return "invalid datatype";
    case errc::InvalidTableName:
        return "invalid table name";
    case errc::InvalidIdentifier:
        return "invalid identifier";
    case errc::MissingKeyword:
        return "missing keyword";
    case errc::MissingLeftParenthesis:
        return "missing left parenthesis";
    case errc::MissingRightParenthesis:
        return "missing right parenthesis";
    case errc::LengthTooLong:
        return "specified length too long for its datatype";
    case errc::InvalidCharacter:
        return "invalid character";
    case errc::TooManyValues:
        return "too many values";
    case errc::InvalidRelationalOperator:
        return "invalid relational operator";
    case errc::UnexpectedEnd:
        return "unexpected end of SQL command";
    case errc::InvalidOption:
        return "missing or invalid option";
    case errc::FromNotFound:
        return "FROM keyword not found where expected";
    case errc::MissingInto:
        return "missing INTO keyword";
    case errc::MissingValues:
        return "missing VALUES keyword";
    case errc::InconsistentTypes:
        return "inconsistent datatypes";
    case errc::NotProperlyEnded:
        return "SQL command not properly ended";
    case errc::MissingExpression:
        return "missing expression";
    case errc::NoSuchTable:
        return "table or view does not exist";
    case errc::NotEnoughValues:
        return "not enough values";
    case errc::InvalidDropOption:
        return "invalid DROP option";
    case errc::NameInUse:
        return "name is already used by an existing object";
    case errc::DuplicateColumn:
        return "duplicate column name";
    case errc::IdentifierTooLong:
        return "identifier is too long";
    case errc::FetchOutOfSequence:
        return "fetch out of sequence";
    case errc::NullPassword:
        return "null password given; logon denied";
    case errc::NotAllBound:
        return "not all variables bound";
    case errc::NotLoggedOn:
        return "not logged on";
    case errc::UserCancel:
        return "user requested cancel of current operation";
    case errc::InvalidLogon:
        return "invalid username/password; logon denied";
    case errc::InsufficientPrivileges:
        return "insufficient privileges";
    case errc::IllegalVariable:
        return "illegal variable name/number";
    case errc::WriteError:
        return "IO error writing block to file";
    case errc::ReadError:
        return "IO error reading block from file";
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
    case errc::BlockCorrupted:
        return "ORACLE data block corrupted";
    case errc::TableSegmentFull:
        return "unable to extend table";
    case errc::LobSegmentFull:
        return "unable to extend lob segment";
    case errc::InvalidNumber:
        return "invalid number";
    case errc::ZeroLengthColumn:
        return "zero-length columns are not allowed";
    case errc::PrecisionOutOfRange:
        return "numeric precision specifier is out of range (1 to 38)";
    case errc::ScaleOutOfRange:
        return "numeric scale specifier is out of range (-84 to 127)";
    case errc::MissingDoubleQuote:
        return "missing double quote in identifier";
    case errc::ZeroLengthIdentifier:
        return "illegal zero-length identifier";
    case errc::CommentNotTerminated:
        return "comment not terminated properly";
    case errc::StringNotTerminated:
        return "quoted string not properly terminated";
    case errc::OnePrimaryKey:
        return "table can have only one primary key";
    case errc::Unimplemented:
        return "unimplemented feature";
    case errc::EndOfChannel:
        return "end-of-file on communication channel";
    case errc::NotConnected:
        return "not connected to ORACLE";
    case errc::UnsupportedType:
        return "unsupported network datatype or representation";
    case errc::OutOfMemory:
        return "out of process memory";
    case errc::CannotResolve:
        return "TNS:could not resolve the connect identifier specified";
    case errc::BadServiceName:
        return "TNS:net service name is incorrectly specified";
    case errc::InvalidCharset:
        return "invalid character set specified";
    case errc::InvalidLocator:
        return "invalid LOB locator specified";
    case errc::TrimTooLong:
        return "specified trim length is greater than current LOB value's length";
    case errc::NonexistentLob:
        return "nonexistent LOB value";
    case errc::BadMode:
        return "bad value for mode";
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
    case errc::NotPrepared:
        return "statement handle not prepared";
    case errc::NotExecuted:
        return "statement handle not executed";
    case errc::CallbackError:
        return "user defined callback error";
    case errc::DefineNotDone:
        return "define not done before fetch or execute and fetch";
    case errc::InvalidFetch:
        return "invalid fetch operation";
    case errc::InvalidLobAmount:
        return "illegal parameter value in OCI lob function";
    case errc::CharsetPair:
        return "both charset id and ncharset id must be specified";
    case errc::AccountLocked:
        return "the account is locked";
    case errc::PasswordExpired:
        return "the password has expired";
    case errc::NoAuthProtocol:
        return "No matching authentication protocol";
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
