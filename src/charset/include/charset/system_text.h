#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace charset {

// The system's text for an errno value, in the user's language, without trailing blanks,
// control characters and full stops.
QString SystemErrorText(int errorNumber);

// Text for a terminal: in the locale's character set, a character it cannot hold shown as
// "?", and in UTF-8 when the system has no converter to give (no descriptor left).
QByteArray ForTerminal(QStringView text);

}  // namespace charset
