// The kinetics set-up KINETICS (sizes the Kinetics work arrays) and TEMPERATURE_FACTORS, the
// temperature rate multipliers of one branch: a rising logistic limb for organic-matter decay,
// the sediment compartment and SOD, nitrification and denitrification, and rising times falling
// limbs for every algal and epiphyton group.
#include "model/quality/kinetics.hpp"

#include <algorithm>
#include <memory>
#include <new>

#include "model/quality/carbonate.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_source_support.hpp"
#include "model/simd/expf.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"

namespace y4 {

namespace {

bool inside_unit(float k) { return k > 0.0f && k < 1.0f; }

// Multipliers of 0 or 1 lie on the asymptotes of the logistic curve; they are moved this far
// inside so that the curve still passes (almost) through them.
constexpr float KEDGE = 1.0e-6f;

}  // namespace

float FR(float TT, float T1, float T2, float K1, float K2) {
    return K1 * std::exp(std::log(K2 * (1.0f - K1) / (K1 * (1.0f - K2))) / (T2 - T1) * (TT - T1));
}

float FF(float TT, float T3, float T4, float K3, float K4) {
    return K4 * std::exp(std::log(K3 * (1.0f - K4) / (K4 * (1.0f - K3))) / (T4 - T3) * (T4 - TT));
}

TemperatureLimb TemperatureLimb::rising(float T1, float T2, float K1, float K2) {
    return make(T1, T2, K1, K2, true);
}

// The falling curve is anchored at its warm end, so that it evaluates
// K4·EXP(LN(K3(1−K4)/(K4(1−K3)))/(T4−T3)·(T4−TT)) to the bit.
TemperatureLimb TemperatureLimb::falling(float T3, float T4, float K3, float K4) {
    return make(T4, T3, K4, K3, false);
}

TemperatureLimb TemperatureLimb::make(float ta, float tb, float ka, float kb, bool anchor_is_cool) {
    TemperatureLimb limb;
    if (inside_unit(ka) && inside_unit(kb) && ta != tb) {
        limb.kind_ = Kind::Curve;
        limb.t_ = ta;
        limb.k_ = ka;
        limb.rate_ = std::log(kb * (1.0f - ka) / (ka * (1.0f - kb))) / (tb - ta);
        return limb;
    }
    // No logistic curve passes through these coefficients: stand-ins that stay within 0..1.
    ka = std::clamp(ka, 0.0f, 1.0f);
    kb = std::clamp(kb, 0.0f, 1.0f);
    if (ka == kb) {  // no temperature dependence, including 0,0 and 1,1
        limb.kind_ = Kind::Constant;
        limb.k_ = ka;
    } else if (ta == tb) {  // a step from the cooler end's multiplier to the warmer end's
        limb.kind_ = Kind::Step;
        limb.t_ = ta;
        limb.below_ = anchor_is_cool ? ka : kb;
        limb.above_ = anchor_is_cool ? kb : ka;
    } else {
        limb = make(ta, tb, std::clamp(ka, KEDGE, 1.0f - KEDGE), std::clamp(kb, KEDGE, 1.0f - KEDGE),
                    anchor_is_cool);
    }
    return limb;
}

Kinetics::Kinetics(const State& s) {
    const int kmx = s.KMX, imx = s.IMX, nal = std::max(s.NAL, 0), nep = std::max(s.NEP, 0);
    for (auto* a : {&OM_TMULT, &SOD_TMULT, &NH4_TMULT, &NO3_TMULT, &CBOD_P, &CBOD_N,
                    &CBOD_C, &derived_work1, &derived_work2})
        a->allocate(kmx, imx);
    for (auto* a : {&ALG_TMULT, &ALG_TRISE, &ALG_TFALL}) a->allocate(kmx, imx, nal);
    for (auto* a : {&EPI_TMULT, &EPI_TRISE, &EPI_TFALL}) a->allocate(kmx, imx, nep);
    alg_rise_.resize(nal);
    alg_fall_.resize(nal);
    epi_rise_.resize(nep);
    epi_fall_.resize(nep);
    alg_made_.resize(nal);
    epi_made_.resize(nep);
    carbonate_memos = std::make_unique<CarbonateMemos>();
    light_column.resize(7 * static_cast<std::size_t>(std::max(kmx, 0)) + 2);
    limb_columns_.resize(static_cast<std::size_t>(4 + 2 * nal + 2 * nep));
    exponentials_.resize(static_cast<std::size_t>(4 + 2 * nal + 2 * nep) * static_cast<std::size_t>(std::max(kmx, 0)));
    needs.resize(static_cast<std::size_t>(std::max(s.NWB, 0)));
    segments_ = static_cast<std::size_t>(std::max(imx, 0)) + 1;
    sum_plane_layers_.assign((static_cast<std::size_t>(flux::COUNT) + 1) * segments_, Layers{1, kmx});
}

Kinetics::~Kinetics() = default;

void Kinetics::TEMPERATURE_FACTORS(State& s) {
    const int jw = s.JW, kt = s.KT;
    // The loops run over the current group counts, which never exceed the sized ones.
    const int nal = std::min(s.NAL, static_cast<int>(alg_rise_.size()));
    const int nep = std::min(s.NEP, static_cast<int>(epi_rise_.size()));

    const auto nh4 = TemperatureLimb::rising(s.NH4T1(jw), s.NH4T2(jw), s.NH4K1(jw), s.NH4K2(jw));
    const auto no3 = TemperatureLimb::rising(s.NO3T1(jw), s.NO3T2(jw), s.NO3K1(jw), s.NO3K2(jw));
    const auto om = TemperatureLimb::rising(s.OMT1(jw), s.OMT2(jw), s.OMK1(jw), s.OMK2(jw));
    const auto sod = TemperatureLimb::rising(s.SODT1(jw), s.SODT2(jw), s.SODK1(jw), s.SODK2(jw));
    for (int ja = 1; ja <= nal; ++ja) {
        alg_rise_[ja - 1] = TemperatureLimb::rising(s.AT1(ja), s.AT2(ja), s.AK1(ja), s.AK2(ja));
        alg_fall_[ja - 1] = TemperatureLimb::falling(s.AT3(ja), s.AT4(ja), s.AK3(ja), s.AK4(ja));
    }
    for (int je = 1; je <= nep; ++je) {
        epi_rise_[je - 1] = TemperatureLimb::rising(s.ET1(je), s.ET2(je), s.EK1(je), s.EK2(je));
        epi_fall_[je - 1] = TemperatureLimb::falling(s.ET3(je), s.ET4(je), s.EK3(je), s.EK4(je));
    }

    // Only the multipliers whose rates are read in this step: with not every rate needed, those
    // of the active algal groups and of the epiphyton groups that grow.
    const Needs& need = needs_of(jw);
    const bool all = need.all_rates || derived_due;
    for (int ja = 1; ja <= nal; ++ja) alg_made_[ja - 1] = all || constituent_active(s, s.NAS + ja - 1);
    for (int je = 1; je <= nep; ++je) epi_made_[je - 1] = all || (need.epiphyton && s.EPIPHYTON_CALC(jw, je));

    // The limbs of this call in the order their multipliers are made; a limb that gives the
    // same multipliers as one before it (coefficients often coincide) copies that one's.
    int limbs = 0;
    auto add = [&](const TemperatureLimb& limb, rt::Array2<float>* plane, rt::Array3<float>* planes, int group) {
        LimbColumn& c = limb_columns_[static_cast<std::size_t>(limbs)];
        c = {&limb, plane, planes, group, -1, 0};
        for (int j = 0; j < limbs && c.same_as < 0; ++j)
            if (limb_columns_[static_cast<std::size_t>(j)].limb->same_as(limb)) c.same_as = j;
        ++limbs;
    };
    if (all) {
        add(nh4, &NH4_TMULT, nullptr, 0);
        add(no3, &NO3_TMULT, nullptr, 0);
        add(om, &OM_TMULT, nullptr, 0);
        add(sod, &SOD_TMULT, nullptr, 0);
    }
    for (int ja = 1; ja <= nal; ++ja)
        if (alg_made_[ja - 1]) {
            add(alg_rise_[ja - 1], nullptr, &ALG_TRISE, ja);
            add(alg_fall_[ja - 1], nullptr, &ALG_TFALL, ja);
        }
    for (int je = 1; je <= nep; ++je)
        if (epi_made_[je - 1]) {
            add(epi_rise_[je - 1], nullptr, &EPI_TRISE, je);
            add(epi_fall_[je - 1], nullptr, &EPI_TFALL, je);
        }

    float* const work = exponentials_.data();
    // Eight layers at a time on the AVX path (kinetic_sources::at_widest), else four.
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA {
        constexpr int W = decltype(width)::value;
        for (s.I = s.IU; s.I <= s.ID; ++s.I) {
            const int i = s.I, kb = s.KB(i), n = kb - kt + 1;
            if (n <= 0) continue;
            const float* const t2 = &s.T2(kt, i);
            // The n layers of a column W and four at a time, the last ones that do not fill four
            // alone.
            auto by_width = [n](auto&& cell) Y4_SIMD_LAMBDA { kinetic_sources::down_column<W>(0, n - 1, cell); };
            auto column = [&](const LimbColumn& c) { return c.plane ? &(*c.plane)(kt, i) : &(*c.planes)(kt, i, c.group); };
            // The exponents of every curve of the column, then their exponentials in one call, then
            // each limb's multipliers.
            int m = 0;
            for (int l = 0; l < limbs; ++l) {
                LimbColumn& c = limb_columns_[static_cast<std::size_t>(l)];
                if (c.same_as >= 0 || !c.limb->curve()) continue;
                float* const e = work + m;
                by_width([&](int j, auto zero) Y4_SIMD_LAMBDA {
                    using T = decltype(zero);
                    kinetic_sources::put(e + j, c.limb->exponent(kinetic_sources::at<T>(t2 + j)));
                });
                c.offset = m;
                m += n;
            }
            simd::exp_of(work, work, m);

            for (int l = 0; l < limbs; ++l) {
                const LimbColumn& c = limb_columns_[static_cast<std::size_t>(l)];
                float* const out = column(c);
                if (c.same_as >= 0) {
                    const float* const same = column(limb_columns_[static_cast<std::size_t>(c.same_as)]);
                    for (int j = 0; j < n; ++j) out[j] = same[j];
                } else if (c.limb->curve()) {
                    const float* const e = work + c.offset;
                    by_width([&](int j, auto zero) Y4_SIMD_LAMBDA {
                        using T = decltype(zero);
                        kinetic_sources::put(out + j, c.limb->of_exponential(kinetic_sources::at<T>(e + j)));
                    });
                } else {
                    for (int j = 0; j < n; ++j) out[j] = (*c.limb)(t2[j]);
                }
            }
            // Each group's product of its rising and falling limbs.
            auto product = [&](const float* r, const float* f, float* p) Y4_SIMD_LAMBDA {
                by_width([&](int j, auto zero) Y4_SIMD_LAMBDA {
                    using T = decltype(zero);
                    using kinetic_sources::at;
                    kinetic_sources::put(p + j, at<T>(r + j) * at<T>(f + j));
                });
            };
            for (int ja = 1; ja <= nal; ++ja)
                if (alg_made_[ja - 1]) product(&ALG_TRISE(kt, i, ja), &ALG_TFALL(kt, i, ja), &ALG_TMULT(kt, i, ja));
            for (int je = 1; je <= nep; ++je)
                if (epi_made_[je - 1]) product(&EPI_TRISE(kt, i, je), &EPI_TFALL(kt, i, je), &EPI_TMULT(kt, i, je));
        }
    });
}

namespace {

template <int W>
Y4_SIMD_INLINE void light_limits(float top, const float* ext, const float* depth, const float* thickness, int n,
                                 float* limit, float* work) {
    using kinetic_sources::at, kinetic_sources::put;
    // W and four layers at a time, the last ones that do not fill four alone.
    auto by_width = [](int count, auto&& cell) Y4_SIMD_LAMBDA { kinetic_sources::down_column<W>(0, count - 1, cell); };
    // Attenuation of each layer; the light at each layer's top and at the last one's bottom; the
    // light curve's exponentials there.
    float* const attenuation = work;
    float* const light = work + n;
    float* const curve = work + 2 * n + 1;
    by_width(n, [&](int j, auto zero) Y4_SIMD_LAMBDA {
        using T = decltype(zero);
        put(attenuation + j, -at<T>(ext + j) * at<T>(depth + j));
    });
    simd::exp_of(attenuation, attenuation, n);
    // The light carried down in a register: each layer's product waits on the one before only.
    float l = top;
    light[0] = l;
    curve[0] = -l;
    for (int j = 0; j < n; ++j) {
        l = l * attenuation[j];
        light[j + 1] = l;
        curve[j + 1] = -l;
    }
    simd::exp_of(curve, curve, n + 1);
    by_width(n, [&](int j, auto zero) Y4_SIMD_LAMBDA {
        using T = decltype(zero);
        const T eh = at<T>(ext + j) * at<T>(thickness + j);
        const T c = at<T>(curve + j);
        put(limit + j, eh == 0.0f ? 2.718282f * at<T>(light + j) * c : 2.718282f * (at<T>(curve + j + 1) - c) / eh);
    });
}

}  // namespace

// Eight layers at a time on the AVX path (kinetic_sources::at_widest), else four.
void column_light_limits(float top, const float* ext, const float* depth, const float* thickness, int n,
                         float* limit, float* work) {
    if (n <= 0) return;
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA {
        light_limits<decltype(width)::value>(top, ext, depth, thickness, n, limit, work);
    });
}

bool constituent_active(const State& s, int jc) { return jc >= 1 && jc <= s.NCT && s.CAC(jc) == "      ON"; }

void KINETICS(State& s) {
    try {
        s.kinetics = std::make_unique<Kinetics>(s);
    } catch (const std::bad_alloc&) {
        throw rt::Stop("out of memory: cannot allocate the kinetics work arrays");
    }
}

void TEMPERATURE_FACTORS(State& s) { s.kinetics->TEMPERATURE_FACTORS(s); }

}  // namespace y4
