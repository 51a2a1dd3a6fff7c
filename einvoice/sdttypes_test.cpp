// The fiscal-document schema types as described in sdttypes.def: their
// number, names, namespaces and ids, the trees they build, and a write and
// read back of every type.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <unistd.h>

#include "einvoice/sdtcatalog.h"
#include "einvoice/xsdt.h"
#include "testing/common/unique_name.h"

namespace brevant::einvoice {
namespace {

// Checks the compiled-in schema types from the outside. The first tests hold the catalogue against
// fixed totals, names and ids; the next build objects with xsdt::create and look at the trees,
// element names and list items they get. Two tests compare written XML with a literal text. The
// last one fills each type with Filler, writes it to a file, reads it into a new object and
// compares the two with expect_same.
const std::string k_cfe_ns = "http://cfe.dgi.gub.uy";

// The schema types proper (tests of other files add types of their own).
std::vector<const ClassDef*> schema_classes() {
  std::vector<const ClassDef*> out;
  for (const ClassDef* c : sdt_classes())
    if (c->name.rfind("tst_", 0) != 0 && c->name.rfind("cat_", 0) != 0) out.push_back(c);
  return out;
}

// The longer prefix is tested first, since a name starting with "dgi_" also starts with "dgi".
std::string family(const std::string& name) {
  if (name.rfind("dgi_", 0) == 0) return "dgi_";
  if (name.rfind("dgi", 0) == 0) return "dgi";
  return "";
}

// Counts the object itself and those reached through child(); items standing in lists are not
// counted.
int count_objects(const xsdt& o) {
  int n = 1;
  for (const auto& m : o.member_names())
    if (const xsdt* c = o.child(m)) n += count_objects(*c);
  return n;
}

TEST(SchemaTypes, DescriptionLoadsWithoutFaults) {
  // One failure for each fault, so a broken description shows them all in a single run.
  for (const auto& f : sdt_builtin_faults()) ADD_FAILURE() << f;
}

TEST(SchemaTypes, CountsByFamilyNamespaceAndId) {
  auto classes = schema_classes();
  EXPECT_EQ(classes.size(), 197u);
  std::map<std::string, int> families, spaces;
  std::set<std::string> ids;
  int guids = 0, list_ids = 0;
  const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  const std::regex list_id("I[0-9]+");
  for (const ClassDef* c : classes) {
    ++families[family(c->name)];
    ++spaces[c->xmlnspace];
    ids.insert(c->sdtid);
    if (std::regex_match(c->sdtid, guid)) ++guids;
    if (std::regex_match(c->sdtid, list_id)) ++list_ids;
  }
  EXPECT_EQ(families["dgi_"], 103);
  EXPECT_EQ(families["dgi"], 51);
  // 103, 51 and 43 add up to the 197 classes.
  EXPECT_EQ(families[""], 43);
  EXPECT_EQ(spaces[k_cfe_ns], 66);
  EXPECT_EQ(spaces["http://www.w3.org/2000/09/xmldsig#"], 42);
  EXPECT_EQ(spaces["http://www.w3.org/2001/04/xmlenc#"], 11);
  EXPECT_EQ(spaces["Quovane"], 1);
  EXPECT_EQ(spaces[""], 76);
  // The five namespaces above hold 196 classes, so the sixth holds the one that is left.
  EXPECT_EQ(spaces.size(), 6u);
  // As many different ids as classes, so no two share one.
  EXPECT_EQ(ids.size(), 197u);
  EXPECT_EQ(guids, 188);
  EXPECT_EQ(list_ids, 9);
  EXPECT_EQ(sdt_find_class("dgi_CFEDefType")->sdtid, "5cf62a17-178d-4e88-b2c0-9cf605d79da8");
  EXPECT_EQ(sdt_find_class("WS_eFacturaData")->sdtid, "0fc2cf0d-2af0-444a-b152-8857002a1e78");
  EXPECT_EQ(sdt_find_class("dgi_DscRcgGlobal")->sdtid, "I162");
}

TEST(SchemaTypes, ListTypesHoldOneListNamedAfterTheClass) {
  int n = 0;
  for (const ClassDef* c : schema_classes()) {
    if (c->sdtid[0] != 'I') continue;
    ++n;
    SCOPED_TRACE(c->name);
    ASSERT_EQ(c->members.size(), 1u);
    EXPECT_EQ(c->members[0].kind, MemberKind::list);
    // Member names are stored in lower case: dgi_DscRcgGlobal, with id I162, must hold
    // dgi_dscrcgglobal.
    EXPECT_EQ(c->members[0].name, sdt_lower(c->name));
  }
  EXPECT_EQ(n, 9);
}

TEST(SchemaTypes, EveryClassIsCreatedByNameInAnyCase) {
  for (const ClassDef* c : schema_classes()) {
    SCOPED_TRACE(c->name);
    for (const std::string& name : {c->name, sdt_lower(c->name)}) {
      auto o = xsdt::create(name);
      ASSERT_TRUE(o);
      // The declared spelling comes back, whichever case was asked for.
      EXPECT_EQ(o->class_name(), c->name);
      EXPECT_EQ(o->_xmlname, c->xmlname);
      EXPECT_EQ(o->_xmlnspace, c->xmlnspace);
      EXPECT_EQ(o->_sdtid, c->sdtid);
      EXPECT_TRUE(o->esNulo());
      EXPECT_LE(o->_xmlname.size(), 30u);
    }
  }
  EXPECT_EQ(xsdt::create("dgi_cfedeftypeetck")->class_name(), "dgi_CFEDefTypeeTck");
}

TEST(SchemaTypes, NewTreesAreComplete) {
  // The total covers the whole tree, so an object member lost or added at whatever depth changes
  // it. It also shows that create builds the children at once.
  EXPECT_EQ(count_objects(*xsdt::create("dgi_CFEDefType")), 95);
  EXPECT_EQ(count_objects(*xsdt::create("ReporteDefType")), 86);
}

// Follows a path of member names from a new object of a class.
struct NameCase {
  const char* cls;
  std::vector<const char*> path;
  const char* xmlname;
};

TEST(SchemaTypes, ElementNamesGivenByHolders) {
  // An empty path tests the name the class gives itself. With a path the holder decides:
  // dgi_IdDoc_Fact alone is IdDoc_Fact, while the iddoc under efact.encabezado is IdDoc.
  const NameCase cases[] = {
      {"dgi_CFEDefType", {}, "CFE"},
      {"dgi_CFEDefType", {"etck"}, "eTck"},
      {"dgi_CFEDefType", {"efact"}, "eFact"},
      {"dgi_CFEDefType", {"efact_exp"}, "eFact_Exp"},
      {"dgi_CFEDefType", {"erem"}, "eRem"},
      {"dgi_CFEDefType", {"erem_exp"}, "eRem_Exp"},
      {"dgi_CFEDefType", {"eresg"}, "eResg"},
      {"dgi_CFEDefType", {"eboleta"}, "eBoleta"},
      {"dgi_CFEDefType", {"eboleta", "encabezado"}, "Encabezado"},
      {"dgi_CFEDefType", {"erem", "detalle"}, "Detalle"},
      {"dgi_CFEDefType", {"efact", "encabezado", "iddoc"}, "IdDoc"},
      {"dgi_CFEDefType", {"erem", "encabezado", "totales"}, "Totales"},
      {"dgi_CFEDefType", {"etck", "compl_fiscal", "encrypteddata"}, "EncryptedData"},
      {"dgi_IdDoc_Fact", {}, "IdDoc_Fact"},
      {"dgi_ReferenceType1", {}, "ReferenceType"},
      {"EncabezadoTotales", {}, "Totales"},
      {"ReporteDefType", {}, "Reporte"},
      {"ReporteDefType", {"rt_a_c_ncredito"}, "Rsmn_Tck_CtaAj_Cont_Nota_Credi"},
      {"ReporteDefType", {"rf_a_c_ndebito"}, "Rsmn_Fac_CtaAj_Cont_Nota_Debit"},
      {"ReporteDefType", {"rf_e_c_ncredito"}, "Rsmn_Fac_Exp_Cont_Nota_Credito"},
      {"ReporteDefType", {"rsmn_bol", "rsmndata"}, "RsmnData"},
      {"dgiACKCFEdefType", {}, "ACKCFE"},
      {"dgiACKSobredefType", {"detalle", "paramconsulta"}, "ParamConsulta"},
      {"WS_eFacturaData", {}, "Data"},
      {"CFE_Empresas", {}, ""},
      {"CFE_Empresas", {"cfe"}, "CFE"},
      {"Messages", {}, ""},
      {"dgi_EnvioCFE", {"caratula"}, "Caratula"},
  };
  for (const auto& c : cases) {
    std::string where = c.cls;
    for (const char* p : c.path) where += std::string(".") + p;
    SCOPED_TRACE(where);
    // root owns the whole tree and must stay alive while o walks down it.
    auto root = xsdt::create(c.cls);
    ASSERT_TRUE(root);
    const xsdt* o = root.get();
    for (const char* p : c.path) {
      o = o->child(p);
      // Stops at a misspelt or missing member before the next step uses the pointer.
      ASSERT_NE(o, nullptr);
    }
    EXPECT_EQ(o->_xmlname, c.xmlname);
  }
  // Shows that the cut name in the table is exactly as long as the limit of 30 checked for the
  // classes' own names.
  EXPECT_EQ(std::string("Rsmn_Tck_CtaAj_Cont_Nota_Credi").size(), 30u);
}

TEST(SchemaTypes, ItemsStandUnderTheirListsName) {
  struct Case {
    const char* cls;
    const char* list;
    const char* item_class;
    const char* item_name;
  } cases[] = {
      {"dgi_ReferenceList", "datareferences", "dgi_ReferenceType1", "DataReference"},
      {"dgiSignatureType", "xobjects", "dgiObjectType", "xObject"},
      {"dgi_SignatureType", "objects", "dgi_ObjectType", "Object"},
      {"dgi_Item_Det_Fact", "coditems", "dgi_Item_Det_FactCodItem", "CodItem"},
      {"dgi_MediosPago", "dgi_mediospago", "dgi_MediosPagoMedioPago", "MedioPago"},
      {"CFE_Empresas", nullptr, nullptr, nullptr},
      {"EnvioCFE_entreEmpresas", "cfe_adendas", "CFE_Empresas", "CFE_Adenda"},
      {"dgi_EnvioCFE", "cfes", "dgi_CFEDefType", "CFE"},
  };
  for (const auto& c : cases) {
    // The CFE_Empresas row has no list and is passed over.
    if (!c.list) continue;
    SCOPED_TRACE(std::string(c.cls) + "." + c.list);
    auto holder = xsdt::create(c.cls);
    sdtCollection* l = holder->list(c.list);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count(), 0);
    EXPECT_EQ(l->_xmlname, c.item_name);
    l->add(xsdt::create(c.item_class));
    // add() renames the item: a dgi_ReferenceType1 calls itself ReferenceType but stands in this
    // list as DataReference.
    EXPECT_EQ(l->object(1)->_xmlname, c.item_name);
  }
}

TEST(SchemaTypes, MembersWhereTheyMatter) {
  auto cfe = xsdt::create("dgi_CFEDefType");
  auto names = cfe->member_names();
  // member_names() follows the declaration, so the first and last entries pin both ends of the
  // order.
  EXPECT_EQ(names.front(), "version");
  EXPECT_EQ(names.back(), "signature");
  // The report carries its version in caratula and not at the top.
  EXPECT_FALSE(xsdt::create("ReporteDefType")->has("version"));
  EXPECT_TRUE(xsdt::create("ReporteDefType")->child("caratula")->has("version"));
  auto totales = xsdt::create("EncabezadoTotales");
  EXPECT_EQ(totales->member_names(), std::vector<std::string>{"cantlindet"});
  EXPECT_EQ(totales->kind("cantlindet"), SdtKind::number);
  EXPECT_EQ(xsdt::create("dgi_AgreementMethodType")->kind("ka___nonce"), SdtKind::text);
  EXPECT_EQ(xsdt::create("CFE_Empresas")->_xmlnspace, "");
  EXPECT_EQ(xsdt::create("Messages")->_xmlnspace, "Quovane");
}

// The second family repeats 37 classes of the first, member for member, with
// two known differences; their children and items are of their own family.
TEST(SchemaTypes, SecondFamilyTwins) {
  int twins = 0;
  for (const ClassDef* c : schema_classes()) {
    if (family(c->name) != "dgi") continue;
    // The name after "dgi" is looked up with "dgi_" before it: dgiIdDoc_Boleta is held against
    // dgi_IdDoc_Boleta. Classes without such a counterpart are skipped, 14 of the 51.
    const ClassDef* first = sdt_find_class("dgi_" + c->name.substr(3));
    if (!first) continue;
    ++twins;
    SCOPED_TRACE(c->name);
    std::vector<std::string> mine, theirs;
    for (const auto& m : c->members) {
      mine.push_back(m.name);
      // A list of "text" names no class, so it has no family to check.
      if (m.kind == MemberKind::object || (m.kind == MemberKind::list && m.cls != "text")) {
        EXPECT_EQ(family(m.cls), "dgi") << m.name;
      }
    }
    for (const auto& m : first->members) theirs.push_back(m.name);
    if (c->name == "dgiIdDoc_Boleta") {
      // The first of the two known differences: three members that only the first family has. They
      // are taken out of the expected list and the others keep their order.
      std::erase_if(theirs, [](const std::string& n) {
        return n == "nrointerno" || n == "secprof" || n == "indcompramereventa";
      });
    }
    if (c->name == "dgiSignatureType") std::replace(theirs.begin(), theirs.end(), std::string("objects"), std::string("xobjects"));
    // Compares names and their order; the kinds of the members are not looked at.
    EXPECT_EQ(mine, theirs);
  }
  EXPECT_EQ(twins, 37);
}

TEST(SchemaTypes, OnlyTheFilledKindIsWritten) {
  auto cfe = xsdt::create("dgi_CFEDefType");
  cfe->set("version", "1.0");
  // These pointers go into the tree that cfe owns, so filling them fills cfe.
  xsdt* efact = cfe->child("efact");
  xsdt* iddoc = efact->child("encabezado")->child("iddoc");
  iddoc->set("tipocfe", 111);
  iddoc->set("serie", "A");
  iddoc->set("nro", 42);
  efact->child("encabezado")->child("emisor")->set("rucemisor", "210000000012");
  auto item = xsdt::create("dgi_Item_Det_Fact");
  auto cod = xsdt::create("dgi_Item_Det_FactCodItem");
  cod->set("cod", "P1");
  // The code has to go into the item first: the next statement moves the item into the list and
  // leaves this pointer null.
  item->list("coditems")->add(std::move(cod));
  efact->child("detalle")->list("items")->add(std::move(item));
  cfe->set("signature", "<Signature/>");

  // Of the document kinds only eFact appears, as the others are empty. The version is written as
  // an attribute, and the signature set above is not written.
  EXPECT_EQ(cfe->toXml(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<CFE version=\"1.0\" xmlns=\"http://cfe.dgi.gub.uy\"><eFact><Encabezado><IdDoc>"
            "<TipoCFE>111</TipoCFE><Serie>A</Serie><Nro>42</Nro></IdDoc>"
            "<Emisor><RUCEmisor>210000000012</RUCEmisor></Emisor></Encabezado>"
            "<Detalle><Item><CodItem><cod>P1</cod></CodItem></Item></Detalle></eFact></CFE>");
}

TEST(SchemaTypes, ReportSummariesWrapTheirRanges) {
  auto rep = xsdt::create("ReporteDefType");
  xsdt* data = rep->child("rsmn_fac")->child("rsmndata");
  auto rdu = xsdt::create("RDU_Item");
  rdu->set("serie", "A");
  rdu->set("nrodesde", 1);
  data->list("rngdocsutil")->add(std::move(rdu));
  // The item stands inside RngDocsUtil, the list's enclosing element. toString gives neither the
  // XML declaration nor the namespace that toXml writes.
  EXPECT_EQ(rep->toString(),
            "<Reporte><Rsmn_Fac><RsmnData><RngDocsUtil><RDU_Item><Serie>A</Serie><nrodesde>1</nrodesde>"
            "</RDU_Item></RngDocsUtil></RsmnData></Rsmn_Fac></Reporte>");
}

// ---- write and read back every type ----

struct Filler {
  // Runs on through the whole tree, so the values differ from member to member and a mix-up shows
  // in the comparison.
  int counter = 0;
  void fill(xsdt& o, int depth) {
    // Stops a class that contains itself from recurring without end. A failed ASSERT leaves only
    // this call, so the callers above go on.
    ASSERT_LT(depth, 20) << o.class_name();
    const ClassDef* def = sdt_find_class(o.class_name());
    for (const MemberDef& m : def->members) {
      if (m.name == "signature") continue;  // the signing step's, never written
      ++counter;
      switch (m.kind) {
        case MemberKind::text:
          // Two texts of every three carry markup characters, quotes and a letter outside ASCII;
          // 3, 6 and so on carry a line break, a tab and a blank at the end. Both kinds must
          // survive writing and reading.
          o.set(m.name, ("v" + std::to_string(counter) + (counter % 3 ? " <&> \"q\" ñ" : "\r\n\tend ")).c_str());
          break;
        case MemberKind::number:
          // Odd numbers get a fraction and even ones stay whole: 1 gives 1.25 and 2 gives 2.
          o.set(m.name, SdtValue(Decimal(counter) + Decimal::from_text(counter % 2 ? "0.25" : "0")));
          break;
        case MemberKind::object: fill(*o.child(m.name), depth + 1); break;
        case MemberKind::list:
          // Lists of plain values are written but never read back.
          if (m.cls == "text") break;
          // Two items, so that reading has to find a second one and keep the order.
          for (int i = 0; i < 2; ++i) {
            auto item = xsdt::create(m.cls);
            // Filled before it is added, since add takes the item over.
            fill(*item, depth + 1);
            o.list(m.name)->add(std::move(item));
          }
          break;
      }
    }
  }
};

// Walks both trees side by side; where grows into a path such as "dgi_EnvioCFE.cfes[2].version"
// that tells which member differs.
void expect_same(const xsdt& a, const xsdt& b, const std::string& where) {
  ASSERT_EQ(a.class_name(), b.class_name()) << where;
  for (const std::string& m : a.member_names()) {
    std::string at = where + "." + m;
    // Equal kinds are needed before the branches below, which use b's child or list without a
    // check of their own.
    ASSERT_EQ(a.kind(m), b.kind(m)) << at;
    if (const xsdt* c = a.child(m)) {
      expect_same(*c, *b.child(m), at);
    } else if (const sdtCollection* l = a.list(m)) {
      const sdtCollection* r = b.list(m);
      // Stops at different counts, so that the loop compares slots that both lists have.
      ASSERT_EQ(l->count(), r->count()) << at;
      for (long k = 1; k <= l->count(); ++k) {
        ASSERT_EQ(l->object(k) != nullptr, r->object(k) != nullptr) << at << "[" << k << "]";
        if (l->object(k)) expect_same(*l->object(k), *r->object(k), at + "[" + std::to_string(k) + "]");
      }
    } else {
      EXPECT_EQ(a.value(m), b.value(m)) << at;
    }
  }
}

TEST(SchemaTypes, EveryTypeWritesAndReadsBackEqual) {
  // The suffix keeps runs at the same time from writing to the same file.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("einvoice_rt_all_" + brevant::testing::unique_suffix() + ".xml"))
                         .string();
  for (const ClassDef* c : schema_classes()) {
    SCOPED_TRACE(c->name);
    auto original = xsdt::create(c->name);
    // A new Filler for each type, so the values start at 1 again and do not depend on the types
    // before it.
    Filler f;
    f.fill(*original, 0);
    // Some classes, such as CFE_Empresas, have no name of their own, and the outermost element
    // needs one.
    if (original->_xmlname.empty()) original->_xmlname = "Root";  // a holder would name it
    std::string xml = original->toXml();
    {
      // The stream is a temporary that closes at the end of the statement, so the file is complete
      // before FromXml opens it. Binary mode keeps the line breaks as toXml wrote them.
      std::ofstream(path, std::ios::binary) << xml;
    }
    auto back = xsdt::create(c->name);
    ASSERT_TRUE(back->FromXml(path));
    expect_same(*original, *back, c->name);
    // Written again, the copy gives the same text.
    back->_xmlname = original->_xmlname;
    // Comparing the texts also covers what expect_same does not look at, such as element names.
    EXPECT_EQ(back->toXml(), xml);
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace brevant::einvoice
