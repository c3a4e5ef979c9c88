#include "translated_writer.h"

#include "utf/text_position.h"

#include <algorithm>

namespace cli {

TranslatedWriter::TranslatedWriter(bool reverse, const engine::ScanKernel& kernel, Output& output,
                                   const QString& name)
    : translator_(reverse ? engine::StreamTranslator::Direction::BJ : engine::StreamTranslator::Direction::JB, kernel),
      encoder_(output.encoder()),
      charset_(output.charset()),
      name_(name),
      sink_(output.sink()) {
    encoder_.StartText();
}

void TranslatedWriter::Write(std::u16string_view text) {
    translator_.Feed(text, translated_);
    encode();
}

void TranslatedWriter::Finish() {
    translator_.Finish(translated_);
    encode();
    write(encoder_.EndText());
}

void TranslatedWriter::encode() {
    const charset::Encoded encoded = encoder_.Encode(QStringView(translated_.data(), qsizetype(translated_.size())));
    // Lines are the same in the input and in its translation, so a line names the place.
    const std::u16string_view piece(translated_);
    std::size_t upTo = piece.size();
    if (encoded.unencodable)
        upTo = std::size_t(std::clamp<qint64>(encoded.unencodable->index - unitsBefore_, 0, qint64(upTo)));
    lines_ += utf::CountLineBreaks(piece.substr(0, upTo), afterCr_);
    unitsBefore_ += qint64(piece.size());
    translated_.clear();
    write(encoded);
}

// A character the output's charset cannot hold is this input's failure: the other
// inputs still go through.
void TranslatedWriter::write(const charset::Encoded& encoded) {
    sink_.Write(encoded.body);
    if (encoded.unencodable)
        throw charset::Error(name_, charset::Cause::Unencodable,
                             {.charset = charset_, .character = encoded.unencodable->codePoint, .line = lines_ + 1});
}

}  // namespace cli
