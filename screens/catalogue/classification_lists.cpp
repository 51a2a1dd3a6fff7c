// The shape the number-keyed classification lists share.
#include "screens/catalogue/classification_lists.h"

#include <cctype>

namespace brevant {

// Hands the caller's code to the panel as its key, and names the panel's controls after the
// variables in the list definition.
NumberList::NumberList(QVListDefinition definition, long code) : QVWorkPanel(std::move(definition), Decimal(code)) {}

void NumberList::keep_variable_names(const std::string& title) {
  std::string prefix = "ccw" + std::to_string(definition().object);
  if (!title.empty()) this->title->Name = prefix + title;
  const auto& filters = definition().filters;
  // Stops at the shorter of the two lists, so a filter without a box is passed over.
  for (size_t i = 0; i < filters.size() && i < filter_fields.size(); ++i) {
    // "av18c221": "v18"; "a236cod_fa": "a236".
    const std::string& var = filters[i].var;
    // For "av18c221" the cut runs from 1 up to 4 and gives "v18"; for "a236cod_fa" it runs from 0
    // up to 4.
    size_t from = var.size() > 1 && var[1] == 'v' ? 1 : 0;
    size_t to = from + 1;
    while (to < var.size() && std::isdigit(static_cast<unsigned char>(var[to]))) ++to;
    filter_fields[i]->Name = prefix + var.substr(from, to - from);
  }
}

}  // namespace brevant
