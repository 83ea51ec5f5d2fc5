// The unit table: open statuses, sequential positioning (rewind, backspace, append, the cut
// when writing inside a file), formatted and unformatted records, end-of-file handling.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/units.hpp"
#include "support/test_support.hpp"

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {
// An empty view may have a null data pointer, which memcpy must not be given even for zero bytes,
// hence the test for empty.
std::vector<std::byte> bytes_of(std::string_view s) {
    std::vector<std::byte> b(s.size());
    if (!s.empty()) std::memcpy(b.data(), s.data(), s.size());
    return b;
}
// The length is passed explicitly, so zero bytes inside a record do not end the text.
std::string text_of(const std::vector<std::byte>& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }
}  // namespace

TEST(Units, OpenStatusesRefuseWhatTheyMust) {
    TempDir dir;
    rt::Units u(dir.path());
    try {
        u.open(10, "y4_con.npt", rt::Status::Old);
        FAIL() << "OLD opened a missing file";
    } catch (const rt::InputError& e) {
        EXPECT_EQ(e.where().unit, 10);
        EXPECT_EQ(e.where().file, "y4_con.npt");
        EXPECT_EQ(e.message(), "cannot open file: it does not exist");
        EXPECT_NE(std::string(e.what()).find("y4_con.npt"), std::string::npos);
    }
    // A refused open leaves the unit closed and creates no file.
    EXPECT_FALSE(u.is_open(10));
    EXPECT_FALSE(u.exists("y4_con.npt"));

    write_file(dir / "here.npt", "x\n");
    // New refuses a file that exists, and must do so before touching it: the contents are checked
    // just below.
    EXPECT_THROW(u.open(11, "here.npt", rt::Status::New), rt::InputError);
    EXPECT_EQ(read_file(dir / "here.npt"), "x\n");
    // Replace may create a file but not the directories leading to it.
    EXPECT_THROW(u.open(12, "no/such/dir/out.opt", rt::Status::Replace), rt::InputError);
}

TEST(Units, CloseKeepDeleteAndDestructorFlush) {
    TempDir dir;
    {
        // The inner block ends the life of the unit table, so that its destructor has run before
        // left.opt is read below.
        rt::Units u(dir.path());
        u.open(40, "gone.opt", rt::Status::Replace);
        u.write_line(40, "a");
        // Delete removes the file even though a record has just been written to it.
        u.close(40, rt::Disposition::Delete);
        EXPECT_FALSE(u.exists("gone.opt"));
        u.close(40);  // closing a closed unit is no error

        // A name from a fixed-length field keeps its trailing blanks until opened.
        u.open(41, "kept.opt      ", rt::Status::New);
        EXPECT_EQ(u.name(41), "kept.opt");
        u.write_line(41, "first");
        u.write_line(41, "second");
        u.open(42, "left.opt", rt::Status::Replace);
        u.write_line(42, "still here");
        u.close(41);
        // Read while the table is still alive, so it is close itself that must bring the records
        // to disk.
        EXPECT_EQ(read_file(dir / "kept.opt"), "first\nsecond\n");
        // unit 42 is left open: the destructor keeps and flushes it
    }
    EXPECT_EQ(read_file(dir / "left.opt"), "still here\n");
}

TEST(Units, FormattedWriteRewindRead) {
    TempDir dir;
    rt::Units u(dir.path());
    u.open(40, "t.opt", rt::Status::Replace);
    // I5 gives "    3" and F8.2 gives "    1.50", a record of 13 characters before its line end.
    u.write(40, rt::Format("(I5,F8.2)"), {3, 1.5f});
    u.write_line(40, "plain text");
    u.write_list(40, {7, 0.1f});
    u.rewind(40);
    // The line number counts the records before the current position, so it is 0 at the start of
    // the file and 3 after the three reads below.
    EXPECT_EQ(u.line(40), 0);

    int i = 0;
    float f = 0.0f;
    // The records are read back by the same kinds of call that wrote them, in the same order: by
    // format, as a plain line, then list-directed.
    u.read(40, rt::Format("(I5,F8.2)"), {&i, &f});
    EXPECT_EQ(i, 3);
    EXPECT_EQ(f, 1.5f);
    std::string s;
    ASSERT_TRUE(u.read_line(40, s));
    EXPECT_EQ(s, "plain text");
    int j = 0;
    float g = 0.0f;
    u.read_list(40, {&j, &g});
    EXPECT_EQ(j, 7);
    EXPECT_EQ(g, 0.1f);
    EXPECT_EQ(u.line(40), 3);
    EXPECT_TRUE(u.at_end(40));
    u.close(40);
    std::string file = read_file(dir / "t.opt");
    // Records end in a bare line feed on every platform, with no carriage return.
    EXPECT_EQ(file.find('\r'), std::string::npos);
    // The first record takes 13 + 1 characters and the second 10 + 1, which makes the 25 compared.
    EXPECT_EQ(file.substr(0, 25), "    3    1.50\nplain text\n");
}

TEST(Units, CrlfAndLastLineWithoutLineEnd) {
    TempDir dir;
    // Covers three line ends in one file: CR LF, LF alone and none at all. The CR is not part of
    // the record, and the unended "three" still counts as one, so only the fourth read returns
    // false.
    write_file(dir / "in.npt", "one\r\ntwo\nthree");
    rt::Units u(dir.path());
    u.open(10, "in.npt", rt::Status::Old);
    std::string a, b, c, d;
    ASSERT_TRUE(u.read_line(10, a));
    ASSERT_TRUE(u.read_line(10, b));
    ASSERT_TRUE(u.read_line(10, c));
    EXPECT_FALSE(u.read_line(10, d));
    EXPECT_EQ(a + "|" + b + "|" + c, "one|two|three");
    u.write_line(10, "four");  // the unfinished last line is ended first
    u.close(10);
    // The CR of the first line stays in the file: writing at the end leaves the earlier records as
    // they were.
    EXPECT_EQ(read_file(dir / "in.npt"), "one\r\ntwo\nthree\nfour\n");
}

TEST(Units, BackspaceOnReadAndWrittenFiles) {
    TempDir dir;
    write_file(dir / "in.npt", "r1\nr2\nr3\n");
    rt::Units u(dir.path());
    u.open(10, "in.npt", rt::Status::Old);
    std::string s;
    u.backspace(10);  // at the first record: no change
    u.read_line(10, s);
    u.read_line(10, s);
    u.backspace(10);
    EXPECT_EQ(u.line(10), 1);
    u.read_line(10, s);
    EXPECT_EQ(s, "r2");
    // Two records have been read, so two steps back reach the start and the next read gives r1.
    u.backspace(10);
    u.backspace(10);
    u.read_line(10, s);
    EXPECT_EQ(s, "r1");

    // Written file: backspace then read gives the last record; a write there replaces it.
    u.open(40, "out.opt", rt::Status::Replace);
    for (const char* r : {"a", "b", "c"}) u.write_line(40, r);
    u.backspace(40);
    ASSERT_TRUE(u.read_line(40, s));
    EXPECT_EQ(s, "c");
    // Reading "c" moved the position behind it again, so another step back is needed before the
    // write can take its place.
    u.backspace(40);
    u.write_line(40, "X");
    u.close(40);
    EXPECT_EQ(read_file(dir / "out.opt"), "a\nb\nX\n");
}

TEST(Units, AppendAndWritingInsideAFileCutsIt) {
    TempDir dir;
    write_file(dir / "log.opt", "1\n2\n");
    write_file(dir / "data.npt", "1\n2\n3\n4\n5\n");
    rt::Units u(dir.path());
    // Append starts behind the last record. The existing records are counted although none was
    // read through this unit, so the line number is already 2.
    u.open(40, "log.opt", rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append);
    EXPECT_EQ(u.line(40), 2);
    EXPECT_TRUE(u.at_end(40));
    u.write_line(40, "3");
    u.close(40);
    EXPECT_EQ(read_file(dir / "log.opt"), "1\n2\n3\n");

    u.open(41, "data.npt", rt::Status::Unknown);
    std::string s;
    u.read_line(41, s);
    u.read_line(41, s);
    // The position is behind record 2, so the write makes "new" the third and last record and
    // drops the old 3, 4 and 5.
    u.write_line(41, "new");
    EXPECT_TRUE(u.at_end(41));
    u.rewind(41);
    std::vector<std::string> got;
    while (u.read_line(41, s)) got.push_back(s);
    EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "new"}));

    // UNKNOWN without reading, then writing: the file starts again.
    u.open(41, "data.npt");
    u.write_line(41, "only");
    u.close(41);
    EXPECT_EQ(read_file(dir / "data.npt"), "only\n");
}

TEST(Units, UnformattedRecordsRoundTrip) {
    TempDir dir;
    rt::Units u(dir.path());
    // The lengths 0, 3 and 1000 cover an empty record, a short one, and one whose length needs
    // more than one byte.
    u.open(50, "kfl.bin", rt::Status::Replace, rt::Form::Unformatted);
    const std::string big(1000, 'z');
    for (const std::string& r : {std::string(), std::string("abc"), big}) u.write_record(50, bytes_of(r));
    u.close(50);
    std::string file = read_file(dir / "kfl.bin");
    // Each record carries its length in four bytes before and after the data, which adds 8 bytes a
    // record: 1003 + 24 = 1027 in all.
    ASSERT_EQ(file.size(), 0u + 3u + 1000u + 3u * 8u);
    // The empty record takes bytes 0 to 7, so "abc" starts at 8 and takes 4 + 3 + 4 = 11 bytes.
    // The size is given to the string because the literal holds zero bytes.
    EXPECT_EQ(file.substr(8, 11), std::string("\x03\0\0\0abc\x03\0\0\0", 11));
    // 1000 is 0x03E8, stored with the low byte first.
    EXPECT_EQ(file.substr(19, 4), std::string("\xe8\x03\0\0", 4));

    u.open(50, "kfl.bin", rt::Status::Old, rt::Form::Unformatted);
    EXPECT_TRUE(u.read_record(50).empty());
    EXPECT_EQ(text_of(u.read_record(50)), "abc");
    EXPECT_EQ(text_of(u.read_record(50)), big);
    EXPECT_TRUE(u.at_end(50));
    EXPECT_THROW(u.read_record(50), rt::InputError);
    // The failed read left the position behind record 3. Two steps back pass over the long record
    // and "abc", so "abc" is read next.
    u.backspace(50);
    u.backspace(50);
    EXPECT_EQ(text_of(u.read_record(50)), "abc");

    u.open(50, "kfl.bin", rt::Status::Old, rt::Form::Unformatted, rt::Position::Append);
    EXPECT_EQ(u.line(50), 3);
    u.write_record(50, bytes_of("d"));
    u.close(50);
    // One byte of data and two lengths of four bytes add 9.
    EXPECT_EQ(read_file(dir / "kfl.bin").size(), file.size() + 9u);

    // A record cut short is refused, not read past the file's end.
    write_file(dir / "cut.bin", std::string("\x10\0\0\0ab", 6));
    u.open(51, "cut.bin", rt::Status::Old, rt::Form::Unformatted);
    EXPECT_THROW(u.read_record(51), rt::InputError);
}

TEST(Units, EndOfFile) {
    TempDir dir;
    write_file(dir / "met.npt", "header\n   12\n");
    rt::Units u(dir.path());
    u.open(40, "met.npt", rt::Status::Old);
    rt::Format f("(I5)");
    std::string s;
    u.read_line(40, s);
    int v = -1;
    EXPECT_TRUE(u.read_or_end(40, f, {&v}));
    EXPECT_EQ(v, 12);
    // Reset, because v still holds 12 from the read before: only then does the check below show
    // that reaching the end leaves the item alone.
    v = -1;
    EXPECT_FALSE(u.read_or_end(40, f, {&v}));
    EXPECT_EQ(v, -1);
    try {
        // The same end of file that read_or_end reports as false is an error for read.
        u.read(40, f, {&v});
        FAIL() << "read past the end";
    } catch (const rt::InputError& e) {
        // A result of 0 from rfind with start 0 means the message begins with this text.
        EXPECT_EQ(e.message().rfind("missing record", 0), 0u) << e.message();
        EXPECT_EQ(e.where().file, "met.npt");
        EXPECT_EQ(e.where().unit, 40);
        EXPECT_EQ(e.where().line, 2);  // the file's last line
        EXPECT_NE(std::string(e.what()).find("met.npt:2"), std::string::npos) << e.what();
    }
    EXPECT_THROW(u.read_list(40, {&v}), rt::InputError);
}

TEST(Units, RecordWithoutLineEndIsRefusedPastTheLimit) {
    TempDir dir;
    // The limit counts the record's characters without its line end. The second record has exactly
    // 100000 and is accepted; the third has one more and no line end.
    write_file(dir / "long.npt", "first\n" + std::string(100000, 'x') + "\n" + std::string(100001, 'y'));
    rt::Units u(dir.path());
    u.open(40, "long.npt", rt::Status::Old);
    std::string line;
    ASSERT_TRUE(u.read_line(40, line));
    ASSERT_TRUE(u.read_line(40, line));
    EXPECT_EQ(line.size(), 100000u);
    try {
        u.read_line(40, line);
        FAIL() << "an over-long record was read";
    } catch (const rt::InputError& e) {
        EXPECT_EQ(e.where().file, "long.npt");
        // The record being read is named, not the last one completed, which was 2.
        EXPECT_EQ(e.where().line, 3);
        EXPECT_EQ(e.message(), "record longer than 100000 characters (no line end)");
    }
}

// A device named as an output is written as it is: no truncation, no positioning.
TEST(Units, DeviceOutputIsWrittenWithoutTruncation) {
    rt::Units u(".");
    // The absolute path is used instead of a name under the table's directory. Replace on an
    // ordinary file would start it afresh.
    u.open(45, "/dev/null", rt::Status::Replace);
    u.write_line(45, "a record");
    u.write(45, rt::Format("(I5)"), {42});
    // The close is checked too, since output still held back may reach the device only then.
    EXPECT_NO_THROW(u.close(45));
}
