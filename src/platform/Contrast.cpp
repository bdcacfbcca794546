/*
 * Measures contrast between colours by sRGB relative luminance, the measure behind the 4.5
 * threshold. readableOn() uses it to move a colour towards white or black in 5% steps until it is
 * readable.
 */
#include "platform/Contrast.h"

#include <cmath>

namespace {

// Undoes the sRGB gamma of one channel in 0..1, so that luminance is summed in linear light.
qreal channel(qreal value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

// Mixes in the encoded RGB values, not in linear light, and keeps the first colour's alpha. A
// share of 0 gives the colour unchanged, and 1 gives `towards`.
QColor mixed(const QColor& colour, const QColor& towards, qreal share)
{
    const QColor a = colour.toRgb();
    const QColor b = towards.toRgb();
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share,
                            a.greenF() + (b.greenF() - a.greenF()) * share,
                            a.blueF() + (b.blueF() - a.blueF()) * share, a.alphaF());
}

} // namespace

qreal contrastRatio(const QColor& a, const QColor& b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& colour, const QColor& background, qreal minimum)
{
    if (contrastRatio(colour, background) >= minimum)
        return colour;
    // Away from the background: towards white on a dark one, towards black on a light one.
    const QColor end = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // Twenty steps of 5% each. At step 20 the candidate is pure white or black, and `end` is the
    // answer when even that falls short.
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = mixed(colour, end, step / 20.0);
        if (contrastRatio(candidate, background) >= minimum)
            return candidate;
    }
    return end;
}
