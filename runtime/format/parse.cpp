// Parsing a format text into its flat program (Format's constructor), once per format.
#include <cctype>
#include <string>

#include "runtime/format/program.hpp"

namespace rt {

namespace {

// Turns a format text into a flat vector of nodes by recursive descent: parse_all picks the range
// to read, parse_list walks it and calls itself for a group, and descriptor, width and literal
// fill in single nodes. They share the cursor pos_ and the bound end_, and append to the Program
// passed in. A last pass over the nodes finds where reversion restarts. Malformed text throws
// FormatError out of the constructor. The constant here caps the recursion.
constexpr int kMaxDepth = 64;

// One object serves one parse_all call, since nodes are appended and never cleared.
class Parser {
public:
    Parser(std::string_view text, Format::Program& p) : s_(text), p_(p) {}

    void parse_all() {
        std::size_t begin = 0, end = s_.size();
        skip_blanks_in(begin, end);
        // Enclosing parentheses are optional: strip them when the first '(' closes at the end.
        if (begin < end && s_[begin] == '(' && matching(begin) == last_nonblank(end)) {
            pos_ = begin + 1;
            end_ = last_nonblank(end);
        } else {
            // The first parenthesis stays when it closes early, as in (I5),(F8.2), which is read
            // as two groups. One that never closes also comes here and fails later in parse_list.
            pos_ = begin;
            end_ = end;
        }
        parse_list(0);
        if (pos_ < end_) fail("unexpected ')'");
        // Reversion: the last top-level group, with its repeat count; else the whole format.
        int level = 0;
        for (std::size_t k = 0; k < p_.nodes.size(); ++k) {
            if (p_.nodes[k].op == Op::GroupBegin) {
                // Later groups overwrite earlier ones: I5,2(F8.2),3(A4) has its groups beginning
                // at nodes 1 and 4, so 4 is kept. Inner groups are met at a level above 0 and
                // passed over.
                if (level == 0) p_.reversion = k;
                ++level;
            } else if (p_.nodes[k].op == Op::GroupEnd) {
                --level;
            } else if (is_data(p_.nodes[k].op)) {
                p_.has_data = true;
            }
        }
    }

private:
    // pos_ indexes the whole text, enclosing parentheses included, so the position counts from 1
    // in the text as given. Some callers move pos_ back first, to point at the culprit.
    [[noreturn]] void fail(const std::string& what) const {
        throw FormatError("bad format \"" + std::string(s_) + "\": " + what + " at character " +
                          std::to_string(pos_ + 1));
    }

    void skip_blanks_in(std::size_t& b, std::size_t e) const {
        while (b < e && (s_[b] == ' ' || s_[b] == '\t')) ++b;
    }
    std::size_t last_nonblank(std::size_t e) const {
        while (e > 0 && (s_[e - 1] == ' ' || s_[e - 1] == '\t')) --e;
        return e - 1;
    }
    // Index of the ')' matching the '(' at k, skipping quoted literals; npos when none.
    std::size_t matching(std::size_t k) const {
        int level = 0;
        for (std::size_t j = k; j < s_.size(); ++j) {
            char c = s_[j];
            if (c == '\'' || c == '"') {
                for (++j; j < s_.size(); ++j) {
                    if (s_[j] == c) {
                        if (j + 1 < s_.size() && s_[j + 1] == c) ++j;
                        else break;
                    }
                }
            } else if (c == '(') {
                ++level;
            } else if (c == ')') {
                if (--level == 0) return j;
            }
        }
        return std::string_view::npos;
    }

    void skip_blanks() { skip_blanks_in(pos_, end_); }
    bool at_end() { skip_blanks(); return pos_ >= end_; }
    // '\0' stands for the end of the range, so callers compare without a bounds check. Skipping
    // blanks leaves pos_ on the character returned.
    char peek() { skip_blanks(); return pos_ < end_ ? s_[pos_] : '\0'; }
    char upper() { return static_cast<char>(std::toupper(static_cast<unsigned char>(peek()))); }
    bool digit() { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }

    // An unsigned number; blanks inside are allowed, as in the classic notation.
    std::int32_t number() {
        if (!digit()) fail("expected a number");
        long long v = 0;
        // digit() moves past blanks first, so "F 1 0.2" gets the width 10.
        while (digit()) {
            v = v * 10 + (s_[pos_++] - '0');
            if (v > 1000000000) fail("number too large");
        }
        return static_cast<std::int32_t>(v);
    }

    // The reference is good only until the next add, which may move the vector's storage.
    Node& add(Op op) {
        p_.nodes.push_back(Node{});
        p_.nodes.back().op = op;
        return p_.nodes.back();
    }

    // Reads items up to a ')' or the end and leaves the ')' for the caller. Commas between items
    // are optional, so 1PE12.4 gives a scale node and then an E node, but a leading, doubled or
    // trailing comma fails.
    void parse_list(int depth) {
        if (depth >= kMaxDepth) fail("groups nested too deeply");
        bool need_item = false;  // after a comma an item must follow
        bool any = false;
        for (;;) {
            if (at_end() || peek() == ')') {
                if (need_item) fail("missing descriptor after ','");
                return;
            }
            char c = peek();
            if (c == ',') {
                if (need_item || !any) fail("missing descriptor before ','");
                ++pos_;
                need_item = true;
                continue;
            }
            need_item = false;
            any = true;
            if (c == '/' ) { ++pos_; add(Op::Slash); continue; }
            if (c == ':') { ++pos_; add(Op::Colon); continue; }
            if (c == '\'' || c == '"') { literal(c); continue; }
            bool negative = false;
            if (c == '+' || c == '-') {
                negative = c == '-';
                ++pos_;
                if (!digit()) fail("expected a scale factor");
            }
            bool counted = digit();
            std::int32_t count = counted ? number() : 1;
            char u = upper();
            if (negative || (counted && u == 'P')) {
                if (u != 'P') fail("a sign is allowed only before P");
                ++pos_;
                add(Op::Scale).w = negative ? -count : count;
                continue;
            }
            if (counted && u == '/') {
                if (count == 0) fail("repeat count 0");
                ++pos_;
                add(Op::Slash).repeat = count;
                continue;
            }
            if (u == 'X') {
                ++pos_;
                add(Op::Skip).w = count;
                continue;
            }
            // P and X are handled above this check because their number is a value, not a repeat:
            // 0P and 0X are accepted, 0I5 is not.
            if (counted && count == 0) fail("repeat count 0");
            if (u == '(') {
                // The position is kept so that an unclosed group is reported at its own '('.
                std::size_t open = pos_++;
                std::size_t begin = p_.nodes.size();
                add(Op::GroupBegin).repeat = count;
                parse_list(depth + 1);
                if (peek() != ')') { pos_ = open; fail("'(' without its ')'"); }
                ++pos_;
                std::size_t end = p_.nodes.size();
                // The two ends are linked by index, because the recursive call may have moved the
                // nodes. For 2(I5) alone, begin is 0 and end is 2, so node 0 links to 2 and node 2
                // to 0.
                add(Op::GroupEnd).link = static_cast<std::int32_t>(begin);
                p_.nodes[begin].link = static_cast<std::int32_t>(end);
                continue;
            }
            if (u == '\0') fail("expected a descriptor");
            descriptor(counted, count);
        }
    }

    // Reads s_ directly instead of through peek, so that blanks inside the quotes are kept.
    void literal(char quote) {
        ++pos_;
        std::size_t off = p_.literals.size();
        for (;;) {
            if (pos_ >= end_) fail("unterminated literal");
            char c = s_[pos_++];
            if (c == quote) {
                if (pos_ < end_ && s_[pos_] == quote) { ++pos_; p_.literals += c; continue; }
                break;
            }
            p_.literals += c;
        }
        // Literals share one string, and the node holds the offset in w and the length in d. As
        // the first literal, 'it''s' gives 0 and 4.
        Node& n = add(Op::Literal);
        n.w = static_cast<std::int32_t>(off);
        n.d = static_cast<std::int32_t>(p_.literals.size() - off);
    }

    // After the letter(s): w[.d[Ee]] as the descriptor allows.
    void width(Node& n, bool needs_d) {
        if (digit()) {
            n.has_width = true;
            n.w = number();
            if (peek() == '.') {
                ++pos_;
                n.d = number();
                // After F or D an E is left unread and begins the next descriptor, so F8.2E10.3 is
                // two items. After E, ES or G it brings the exponent width, as in E12.4E3.
                if (upper() == 'E' && (n.op == Op::E || n.op == Op::ES || n.op == Op::G)) {
                    ++pos_;
                    n.e = number();
                    if (n.e == 0) fail("exponent width 0");
                }
            } else if (needs_d && n.op != Op::F) {
                fail("expected '.d' after the width");
            }
        } else if (needs_d) {
            fail("expected a width");
        }
    }

    void descriptor(bool counted, std::int32_t count) {
        char u = upper();
        ++pos_;
        auto control = [&](Op op) {
            if (counted) fail("a repeat count is not allowed here");
            add(op);
        };
        switch (u) {
        case 'I': {
            Node& n = add(Op::I);
            n.repeat = count;
            if (digit()) {
                // has_width separates I0, whose width is zero, from a bare I, which has none.
                n.has_width = true;
                n.w = number();
                if (peek() == '.') { ++pos_; n.has_min = true; n.d = number(); }
            }
            return;
        }
        case 'F': { Node& n = add(Op::F); n.repeat = count; width(n, true); return; }
        case 'D': { Node& n = add(Op::D); n.repeat = count; width(n, true); return; }
        case 'G': { Node& n = add(Op::G); n.repeat = count; width(n, true); return; }
        case 'E': {
            Op op = Op::E;
            if (upper() == 'S') { ++pos_; op = Op::ES; }
            Node& n = add(op);
            n.repeat = count;
            width(n, true);
            return;
        }
        case 'A': case 'L': {
            Node& n = add(u == 'A' ? Op::A : Op::L);
            n.repeat = count;
            if (digit()) {
                n.has_width = true;
                n.w = number();
                if (n.w == 0) fail("width 0");
            }
            return;
        }
        case 'T': {
            if (counted) fail("a repeat count is not allowed before T");
            char v = upper();
            Op op = Op::Tab;
            // TRn becomes the same node as nX: TR5 and 5X both give Skip with w 5.
            if (v == 'L') { ++pos_; op = Op::SkipLeft; }
            else if (v == 'R') { ++pos_; op = Op::Skip; }
            std::int32_t k = number();
            // Tab columns count from 1, while TL0 and TR0 pass as moves of no distance.
            if (op == Op::Tab && k == 0) fail("T0");
            add(op).w = k;
            return;
        }
        case 'B': {
            char v = upper();
            ++pos_;
            if (v == 'N') control(Op::BlankNull);
            else if (v == 'Z') control(Op::BlankZero);
            else { --pos_; fail("expected BN or BZ"); }
            return;
        }
        case 'S': {
            char v = upper();
            if (v == 'P') { ++pos_; control(Op::SignPlus); }
            else if (v == 'S') { ++pos_; control(Op::SignNone); }
            else control(Op::SignNone);
            return;
        }
        default:
            --pos_;
            fail(std::string("unknown descriptor '") + s_[pos_] + "'");
        }
    }

    std::string_view s_;
    Format::Program& p_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

}  // namespace

// Rebuilds a descriptor's text from its node, without the repeat count: 3E12.4E2 gives "E12.4E2",
// a bare A gives "A", and an op outside the list gives "?".
std::string describe_descriptor(const Node& n) {
    std::string s;
    switch (n.op) {
    case Op::I: s = "I"; break;
    case Op::F: s = "F"; break;
    case Op::E: s = "E"; break;
    case Op::ES: s = "ES"; break;
    case Op::D: s = "D"; break;
    case Op::G: s = "G"; break;
    case Op::A: s = "A"; break;
    case Op::L: s = "L"; break;
    default: return "?";
    }
    if (n.has_width) {
        s += std::to_string(n.w);
        bool real = n.op == Op::F || n.op == Op::E || n.op == Op::ES || n.op == Op::D || n.op == Op::G;
        if (real || n.has_min) s += "." + std::to_string(n.d);
        if (n.e > 0) s += "E" + std::to_string(n.e);
    }
    return s;
}

// The program keeps its own copy of the text, and the parser views the caller's only during this
// call. Copies of a Format share one read-only program.
Format::Format(std::string_view text) {
    auto p = std::make_shared<Program>();
    p->text = std::string(text);
    Parser(text, *p).parse_all();
    program_ = std::move(p);
}

const std::string& Format::text() const { return program_->text; }

}  // namespace rt
