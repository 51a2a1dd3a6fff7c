-- Tables of the suite's other programs that refer to a currency. The
-- currency screen only looks whether a row names the currency it is about
-- to delete; their other columns are the ones it reads to fetch a row.

CREATE TABLE KPRX (
  kPrxProd DECIMAL(15,0) NOT NULL,
  kPrxTipo CHAR(4) NOT NULL,
  kPrxInicio DATE NOT NULL,
  kPrxMoneda SMALLINT,
  PRIMARY KEY (kPrxProd, kPrxTipo, kPrxInicio)
);

CREATE TABLE PAGOS (
  PagoTip CHAR(4) NOT NULL,
  PagoNro INTEGER NOT NULL,
  PagoMoneda SMALLINT,
  PRIMARY KEY (PagoTip, PagoNro)
);

CREATE TABLE DOBANC (
  DoBaTip CHAR(4) NOT NULL,
  DoBaNro CHAR(12) NOT NULL,
  Bco_cod SMALLINT NOT NULL,
  DoBaMoneda SMALLINT,
  PRIMARY KEY (DoBaTip, DoBaNro, Bco_cod)
);

CREATE TABLE POLMSF (
  PoliCod SMALLINT NOT NULL,
  PoliMoneda SMALLINT NOT NULL,
  Cod_famili SMALLINT NOT NULL,
  SFamCod INTEGER NOT NULL,
  PRIMARY KEY (PoliCod, PoliMoneda, Cod_famili, SFamCod)
);

CREATE TABLE CDOCUM (
  CDocuTip CHAR(7) NOT NULL,
  CDocuNro INTEGER NOT NULL,
  Nro_acreed INTEGER NOT NULL,
  CDocuMoned SMALLINT,
  cOrdPerfil SMALLINT,
  CDocuCodIv SMALLINT,
  PRIMARY KEY (CDocuTip, CDocuNro, Nro_acreed)
);

CREATE TABLE CARGOS (
  Cod_cargo INTEGER NOT NULL,
  CCMoneda SMALLINT,
  PRIMARY KEY (Cod_cargo)
);

CREATE TABLE CAJA (
  Nro_asient INTEGER NOT NULL,
  CajaNro INTEGER NOT NULL,
  CajaMone SMALLINT,
  PRIMARY KEY (Nro_asient, CajaNro)
);

CREATE TABLE REVAPE (
  VPFecha DATE NOT NULL,
  VPNro INTEGER NOT NULL,
  Cod_moneda SMALLINT,
  PRIMARY KEY (VPFecha, VPNro)
);

CREATE TABLE VARE (
  ArtiCod CHAR(15) NOT NULL,
  VaReFe DATE NOT NULL,
  Cod_moneda SMALLINT,
  PRIMARY KEY (ArtiCod, VaReFe)
);

CREATE TABLE CAMMON (
  Cod_moneda SMALLINT NOT NULL,
  CamValor DECIMAL(15,5) NOT NULL,
  PRIMARY KEY (Cod_moneda, CamValor)
);

-- Rows of the suite's other programs that refer to a family or a
-- subfamily: general promotions, purchase budgets by month, imputations per
-- sector and creditors' segments. Only read, to name a promotion and to
-- refuse deleting what they still use.
CREATE TABLE KPROMO (
  kPrmCod SMALLINT NOT NULL,
  PRIMARY KEY (kPrmCod)
);

CREATE TABLE BRLP (
  Cod_famili SMALLINT NOT NULL,
  BRLPYear SMALLINT NOT NULL,
  BRLPMes SMALLINT NOT NULL,
  PRIMARY KEY (Cod_famili, BRLPYear, BRLPMes)
);

CREATE TABLE SECIMP (
  Cod_sector SMALLINT NOT NULL,
  Cod_famili SMALLINT NOT NULL,
  SFamCod INTEGER NOT NULL,
  PRIMARY KEY (Cod_sector, Cod_famili, SFamCod)
);

CREATE TABLE SEGMENTO (
  SegmId SMALLINT NOT NULL,
  Nro_acreed INTEGER NOT NULL,
  Cod_famili SMALLINT NOT NULL,
  SFamCod INTEGER NOT NULL,
  PRIMARY KEY (SegmId, Nro_acreed, Cod_famili, SFamCod)
);
