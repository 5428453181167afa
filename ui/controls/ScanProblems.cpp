#include "controls/ScanProblems.h"

#include "support/SafeText.h"
#include "support/Translations.h"

#include <QStringList>

namespace tarnwick {

namespace ScanProblems {

QString text(const std::vector<FileOpResult> &failures)
{
    if (failures.empty())
        return QString();
    QStringList lines{Translations::localized(
        "Some folders could not be read, so these results are incomplete:")};
    const std::size_t shown = failures.size() <= kShownFolders + 1 ? failures.size() : kShownFolders;
    // A line break in a folder's name would start a line of the name's own
    // making in the notice: control characters are spelled out, as the
    // clean-up summary does, and so is the line separator, which a label
    // breaks at too.
    for (std::size_t i = 0; i < shown; ++i)
        lines << QString::fromUtf8(SafeText::escapedForTerminal(failures[i].message.toUtf8()))
                     .replace(QChar::LineSeparator, QLatin1String("\\xe2\\x80\\xa8"));
    if (shown < failures.size())
        lines << Translations::localized("and %1 more").arg(failures.size() - shown);
    return lines.join(QLatin1Char('\n'));
}

} // namespace ScanProblems

} // namespace tarnwick
