#pragma once

#include <limits>
#include <type_traits>

namespace tarnwick {

// Sums and differences of byte counts held at the limits of their type rather
// than wrapped: counts come from files a user may edit (plans, the settings
// file) and from file systems a crafted image may describe, and a wrapped
// count would turn into its opposite. Stateless; any thread.
namespace Saturating {

template <typename T>
T add(T a, T b)
{
    static_assert(std::is_integral_v<T>);
    T sum{};
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    return sum;
}

template <typename T>
T subtract(T a, T b)
{
    static_assert(std::is_integral_v<T>);
    T difference{};
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    return difference;
}

} // namespace Saturating

} // namespace tarnwick
