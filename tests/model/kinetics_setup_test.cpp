// The kinetics set-up and the temperature rate multipliers on a small hand-built waterbody of two
// branches: the arrays' extents, every multiplier at the temperatures where its coefficients fix
// it, the limbs' shapes over 0..40 deg C, the cells a call leaves alone, and coefficient sets
// for which no logistic curve exists.
#include "model/quality/kinetics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "model/setup/process_setup.hpp"
#include "model/state/state.hpp"

namespace {

using y4::Kinetics;
using y4::State;

// Lies outside 0..1, the range the multipliers are held to, so a cell that still reads -7 was not
// written by the call.
constexpr float SENTINEL = -7.0f;

// One waterbody, branch 1 = segments 2..4, branch 2 = segments 5..7; surface layer 2, bottom
// layer KMX-1 except segment 3, whose bottom lies above the surface layer.
struct Basin {
    std::unique_ptr<State> state = std::make_unique<State>();
    // Bound to *state, so state has to stay declared first: members are initialised in declaration
    // order.
    State& s = *state;

    // The order matters: the dimension counts come first, then the allocation sized by them, then
    // the element values. kmx = 43 gives the temperature sweeps one layer per degree.
    explicit Basin(int kmx = 6, int nal = 2, int nep = 1) {
        s.NWB = 1, s.NBR = 2, s.IMX = 8, s.KMX = kmx, s.NST = 1, s.NDAY = 4;
        s.NAL = nal, s.NEP = nep;
        y4::allocate_state(s);
        s.BS(1) = 1, s.BE(1) = 2;
        s.US(1) = 2, s.DS(1) = 4, s.US(2) = 5, s.DS(2) = 7;
        s.KTWB(1) = 2;
        // With the surface layer at 2, a bottom of 1 leaves segment 3 an empty layer range, so it
        // lies inside branch 1 yet has no active cell.
        for (int i = 1; i <= s.IMX; ++i) s.KB(i) = i == 3 ? 1 : kmx - 1;
        set_rate(s.OMT1, s.OMT2, s.OMK1, s.OMK2, 4.0f, 30.0f, 0.1f, 0.99f);
        set_rate(s.SODT1, s.SODT2, s.SODK1, s.SODK2, 4.0f, 30.0f, 0.15f, 0.95f);
        set_rate(s.NH4T1, s.NH4T2, s.NH4K1, s.NH4K2, 5.0f, 25.0f, 0.1f, 0.99f);
        set_rate(s.NO3T1, s.NO3T2, s.NO3K1, s.NO3K2, 5.0f, 25.0f, 0.2f, 0.9f);
        // Each row holds T1..T4, then K1..K4: the multipliers are K1 and K2 at the ends of the
        // rising limb, K3 and K4 at the ends of the falling one.
        const float alg[2][8] = {{5, 18, 25, 35, 0.1f, 0.98f, 0.99f, 0.1f}, {2, 10, 20, 28, 0.2f, 0.9f, 0.95f, 0.3f}};
        // Bounded twice: by nal because the coefficient arrays are sized by it, and by 2 because
        // the table has two rows.
        for (int ja = 1; ja <= nal && ja <= 2; ++ja) {
            const float* c = alg[ja - 1];
            s.AT1(ja) = c[0], s.AT2(ja) = c[1], s.AT3(ja) = c[2], s.AT4(ja) = c[3];
            s.AK1(ja) = c[4], s.AK2(ja) = c[5], s.AK3(ja) = c[6], s.AK4(ja) = c[7];
        }
        if (nep >= 1) {
            s.ET1(1) = 4, s.ET2(1) = 15, s.ET3(1) = 22, s.ET4(1) = 30;
            s.EK1(1) = 0.12f, s.EK2(1) = 0.97f, s.EK3(1) = 0.96f, s.EK4(1) = 0.15f;
        }
        Kinetics& kin = *s.kinetics;
        // Filled after the allocation and before any call, so each test can tell computed cells
        // from untouched ones.
        for (auto* a : {&kin.OM_TMULT, &kin.SOD_TMULT, &kin.NH4_TMULT, &kin.NO3_TMULT}) a->fill(SENTINEL);
        for (auto* a : {&kin.ALG_TMULT, &kin.ALG_TRISE, &kin.ALG_TFALL, &kin.EPI_TMULT, &kin.EPI_TRISE,
                        &kin.EPI_TFALL})
            a->fill(SENTINEL);
    }

    static void set_rate(rt::Array1<float>& t1, rt::Array1<float>& t2, rt::Array1<float>& k1, rt::Array1<float>& k2,
                         float a, float b, float c, float d) {
        t1(1) = a, t2(1) = b, k1(1) = c, k2(1) = d;
    }

    // Branch 1 with every cell at temperature t.
    void run_branch1(float t) {
        // Inactive cells get the temperature too, so whether a cell is written depends on the
        // index ranges and not on its water.
        s.T2.fill(t);
        run_branch1();
    }
    // TEMPERATURE_FACTORS takes its ranges from these loop variables in the state, not from
    // arguments. They repeat KTWB(1), US(1) and DS(1) from the constructor and must be set, along
    // with T2, before the call.
    void run_branch1() {
        s.JW = 1, s.JB = 1, s.KT = 2, s.IU = 2, s.ID = 4;
        y4::TEMPERATURE_FACTORS(s);
    }
    Kinetics& kin() { return *s.kinetics; }
};

TEST(KineticsSetup, SizesFromTheDimensionCards) {
    for (const auto& [nal, nep] : {std::pair{2, 1}, std::pair{0, 0}}) {
        Basin b(6, nal, nep);
        Kinetics& k = b.kin();
        for (auto* a : {&k.OM_TMULT, &k.SOD_TMULT, &k.NH4_TMULT, &k.NO3_TMULT, &k.CBOD_P,
                        &k.CBOD_N, &k.CBOD_C, &k.derived_work1, &k.derived_work2}) {
            EXPECT_EQ(a->extent1(), 6);
            EXPECT_EQ(a->extent2(), 8);
        }
        // With nal = 2 this is 96 elements; with nal = 0 the arrays must be empty.
        for (auto* a : {&k.ALG_TMULT, &k.ALG_TRISE, &k.ALG_TFALL}) EXPECT_EQ(a->size(), 6u * 8u * nal);
        for (auto* a : {&k.EPI_TMULT, &k.EPI_TRISE, &k.EPI_TFALL}) EXPECT_EQ(a->size(), 6u * 8u * nep);
        // Without groups the group loops do nothing; the decay multipliers are still written.
        b.run_branch1(15.0f);
        // Midway between T1 = 5 and T2 = 25 a logistic curve has the geometric mean of the end
        // odds: 0.1 gives 1/9, 0.99 gives 99, the mean is sqrt(11) = 3.317, and 3.317 / 4.317 =
        // 0.7683.
        EXPECT_NEAR(k.NH4_TMULT(2, 2), 0.7683f, 1e-4f);
    }
}

TEST(TemperatureFactors, MultipliersAtTheirReferenceTemperatures) {
    using Get = std::function<float(Kinetics&)>;
    // Reads layer 3 of segment 4, an active cell of branch 1. Wrapping the member pointer in Get
    // lets two- and three-dimensional arrays share one case table.
    auto at = [](rt::Array2<float> Kinetics::*a) { return Get([a](Kinetics& k) { return (k.*a)(3, 4); }); };
    auto at3 = [](rt::Array3<float> Kinetics::*a, int j) { return Get([a, j](Kinetics& k) { return (k.*a)(3, 4, j); }); };
    struct Case {
        const char* what;
        float t;
        Get get;
        float expected;
    } cases[] = {
        {"NH4 at T1", 5, at(&Kinetics::NH4_TMULT), 0.1f},
        {"NH4 between", 15, at(&Kinetics::NH4_TMULT), 0.768338f},
        {"NH4 at T2", 25, at(&Kinetics::NH4_TMULT), 0.99f},
        {"NO3 at T1", 5, at(&Kinetics::NO3_TMULT), 0.2f},
        {"NO3 at T2", 25, at(&Kinetics::NO3_TMULT), 0.9f},
        {"OM at T1", 4, at(&Kinetics::OM_TMULT), 0.1f},
        {"OM at T2", 30, at(&Kinetics::OM_TMULT), 0.99f},
        {"SOD at T1", 4, at(&Kinetics::SOD_TMULT), 0.15f},
        {"SOD at T2", 30, at(&Kinetics::SOD_TMULT), 0.95f},
        {"algae 1 rise at T1", 5, at3(&Kinetics::ALG_TRISE, 1), 0.1f},
        {"algae 1 rise at T2", 18, at3(&Kinetics::ALG_TRISE, 1), 0.98f},
        {"algae 1 fall at T3", 25, at3(&Kinetics::ALG_TFALL, 1), 0.99f},
        {"algae 1 fall between", 30, at3(&Kinetics::ALG_TFALL, 1), 0.768338f},
        {"algae 1 fall at T4", 35, at3(&Kinetics::ALG_TFALL, 1), 0.1f},
        {"algae 2 rise at T1", 2, at3(&Kinetics::ALG_TRISE, 2), 0.2f},
        {"algae 2 rise at T2", 10, at3(&Kinetics::ALG_TRISE, 2), 0.9f},
        {"algae 2 fall at T3", 20, at3(&Kinetics::ALG_TFALL, 2), 0.95f},
        {"algae 2 fall at T4", 28, at3(&Kinetics::ALG_TFALL, 2), 0.3f},
        {"epiphyton rise at T1", 4, at3(&Kinetics::EPI_TRISE, 1), 0.12f},
        {"epiphyton rise at T2", 15, at3(&Kinetics::EPI_TRISE, 1), 0.97f},
        {"epiphyton fall at T3", 22, at3(&Kinetics::EPI_TFALL, 1), 0.96f},
        {"epiphyton fall at T4", 30, at3(&Kinetics::EPI_TFALL, 1), 0.15f},
    };
    Basin b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One basin serves all the cases, since each run overwrites the cell that is read.
        b.run_branch1(c.t);
        EXPECT_NEAR(c.get(b.kin()), c.expected, 2e-5f);
    }
}

// Layer K of segment 2 at K-2 deg C: 0..40 down the column.
TEST(TemperatureFactors, LimbsRiseAndFallMonotonically) {
    Basin b(43);
    // Layers 1 and 43 get -1 and 41 deg C but lie outside the active range 2..42.
    for (int k = 1; k <= 43; ++k) b.s.T2(k, 2) = static_cast<float>(k - 2);
    b.run_branch1();
    Kinetics& kin = b.kin();
    const State& s = b.s;
    // Equality passes, because neighbouring layers may round to the same float where a limb
    // flattens out.
    auto rising = [](float lo, float hi) { return hi >= lo; };
    auto falling = [](float lo, float hi) { return hi <= lo; };
    for (int k = 2; k <= 42; ++k) {
        SCOPED_TRACE(testing::Message() << "layer " << k);
        for (const rt::Array2<float>* a : {&kin.OM_TMULT, &kin.SOD_TMULT, &kin.NH4_TMULT, &kin.NO3_TMULT}) {
            EXPECT_GE((*a)(k, 2), 0.0f);
            EXPECT_LE((*a)(k, 2), 1.0f);
            // Layer 1 is above the surface layer and still holds the sentinel, so comparisons with
            // the layer above start at layer 3.
            if (k > 2) {
                EXPECT_TRUE(rising((*a)(k - 1, 2), (*a)(k, 2)));
            }
        }
        for (int ja = 1; ja <= 2; ++ja) {
            const float r = kin.ALG_TRISE(k, 2, ja), f = kin.ALG_TFALL(k, 2, ja);
            // Compared exactly: the stored product must be the single-precision product of the two
            // stored limbs.
            EXPECT_EQ(kin.ALG_TMULT(k, 2, ja), r * f);
            if (k > 2) {
                EXPECT_TRUE(rising(kin.ALG_TRISE(k - 1, 2, ja), r));
                EXPECT_TRUE(falling(kin.ALG_TFALL(k - 1, 2, ja), f));
            }
            // The limbs are the logistic forms of FR and FF.
            const float tt = s.T2(k, 2);
            const float fr = y4::FR(tt, s.AT1(ja), s.AT2(ja), s.AK1(ja), s.AK2(ja));
            const float ff = y4::FF(tt, s.AT3(ja), s.AT4(ja), s.AK3(ja), s.AK4(ja));
            // At T1, FR equals AK1, so the denominator is 1 and the limb returns AK1 itself: 0.1 /
            // (1 + 0.1 - 0.1) = 0.1. The falling limb does the same with AK4 at T4.
            EXPECT_EQ(r, fr / (1.0f + fr - s.AK1(ja)));
            EXPECT_EQ(f, ff / (1.0f + ff - s.AK4(ja)));
        }
        EXPECT_EQ(kin.EPI_TMULT(k, 2, 1), kin.EPI_TRISE(k, 2, 1) * kin.EPI_TFALL(k, 2, 1));
        if (k > 2) {
            EXPECT_TRUE(falling(kin.EPI_TFALL(k - 1, 2, 1), kin.EPI_TFALL(k, 2, 1)));
        }
    }
    // The algal product peaks between the limbs: low in cold and hot water.
    EXPECT_LT(kin.ALG_TMULT(2, 2, 1), 0.1f);
    // 21 deg C lies between T2 = 18 and T3 = 25, where the limbs are at least 0.98 and 0.99, so
    // the product is about 0.97 or more. 0 deg C is below T1 = 5 and 40 is above T4 = 35, where
    // one limb is under 0.1.
    EXPECT_GT(kin.ALG_TMULT(2 + 21, 2, 1), 0.9f);
    EXPECT_LT(kin.ALG_TMULT(2 + 40, 2, 1), 0.1f);
}

TEST(TemperatureFactors, WritesOnlyTheBranchsActiveCells) {
    Basin b;
    // Lowering the count leaves the arrays at their allocated size, so both groups can still be
    // read below.
    b.s.NAL = 0;  // constituents switched off after the set-up: the group arrays stay as they are
    b.run_branch1(20.0f);
    Kinetics& kin = b.kin();
    // The segment loop runs on the state's own I, which ends one past ID = 4.
    EXPECT_EQ(b.s.I, 5);
    for (int i = 1; i <= 8; ++i)
        for (int k = 1; k <= 6; ++k) {
            SCOPED_TRACE(testing::Message() << "cell " << k << "," << i);
            // Segment 3 drops out for its high bottom, segments 5..7 belong to branch 2, and the
            // bottom layer is KMX-1 = 5.
            const bool active = (i == 2 || i == 4) && k >= 2 && k <= 5;
            EXPECT_EQ(kin.NH4_TMULT(k, i) != SENTINEL, active);
            EXPECT_EQ(kin.SOD_TMULT(k, i) != SENTINEL, active);
            // NEP is still 1, so the epiphyton arrays are written although the algal ones are not.
            EXPECT_EQ(kin.EPI_TMULT(k, i, 1) != SENTINEL, active);
            for (int ja = 1; ja <= 2; ++ja) EXPECT_EQ(kin.ALG_TMULT(k, i, ja), SENTINEL);
        }
}

// Multipliers of 0 or 1, or equal temperatures, admit no logistic curve: the multipliers stay
// finite, within 0..1 and ordered as the coefficients ask.
TEST(TemperatureFactors, DegenerateCoefficientsStayBounded) {
    struct Case {
        const char* what;
        float t1, t2, k1, k2;
        // A logistic curve needs finite, nonzero odds at both ends: K = 0 has odds 0 and K = 1 has
        // infinite odds. With equal temperatures the result is a step, K1 up to and including 20
        // deg C and K2 above it.
        float at0, at20, at40;  // expected at 0, 20 and 40 deg C; NAN: only bounded
    } cases[] = {
        {"no temperature dependence", 5, 25, 1, 1, 1, 1, 1},
        {"unused, all zero", 0, 0, 0, 0, 0, 0, 0},
        {"equal temperatures", 20, 20, 0.1f, 0.9f, 0.1f, 0.1f, 0.9f},
        {"zero at the cold end", 5, 25, 0, 0.99f, NAN, NAN, NAN},
        {"one at the warm end", 5, 25, 0.1f, 1, NAN, NAN, NAN},
        {"very steep", 20, 20.001f, 0.1f, 0.9f, NAN, NAN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh basin for each case, so no multipliers carry over; only the NH4 coefficients are
        // replaced.
        Basin b(43);
        b.s.NH4T1(1) = c.t1, b.s.NH4T2(1) = c.t2, b.s.NH4K1(1) = c.k1, b.s.NH4K2(1) = c.k2;
        for (int k = 1; k <= 43; ++k) b.s.T2(k, 2) = static_cast<float>(k - 2);
        b.run_branch1();
        const rt::Array2<float>& m = b.kin().NH4_TMULT;
        for (int k = 2; k <= 42; ++k) {
            // Also catches NaN, for which both comparisons are false. The very steep case could
            // produce one: its exponent at 40 deg C is near 88000, far beyond what a float
            // exponential can hold.
            ASSERT_TRUE(m(k, 2) >= 0.0f && m(k, 2) <= 1.0f) << "layer " << k << ": " << m(k, 2);
            if (k > 2 && c.k2 >= c.k1) {
                EXPECT_GE(m(k, 2), m(k - 1, 2));
            }
        }
        const float expected[] = {c.at0, c.at20, c.at40};
        // Layer k is at k-2 deg C, so these are the layers at 0, 20 and 40.
        const int layers[] = {2, 22, 42};
        for (int j = 0; j < 3; ++j)
            if (!std::isnan(expected[j])) {
                EXPECT_NEAR(m(layers[j], 2), expected[j], 1e-6f) << "layer " << layers[j];
            }
    }
}

}  // namespace
