#include "support/TWRate.h"

#include "platform/TWUserDefaults.h"
#include "support/TWProductInfo.h"

#include <QJsonValue>
#include <QUrl>

namespace {
const QString kCallCount = QStringLiteral("CallCount");
const QString kStoreVer = QStringLiteral("StoreVer");
const QString kProjectPage = QStringLiteral("ProjectPage");
} // namespace

namespace TWRate {

bool request_review(TWUserDefaults &defaults, const QString &version)
{
    // Merged with what is on disk, so a count kept meanwhile by another run
    // is not written over.
    defaults.mergeValue(kCallCount, [](const QJsonValue &onDisk) {
        return QJsonValue(TWUserDefaults::integerFromJson(onDisk) + 1);
    });
    defaults.synchronize();
    const bool due = !defaults.value(kStoreVer).isString()
                     && defaults.integerForKey(kCallCount) >= kDeletionsBeforeInvitation;
    if (due) {
        defaults.setValue(kStoreVer, version.isEmpty() ? QStringLiteral("0") : version);
        defaults.synchronize();
    }
    return due;
}

QString projectPage(const TWUserDefaults &defaults)
{
    const QString stored = defaults.value(kProjectPage).toString();
    const QUrl url(stored, QUrl::StrictMode);
    // Only a web page: the address is opened as a link.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        return stored;
    return TWProductInfo::projectPage();
}

} // namespace TWRate
