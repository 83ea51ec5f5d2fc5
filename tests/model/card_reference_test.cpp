// The card reference of the user guide (docs/control-file.md) against the model's control-file
// reader, on the preprocessor fixture's control file (every kind of card with values): the
// label of every card; the name of the first field of every card (the reader names it when the
// file ends before it); the name and columns of every numeric field (a malformed value there is
// refused naming that field), while the columns of a keyword, name or text are read as they
// stand; no numeric field of the model's beyond the document's last field of a line; and,
// where the build has the keyword table the refusals share, the words of every keyword field.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "model/setup/control_file.hpp"
#include "runtime/errors.hpp"
#include "support/card_reference.hpp"
#include "support/test_support.hpp"
#include "runtime/control_keywords.hpp"

namespace y4 {
namespace {

namespace fs = std::filesystem;
namespace ref = card_reference;

const fs::path FIXTURE = fs::path(TAVRIN_FIXTURES) / "pre" / CONTROL_FILE;

// The error of reading the control file given as lines, or none ("" for both).
struct Outcome {
    bool refused = false;
    std::string message;
    rt::Where where;
};

Outcome read_lines(const std::vector<std::string>& lines) {
    testing_support::TempDir dir;
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    testing_support::write_file(dir / CONTROL_FILE, text);
    State s(dir.path());
    try {
        read_control_file(s);
    } catch (const rt::InputError& e) {
        return {true, e.message(), e.where()};
    }
    return {};
}

// Replaces columns first .. first+7 of a line by text.
void put(std::string& line, int first, const std::string& text) {
    if (line.size() < static_cast<std::size_t>(first + 7)) line.resize(first + 7, ' ');
    line.replace(first - 1, 8, text);
}

// "field NAME" followed by its subscripts or the end of the name.
bool names_field(const std::string& message, const std::string& name) {
    return std::regex_search(message, std::regex("field " + name + "[( ]"));
}

struct CardReference : ::testing::Test {
    std::vector<std::string> lines = testing_support::read_lines(FIXTURE);
    std::vector<ref::Card> cards = ref::read_cards();
    State read{FIXTURE.parent_path()};
    void SetUp() override {
        ASSERT_NO_THROW(read_control_file(read));
        ASSERT_EQ(cards.size(), 179u);
    }
    // Line (1-based) of the card's first data line in the fixture.
    int data_line(const ref::Card& c) const { return read.CARD_LINE.at(static_cast<std::size_t>(c.number)); }
    std::string where(const ref::Card& c, const ref::Field& f) const {
        return f.name + " of card " + std::to_string(c.number) + " (" + ref::document().string() + ":" +
               std::to_string(f.line) + ")";
    }
};

TEST_F(CardReference, LabelsAndFirstFieldsAreTheReadersOwn) {
    for (std::size_t n = 0; n < cards.size(); ++n) {
        const ref::Card& c = cards[n];
        SCOPED_TRACE(ref::document().string() + ":" + std::to_string(c.line));
        EXPECT_EQ(c.number, static_cast<int>(n) + 1);
        EXPECT_EQ(read.CARD_LABEL.at(n + 1), c.label);
        // The file cut before the card's first data line.
        const std::vector<std::string> cut(lines.begin(), lines.begin() + (data_line(c) - 1));
        const Outcome o = read_lines(cut);
        ASSERT_TRUE(o.refused);
        const std::string first = c.fields.front().name;
        EXPECT_TRUE(std::regex_search(o.message, std::regex("beginning with " + first + "(\\(|$)"))) << o.message;
    }
}

TEST_F(CardReference, NumericFieldsAreReadWhereTheDocumentSays) {
    for (const auto& c : cards) {
        int end = 8;  // last column of the first data line's fields
        for (const auto& f : c.fields) {
            end = std::max(end, f.last);
            SCOPED_TRACE(where(c, f));
            std::vector<std::string> edited = lines;
            put(edited[static_cast<std::size_t>(data_line(c) - 1)], f.first, "  1x2x3 ");
            const Outcome o = read_lines(edited);
            if (f.type != "integer" && f.type != "real") {
                EXPECT_FALSE(o.refused) << "read as a number: " << o.message;
                continue;
            }
            ASSERT_TRUE(o.refused) << "a malformed value is read";
            EXPECT_EQ(o.where.line, data_line(c)) << o.message;
            EXPECT_GE(o.where.column, f.first) << o.message;
            EXPECT_LE(o.where.column, f.first + 7) << o.message;
            EXPECT_TRUE(names_field(o.message, f.name)) << o.message;
        }
        // Past the document's last field nothing numeric is read.
        if (end >= 88) continue;
        SCOPED_TRACE("columns " + std::to_string(end + 1) + " of card " + std::to_string(c.number));
        std::vector<std::string> edited = lines;
        put(edited[static_cast<std::size_t>(data_line(c) - 1)], end + 1, "  1x2x3 ");
        const Outcome o = read_lines(edited);
        EXPECT_FALSE(o.refused && o.where.line == data_line(c)) << o.message;
    }
}

// The keyword table the model's refusals and the preprocessor's checks share: every field of it
// is a keyword field of its card here with exactly its words, and every other keyword field here
// is one that takes any text, saying what any other word does.
TEST_F(CardReference, KeywordWordsAreTheSharedTables) {
    namespace kw = rt::control_keywords;
    std::vector<std::string> listed;
    for (const kw::Field& k : kw::kFields) {
        SCOPED_TRACE(std::string(k.name) + " of card " + std::to_string(k.card));
        listed.emplace_back(k.name);
        const ref::Card& c = cards.at(static_cast<std::size_t>(k.card - 1));
        auto f = std::find_if(c.fields.begin(), c.fields.end(), [&](const ref::Field& x) { return x.name == k.name; });
        ASSERT_NE(f, c.fields.end()) << "not among the fields of card " << c.number;
        EXPECT_EQ(f->type, "keyword");
        std::vector<std::string> words(k.words.begin(), k.words.end()), documented = f->words;
        std::sort(words.begin(), words.end());
        std::sort(documented.begin(), documented.end());
        EXPECT_EQ(documented, words);
    }
    for (const auto& c : cards)
        for (const auto& f : c.fields)
            if (f.type == "keyword" && std::find(listed.begin(), listed.end(), f.name) == listed.end()) {
                EXPECT_FALSE(f.words.empty() || !f.any_other) << where(c, f) << ": not in the shared table";
            }
}

}  // namespace
}  // namespace y4
