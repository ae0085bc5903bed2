#pragma once

#include <memory>

template<auto release>
struct Releaser
{
    void operator()(auto *object) const { release(object); }
};

/// Owns an object of a C library, which the function \a release gives back.
template<typename T, auto release>
using Owned = std::unique_ptr<T, Releaser<release>>;
