// Wall-clock date and time and processor time, behind an interface so that a test fixes them.
#pragma once

#include <string>

namespace rt {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::string date() const = 0;   // "ccyymmdd"
    virtual std::string time() const = 0;   // "hhmmss.sss"
    virtual double cpu_seconds() const = 0; // processor time used by the program so far
};

// The machine's clock.
class SystemClock : public Clock {
public:
    std::string date() const override;
    std::string time() const override;
    double cpu_seconds() const override;
};

// A clock that always reads the same values (tests and golden files).
class FixedClock : public Clock {
public:
    FixedClock(std::string date = "20260101", std::string time = "120000.000", double cpu = 0.0)
        : date_(std::move(date)), time_(std::move(time)), cpu_(cpu) {}
    std::string date() const override { return date_; }
    std::string time() const override { return time_; }
    double cpu_seconds() const override { return cpu_; }
    void set(std::string date, std::string time, double cpu) { date_ = std::move(date); time_ = std::move(time); cpu_ = cpu; }

private:
    std::string date_, time_;
    double cpu_;
};

}  // namespace rt
