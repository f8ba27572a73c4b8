// The error classes every layer raises. Each reports the class name the user
// sees in composed messages and a message text; click handlers let them
// escape to the wrapper they are connected with, which shows the standard
// error box.
#pragma once

#include <stdexcept>
#include <string>

namespace rtl {

// Base of all of the program's own errors. message() is UTF-8.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    ~Exception() override = default;

    // The class name as reported to the user ("EConvertError", ...).
    virtual const char* className() const noexcept { return "Exception"; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

#define RTL_DECLARE_EXCEPTION(Name, Base)                                                          \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* className() const noexcept override { return #Name; }                          \
    }

// A text that is not an integer (key boxes).
RTL_DECLARE_EXCEPTION(EConvertError, Exception);
// Errors of file streams: a file that cannot be opened for reading, or created.
RTL_DECLARE_EXCEPTION(EStreamError, Exception);
RTL_DECLARE_EXCEPTION(EFOpenError, EStreamError);
RTL_DECLARE_EXCEPTION(EFCreateError, EStreamError);
// Writing to a file that was created failed part-way.
RTL_DECLARE_EXCEPTION(EWriteError, EStreamError);
// Picture content of an unknown kind, or damaged.
RTL_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

} // namespace rtl
