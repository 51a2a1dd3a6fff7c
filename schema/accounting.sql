-- The journal: entry headers, lines and footers, the entry-number counter and
-- the monthly balances of the accounts; the accounting parameters, automatic
-- entry accounts, sales and purchase preferences and auxiliary accounts the
-- postings read; folders and folder types; the financial instruments and
-- movements that settle documents.

-- Journal entry headers. A day's entry is shared by every posting of one
-- journal type, date, branch, user and kind while Cult_numer stays at most
-- 99800 and NroAsAn at most 0.
CREATE TABLE CABAST (
  Nro_asient INTEGER NOT NULL,
  Fecha_asie DATE,
  Tipo_diari SMALLINT,
  UltPie SMALLINT,
  UsuaCod SMALLINT,
  CSucuCod SMALLINT,
  Asto_actua CHAR(1),
  NroAsAn INTEGER,
  AnNroAs INTEGER,
  CajaUlti INTEGER,
  Tmn_debe DECIMAL(14,2),
  Tmn_haber DECIMAL(14,2),
  Tda_debe DECIMAL(14,2),
  Tda_haber DECIMAL(14,2),
  Cult_numer INTEGER,
  PRIMARY KEY (Nro_asient)
);

-- The day's entry is looked up by journal type and date.
CREATE INDEX CABAST_DAY ON CABAST (Tipo_diari, Fecha_asie, Nro_asient);

-- Journal lines: three non-negative amounts (national, the account's own
-- currency, dollars) on side "D" or "H".
CREATE TABLE LINAST (
  Nro_asient INTEGER NOT NULL,
  Nro_renglo INTEGER NOT NULL,
  Cod_imputa DECIMAL(8,3),
  Imp_mn DECIMAL(14,2),
  Imp_me DECIMAL(12,2),
  Debe_haber CHAR(1),
  Fec_cotiza DATE,
  Dol_ajusta DECIMAL(12,2),
  Asto_compr CHAR(22),
  Line_conce CHAR(30),
  RengSucu SMALLINT,
  FechaAsien DATE,
  CarpTipo CHAR(4),
  CarpNro INTEGER,
  SinCotAuto SMALLINT,
  Cod_sector SMALLINT,
  Cod_seccio SMALLINT,
  AstoDeveng CHAR(1),
  Imp_mh DECIMAL(14,2),
  LNroAsAn INTEGER,
  PRIMARY KEY (Nro_asient, Nro_renglo)
);

-- The line posting looks for an equal line of the entry by side and account.
CREATE INDEX LINAST_MERGE ON LINAST (Nro_asient, Debe_haber, Cod_imputa, Nro_renglo);

-- Footer lines of an entry.
CREATE TABLE PIEAST (
  Nro_asient INTEGER NOT NULL,
  Pie_asient SMALLINT NOT NULL,
  Pie_concep CHAR(50),
  PNroAsAn INTEGER,
  PRIMARY KEY (Nro_asient, Pie_asient)
);

-- The entry-number counter; only row 0 is used.
CREATE TABLE NUMAST (
  Num_asto INTEGER NOT NULL,
  Ult_asto INTEGER,
  PRIMARY KEY (Num_asto)
);

-- Monthly balance of an account in a branch (RubFecha the month's last day).
CREATE TABLE COSAME (
  Cod_imputa DECIMAL(8,3) NOT NULL,
  RubFecha DATE NOT NULL,
  SucuCod SMALLINT NOT NULL,
  RubMnD DECIMAL(14,2),
  RubMnC DECIMAL(14,2),
  RubMeD DECIMAL(14,2),
  RubMeC DECIMAL(14,2),
  RubDaD DECIMAL(14,2),
  RubDaC DECIMAL(14,2),
  RubIPMD DECIMAL(14,2),
  RubIPMC DECIMAL(14,2),
  RubMhD DECIMAL(14,2),
  RubMhC DECIMAL(14,2),
  RubIPMH DECIMAL(14,2),
  PRIMARY KEY (Cod_imputa, RubFecha, SucuCod)
);

-- Accounting parameters, row 0: entries dated before DeFecAS lie in the
-- blocked period.
CREATE TABLE CONPRE (
  Con_pre SMALLINT NOT NULL,
  DeFecAS DATE,
  Cod_moneda SMALLINT,
  AuxZRN CHAR(1),
  PRIMARY KEY (Con_pre)
);

-- Automatic-entry accounts, numbered items of parameter row 0.
CREATE TABLE CONAUT (
  Con_pre SMALLINT NOT NULL,
  ConNroPant SMALLINT NOT NULL,
  Cod_imputa DECIMAL(8,3),
  Cod_sector SMALLINT,
  Cod_seccio SMALLINT,
  PRIMARY KEY (Con_pre, ConNroPant)
);

-- Sales preferences, row 0: entry form, separate discounts, cost of sales,
-- the price list a new product is not put into.
CREATE TABLE PREFVE (
  PrefCod SMALLINT NOT NULL,
  PrefAsient CHAR(1),
  PrefSepDes CHAR(1),
  PrefCstVta CHAR(1),
  PrefBeHave CHAR(1),
  PrefLiPrID INTEGER,
  PRIMARY KEY (PrefCod)
);

-- Purchase preferences, row 0: entry form of purchase entries.
CREATE TABLE PREFCO (
  CPrefCod SMALLINT NOT NULL,
  CPrefAsien CHAR(1),
  PRIMARY KEY (CPrefCod)
);

-- Auxiliary accounts of a party ("DXV" customers) in a currency.
CREATE TABLE AUXRUB (
  AuxRTipo CHAR(3) NOT NULL,
  AuxRNro INTEGER NOT NULL,
  Cod_moneda SMALLINT NOT NULL,
  AuxRImputa DECIMAL(8,3),
  PRIMARY KEY (AuxRTipo, AuxRNro, Cod_moneda)
);

-- Folders, as far as the postings read them: depot, associated folder,
-- customer and the folder's own account (0 none).
CREATE TABLE FOLDER (
  CarpTipo CHAR(4) NOT NULL,
  CarpNro INTEGER NOT NULL,
  CarpDes1 CHAR(30),
  CarpCli INTEGER,
  CarpDepo SMALLINT,
  AsoCarpNro INTEGER,
  AsoCarpTip CHAR(4),
  Carpimputa DECIMAL(8,3),
  CarpCreaUs SMALLINT,
  CarpCreaTS TIMESTAMP,
  CarpObs VARCHAR(2500),
  CarpFch1 DATE,
  CarpFch2 DATE,
  CarpFch3 DATE,
  CarpFch4 DATE,
  CarpStat INTEGER,
  CarpReCi INTEGER,
  CarpNro1 CHAR(15),
  CarpBon3 DECIMAL(12,2),
  CarpBon2 DECIMAL(12,2),
  CarpImpCum DECIMAL(12,2),
  CarpImp1 DECIMAL(12,2),
  CarpImp2 DECIMAL(12,2),
  CarpDTipo CHAR(7),
  CarpDNro INTEGER,
  CarpFchIni DATE,
  CarpFch5 DATE,
  CarpCodLis INTEGER,
  CarpDes2 CHAR(60),
  CarpMone INTEGER,
  CarpSiPa CHAR(1),
  CarpPlaCAc SMALLINT,
  CarpImp3 DECIMAL(12,2),
  CarpAcr INTEGER,
  Carpct2 DECIMAL(12,2),
  Carpct3 DECIMAL(12,2),
  CarpPlaCPr SMALLINT,
  Carpct1 DECIMAL(12,2),
  Carpubi VARCHAR(255),
  CarpNro2 CHAR(10),
  CarpNro3 CHAR(10),
  CarpNro4 CHAR(10),
  CarpDCuent INTEGER,
  CarpFmt CHAR(8),
  Cod_modelo CHAR(15),
  ModeAnio SMALLINT,
  CarpCor INTEGER,
  TariCod INTEGER,
  CarpBon1 DECIMAL(12,2),
  CarpTarjet CHAR(20),
  CarpClase INTEGER,
  CarpModiUs INTEGER,
  CarpModiTS TIMESTAMP,
  CarpDes3 CHAR(60),
  CarpMonCum INTEGER,
  CarpCotRei DECIMAL(12,5),
  CarpViaTra INTEGER,
  CarpUltLin INTEGER,
  CarpSCli INTEGER,
  CarpSolici CHAR(30),
  CarpSTel CHAR(20),
  CarpTStamp TIMESTAMP,
  CarpLugar CHAR(30),
  PRIMARY KEY (CarpTipo, CarpNro)
);

-- Folder types; CTiPrC1 is the product whose subfamily's sales account a
-- capital instalment debits.
CREATE TABLE CARPTI (
  CarpTipo CHAR(4) NOT NULL,
  CarpTipoDe CHAR(30),
  CTipImputa DECIMAL(8,3),
  CTiPrC1 DECIMAL(15,0),
  CTiPrC3 DECIMAL(15,0),
  CTiPrC2 DECIMAL(15,0),
  CTiPct2 DECIMAL(12,2),
  CTiPct3 DECIMAL(12,2),
  CTiDef3 CHAR(1),
  CTiCodIVA INTEGER,
  CTiPlazCod INTEGER,
  CTiTolImp DECIMAL(12,2),
  CTiPriorid CHAR(1),
  CTiNCred CHAR(1),
  CTiAjusPre CHAR(1),
  CTiPagParP CHAR(1),
  CTimnPago DECIMAL(12,2),
  CTidoPago DECIMAL(12,2),
  CTiMaestro CHAR(4),
  PRIMARY KEY (CarpTipo)
);

-- Financial instruments (cheques, cards, cash) and their movements; a
-- movement of system "VEN" names the document it settles.
CREATE TABLE OPFI (
  OpFiTipo CHAR(7) NOT NULL,
  OpFiNro CHAR(14) NOT NULL,
  OpFiEmitNr INTEGER NOT NULL,
  OpFiImport DECIMAL(12,2),
  Cod_moneda SMALLINT,
  OpFiLibrad CHAR(30),
  OpFiLibrFe DATE,
  OpFiVencFe DATE,
  OpfiUltMov SMALLINT,
  OpFiEmitNo CHAR(30),
  OpFiEfectF DATE,
  OpFiBCta CHAR(12),
  OpfiUltSta INTEGER,
  OpFiAcr INTEGER,
  OpFiAcrNom CHAR(30),
  OpFiOPAG INTEGER,
  PRIMARY KEY (OpFiTipo, OpFiNro, OpFiEmitNr)
);

CREATE TABLE OFMOV (
  OpFiTipo CHAR(7) NOT NULL,
  OpFiNro CHAR(14) NOT NULL,
  OpFiEmitNr INTEGER NOT NULL,
  OpFiMovimi SMALLINT NOT NULL,
  SisCod CHAR(3),
  OpFiAsocTi CHAR(7),
  OpFiAsocNr CHAR(14),
  Cod_imputa DECIMAL(8,3),
  OFMvImport DECIMAL(12,2),
  OpFiMoviFe DATE,
  OpFiStatus SMALLINT,
  OpFiAsocEm INTEGER,
  PRIMARY KEY (OpFiTipo, OpFiNro, OpFiEmitNr, OpFiMovimi)
);
