// The measures, elaboration and packaging screens' one form per program.
#include "screens/catalogue/measures_screens.h"

namespace brevant {

CatalogueScreen::CatalogueScreen(QVTrnDefinition declared)
    : ClassificationScreen(classification_screen(std::move(declared), 170)) {}

long CatalogueScreen::code() const {
  auto it = a.find(definition().attrs.front().var);
  return it == a.end() ? 0 : qv_long(it->second);
}

}  // namespace brevant
