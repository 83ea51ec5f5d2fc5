// The unit table: sequential files by unit number. Each open unit holds a buffered stdio stream
// and its byte position. Records are found by reading forward (lines, or binary records framed
// by their length) and, for backspace, by looking back from the position, so no file is held in
// memory: a large output file streams through the buffer. Writing at a position inside a file
// cuts the file there first (the sequential rule: what followed the position is gone).
#include "runtime/units.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace rt {

namespace {
// Serves numbered sequential files, with Units looking a unit up in its table and Unit doing the
// byte work on a stdio stream. The two share the rule that pos and line describe the logical
// position, while mode tells whether the stream has been placed there. Reads and writes go through
// begin_read or begin_write, which seek only when the direction changes. Rewind and backspace just
// change pos and line and set mode to Idle, so the next transfer does the seek. Buffered output
// must be flushed before mode leaves Writing, because flush_writes does nothing in the other
// modes.
constexpr std::size_t kBufferSize = 1 << 16;
// The longest record a formatted read accepts.
constexpr std::size_t kMaxRecord = 100000;

// Strips NUL characters as well as blanks from the right, in any mixture; leading blanks stay.
// Text of blanks alone becomes an empty string.
std::string trim_right(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return std::string(s.substr(0, n));
}

// Stores the low byte first whatever the machine's byte order, so 258 becomes 02 01 00 00. get_u32
// must stay its exact inverse, or existing record marks become unreadable.
void put_u32(unsigned char* p, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(v >> (8 * k));
}
std::uint32_t get_u32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    return v;
}
}  // namespace

// An open file together with its logical position. It is also the RecordSource handed to the
// format engine, so records the engine pulls move pos and line just as a direct read does.
struct Units::Unit : public RecordSource {
    enum class Mode { Idle, Reading, Writing };

    int number = 0;
    std::string name;
    fs::path path;
    Form form = Form::Formatted;
    // Cleared when open could only get the file for reading; begin_write then refuses before
    // anything is changed.
    bool writable = true;
    std::FILE* fp = nullptr;
    // Kept apart from the stream's own offset, which runs ahead when stdio fills its buffer. It is
    // a record boundary between calls, and previous_start depends on that.
    off_t pos = 0;         // byte offset of the current position
    int line = 0;          // records before the current position
    Mode mode = Mode::Idle;
    // False for a device or a pipe: it is written as it is, never positioned or truncated.
    bool regular = true;

    Unit() = default;
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;
    // Covers a unit dropped before it entered the table, as when open throws after fopen. Code
    // that closes fp itself must set it to null, or the stream would be closed twice.
    ~Unit() override {
        if (fp) std::fclose(fp);
    }

    Where where() const override { return Where{number, name, line, 0}; }
    // Names the record being worked on, whereas where() names the last one completed: after three
    // records, where() says 3 and here() says 4.
    Where here() const { return Where{number, name, line + 1, 0}; }

    [[noreturn]] void io_failure(const char* what) const {
        // errno is copied first because building the message may allocate and change it.
        int e = errno;
        throw std::runtime_error(std::string("cannot ") + what + " file " + name + " (unit " +
                                 std::to_string(number) + "): " + std::strerror(e));
    }
    void need(Form f) const {
        if (form != f)
            throw std::logic_error("unit " + std::to_string(number) + " (" + name + ") is " +
                                   (form == Form::Formatted ? "formatted" : "unformatted"));
    }
    int fd() const { return fileno(fp); }

    // This size leaves out bytes still waiting in the stdio buffer, so pending writes have to be
    // flushed before the result is compared with pos.
    off_t file_size() const {
        struct stat st {};
        if (fstat(fd(), &st) != 0) io_failure("examine");
        return st.st_size;
    }

    void flush_writes() {
        if (mode == Mode::Writing && std::fflush(fp) != 0) io_failure("write");
    }

    // Reads n bytes at offset off without moving the stream (pending writes flushed first).
    void read_at(off_t off, void* dst, std::size_t n) {
        flush_writes();
        auto* d = static_cast<unsigned char*>(dst);
        // pread may deliver fewer bytes than asked, so the loop continues with the rest and
        // retries after a signal. End of file inside the range counts as damage, since callers ask
        // only for bytes that should exist. The stream's offset and read-ahead are untouched.
        while (n > 0) {
            ssize_t got = ::pread(fd(), d, n, off);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) throw InputError(here(), "record framing is damaged");
            d += got;
            off += got;
            n -= static_cast<std::size_t>(got);
        }
    }

    // Consecutive reads return at once and keep using the buffer. After a write, the flush and the
    // seek are also what C requires before a stream may switch to input.
    void begin_read() {
        if (mode == Mode::Reading) return;
        flush_writes();
        if (regular && fseeko(fp, pos, SEEK_SET) != 0) io_failure("position");
        mode = Mode::Reading;
    }

    void begin_write() {
        if (!writable) {
            errno = EACCES;
            io_failure("write");
        }
        if (mode == Mode::Writing) return;
        mode = Mode::Writing;
        if (!regular) return;
        if (fseeko(fp, pos, SEEK_SET) != 0) io_failure("position");
        // Cutting at pos makes the new record the last one: after a rewind the whole old content
        // goes, after one backspace only the last record.
        if (ftruncate(fd(), pos) != 0) io_failure("write");
        // A last line without its line end gets one before the new record.
        if (form == Form::Formatted && pos > 0) {
            // With "a\nb" read to its end, pos is 3 and line is 2. The added line end makes pos 4
            // but leaves line alone, because "b" was already counted when it was read.
            char last = 0;
            if (::pread(fd(), &last, 1, pos - 1) == 1 && last != '\n') {
                if (std::fputc('\n', fp) == EOF) io_failure("write");
                ++pos;
            }
        }
    }

    bool next_line(std::string& record) {
        need(Form::Formatted);
        begin_read();
        errno = 0;
        // A record is read up to its line end, but never past kMaxRecord characters: a file with
        // no line ends (a device, a binary file named by mistake) is refused, not read whole.
        record.clear();
        // n counts each byte consumed, line end included, because record alone cannot tell an
        // empty line from the end of the file. An empty line gives n = 1 and succeeds; only n = 0
        // means no record.
        std::size_t n = 0;
        for (int c; (c = getc_unlocked(fp)) != EOF;) {
            ++n;
            if (c == '\n') break;
            // Tested after the line-end check, so a record of exactly 100000 characters still
            // passes when its line end follows.
            if (record.size() == kMaxRecord)
                throw InputError(here(), "record longer than " + std::to_string(kMaxRecord) +
                                             " characters (no line end)");
            record += static_cast<char>(c);
        }
        if (n == 0) {
            if (std::ferror(fp)) io_failure("read");
            return false;
        }
        // pos advances by the raw bytes, before the CR is dropped: "ab\r\n" yields "ab" but moves
        // pos by 4.
        pos += static_cast<off_t>(n);
        if (!record.empty() && record.back() == '\r') record.pop_back();
        ++line;
        return true;
    }

    bool next_record(std::string& record) override { return next_line(record); }

    bool at_end() {
        // begin_write cut off whatever followed, so a unit being written has nothing left to read.
        if (mode == Mode::Writing) return true;
        return pos >= file_size();
    }

    void put_line(std::string_view text) {
        need(Form::Formatted);
        begin_write();
        if ((!text.empty() && std::fwrite(text.data(), 1, text.size(), fp) != text.size()) ||
            std::fputc('\n', fp) == EOF)
            io_failure("write");
        pos += static_cast<off_t>(text.size()) + 1;
        ++line;
    }

    void put_record(std::span<const std::byte> bytes) {
        need(Form::Unformatted);
        // Checked before begin_write, so a refused record does not truncate the file.
        if (bytes.size() > 0x7fffffffu) throw std::length_error("unformatted record too long for " + name);
        begin_write();
        unsigned char mark[4];
        put_u32(mark, static_cast<std::uint32_t>(bytes.size()));
        // The length goes before and after the data; the trailing copy is what lets backspace find
        // the start. Ten data bytes take 18 bytes in the file, hence the 8 added to pos.
        if (std::fwrite(mark, 1, 4, fp) != 4 ||
            (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), fp) != bytes.size()) ||
            std::fwrite(mark, 1, 4, fp) != 4)
            io_failure("write");
        pos += static_cast<off_t>(bytes.size()) + 8;
        ++line;
    }

    std::vector<std::byte> get_record() {
        need(Form::Unformatted);
        begin_read();
        unsigned char mark[4];
        std::size_t got = std::fread(mark, 1, 4, fp);
        if (got == 0) {
            if (std::ferror(fp)) io_failure("read");
            throw InputError(where(), line > 0 ? "missing record: the file ends after record " + std::to_string(line)
                                               : std::string("missing record: the file has no records"));
        }
        if (got < 4) throw InputError(here(), "truncated record");
        std::uint32_t len = get_u32(mark);
        // Comparing the length with the bytes left in the file comes before the allocation, so a
        // damaged mark cannot ask for a buffer of up to 4 GiB.
        if (static_cast<off_t>(len) + 8 > file_size() - pos) throw InputError(here(), "truncated record");
        std::vector<std::byte> data(len);
        unsigned char tail[4];
        if ((len && std::fread(data.data(), 1, len, fp) != len) || std::fread(tail, 1, 4, fp) != 4)
            throw InputError(here(), "truncated record");
        if (get_u32(tail) != len) throw InputError(here(), "record length marks disagree");
        pos += static_cast<off_t>(len) + 8;
        ++line;
        return data;
    }

    // Start of the record that ends at the current position.
    off_t previous_start() {
        if (form == Form::Unformatted) {
            unsigned char mark[4];
            read_at(pos - 4, mark, 4);
            // The trailing mark gives the data length, and 8 covers both marks: at pos 18 with a
            // mark of 10, the start is 0.
            off_t start = pos - 8 - static_cast<off_t>(get_u32(mark));
            if (start < 0) throw InputError(Where{number, name, line, 0}, "record framing is damaged");
            return start;
        }
        off_t end = pos;  // the record's line end, when it has one, is at end-1
        char c = 0;
        read_at(end - 1, &c, 1);
        // The record's own line end is skipped, or the search would stop on it. For "ab\ncd\n"
        // with pos 6, end becomes 5, the search back finds the line end at offset 2, and the
        // record starts at 3.
        if (c == '\n') --end;
        char chunk[4096];
        while (end > 0) {
            off_t from = end > static_cast<off_t>(sizeof chunk) ? end - static_cast<off_t>(sizeof chunk) : 0;
            std::size_t n = static_cast<std::size_t>(end - from);
            read_at(from, chunk, n);
            for (std::size_t k = n; k > 0; --k)
                if (chunk[k - 1] == '\n') return from + static_cast<off_t>(k);
            // No line end in this chunk, so the search goes on with the one before it. Reaching
            // offset 0 means the record is the first in the file.
            end = from;
        }
        return 0;
    }

    void backspace() {
        if (pos <= 0) return;
        // Must run while mode is still Writing: the record to step over may be partly in the
        // buffer, and previous_start reads from the file itself.
        flush_writes();
        pos = previous_start();
        if (line > 0) --line;
        mode = Mode::Idle;
    }

    void rewind() {
        flush_writes();
        pos = 0;
        line = 0;
        mode = Mode::Idle;
    }

    // Counts the records of the file up to end (used when a file opens positioned at its end).
    int count_records(off_t end) {
        long long n = 0;
        if (form == Form::Formatted) {
            char chunk[1 << 16];
            off_t off = 0;
            // Starting with a line end makes an empty file count as 0 records. A final line
            // without one adds a record after the loop, so "a\nb" counts as 2.
            char last = '\n';
            while (off < end) {
                std::size_t want = static_cast<std::size_t>(std::min<off_t>(end - off, sizeof chunk));
                read_at(off, chunk, want);
                for (const char* p = chunk; (p = static_cast<const char*>(std::memchr(p, '\n', chunk + want - p))); ++p) ++n;
                last = chunk[want - 1];
                off += static_cast<off_t>(want);
            }
            if (last != '\n') ++n;
        } else {
            off_t off = 0;
            // Hops from frame to frame by the leading mark alone, without reading the data or
            // comparing the trailing mark.
            while (off + 8 <= end) {
                unsigned char mark[4];
                read_at(off, mark, 4);
                off += static_cast<off_t>(get_u32(mark)) + 8;
                ++n;
            }
        }
        return static_cast<int>(n);
    }
};

Units::Units(fs::path dir) : dir_(std::move(dir)) {}

Units::~Units() {
    // Closing flushes each unit's buffer; a failure here cannot be reported any more.
    for (auto& [number, unit] : units_) {
        if (unit->fp) std::fclose(unit->fp);
        // Null keeps ~Unit from closing the stream again when the map is destroyed.
        unit->fp = nullptr;
    }
}

fs::path Units::path_of(std::string_view name) const {
    fs::path p(trim_right(name));
    return p.is_absolute() ? p : dir_ / p;
}

namespace {
// A path as the file system resolves it, so that "./a", "dir/../a" and a link to a are one file.
fs::path canonical_form(const fs::path& p) {
    // weakly_canonical also accepts a path whose last parts do not exist yet, which matters for an
    // output about to be created. If resolving fails, the path is only tidied as text.
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}
}  // namespace

// Entries in inputs_ outlast close, so a file already read and closed is still found. If it was
// opened OLD more than once, the first unit wins.
int Units::input_unit(std::string_view name) const {
    const fs::path p = canonical_form(path_of(name));
    for (const auto& [path, unit] : inputs_)
        if (path == p) return unit;
    return 0;
}

int Units::other_unit(int unit, std::string_view name) const {
    const fs::path p = canonical_form(path_of(name));
    // Scratch units have no path, and devices are not regular; neither can match.
    for (const auto& [number, u] : units_)
        if (number != unit && u->regular && !u->path.empty() && canonical_form(u->path) == p) return number;
    return 0;
}

bool Units::exists(std::string_view name) const {
    std::error_code ec;
    return fs::exists(path_of(name), ec);
}

void Units::open(int unit, std::string_view name, Status status, Form form, Position position) {
    // The old file is closed first, so its data is flushed even if the same name is opened again.
    // The new unit enters the table only at the end; if anything throws before that, the number
    // stays unopened.
    close(unit);
    auto u = std::make_unique<Unit>();
    u->number = unit;
    u->name = trim_right(name);
    u->form = form;
    const Where where{unit, u->name, 0, 0};
    if (status == Status::Scratch) {
        u->fp = std::tmpfile();
        if (!u->fp) throw InputError(where, std::string("cannot open a scratch file: ") + std::strerror(errno));
    } else {
        u->path = path_of(u->name);
        const std::string p = u->path.string();
        std::error_code ec;
        const bool present = fs::exists(u->path, ec);
        if (present && fs::is_directory(u->path, ec)) throw InputError(where, "cannot open file: it is a directory");
        auto open_existing = [&] {
            u->fp = std::fopen(p.c_str(), "r+b");
            // Only a refusal of write access leads to a read-only stream. Other errors leave fp
            // null and are reported below.
            if (!u->fp && (errno == EACCES || errno == EROFS || errno == EPERM)) {
                u->fp = std::fopen(p.c_str(), "rb");
                u->writable = false;
            }
        };
        switch (status) {
        case Status::Old:
            if (!present) throw InputError(where, "cannot open file: it does not exist");
            open_existing();
            break;
        case Status::New:
            if (present) throw InputError(where, "cannot open file: it already exists");
            // The x flag makes creation fail if the file has appeared since the check above,
            // instead of emptying it.
            u->fp = std::fopen(p.c_str(), "w+bx");
            break;
        case Status::Unknown:
            if (present) open_existing();
            else u->fp = std::fopen(p.c_str(), "w+b");
            break;
        case Status::Replace:
        case Status::Scratch:
            u->fp = std::fopen(p.c_str(), "w+b");
            break;
        }
        if (!u->fp) throw InputError(where, std::string("cannot open file: ") + std::strerror(errno));
    }
    // setvbuf is only allowed before the first input or output on the stream.
    std::setvbuf(u->fp, nullptr, _IOFBF, kBufferSize);
    {
        struct stat st {};
        u->regular = fstat(u->fd(), &st) != 0 || S_ISREG(st.st_mode);
    }
    if (status == Status::Scratch) u->path.clear();
    if (position == Position::Append) {
        off_t end = u->file_size();
        // Counting the existing records lets line numbers in later messages continue from the real
        // end of the file.
        u->line = u->count_records(end);
        u->pos = end;
    }
    if (status == Status::Old) inputs_.emplace_back(canonical_form(u->path), unit);
    units_[unit] = std::move(u);
}

bool Units::is_open(int unit) const { return units_.count(unit) != 0; }

void Units::close(int unit, Disposition disposition) {
    auto it = units_.find(unit);
    if (it == units_.end()) return;
    std::unique_ptr<Unit> u = std::move(it->second);
    // Removed from the table before fclose, so the number is free again even when closing throws.
    units_.erase(it);
    int rc = std::fclose(u->fp);
    // Saved because removing the file may change errno. A close failure is reported only for a
    // file that is kept.
    int e = errno;
    u->fp = nullptr;
    if (disposition == Disposition::Delete && !u->path.empty()) {
        std::error_code ec;
        fs::remove(u->path, ec);
    }
    if (rc != 0 && disposition == Disposition::Keep) {
        errno = e;
        u->io_failure("close");
    }
}

void Units::close_all() {
    while (!units_.empty()) close(units_.begin()->first);
}

// Unlike the calls that go through get, a number that is not open is ignored here. Data is passed
// to the system, not forced to disk.
void Units::flush(int unit) {
    auto it = units_.find(unit);
    if (it != units_.end()) it->second->flush_writes();
}

Units::Unit& Units::get(int unit) {
    auto it = units_.find(unit);
    if (it == units_.end()) throw std::logic_error("unit " + std::to_string(unit) + " is not open");
    return *it->second;
}

const Units::Unit& Units::get(int unit) const { return const_cast<Units*>(this)->get(unit); }

void Units::rewind(int unit) { get(unit).rewind(); }
void Units::backspace(int unit) { get(unit).backspace(); }
bool Units::at_end(int unit) { return get(unit).at_end(); }

// At the end of the file the engine reports the missing record, naming the file's last line.
void Units::read(int unit, const Format& format, std::span<const InItem> items) {
    Unit& u = get(unit);
    u.need(Form::Formatted);
    format.read(u, items);
}

bool Units::read_or_end(int unit, const Format& format, std::span<const InItem> items) {
    Unit& u = get(unit);
    u.need(Form::Formatted);
    // The form is checked before the end test, so using an unformatted unit here throws even when
    // no record is left.
    if (u.at_end()) return false;
    format.read(u, items);
    return true;
}

void Units::read_list(int unit, std::span<const InItem> items, ListReals reals) {
    Unit& u = get(unit);
    u.need(Form::Formatted);
    list_read(u, items, reals);
}

bool Units::read_line(int unit, std::string& line) { return get(unit).next_line(line); }

void Units::write(int unit, const Format& format, std::span<const OutItem> items) {
    Unit& u = get(unit);
    u.need(Form::Formatted);
    for (const std::string& record : format.write(items)) u.put_line(record);
}

void Units::write_list(int unit, std::span<const OutItem> items) { get(unit).put_line(list_write(items)); }

void Units::write_line(int unit, std::string_view line) { get(unit).put_line(line); }

void Units::write_record(int unit, std::span<const std::byte> bytes) { get(unit).put_record(bytes); }

std::vector<std::byte> Units::read_record(int unit) { return get(unit).get_record(); }

// The reference points into the unit and ends when it is closed or its number reopened; the same
// holds for source.
const std::string& Units::name(int unit) const { return get(unit).name; }

int Units::line(int unit) const { return get(unit).line; }

RecordSource& Units::source(int unit) { return get(unit); }

}  // namespace rt
