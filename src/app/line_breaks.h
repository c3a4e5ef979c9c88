#pragma once

#include <QString>

// Every line break becomes CR LF: a CR LF pair stays, any other CR or LF becomes CR LF
// (so LF CR and CR CR LF each give two breaks). Nothing else changes.
QString ToCrLf(const QString& text);
