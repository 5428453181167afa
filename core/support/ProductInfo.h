#pragma once

#include <QString>

namespace tarnwick {

// What Tarnwick says about itself: its version, its project page, where
// feedback goes and its licence. Any thread.
namespace ProductInfo {

QString version();
// The project's own page, as built.
QString projectPage();
// Where feedback mail goes unless the defaults' "SupportAddress" says otherwise.
QString supportAddress();
// The defaults key that overrides supportAddress().
inline constexpr const char *kSupportAddressKey = "SupportAddress";
// The licence Tarnwick is published under, as its SPDX identifier.
QString licence();

} // namespace ProductInfo

} // namespace tarnwick
