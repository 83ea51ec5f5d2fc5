// Structure transfers (structure_setup, structure_transfers): see structure_transfers.hpp.
#include "model/structures/structure_transfers.hpp"

#include <string>

#include "model/driver/allocate.hpp"
#include "model/driver/control_file.hpp"
#include "model/driver/state.hpp"
#include "runtime/errors.hpp"

namespace y4 {
namespace {

constexpr const char* KW_ON = "      ON";

}  // namespace

void build_active_lists(State& s) {
    if (!s.CONSTITUENTS) return;
    s.NAC = 0;
    for (int jb = 1; jb <= s.NBR; ++jb) s.NACIN(jb) = s.NACDT(jb) = s.NACPR(jb) = 0;
    for (int jt = 1; jt <= s.NTR; ++jt) s.NACTR(jt) = 0;
    for (int jc = 1; jc <= s.NCT; ++jc) {
        if (s.CAC(jc) == KW_ON) s.CN(++s.NAC) = jc;
        // One list per branch: each branch's inflow, distributed-tributary and precipitation
        // files name the constituents switched on for that branch.
        for (int jb = 1; jb <= s.NBR; ++jb) {
            if (s.CINBRC(jc, jb) == KW_ON) s.INCN(++s.NACIN(jb), jb) = jc;
            if (s.CDTBRC(jc, jb) == KW_ON) s.DTCN(++s.NACDT(jb), jb) = jc;
            if (s.CPRBRC(jc, jb) == KW_ON) s.PRCN(++s.NACPR(jb), jb) = jc;
        }
        for (int jt = 1; jt <= s.NTR; ++jt)
            if (s.CINTRC(jc, jt) == KW_ON) s.TRCN(++s.NACTR(jt), jt) = jc;
    }
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.NACD(jw) = 0;
        s.NAF(jw) = 0;
        for (int jd = 1; jd <= s.NDC; ++jd)
            if (s.CDWBC(jd, jw) == KW_ON) s.CDN(++s.NACD(jw), jw) = jd;
        for (int jf = 1; jf <= s.NFL; ++jf)
            if (s.CFWBC(jf, jw) == KW_ON) s.KFCN(++s.NAF(jw), jw) = jf;
    }
}

void structure_setup(State& s) {
    allocate_structure_tables(s);
    build_active_lists(s);
}

void structure_transfers(State& s) {
    s.JWD = s.NWD;
    s.JTT = s.NTR;
}

}  // namespace y4
