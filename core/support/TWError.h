#pragma once

#include <QString>

// An error the user sees: a domain, a code and its texts, already translated.
// A plain value; any thread.
struct TWError
{
    static constexpr const char *kDomain = "com.tw.err";

    QString domain;
    int code = 0;
    QString description;
    QString recoverySuggestion;

    // 4097: other folders asked for while a scan runs.
    static const TWError &scanningOtherFolders();
};
