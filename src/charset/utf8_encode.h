#pragma once

#include "charset/encode.h"

#include <QStringView>

namespace charset {

// EncodeText for UTF-8, for callers that know the charset already.
Encoded EncodeUtf8Text(QStringView text);

}  // namespace charset
