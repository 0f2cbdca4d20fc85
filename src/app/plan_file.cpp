#include "app/plan_file.h"

#include <cstdio>

#include "program/output_file.h"
#include "report/card.h"
#include "report/plan.h"

namespace dubsort {
namespace {

// Writes `text` to `target`; false, with one line on standard error, when
// it cannot be done.
bool Keep(const Program& program, const OutputTarget& target, const std::string& text) {
  const std::string error = WriteOutputFile(target, program.files.read_record(), text);
  if (error.empty()) return true;
  std::fprintf(stderr, "dubsort: %s\n", error.c_str());
  return false;
}

}  // namespace

std::string PlanFileError(const std::string& file) {
  const PlanFormat& format = PlanFormatFor(file);
  if (format.available) return {};
  return "this dubsort was built without " + std::string(format.library) + " and cannot write a " +
         std::string(format.name) + " plan; name a file without " + std::string(format.suffix) +
         " for a plain-text plan";
}

bool KeepPlan(const Program& program, const std::optional<TapePlan>& plan, const std::string& file) {
  return !plan || Keep(program, {file, "--plan", "the plan"}, PlanFormatFor(file).write(*plan));
}

bool KeepCard(const Program& program, const std::optional<TapePlan>& plan, const std::string& file,
              const std::string& title, bool letter) {
  if (!plan) return true;
  const Card card = MakeCard(*plan, title, letter ? CardPaper::kLetter : CardPaper::kA4,
                             CardFormatOf(file).value_or(CardFormat::kPdf));
  if (!card.error.empty()) {
    std::fprintf(stderr, "dubsort: --card: %s\n", card.error.c_str());
    return false;
  }
  return Keep(program, {file, "--card", "the card"}, card.document);
}

}  // namespace dubsort
