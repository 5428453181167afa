#pragma once

#include <QString>

namespace tarnwick {

class SettingsFile;

// Counts completed deletions and says when to invite the user, once per
// installation, to rate Tarnwick or send feedback. The count is "CallCount"
// and the version that invited is "StoreVer" in the defaults; their presence
// is all that is kept. UI thread (the defaults are not shared with workers).
namespace RatingInvitation {

inline constexpr qint64 kDeletionsBeforeInvitation = 10;

// One deletion completed: counts it, and answers true when the invitation is
// due now (the tenth deletion or later, and never shown before). Writes the
// defaults file.
bool requestReview(SettingsFile &defaults);
// The invitation was shown: records version as the one that invited, so it
// is not due again. Writes the defaults file.
void recordShown(SettingsFile &defaults, const QString &version);

// Where the invitation's link leads: the defaults' "ProjectPage", else the
// project's own page.
QString projectPage(const SettingsFile &defaults);

} // namespace RatingInvitation

} // namespace tarnwick
