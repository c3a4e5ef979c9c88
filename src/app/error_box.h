#pragma once

#include <QString>

class QWidget;

// The text the error box shows for a failure's message: "." is appended when the message
// does not already end in a character at or below ".".
QString ErrorBoxText(const QString& message);

// The application's one way of reporting a failure: caption "マゼコ", stop icon, OK.
void ShowErrorBox(QWidget* parent, const QString& message);
