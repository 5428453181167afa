/*
 * Keeps two pools of sort helpers, built on first use, and splits weighted lists into two runs in
 * order.
 */
#include "support/TwoThreads.h"

namespace tarnwick {

Q_GLOBAL_STATIC(QThreadPool, s_helpers)
Q_GLOBAL_STATIC(QThreadPool, s_yieldingHelpers)

QThreadPool &TwoThreads::helpers()
{
    return *s_helpers();
}

QThreadPool &TwoThreads::yieldingHelpers()
{
    return *s_yieldingHelpers();
}

std::array<std::vector<std::size_t>, 2> TwoThreads::halvesByWeight(const std::vector<std::size_t> &weights)
{
    std::size_t total = 0;
    for (const std::size_t weight : weights)
        total += weight;
    std::array<std::vector<std::size_t>, 2> halves;
    std::size_t first = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // An index joins the first run while the sum before it is below half: weights 4,1,1,4
        // (half 5) give {0,1} and {2,3}.
        const bool inFirst = first < total / 2;
        if (inFirst)
            first += weights[i];
        halves[inFirst ? 0 : 1].push_back(i);
    }
    return halves;
}

} // namespace tarnwick
