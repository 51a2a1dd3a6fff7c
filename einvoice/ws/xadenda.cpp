// xAdenda and xGetDigest.
#include "einvoice/ws/xadenda.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "einvoice/pki/pki.h"
#include "library/elements.h"
#include "library/files.h"
#include "library/text.h"
#include "runtime/support/xmlwriter.h"

namespace brevant {
namespace {

std::string first_value(const std::string& text, const std::string& name) {
  return xkernel::getValue(xkernel::gettoken(text, name, 1));
}

std::string line(const std::string& name, const std::string& value) {
  return "<" + name + ">" + value + "</" + name + ">\n";
}

}  // namespace

std::string adenda_file_name(const std::string& cfe_file) {
  // Only the file's own extension goes: a dot in a folder name stays.
  std::filesystem::path p(cfe_file);
  p.replace_extension();
  return p.string() + "AD.xml";
}

void xAdenda(const std::string& file, const std::string& observations, const std::string& notes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<EnvioCFE_entreEmpresas version=\"1.0\" xmlns=\"http://cfe.dgi.gub.uy\">\n"
                    "<Caratula version=\"1.0\">\n";
  out += line("RutReceptor", xkernel::trim_blanks(first_value(text, "DocRecep")));
  out += line("RUCEmisor", xkernel::trim_blanks(first_value(text, "RUCEmisor")));
  out += line("Idemisor", xkernel::trim_blanks(first_value(text, "Idemisor")));
  out += line("CantCFE", "1");
  out += line("Fecha", first_value(text, "Fecha"));
  out += line("X509Certificate", first_value(text, "X509Certificate"));
  out += "</Caratula>\n<CFE_Adenda>\n";
  out += xkernel::gettoken(text, "CFE", 1) + "\n";
  out += "<Adenda>\n";
  // The texts are the caller's free text: markup characters in them must
  // not break the envelope.
  out += line("Observaciones", QVXMLWriter::escape_text(ConvertUTF8(observations)));
  out += line("Notas", QVXMLWriter::escape_text(ConvertUTF8(notes)));
  out += "</Adenda>\n</CFE_Adenda>\n</EnvioCFE_entreEmpresas>";

  // The envelope lands beside the CFE file, often in a folder others share:
  // it takes its name as a new file, never written through a link there.
  xkernel::WriteFileFromString(adenda_file_name(file), out);
}

std::string xGetDigest(const std::string& xml) { return first_value(xml, "DigestValue"); }

}  // namespace brevant
