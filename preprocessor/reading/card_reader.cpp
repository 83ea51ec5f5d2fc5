// READ_CARDS and the reading of one card: the read, the label test, the rows of a table card and
// the count test, each fault ending in the card error.
#include "preprocessor/reading/card_reader.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "preprocessor/state/allocate.hpp"
#include "preprocessor/state/card_error.hpp"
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
// The card error of a count larger than its array: the report names the count.
[[noreturn]] void count_error(PreState& s, std::string_view what) {
    CARD_ERROR(s, s.CON, ERROR_UNIT, s.CARD_HEADER, CARD_ERROR_MESSAGE, what);
}

// The largest count of a dimension card, the largest grid and the most values a grid of
// constituents may hold: beyond them the arrays sized from the cards would not fit in memory.
constexpr long long kMaxCount = 100000;
constexpr long long kMaxCells = 10000000;
constexpr long long kMaxCellValues = 250000000;
// The most memory all the arrays sized by the dimension cards may take together.
constexpr long long kMaxArrayBytes = 2048LL * 1024 * 1024;

// All dimension cards read: the arrays they size together, each count within its own limit,
// may still be too large (NWB x NDAY dates, NCT x NBR concentrations, ...): refused at the last
// dimension card, naming the counts above 1000.
template <class Refuse>
void check_array_bytes(PreState& s, const Refuse& refuse) {
    const long double bytes = array_bytes(s);
    if (bytes <= kMaxArrayBytes) return;
    const std::pair<const char*, int> counts[] = {
        {"NWB", s.NWB}, {"NBR", s.NBR}, {"IMX", s.IMX}, {"KMX", s.KMX},  {"NTR", s.NTR},   {"NST", s.NST},
        {"NIW", s.NIW}, {"NWD", s.NWD}, {"NGT", s.NGT}, {"NSP", s.NSP},  {"NPI", s.NPI},   {"NPU", s.NPU},
        {"NGC", s.NGC}, {"NSS", s.NSS}, {"NAL", s.NAL}, {"NEP", s.NEP}, {"NBOD", s.NBOD}, {"NDAY", s.NDAY}};
    std::string large;
    for (int floor : {1000, 0}) {
        for (const auto& [name, value] : counts)
            if (value > floor) large += std::string(large.empty() ? "" : ", ") + name + " = " + std::to_string(value);
        if (!large.empty()) break;
    }
    refuse(1, "the arrays of these dimensions would take " +
                  std::to_string(static_cast<long long>(bytes / (1024 * 1024))) + " MB, more than the " +
                  std::to_string(kMaxArrayBytes / (1024 * 1024)) + " MB this program can hold (" + large + ")");
}

// A dimension card just read whose counts could not be held is refused as an input error at its
// line, naming the count, the limit and the card.
void check_dimension_counts(PreState& s, const Card& card) {
    struct Count {
        const char* name;
        long long value;
    };
    std::vector<Count> counts;
    switch (card.number) {
    case 2: counts = {{"NWB", s.NWB}, {"NBR", s.NBR}, {"IMX", s.IMX}, {"KMX", s.KMX}}; break;
    case 3:
        counts = {{"NTR", s.NTR}, {"NST", s.NST}, {"NIW", s.NIW}, {"NWD", s.NWD},
                  {"NGT", s.NGT}, {"NSP", s.NSP}, {"NPI", s.NPI}, {"NPU", s.NPU}};
        break;
    case 4: counts = {{"NGC", s.NGC}, {"NSS", s.NSS}, {"NAL", s.NAL}, {"NEP", s.NEP}, {"NBOD", s.NBOD}}; break;
    case 5: counts = {{"NDAY", s.NDAY}}; break;
    default: return;
    }
    const std::string in_card = " (card " + std::to_string(card.number) + " \"" + std::string(card.label) + "\")";
    auto refuse = [&](int field, const std::string& what) {
        throw rt::InputError(rt::Where{CONTROL_UNIT, s.CONFN.trimmed(), s.units.line(CONTROL_UNIT), 9 + 8 * (field - 1)},
                             what + in_card);
    };
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k].value < 0)
            refuse(static_cast<int>(k) + 1, std::string(counts[k].name) + " = " + std::to_string(counts[k].value) +
                                                " is negative: a count is 0 or more");
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k].value > kMaxCount)
            refuse(static_cast<int>(k) + 1, std::string(counts[k].name) + " = " + std::to_string(counts[k].value) +
                                                " exceeds the largest count " + std::to_string(kMaxCount) +
                                                " whose arrays this program can hold");
    const long long cells = std::max(0LL + s.IMX, 0LL) * std::max(0LL + s.KMX, 0LL);
    if (card.number == 2 && cells > kMaxCells)
        refuse(4, "IMX x KMX = " + std::to_string(cells) + " cells exceeds the " + std::to_string(kMaxCells) +
                      " cells whose arrays this program can hold");
    if (card.number == 4) {
        const long long planes = 14LL + s.NGC + s.NSS + s.NAL + s.NBOD + std::max(0, s.NEP) + PreDims::NDC + PreDims::NFL;
        if (cells * planes > kMaxCellValues)
            refuse(1, "a grid of " + std::to_string(cells) + " cells with " + std::to_string(planes) +
                          " constituent, epiphyton, derived and flux planes exceeds the " +
                          std::to_string(kMaxCellValues) + " values this program can hold");
    }
    if (card.number == 5) check_array_bytes(s, refuse);
}

}  // namespace

std::string past_limit(std::string_view name, int count, std::string_view limit_name, int limit) {
    if (count <= limit) return {};
    return std::string(name) + " = " + std::to_string(count) + " exceeds its limit " + std::string(limit_name) + " = " +
           std::to_string(limit);
}

std::string past_limit_in_any(const PreState& s, const IArr1& count, std::string_view name,
                              std::string_view limit_name, int limit) {
    for (int jw = 1; jw <= s.NWB; ++jw)
        if (count(jw) > limit)
            return past_limit(std::string(name) + "(" + std::to_string(jw) + ")", count(jw), limit_name, limit);
    return {};
}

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

    // A dimension card's own limits (no negative count, none too large for memory) come before
    // the count test, which a negative count could fail only by accident.
    if (card.number <= 5) check_dimension_counts(s, card);
    if (card.count_too_large) {
        const std::string what = card.count_too_large(s);
        if (!what.empty()) count_error(s, what);
    }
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
