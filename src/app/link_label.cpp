/*
 * Draws a label as a link that the keyboard can press, in a colour chosen for contrast with its
 * background. The colour is worked out from the palette at construction and again at each palette
 * change.
 */
#include "link_label.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

namespace {

// WCAG's relative luminance and contrast ratio.
double Luminance(const QColor& colour) {
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter; the ratio
    // runs from 1 to 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kReadable = 4.5;

}  // namespace

QColor LinkColour(const QColor& background, const QColor& paletteLink) {
    const QColor blue(Qt::blue);
    // Blue has a luminance of 0.0722: on white that gives 1.05 / 0.1222, about 8.6, and blue
    // stays; on black 0.1222 / 0.05, about 2.4, and the palette's link colour is tried.
    if (Contrast(blue, background) >= kReadable) return blue;
    if (Contrast(paletteLink, background) >= kReadable) return paletteLink;
    return QColor(0x8a, 0xb4, 0xf8);
}

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::TabFocus);
    colourByPalette();
}

void LinkLabel::setPressHandler(std::function<void()> handler) { pressHandler_ = std::move(handler); }

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool press = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    // The keypad's Enter carries KeypadModifier, so that one is ignored; with no handler set, the
    // key goes on to QLabel.
    if (press && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && pressHandler_) {
        // A key held down presses once; its repeats are still accepted, so that they do not travel
        // on to the parent.
        if (!event->isAutoRepeat()) pressHandler_();
        return event->accept();
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

// The colour follows the desktop's palette, light or dark, when it changes.
void LinkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !colouring_) colourByPalette();
}

void LinkLabel::colourByPalette() {
    // setPalette sends a PaletteChange back to changeEvent before it returns; the flag keeps that
    // from calling this method again without end.
    colouring_ = true;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText,
                     LinkColour(colours.color(QPalette::Window), colours.color(QPalette::Link)));
    setPalette(colours);
    colouring_ = false;
}
