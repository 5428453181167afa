#include "support/TWError.h"

#include "support/TWMultilingualManager.h"

// Builds the fixed error for a scan asked for while another runs. The static is made once, so its
// texts are translated on the first call.
const TWError &TWError::scanningOtherFolders()
{
    static const TWError error{QString::fromLatin1(kDomain), 4097,
                               TWMultilingualManager::LocalizedString("Scanning other folders now."),
                               TWMultilingualManager::LocalizedString("Please try again later.")};
    return error;
}
