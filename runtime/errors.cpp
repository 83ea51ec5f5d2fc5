// InputError's one-line report and the "file:line:column" form of a Where. The report ends with
// what was wrong; the unit number stays in where() for callers that want it.
#include "runtime/errors.hpp"

namespace rt {

namespace {

std::string report(const Where& where, const std::string& message) {
    std::string s = describe(where);
    if (!s.empty()) s += ": ";
    s += message;
    return s;
}

}  // namespace

std::string describe(const Where& where) {
    std::string s = where.file;
    auto part = [&](int v) {
        if (v <= 0) return;
        if (!s.empty()) s += ':';
        s += std::to_string(v);
    };
    part(where.line);
    if (where.line > 0) part(where.column);
    return s;
}

InputError::InputError(Where where, std::string message)
    : std::runtime_error(report(where, message)), where_(std::move(where)), message_(std::move(message)) {}

}  // namespace rt
