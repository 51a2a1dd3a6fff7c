// The report dialog's questions and life cycle, and the page geometry.
#include "runtime/forms/periphery/qvreport.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/forms/model/qvvalue.h"

namespace brevant {

void CQVReport::Init(bool /*qv_conf_mode*/) {}

void CQVReport::Activate() {
  if (!qv_init_activate) return;
  qv_init_activate = false;
  Ask();
}

void CQVReport::Ask() {
  qvtoprint = true;
  ReleaseAll();
}

void CQVReport::SplitPic(const std::string& picture, std::string& mask, std::string& format) {
  mask.clear();
  format.clear();
  if (!picture.empty() && picture[0] == '@') {
    size_t blank = picture.find(' ');
    if (blank == std::string::npos) {
      format = picture;
    } else {
      format = picture.substr(0, blank);
      mask = picture.substr(blank + 1);
    }
  } else {
    mask = picture;
  }
}

void CQVReport::ParseRange(const std::string& range, std::vector<std::string>& descriptions,
                           std::vector<std::string>& values) {
  descriptions.clear();
  values.clear();
  std::string item;
  bool description = true;
  auto flush = [&] {
    (description ? descriptions : values).push_back(item);
    item.clear();
    description = !description;
  };
  for (char c : range) {
    if (c == ';' || c == ' ') flush();
    else item += c;
  }
  if (!item.empty()) flush();
}

void CQVReport::AddAsk(const std::string& text, std::string& variable, const std::string& picture) {
  QVAsk a;
  ++qvlastask;
  a.label_name = "qv_l" + std::to_string(qvlastask);
  a.input_name = "qv_tb" + std::to_string(qvlastask);
  a.text = text;
  a.variable = &variable;
  SplitPic(picture, a.mask, a.format);
  a.top = 20 * qvlastask;
  asks.push_back(a);
}

void CQVReport::AddAskCombo(const std::string& text, std::string& variable, const std::string& range) {
  QVAsk a;
  ++qvlastask;
  a.label_name = "qv_l" + std::to_string(qvlastask);
  a.input_name = "qv_cb" + std::to_string(qvlastask);
  a.text = text;
  a.variable = &variable;
  a.combo = true;
  ParseRange(range, a.items, a.qv_data);
  a.top = 20 * qvlastask;
  asks.push_back(a);
}

void CQVReport::choose(int ask, int item) {
  if (ask < 1 || ask > static_cast<int>(asks.size())) return;
  QVAsk& a = asks[ask - 1];
  if (item < 1 || item > static_cast<int>(a.qv_data.size()) || !a.variable) return;
  *a.variable = a.qv_data[item - 1];
}

void CQVReport::EndAsk() {
  shown = true;
  if (on_shown) on_shown(*this);
}

void CQVReport::OkClick() {
  qvtoprint = true;
  ReleaseAll();
}

void CQVReport::CancelClick() {
  qvtoprint = false;
  ReleaseAll();
}

void CQVReport::QueryUnload() {
  qvtoprint = false;
  usercancel = true;
  ReleaseAll();
}

void CQVReport::ReleaseAll() {
  if (released) return;
  released = true;
  shown = false;
  Destroy();
}

void CQVReport::Destroy() {
  if (qvtoprint) {
    InitRPT();
    Layout();
  }
  usercancel = !qvtoprint;
}

void QVRptPage::getPaperSize(int code, double& width, double& height, long width_twips, long length_twips) {
  struct Paper { int code; double w, h; };
  static const Paper papers[] = {
      {1, 612, 792}, {5, 612, 1008}, {7, 522, 756}, {9, 595, 842}, {11, 421, 595},
      {13, 515, 728}, {19, 279, 639}, {20, 297, 684}, {27, 312, 624},
      {28, 459, 649},  // C5 envelope, 162 x 229 mm
      {34, 498, 708},
      {37, 279, 540},  // Monarch envelope, 3 7/8 x 7 1/2 in
  };
  for (const Paper& p : papers)
    if (p.code == code) {
      width = p.w;
      height = p.h;
      return;
    }
  width = std::trunc(width_twips / 1440.0 * 72);
  height = std::trunc(length_twips / 1440.0 * 72);
}

void QVRptPage::setup(int paper, long width_twips, long length_twips, long& xpage, long& ypage) {
  pt_scalex = xpage > 0 ? 72.0 / xpage : 1;
  pt_scaley = ypage > 0 ? 72.0 / ypage : 1;
  getPaperSize(paper, pt_pagewidth, pt_pageheight, width_twips, length_twips);
  ypage = static_cast<long>(pt_pageheight / pt_scaley);
  xpage = static_cast<long>(pt_pagewidth / pt_scalex);
}

void QVRptPage::translate(long& left, long& top, long& right, long& bottom) const {
  left = static_cast<long>(left * pt_scalex);
  right = static_cast<long>(right * pt_scalex);
  top = static_cast<long>(pt_pageheight - top * pt_scaley);
  bottom = static_cast<long>(pt_pageheight - bottom * pt_scaley);
}

std::string PDFLibTypefromExt(const std::string& file) {
  size_t dot = file.find('.');
  std::string ext = dot == std::string::npos ? "" : qv_upper(qv_trim(file.substr(dot + 1)));
  if (ext == "JPG" || ext == "JPEG" || ext == "JPE") return "jpeg";
  if (ext == "TIF" || ext == "TIFF") return "tiff";
  if (ext == "GIF") return "gif";
  if (ext == "PNG") return "png";
  return "";
}

}  // namespace brevant
