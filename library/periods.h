// Date periods: weeks of a period that never cross a month's end, the
// intersection of two periods, and a day counter that adds periods inside a
// window, as a plain sum or less the days that earlier periods cover. A
// period's two days are both included; an empty from is no lower limit and
// an empty to no upper limit.
#pragma once

#include <memory>

#include "library/array.h"
#include "runtime/support/datetime.h"

namespace brevant::xkernel {

// `weeks` receives a new table of two columns (first and last day), one row
// per week, each inside one month; `count` its number of rows. The first day
// of the week is 1 Sunday, 2 Monday … 7 Saturday.
void semanasPeriodo(const Date& from, const Date& to, int first_day, ArrayRef& weeks, long& count);

// The intersection of the two periods, or two empty dates when they do not
// overlap. An empty date counts as earlier than every date, so two periods
// that both lack an end give no overlap unless both also lack a start.
void periodoEnPeriodo(const Date& from1, const Date& to1, const Date& from2, const Date& to2,
                      Date& from, Date& to);

class DiasEnPeriodo : public Object {
 public:
  Date dfch;
  Date hfch;
  long dias = 0;
  ArrayRef periodos;
  long topep = 0;
  bool sumar = false;

  // The window (from, to), kept only when from is not empty; `sum` asks for
  // a plain sum of the days.
  void init(const Date& from, const Date& to, bool sum);
  // Adds the days of the period inside the window; without `sumar`, less
  // each stored period's overlap with it, taken away one stored period at a
  // time (so a day inside two stored periods is taken away twice).
  void addPeriodo(const Date& from, const Date& to);
  long getDias() const { return dias; }
};

std::shared_ptr<DiasEnPeriodo> diasEnPeriodo(const Date& from, const Date& to, bool sum);
void agregarPeriodo(DiasEnPeriodo& counter, const Date& from, const Date& to);
long diasPeriodo(const DiasEnPeriodo& counter);

}  // namespace brevant::xkernel
