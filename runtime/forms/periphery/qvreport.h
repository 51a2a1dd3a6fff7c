// Report helpers: the dialog that asks a report's parameters and, once the
// user confirms, runs the report's set-up and layout; and the page geometry
// of a report output (paper sizes, report units to points, downward y to the
// page's upward y). The outputs themselves are in qt/qtreport.h.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brevant {

// A question of the dialog: its label and its input (a text box with a
// picture, or a list of description and value pairs).
struct QVAsk {
  std::string label_name;  // "qv_l1"
  std::string input_name;  // "qv_tb1" or "qv_cb1"
  std::string text;
  std::string* variable = nullptr;
  bool combo = false;
  std::string format, mask;                  // text box
  int qvlength = 0;                          // text box: the mask's length in characters
  std::vector<std::string> items, qv_data;   // list: descriptions and values
  int top = 0;
};

// What a report procedure's print object (`qvprnobj`) answers for naming its
// output document: the name and the format number of the document on the
// device handle.
class QVPrintObject {
 public:
  virtual ~QVPrintObject() = default;
  virtual int QvSetDocName(long hdc, const std::string& name) = 0;
  virtual int QvSetDocFormat(long hdc, int format) = 0;
};

class CQVReport {
 public:
  virtual ~CQVReport() = default;
  std::string qv_dvc = "SCR", qv_out = "SCR";
  int qvlastask = 0;
  int p_lines = 0, qv_page = 0;
  std::string i;
  // The report body's output and its device handle.
  QVPrintObject* qvprnobj = nullptr;
  long qvhdc = 0;
  bool qvtoprint = false;
  // Field exits are confirmed (Enter or Tab) unless `Init(true)` switched
  // that off: then a text box typed full moves on to the next input.
  bool qv_confirm_exits = true;
  bool qv_init_activate = true;
  bool usercancel = false;
  bool released = false;
  bool shown = false;
  std::string qv_currentevent;
  int Top = -1000, Left = -1000, Width = 0, Height = 0;
  std::vector<QVAsk> asks;
  // How a binding shows the dialog once laid out and waits for Ok or
  // Cancel; without one the dialog stays laid out for the caller to answer.
  std::function<void(CQVReport&)> on_shown;

  // True switches confirmation of field exits off; false leaves it on.
  void Init(bool qv_conf_mode);
  // The first activation asks the report's questions.
  void Activate();
  // Without questions a report confirms at once and runs its body.
  virtual void Ask();
  virtual void InitRPT() {}
  virtual void Layout() {}
  void AddAsk(const std::string& text, std::string& variable, const std::string& picture);
  void AddAskCombo(const std::string& text, std::string& variable, const std::string& range);
  void EndAsk();
  void OkClick();
  void CancelClick();
  void QueryUnload();
  void ReleaseAll();
  void SetEvent(const std::string& name) { qv_currentevent = name; }
  void EndEvent() { qv_currentevent.clear(); }
  // The list's choice assigned to its variable.
  void choose(int ask, int item);

  // "@! XXXX": format "@!", mask "XXXX"; "@!": format only; "XXX": mask only.
  static void SplitPic(const std::string& picture, std::string& mask, std::string& format);
  // A text box's picture at work. Mask places, one character each: "X" any
  // character, "9" a digit, "#" a digit, blank or sign, "A" a letter, "N" a
  // letter or digit, "!" any character in capitals, "Y" Y or N, "L" T, F, Y
  // or N (both in capitals); any other mask character is a literal shown at
  // its place, put in when the user types past it. The mask's length bounds
  // the text. Format codes: "!" capitals throughout, "A" letters only, "R"
  // the literals shown but not kept in the variable, "T" blanks trimmed off
  // both ends of the value kept, "K" the text selected when the box takes
  // the focus.
  // The text the box shows once `typed` is in it (capitals, literals put
  // in), or nothing when a character does not fit its place or the text is
  // longer than the mask.
  static std::optional<std::string> TypedText(const QVAsk& ask, const std::string& typed);
  // The value the variable gets from the box's text, and the text the box
  // shows for a value.
  static std::string KeptValue(const QVAsk& ask, const std::string& shown);
  static std::string ShownText(const QVAsk& ask, const std::string& value);
  // Whether typing `shown` into the box moves the focus on: field exits not
  // confirmed and every place of the mask filled.
  bool MovesOn(const QVAsk& ask, const std::string& shown) const;

  // "Sí;S;No;N": descriptions Sí, No and values S, N; a semicolon or a blank
  // ends an item.
  static void ParseRange(const std::string& range, std::vector<std::string>& descriptions,
                         std::vector<std::string>& values);

 private:
  void Destroy();
};

// Page geometry of a report output.
struct QVRptPage {
  double pt_pagewidth = 0, pt_pageheight = 0;
  double pt_scalex = 1, pt_scaley = 1;  // points per report unit

  // Paper code to page size in points; 256 and unknown codes take the page
  // width and length given in twips.
  static void getPaperSize(int code, double& width, double& height, long width_twips, long length_twips);
  // Sets the page from the paper and the report units per inch; answers the
  // page size in report units through xpage and ypage.
  void setup(int paper, long width_twips, long length_twips, long& xpage, long& ypage);
  // Report units (downward y) to points on the page (upward y).
  void translate(long& left, long& top, long& right, long& bottom) const;
};

// The type of an image by the extension after its first dot.
std::string PDFLibTypefromExt(const std::string& file);

}  // namespace brevant
