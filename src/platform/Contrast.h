#pragma once

#include <QColor>

// How far two colours stand apart for the eye: the ratio of their relative luminances (each
// plus 0.05), from 1 (the same) to 21 (black on white). Text needs 4.5 to be read with ease.
qreal contrastRatio(const QColor& a, const QColor& b);

// The colour itself when it stands out from the background by at least `minimum`; otherwise the
// same hue lightened (on a dark background) or darkened (on a light one) just until it does.
// A design colour such as the blue of a link keeps its hue under a dark colour scheme.
QColor readableOn(const QColor& colour, const QColor& background, qreal minimum = 4.5);
