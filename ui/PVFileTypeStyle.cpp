/*
 * Maps each file type to a chart colour and to a localized category title, and supplies the six
 * zero-sized nodes that the home charts start from. The dark flag chooses one of two colour
 * variants for most types.
 */
#include "PVFileTypeStyle.h"

#include "TWMultilingualManager.h"

namespace PVFileTypeStyle {

QColor colorForType(PVFileType type, bool dark)
{
    switch (type) {
    case PVFileType::photo:
        return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case PVFileType::video:
        return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    case PVFileType::audio:
        return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    case PVFileType::doc:
        // PDF uses one colour in both appearances, so the dark flag has no effect for this type.
        return QColor(162, 228, 184);
    case PVFileType::zipfile:
        return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case PVFileType::others:
        return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case PVFileType::folder:
        return dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
    case PVFileType::unkwon:
        break;
    }
    // unkwon, and any value that no case matches, falls out of the switch and gets a
    // half-transparent grey.
    QColor translucent(204, 204, 204);
    translucent.setAlphaF(0.5);
    return translucent;
}

// Each title is looked up by its English key, and doc uses the key "PDF".
QString titleForType(PVFileType type)
{
    switch (type) {
    case PVFileType::photo:
        return TWMultilingualManager::LocalizedString("Images");
    case PVFileType::video:
        return TWMultilingualManager::LocalizedString("Movies");
    case PVFileType::audio:
        return TWMultilingualManager::LocalizedString("Music");
    case PVFileType::doc:
        return TWMultilingualManager::LocalizedString("PDF");
    case PVFileType::zipfile:
        return TWMultilingualManager::LocalizedString("Archives");
    case PVFileType::others:
        return TWMultilingualManager::LocalizedString("Other");
    case PVFileType::folder:
        return TWMultilingualManager::LocalizedString("Folders");
    case PVFileType::unkwon:
        break;
    }
    // unkwon, or any value that no case matches, gets an empty title.
    return QString();
}

// There are six nodes of size zero, in the order Other, Archives, PDF, Music, Movies, Images;
// folder and unkwon get no node.
QVector<PVFileInfo> homeChartNodes()
{
    return {
        {PVFileType::others, 0}, {PVFileType::zipfile, 0}, {PVFileType::doc, 0},
        {PVFileType::audio, 0},  {PVFileType::video, 0},   {PVFileType::photo, 0},
    };
}

} // namespace PVFileTypeStyle
