// The chart field: a two-dimensional line chart whose categories, series
// and missing points come from an array object, with each series' legend,
// markers, line, colour and value axis, the axis titles, the legend and the
// title. It is a field control a form holds like any other, and takes part
// in its validation; the settings are kept here, and a toolkit binding draws
// them and reports the point the user selected or activated.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/array.h"
#include "runtime/forms/model/qvactivex.h"

namespace brevant::xkernel {

struct Rgb {
  int red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};
// A Windows colour number red + 256 * green + 65536 * blue.
Rgb rgb_of(long colour);

struct ChartPen {
  int style = 1;  // 0 nothing, 1 solid, 3 dots
  int width = 1;
  Rgb colour{};
};

class CQVGraph : public CQVActiveX {
 public:
  struct Series {
    std::string legend;
    bool secondary = false;
    bool marker = true;
    bool line = true;
    std::optional<Rgb> colour;  // the drawing's own colour when not set
    ChartPen guideline{0, 1, {}};
    std::vector<std::optional<double>> points;  // nullopt: missing
  };
  struct Axis {
    ChartPen grid{0, 1, {}};
    ChartPen line{1, 1, {}};
    std::string title;
    bool title_visible = false;
  };

  explicit CQVGraph(std::string name = "oleGraph") : CQVActiveX(std::move(name), "mschart20lib.mschart.2") { init(); }
  // The chart's own start replaces the field's: no value is loaded and no
  // tab order set.
  void Init() override { init(); }

  int charttype = 3;  // the two-dimensional line chart
  int series = 0;  // series and point of the last selected or activated point
  int point = 0;
  std::vector<std::vector<std::string>> row_labels;  // per category, per label column
  std::vector<Series> series_list;
  Axis axes[4];  // 0 categories, 1 values, 2 second values, 3 depth
  bool showlegend = false;
  std::string titletext;

  // Events for the owner.
  std::function<void()> pointSelectedEvent, pointActivatedEvent;

  void init();
  // Rows 1 to `tope` of the array are the categories: `labels` label
  // columns (1 when not given), then one value per series (the remaining
  // columns, less one flag column with `nulos`), then with `nulos` a number
  // whose bit j-1 marks series j's value missing.
  void setChartData(const ArrayRef& data, long tope, std::optional<long> labels = std::nullopt,
                    std::optional<long> series_count = std::nullopt, const Value& nulos = Value());
  // Series from 1. The width is accepted and not applied.
  void setSeriesAttributes(int series_number, const std::string& legend, const Value& marker, const Value& showline,
                           const Value& colour = Value(), const Value& width = Value(), const Value& secondary = Value());
  void setAxisTitle(int axis, const std::string& title);
  void setLegendVisible(const Value& visible);
  void setTitle(const Value& title);
  // What the binding reports.
  void PointSelected(int series_number, int data_point);
  void PointActivated(int series_number, int data_point);
};

}  // namespace brevant::xkernel
