// The two fatal ends of the run; see fatal_ends.hpp.
#include "model/driver/fatal_ends.hpp"

#include "model/output/screen.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"

namespace y4 {

namespace {
// Turns a failed computation into records in the error file and an exception that unwinds the run.
// Each specific end reads the current branch, waterbody and layer indices from the state, writes
// its figures first, then hands over to the shared termination routine, which does not return.
const char* const ABNORMAL_TERMINATION =
    " Abnormal termination - see the file y4.err for more information";
}  // namespace

void write_error(State& s, const rt::Format& format, std::initializer_list<rt::OutItem> items) {
    s.units.write(ERR_UNIT, format, items);
}

void abnormal_termination(State& s, const std::string& message) {
    for (int j = 1; j <= s.NWB; ++j) {
        if (s.SCRON(j)) SCREEN_END(s, j, ABNORMAL_TERMINATION);
    }
    // Flushed before the throw, so the records written so far are handed on before the stack
    // unwinds.
    s.units.flush(ERR_UNIT);
    s.units.flush(WRN_UNIT);
    throw rt::Stop(message);
}

void unstable_water_surface_end(State& s) {
    static const rt::Format head("(A,F0.3/A,I0)");
    static const rt::Format line("(A)");
    static const rt::Format row("(T6,I3,T21,F8.3,T47,F8.3,T69,F8.3)");
    // The step-limit search leaves JB and KT at the branch and surface layer where it found the
    // negative thickness.
    const int jb = s.JB;
    const int kt = s.KT;
    write_error(s, head, {"Unstable water surface elevation on day ", s.JDAY,
                          ", negative surface layer thickness using minimum timestep at iteration ", s.NIT});
    write_error(s, line, {"Segment, Water surface elevation, m  Bottom elevation, m  Elevation difference, m"});
    for (int i = s.CUS(jb) - 1; i <= s.DS(jb) + 1; ++i) {
        // Z is measured downward from elevation EL: with EL 100, Z 0.5 and COSA 1 the surface is
        // 99.5.
        const double e = s.EL(kt, i) - s.Z(i) * s.COSA(jb);
        const float bottom = s.EL(s.KB(i), i);
        write_error(s, row, {i, e, bottom, e - bottom});
    }
    abnormal_termination(s);
}

void insufficient_segments_end(State& s) {
    static const rt::Format head("(A,I0/A,F0.2,A,I0)");
    static const rt::Format where("(2(A,I0))");
    const int jw = s.JW;
    write_error(s, head, {"Fatal error - insufficient segments in branch ", s.JB, "Julian day = ", s.JDAY,
                          " water surface layer = ", s.KT});
    const int iz = s.IZMIN(jw);
    // A segment index outside 1 to IMX reports layer 0 instead of indexing KB out of range.
    const int kb = iz >= 1 && iz <= s.IMX ? s.KB(iz) : 0;
    write_error(s, where, {"Minimum water surface located at segment ", iz, " with a bottom layer at ", kb});
    abnormal_termination(s);
}

void fatal_end(State& s, const FatalEnd& end) {
    switch (end.kind) {
        // No break is needed because the call never returns; a kind without a case reaches the
        // throw below.
        case FatalEnd::Kind::InsufficientSegments: insufficient_segments_end(s);
    }
    throw rt::Stop(end.what());
}

}  // namespace y4
