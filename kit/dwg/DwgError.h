#pragma once
// Errors and problem reports of the DWG reader.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace dwg {

// Thrown on malformed input: a read past the end of a span, a bad length, a broken map.
class DwgError : public std::runtime_error {
public:
    explicit DwgError(const std::string& what) : std::runtime_error(what) {}
};

enum class ProblemKind {
    BadCrc,           // a stored checksum does not match the data
    BadOffset,        // an offset or size points outside its container
    Truncated,        // data ends before a structure does
    BadStructure,     // a map, header or object cannot be parsed
    Unsupported,      // a feature the reader does not handle (e.g. encrypted data)
};

struct Problem {
    ProblemKind kind;
    std::string where;     // section or object, e.g. "object map", "object 0x1F"
    std::string message;
};

using ProblemSink = std::function<void(const Problem&)>;

// How a reader reacts to damage: strict throws at the first problem, recover reports and goes on.
enum class ReadMode { Strict, Recover };

class ProblemReporter {
public:
    ProblemReporter(ReadMode mode, ProblemSink sink) : mode_(mode), sink_(std::move(sink)) {}
    // Strict: throws DwgError. Recover: hands the problem to the sink and returns.
    void report(ProblemKind kind, const std::string& where, const std::string& message) const {
        ++count_;
        if (mode_ == ReadMode::Strict) throw DwgError(where + ": " + message);
        if (sink_) sink_(Problem{kind, where, message});
    }
    ReadMode mode() const { return mode_; }
    size_t count() const { return count_; }

private:
    ReadMode mode_;
    ProblemSink sink_;
    mutable size_t count_ = 0;
};

}  // namespace dwg
