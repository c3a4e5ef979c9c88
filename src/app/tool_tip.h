#pragma once

#include <QString>

// A tooltip of `text` that wraps within the window, as Qt wraps a rich-text tooltip, rather
// than running across the screen on one line.
inline QString WrappingToolTip(const QString& text) {
    return text.isEmpty() ? text : QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
}
