// Document conversion with LibreOffice in headless mode, when the
// installation has it: a document saved in another format (pdf, docx, odt,
// txt ...) into a folder, under the source's name with the new extension.
#pragma once

#include <string>

namespace brevant {

inline constexpr int k_qv_doc_ok = 0;
inline constexpr int k_qv_doc_no_office = 1;   // soffice is not installed
inline constexpr int k_qv_doc_no_source = 2;
inline constexpr int k_qv_doc_failed = 3;      // it ran but wrote no file

// The converted file's full name goes to `target`.
int qv_convert_document(const std::string& source, const std::string& format, const std::string& outdir,
                        std::string& target);

}  // namespace brevant
