// The calendar date of the running day count: day of the month, month name and year.
// Entered by the start-up after the initial conditions and by the end of every time step.
#pragma once

namespace y4 {

struct State;

// Folds JDAYG back into the current year (advancing YEAR and LEAP_YEAR at each year's end),
// then sets GDAY and MONTH (right-adjusted in 9 characters). A day count of 0 or less matches
// no month: GDAY and MONTH keep their values.
void GREGORIAN_DATE(State& s);

}  // namespace y4
