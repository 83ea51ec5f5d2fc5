// The time-varying inputs: meteorology, wind sheltering, shade, light extinction, withdrawals,
// tributaries, branch inflows, outflows, precipitation, distributed tributaries, upstream and
// downstream heads and gates. One object per run, held by the state (State::time_varying_data):
// its constructor is the set-up (it sizes the work arrays, opens every input file of the run on
// consecutive units from NUNIT and reads the first records); READ_INPUT_DATA reads ahead every
// kind whose next date has come and INTERPOLATE_INPUTS interpolates the values in effect in time
// where the switches ask for it.
//
// For every kind the object holds the date of the record in effect, the date and values of the
// next record and, for the interpolated kinds, a copy of the values in effect ("old" values);
// the values in effect themselves live in the State. Each file of the run is one InputSeries
// over these arrays, which does its reading, read-ahead and interpolation.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "model/boundary/input_series.hpp"
#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct State;

class TIME_VARYING_DATA {
public:
    // The set-up: sizes the work arrays, opens and primes every file of the run.
    explicit TIME_VARYING_DATA(State& s);
    TIME_VARYING_DATA(const TIME_VARYING_DATA&) = delete;
    TIME_VARYING_DATA& operator=(const TIME_VARYING_DATA&) = delete;

    // Advances every kind whose next record is due at JDAY; NXTIN gets the earliest next date of
    // the kinds that bound the time step (1.0E10 when none does).
    void READ_INPUT_DATA(float& NXTIN);
    // Linear interpolation in time of every input whose interpolation switch is on.
    void INTERPOLATE_INPUTS();

    // ---- work arrays (public: the tests look at the records in effect and next) ----
    // Wind sheltering
    int WSCUNIT = 0;
    float NXTWSC = 0.0f;
    rt::Array1<float> WSCNX;
    // Meteorology (NWB)
    rt::Array1<int> METUNIT;
    rt::Array1<float> METD, NXTMET, TAIRNX, TDEWNX, WINDNX, PHINX, CLOUDNX, SRONX;
    rt::Array1<float> TAIRO, TDEWO, WINDO, PHIO, CLOUDO, SROO;
    // Light extinction (NWB)
    rt::Array1<int> EXTUNIT;
    rt::Array1<float> EXTD, NXTEXT, EXNX, EXO;
    // Withdrawals (one file, NWD values)
    int QWDUNIT = 0;
    float QWDD = 0.0f, NXTQWD = 0.0f;
    rt::Array1<float> QWDNX, QWDO;
    // Tributaries (NTR)
    rt::Array1<int> QTRUNIT, TTRUNIT, CTRUNIT;
    rt::Array1<float> QTRD, NXTQTR, QTRNX, QTRO;
    rt::Array1<float> TTRD, NXTTTR, TTRNX, TTRO;
    rt::Array1<float> CTRD, NXTCTR;
    rt::Array2<float> CTRNX, CTRO;  // (NCT,NTR)
    // Branch inflows (NBR)
    rt::Array1<int> QINUNIT, TINUNIT, CINUNIT;
    rt::Array1<float> QIND, NXTQIN, QINNX, QINO;
    rt::Array1<float> TIND, NXTTIN, TINNX, TINO;
    rt::Array1<float> CIND, NXTCIN;
    rt::Array2<float> CINNX, CINO;  // (NCT,NBR)
    // Outflows (NBR; NST values)
    rt::Array1<int> QOTUNIT;
    rt::Array1<float> QOTD, NXTQOT;
    rt::Array2<float> QSTRNX, QSTRO;  // (NST,NBR)
    // Precipitation (NBR), step functions
    rt::Array1<int> PREUNIT, TPRUNIT, CPRUNIT;
    rt::Array1<float> PRED, NXTPRE, PRNX, TPRD, NXTTPR, TPRNX, CPRD, NXTCPR;
    rt::Array2<float> CPRNX;  // (NCT,NBR)
    // Distributed tributaries (NBR)
    rt::Array1<int> QDTUNIT, TDTUNIT, CDTUNIT;
    rt::Array1<float> QDTD, NXTQDT, QDTNX, QDTO;
    rt::Array1<float> TDTD, NXTTDT, TDTNX, TDTO;
    rt::Array1<float> CDTD, NXTCDT;
    rt::Array2<float> CDTNX, CDTO;  // (NCT,NBR)
    // Upstream heads (NBR)
    rt::Array1<int> EUHUNIT, TUHUNIT, CUHUNIT;
    rt::Array1<float> EUHD, NXTEUH, ELUHNX, ELUHO;
    rt::Array1<float> TUHD, NXTTUH, CUHD, NXTCUH;
    rt::Array2<float> TUHNX, TUHO;  // (KMX,NBR)
    rt::Array3<float> CUHNX, CUHO;  // (KMX,NCT,NBR)
    // Downstream heads (NBR)
    rt::Array1<int> EDHUNIT, TDHUNIT, CDHUNIT;
    rt::Array1<float> EDHD, NXTEDH, ELDHNX, ELDHO;
    rt::Array1<float> TDHD, NXTTDH, CDHD, NXTCDH;
    rt::Array2<float> TDHNX, TDHO;  // (KMX,NBR)
    rt::Array3<float> CDHNX, CDHO;  // (KMX,NCT,NBR)
    // Gates (one file, NGT values), step functions
    int QGTUNIT = 0;
    float NXTQGT = 0.0f;
    rt::Array1<float> QGTNX;
    // Whether the concentration file of an inflow exists
    rt::Array1<bool> CIN_ACTIVE, CDT_ACTIVE, CPR_ACTIVE;  // (NBR)
    rt::Array1<bool> CTR_ACTIVE;                          // (NTR)
    // Records per group of a head-concentration file: the active constituents not named AGE.
    // With none, the file holds its header only and the kind is never read ahead.
    int NHEAD_RECORDS = 0;

private:
    // The kinds of file, in the order a branch's files come in the read-ahead.
    enum class Kind {
        WSC, MET, EXT, QWD, QTR, TTR, CTR, QIN, TIN, CIN, QOT, QDT, TDT, CDT, PRE, TPR, CPR,
        EUH, TUH, CUH, EDH, TDH, CDH, QGT, COUNT
    };
    // The series of a kind for one waterbody, tributary or branch (index 1 for a run's file).
    InputSeries& series(Kind kind, int index);
    // Makes the series of a kind: its tag, unit slot, layout and dates.
    InputSeries& make_series(Kind kind, int index, const rt::Name& file, int& unit,
                             RecordLayout layout, float* date, float& next_date);
    void read_shade(int unit);
    void refuse_shade_beyond_light(int unit, int i);
    // Opens each series of a group on the next units, then skips their headers.
    void open_group(std::initializer_list<InputSeries*> group, int& unit);
    void wind_at_2m(int jw, float ln_2m);
    void apply_gates();

    State& s;
    RecordReader reader_;
    std::vector<InputSeries> series_[static_cast<int>(Kind::COUNT)];
    std::vector<bool> head_record_;  // (NCT): constituent JC has a record in a head group
};

}  // namespace y4
