// Time-series records (one line per station and due step) and withdrawal-output records (flow,
// flow-weighted temperature, concentrations and derived constituents of all water leaving the
// grid or a branch at each output segment), and the start-up check of their stations.
#include "model/output/time_series_output.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/output/output_files.hpp"
#include "model/state/start_values.hpp"
#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "model/structures/dissolved_gas.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

using Items = std::vector<rt::OutItem>;

// Index of the derived constituent that write_withdrawal_record computes itself when a release
// passes a gas-exchanging spillway or gate; in other cases CDER supplies it.
constexpr int DO_SATURATION = 16;  // derived constituent: dissolved-oxygen percent saturation

// The format is parsed on the first call and the same object is returned afterwards; the other
// format functions here work alike.
const rt::Format& g10_format() {
    static const rt::Format f("(G10.3)");
    return f;
}
const rt::Format& g8_format() {
    static const rt::Format f("(G8.3)");
    return f;
}
// One F10.2 field more than time_series_format, for the ice thickness. The numeric fields must
// match the items write_time_series_record puts before the text cells: JDAY and ten values here,
// JDAY and nine without ice.
const rt::Format& time_series_ice_format() {
    static const rt::Format f("(F10.3,10F10.2,1000A)");
    return f;
}
const rt::Format& time_series_format() {
    static const rt::Format f("(F10.3,9F10.2,1000A)");
    return f;
}
const rt::Format& withdrawal_value_format() {
    static const rt::Format f("(F8.3,F8.2)");
    return f;
}
const rt::Format& withdrawal_texts_format() {
    static const rt::Format f("(F10.3,1000A10)");
    return f;
}

// The value written with the format into a text cell of N characters, its trailing blanks moved
// to the front.
template <std::size_t N>
rt::Text<N> right_adjusted_cell(const rt::Format& format, float v) {
    // G editing leaves four trailing blanks after a value written without exponent: 12.345 under
    // G10.3 gives "  12.3    ", which becomes "      12.3", so the columns line up on the right.
    return right_adjusted(rt::Text<N>(format.write({v}).front()));
}

// One waterbody with ice calculation is enough to give every station's record the ice column,
// whichever waterbody the station lies in.
bool any_ice(const State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw)
        if (s.ICE_CALC(jw)) return true;
    return false;
}

// Flow-weighted sums of one withdrawal over its layers.
struct WithdrawalSums {
    float q = 0.0f, t = 0.0f;
    // Sized by all constituents rather than the active ones, so a constituent number indexes them
    // directly.
    std::vector<float> c, d;  // (NCT), (NDC), 1-based through index - 1
};

}  // namespace

// The range takes in one boundary segment beyond each end of the waterbody. The result 0 is not a
// valid waterbody index, and write_time_series_record uses the result unchecked, so
// check_station_layers has to refuse such stations first.
int station_waterbody(const State& s, int i) {
    for (int jw = 1; jw <= s.NWB; ++jw)
        if (s.US(s.BS(jw)) - 1 <= i && i <= s.DS(s.BE(jw)) + 1) return jw;
    return 0;
}

int station_layer(const State& s, int n, int jw) {
    const int i = s.ITSR(n);
    // The cast drops the fraction: ETSR = -3.7 selects layer 3.
    if (s.ETSR(n) < 0.0f) return static_cast<int>(std::fabs(s.ETSR(n)));
    // The comparison is strict, so a depth lying exactly on a layer bottom belongs to the layer
    // below: with bottoms at 1, 2 and 3 m, ETSR = 2.0 gives the third layer.
    for (int k = s.KTWB(jw); k <= s.KB(i); ++k)
        if (s.ETSR(n) < s.DEPTHB(k, i)) return k;
    return s.KB(i);
}

void check_station_layers(const State& s) {
    if (!s.TSRON) return;
    for (int n = 1; n <= s.NITSR; ++n) {
        // The waterbody test comes before KB(i) is read, so the layer test works only on a segment
        // that a waterbody covers. (n - 1) / 9 counts groups of nine stations from 0: stations 1
        // to 9 give 0, station 10 gives 1.
        const int i = s.ITSR(n);
        if (station_waterbody(s, i) == 0)
            refuse_at_card(s, 88, (n - 1) / 9, "time-series station " + std::to_string(n) + " lies in segment " + std::to_string(i) +
                          ", which belongs to no waterbody");
        // A depth needs no check, because station_layer falls back to the bottom layer when the
        // depth is too large.
        if (s.ETSR(n) >= 0.0f) continue;
        const int k = static_cast<int>(std::fabs(s.ETSR(n)));
        if (k < 1 || k > s.KB(i))
            refuse_at_card(s, 89, (n - 1) / 9, "time-series station " + std::to_string(n) + " (segment ITSR = " + std::to_string(i) +
                          "): layer selector ETSR = " + shown(s.ETSR(n)) + " gives layer " + std::to_string(k) +
                          ", expected a layer from 1 to the segment's bottom layer " + std::to_string(s.KB(i)));
    }
}

void write_time_series_record(State& s) {
    const bool ice = any_ice(s);
    const auto& format = ice ? time_series_ice_format() : time_series_format();
    Items items;
    for (int n = 1; n <= s.NITSR; ++n) {
        const int i = s.ITSR(n);
        const int jw = station_waterbody(s, i);
        // JW in the state is overwritten for each station and keeps the last station's waterbody
        // after the return.
        s.JW = jw;
        const int k = station_layer(s, n, jw);

        for (int a = 1; a <= s.NAC; ++a) {
            // The time-series cells are indexed by position a in the active list, whereas the
            // withdrawal cells below are indexed by constituent number.
            const int jc = s.CN(a);
            s.CTSRTEXT(a) = right_adjusted_cell<10>(g10_format(), s.CONC_KIN(k, i, jc) * s.CMULT(jc));
        }
        for (int a = 1; a <= s.NACD(jw); ++a) {
            const int jd = s.CDN(a, jw);
            s.CDTSRTEXT(a) = right_adjusted_cell<10>(g10_format(), s.CDER(k, i, jd) * s.CDMULT(jd));
        }
        for (int je = 1; je <= s.NEP; ++je)
            s.EPITSRTEXT(je) = right_adjusted_cell<10>(g10_format(), s.EPIBIO(k, i, je));

        items.clear();
        items.insert(items.end(), {s.JDAY, s.DLT, s.ELWS(i), s.T2(k, i), s.QC(i), s.SRON(jw) * 1.06f, s.ET(i),
                                   s.DEPTHB(s.KB(i), i), s.B(s.KTI(i), i), s.SHADE(i)});
        if (ice) items.emplace_back(s.ICETH(i));
        for (int a = 1; a <= s.NAC; ++a) items.emplace_back(s.CTSRTEXT(a));
        for (int je = 1; je <= s.NEP; ++je) items.emplace_back(s.EPITSRTEXT(je));
        // The derived columns follow the waterbody's own active list, so records of stations in
        // different waterbodies can differ in length.
        for (int a = 1; a <= s.NACD(jw); ++a) items.emplace_back(s.CDTSRTEXT(a));
        s.units.write(s.TSRUNIT(n), format, items);
    }
}

// For each output segment, flow times value is summed over withdrawals and over branches ending
// there, and only then divided by the total flow. A withdrawal of 2 at 10 degrees and a branch
// outflow of 6 at 14 degrees give (20 + 84) / 8 = 13 degrees.
void write_withdrawal_record(State& s) {
    WithdrawalSums w;
    w.c.assign(static_cast<std::size_t>(s.NCT), 0.0f);
    w.d.assign(static_cast<std::size_t>(State::NDC), 0.0f);
    Items items;

    for (int j = 1; j <= s.NIWDO; ++j) {
        const int seg = s.IWDO(j);
        s.QOUTWDO(j) = 0.0f;
        s.TOUTWDO(j) = 0.0f;
        for (int jc = 1; jc <= s.NCT; ++jc) s.COUTWDO(jc, j) = 0.0f;
        for (int jd = 1; jd <= State::NDC; ++jd) {
            s.CDOUTWDO(jd, j) = 0.0f;
            s.CDOUTBR(jd) = 0.0f;
        }

        // Lateral withdrawals and structure releases leaving at the segment this step; water
        // delivered into another branch's upstream inflow does not leave the grid here.
        for (int jwd = 1; jwd <= s.JWD; ++jwd) {
            if (s.WD_INSTR(jwd) != 0 || s.QWD(jwd) == 0.0f || s.IWD(jwd) != seg) continue;
            // The sums are shared by all withdrawals, so they must be cleared for each one or
            // earlier water would be counted again.
            w.q = w.t = 0.0f;
            std::fill(w.c.begin(), w.c.end(), 0.0f);
            std::fill(w.d.begin(), w.d.end(), 0.0f);

            // Finds the waterbody whose branch range holds the withdrawal's branch. The search
            // stops at NWB, so the last waterbody is taken without being tested.
            int jww = 1;
            while (jww < s.NWB && !(s.BS(jww) <= s.JBWD(jwd) && s.JBWD(jwd) <= s.BE(jww))) ++jww;
            const double elev = s.EL(s.KTWB(jww), seg) - s.Z(seg) * s.COSA(s.JBWD(jwd));
            // Pressure factor for the water-surface elevation in metres, used to scale oxygen
            // saturation: 500 m gives about 0.942.
            s.PALT = static_cast<float>(std::pow(1.0 - elev / 1000.0 / static_cast<double>(44.3f), 5.25));

            // The first flagged spillway and the first flagged gate are taken; when both exist,
            // the spillway is used below.
            int spill = 0, gate = 0;
            for (int js = 1; js <= s.NSP && spill == 0; ++js)
                if (s.SPILL_GAS_WD(jwd, js)) spill = js;
            for (int jg = 1; jg <= s.NGT && gate == 0; ++jg)
                if (s.GATE_GAS_WD(jwd, jg)) gate = jg;
            const bool gas = spill != 0 || gate != 0;

            for (int k = s.KTW(jwd); k <= s.KBW(jwd); ++k) {
                const float q = s.QSW(k, jwd);
                const float t = s.T1(k, seg);
                w.q += q;
                w.t += q * t;
                for (int a = 1; a <= s.NAC; ++a) {
                    const int jc = s.CN(a);
                    if (jc != s.NDO || !gas) {
                        w.c[jc - 1] += s.CONC_KIN(k, seg, jc) * q;
                        continue;
                    }
                    // A local copy is adjusted for the structure, so the concentration held for
                    // the grid is not overwritten here.
                    float c = s.CONC_KIN(k, seg, s.NDO);
                    if (spill != 0)
                        TOTAL_DISSOLVED_GAS(s, GAS_SPILLWAY, spill, t, c);
                    else
                        TOTAL_DISSOLVED_GAS(s, GAS_GATE, gate, t, c);
                    const float sat0 = std::exp(7.7117f - 1.31403f * std::log(t + 45.93f));
                    // Percent saturation of the released water, weighted by flow. At 20 degrees
                    // sat0 is about 9.1; with PALT = 0.942, c = 10 gives about 117 percent.
                    w.d[DO_SATURATION - 1] += c / (sat0 * s.PALT) * 100.0f * q;
                    w.c[jc - 1] += c * q;
                }
                for (int a = 1; a <= s.NACD(jww); ++a) {
                    const int jd = s.CDN(a, jww);
                    // Already summed above from the adjusted oxygen; adding CDER too would count
                    // it twice.
                    if (jd == DO_SATURATION && gas) continue;
                    w.d[jd - 1] += s.CDER(k, seg, jd) * q;
                }
            }

            s.QOUTWDO(j) += w.q;
            s.TOUTWDO(j) += w.t;
            for (int a = 1; a <= s.NAC; ++a) s.COUTWDO(s.CN(a), j) += w.c[s.CN(a) - 1];
            for (int a = 1; a <= s.NACD(jww); ++a) s.CDOUTWDO(s.CDN(a, jww), j) += w.d[s.CDN(a, jww) - 1];
        }

        // Branches ending at the segment.
        for (int jw = 1; jw <= s.NWB; ++jw)
            for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
                if (s.DS(jb) != seg) continue;
                s.QOUTWDO(j) += s.QSUM(jb);
                // TOUT and COUT are multiplied by the branch flow to turn them into sums that can
                // be added to those of the withdrawals.
                s.TOUTWDO(j) += s.TOUT(jb) * s.QSUM(jb);
                for (int a = 1; a <= s.NAC; ++a) s.COUTWDO(s.CN(a), j) += s.COUT(s.CN(a), jb) * s.QSUM(jb);
                for (int k = s.KTWB(jw); k <= s.KB(seg); ++k)
                    for (int a = 1; a <= s.NACD(jw); ++a) {
                        const int jd = s.CDN(a, jw);
                        // Derived constituents are weighted layer by layer with QOUT, since no
                        // branch outflow value is used for them.
                        s.CDOUTBR(jd) += s.CDER(k, seg, jd) * s.QOUT(k, jb);
                    }
                for (int a = 1; a <= s.NACD(jw); ++a) s.CDOUTWDO(s.CDN(a, jw), j) += s.CDOUTBR(s.CDN(a, jw));
            }

        // Flow-weighted values; with no flow the sums are written as they are.
        const float q = s.QOUTWDO(j);
        if (q != 0.0f) {
            s.TOUTWDO(j) /= q;
            for (int a = 1; a <= s.NAC; ++a) s.COUTWDO(s.CN(a), j) /= q;
        }
        for (int a = 1; a <= s.NAC; ++a)
            s.CWDOTEXT(s.CN(a)) = right_adjusted_cell<8>(g8_format(), s.COUTWDO(s.CN(a), j));
        // The derived list printed is that of the output segment's waterbody, which need not be
        // the list of a withdrawal's waterbody jww.
        const int jw = waterbody_of_segment(s, seg);
        s.JW = jw;
        for (int a = 1; a <= s.NACD(jw); ++a) {
            const int jd = s.CDN(a, jw);
            // Divided here rather than with the constituents above, because the active list
            // depends on jw; it must precede the text cell, which takes the final value.
            if (q != 0.0f) s.CDOUTWDO(jd, j) /= q;
            s.CDWDOTEXT(jd) = right_adjusted_cell<8>(g8_format(), s.CDOUTWDO(jd, j));
        }

        s.units.write(s.WDOUNIT(j, 1), withdrawal_value_format(), {s.JDAY, s.QOUTWDO(j)});
        s.units.write(s.WDOUNIT(j, 2), withdrawal_value_format(), {s.JDAY, s.TOUTWDO(j)});
        if (s.CONSTITUENTS) {
            // Assigning replaces the previous record's items, so each line starts afresh with the
            // date.
            items.assign({rt::OutItem(s.JDAY)});
            for (int a = 1; a <= s.NAC; ++a) items.emplace_back(s.CWDOTEXT(s.CN(a)));
            s.units.write(s.WDOUNIT(j, 3), withdrawal_texts_format(), items);
        }
        if (s.DERIVED_CALC) {
            items.assign({rt::OutItem(s.JDAY)});
            for (int a = 1; a <= s.NACD(jw); ++a) items.emplace_back(s.CDWDOTEXT(s.CDN(a, jw)));
            s.units.write(s.WDOUNIT(j, 4), withdrawal_texts_format(), items);
        }
    }
}

}  // namespace y4
