// The item list of the restart file, shared by its reader (read_restart_file and
// read_restart_continuation, restart.hpp) and its writer (write_restart_file,
// model/output/restart_write.hpp): both walk the same list record by record, so the reader takes
// back exactly what the writer wrote. Arrays go whole, in storage order, with the extents they
// were allocated with.
//
// Records 1 to 12 are the original layout. Records 13 to 15 continue it with what the next step
// reads and the start-up would otherwise derive afresh, differently from the run that was not
// interrupted: they are read at the end of the start-up, over what it derived. A file written
// before they existed ends after record 12 and still reads.
#pragma once

#include <type_traits>
#include <vector>

#include "model/quality/kinetics.hpp"
#include "model/state/state.hpp"
#include "model/structures/pipes.hpp"
#include "runtime/format/format.hpp"

namespace y4 {

// The records of the original layout, and of the whole file.
inline constexpr int RESTART_FIRST_RECORDS = 12;
inline constexpr int RESTART_RECORDS = 15;

// The items of one record, gathered either as values to write or as places to read into.
class RestartItems {
public:
    explicit RestartItems(bool reading) : reading_(reading) {}

    template <class... Ts>
    void add(Ts&... xs) {
        (one(xs), ...);
    }

    std::vector<rt::OutItem> out;
    std::vector<rt::InItem> in;

private:
    template <class T>
    void one(T& x) {
        if constexpr (std::is_arithmetic_v<T>) {
            value(x);
        } else {
            auto* p = x.data();
            const std::size_t n = static_cast<std::size_t>(x.size());
            for (std::size_t k = 0; k < n; ++k) value(p[k]);
        }
    }

    template <class T>
    void value(T& v) {
        if (reading_)
            in.emplace_back(&v);
        else
            out.emplace_back(v);
    }

    bool reading_;
};

// Record n (1..RESTART_RECORDS) of the restart file.
//   13  the year and the day counters (the start-up's calendar date would count a year already
//       turned a second time), the winter and kinetics switches, the step limit's carried terms and
//       cells, the flux file's page position, the records in the profile, spreadsheet and
//       time-series files (a restarted run takes these files up after them), and the last
//       percent errors of the balances, which the snapshot repeats while their divisor is 0;
//   14  the densities (the structures' withdrawal reads them before the step forms them again)
//       and the pipes' solution with its flags;
//   15  the epiphyton per volume that the group integrates, the derived quantities (pH and the
//       carbonate species the next equilibrium starts from among them), the kinetic fluxes, the
//       epiphyton rates and the oxygen switches and phosphorus fractions of the last rates, which
//       the sediment and epiphyton read before the rates are formed again, and the ammonium
//       preference the nutrient sources keep.
inline void restart_record(State& s, int n, RestartItems& it) {
    switch (n) {
    case 1:
        it.add(s.NIT, s.NV, s.KMIN, s.IMIN, s.KLIM, s.ILIM, s.PRFREC, s.CMBRT, s.ZMIN, s.IZMIN);
        break;
    case 2:
        it.add(s.DLTDP, s.SNPDP, s.TSRDP, s.VPLDP, s.PRFDP, s.CPLDP, s.SPRDP, s.RSODP, s.SCRDP, s.FLXDP, s.WDODP);
        break;
    case 3:
        it.add(s.JDAY, s.YEAR, s.ELTM, s.ELTMF, s.DLT, s.DLTAV, s.DLTOLD, s.MINDLT, s.JDMIN, s.DLTS);
        break;
    case 4:
        it.add(s.NXTMSN, s.NXTMTS, s.NXTMPR, s.NXTMCP, s.NXTMVP, s.NXTMRS, s.NXTMSC, s.NXTMSP, s.NXTMFL, s.NXTMWD);
        break;
    case 5:
        it.add(s.VOLINBR, s.VOLOUTBR, s.VOLUHBR, s.VOLDHBR, s.VOLPRBR, s.VOLTRBR, s.VOLDTBR, s.VOLWDBR, s.VOLEV,
               s.VOLSBR, s.CMBRT, s.VOLTR, s.VOLSR);
        break;
    case 6:
        it.add(s.ENEVBR, s.ENPRBR, s.ENTRBR, s.ENDTBR, s.ENWDBR, s.ENUHBR, s.ENDHBR, s.ENINBR, s.ENOUTBR, s.ENSURBR,
               s.ENSEDBR, s.ENICEBR, s.ESBR, s.ETBR, s.ENLAYBR);
        break;
    case 7:
        it.add(s.TVOLUH, s.TVOLDH, s.CVOLUH, s.CVOLDH, s.VOLUH, s.VOLDH);
        break;
    case 8:
        it.add(s.Z, s.Z_SAVE, s.ELWS, s.AVHKT_SAVE);
        break;
    case 9:
        it.add(s.KTWB, s.KTI, s.KTIOLD, s.BKTOLD);
        break;
    case 10:
        it.add(s.ICE, s.ICETH, s.CUF, s.QSUM, s.HKTOLD);
        break;
    case 11:
        it.add(s.U, s.W, s.U_SAVE, s.W_SAVE, s.AZ, s.AZ_SAVE, s.HRKT1_SAVE);
        break;
    case 12:
        it.add(s.T2, s.T1, s.C2, s.CONC_KIN, s.C1, s.EPIBIO, s.SED, s.KF_SUM, s.NLIM, s.CSRC);
        break;
    case 13:
        it.add(s.YEAR, s.LEAP_YEAR, s.JDAYG, s.JDAYNX, s.WINTER, s.UPDATE_KINETICS, s.NLIMMX, s.KLOC, s.ILOC,
               s.TAU1, s.TAU2, s.WAVE_TERM, s.FLXLINES, s.FLXNEWPAGE, s.PRFLINES, s.SPRLINES, s.TSRLINES, s.DLVR,
               s.SNP_VOLUME_BRANCH_PERCENT, s.SNP_ENERGY_PERCENT, s.SNP_ENERGY_BRANCH_PERCENT, s.SNP_MASS_PERCENT);
        break;
    case 14: {
        it.add(s.RHO, s.YPI, s.VPI, s.YPIOLD, s.VPIOLD, s.DLTPI, s.QPIOLD);
        if (Pipes* p = s.pipes.get()) it.add(p->PIPE_FIRST, p->PIPE_RESTART, p->PIPE_VMAX);
        break;
    }
    case 15: {
        it.add(s.EPC, s.CDER, s.KIN_FLUX, s.EPI_RATES, s.DO_AEROBIC, s.DO_ANOXIC, s.DO_PRESENT, s.FRAC_P_SOLIDS,
               s.FRAC_P_FE);
        if (Kinetics* k = s.kinetics.get()) it.add(k->PN_NH4, k->PN_NO3);
        break;
    }
    }
}

}  // namespace y4
