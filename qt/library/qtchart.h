// The chart field on Qt Charts: the library's chart settings drawn as a line
// chart, missing points as gaps, series on the second value axis at the
// right, and the clicked point reported back.
#pragma once

#include <QChartView>

#include "library/chart.h"

namespace brevant {

class QtChart : public QChartView {
 public:
  explicit QtChart(xkernel::CQVGraph& model, QWidget* parent = nullptr);
  void refresh();
  // The drawn line pieces of series n (from 1): one per run of points
  // without a gap.
  QList<QAbstractSeries*> pieces(int series) const;

 private:
  xkernel::CQVGraph& model_;
  QList<QList<QAbstractSeries*>> pieces_;
};

// Makes the form views draw the chart fields of their forms.
void bind_qt_chart_fields();

}  // namespace brevant
