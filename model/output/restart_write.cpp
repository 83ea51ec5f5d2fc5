// The restart file's writer: records 1 to 15 of the item list (model/setup/restart_records.hpp)
// list-directed, with the digits that read back to the same bits, so a restarted run continues
// as the uninterrupted one would.
#include "model/output/restart_write.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "model/setup/restart_records.hpp"
#include "model/state/state.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

constexpr int RESTART_OUT_UNIT = 31;
constexpr std::size_t VALUES_PER_LINE = 8;

}  // namespace

std::string restart_file_name(float JDAY) {
    const long long day = static_cast<long long>(JDAY);  // truncated toward zero
    std::string name = "rso" + std::to_string(day) + ".opt";
    return rt::Text<12>(name).trimmed();
}

void write_restart_file(State& s) {
    s.RSOFN.assign(restart_file_name(s.JDAY));
    auto& u = s.units;
    // Where the repositioned outputs stand: a run continued from this file keeps their records
    // up to here, those of this step among them, and replaces the rest.
    auto lines = [&](bool on, int unit) { return on && u.is_open(unit) ? u.line(unit) : 0; };
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.PRFLINES(jw) = lines(s.PRFON(jw), s.PRFUNIT(jw));
        s.SPRLINES(jw) = lines(s.SPRON(jw), s.SPRUNIT(jw));
    }
    for (int j = 1; j <= s.NITSR; ++j) s.TSRLINES(j) = lines(s.TSRON, s.TSRUNIT(j));
    u.open(RESTART_OUT_UNIT, s.RSOFN.trimmed(), rt::Status::Unknown);
    for (int n = 1; n <= RESTART_RECORDS; ++n) {
        RestartItems it(false);
        restart_record(s, n, it);
        // One record over as many lines as it needs; the reader takes values across lines.
        const std::span<const rt::OutItem> all(it.out);
        for (std::size_t k = 0; k < all.size(); k += VALUES_PER_LINE)
            u.write_list(RESTART_OUT_UNIT, all.subspan(k, std::min(VALUES_PER_LINE, all.size() - k)));
    }
    u.close(RESTART_OUT_UNIT);
}

}  // namespace y4
