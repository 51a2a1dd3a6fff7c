// The measures, elaboration and packaging screens' one form per program.
#include "screens/catalogue/measures_screens.h"

#include "runtime/forms/model/qvopenforms.h"

namespace brevant {
namespace {

using OpenScreens = QVOpenForms<CatalogueScreen>;

}  // namespace

CatalogueScreen::CatalogueScreen(QVTrnDefinition declared)
    : ClassificationScreen(classification_screen(std::move(declared), 170)) {
  OpenScreens::opened(this, definition().object);
}

CatalogueScreen::~CatalogueScreen() { OpenScreens::closed(this, definition().object); }

long CatalogueScreen::code() const {
  auto it = a.find(definition().attrs.front().var);
  return it == a.end() ? 0 : qv_long(it->second);
}

CatalogueScreen* open_catalogue_screen(int object) { return OpenScreens::find(object); }

}  // namespace brevant
