#pragma once

#include <QString>

// Looks up interface texts in the user's language; the English text is its own
// key. Stateless apart from the translators installed in the application; any
// thread once they are installed.
class TWMultilingualManager
{
public:
    // The one translation context every text of the application lives in.
    static constexpr const char *kContext = "Tarnwick";

    static QString LocalizedString(const char *englishText);
    static QString LocalizedString(const QString &englishText);
};
