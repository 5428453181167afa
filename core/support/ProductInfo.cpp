/*
 * Answers fixed facts about the program: the version and project page from compile-time macros,
 * plus a built-in support address and licence identifier.
 */
#include "support/ProductInfo.h"

namespace tarnwick {

namespace ProductInfo {

QString version()
{
    return QStringLiteral(TW_VERSION);
}

QString projectPage()
{
    return QStringLiteral(TW_PROJECT_PAGE);
}

QString supportAddress()
{
    return QStringLiteral("support@tarnwick.org");
}

QString licence()
{
    return QStringLiteral("GPL-3.0-or-later");
}

} // namespace ProductInfo

} // namespace tarnwick
