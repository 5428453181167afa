#include "results/TWScanProblems.h"

#include "support/TWMultilingualManager.h"
#include "support/TWSafeText.h"

#include <QStringList>

namespace TWScanProblems {

QString text(const std::vector<FileOpResult> &failures)
{
    if (failures.empty())
        return QString();
    QStringList lines{TWMultilingualManager::LocalizedString(
        "Some folders could not be read, so these results are incomplete:")};
    const std::size_t shown = failures.size() <= kShownFolders + 1 ? failures.size() : kShownFolders;
    // A line break in a folder's name would start a line of the name's own
    // making in the notice: control characters are spelled out, as the
    // clean-up summary does, and so is the line separator, which a label
    // breaks at too.
    for (std::size_t i = 0; i < shown; ++i)
        lines << QString::fromUtf8(TWSafeText::escapedForTerminal(failures[i].message.toUtf8()))
                     .replace(QChar::LineSeparator, QLatin1String("\\xe2\\x80\\xa8"));
    if (shown < failures.size())
        lines << TWMultilingualManager::LocalizedString("and %1 more").arg(failures.size() - shown);
    return lines.join(QLatin1Char('\n'));
}

} // namespace TWScanProblems
