// The unit table: sequential files opened by unit number, formatted (records of text) or
// unformatted (binary records, each framed by its 4-byte length before and after).
// File names are resolved against the run directory given at construction.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"

namespace rt {

enum class Status { Old, New, Unknown, Replace, Scratch };  // OLD must exist, NEW must not
enum class Position { Rewind, Append };                      // where the file opens
enum class Form { Formatted, Unformatted };
enum class Disposition { Keep, Delete };

class Units {
public:
    explicit Units(std::filesystem::path dir = ".");
    ~Units();  // closes every open unit, keeping its file
    Units(const Units&) = delete;
    Units& operator=(const Units&) = delete;

    const std::filesystem::path& directory() const { return dir_; }
    std::filesystem::path path_of(std::string_view name) const;
    bool exists(std::string_view name) const;

    // Opens name on unit; an open unit is closed first. OLD on a missing file, NEW on an existing
    // one, or a file that cannot be created throws InputError naming the file and unit.
    void open(int unit, std::string_view name, Status status = Status::Unknown,
              Form form = Form::Formatted, Position position = Position::Rewind);
    bool is_open(int unit) const;
    void close(int unit, Disposition disposition = Disposition::Keep);  // a closed unit is no error
    void close_all();
    void flush(int unit);

    void rewind(int unit);
    void backspace(int unit);  // back one record; at the first record, no change
    bool at_end(int unit);     // true when no record is left to read

    // ---- formatted ----
    // Reads one record through the format (more when the format or reversion asks); at the end of
    // the file throws InputError "missing record" naming the file, the unit and the line.
    void read(int unit, const Format& format, std::span<const InItem> items);
    void read(int unit, const Format& format, std::initializer_list<InItem> items) {
        read(unit, format, std::span<const InItem>(items.begin(), items.size()));
    }
    // As read, but returns false (reading nothing) when the file is at its end.
    bool read_or_end(int unit, const Format& format, std::span<const InItem> items);
    bool read_or_end(int unit, const Format& format, std::initializer_list<InItem> items) {
        return read_or_end(unit, format, std::span<const InItem>(items.begin(), items.size()));
    }
    void read_list(int unit, std::span<const InItem> items, ListReals reals = ListReals::Finite);
    void read_list(int unit, std::initializer_list<InItem> items) {
        read_list(unit, std::span<const InItem>(items.begin(), items.size()));
    }
    // One whole record as text (CR stripped); false at the end of the file.
    bool read_line(int unit, std::string& line);

    void write(int unit, const Format& format, std::span<const OutItem> items);
    void write(int unit, const Format& format, std::initializer_list<OutItem> items) {
        write(unit, format, std::span<const OutItem>(items.begin(), items.size()));
    }
    void write_list(int unit, std::span<const OutItem> items);
    void write_list(int unit, std::initializer_list<OutItem> items) {
        write_list(unit, std::span<const OutItem>(items.begin(), items.size()));
    }
    void write_line(int unit, std::string_view line);

    // ---- unformatted ----
    void write_record(int unit, std::span<const std::byte> bytes);
    // Reads the next record; at the end of the file throws InputError.
    std::vector<std::byte> read_record(int unit);

    // The unit an input of this run (a file opened OLD, open or closed since) was read on, when
    // name is that same file; 0 otherwise. An output about to be created asks this first.
    int input_unit(std::string_view name) const;
    // The unit other than `unit` on which the same regular file is open, 0 when none (a device
    // takes any number of writers). An output about to be created asks this too.
    int other_unit(int unit, std::string_view name) const;

    // The file name a unit was opened with, and the number of the last record read or written.
    const std::string& name(int unit) const;
    int line(int unit) const;
    // A record source over a unit, for the format engine (reads advance the unit).
    RecordSource& source(int unit);

    struct Unit;  // one open file; defined by the implementation

private:
    Unit& get(int unit);
    const Unit& get(int unit) const;
    std::filesystem::path dir_;
    std::map<int, std::unique_ptr<Unit>> units_;
    // The files opened OLD, by their canonical path, with the unit each was read on.
    std::vector<std::pair<std::filesystem::path, int>> inputs_;
};

}  // namespace rt
