// The item list of the restart file, shared by its reader (read_restart_file, restart.hpp) and
// its writer (write_restart_file, model/output/restart_write.hpp): both walk the same list
// record by record, so the reader takes back exactly what the writer wrote. Arrays go whole, in
// storage order, with the extents they were allocated with.
#pragma once

#include <type_traits>
#include <vector>

#include "model/state/state.hpp"
#include "runtime/format/format.hpp"

namespace y4 {

inline constexpr int RESTART_RECORDS = 12;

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
    }
}

}  // namespace y4
