#pragma once

#include <QString>

// What Tarnwick says about itself: its version and its project page. Any
// thread.
namespace TWProductInfo {

QString version();
// The project's own page, as built.
QString projectPage();

} // namespace TWProductInfo
