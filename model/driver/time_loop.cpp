// The time loop and the time-step control.
#include "model/driver/time_loop.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "model/boundary/time_varying_data.hpp"
#include "model/driver/fatal_ends.hpp"
#include "model/driver/finite_check.hpp"
#include "model/heat/heat_step.hpp"
#include "model/hydro/balances.hpp"
#include "model/hydro/branch_boundaries.hpp"
#include "model/hydro/eddy_viscosity.hpp"
#include "model/hydro/layer_changes.hpp"
#include "model/hydro/momentum.hpp"
#include "model/hydro/surface_budget.hpp"
#include "model/hydro/velocities.hpp"
#include "model/hydro/water_surface.hpp"
#include "model/output/gregorian_date.hpp"
#include "model/output/output_schedule.hpp"
#include "model/quality/constituent_step.hpp"
#include "model/setup/control_file.hpp"
#include "model/state/branch_walk.hpp"
#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "model/simd/path.hpp"
#include "model/simd/vec.hpp"
#include "model/state/state.hpp"
#include "model/state/step_checkpoint.hpp"
#include "model/structures/pipes.hpp"
#include "model/structures/structure_transfers.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"
#include "runtime/text.hpp"

namespace y4 {
namespace {

// The negative surface-layer thickness found at segment i of the current branch: the two
// warnings and a tenth of the step, or the end of the run at the minimum step.
void negative_surface_layer(State& s, int i) {
    static const rt::Format computational("(A,F0.3,A,I0/4(A,F0.3))");
    static const rt::Format reduced("(A,I0/2(A,F0.3),A,I0)");
    s.I = i;
    write_warning(s, computational,
                  {"Computational warning at Julian day = ", s.JDAY, " at segment ", i, "timestep = ", s.DLT,
                   " water surface deviation [Z] = ", s.Z(i), " m  layer thickness = ", s.HKT(i), " m"});
    if (s.DLT <= s.DLTMIN) unstable_water_surface_end(s);
    write_warning(s, reduced,
                  {"Negative surface layer thickness in segment ", i, "  time step reduced 90% to ", 0.1f * s.DLT,
                   " s on day ", s.JDAY, " at iteration ", s.NIT});
    s.NLIM(s.KT, i) += 1.0f;
    s.DLT = 0.1f * s.DLT;
}

// The day of the month (1 to 31) as an I3 field, formatted without allocating: the step formats
// nothing but the outputs that are due.
void day_of_month_text(rt::Text<3>& text, int day) {
    char field[16];
    std::snprintf(field, sizeof field, "%3d", day);
    text.assign(std::string_view(field, 3));
}

// The columns of the layers below the surface that a column's step limits read, from layer KT+1
// (w and bb from layer KT), and the column's terms.
struct LayerLimitColumns {
    const float *um, *u, *bhrm, *bhr, *w, *bb, *qss, *bh, *az, *hk;
    float dlx, wave_term, tau1, tau2;
    bool explicit_az;
};

// The limits of layers j .. n-1 below the surface into lim, W at a time (then four at a time):
// element-wise the operations of one layer (`limit` in time_step_limit). Returns the first
// layer left.
template <int W>
Y4_SIMD_INLINE int layer_limits(const LayerLimitColumns& c, int j, int n, float* __restrict lim) {
    using F = simd::Vec<float, W>;
    auto ld = [](const float* p) Y4_SIMD_LAMBDA { return simd::load<W>(p); };
    auto abs = [](const float* p) Y4_SIMD_LAMBDA { return simd::abs_of(simd::load<W>(p)); };
    const F tau2 = simd::splat<W>(c.tau2);
    for (; j + W <= n; j += W) {
        F q = abs(c.um + j) * ld(c.bhrm + j) + abs(c.u + j) * ld(c.bhr + j);
        q = q + c.dlx * (abs(c.w + j) * ld(c.bb + j) + abs(c.w + j + 1) * ld(c.bb + j + 1));
        q = q + abs(c.qss + j);
        F t2 = tau2;
        if (c.explicit_az) {
            const F h = ld(c.hk + j);
            t2 = 2.0f * ld(c.az + j) / (h * h);
        }
        F den = (0.5f * q / ld(c.bh + j) + c.wave_term) / c.dlx;
        den = den + c.tau1 + t2 + 1.0E-20f;
        simd::store(lim + j, 1.0f / den);
    }
    if constexpr (W > 4) j = layer_limits<4>(c, j, n, lim);
    return j;
}

int layer_limits_sse2(const LayerLimitColumns& c, int n, float* __restrict lim) { return layer_limits<4>(c, 0, n, lim); }
Y4_SIMD_AVX int layer_limits_avx(const LayerLimitColumns& c, int n, float* __restrict lim) {
    return layer_limits<8>(c, 0, n, lim);
}
Y4_SIMD_AVX512 int layer_limits_avx512(const LayerLimitColumns& c, int n, float* __restrict lim) {
    return layer_limits<16>(c, 0, n, lim);
}

}  // namespace

void time_start_values(State& s) {
    for (int n = 1; n <= std::min(std::max(s.NDLT, 1), s.NDAY); ++n) {
        if (!(s.DLTMAX(n) > 0.0f) || !(s.DLTF(n) > 0.0f) || s.DLTF(n) > 1.0f)
            refuse_at_card(s, s.DLTMAX(n) > 0.0f ? 10 : 9, (n - 1) / 9,
                           "time-step period " + std::to_string(n) + ": DLTMAX = " + std::to_string(s.DLTMAX(n)) +
                               " and DLTF = " + std::to_string(s.DLTF(n)) +
                               "; expected DLTMAX > 0 and a safety fraction DLTF in (0, 1]");
    }
    if (!s.RESTART_IN) {
        s.JDAY = s.TMSTRT;
        s.ELTM = static_cast<double>(s.TMSTRT) * 86400.0;
        s.DLT = s.DLTMAX(1);
        s.MINDLT = s.DLT;
        s.DLTOLD = s.DLT;
        s.NIT = 0;
        s.NV = 0;
        s.DLTDP = 1;
    }
    for (int n = s.NDLT + 1; n <= s.NDAY; ++n) s.DLTD(n) = s.TMEND + 1.0f;
    s.NXTIN = s.JDAY;
    s.JDAYG = static_cast<int>(s.JDAY);
    s.JDAYNX = s.JDAYG + 1;
    s.DLTS = s.DLTMAX(s.DLTDP) / s.DLTF(s.DLTDP);
}

void loop_head(State& s, TIME_VARYING_DATA* tvd) {
    if (s.JDAY >= s.NXTIN) {
        if (tvd)
            tvd->READ_INPUT_DATA(s.NXTIN);
        else
            s.NXTIN = 1.0E10f;
    }
    if (tvd) tvd->INTERPOLATE_INPUTS();
    s.DLTIN = (s.NXTIN - s.JDAY) * 86400.0f;
    // Whether the step reaches the input date is decided on the step before the cut, in 8-byte
    // reals: in 4-byte reals DLTIN + 0.99999 rounds to DLTIN + 1 once DLTIN exceeds a minute or
    // so, and a cut step would pass for a full one.
    const bool cut = static_cast<double>(s.DLT) > static_cast<double>(s.DLTIN) + 0.99999;
    s.DLT = std::min(s.DLT, s.DLTIN + 1.0f);
    s.DLTSNP = s.DLT;
    if (cut) {
        s.KLOC = 1;
        s.ILOC = 1;
    } else {
        s.DLTOLD = s.DLT;
    }
}

void clear_pass_arrays(State& s) {
    rt::fill_zero(s.QINSTR);
    rt::fill_zero(s.TINSTR);
    rt::fill_zero(s.CINSTR);
    rt::fill_zero(s.ADMXJ);
    rt::fill_zero(s.QLAT);
}

void hydrodynamic_pass(State& s) {
    structure_transfers(s);
    surface_budget(s);
    walk_branches(s, [&](int) {
        BRANCH_BOUNDARIES(s);
        WIND_AND_JUNCTION_TERMS(s);
        VERTICAL_EDDY_VISCOSITY(s);
        MOMENTUM_TERMS(s);
    });
    walk_branches(s, [&](int) {
        WATER_SURFACE(s);
        VELOCITIES(s);
    });
}

bool time_step_limit(State& s) {
    static thread_local std::vector<float> limits;
    const simd::Path path = simd::path();
    bool negative = false;
    for (int jw = 1; jw <= s.NWB && !negative; ++jw) {
        s.JW = jw;
        const int kt = s.KT = s.KTWB(jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw) && !negative; ++jb) {
            s.JB = jb;
            const int iu = s.CUS(jb), id = s.DS(jb);
            for (int i = iu; i <= id; ++i) {
                if (s.HKT(i) < 0.0f) {
                    negative_surface_layer(s, i);
                    negative = true;
                    break;
                }
            }
            if (negative) break;
            // The limit DLTCAL of every cell and the smallest limit DLTS of the step, with the
            // cell where it was found (KLOC, ILOC; KMIN, IMIN when below MINDLT), worked in
            // locals and stored back after the branch.
            float tau1 = s.TAU1, tau2 = s.TAU2, wave_term = s.WAVE_TERM, dlts = s.DLTS, dltcal = s.DLTCAL;
            const float dltf = s.DLTF(s.DLTDP), mindlt = s.MINDLT;
            auto cell = [&](int k, int i, float q, float v) {
                dltcal = 1.0f / ((0.5f * q / v + wave_term) / s.DLX(i) + tau1 + tau2 + 1.0E-20f);
                if (dltcal < dlts) {
                    s.KLOC = k;
                    s.ILOC = i;
                    dlts = dltcal;
                    if (dltcal * dltf < mindlt) {
                        s.KMIN = k;
                        s.IMIN = i;
                    }
                }
            };
            const bool visc = s.VISC_ON(jw), explicit_az = visc && !s.IMPLICIT_AZ(jw);
            const float* __restrict h = &s.H(1, jw);
            if (limits.size() < static_cast<std::size_t>(s.KMX) + 1) limits.resize(static_cast<std::size_t>(s.KMX) + 1);
            float* __restrict lim = limits.data();
            for (int i = iu; i <= id; ++i) {
                const int kb = s.KB(i);
                if (visc) {
                    tau1 = 2.0f * std::max(s.AX(jw), s.DX(jw)) / (s.DLX(i) * s.DLX(i));
                    if (explicit_az) tau2 = 2.0f * s.AZ(kt, i) / (s.HKT(i) * s.HKT(i));
                }
                if (s.CELC_ON(jw))
                    wave_term = std::sqrt(0.5f * State::G * std::fabs(s.RHO(kb, i) - s.RHO(kt, i)) / 1000.0f *
                                          s.DEPTHB(kb, i));
                const float dlx = s.DLX(i);
                const float q = std::fabs(s.U(kt, i - 1)) * s.BHRKT1(i - 1) + std::fabs(s.U(kt, i)) * s.BHRKT1(i) +
                                dlx * std::fabs(s.W(kt, i)) * s.BB(kt, i) +
                                dlx * std::fabs(s.BHKTOLD(i) - s.BHKT(i)) / s.DLT + std::fabs(s.QSS(kt, i));
                cell(kt, i, q, s.BHKT(i));
                // The layers below the surface: the limits four at a time into `lim` (element-wise,
                // the same operations), then the smallest in layer order.
                const int n = kb - kt;
                const float* __restrict um = &s.U(kt + 1, i - 1);
                const float* __restrict u = &s.U(kt + 1, i);
                const float* __restrict bhrm = &s.BHR(kt + 1, i - 1);
                const float* __restrict bhr = &s.BHR(kt + 1, i);
                const float* __restrict w = &s.W(kt, i);
                const float* __restrict bb = &s.BB(kt, i);
                const float* __restrict qss = &s.QSS(kt + 1, i);
                const float* __restrict bh = &s.BH(kt + 1, i);
                const float* __restrict az = &s.AZ(kt + 1, i);
                const float* __restrict hk = h + kt;  // hk[j]: H of layer KT+1+j
                auto limit = [&](int j, float tau2_j) {
                    const float qj = std::fabs(um[j]) * bhrm[j] + std::fabs(u[j]) * bhr[j] +
                                     dlx * (std::fabs(w[j]) * bb[j] + std::fabs(w[j + 1]) * bb[j + 1]) +
                                     std::fabs(qss[j]);
                    return 1.0f / ((0.5f * qj / bh[j] + wave_term) / dlx + tau1 + tau2_j + 1.0E-20f);
                };
                const LayerLimitColumns columns{um, u, bhrm, bhr, w, bb, qss, bh, az, hk, dlx, wave_term, tau1, tau2, explicit_az};
                int j = path == simd::Path::avx512 ? layer_limits_avx512(columns, n, lim)
                        : path == simd::Path::avx  ? layer_limits_avx(columns, n, lim)
                                                   : layer_limits_sse2(columns, n, lim);
                for (; j < n; ++j) lim[j] = limit(j, explicit_az ? 2.0f * az[j] / (hk[j] * hk[j]) : tau2);
                for (j = 0; j < n; ++j) {
                    dltcal = lim[j];
                    if (dltcal < dlts) {
                        s.KLOC = kt + 1 + j;
                        s.ILOC = i;
                        dlts = dltcal;
                        if (dltcal * dltf < mindlt) {
                            s.KMIN = kt + 1 + j;
                            s.IMIN = i;
                        }
                    }
                }
                if (explicit_az && n > 0) tau2 = 2.0f * az[n - 1] / (hk[n - 1] * hk[n - 1]);
            }
            s.TAU1 = tau1;
            s.TAU2 = tau2;
            s.WAVE_TERM = wave_term;
            s.DLTS = dlts;
            s.DLTCAL = dltcal;
            if (s.LIMITING_DLT(jw)) {
                float& n = s.NLIM(s.KLOC, s.ILOC);
                n += 1.0f;
                if (iu <= id && static_cast<int>(n) > s.NLIMMX) {
                    s.KLIM = s.KLOC;
                    s.ILIM = s.ILOC;
                    s.NLIMMX = static_cast<int>(n);
                }
            }
        }
    }

    if (!negative) {
        if (s.DLTS >= s.DLT || s.DLT <= s.DLTMIN) return true;
        s.DLT = s.DLTS * s.DLTF(s.DLTDP);
    }
    if (s.DLT <= s.DLTMIN) {
        static const rt::Format floor_warning("(A,F0.3/A,F0.3,A)");
        write_warning(s, floor_warning, {"Computational warning at Julian day = ", s.JDAY, " timestep = ", s.DLT, " sec"});
        s.DLT = s.DLTMIN;
    }
    restore_saved_state(s);
    ++s.NV;
    return false;
}

void restore_saved_state(State& s) {
    StepCheckpoint::restore(s);
    rt::fill_zero(s.QSS);
    rt::fill_zero(s.SB);
    s.DLTOLD = s.DLT;
    for (int i = 1; i <= s.IMX; ++i) s.VOLKT(i) = s.BHKTOLD(i) * s.DLX(i);
    s.DLTS = s.DLTMAX(s.DLTDP) / s.DLTF(s.DLTDP);
    // The pipe state of the start of the step, flags included, so that a pipe solved for the
    // first time in the rejected attempt starts afresh again.
    if (s.PIPES) restore_pipe_state(s);
}

void accepted_depths(State& s) {
    static thread_local std::vector<float> half_sums;
    if (half_sums.size() < static_cast<std::size_t>(s.KMX) + 1) half_sums.resize(static_cast<std::size_t>(s.KMX) + 1);
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int kt = s.KTWB(jw), kmx = s.KMX;
        // Below the layer under the surface the mid-layer step 0.5 (H(k-1) + H(k)) is the same in
        // every column: hm[j], the step into layer KT+j, beside h[j] = H(KT+j, jw).
        const float* __restrict h = &s.H(kt, jw);
        float* __restrict hm = half_sums.data();
        const int n = kmx - kt;
        for (int j = 2; j <= n; ++j) hm[j] = 0.5f * (h[j - 1] + h[j]);
        // Column i, layers KT and KT+1; the rest follows from the layer above.
        auto top = [&](int i, float& b, float& m) {
            const float hkt = s.HKT(i);
            s.DEPTHB(kt, i) = hkt;
            s.DEPTHM(kt, i) = 0.5f * hkt;
            if (n < 1) return;
            b = s.DEPTHB(kt, i) + h[1];
            m = s.DEPTHM(kt, i) + 0.5f * (hkt + h[1]);
            s.DEPTHB(kt + 1, i) = b;
            s.DEPTHM(kt + 1, i) = m;
        };
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            const int first = s.UP_HEAD(jb) ? s.CUS(jb) - 1 : s.CUS(jb), last = s.DS(jb);
            int i = first;
            // Four columns side by side: their additions overlap.
            for (; i + 3 <= last; i += 4) {
                float b0 = 0, b1 = 0, b2 = 0, b3 = 0, m0 = 0, m1 = 0, m2 = 0, m3 = 0;
                top(i, b0, m0);
                top(i + 1, b1, m1);
                top(i + 2, b2, m2);
                top(i + 3, b3, m3);
                float* __restrict db0 = &s.DEPTHB(kt, i);
                float* __restrict db1 = &s.DEPTHB(kt, i + 1);
                float* __restrict db2 = &s.DEPTHB(kt, i + 2);
                float* __restrict db3 = &s.DEPTHB(kt, i + 3);
                float* __restrict dm0 = &s.DEPTHM(kt, i);
                float* __restrict dm1 = &s.DEPTHM(kt, i + 1);
                float* __restrict dm2 = &s.DEPTHM(kt, i + 2);
                float* __restrict dm3 = &s.DEPTHM(kt, i + 3);
                for (int k = 2; k <= n; ++k) {
                    const float hk = h[k], mk = hm[k];
                    db0[k] = b0 = b0 + hk;
                    db1[k] = b1 = b1 + hk;
                    db2[k] = b2 = b2 + hk;
                    db3[k] = b3 = b3 + hk;
                    dm0[k] = m0 = m0 + mk;
                    dm1[k] = m1 = m1 + mk;
                    dm2[k] = m2 = m2 + mk;
                    dm3[k] = m3 = m3 + mk;
                }
            }
            for (; i <= last; ++i) {
                float b = 0, m = 0;
                top(i, b, m);
                float* __restrict db = &s.DEPTHB(kt, i);
                float* __restrict dm = &s.DEPTHM(kt, i);
                for (int k = 2; k <= n; ++k) {
                    db[k] = b = b + h[k];
                    dm[k] = m = m + hm[k];
                }
            }
        }
    }
}

void end_of_step(State& s) {
    ++s.NIT;
    s.ELTM += s.DLT;
    for (int jw = 1; jw <= s.NWB; ++jw) s.ELTMF(jw) += s.DLT;
    s.JDAY = static_cast<float>(s.ELTM / 86400.0);
    s.ELTMJD = s.JDAY - s.TMSTRT;
    s.END_RUN = s.JDAY >= s.TMEND;

    // The candidate next step: the stability limit with its safety fraction, raised to the
    // minimum step, and at most a tenth longer than the last step not cut to an input date.
    const float t = std::max(s.DLTS * s.DLTF(s.DLTDP), s.DLTMIN);
    const float c = std::min(1.1f * s.DLTOLD, t);
    if (c < s.MINDLT) {
        s.MINDLT = c;
        s.JDMIN = s.JDAY;
    }
    s.DLTAV = static_cast<float>((s.ELTM - static_cast<double>(s.TMSTRT) * 86400.0) / s.NIT);

    // The next step period; a pointer at the last entry of the list has no further period.
    if (s.DLTDP + 1 <= s.NDAY && s.JDAY >= s.DLTD(s.DLTDP + 1)) ++s.DLTDP;
    s.DLT = std::min(c, s.DLTMAX(s.DLTDP));
    s.DLTS = s.DLTMAX(s.DLTDP) / s.DLTF(s.DLTDP);

    if (static_cast<int>(s.JDAY) == s.JDAYNX) {
        ++s.JDAYG;
        ++s.JDAYNX;
    }
    if (s.JDAYG < 40) s.WINTER = false;
    if (s.JDAYG > 300) s.WINTER = true;

    GREGORIAN_DATE(s);
    day_of_month_text(s.GDAY_TEXT, s.GDAY);

    if (s.CONSTITUENTS) s.UPDATE_KINETICS = s.CUF < 1 || s.NIT % s.CUF == 0;
}

void TIME_LOOP(State& s, TIME_VARYING_DATA* tvd, LoopObserver* observer) {
    try {
        for (;;) {
            if (s.END_RUN) return;
            loop_head(s, tvd);
            do {
                clear_pass_arrays(s);
                if (observer) observer->pass_begins(s);
                hydrodynamic_pass(s);
            } while (!time_step_limit(s));
            accepted_depths(s);
            TEMPERATURE_STEP(s);
            constituent_step(s);
            surface_layer_changes(s);
            BALANCES(s);
            end_of_step_update(s);
            end_of_step(s);
            check_values_finite(s);
            step_outputs(s);
            if (observer) observer->step_ends(s);
        }
    } catch (const FatalEnd& end) {
        fatal_end(s, end);
    }
}

}  // namespace y4
