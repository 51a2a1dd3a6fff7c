// Whether a document type is a debit document: refunds, invoices and debit
// notes.
#include "receivables/receivables.h"

namespace brevant {

void pesdeb(const std::string& doc_type, int& flag) {
  flag = 0;
  if (doc_type.rfind("DEVO", 0) == 0 || doc_type.rfind("FC", 0) == 0 || doc_type.rfind("DC", 0) == 0) flag = 1;
}

}  // namespace brevant
