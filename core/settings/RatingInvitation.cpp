#include "settings/RatingInvitation.h"

#include "settings/SettingsFile.h"
#include "support/ProductInfo.h"

#include <QJsonValue>
#include <QUrl>

namespace tarnwick {

namespace {
const QString kCallCount = QStringLiteral("CallCount");
const QString kStoreVer = QStringLiteral("StoreVer");
const QString kProjectPage = QStringLiteral("ProjectPage");
} // namespace

namespace RatingInvitation {

bool requestReview(SettingsFile &defaults)
{
    // Merged with what is on disk, so a count kept meanwhile by another run
    // is not written over.
    defaults.mergeValue(kCallCount, [](const QJsonValue &onDisk) {
        return QJsonValue(SettingsFile::integerFromJson(onDisk) + 1);
    });
    defaults.synchronize();
    return !defaults.value(kStoreVer).isString() && defaults.integerForKey(kCallCount) >= kDeletionsBeforeInvitation;
}

void recordShown(SettingsFile &defaults, const QString &version)
{
    defaults.setValue(kStoreVer, version.isEmpty() ? QStringLiteral("0") : version);
    defaults.synchronize();
}

QString projectPage(const SettingsFile &defaults)
{
    const QString stored = defaults.value(kProjectPage).toString();
    const QUrl url(stored, QUrl::StrictMode);
    // Only a web page: the address is opened as a link.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        return stored;
    return ProductInfo::projectPage();
}

} // namespace RatingInvitation

} // namespace tarnwick
