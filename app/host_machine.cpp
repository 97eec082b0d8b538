/*
 * Readies a machine for a run on the host's clock and audio, and finds the title of its issue.
 */
#include "app/host_machine.h"

#include <ctime>
#include <memory>
#include <optional>

#include "platform/bound_machine.h"
#include "platform/platform.h"
#include "platform/runtime/program_image.h"
#include "shell/issue.h"

namespace app {

std::string IssueTitleOfBoundMachine(std::string& fault) {
  const std::optional<shell::IssueData> data = shell::ReadIssueFile(fault);
  // Falls back to the magazine's own words both without a usable issue file and when that file
  // brings none.
  const shell::IssueWords words = data && data->words ? *data->words : shell::OwnWords();
  return shell::IssueTitle(words.magazine_name, words.issue_number);
}

void PrepareHostMachine(platform::Machine& pc, std::unique_ptr<platform::pc::SoundSink> audio) {
  platform::Bind(pc);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3, March.
  pc.cmos.Set(platform::pc::CalendarTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                         local.tm_min, local.tm_sec},
              pc.clock.Now());
  pc.sound_output.SetSink(std::move(audio));
  platform::LoadFreshProgramImage();
}

}  // namespace app
