#pragma once

#include <cstdio>
#include <string>
#include <sys/resource.h>

// What the driver's benchmarks print and measure alike.
namespace bench {

// CPU seconds this process has used, user and system.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One line of the table: the figure, its value and its target.
inline void row(const char* figure, const std::string& value, const char* target) {
    std::printf("%-44s %14s   target %s\n", figure, value.c_str(), target);
}

} // namespace bench
