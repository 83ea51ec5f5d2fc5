// The two ways a run ends early: bad input (InputError) and a fatal end of the program (Stop).
#pragma once

#include <stdexcept>
#include <string>

namespace rt {

// Where an input fault lies: unit (0 when none), file, line (1-based, 0 when unknown), column.
struct Where {
    int unit = 0;
    std::string file;
    int line = 0;
    int column = 0;
};

// Bad input: a missing file, a malformed number, a missing record, a value past its array.
// what() is the one-line report "file:line:column: message", ending with what was wrong.
class InputError : public std::runtime_error {
public:
    InputError(Where where, std::string message);
    const Where& where() const { return where_; }
    const std::string& message() const { return message_; }

private:
    Where where_;
    std::string message_;
};

// A fatal end of the program with its exit code; the files written so far are kept.
class Stop : public std::runtime_error {
public:
    explicit Stop(std::string message, int code = 1) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Formats a Where as "file:line:column" (parts that are unknown are left out).
std::string describe(const Where& where);

}  // namespace rt
