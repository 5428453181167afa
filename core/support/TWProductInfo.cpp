/*
 * Answers the version and project page compiled in from macros.
 */
#include "support/TWProductInfo.h"

namespace TWProductInfo {

QString version()
{
    return QStringLiteral(TW_VERSION);
}

QString projectPage()
{
    return QStringLiteral(TW_PROJECT_PAGE);
}

} // namespace TWProductInfo
