#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace tarnwick {

// Looks up interface texts in the user's language; the English text is its own
// key and every text lives in the one context kContext. Also installs the
// application's table and Qt's own for the user's interface language. Stateless
// apart from the translators it parents to the application; lookups are safe
// from any thread once the translators are installed (install on the UI thread,
// before any worker starts).
class Translations
{
public:
    // The one translation context every text of the application lives in.
    static constexpr const char *kContext = "Tarnwick";
    // Where the compiled tables live (Qt resources of the GUI library) and the
    // base name of their files: ":/i18n/tarnwick_zh_CN.qm".
    static constexpr const char *kTranslationsPath = ":/i18n";
    static constexpr const char *kTableBaseName = "tarnwick";
    // The key whose translation names the language of the loaded table.
    static constexpr const char *kLanguageFlagKey = "Lflag";

    static QString localized(const char *englishText);
    static QString localized(const QString &englishText);

    // The translation of "Lflag": "zh" under the Chinese table, "en" when no
    // table translates it (English is written in the code, not in a table).
    static QString languageFlag();
    static bool isChinese();

    // Replaces any translators an earlier call installed, then walks the
    // interface languages in the user's order of preference (by default the
    // system's: LANGUAGE, then LC_ALL, LC_MESSAGES, LANG) and installs the
    // table of the first one that has a table, together with Qt's own
    // translation of that language for standard dialogs and buttons. English
    // met first wins: the code's English stays. Returns the language of the
    // installed table ("zh_CN"), or an empty string when the interface stays
    // English. Call on the UI thread, before any worker looks texts up.
    static QString installTranslators(QCoreApplication &app);
    static QString installTranslators(QCoreApplication &app, const QStringList &uiLanguages,
                                      const QString &tablePath = QString::fromLatin1(kTranslationsPath));
};

} // namespace tarnwick
