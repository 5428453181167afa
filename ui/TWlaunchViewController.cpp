#include "TWlaunchViewController.h"

#include "TWMultilingualManager.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kScanButtonDiameter = 180;
}

TWlaunchViewController::TWlaunchViewController(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TWlaunchViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 40, 32, 40);
    layout->setSpacing(12);

    m_title = new QLabel(TWMultilingualManager::LocalizedString("Tarnwick"), this);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.0);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignHCenter);

    m_subtitle = new QLabel(TWMultilingualManager::LocalizedString("Free up space in your Downloads folder."), this);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);

    m_scanButton = new QPushButton(TWMultilingualManager::LocalizedString("Scan"), this);
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    m_scanButton->setFixedSize(kScanButtonDiameter, kScanButtonDiameter);
    m_scanButton->setCursor(Qt::PointingHandCursor);
    QFont buttonFont = m_scanButton->font();
    buttonFont.setPointSizeF(buttonFont.pointSizeF() * 1.6);
    buttonFont.setWeight(QFont::DemiBold);
    m_scanButton->setFont(buttonFont);
    // Round, in the palette's accent colour, so it follows light and dark themes.
    m_scanButton->setStyleSheet(QStringLiteral("QPushButton#scanButton { border-radius: %1px;"
                                               " background-color: palette(highlight);"
                                               " color: palette(highlighted-text); border: none; }"
                                               "QPushButton#scanButton:pressed { background-color: palette(dark); }")
                                    .arg(kScanButtonDiameter / 2));

    layout->addStretch(2);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addSpacing(28);
    layout->addWidget(m_scanButton, 0, Qt::AlignHCenter);
    layout->addStretch(3);
}

void TWlaunchViewController::resetCharts()
{
}

void TWlaunchViewController::reloadSavedSpaceChart()
{
}
