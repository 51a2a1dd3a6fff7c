-- The back-office documents and their lines, and the systems of each branch
-- (which give a branch its sales depot).

-- One row per confirmed document, keyed by type and number. DocuPend and
-- DocuStatus (0 open, 2 settled) follow the document's instalments;
-- DocuNAsie holds the number of its accounting entry once posted.
CREATE TABLE DOCUME (
  DocuTip CHAR(7) NOT NULL,
  DocuNro INTEGER NOT NULL,
  DocuFchEmi DATE,
  DocuAfcTip CHAR(7),
  DocuAfcNro INTEGER,
  DocuAfcFch DATE,
  DocuMoneda SMALLINT,
  Nro_deudor INTEGER,
  DocuStatus SMALLINT,
  DocuPend DECIMAL(12,2),
  DocuTotal DECIMAL(12,2),
  DocuComent CHAR(60),
  DocuEntrDi CHAR(80),
  DocuCotiza DECIMAL(12,4),
  SucuCod SMALLINT,
  DocuDeposi SMALLINT,
  DocuUltLin SMALLINT,
  DocuDto1 DECIMAL(5,2),
  DocuDto2 DECIMAL(5,2),
  DocuNeto DECIMAL(12,2),
  DocuIva DECIMAL(12,2),
  DocuMerca DECIMAL(12,2),
  LinTUltNro SMALLINT,
  DocuCorr SMALLINT,
  DocuSCli SMALLINT,
  Cod_sector SMALLINT,
  Cod_seccio SMALLINT,
  DocuCedula CHAR(14),
  DocuStatDG SMALLINT,
  DocuFirmaT CHAR(25),
  DocuFirmaF DATE,
  DocuIdResp DECIMAL(10,0),
  DocuSobre CHAR(40),
  DocuProvee INTEGER,
  DocuDigest CHAR(30),
  DocuAdenda VARCHAR(2500),
  DocuXML VARCHAR(120832),
  DocuAtados SMALLINT,
  DocuPaquet SMALLINT,
  DocuCajas SMALLINT,
  PediFch DATE,
  PediNro INTEGER,
  DocuForm INTEGER,
  DocuRecarg DECIMAL(6,2),
  CarpTipo CHAR(4),
  CarpNro INTEGER,
  DocuRango CHAR(6),
  DocuDUA CHAR(10),
  DocuBROU CHAR(10),
  DocuNAsie INTEGER,
  DocuTipoRe SMALLINT,
  DocuFmaPag INTEGER,
  DocuViaTra SMALLINT,
  DocuModVen SMALLINT,
  DocuDepoDe SMALLINT,
  DocuSector SMALLINT,
  DocuSeccD SMALLINT,
  DocuCodIva SMALLINT,
  DocuPorIva DECIMAL(5,2),
  PRIMARY KEY (DocuTip, DocuNro)
);
-- The credit notes of an invoice, which the confirmation of the next one
-- counts.
CREATE INDEX DOCUME_AFC ON DOCUME (DocuAfcTip, DocuAfcNro);

-- The lines of a document. Precio2 is set by the accounting entry; the
-- LogCos columns hold the line's unit cost in national currency, the
-- product's own currency and dollars.
CREATE TABLE DOCULI (
  DocuTip CHAR(7) NOT NULL,
  DocuNro INTEGER NOT NULL,
  DocuNroLin SMALLINT NOT NULL,
  Cod_prod DECIMAL(15,0),
  DocuORDEN INTEGER,
  Cod_deposi SMALLINT,
  DocuCantid DECIMAL(12,4),
  DocuNetoLi DECIMAL(10,2),
  Por_iva DECIMAL(5,2),
  Precio DECIMAL(14,5),
  MediCod INTEGER,
  MozoCod INTEGER,
  MesaCod INTEGER,
  LogFecha DATE,
  DLinVend SMALLINT,
  DLinList INTEGER,
  DLinIndFac SMALLINT,
  LogCantida DECIMAL(11,3),
  LogCriteri CHAR(4),
  DocuCantBl DECIMAL(12,4),
  DocuBoniLi DECIMAL(6,2),
  DocuDescLi DECIMAL(6,2),
  DocuBrutoL DECIMAL(12,2),
  PrPrFlag CHAR(1),
  DLinPlazo SMALLINT,
  DLinCapita DECIMAL(12,2),
  DLinRecarg DECIMAL(7,3),
  DLinFami INTEGER,
  DLinPacien DECIMAL(12,0),
  DLinMinuta INTEGER,
  DocuCantFa DECIMAL(12,4),
  Precio2 DECIMAL(14,5),
  LogCosMN DECIMAL(13,4),
  LogCosMO DECIMAL(13,4),
  LogCosUS DECIMAL(13,4),
  DLinDevoPr DECIMAL(12,4),
  DLinDevoRe DECIMAL(12,4),
  DLinPagoHo DECIMAL(12,2),
  PRIMARY KEY (DocuTip, DocuNro, DocuNroLin)
);

-- The systems of a branch, filled by the suite's other programs: the row of
-- system "VEN" with Global 0 names the branch's sales depot.
CREATE TABLE SISUC (
  SucuCod SMALLINT NOT NULL,
  SisCod CHAR(3) NOT NULL,
  Global SMALLINT NOT NULL,
  Cod_deposi SMALLINT,
  PRIMARY KEY (Global, SisCod, SucuCod)
);
