#pragma once

#include "charset/decode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace charset {

// Whether these first bytes of a file are enough to know its mark: they hold a whole
// mark, or they cannot be the start of one.
bool MarkDecided(QByteArrayView head);

// How far bytes, without a mark, decode strictly in a charset.
struct StrictDecode {
    enum class End {
        Whole,    // every byte
        Cut,      // all but the last character, which the end cuts off
        Invalid,  // stopped at a sequence that is not valid
    };
    QString text;  // Whole: the text, with Keep::Text; Cut: all but the last character
    End end;
};

StrictDecode DecodeAsFarAsValid(QByteArrayView bytes, const QByteArray& charset, Keep keep = Keep::Text);

}  // namespace charset
