#include "formats/xml_tree.h"

#include "formats/sheet_text.h"
#include "modules/module_loader.h"

namespace dubsort {
namespace {

// Builds the table from the module's events. The callbacks cross a C
// interface, so nothing may be thrown through them: a failed allocation
// ends the program, as it does everywhere else. Past the most elements a
// document may have, every event is passed over and the document refused.
struct TreeBuilder {
  XmlDocument& document;
  LineCounter lines;
  std::vector<std::size_t> open;  // the elements started and not yet ended, innermost last
  bool too_many = false;

  static void Start(void* context, const char* name, long long offset) noexcept {
    auto& builder = *static_cast<TreeBuilder*>(context);
    std::vector<XmlElement>& elements = builder.document.elements;
    if (builder.too_many || elements.size() == kMostXmlElements) {
      builder.too_many = true;
      return;
    }
    const std::size_t index = elements.size();
    elements.push_back({name, {}, offset < 0 ? 0 : builder.lines.LineAt(static_cast<std::size_t>(offset)), {}});
    if (!builder.open.empty()) elements[builder.open.back()].children.push_back(index);
    builder.open.push_back(index);
  }

  static void Text(void* context, const char* text) noexcept {
    auto& builder = *static_cast<TreeBuilder*>(context);
    if (!builder.too_many && !builder.open.empty()) builder.document.elements[builder.open.back()].text += text;
  }

  static void End(void* context) noexcept {
    auto& builder = *static_cast<TreeBuilder*>(context);
    if (!builder.too_many && !builder.open.empty()) builder.open.pop_back();
  }
};

}  // namespace

XmlParse LoadXmlParser(std::string& reason) {
  const auto* module = LoadModuleTable<DubsortXmlModule>({"xml", "pugixml", "libpugixml-dev", DUBSORT_XML_ABI}, reason);
  return module ? module->parse : nullptr;
}

Refusal ParseXml(std::string_view bytes, XmlParse parse, XmlDocument& document) {
  document.elements.clear();
  TreeBuilder builder{document, LineCounter(bytes), {}};
  const DubsortXmlEvents events{&builder, TreeBuilder::Start, TreeBuilder::Text, TreeBuilder::End};
  DubsortXmlError error{-1, ""};
  const bool parsed = parse(bytes.data(), bytes.size(), &events, &error) == 1;
  if (parsed && !builder.too_many && !document.elements.empty()) return {};
  document.elements.clear();
  if (builder.too_many) {
    return Refuse(kUnknownMedium, "more than " + std::to_string(kMostXmlElements) + " XML elements");
  }
  const std::string what = "not well-formed XML (" + std::string(error.what ? error.what : "no element") + ")";
  if (error.offset < 0) return Refuse(kUnknownMedium, what);
  return RefuseAtLine(kUnknownMedium, LineCounter(bytes).LineAt(static_cast<std::size_t>(error.offset)), what);
}

std::string_view LocalName(const XmlElement& element) {
  const std::size_t colon = element.name.find(':');
  return colon == std::string::npos ? std::string_view(element.name) : std::string_view(element.name).substr(colon + 1);
}

}  // namespace dubsort
