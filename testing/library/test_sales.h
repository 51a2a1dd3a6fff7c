// Five sales rows for the pivot-table tests, appended to a result cursor
// that has the columns zona, mes and importe: Norte 1 10, Sur 1 5,
// Norte 2 7, Norte 1 3, Este 2 1.
#pragma once

#include <string>

#include "library/resultdef.h"

namespace brevant::xkernel {

inline void append_sales() {
  struct Row {
    const char* zona;
    int mes, importe;
  };
  for (const Row& r : {Row{"Norte", 1, 10}, Row{"Sur", 1, 5}, Row{"Norte", 2, 7}, Row{"Norte", 1, 3}, Row{"Este", 2, 1}}) {
    xappe();
    xreplace("zona", Value(std::string(r.zona)));
    xreplace("mes", Value(r.mes));
    xreplace("importe", Value(r.importe));
  }
}

}  // namespace brevant::xkernel
