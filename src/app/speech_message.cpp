/*
 * Words a SpeechError in Japanese, either by its cause alone or with the error's own detail added.
 */
#include "speech_message.h"

#include "speech_connection.h"

namespace {

QString Package() { return QString::fromUtf8(kVoicePackage.data(), qsizetype(kVoicePackage.size())); }

}  // namespace

QString SpeechUnavailableText(const SpeechError& error) {
    switch (error.cause()) {
    case SpeechError::Cause::Unreachable:
        return QStringLiteral("読み上げには音声サーバー speech-dispatcher が要りますが、接続できません。"
                              "パッケージ %1 をインストールしてください")
            .arg(Package());
    case SpeechError::Cause::NoJapanese:
        return QStringLiteral("音声サーバー speech-dispatcher に日本語の音声がありません。パッケージ %1 を"
                              "インストールしてください")
            .arg(Package());
    // Leaves the switch for the general sentence at the end, which names no package to install.
    case SpeechError::Cause::Refused:
        break;
    }
    return QStringLiteral("音声サーバー speech-dispatcher が読み上げを断りました");
}

QString SpeechFailureMessage(const SpeechError& error, bool timedOut) {
    // Tested before the cause, because Speaker reports a timeout with the cause Refused.
    if (timedOut)
        return QStringLiteral("音声が応答しないため、読み上げを止めました。speech-dispatcher が音を出せないのかも"
                              "しれません。サウンドの設定を確かめてください");
    const QString detail = QString::fromUtf8(error.detail());
    if (error.cause() == SpeechError::Cause::Refused)
        return QStringLiteral("音声サーバー speech-dispatcher が読み上げを断りました（%1）").arg(detail);
    // Both arguments go in with one call, so a %1 inside the first text or the detail is not
    // replaced in turn.
    return QStringLiteral("%1（%2）").arg(SpeechUnavailableText(error), detail);
}
