// The output schedule: the due test and advance walked over a run, the start values of a new
// run and of a restart, the refusal of frequencies that never advance, and the profile count.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/output/output_files.hpp"
#include "model/output/output_schedule.hpp"
#include "model/setup/process_setup.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"

namespace {

// The days of a walk from `from` to `to` in steps of `step` at which the output is due.
std::vector<float> due_days(std::vector<float> dates, std::vector<float> freqs, float from,
                            float to, float step, int& pointer) {
    rt::Array1<float> xd(static_cast<long>(dates.size())), xf(static_cast<long>(freqs.size()));
    for (std::size_t j = 0; j < dates.size(); ++j) xd(static_cast<int>(j) + 1) = dates[j];
    for (std::size_t j = 0; j < freqs.size(); ++j) xf(static_cast<int>(j) + 1) = freqs[j];
    pointer = 1;
    float next = xd(1);
    std::vector<float> due;
    for (float jday = from; jday <= to; jday += step)
        if (y4::OUTPUT_SCHEDULE(true, jday, xd.view(), xf.view(), pointer, next)) due.push_back(jday);
    return due;
}

TEST(OutputSchedule, DueDaysAcrossDatesAndFrequencyPeriods) {
    struct Case {
        const char* what;
        std::vector<float> dates, freqs;
        float from, to, step;
        std::vector<float> due;
        int pointer;
    };
    const Case cases[] = {
        {"before, at and after the first date; two frequency periods; a tail after the list",
         {10.0f, 14.0f, 31.0f}, {1.0f, 2.5f, 1.0f}, 8.0f, 21.0f, 0.5f,
         {10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 16.5f, 19.0f}, 2},
        {"a full list: the last date is reached and the pointer stays on it",
         {10.0f, 12.0f}, {1.0f, 3.0f}, 9.0f, 22.0f, 1.0f,
         {10.0f, 11.0f, 12.0f, 15.0f, 18.0f, 21.0f}, 2},
        {"a step that passes two dates advances the pointer by one date only",
         {10.0f, 11.0f, 12.0f}, {100.0f, 100.0f, 100.0f}, 9.0f, 13.0f, 3.5f,
         {12.5f}, 2},
        {"a late output is not caught up", {10.0f}, {0.25f}, 10.0f, 12.0f, 1.0f,
         {10.0f, 11.0f, 12.0f}, 1},
        {"frequency 0: due at every step once the date is reached", {10.0f}, {0.0f}, 9.0f, 11.0f,
         0.5f, {10.0f, 10.5f, 11.0f}, 1},
    };
    for (const Case& c : cases) {
        int pointer = 0;
        EXPECT_EQ(due_days(c.dates, c.freqs, c.from, c.to, c.step, pointer), c.due) << c.what;
        EXPECT_EQ(pointer, c.pointer) << c.what;
    }
}

TEST(OutputSchedule, PassedDateTakesEffectAtTheNextStep) {
    rt::Array1<float> xd(3), xf(3);
    xd(1) = 10.0f, xd(2) = 11.0f, xd(3) = 12.0f;
    xf.fill(100.0f);
    int pointer = 1;
    float next = 10.0f;
    ASSERT_TRUE(y4::OUTPUT_SCHEDULE(true, 12.5f, xd.view(), xf.view(), pointer, next));
    EXPECT_EQ(pointer, 2);
    EXPECT_FLOAT_EQ(next, 111.0f);
    ASSERT_TRUE(y4::OUTPUT_SCHEDULE(true, 13.0f, xd.view(), xf.view(), pointer, next));
    EXPECT_EQ(pointer, 3);
    EXPECT_FLOAT_EQ(next, 112.0f);
    EXPECT_FALSE(y4::OUTPUT_SCHEDULE(false, 500.0f, xd.view(), xf.view(), pointer, next));
    EXPECT_EQ(pointer, 3);
}

// One waterbody, one branch, three-entry date lists, a run from day 100 to 200.
std::unique_ptr<y4::State> small_state() {
    auto s = std::make_unique<y4::State>();
    s->NWB = 1, s->NBR = 1, s->IMX = 5, s->KMX = 4, s->NDAY = 3;
    y4::allocate_state(*s);
    s->TMSTRT = 100.0f;
    s->TMEND = 200.0f;
    return s;
}

TEST(OutputSchedule, StartValuesOfANewRun) {
    auto s = small_state();
    s->SNPON(1) = true;
    s->NSNP(1) = 2;
    s->SNPD(1, 1) = 50.0f, s->SNPD(2, 1) = 150.0f;
    s->SNPF(1, 1) = s->SNPF(2, 1) = 1.0f;
    s->NWDO = 1;
    s->WDOD(1) = 50.0f;
    s->NDLT = 1;
    s->SNPDP(1) = 7;
    y4::output_schedule_start_values(*s);

    EXPECT_EQ(s->SNPDP(1), 1);
    EXPECT_FLOAT_EQ(s->SNPD(1, 1), 100.0f);  // moved to the start day
    EXPECT_FLOAT_EQ(s->SNPD(2, 1), 150.0f);
    EXPECT_FLOAT_EQ(s->SNPD(3, 1), 201.0f);  // after the last date: TMEND+1
    EXPECT_FLOAT_EQ(s->NXTMSN(1), 100.0f);
    EXPECT_FLOAT_EQ(s->WDOD(1), 50.0f);      // withdrawal dates keep their values
    EXPECT_FLOAT_EQ(s->NXTMWD, 50.0f);
    EXPECT_FLOAT_EQ(s->WDOD(2), 201.0f);
    EXPECT_FLOAT_EQ(s->TSRD(1), 201.0f);     // no dates: the whole list lies after the end
    EXPECT_FLOAT_EQ(s->NXTMTS, 100.0f);      // taken before the tail is filled
    EXPECT_FLOAT_EQ(s->DLTD(2), 201.0f);
    EXPECT_FLOAT_EQ(s->DLTD(3), 201.0f);
}

TEST(OutputSchedule, StartValuesAfterARestartKeepTheFilesSchedule) {
    auto s = small_state();
    s->RESTART_IN = true;
    s->SNPON(1) = true;
    s->NSNP(1) = 2;
    s->SNPD(1, 1) = 50.0f, s->SNPD(2, 1) = 150.0f;
    s->SNPF(1, 1) = s->SNPF(2, 1) = 1.0f;
    s->SNPDP(1) = 2;
    s->NXTMSN(1) = 160.0f;
    y4::output_schedule_start_values(*s);
    EXPECT_EQ(s->SNPDP(1), 2);
    EXPECT_FLOAT_EQ(s->NXTMSN(1), 160.0f);
    EXPECT_FLOAT_EQ(s->SNPD(1, 1), 50.0f);
    EXPECT_FLOAT_EQ(s->SNPD(3, 1), 201.0f);
}

TEST(OutputSchedule, FrequencyNotAboveZeroIsRefusedForAKindThatIsOn) {
    auto s = small_state();
    s->NPRF(1) = 2;
    s->PRFF(1, 1) = 1.0f;
    s->PRFF(2, 1) = -1.0f;
    EXPECT_NO_THROW(y4::output_schedule_start_values(*s));  // profile output off
    s->PRFON(1) = true;
    try {
        y4::output_schedule_start_values(*s);
        FAIL() << "a negative frequency was accepted";
    } catch (const rt::InputError& e) {
        EXPECT_NE(e.message().find("PRFF(2,1)"), std::string::npos) << e.message();
    }
    s->PRFF(2, 1) = 0.0f;  // would never advance the profile count: refused too
    try {
        y4::output_schedule_start_values(*s);
        FAIL() << "a zero frequency was accepted";
    } catch (const rt::InputError& e) {
        EXPECT_EQ(e.where().file, "y4_con.npt");
        EXPECT_NE(e.message().find("PRFF(2,1)"), std::string::npos) << e.message();
    }
    s->PRFF(2, 1) = 1.0f;
    s->RESTART_OUT = true;
    s->NRSO = 1;
    s->RSOF(1) = -1.0f;
    EXPECT_THROW(y4::output_schedule_start_values(*s), rt::InputError);
}

TEST(OutputSchedule, ProfileCountWalksTheDatesToTheEnd) {
    auto s = small_state();
    s->TMSTRT = 100.0f, s->TMEND = 110.0f;
    // Every day to 104, then every 3 days; the list is full (NDAY entries).
    s->PRFD(1, 1) = 100.0f, s->PRFD(2, 1) = 104.0f, s->PRFD(3, 1) = 106.0f;
    s->PRFF(1, 1) = 1.0f, s->PRFF(2, 1) = 3.0f, s->PRFF(3, 1) = 2.0f;
    // 100 101 102 103 104 (then 3 days) 107: past 106, every 2 days: 109.
    EXPECT_EQ(y4::profile_count(*s, 1), 7);
    s->TMSTRT = 111.0f;
    EXPECT_EQ(y4::profile_count(*s, 1), 0);
    // A profile every step cannot be counted ahead: refused rather than walked for ever.
    s->TMSTRT = 100.0f;
    s->PRFF(2, 1) = 0.0f;
    EXPECT_THROW(y4::profile_count(*s, 1), rt::InputError);
}

}  // namespace
