// READ_CARDS and the reading of one card: the read, the label test, the rows of a table card and
// the count test, each fault ending in the card error.
#include "preprocessor/card_reader.hpp"

#include <string>

#include "preprocessor/allocate.hpp"
#include "preprocessor/card_error.hpp"
#include "runtime/errors.hpp"

namespace pre {

namespace {

enum class Outcome { Read, Malformed };

// The end of the file inside a card is the input library's end-of-file error, as is a malformed
// value on a dimension card; any other malformed value is reported as Malformed.
Outcome read_values(PreState& s, const rt::Format& format, const Items& items, bool library_errors) {
    EndNoticingSource source(s.units.source(CONTROL_UNIT));
    try {
        format.read(source, items.span());
    } catch (const rt::InputError&) {
        if (source.ended() || library_errors) throw;
        return Outcome::Malformed;
    }
    return Outcome::Read;
}

std::string card_format(const Card& card) {
    std::string text = "(";
    for (int k = 0; k < card.skipped_lines; ++k) text += '/';
    text += "A8/";
    text += card.layout;
    text += ')';
    return text;
}

[[noreturn]] void card_error(PreState& s) { FATAL_STOP(s, FatalExit::CardError); }

}  // namespace

std::vector<std::span<const Card>> card_tables() { return {cards_1_to_58(), cards_59_to_179()}; }

void read_card(PreState& s, const Card& card) {
    if (!card.heading.empty()) s.screen.write_list(card.heading);

    const int rows = card.rows ? card.rows(s) : 0;
    Items items;
    items.add(s.CARD_HEADER);
    try {
        if (card.items) card.items(s, items);
        else if (card.row_items && rows >= 1) card.row_items(s, 1, items);
    } catch (const CountTooLarge&) {
        card_error(s);
    }

    const rt::Format format(card_format(card));
    if (read_values(s, format, items, card.library_errors) != Outcome::Read) card_error(s);
    if (!(s.CARD_HEADER == card.label)) card_error(s);

    if (card.row_items && rows >= 2) {
        const rt::Format row_format(card.row_layout);
        for (int r = 2; r <= rows; ++r) {
            Items row;
            try {
                card.row_items(s, r, row);
            } catch (const CountTooLarge&) {
                card_error(s);
            }
            if (read_values(s, row_format, row, false) != Outcome::Read) card_error(s);
        }
    }

    if (card.counts_fit && !card.counts_fit(s)) card_error(s);
}

void READ_CARDS(PreState& s, CardStage stage) {
    if (stage == CardStage::Dimensions) {
        s.screen.write_list("Control file");
        if (s.TITLE.size() != 11) s.TITLE.allocate(11);
    }
    for (std::span<const Card> table : card_tables()) {
        for (const Card& card : table) {
            const bool dimension_stage = card.number <= 5;
            if (dimension_stage != (stage == CardStage::Dimensions)) continue;
            read_card(s, card);
        }
    }
    if (stage == CardStage::Dimensions) COMPUTE_COUNTS(s);
    else s.units.close(CONTROL_UNIT);
}

}  // namespace pre
