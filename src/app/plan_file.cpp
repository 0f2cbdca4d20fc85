#include "app/plan_file.h"

#include <cstdio>
#include <string_view>

#include "program/output_file.h"
#include "report/plan.h"

namespace dubsort {
namespace {

constexpr std::string_view kOption = "--plan";

}  // namespace

PlanOption TakePlanOption(int argc, const char* const* argv) {
  PlanOption option;
  if (argc > 0) option.arguments.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view argument(argv[i]);
    if (argument == kOption) {
      if (i + 1 >= argc || argv[i + 1] == nullptr) {
        option.error = "option '--plan' needs a file name";
        return option;
      }
      option.file = argv[++i];
    } else if (argument.starts_with("--plan=")) {
      option.file = std::string(argument.substr(kOption.size() + 1));
    } else {
      option.arguments.push_back(argv[i]);
      continue;
    }
    if (option.file->empty()) {
      option.error = "option '--plan' needs a file name";
      return option;
    }
  }
  if (!option.file) return option;
  const PlanFormat& format = PlanFormatFor(*option.file);
  if (!format.available) {
    option.error = "this dubsort was built without " + std::string(format.library) + " and cannot write a " +
                   std::string(format.name) + " plan; name a file without " + std::string(format.suffix) +
                   " for a plain-text plan";
  }
  return option;
}

bool KeepPlan(const Program& program, const std::string& file) {
  const std::optional<TapePlan> plan = BuildTapePlan(program);
  if (!plan) return true;
  const std::string text = PlanFormatFor(file).write(*plan);
  const OutputTarget target{file, std::string(kOption), "the plan"};
  const std::string error = WriteOutputFile(target, program.files.read_record(), text);
  if (error.empty()) return true;
  std::fprintf(stderr, "dubsort: %s\n", error.c_str());
  return false;
}

}  // namespace dubsort
