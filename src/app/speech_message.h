#pragma once

#include <QString>

class SpeechError;

// Why 読み上げ is disabled, for its tooltip: what is missing and what to install.
QString SpeechUnavailableText(const SpeechError& error);

// A voice that failed with a text, or stopped answering in its time, for the error box.
QString SpeechFailureMessage(const SpeechError& error, bool timedOut);
