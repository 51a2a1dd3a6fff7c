// The chart field's settings.
#include "library/chart.h"

#include <gtest/gtest.h>

#include "runtime/forms/model/qvapp.h"
#include "testing/forms/formdriver.h"

namespace brevant::xkernel {
namespace {

TEST(Chart, StartsAsALineChartWithDottedValueGridLines) {
  CQVGraph g;
  EXPECT_EQ(g.charttype, 3);
  EXPECT_EQ(g.axes[1].grid.style, 3);
  EXPECT_EQ(g.axes[1].grid.colour, (Rgb{192, 192, 192}));
  for (int a : {0, 2, 3}) EXPECT_EQ(g.axes[a].grid.style, 0) << a;
  EXPECT_EQ(g.axes[2].line.style, 0);
  EXPECT_TRUE(g.series_list.empty());
}

TEST(Chart, DataComesFromTheArrayWithMissingPointsByFlagBits) {
  CQVGraph g;
  ArrayRef a = xarray(3, 3);
  for (long i = 1; i <= 3; ++i) a->assign(i, {Value("m" + std::to_string(i)), Value(i * 10), Value(i)});
  g.setChartData(a, 3);
  ASSERT_EQ(g.series_list.size(), 2u);
  EXPECT_EQ(g.row_labels.size(), 3u);
  EXPECT_EQ(g.row_labels[2][0], "m3");
  EXPECT_EQ(g.series_list[0].points[1], 20.0);

  ArrayRef f = xarray(3, 4);
  long flags[] = {2, 3, 0};
  for (long i = 1; i <= 3; ++i) f->assign(i, {Value("r"), Value(1), Value(2), Value(flags[i - 1])});
  g.setChartData(f, 3, std::nullopt, std::nullopt, Value(true));
  ASSERT_EQ(g.series_list.size(), 2u);
  EXPECT_TRUE(g.series_list[0].points[0]);
  EXPECT_FALSE(g.series_list[1].points[0]);
  EXPECT_FALSE(g.series_list[0].points[1]);
  EXPECT_FALSE(g.series_list[1].points[1]);
  EXPECT_TRUE(g.series_list[0].points[2] && g.series_list[1].points[2]);
}

// A row count the array does not have fails as the array's own read of that
// row, and the chart keeps the data it had.
TEST(Chart, ARowCountOutsideTheArrayIsTheArraysOwnError) {
  ArrayRef a = xarray(3, 3);
  for (long i = 1; i <= 3; ++i) a->assign(i, {Value("m" + std::to_string(i)), Value(i * 10), Value(i)});
  for (long tope : {-1L, 4L, 1000000000000L}) {
    SCOPED_TRACE(tope);
    CQVGraph g;
    g.setChartData(a, 2);
    std::string expected;
    try {
      a->get(tope, 1);
    } catch (const ArrayError& e) {
      expected = e.what();
    }
    ASSERT_FALSE(expected.empty());
    try {
      g.setChartData(a, tope);
      ADD_FAILURE() << "no error";
    } catch (const ArrayError& e) {
      EXPECT_EQ(e.what(), expected);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not the array's error: " << e.what();
    }
    EXPECT_EQ(g.row_labels.size(), 2u);
    ASSERT_EQ(g.series_list.size(), 2u);
    EXPECT_EQ(g.series_list[1].points.size(), 2u);
  }
}

TEST(Chart, SeriesAttributesColoursMarkersAndAxes) {
  struct Colour {
    long number;
    Rgb rgb;
  } colours[] = {{255, {255, 0, 0}}, {65280, {0, 255, 0}}, {16711680, {0, 0, 255}}, {0x123456, {0x56, 0x34, 0x12}}};
  for (const Colour& c : colours) EXPECT_EQ(rgb_of(c.number), c.rgb) << c.number;

  CQVGraph g;
  ArrayRef one = xarray(1, 3);
  one->assign(1, {Value("a"), Value(1), Value(2)});
  g.setChartData(one, 1);
  g.setSeriesAttributes(1, "Ventas", Value(), Value(true), Value(255), Value(), Value(true));
  EXPECT_TRUE(g.series_list[0].marker);  // a single point keeps its marker
  EXPECT_TRUE(g.series_list[0].secondary);
  EXPECT_EQ(g.series_list[0].colour, (Rgb{255, 0, 0}));
  EXPECT_EQ(g.series_list[0].guideline.style, 3);
  ArrayRef two = xarray(2, 3);
  two->assign(1, {Value("a"), Value(1), Value(2)});
  two->assign(2, {Value("b"), Value(1), Value(2)});
  g.setChartData(two, 2);
  EXPECT_TRUE(g.series_list[0].secondary);  // settings stay with the series
  g.setSeriesAttributes(2, "Costo", Value(), Value());
  EXPECT_FALSE(g.series_list[1].marker);
  EXPECT_FALSE(g.series_list[1].line);
  EXPECT_THROW(g.setSeriesAttributes(3, "", Value(), Value()), ArrayError);
  g.setAxisTitle(1, "Importe");
  EXPECT_TRUE(g.axes[1].title_visible);
  g.setAxisTitle(1, "");
  EXPECT_FALSE(g.axes[1].title_visible);
  g.setTitle(Value("T"));
  g.setTitle(Value());
  EXPECT_EQ(g.titletext, "");
}

TEST(Chart, APointsSeriesAndNumberAreSetBeforeItsEvent) {
  CQVGraph g;
  std::string seen;
  g.pointSelectedEvent = [&] { seen += "s" + std::to_string(g.series) + "." + std::to_string(g.point); };
  g.pointActivatedEvent = [&] { seen += "a" + std::to_string(g.series) + "." + std::to_string(g.point); };
  g.PointSelected(2, 5);
  g.PointActivated(1, 3);
  EXPECT_EQ(seen, "s2.5a1.3");
}

// The chart is a field of its form: the focus walks through it in the
// form's sequential validation, and its own start loads no value and sets
// no tab order.
TEST(ChartField, AFormHoldsItAmongItsFieldsAndWalksThroughIt) {
  QVApplication::get().reset();
  QVForm form("CTGRAFICO", "Ventas");
  auto& amount = form.Add<CQVTextBox>("importe", Decimal(0));
  form.qv_is_updated = true;
  auto& chart = form.Add<CQVGraph>("grafico");
  EXPECT_TRUE(form.qv_is_updated);  // no value loaded by the chart's start
  auto& note = form.Add<CQVTextBox>("nota", std::string());
  for (QVControl* c : {static_cast<QVControl*>(&amount), static_cast<QVControl*>(&chart), static_cast<QVControl*>(&note)})
    c->Width = 100;
  EXPECT_EQ(chart.qv_ctrl_frmno, 0);
  EXPECT_EQ(amount.qv_ctrl_frmno, amount.qvobjorder);
  EXPECT_EQ(chart.oleclass, "mschart20lib.mschart.2");
  EXPECT_EQ(form.find("grafico"), &chart);
  EXPECT_FALSE(chart.SetValue(std::string("x")));  // the chart has no value
  EXPECT_EQ(chart.GetValue(), QVValue(false));

  bool refuse = true;
  amount.rules.valid = [&] { return !refuse; };
  FormDriver driver(form);
  driver.open();
  ASSERT_EQ(driver.focused(), "importe");
  // A click takes the chart as it stands (it has no tab order of its own
  // to validate up to); the field after it sends the focus back to the
  // amount that refuses to be left.
  driver.click("grafico");
  EXPECT_EQ(driver.focused(), "grafico");
  driver.tab();
  EXPECT_EQ(driver.focused(), "importe");
  refuse = false;
  driver.tab();
  EXPECT_EQ(driver.focused(), "grafico");
  chart.Change();
  EXPECT_TRUE(chart.qv_ctrl_modif);
  chart.UpdObj(Mode::update);
  EXPECT_FALSE(chart.qv_ctrl_modif);
  driver.tab();
  EXPECT_EQ(driver.focused(), "nota");
}

}  // namespace
}  // namespace brevant::xkernel
