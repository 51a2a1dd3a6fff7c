// The word-processor wrappers over the office component, on the run-wide
// word-processor object created on first use. Handles, error codes and file
// types are the component's (qvofficecomponent.h).
#pragma once

#include <string>
#include <vector>

#include "runtime/office/qvofficecomponent.h"

namespace brevant {

// The run-wide word-processor object (qvwordinstance).
QvWord& QvWordApp();

// The file name's surrounding blanks go.
int qvWOpen(const std::string& file, long& handle);
int qvWClose(long handle);
int qvWShow(long handle);
int qvWHide(long handle);
int qvWSave(long handle);
int qvWSpellCheck(long handle);
// The document's file name.
std::string qvWGetDocument(long handle);
int qvWPut(long handle, const std::string& text, int append = 0);
int qvWGet(long handle, std::string& text);
int qvWPrint(long handle, int preview = 0, int background = 1);
int qvWError(int& error);
int qvWDspMsg(int value);
int qvWReadOnly(int value);
// The template as given, blanks included.
int qvWTemplate(const std::string& templ);
int qvWReplace(long handle, const std::string& old_text, const std::string& new_text, int match_case, int whole_word);
// File and type lose their surrounding blanks.
int qvWSaveAs(long handle, const std::string& file, const std::string& type = "doc", int dos_text = 0,
              int line_breaks = 0);
int qvWRunMacro(long handle, const std::string& macro, const std::vector<OfficeValue>& arguments = {});
int qvWMacroReturnValue(OfficeValue& value);

}  // namespace brevant
