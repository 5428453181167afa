#include "support/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tarnwick {

namespace {

// Marks the translators this class installed, so a second call can take them
// back out without touching translators anyone else installed.
constexpr auto kTranslatorTag = "Translations";

void removeOwnTranslators(QCoreApplication &app)
{
    const auto translators = app.findChildren<QTranslator *>(QString::fromLatin1(kTranslatorTag),
                                                             Qt::FindDirectChildrenOnly);
    for (QTranslator *translator : translators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

QTranslator *loadTranslator(QCoreApplication &app, const QLocale &language, const QString &baseName,
                            const QString &folder)
{
    auto *translator = new QTranslator(&app);
    translator->setObjectName(QString::fromLatin1(kTranslatorTag));
    if (translator->load(language, baseName, QStringLiteral("_"), folder))
        return translator;
    delete translator;
    return nullptr;
}

// The POSIX locale names no language; its texts are the code's English.
bool isPlainCLocale(const QString &name)
{
    return name == QLatin1String("C") || name == QLatin1String("POSIX") || name.startsWith(QLatin1String("C."));
}

} // namespace

QString Translations::localized(const char *englishText)
{
    return QCoreApplication::translate(kContext, englishText);
}

QString Translations::localized(const QString &englishText)
{
    return QCoreApplication::translate(kContext, englishText.toUtf8().constData());
}

QString Translations::languageFlag()
{
    const QString flag = localized(kLanguageFlagKey);
    return flag == QLatin1String(kLanguageFlagKey) ? QStringLiteral("en") : flag;
}

bool Translations::isChinese()
{
    return languageFlag() == QLatin1String("zh");
}

QString Translations::installTranslators(QCoreApplication &app)
{
    return installTranslators(app, QLocale().uiLanguages());
}

QString Translations::installTranslators(QCoreApplication &app, const QStringList &uiLanguages,
                                         const QString &tablePath)
{
    removeOwnTranslators(app);

    // QTranslator::load(QLocale) would skip an English preference and take a
    // later language's table, so the preferences are walked one at a time.
    for (const QString &name : uiLanguages) {
        const QLocale language(name);
        if (language.language() == QLocale::English || isPlainCLocale(name))
            return {};
        if (language.language() == QLocale::C)
            continue; // a name Qt does not know says nothing about the user's wish
        QTranslator *table = loadTranslator(app, language, QString::fromLatin1(kTableBaseName), tablePath);
        if (!table)
            continue;
        QCoreApplication::installTranslator(table);
        // Qt's own table is optional: without it the standard buttons stay English.
        if (QTranslator *qt = loadTranslator(app, language, QStringLiteral("qtbase"),
                                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        return table->language();
    }
    return {};
}

} // namespace tarnwick
