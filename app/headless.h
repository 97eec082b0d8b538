// The headless run: the whole magazine in the model on the virtual clock, driven by a key
// script, writing screenshots, text dumps and the card's sound as asked.
#pragma once

#include <optional>
#include <string>

#include "app/headless_run.h"
#include "app/reader_host.h"

namespace app {

struct HeadlessOptions {
  std::string script;      // the key script's path
  std::string final_text;  // the last screen as text, when not empty
  std::string final_shot;  // the last screen as PNG, when not empty
};

// The largest key script read: a script is a regular file of at most this many bytes.
constexpr long kMaxScriptBytes = 64L << 20;

// The script's text, or none with *error saying why (no such file, a directory, a FIFO or a
// device, a file larger than kMaxScriptBytes). Never blocks on a FIFO.
std::optional<std::string> ReadScript(const std::string& path, std::string* error);

// The exit code when an output (a screenshot, a text dump, the WAV file) cannot be written.
constexpr int kOutputFailedExitCode = 2;

// Reads the script, runs the magazine to its end in the reader's issue directories with
// their sound choice, and returns its exit code; the reader's WAV file gets everything the
// card played.
int RunHeadless(const HeadlessOptions& options, const ReaderOptions& reader);

}  // namespace app
