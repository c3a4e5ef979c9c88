#pragma once

#include "filter.h"

#include "engine/stream_translator.h"

#include <string>
#include <string_view>

namespace cli {

// The second half of the general way (decode, translate, encode): translates a decoded
// text that arrives in pieces and writes it in the output's character set.
class TranslatedWriter {
public:
    TranslatedWriter(bool reverse, const engine::ScanKernel& kernel, Output& output, const QString& name);

    // Writes the translation of all that `text` decides. Throws charset::Error
    // (Cause::Unencodable, naming the line) for a character the output's charset cannot
    // hold, after what comes before it; OutputError for the output.
    void Write(std::u16string_view text);
    // Ends the text: what waited, and the output's charset back in its initial state.
    void Finish();

private:
    void encode();
    void write(const charset::Encoded& encoded);

    engine::StreamTranslator translator_;
    charset::StreamEncoder& encoder_;  // the output's, shared by the inputs in turn
    QByteArray charset_;
    QString name_;
    Sink& sink_;
    std::u16string translated_;
    qint64 unitsBefore_ = 0;  // of the translation, handed to the encoder before this piece
    qint64 lines_ = 0;        // line breaks before the character being encoded
    bool afterCr_ = false;    // the translation so far ends in CR
};

}  // namespace cli
