// READ_CARDS: the control file read card by card, each card proved by its label.
//
// A card is one entry of a card table (Card below); the reader does the same for every entry:
//   1. write the entry's group heading, if it has one;
//   2. one read with "(" + skipped lines + "A8/" + layout + ")": the ignored line(s), the label
//      line into CARD_HEADER, then the card's values (for a table card only its first row);
//   3. the label test: CARD_HEADER against the entry's label, all 8 characters;
//   4. a table card's rows 2 to r, one read each with the row layout;
//   5. the entry's count test: a count read by this card that is larger than the array it sizes,
//      named after the card error's report.
// A malformed field or a failed test takes the card error (the dimension cards excepted: a
// malformed field there is the input library's error); an end of the file inside a card is the
// input library's end-of-file error. Tables are listed in card order by card_tables(); a later
// table of cards is appended there.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "preprocessor/state/pre_state.hpp"
#include "runtime/format/format.hpp"

namespace pre {

// A unit as the format engine's record source, noting whether a read met the end of the file
// (the control file's cards and the bathymetry blocks tell that end from a malformed value).
class EndNoticingSource : public rt::RecordSource {
public:
    explicit EndNoticingSource(rt::RecordSource& inner) : inner_(inner) {}
    bool next_record(std::string& record) override {
        if (inner_.next_record(record)) return true;
        ended_ = true;
        return false;
    }
    rt::Where where() const override { return inner_.where(); }
    bool ended() const { return ended_; }

private:
    rt::RecordSource& inner_;
    bool ended_ = false;
};

// A count larger than the array it would fill: turned into a card error by the reader.
class CountTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The values one read statement takes, in order; list helpers refuse a count past an array.
class Items {
public:
    template <class... T>
    void add(T&... x) {
        (items_.emplace_back(&x), ...);
    }
    // Elements 1 .. n of a one-dimensional array.
    template <class A>
    void list(A& a, int n) {
        if (n > a.size()) throw CountTooLarge("count past array");
        for (int j = 1; j <= n; ++j) add(a(j));
    }
    // Elements 1 .. n of column col of a two-dimensional array.
    template <class A>
    void column(A& a, int col, int n) {
        if (n > 0 && (col < 1 || col > a.extent2() || n > a.extent1())) throw CountTooLarge("count past array");
        for (int j = 1; j <= n; ++j) add(a(j, col));
    }
    std::span<const rt::InItem> span() const { return items_; }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<rt::InItem> items_;
};

struct Card {
    int number;
    std::string_view label;       // 8 characters, compared exactly
    std::string_view layout;      // data layout after the label line (a table card's first row)
    std::string_view heading;     // group heading written before the card, or empty
    void (*items)(PreState&, Items&);  // the values of the card (nullptr for a table card)
    // Table cards: the number of rows, the values of row r (1-based) and the layout of rows 2..r.
    int (*rows)(const PreState&) = nullptr;
    void (*row_items)(PreState&, int row, Items&) = nullptr;
    std::string_view row_layout = {};
    // Counts read by this card that size later cards: the first one larger than its array, named
    // with its limit ("NDLT = 11 exceeds its limit NDAY = 10"); empty when every count fits.
    std::string (*count_too_large)(const PreState&) = nullptr;
    int skipped_lines = 1;        // lines ignored before the label line (two for the title card)
    bool library_errors = false;  // dimension cards: a malformed field is the input library's error
};

// "NAME = count exceeds its limit LIMIT = limit" when count is larger than limit; empty otherwise.
std::string past_limit(std::string_view name, int count, std::string_view limit_name, int limit);
// The first waterbody's count(JW) larger than limit, as past_limit names it with "NAME(JW)".
std::string past_limit_in_any(const PreState& s, const IArr1& count, std::string_view name,
                              std::string_view limit_name, int limit);

// The card tables in card order: cards 1 to 58, then cards 59 to 179.
std::vector<std::span<const Card>> card_tables();
std::span<const Card> cards_1_to_58();
std::span<const Card> cards_59_to_179();

enum class CardStage { Dimensions, Rest };

// Stage Dimensions: the section heading, cards 1 to 5 and the derived counts. Stage Rest: every
// later card; the control file is then closed. Ends the run through the card error on a fault.
void READ_CARDS(PreState& s, CardStage stage);

// Reads one card as described above (exposed for the tests).
void read_card(PreState& s, const Card& card);

}  // namespace pre
