// The card reference of the user guide (docs/control-file.md) against the preprocessor's card
// tables: the same cards with the same labels in the same order, on each card's first data line
// the same fields (count, columns and type) as the card's layout reads, and for every keyword
// field the preprocessor checks, the words its error message accepts. Fields the document marks
// "Model only" are those the preprocessor does not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "control_checks_support.hpp"
#include "preprocessor/reading/card_reader.hpp"
#include "support/card_reference.hpp"

namespace {

namespace ref = card_reference;

// One field slot of a card layout: its type letter, first column and width.
struct Slot {
    char type;
    int first, width;
};

// The slots of a layout such as "(:8X,2F8.0,I8)", from column 1.
std::vector<Slot> slots(std::string_view layout) {
    std::vector<Slot> out;
    std::string text;
    for (char c : layout)
        if (c != '(' && c != ')' && c != ':' && c != ' ') text += c;
    int column = 1;
    std::size_t a = 0;
    while (a <= text.size()) {
        std::size_t b = text.find(',', a);
        if (b == std::string::npos) b = text.size();
        const std::string token = text.substr(a, b - a);
        a = b + 1;
        if (token.empty()) continue;
        std::size_t k = 0;
        int repeat = 0;
        while (k < token.size() && std::isdigit(static_cast<unsigned char>(token[k]))) repeat = repeat * 10 + (token[k++] - '0');
        const char type = token[k];
        if (type == 'X') {
            column += repeat;
            continue;
        }
        const int width = std::stoi(token.substr(k + 1));
        for (int r = 0; r < std::max(repeat, 1); ++r) {
            out.push_back({type, column, width});
            column += width;
        }
    }
    return out;
}

bool same_type(const Slot& slot, const ref::Field& f) {
    switch (slot.type) {
    case 'I': return f.type == "integer";
    case 'F': return f.type == "real";
    case 'A': return slot.width == 72 ? f.type == "text" : f.type == "keyword" || f.type == "name";
    default: return false;
    }
}

std::vector<const pre::Card*> table_cards() {
    std::vector<const pre::Card*> out;
    for (auto table : pre::card_tables())
        for (const auto& c : table) out.push_back(&c);
    return out;
}

// The fixture's control file as given, read by the card reader, for the values each card reads.
struct ReadFixture {
    testing_support::TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s{dir.path(), screen, clock};
    ReadFixture() {
        pre_test::write_fixture_case(dir, pre_test::fixture_lines());
        screen.open(pre::SCREEN_UNIT, "preprocessor");
        pre_test::read_control_file(s);
    }
};

// A control file given as lines with the rest of the fixture, read, set up and checked as the
// run does; the errors of the control-value checks alone.
std::vector<std::string> control_value_errors(const std::vector<std::string>& control) {
    testing_support::TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s{dir.path(), screen, clock};
    pre_test::write_fixture_case(dir, control);
    screen.open(pre::SCREEN_UNIT, "preprocessor");
    pre_test::read_control_file(s);
    pre::READ_BATHYMETRY_BLOCKS(s);
    pre::READ_GRAPH_NAMES(s);
    s.units.close(s.NUNIT);
    for (int pass = 0; pass < 2; ++pass) {
        s.units.open(pre::ERROR_UNIT, "pre.err", rt::Status::Replace);
        s.units.open(pre::WARNING_UNIT, "pre.wrn", rt::Status::Replace);
        if (pass == 0) {
            pre::SET_UP_CHECKS(s);
            pre::CHECK_BATHYMETRY(s);
        } else {
            pre::CHECK_CONTROL_VALUES(s);
        }
        s.units.close(pre::ERROR_UNIT);
        s.units.close(pre::WARNING_UNIT);
    }
    return testing_support::read_lines(dir / "pre.err");
}

TEST(CardReference, NamesEveryCardOfTheTablesWithItsLabelInOrder) {
    const auto doc = ref::read_cards();
    const auto tables = table_cards();
    ASSERT_EQ(doc.size(), tables.size()) << "cards in " << ref::document();
    for (std::size_t n = 0; n < doc.size(); ++n) {
        SCOPED_TRACE(ref::document().string() + ":" + std::to_string(doc[n].line));
        EXPECT_EQ(doc[n].number, tables[n]->number);
        EXPECT_EQ(doc[n].label, tables[n]->label);
        EXPECT_FALSE(doc[n].fields.empty()) << "card " << doc[n].number << " has no field table";
    }
}

// Each card's first data line as its layout reads it: the fields the card's values fill (all
// of them, or fewer when the card reads fewer than the layout has room for) in the document's
// order, columns and types, the model's own fields aside. A list or row field is the whole
// layout of one type.
TEST(CardReference, FieldsAreTheColumnsAndTypesOfEachCardsLayout) {
    ReadFixture f;
    const auto doc = ref::read_cards();
    const auto tables = table_cards();
    ASSERT_EQ(doc.size(), tables.size());
    for (std::size_t n = 0; n < doc.size(); ++n) {
        const pre::Card& card = *tables[n];
        SCOPED_TRACE("card " + std::to_string(card.number) + " (" + ref::document().string() + ":" +
                     std::to_string(doc[n].line) + ")");
        std::vector<ref::Field> fields;
        for (const auto& field : doc[n].fields)
            if (!field.model_only) fields.push_back(field);
        const std::vector<Slot> layout = slots(card.layout);
        ASSERT_FALSE(layout.empty()) << card.layout;
        pre::Items items;
        if (card.items != nullptr)
            card.items(f.s, items);
        else
            card.row_items(f.s, 1, items);

        if (fields.size() == 1 && fields[0].repeated()) {
            const ref::Field& list = fields[0];
            EXPECT_EQ(list.first, layout.front().first) << list.name;
            EXPECT_EQ(list.last, layout.back().first + layout.back().width - 1) << list.name;
            for (const Slot& slot : layout) EXPECT_TRUE(same_type(slot, list)) << list.name << " " << card.layout;
            continue;
        }
        ASSERT_GT(items.size(), 0u) << "the fixture gives this card no value to read";
        const std::size_t read = std::min(items.size(), layout.size());
        ASSERT_EQ(fields.size(), read) << "fields of the document against the values of layout " << card.layout;
        for (std::size_t k = 0; k < read; ++k) {
            EXPECT_EQ(fields[k].first, layout[k].first) << fields[k].name;
            EXPECT_EQ(fields[k].width(), layout[k].width) << fields[k].name;
            EXPECT_TRUE(same_type(layout[k], fields[k])) << fields[k].name << " is " << fields[k].type << " in the document";
        }
    }
}

// The fixture with both branches flat checks clean. A keyword field set to a word of none of its
// fields, on its card's first data line, draws an error that shows the field and quotes the
// words the check accepts: those are the document's words. A field the preprocessor does not
// check in this fixture draws nothing.
TEST(CardReference, KeywordWordsAreThoseThePreprocessorAccepts) {
    const std::string wrong = "XQXQXQXQ";
    std::set<std::string> checked;
    for (const auto& card : ref::read_cards()) {
        for (const auto& field : card.fields) {
            if (field.type != "keyword" || field.model_only) continue;
            SCOPED_TRACE(field.name + " of card " + std::to_string(card.number) + " (" + ref::document().string() + ":" +
                         std::to_string(field.line) + ")");
            EXPECT_FALSE(field.words.empty()) << "a keyword field without its words";
            std::vector<std::string> lines = pre_test::flat_fixture_lines();
            const int header = pre_test::line_of(lines, card.label);
            ASSERT_GT(header, 0);
            std::string& data = lines[static_cast<std::size_t>(header)];
            if (data.size() < static_cast<std::size_t>(field.first + 7)) data.resize(field.first + 7, ' ');
            data.replace(field.first - 1, 8, wrong);

            const auto errors = control_value_errors(lines);
            auto hit = std::find_if(errors.begin(), errors.end(),
                                    [](const std::string& e) { return e.find("QXQ") != std::string::npos; });
            if (hit == errors.end()) continue;
            checked.insert(field.name);
            std::vector<std::string> accepted;
            static const std::regex quoted("\"([^\"]*)\"");
            const std::string tail = hit->substr(hit->find("QXQ"));
            for (auto it = std::sregex_iterator(tail.begin(), tail.end(), quoted); it != std::sregex_iterator(); ++it)
                accepted.push_back(ref::trim((*it)[1]));
            std::vector<std::string> words = ref::trimmed(field.words);
            std::sort(accepted.begin(), accepted.end());
            std::sort(words.begin(), words.end());
            EXPECT_EQ(words, accepted) << *hit;
        }
    }
    // The switches of the transport, the heat exchange and the output control are among them.
    for (const char* name : {"SLTRC", "SLHTC", "AZC", "SNPC", "PTRC", "CCC"}) EXPECT_EQ(checked.count(name), 1u) << name;
}

}  // namespace
