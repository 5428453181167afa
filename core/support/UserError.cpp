/*
 * Builds the translated error for a scan already running once, on the first call, so its texts
 * keep the language installed then.
 */
#include "support/UserError.h"

#include "support/Translations.h"

namespace tarnwick {

const UserError &UserError::scanningOtherFolders()
{
    static const UserError error{QString::fromLatin1(kDomain), 4097,
                               Translations::localized("Scanning other folders now."),
                               Translations::localized("Please try again later.")};
    return error;
}

} // namespace tarnwick
