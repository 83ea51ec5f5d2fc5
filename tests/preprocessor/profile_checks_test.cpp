// Initial profiles over the flat fixture (surface layer 3, bottom layer 9, active segments 2-6
// and 9-11): vertical and longitudinal files read into T2 and C2, a short longitudinal file, a
// missing vertical file, the template's blocks in reading order, and the ice thickness.
#include <gtest/gtest.h>

#include <string>

#include "grid_test_support.hpp"

using namespace pre_test;
using Lines = std::vector<std::string>;

namespace {

const int kActive[] = {2, 3, 4, 5, 6, 9, 10, 11};

// One block of a profile file: a comment record, the label record and the values in 9F8.0 after
// eight blank columns.
void add_block(Lines& file, const std::string& label, const std::vector<float>& values) {
    file.push_back("block");
    file.push_back(label);
    std::string record;
    for (std::size_t n = 0; n < values.size(); ++n) {
        if (n % 9 == 0) {
            if (n) file.push_back(record);
            record = std::string(8, ' ');
        }
        std::string field = std::to_string(values[n]).substr(0, 7);
        record += std::string(8 - field.size(), ' ') + field;
    }
    file.push_back(record);
}

// Layers 3 to 9 valued first, first + 1, ...
std::vector<float> layers_from(float first) {
    std::vector<float> v;
    for (int k = 3; k <= 9; ++k) v.push_back(first + static_cast<float>(k - 3));
    return v;
}

Lines control_with(const std::string& t2i_icei, const std::string& tds, const std::string& sedci = "     0.0") {
    Lines control = flat_fixture_lines();
    EXPECT_TRUE(replace_line(control, "WB 1        10.0     0.0", "WB 1    " + t2i_icei + "   FRESH"));
    EXPECT_TRUE(replace_line(control, "TDS        100.0", "TDS     " + tds));
    EXPECT_TRUE(replace_line(control, "FE           0.0", "FE           5.0"));  // inactive
    EXPECT_TRUE(replace_line(control, "WB 1          ON      ON     0.0", "WB 1          ON      ON" + sedci + "     0.1     1.0     1.0"));
    return control;
}

TEST(ProfileChecks, VerticalFileGivesEveryActiveCellItsLayersValue) {
    CheckedFixture f(control_with("    -1.0     0.3", "    -1.0"));
    Lines vpr{"Vertical profiles of the fixture"};
    add_block(vpr, "TEMP", layers_from(20.0f));
    add_block(vpr, "TDS", layers_from(100.0f));
    testing_support::write_file(f.dir / "vpr.npt", join(vpr));
    f.run();
    const pre::PreState& s = f.s;

    EXPECT_TRUE(f.errors().empty());
    for (int i : kActive)
        for (int k = 3; k <= 9; ++k) {
            EXPECT_EQ(s.T2(k, i), 20.0f + static_cast<float>(k - 3)) << k << "," << i;
            EXPECT_EQ(s.C2(k, i, 1), 100.0f + static_cast<float>(k - 3)) << k << "," << i;
            EXPECT_EQ(s.C2(k, i, s.NDO), 9.0f);
            EXPECT_EQ(s.C2(k, i, s.NFE), 0.0f);  // inactive constituents keep 0.0
        }
    EXPECT_EQ(s.T2(2, 2), 0.0f);  // above the surface layer
    EXPECT_EQ(s.T2(5, 7), 0.0f);  // outside the branches
    EXPECT_EQ(s.CARD_HEADER, "TDS     ");
    // ice thickness over CUS-1 .. DS+1 of each branch, with ice not computed
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(s.ICETH(i), 0.3f) << i;
}

// A temperature of -999 and a negative concentration in the vertical file: one error each, at the
// first active cell that holds it.
TEST(ProfileChecks, ValuesNoWaterHasAreErrorsNamingTheCellAndTheFile) {
    CheckedFixture f(control_with("    -1.0     0.0", "    -1.0"));
    Lines vpr{"Vertical profiles of the fixture"};
    std::vector<float> t = layers_from(20.0f), tds = layers_from(100.0f);
    t[1] = -999.0f;  // layer 4
    tds[2] = -1.0f;  // layer 5
    add_block(vpr, "TEMP", t);
    add_block(vpr, "TDS", tds);
    testing_support::write_file(f.dir / "vpr.npt", join(vpr));
    f.run();
    EXPECT_EQ(f.errors(),
              (Lines{"Initial temperature [T2(4,2)=-0.999E+03] outside -5 to 100 deg C from vpr.npt in waterbody 1",
                     "Initial concentration [C2(5,2)=-0.100E+01] outside 0 to 1.0E+06 g/m^3 from vpr.npt for "
                     "constituent 1 in waterbody 1"}));
}

TEST(ProfileChecks, MissingVerticalFileIsOneErrorAndItsCellsStayZero) {
    CheckedFixture f(control_with("    -1.0     0.0", "   100.0"));
    f.run();
    std::string name = "vpr.npt";
    name.resize(72, ' ');
    EXPECT_EQ(f.errors(), (Lines{"Vertical initial conditions for temperature or constituents, but could not open " + name}));
    EXPECT_EQ(f.s.T2(4, 3), 0.0f);
    EXPECT_EQ(f.s.C2(4, 3, 1), 100.0f);
}

// Temperature blocks for every active segment, then constituent blocks for two segments only:
// the rest of the constituent stays 0.0 and nothing is reported.
TEST(ProfileChecks, ShortLongitudinalFileLeavesTheMissingProfilesZero) {
    CheckedFixture f(control_with("    -2.0     0.0", "    -2.0"));
    Lines lpr{"Longitudinal profiles of the fixture"};
    for (int i : kActive) add_block(lpr, "TEMP", layers_from(static_cast<float>(i)));
    add_block(lpr, "TDS", layers_from(200.0f));
    add_block(lpr, "TDS", layers_from(300.0f));
    testing_support::write_file(f.dir / "lpr.npt", join(lpr));
    f.run();
    const pre::PreState& s = f.s;

    EXPECT_TRUE(f.errors().empty());
    EXPECT_TRUE(f.warnings().empty());
    for (int i : kActive) EXPECT_EQ(s.T2(9, i), static_cast<float>(i) + 6.0f) << i;
    EXPECT_EQ(s.C2(3, 2, 1), 200.0f);
    EXPECT_EQ(s.C2(9, 3, 1), 306.0f);
    EXPECT_EQ(s.C2(3, 4, 1), 0.0f);
    EXPECT_EQ(s.C2(9, 11, 1), 0.0f);
    EXPECT_EQ(s.C2(5, 4, s.NDO), 9.0f);
}

// Temperature, then each longitudinal constituent, then the sediment, segment by segment.
TEST(ProfileChecks, TemplateHoldsTheBlocksInReadingOrder) {
    CheckedFixture f(control_with("    -2.0     0.0", "    -2.0", "    -2.0"));
    f.run();
    const Lines t = testing_support::read_lines(f.dir / "lpr_wb1.npt");
    ASSERT_EQ(t.size(), 1u + 3u * 8u * 3u);
    const auto label = [](const std::string& name, const std::string& column, const std::string& segment) {
        std::string l = name;
        for (int n = 0; n < 9; ++n) l += column;
        return l + "   " + segment;
    };
    EXPECT_EQ(t[2], label("TEMP    ", "     T2I", "Segment 2"));
    EXPECT_EQ(t[23], label("TEMP    ", "     T2I", "Segment 11"));
    EXPECT_EQ(t[26], label("TDS     ", "     C2I", "Segment 2"));
    EXPECT_EQ(t[50], label("SED     ", "   SEDCI", "Segment 2"));
    EXPECT_EQ(t[72], "           0.000   0.000   0.000   0.000   0.000   0.000   0.000");
    EXPECT_EQ(f.errors().size(), 1u);
}

}  // namespace
