// The chart field's settings.
#include "library/chart.h"

namespace brevant::xkernel {

// Holds a chart's settings, labels and series, and calls changed() after each update. setChartData
// has to come before setSeriesAttributes, which needs the series to exist and looks at their
// number of points. The two point methods record the selection and then run the handler, if one is
// set. Colours arrive as one number with the first component in the lowest byte, so 255 gives
// {255, 0, 0} and 65280 gives {0, 255, 0}.
Rgb rgb_of(long colour) {
  return {static_cast<int>(colour % 256), static_cast<int>((colour / 256) % 256), static_cast<int>(colour / 65536)};
}

void CQVGraph::init() {
  charttype = 3;
  for (Axis& a : axes) a.grid.style = 0;
  axes[1].grid = {3, 1, {192, 192, 192}};
  axes[2].line.style = 0;
  row_labels.clear();
  series_list.clear();
  changed();
}

void CQVGraph::setChartData(const ArrayRef& data, long tope, std::optional<long> labels,
                            std::optional<long> series_count, const Value& nulos) {
  // A row count the array does not have fails as the array's own read of
  // that row, before the chart changes.
  if (tope < 0 || tope > data->rows) data->get(tope, 1);
  long label_columns = labels.value_or(1);
  bool flags = !nulos.empty();
  // By default every column after the labels is a series, less the flag column if there is one.
  // With 5 columns, 1 label column and flags, n is 3 and the flags are in column 5.
  long n = series_count.value_or(data->columns - label_columns - (flags ? 1 : 0));
  long flag_column = label_columns + n + 1;
  row_labels.assign(static_cast<size_t>(tope), {});
  // Saved so that legend, colour and other attributes survive new data; only the points are
  // cleared.
  std::vector<Series> kept = series_list;
  series_list.assign(static_cast<size_t>(std::max<long>(n, 0)), Series{});
  for (size_t j = 0; j < series_list.size() && j < kept.size(); ++j) {
    series_list[j] = kept[j];
    series_list[j].points.clear();
  }
  for (long i = 1; i <= tope; ++i) {
    for (long j = 1; j <= label_columns; ++j) row_labels[static_cast<size_t>(i - 1)].push_back(plain_text(data->get(i, j)));
    long mask = flags ? static_cast<long>(data->get(i, flag_column).number().to_integer()) : 0;
    for (long j = 1; j <= n; ++j) {
      Value v = data->get(i, label_columns + j);
      // Bit j - 1 of the row's flags marks series j as missing: 5 is binary 101, so series 1 and 3
      // get an empty point and their cells are not converted.
      bool missing = (mask >> (j - 1)) & 1;
      series_list[static_cast<size_t>(j - 1)].points.push_back(missing ? std::nullopt
                                                                       : std::optional<double>(v.number().to_double()));
    }
  }
  changed();
}

void CQVGraph::setSeriesAttributes(int series_number, const std::string& legend, const Value& marker,
                                   const Value& showline, const Value& colour, const Value&, const Value& secondary) {
  if (series_number < 1 || series_number > static_cast<int>(series_list.size()))
    throw ArrayError("CQVGraph.setSeriesAttributes: no series " + std::to_string(series_number));
  Series& s = series_list[static_cast<size_t>(series_number - 1)];
  s.legend = legend;
  if (!secondary.empty()) s.secondary = true;
  // With one point or none there is no line to draw between points, so the marker is switched on
  // whatever the argument says.
  s.marker = !marker.empty() || s.points.size() <= 1;
  s.guideline = {3, 1, {192, 192, 192}};
  s.line = !showline.empty();
  // An empty colour keeps the earlier one, just as an empty `secondary` does not reset its flag.
  if (!colour.empty()) s.colour = rgb_of(static_cast<long>(colour.number().to_integer()));
  changed();
}

void CQVGraph::setAxisTitle(int axis, const std::string& title) {
  if (axis < 0 || axis > 3) throw ArrayError("CQVGraph.setAxisTitle: no axis " + std::to_string(axis));
  axes[axis].title = title;
  axes[axis].title_visible = !title.empty();
  changed();
}

void CQVGraph::setLegendVisible(const Value& visible) {
  showlegend = !visible.empty();
  changed();
}

void CQVGraph::setTitle(const Value& title) {
  titletext = title.empty() ? std::string() : plain_text(title);
  changed();
}

void CQVGraph::PointSelected(int series_number, int data_point) {
  // Stored before the event runs, so the handler can read which point was selected.
  series = series_number;
  point = data_point;
  if (pointSelectedEvent) pointSelectedEvent();
}

void CQVGraph::PointActivated(int series_number, int data_point) {
  series = series_number;
  point = data_point;
  if (pointActivatedEvent) pointActivatedEvent();
}

}  // namespace brevant::xkernel
