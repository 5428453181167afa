#include "support/TwoThreads.h"

namespace tarnwick {

Q_GLOBAL_STATIC(QThreadPool, s_helpers)

QThreadPool &TwoThreads::helpers()
{
    return *s_helpers();
}

} // namespace tarnwick
