// soffice --headless --convert-to, started with an argument list.
#include "runtime/support/qvdocument.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "runtime/support/qvshell.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "";
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(start, end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

int qv_convert_document(const std::string& source, const std::string& format, const std::string& outdir,
                        std::string& target) {
  namespace fs = std::filesystem;
  target.clear();
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return k_qv_doc_no_source;
  if (!on_path("soffice")) return k_qv_doc_no_office;
  // The extension is the format's part before any filter name ("pdf:writer_pdf_Export").
  std::string ext = format.substr(0, format.find(':'));
  fs::path out = fs::path(outdir) / fs::path(source).filename().replace_extension(ext);
  fs::remove(out, ec);
  // A profile of its own for each conversion: with a shared one a second
  // soffice hands its work to the one already running (the user's, or
  // another conversion) and ends without converting.
  std::string profile = (fs::temp_directory_path(ec) / "brevant-office-XXXXXX").string();
  if (ec || !mkdtemp(profile.data())) return k_qv_doc_failed;
  int rc = QVShellModal({"soffice", "-env:UserInstallation=" + qv_file_url(profile), "--headless", "--norestore",
                         "--convert-to", format, "--outdir", outdir, qv_file_argument(source)});
  fs::remove_all(profile, ec);
  if (rc != 0 || !fs::exists(out, ec)) return k_qv_doc_failed;
  target = out.string();
  return k_qv_doc_ok;
}

}  // namespace brevant
