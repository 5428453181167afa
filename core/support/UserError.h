#pragma once

#include <QString>

namespace tarnwick {

// An error the user sees: a domain, a code and its texts, already translated.
// A plain value; any thread.
struct UserError
{
    static constexpr const char *kDomain = "com.tw.err";

    QString domain;
    int code = 0;
    QString description;
    QString recoverySuggestion;

    // 4097: other folders asked for while a scan runs.
    static const UserError &scanningOtherFolders();
};

} // namespace tarnwick
