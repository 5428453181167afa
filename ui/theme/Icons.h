#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace tarnwick {

// The application's bundled line-art icons, rendered from the SVGs compiled in
// under ":/icons". Pure apart from reading those resources; UI thread.
namespace Icons {

// The thirteen category icon names, in category order.
QStringList categoryIconNames();

// The named icon at px x px, transparent where the drawing is empty; a null
// image when there is no such icon.
QImage image(const QString &name, int px);

// The named icon in one colour: its shape, tinted with tint.
QImage categoryIcon(const QString &name, int px, const QColor &tint);

// The application icon at the sizes desktops ask for.
QIcon appIcon();

} // namespace Icons

} // namespace tarnwick
