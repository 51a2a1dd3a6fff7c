-- Receivables: instalments, payment profiles, customer accounts and their
-- notes and memos, card calendars, coupons, and the accounts of financial
-- instruments.

-- Every document's instalments and every payment applied to them. A row is
-- owed by DocuTip/DocuNro and was created by DocuAsoTip/DocuAsoNro.
CREATE TABLE VENCIM (
  DocuTip CHAR(7) NOT NULL,
  DocuNro INTEGER NOT NULL,
  DocuFchVto DATE NOT NULL,
  DocuAsoTip CHAR(7) NOT NULL,
  DocuAsoNro INTEGER NOT NULL,
  VencTipo CHAR(3) NOT NULL,
  DocuMonto DECIMAL(12,2),
  DocuPagado DECIMAL(12,2),
  VencPlazCo SMALLINT,
  VencOrden DECIMAL(12,2),
  VencDocum DECIMAL(12,2),
  VencEfect DECIMAL(12,2),
  PRIMARY KEY (DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo)
);
CREATE INDEX VENCIM_ASO ON VENCIM (DocuAsoTip, DocuAsoNro, DocuFchVto);
CREATE INDEX VENCIM_PLAZ ON VENCIM (VencPlazCo);

-- Payment profiles and their lines (days of term and percentage).
CREATE TABLE PERFIL (
  PlazCod SMALLINT NOT NULL,
  PlazTip CHAR(1),
  MPagCod SMALLINT,
  PlazDesc CHAR(30),
  MPagCuot SMALLINT,
  PlazDesFvs CHAR(1),
  PlazObs CHAR(60),
  PlazBoniPc DECIMAL(6,2),
  PlazMoraPc DECIMAL(6,2),
  PlazMoraDo DECIMAL(6,2),
  PlazGracia SMALLINT,
  PlazLunes CHAR(1),
  PlazMartes CHAR(1),
  PlazMierco CHAR(1),
  PlazJJueve CHAR(1),
  PlazVierne CHAR(1),
  PlazSabado CHAR(1),
  PlazDoming CHAR(1),
  PRIMARY KEY (PlazCod)
);

CREATE TABLE PLAZOS (
  PlazCod SMALLINT NOT NULL,
  PlazDias SMALLINT NOT NULL,
  PlazPorcen DECIMAL(8,4),
  PRIMARY KEY (PlazCod, PlazDias)
);

-- Payment modes; filled by the suite's other programs.
CREATE TABLE KMPAG (
  MPagCod SMALLINT NOT NULL,
  MPagDesc CHAR(30),
  MPagTipo CHAR(1),
  MPagClase CHAR(1),
  MPagAbre CHAR(1),
  MPagVenc CHAR(1),
  PRIMARY KEY (MPagCod)
);

-- One account per customer: balance, credit window and its ceiling, note
-- counter and the codes that lead to its card calendar, lists and terms.
CREATE TABLE DEUDOR (
  Nro_deudor INTEGER NOT NULL,
  Nom_deudor CHAR(30),
  DeudAdeuda DECIMAL(12,2),
  DeudWindow DECIMAL(12,2),
  DeudWindMN DECIMAL(12,2),
  DeudTimeSt TIMESTAMP,
  Deu_ult_li INTEGER,
  DeudCapInt DECIMAL(12,2),
  Cod_imputa DECIMAL(8,3),
  Cod_lista INTEGER,
  HabiCod INTEGER,
  CodCobrad SMALLINT,
  PoliCod SMALLINT,
  PlazCod SMALLINT,
  Cod_ramo SMALLINT,
  PRIMARY KEY (Nro_deudor)
);

-- Card enablement, closing codes and the closing day of each month.
CREATE TABLE HABILI (
  HabiCod INTEGER NOT NULL,
  CierCod SMALLINT,
  PRIMARY KEY (HabiCod)
);

CREATE TABLE CIERRES (
  CierCod SMALLINT NOT NULL,
  CierDay SMALLINT,
  CierMVen SMALLINT,
  PRIMARY KEY (CierCod)
);

CREATE TABLE CIEFCH (
  CierCod SMALLINT NOT NULL,
  CierFch DATE NOT NULL,
  CierFDay SMALLINT,
  PRIMARY KEY (CierCod, CierFch)
);

-- One memo per balance update of a customer. No key: two updates of one
-- document within the same second both keep their memo.
CREATE TABLE VMEMO (
  DocuTip CHAR(7) NOT NULL,
  DocuNro INTEGER NOT NULL,
  vMemoTS TIMESTAMP NOT NULL,
  vMemoTexto VARCHAR(256),
  vMemoUsua SMALLINT,
  vMemoStat SMALLINT
);
CREATE INDEX VMEMO_DOC ON VMEMO (DocuTip, DocuNro, vMemoTS);

-- The systems in use; (0, 'POS') switches on the customer's window notes.
CREATE TABLE SISIMP (
  Global SMALLINT NOT NULL,
  SisCod CHAR(3) NOT NULL,
  PRIMARY KEY (Global, SisCod)
);

-- The customer's numbered note lines.
CREATE TABLE DEULIN (
  Nro_deudor INTEGER NOT NULL,
  Deu_linea INTEGER NOT NULL,
  Deu_texto CHAR(70),
  DeudFecMov DATE,
  DeudFunc CHAR(10),
  DeudStat SMALLINT,
  PRIMARY KEY (Nro_deudor, Deu_linea)
);

-- Coupons; created elsewhere, redeemed here.
CREATE TABLE CUPONES (
  FichaCod CHAR(14) NOT NULL,
  CupNro CHAR(14) NOT NULL,
  CupStat SMALLINT,
  CupkImp DECIMAL(12,2),
  CupkMon SMALLINT,
  CupCajero SMALLINT,
  CupStamp2 TIMESTAMP,
  CupkFch2 DATE,
  CupkTip2 CHAR(7),
  CupkNro2 INTEGER,
  PRIMARY KEY (FichaCod, CupNro)
);

-- The account of an instrument type in a state and currency, of a bank
-- account for an instrument type in a state, and the banks.
CREATE TABLE OFSTIM (
  OpFiStatus SMALLINT NOT NULL,
  OpFiTipo CHAR(7) NOT NULL,
  Cod_moneda SMALLINT NOT NULL,
  OFSt_imput DECIMAL(8,3),
  PRIMARY KEY (OpFiStatus, OpFiTipo, Cod_moneda)
);

CREATE TABLE BANTSI (
  Bco_cod SMALLINT NOT NULL,
  BCtaNro CHAR(12) NOT NULL,
  OfBcTipo CHAR(4) NOT NULL,
  OfBcStat SMALLINT NOT NULL,
  ImpuCHEQ DECIMAL(8,3),
  PRIMARY KEY (Bco_cod, BCtaNro, OfBcTipo, OfBcStat)
);

CREATE TABLE DBBANC (
  Bco_cod SMALLINT NOT NULL,
  Bco_des CHAR(25),
  PRIMARY KEY (Bco_cod)
);

-- Closing rules of a closing code: rules 1 to 100 are the general set, 101
-- to 200 the alternative one.
CREATE TABLE CIEPAU (
  CierCod SMALLINT NOT NULL,
  CiePCod SMALLINT NOT NULL,
  CiePMone SMALLINT,
  CiePTipo CHAR(1),
  CiePVTip CHAR(3),
  CiePDMod CHAR(1),
  CiePDNro SMALLINT,
  CiePHMod CHAR(1),
  CiePHNro SMALLINT,
  PRIMARY KEY (CierCod, CiePCod)
);

-- Withholdings: the header, the documents they cover (with the running total
-- of the payments credited) and the instalments of those documents.
CREATE TABLE RETENC (
  ReteFEmi DATE NOT NULL,
  HabiCod INTEGER NOT NULL,
  ReteCoti DECIMAL(12,4),
  PRIMARY KEY (ReteFEmi, HabiCod)
);

CREATE TABLE RETDOC (
  ReteFEmi DATE NOT NULL,
  HabiCod INTEGER NOT NULL,
  CliNro INTEGER NOT NULL,
  VDocTip CHAR(7) NOT NULL,
  VDocNro INTEGER NOT NULL,
  RetDMonto DECIMAL(12,2),
  RetDOrig DECIMAL(12,2),
  RetDPrior CHAR(3),
  PRIMARY KEY (ReteFEmi, HabiCod, CliNro, VDocTip, VDocNro)
);

CREATE TABLE RETVEN (
  ReteFEmi DATE NOT NULL,
  HabiCod INTEGER NOT NULL,
  CliNro INTEGER NOT NULL,
  VDocTip CHAR(7) NOT NULL,
  VDocNro INTEGER NOT NULL,
  VenRFVto DATE NOT NULL,
  VenrATip CHAR(7) NOT NULL,
  VenrANro INTEGER NOT NULL,
  VenRVTip CHAR(3) NOT NULL,
  VenRMone SMALLINT,
  PRIMARY KEY (ReteFEmi, HabiCod, CliNro, VDocTip, VDocNro, VenRFVto, VenrATip, VenrANro, VenRVTip)
);
CREATE INDEX RETVEN_DOC ON RETVEN (VDocTip, VDocNro, VenRFVto, VenrATip, VenrANro);
