// The restart file: writer (write_restart_file, from the end-of-step outputs) and reader
// (read_restart_file, at start-up). Both walk the same list of items record by record, so the
// reader takes back exactly what the writer wrote; arrays go whole, in storage order, with the
// extents they were allocated with. Reals are written with the digits that read back to the same
// bits, so a restarted run continues as the uninterrupted one would.
#include "model/setup/restart.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "model/state/state.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

constexpr int RESTART_OUT_UNIT = 31;
constexpr int RESTART_IN_UNIT = 11;
constexpr int RECORDS = 12;
constexpr std::size_t VALUES_PER_LINE = 8;

// The items of one record, gathered either as values to write or as places to read into.
class Items {
public:
    explicit Items(bool reading) : reading_(reading) {}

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

// Record n (1..12) of the restart file.
void record(State& s, int n, Items& it) {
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

}  // namespace

std::string restart_file_name(float JDAY) {
    const long long day = static_cast<long long>(JDAY);  // truncated toward zero
    std::string name = "rso" + std::to_string(day) + ".opt";
    return rt::Text<12>(name).trimmed();
}

void write_restart_file(State& s) {
    s.RSOFN.assign(restart_file_name(s.JDAY));
    auto& u = s.units;
    u.open(RESTART_OUT_UNIT, s.RSOFN.trimmed(), rt::Status::Unknown);
    for (int n = 1; n <= RECORDS; ++n) {
        Items it(false);
        record(s, n, it);
        // One record over as many lines as it needs; the reader takes values across lines.
        const std::span<const rt::OutItem> all(it.out);
        for (std::size_t k = 0; k < all.size(); k += VALUES_PER_LINE)
            u.write_list(RESTART_OUT_UNIT, all.subspan(k, std::min(VALUES_PER_LINE, all.size() - k)));
    }
    u.close(RESTART_OUT_UNIT);
}

void read_restart_file(State& s) {
    auto& u = s.units;
    const std::string name = s.RSIFN.trimmed();
    try {
        u.open(RESTART_IN_UNIT, name, rt::Status::Old);
    } catch (const rt::InputError& e) {
        throw rt::InputError(e.where(), "restart input file " + name + ": " + e.message());
    }
    for (int n = 1; n <= RECORDS; ++n) {
        Items it(true);
        record(s, n, it);
        try {
            u.read_list(RESTART_IN_UNIT, it.in);
        } catch (const rt::InputError& e) {
            u.close(RESTART_IN_UNIT);
            throw rt::InputError(e.where(), "restart record " + std::to_string(n) + " of " +
                                                std::to_string(RECORDS) + ": " + e.message());
        }
    }
    // Values after the last record mean the file was written by a run with larger dimensions or
    // counts: every record before has then been read out of place.
    std::string line;
    while (u.read_line(RESTART_IN_UNIT, line)) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            const rt::Where where{RESTART_IN_UNIT, name, u.line(RESTART_IN_UNIT), 0};
            u.close(RESTART_IN_UNIT);
            throw rt::InputError(where, "values left after restart record " + std::to_string(RECORDS) +
                                            ": the file was written by a run with other dimensions or counts");
        }
    }
    u.close(RESTART_IN_UNIT);
}

}  // namespace y4
