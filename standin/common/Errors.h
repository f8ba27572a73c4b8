// Server and client errors as the stand-in raises them: an Oracle error number
// and its message. Everything below the exported C functions throws OraError;
// the export layer turns it into an error-handle record "ORA-nnnnn: text\n".
#pragma once

#include <exception>
#include <string>

namespace standin::common {

class OraError : public std::exception {
public:
    // The classic message of `code` (see Errors.cpp), or a generic one for a number not listed.
    explicit OraError(int code);
    OraError(int code, std::string message) : code_(code), message_(std::move(message)) {}

    int code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }
    // "ORA-00942: table or view does not exist\n", as OCIErrorGet hands it out.
    std::string text() const;
    const char* what() const noexcept override { return message_.c_str(); }

private:
    int code_;
    std::string message_;
};

// Every error number the stand-in raises, by name, in order of number.
namespace errc {
constexpr int UniqueConstraint = 1;
constexpr int ResourceBusy = 54;
constexpr int InternalError = 600;
constexpr int InvalidSql = 900;
constexpr int InvalidCreate = 901;
constexpr int InvalidDatatype = 902;
constexpr int InvalidTableName = 903;
constexpr int InvalidIdentifier = 904;
constexpr int MissingKeyword = 905;
constexpr int MissingLeftParenthesis = 906;
constexpr int MissingRightParenthesis = 907;
constexpr int LengthTooLong = 910;
constexpr int InvalidCharacter = 911;
constexpr int TooManyValues = 913;
constexpr int InvalidRelationalOperator = 920;
constexpr int UnexpectedEnd = 921;
constexpr int InvalidOption = 922;
constexpr int FromNotFound = 923;
constexpr int MissingInto = 925;
constexpr int MissingValues = 926;
constexpr int InconsistentTypes = 932;
constexpr int NotProperlyEnded = 933;
constexpr int MissingExpression = 936;
constexpr int NoSuchTable = 942;
constexpr int NotEnoughValues = 947;
constexpr int InvalidDropOption = 950;
constexpr int NameInUse = 955;
constexpr int DuplicateColumn = 957;
constexpr int IdentifierTooLong = 972;
constexpr int FetchOutOfSequence = 1002;
constexpr int NullPassword = 1005;
constexpr int NotAllBound = 1008;
constexpr int NotLoggedOn = 1012;
constexpr int UserCancel = 1013;
constexpr int InvalidLogon = 1017;
constexpr int InsufficientPrivileges = 1031;
constexpr int IllegalVariable = 1036;
constexpr int WriteError = 1114;
constexpr int ReadError = 1115;
constexpr int CannotInsertNull = 1400;
constexpr int NoDataFound = 1403;
constexpr int NullFetched = 1405;
constexpr int Truncated = 1406;
constexpr int NumericOverflow = 1426;
constexpr int PrecisionExceeded = 1438;
constexpr int IntegerOverflow = 1455;
constexpr int InvalidHexNumber = 1465;
constexpr int BlockCorrupted = 1578;
constexpr int TableSegmentFull = 1653;
constexpr int LobSegmentFull = 1691;
constexpr int InvalidNumber = 1722;
constexpr int ZeroLengthColumn = 1723;
constexpr int PrecisionOutOfRange = 1727;
constexpr int ScaleOutOfRange = 1728;
constexpr int MissingDoubleQuote = 1740;
constexpr int ZeroLengthIdentifier = 1741;
constexpr int CommentNotTerminated = 1742;
constexpr int StringNotTerminated = 1756;
constexpr int OnePrimaryKey = 2260;
constexpr int Unimplemented = 3001;
constexpr int ExpressionTooDeep = 3095;
constexpr int EndOfChannel = 3113;
constexpr int NotConnected = 3114;
constexpr int UnsupportedType = 3115;
constexpr int OutOfMemory = 4030;
constexpr int CannotResolve = 12154;
constexpr int BadServiceName = 12162;
constexpr int BadNlsLang = 12705;
constexpr int InvalidCharset = 12715;
constexpr int ValueTooLarge = 12899;
constexpr int InvalidLocator = 22275;
constexpr int TrimTooLong = 22926;
constexpr int NonexistentLob = 22922;
constexpr int BadMode = 24300;
constexpr int AlreadyAttached = 24309;
constexpr int AlreadyAuthenticated = 24313;
constexpr int AttributeNotValid = 24315;
constexpr int ZeroIterations = 24333;
constexpr int NoSuchPosition = 24334;
constexpr int NotPrepared = 24337;
constexpr int NotExecuted = 24338;
constexpr int CallbackError = 24343;
constexpr int DefineNotDone = 24374;
constexpr int InvalidFetch = 24391;
constexpr int InvalidLobAmount = 24801;
constexpr int CharsetPair = 24820;
constexpr int AccountLocked = 28000;
constexpr int PasswordExpired = 28001;
constexpr int PasswordWillExpire = 28002;
constexpr int NoAuthProtocol = 28040;
constexpr int PartialMultibyte = 29275;
} // namespace errc

} // namespace standin::common
