#pragma once

#include "platform/Contrast.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <map>
#include <utility>

// A dark colour scheme as a desktop's platform theme hands it to the application: white text on
// dark windows and dark fields.
inline QPalette darkScheme()
{
    QPalette p;
    const std::pair<QPalette::ColorRole, QRgb> roles[] = {
        {QPalette::WindowText, 0xffffff},    {QPalette::Button, 0x424245},
        {QPalette::Light, 0x979797},         {QPalette::Midlight, 0x5e5c5b},
        {QPalette::Dark, 0x302f2e},          {QPalette::Mid, 0x4a4947},
        {QPalette::Text, 0xffffff},          {QPalette::BrightText, 0xffffff},
        {QPalette::ButtonText, 0xffffff},    {QPalette::Base, 0x3d3d3d},
        {QPalette::Window, 0x222020},        {QPalette::Shadow, 0xe7e4e0},
        {QPalette::Highlight, 0x12608a},     {QPalette::HighlightedText, 0xf9f9f9},
        {QPalette::Link, 0x0986d3},          {QPalette::LinkVisited, 0xa70b06},
        {QPalette::AlternateBase, 0x5c5b5a}, {QPalette::ToolTipBase, 0x3f3f36},
        {QPalette::ToolTipText, 0xffffff},   {QPalette::PlaceholderText, 0xa0a0a0}};
    for (const auto& [role, rgb] : roles)
        p.setColor(role, QColor(rgb));
    return p;
}

// The application's palette for as long as it lives, the platform's own one afterwards.
class SchemeInForce
{
public:
    explicit SchemeInForce(const QPalette& scheme) : m_before(QApplication::palette())
    {
        QApplication::setPalette(scheme);
    }
    ~SchemeInForce() { QApplication::setPalette(m_before); }
    SchemeInForce(const SchemeInForce&) = delete;
    SchemeInForce& operator=(const SchemeInForce&) = delete;

private:
    QPalette m_before;
};

// What a part of a picture shows: its commonest colour (the background) and, of all its pixels,
// the one that stands out most from it (the text).
struct Shown
{
    QColor background;
    QColor text;
    qreal contrast() const { return contrastRatio(background, text); }
};

inline Shown shownIn(const QImage& picture, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb background = 0;
    int most = -1;
    for (const auto& [rgb, n] : counts) {
        if (n > most) {
            most = n;
            background = rgb;
        }
    }
    Shown shown{QColor(background), QColor(background)};
    for (const auto& entry : counts) {
        const QColor c(entry.first);
        if (contrastRatio(c, shown.background) > shown.contrast())
            shown.text = c;
    }
    return shown;
}

// The part of the window's picture that a control covers.
inline QRect areaOf(QWidget* control, QWidget* window, int inset = 0)
{
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size())
        .adjusted(inset, inset, -inset, -inset);
}
