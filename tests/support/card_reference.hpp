// The card reference of the user guide (docs/control-file.md) read as the tests that hold it
// against the programs' card tables see it: a card is a heading `### Card N: "LABEL" ...`, its
// fields the rows of the table under it whose first cell is a name in backquotes:
// | `NAME` | first-last | type | unit | meaning |. The words of a keyword field are the
// quoted 8-character texts in backquotes of its meaning; "Model only" there marks a field the
// preprocessor does not read, "any other word" a keyword field that takes any text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace card_reference {

struct Field {
    std::string name;
    int first = 0, last = 0;  // columns
    std::string type;         // integer, real, keyword, name, text
    std::vector<std::string> words;
    bool model_only = false;
    bool any_other = false;  // a keyword field that takes any text: "any other word" has a meaning
    int line = 0;  // line of the document
    int width() const { return last - first + 1; }
    // A list or row: several values of the field on one line.
    bool repeated() const { return type != "text" && width() > 8; }
};

struct Card {
    int number = 0;
    std::string label;
    std::vector<Field> fields;
    int line = 0;
};

inline std::filesystem::path document() {
    return std::filesystem::path(TAVRIN_EXAMPLES).parent_path() / "docs" / "control-file.md";
}

inline std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The cards of the document in its order; a malformed field row is a test failure.
inline std::vector<Card> read_cards() {
    static const std::regex heading(R"(^### Card (\d+): "(.{8})\")");
    static const std::regex name(R"(^`([A-Z0-9]+)`$)");
    static const std::regex columns(R"(^(\d+)-(\d+)$)");
    static const std::regex word(R"re(`"([^"`]{8})"`)re");
    std::vector<Card> cards;
    const auto lines = testing_support::read_lines(document());
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& l = lines[n];
        const int line = static_cast<int>(n) + 1;
        std::smatch m;
        if (std::regex_search(l, m, heading)) {
            cards.push_back({std::stoi(m[1]), m[2], {}, line});
            continue;
        }
        if (l.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        for (std::size_t a = 1, b; (b = l.find('|', a)) != std::string::npos; a = b + 1) cells.push_back(trim(l.substr(a, b - a)));
        std::smatch nm, cm;
        if (cells.size() != 5 || !std::regex_match(cells[0], nm, name) || !std::regex_match(cells[1], cm, columns)) {
            ADD_FAILURE() << document() << ":" << line << ": not a field row | `NAME` | a-b | type | unit | meaning |";
            continue;
        }
        if (cards.empty()) {
            ADD_FAILURE() << document() << ":" << line << ": field row before the first card";
            continue;
        }
        Field f{nm[1], std::stoi(cm[1]), std::stoi(cm[2]), cells[2], {}, false, false, line};
        for (auto it = std::sregex_iterator(cells[4].begin(), cells[4].end(), word); it != std::sregex_iterator(); ++it)
            f.words.push_back((*it)[1]);
        f.model_only = cells[4].find("Model only") != std::string::npos;
        f.any_other = cells[4].find("any other word") != std::string::npos;
        cards.back().fields.push_back(f);
    }
    return cards;
}

// The words trimmed of their blanks, as the programs' messages quote them.
inline std::vector<std::string> trimmed(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    for (const auto& w : words) out.push_back(trim(w));
    return out;
}

}  // namespace card_reference
