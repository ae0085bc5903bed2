#pragma once

#include <QtGlobal>

#include <chrono>
#include <concepts>
#include <functional>

/// A source of milliseconds: the monotonic clock, unless a function is given in its place.
class Clock
{
public:
    Clock() = default;

    template<std::invocable Source>
    Clock(Source source)
        : m_source(std::move(source))
    {
    }

    qint64 now() const
    {
        using namespace std::chrono;
        return m_source ? m_source() : duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

private:
    std::function<qint64()> m_source;
};
