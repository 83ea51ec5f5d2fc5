// One time-varying input file (InputSeries) and the reading side every file of a run shares
// (RecordReader). A series knows its unit, record layout, the dates of the record in effect and
// of the next record, and where the values of a record go: the next values, the values in effect
// and the old copies the interpolation works from. The values themselves stay in the arrays
// their kinds name (next values and old copies in TIME_VARYING_DATA, values in effect in the
// State); a series holds pointers into them, made once at set-up, when every array has its final
// size.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/format/format.hpp"

namespace y4 {

struct State;

// Record layouts, in 8-column fields:
//   single line  the day, then the values, on one line (at most 999 values);
//   wrapped      the day and up to 9 values, then continuation lines of up to 9 values in
//                columns 9-80 (columns 1-8 unread).
enum class RecordLayout { SingleLine, Wrapped };
// Which record of a file is read: what the message says when the file ends before it.
enum class ReadStage { First, Second, Later };

// Opens the input files of a run and reads their records into one buffer.
class RecordReader {
public:
    // values: the most values one record (or one shade line) holds.
    RecordReader(State& s, int values);

    // Opens name on unit (an empty name is refused, naming the tag's card).
    void open(int unit, const std::string& name, const char* tag);
    // Skips the three header lines of every file.
    void skip_header(int unit, const char* tag);
    // One record of n values: the day into day, the values into value(0..n-1). At the end of
    // the file the message names the stage; for a later record also the last day read.
    void read(int unit, RecordLayout layout, int n, float& day, const char* tag, ReadStage stage,
              float last_day);
    // One line of the shade file's segment table: 29 values in columns 9-240.
    void read_segment_line(int unit);
    // Reads every date of the file, whose records of one date hold sizes[0], sizes[1], ...
    // values, and refuses a date before the one above it and a first date after the run's
    // starting day (its values would be extrapolated back); then the file stands after its
    // header again. A file of fewer than two dates is left to the reading, which names what is
    // missing, and so is a last date before TMEND (the read-ahead names it when it is due).
    void check_dates(int unit, RecordLayout layout, const std::vector<int>& sizes, const char* tag);
    float value(int k) const { return buf_[static_cast<std::size_t>(k)]; }

private:
    // Refuses a value of the record just read that the model would misread, and warns of one no
    // water body has (once a file).
    void check_values(int unit, RecordLayout layout, const char* tag, int n);

    State& s;
    std::vector<float> buf_;
    std::vector<rt::InItem> items_;
};

// Where one value of a record is stored: its next-value slot, times scale.
struct RecordSlot {
    float* next;
    float scale = 1.0f;
};

// One quantity of a series: the value in effect, its next value and the copy of the record in
// effect. A quantity without old copy is a step function and is never interpolated.
struct SeriesValue {
    float* now;
    const float* next;
    float* old = nullptr;
    const bool* on = nullptr;  // its own interpolation switch, besides the series' one
    bool direction = false;    // a direction in radians: interpolated the short way round
};

class InputSeries {
public:
    const char* tag = "";
    std::string file;           // the file's name, from the kind's card
    int* unit = nullptr;        // the kind's unit slot (null: the run reads no such file)
    RecordLayout layout = RecordLayout::SingleLine;
    float* date = nullptr;      // day of the record in effect (null: the kind keeps none)
    float* next_date = nullptr; // day of the next record
    bool bounds_step = true;    // whether the next date bounds the time step (NXTIN)
    const bool* interpolated = nullptr;  // the interpolation switch (null: a step function)
    // The records of one date (most kinds have one; a head-concentration group one per
    // constituent), each with the slots of its values in order.
    std::vector<std::vector<RecordSlot>> records;
    std::vector<SeriesValue> values;  // what a record puts in effect, in order
    std::function<void()> on_effect;  // run after the values are put in effect (the gates)

    bool opened() const { return unit != nullptr; }

    // Opens the file on unit u and records u in the kind's slot; skip_header skips its header.
    void open(RecordReader& in, int u);
    void skip_header(RecordReader& in) const;
    // RecordReader::check_dates for this file, right after its header (a series without
    // records reads nothing).
    void check_dates(RecordReader& in) const;
    // Reads the records of one date into the next slots. The first record's day goes to the
    // date in effect (to the next date for a kind that keeps none), every later one's to the
    // next date.
    void read(RecordReader& in, ReadStage stage, float last_day = 0.0f);
    // Reads the first two records of the file: the first in effect, the second as the next.
    void prime(RecordReader& in);
    // Puts the next record in effect: value in effect and old copy take the next value.
    void take_effect();
    // Puts in effect every record due at jday and reads the one after it; the next date then
    // bounds nxtin. A series without records (a head-concentration file with no constituent to
    // read) never moves.
    void advance(RecordReader& in, float jday, float& nxtin);
    // Linear interpolation in time between the record in effect and the next one, when the
    // series' switch is on, for every value whose own switch (if any) is on. The ratio is 1 at
    // the date in effect, 0 at the next date and is not clamped; two records of the same date
    // keep the record in effect.
    void interpolate(float jday) const;
};

}  // namespace y4
