// The warning file y4.wrn and the error file y4.err: opening them at start-up, writing a
// warning (which keeps y4.wrn at the normal end), and the typed stop by which a process below
// the driver ends the run. Every room may write a warning or raise the stop; the messages of the
// fatal ends and the windows are the driver's (model/driver/fatal_ends.hpp).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"
#include "runtime/units.hpp"

namespace y4 {

struct State;

inline constexpr int WRN_UNIT = 32;
inline constexpr int ERR_UNIT = 33;
inline constexpr const char* WRN_FILE = "y4.wrn";
inline constexpr const char* ERR_FILE = "y4.err";
inline constexpr const char* ABNORMAL_END_MESSAGE = "Abnormal termination - see the file y4.err for more information";

// Refuses to open output name on unit when it is one of the run's input files, or a file another
// unit has open: the run would overwrite what it reads (its control file, say), or write two
// outputs into one file.
void refuse_output_over_input(const rt::Units& units, int unit, std::string_view name);

// An input value outside what a water body has, which the run takes as it stands: one warning
// line "file:line: what" in y4.wrn for the first such value of each file (queued until y4.wrn
// opens), remembered as the last input out of range.
void warn_input_value(State& s, const std::string& file, int line, const std::string& what);

// Opens y4.err on unit 33 and y4.wrn on unit 32, both created or overwritten from the start.
void open_message_files(State& s);

// Writes the input warnings found before y4.wrn was open (once it is open and the start values
// are set).
void write_pending_warnings(State& s);

// Writes one warning to y4.wrn, sets WARNING_OPEN and counts it.
void write_warning(State& s, const rt::Format& format, std::initializer_list<rt::OutItem> items);

// After bad input (or a failure that is not a fatal end) ends the run: y4.wrn kept only when a
// warning was written, y4.err (which only a fatal end writes) deleted, so that no empty file is
// left. Units not open are left alone.
void close_message_files_after_failure(State& s);

// The line that ends a normal run: "Normal termination", with ", 3 warnings in y4.wrn" when
// warnings were written.
std::string closing_line(const State& s);

// A fatal end found by a process below the driver. The state is left as it was when the end was
// found (the current indices JW, JB, KT name the place); the time loop catches it, writes the
// message to y4.err, tells the status windows and ends the run with rt::Stop. Caught nowhere,
// it is still an rt::Stop and the program exits non-zero.
class FatalEnd : public rt::Stop {
public:
    enum class Kind {
        InsufficientSegments,  // too few active segments left in branch JB of waterbody JW
    };
    FatalEnd(Kind kind, std::string message) : rt::Stop(std::move(message)), kind(kind) {}
    Kind kind;
};

}  // namespace y4
