// CHECK_CONTROL_VALUES: the checks of the values read from the control file, group by group,
// each group after its screen heading. The groups are in control_checks_*.cpp.
#include "preprocessor/checks/control_checks.hpp"

namespace pre {

void CHECK_CONTROL_VALUES(PreState& s) {
    check_time_and_initial_conditions(s);
    check_switches_and_coefficients(s);
    check_outlets_and_pipes(s);
    check_spillways(s);
    check_pumps_weirs_withdrawals_tributaries(s);
    check_output_control(s);
    check_constituent_control(s);
    check_kinetic_coefficients(s);
    check_control_limits(s);
}

}  // namespace pre
