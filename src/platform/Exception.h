// The general failure type of the program: it carries one text message and nothing else.
// Whatever caused it stays in the thread's last error (platform/system).
#pragma once

#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}

    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// Raised by the platform's allocations when memory runs out, so that a caller that handles
// Exception handles this too.
class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
};
