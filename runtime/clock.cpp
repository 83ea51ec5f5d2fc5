// The machine's clock: local date and time of day, and the processor time of the program.
#include "runtime/clock.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace rt {

namespace {
// Turns one system-clock reading into local calendar fields plus milliseconds, which the date and
// time methods format. Each call takes its own reading, so a date and a time asked for in turn can
// fall on either side of midnight. Processor time is measured separately.
struct LocalNow {
    std::tm tm{};
    int millis = 0;
};

LocalNow local_now() {
    auto now = std::chrono::system_clock::now();
    auto secs = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    LocalNow n;
    localtime_r(&secs, &n.tm);
    // The remainder takes the sign of the count, so a reading before the epoch can give -250,
    // which becomes 750 to stay within 0..999.
    n.millis = static_cast<int>(ms < 0 ? ms + 1000 : ms);
    return n;
}
}  // namespace

std::string SystemClock::date() const {
    LocalNow n = local_now();
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d", &n.tm);
    return buf;
}

std::string SystemClock::time() const {
    LocalNow n = local_now();
    char buf[32];
    std::strftime(buf, sizeof buf, "%H%M%S", &n.tm);
    char ms[8];
    // Padded with zeros to three digits: 9:05:07 and 42 ms give "090507.042".
    std::snprintf(ms, sizeof ms, ".%03d", n.millis % 1000);
    return std::string(buf) + ms;
}

double SystemClock::cpu_seconds() const {
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) == 0)
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace rt
