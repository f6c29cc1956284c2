#pragma once
// Timing of the database benchmarks: one step in milliseconds, the median of rounds.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

inline qint64 timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.elapsed();
}

template<typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
