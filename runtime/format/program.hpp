// The parsed form of a format text (a flat list of nodes) and the walker that runs it for both
// reading and writing. Internal to the format engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/format.hpp"

namespace rt {

enum class Op : std::uint8_t {
    // data descriptors: each one takes an item
    I, F, E, ES, D, G, A, L,
    // control and character descriptors
    Literal,     // w = offset in Program::literals, d = length
    Skip,        // nX and TRn: w columns to the right
    SkipLeft,    // TLn
    Tab,         // Tn: w = column (1-based)
    Slash,       // ends the record; repeat = count
    Colon,       // stops when no item is left
    Scale,       // kP: w = k
    BlankNull,   // BN
    BlankZero,   // BZ
    SignPlus,    // SP
    SignNone,    // S and SS
    GroupBegin,  // repeat = count, link = index of the matching GroupEnd
    GroupEnd,    // link = index of the matching GroupBegin
};

inline bool is_data(Op op) { return op <= Op::L; }

struct Node {
    Op op;
    bool has_width = false;  // A and L without a width, I without one
    bool has_min = false;    // Iw.m
    std::int32_t repeat = 1;
    std::int32_t w = 0;
    std::int32_t d = 0;      // decimals (F, E, G...) or minimum digits (Iw.m)
    std::int32_t e = 0;      // exponent digits of Ew.dEe (0 = default)
    std::int32_t link = 0;
};

struct Format::Program {
    std::string text;
    std::vector<Node> nodes;
    std::string literals;
    std::size_t reversion = 0;  // where the format starts again when items remain at its end
    bool has_data = false;
};

// How a data descriptor is spelled in messages ("F8.3", "I5", "A").
std::string describe_descriptor(const Node& n);

// The numeric text of a real field or list value, already stripped of blanks, turned into a
// value. implied_decimals and scale apply only when the text has no point / no exponent.
// Returns false when the text is not a real number. Out-of-range values give false with
// *overflow set.
bool parse_real(std::string_view s, int implied_decimals, int scale, bool want_float,
                double* out_double, float* out_float, bool* overflow);
// An integer: optional sign, then digits. False when malformed or out of int range.
bool parse_int(std::string_view s, int* out);

// Runs the program over a handler. The handler provides:
//   bool more();                  items left?
//   void data(const Node&);       consume one item with this descriptor
//   void literal(std::string_view);
//   void control(const Node&);    X, T, TL, TR, P, BN, BZ, S, SP, SS
//   void slash();                 end of record
//   void revert();                end of format with items left: new record
//   std::size_t consumed();       items consumed so far
template <class Handler>
void run_program(const Format::Program& p, Handler& h) {
    struct Level {
        std::size_t begin;
        std::int32_t left;
    };
    Level stack[64];  // nesting depth is checked by the parser
    int depth = 0;
    std::size_t pc = 0;
    const std::size_t n = p.nodes.size();
    std::size_t consumed_at_revert = 0;
    bool reverted = false;
    for (;;) {
        if (pc == n) {
            if (!h.more()) return;
            if (!p.has_data || (reverted && h.consumed() == consumed_at_revert))
                throw FormatError("format \"" + p.text + "\" has no data descriptor for the items left");
            reverted = true;
            consumed_at_revert = h.consumed();
            h.revert();
            pc = p.reversion;
            depth = 0;
            continue;
        }
        const Node& node = p.nodes[pc];
        switch (node.op) {
        case Op::GroupBegin:
            stack[depth++] = Level{pc, node.repeat};
            ++pc;
            break;
        case Op::GroupEnd:
            if (--stack[depth - 1].left > 0) {
                pc = stack[depth - 1].begin + 1;
            } else {
                --depth;
                ++pc;
            }
            break;
        case Op::Colon:
            if (!h.more()) return;
            ++pc;
            break;
        case Op::Slash:
            for (std::int32_t k = 0; k < node.repeat; ++k) h.slash();
            ++pc;
            break;
        case Op::Literal:
            h.literal(std::string_view(p.literals).substr(node.w, node.d));
            ++pc;
            break;
        default:
            if (is_data(node.op)) {
                for (std::int32_t k = 0; k < node.repeat; ++k) {
                    if (!h.more()) return;
                    h.data(node);
                }
            } else {
                h.control(node);
            }
            ++pc;
            break;
        }
    }
}

}  // namespace rt
