#pragma once

#include <QPalette>

// A light and a dark palette with a distinct colour in every role the theme
// reads, so a test can tell which role a colour came from.
namespace ThemeTestPalettes {

inline QPalette make(bool dark)
{
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, QColor colour) {
        p.setColor(QPalette::All, role, colour);
    };
    if (dark) {
        set(QPalette::Window, QColor(40, 40, 42));
        set(QPalette::WindowText, QColor(236, 236, 236));
        set(QPalette::Base, QColor(30, 30, 32));
        set(QPalette::Text, QColor(230, 230, 230));
        set(QPalette::Button, QColor(60, 60, 64));
        set(QPalette::ButtonText, QColor(240, 240, 240));
        set(QPalette::Mid, QColor(80, 80, 84));
        set(QPalette::Highlight, QColor(90, 120, 250));
    } else {
        set(QPalette::Window, QColor(239, 239, 239));
        set(QPalette::WindowText, QColor(20, 20, 20));
        set(QPalette::Base, QColor(255, 255, 254));
        set(QPalette::Text, QColor(10, 10, 10));
        set(QPalette::Button, QColor(225, 225, 228));
        set(QPalette::ButtonText, QColor(15, 15, 15));
        set(QPalette::Mid, QColor(180, 180, 184));
        set(QPalette::Highlight, QColor(50, 100, 220));
    }
    return p;
}

} // namespace ThemeTestPalettes
