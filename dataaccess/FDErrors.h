// The data-access layer's error classes. Each carries the number of the error
// as the driver or the server gave it; the message is shown to the user as is.
#pragma once

#include "rtl/Exception.h"

#include <string>

namespace fd {

// An error of the data-access layer or of a driver itself (library missing,
// unknown name, ...). errorCode() is the layer's or driver's own number.
class EFDException : public rtl::Exception {
public:
    EFDException(int errorCode, std::string message)
        : rtl::Exception(std::move(message)), errorCode_(errorCode) {}
    // `context` names what was being done (for logs and tests; not shown).
    EFDException(int errorCode, std::string message, std::string context)
        : rtl::Exception(std::move(message)), errorCode_(errorCode), context_(std::move(context)) {}
    const char* className() const noexcept override { return "EFDException"; }
    int errorCode() const noexcept { return errorCode_; }
    const std::string& context() const noexcept { return context_; }

private:
    int errorCode_;
    std::string context_;
};

// An error reported by the database engine through a driver.
class EFDDBEngineException : public EFDException {
public:
    using EFDException::EFDException;
    const char* className() const noexcept override { return "EFDDBEngineException"; }
};

// An error the Oracle client or server reported; errorCode() is the ORA number
// (1017 for ORA-01017).
class EOCINativeException : public EFDDBEngineException {
public:
    using EFDDBEngineException::EFDDBEngineException;
    const char* className() const noexcept override { return "EOCINativeException"; }
};

// Errors raised by the data-access components themselves (not by a driver).
// Their messages read "[FireDAC][Comp]-<number>. <text>".
enum CompError : int {
    compDriverNotFound = 1001,
    compParamNotFound = 1002,
    compFieldNotFound = 1003,
    compParamTypeUnknown = 1004,
    compFieldNotBlob = 1005,
    compNoActiveResult = 1006,
};

// Builds the EFDException of a component error.
EFDException compError(CompError number, const std::string& text);

} // namespace fd
