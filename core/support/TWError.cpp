#include "support/TWError.h"

#include "support/TWMultilingualManager.h"

const TWError &TWError::scanningOtherFolders()
{
    static const TWError error{QString::fromLatin1(kDomain), 4097,
                               TWMultilingualManager::LocalizedString("Scanning other folders now."),
                               TWMultilingualManager::LocalizedString("Please try again later.")};
    return error;
}

const TWError &TWError::noItemSelected()
{
    static const TWError error{QString::fromLatin1(kDomain), 4098,
                               TWMultilingualManager::LocalizedString(
                                   "The operation failed because no item was selected."),
                               QString()};
    return error;
}
