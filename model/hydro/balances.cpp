// Volume, energy and mass balances, and the end-of-step state update.
#include "model/hydro/balances.hpp"

#include <algorithm>
#include <cmath>

#include "model/simd/lanes.hpp"
#include "model/state/branch_walk.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "model/state/step_checkpoint.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

// n cells of one column: c1 := c2, kin := max(c2, 0), external source := 0; four at a time.
// Returns whether every c2 is finite (none has every exponent bit set).
bool next_concentrations(const float* c2, int n, float* c1, float* kin, float* src) {
    const v4f zero{};
    v4i infinite{};
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const v4f c = load4(c2 + k);
        store4(c1 + k, c);
        // max(0, c) keeps c when c is NaN or a zero of either sign, as std::max(c, 0) does.
        store4(kin + k, simd::max_of(zero, c));
        store4(src + k, zero);
        infinite = simd::either(infinite, simd::non_finite(c));
    }
    bool finite = !simd::any_of(infinite);
    for (; k < n; ++k) {
        c1[k] = c2[k];
        kin[k] = std::max(c2[k], 0.0f);
        src[k] = 0.0f;
        finite = finite && std::isfinite(c2[k]);
    }
    return finite;
}

// The mass held in branch jb and the sources added to the run's sum CMBRT, for the 2*H (H is 1
// or 2) constituents cn[0..2H-1] side by side: lane l of pair h holds constituent cn[2h+l], and
// each constituent's two sums run in the order of its cells, as they would alone. The sources of
// every cell go straight into the run's sum CMBRT.
template <int H>
void mass_sums(State& s, int jb, int kt, double dlt, const int* cn) {
    const int c0 = cn[0], c1 = cn[1], c2 = H == 2 ? cn[2] : cn[0], c3 = H == 2 ? cn[3] : cn[1];
    v2d held0 = {0.0, 0.0}, held1 = held0;
    v2d added0 = {s.CMBRT(c0, jb), s.CMBRT(c1, jb)}, added1 = {s.CMBRT(c2, jb), s.CMBRT(c3, jb)};
    const v2d dt = {dlt, dlt};
    for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
        const double d = s.DLX(i);
        const v2d dlx = {d, d};
        const float *m0 = &s.C2(1, i, c0), *m1 = &s.C2(1, i, c1), *m2 = &s.C2(1, i, c2), *m3 = &s.C2(1, i, c3);
        const float *q0 = &s.CSRC(1, i, c0), *q1 = &s.CSRC(1, i, c1), *q2 = &s.CSRC(1, i, c2),
                    *q3 = &s.CSRC(1, i, c3);
        const float *e0 = &s.CSRCE(1, i, c0), *e1 = &s.CSRCE(1, i, c1), *e2 = &s.CSRCE(1, i, c2),
                    *e3 = &s.CSRCE(1, i, c3);
        const float* bh = &s.BH(1, i);
        const int kb = s.KB(i);
        for (int k = kt; k <= kb; ++k) {
            const float area = k == kt ? s.BHKT(i) : bh[k - 1];
            const v2d a = {area, area};
            held0 += dlx * v2d{m0[k - 1], m1[k - 1]} * a;
            added0 += (dlx * v2d{q0[k - 1], q1[k - 1]} * a + v2d{e0[k - 1], e1[k - 1]}) * dt;
            if constexpr (H == 2) {
                held1 += dlx * v2d{m2[k - 1], m3[k - 1]} * a;
                added1 += (dlx * v2d{q2[k - 1], q3[k - 1]} * a + v2d{e2[k - 1], e3[k - 1]}) * dt;
            }
        }
    }
    s.CMBRT(c0, jb) = added0[0];
    s.CMBRT(c1, jb) = added0[1];
    s.CMBRS(c0, jb) = held0[0];
    s.CMBRS(c1, jb) = held0[1];
    if constexpr (H == 2) {
        s.CMBRT(c2, jb) = added1[0];
        s.CMBRT(c3, jb) = added1[1];
        s.CMBRS(c2, jb) = held1[0];
        s.CMBRS(c3, jb) = held1[1];
    }
}

}  // namespace

void BALANCES(State& s) {
    static const rt::Format volume_warning("(A,F0.3,3(:/A,E15.8,A))");
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.JW = jw;
        const int kt = s.KT = s.KTWB(jw);

        if (s.VOLUME_BALANCE(jw)) {
            for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
                s.VOLSBR(jb) += s.DLVOLBR(jb);
                s.VOLTBR(jb) = s.VOLPRBR(jb) + s.VOLEV(jb) + s.VOLTRBR(jb) + s.VOLDTBR(jb) + s.VOLWDBR(jb) +
                               s.VOLUHBR(jb) + s.VOLDHBR(jb) + s.VOLINBR(jb) + s.VOLOUTBR(jb);
                s.VOLSR(jw) += s.VOLSBR(jb);
                s.VOLTR(jw) += s.VOLTBR(jb);
                if (s.VOLUME_WARNING && std::fabs(s.VOLSBR(jb) - s.VOLTBR(jb)) > 1000.0) {
                    write_warning(s, volume_warning,
                                  {"Computational warning at Julian day = ", s.JDAY, "spatial change  =", s.VOLSBR(jb),
                                   " m^3", "temporal change =", s.VOLTBR(jb), " m^3", "volume error    =",
                                   s.VOLSBR(jb) - s.VOLTBR(jb), " m^3"});
                    s.VOLUME_WARNING = false;
                }
            }
        }
        if (s.VOLSR(jw) != 0.0) s.DLVR(jw) = (s.VOLTR(jw) - s.VOLSR(jw)) / s.VOLSR(jw) * 100.0;

        if (s.ENERGY_BALANCE(jw)) {
            s.ETR(jw) = 0.0;
            s.ESR(jw) = 0.0;
            for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
                s.ETBR(jb) = s.ENLAYBR(jb) + s.ENEVBR(jb) + s.ENPRBR(jb) + s.ENTRBR(jb) + s.ENDTBR(jb) + s.ENWDBR(jb) +
                             s.ENUHBR(jb) + s.ENDHBR(jb) + s.ENINBR(jb) + s.ENOUTBR(jb) + s.ENSURBR(jb) +
                             s.ENSEDBR(jb) + s.ENICEBR(jb);
                double heat = 0.0;
                for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
                    heat += static_cast<double>(s.DLX(i)) * s.T2(kt, i) * s.BHKT(i);
                    for (int k = kt + 1; k <= s.KB(i); ++k) heat += static_cast<double>(s.DLX(i)) * s.T2(k, i) * s.BH(k, i);
                }
                s.ESBR(jb) = heat;
                s.ETR(jw) += s.ETBR(jb);
                s.ESR(jw) += s.ESBR(jb);
            }
        }

        if (s.MASS_BALANCE(jw)) {
            const double dlt = s.DLT;
            for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
                int j = 1;
                for (; j + 3 <= s.NAC; j += 4) mass_sums<2>(s, jb, kt, dlt, &s.CN(j));
                for (; j + 1 <= s.NAC; j += 2) mass_sums<1>(s, jb, kt, dlt, &s.CN(j));
                if (j == s.NAC) {
                    // The last one alone: both lanes of the pair run it, to the same sums.
                    const int last[2] = {s.CN(j), s.CN(j)};
                    mass_sums<1>(s, jb, kt, dlt, last);
                }
            }
        }
    }
}

void end_of_step_update(State& s) {
    const float dlt = s.DLT;
    rt::fill_zero(s.QSS);
    rt::fill_zero(s.TSRCE);
    rt::copy_values(s.T1, s.T2);
    rt::copy_values(s.HKTOLD, s.HKT);
    rt::copy_values(s.BHKTOLD, s.BHKT);
    rt::copy_values(s.BHRKTOLD, s.BHRKT1);

    bool finite = true;
    walk_branches(s, [&](int jb) {
        const int jw = s.JW, kt = s.KT, iu = s.IU, id = s.ID;
        const float cosa = s.COSA(jb);
        for (int i = iu - 1; i <= id + 1; ++i) {
            s.ELWS(i) = static_cast<float>(s.EL(kt, i) - cosa * s.Z(i));
            s.AVHKT(i) = (s.HKTOLD(i) + s.H(kt + 1, jw)) * 0.5f;
            s.HRKT1(i) = i <= id ? (s.HKT(i) + s.HKT(i + 1)) * 0.5f : s.HKT(id + 1);
        }
        if (s.UH_INTERNAL(jb)) {
            for (int k = kt; k <= s.KB(iu - 1); ++k) {
                s.VOLUH(k, jb) = dlt * s.QUH(k, jb);
                s.TVOLUH(k, jb) = dlt * s.TQUH(k, jb);
            }
        }
        if (s.DH_INTERNAL(jb)) {
            for (int k = kt; k <= s.KB(id + 1); ++k) {
                s.VOLDH(k, jb) = dlt * s.QDH(k, jb);
                s.TVOLDH(k, jb) = dlt * s.TQDH(k, jb);
            }
        }
        for (int j = 1; j <= s.NAC; ++j) {
            const int jc = s.CN(j);
            for (int i = iu - 1; i <= id + 1; ++i)
                if (s.KB(i) >= kt)
                    finite &= next_concentrations(&s.C2(kt, i, jc), s.KB(i) - kt + 1, &s.C1(kt, i, jc),
                                                  &s.CONC_KIN(kt, i, jc), &s.CSRCE(kt, i, jc));
            if (s.UH_INTERNAL(jb))
                for (int k = kt; k <= s.KB(iu - 1); ++k) s.CVOLUH(k, jc, jb) = dlt * s.CQUH(k, jc, jb);
            if (s.DH_INTERNAL(jb))
                for (int k = kt; k <= s.KB(id + 1); ++k) s.CVOLDH(k, jc, jb) = dlt * s.CQDH(k, jc, jb);
        }
    });
    // The cells walked hold those of the finite check (CUS..DS of every branch) and more.
    s.C2_SEEN_FINITE = finite;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int jb1 = s.BS(jw);
        const int ids = s.DS(jb1);
        s.ELKT(jw) = static_cast<float>(s.EL(s.KTWB(jw), ids) - s.COSA(jb1) * s.Z(ids));
    }
    // The copies a rejected next step returns to, with the surfaces just formed.
    StepCheckpoint::save(s);
}

}  // namespace y4
