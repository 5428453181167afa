#include "results/TWScanProblems.h"

#include "support/TWMultilingualManager.h"

#include <QStringList>

namespace TWScanProblems {

QString text(const std::vector<FileOpResult> &failures)
{
    if (failures.empty())
        return QString();
    QStringList lines{TWMultilingualManager::LocalizedString(
        "Some folders could not be read, so these results are incomplete:")};
    for (const FileOpResult &failure : failures)
        lines << failure.message;
    return lines.join(QLatin1Char('\n'));
}

} // namespace TWScanProblems
