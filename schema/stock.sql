-- Stock: movements and stock per depot, lots and pallets, depots, the stock
-- preferences and the transfer headers.

-- One row per movement of a stocked product in a depot, never updated.
-- StkMOriCan and StkmOrden order the movements of one date (priority,
-- document, line); the costing reads a product's movements newest first.
CREATE TABLE STKMOV (
  SisCod CHAR(3) NOT NULL,
  StkMTipo CHAR(7) NOT NULL,
  StkMNro INTEGER NOT NULL,
  StkMCuen INTEGER NOT NULL,
  StkMLin SMALLINT NOT NULL,
  Cod_deposi SMALLINT NOT NULL,
  StkMFech DATE,
  StkMCMNPon DECIMAL(13,4),
  StkMCMOPon DECIMAL(13,4),
  StkMCUSPon DECIMAL(13,4),
  StkMCMNUCo DECIMAL(13,4),
  StkMCMOUCo DECIMAL(13,4),
  StkMCUSUCo DECIMAL(13,4),
  StkMMon SMALLINT,
  StkMOriCan DECIMAL(11,3),
  StkMLogCan DECIMAL(11,3),
  StkMBltCan INTEGER,
  StkMPrec DECIMAL(13,4),
  Cod_prod DECIMAL(15,0),
  StkMCDif CHAR(1),
  StkmOrden CHAR(20),
  StkMDto DECIMAL(7,2),
  DCMV_COD_M INTEGER,
  StkMTipoOr CHAR(7),
  DMSK_ORDEN INTEGER,
  DMSK_FEC_P DATE,
  PRIMARY KEY (SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi)
);
CREATE INDEX STKMOV_PROD_FECH ON STKMOV (Cod_prod, StkMFech DESC, StkMOriCan);
-- The newest incoming movement of a product without passing its sales.
CREATE INDEX STKMOV_PROD_IN ON STKMOV (Cod_prod, StkMFech DESC, StkMOriCan) WHERE StkMLogCan > 0;
-- The newest movement of a product that carries an average cost.
CREATE INDEX STKMOV_PROD_COST ON STKMOV (Cod_prod, StkMFech DESC, StkMOriCan) WHERE StkMCMNPon > 0;
CREATE INDEX STKMOV_PROD_ORDEN ON STKMOV (Cod_prod, StkmOrden);
CREATE INDEX STKMOV_PROD_DEPO ON STKMOV (Cod_prod, Cod_deposi, StkMFech);

-- The stock of a product in a depot.
CREATE TABLE STKDEP (
  Cod_prod DECIMAL(15,0) NOT NULL,
  Cod_deposi SMALLINT NOT NULL,
  StkDMinimo DECIMAL(11,3),
  Stk_deposi DECIMAL(11,3),
  StkDUComFe DATE,
  StkDCMNPon DECIMAL(13,4),
  StkDCMOPon DECIMAL(13,4),
  StkDCUSPon DECIMAL(13,4),
  StkDCMNUCo DECIMAL(13,4),
  StkDCMOUCo DECIMAL(13,4),
  StkDCUSUCo DECIMAL(13,4),
  PRIMARY KEY (Cod_prod, Cod_deposi)
);

-- The lot rows of a movement line: written pending (StkLStat below 0) by the
-- programs that assign lots, applied (0) by the lot stock update.
CREATE TABLE STKLOT (
  SisCod CHAR(3) NOT NULL,
  StkMTipo CHAR(7) NOT NULL,
  StkMNro INTEGER NOT NULL,
  StkMCuen INTEGER NOT NULL,
  StkMLin SMALLINT NOT NULL,
  Cod_deposi SMALLINT NOT NULL,
  LoteCod CHAR(15) NOT NULL,
  PallNro INTEGER NOT NULL,
  LoteProd DECIMAL(15,0),
  LoteMovFec DATE,
  StkLCant DECIMAL(11,3),
  StkLStat SMALLINT,
  StkLBlts INTEGER,
  PRIMARY KEY (SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, LoteCod, PallNro)
);

CREATE TABLE LOTES (
  LoteCod CHAR(15) NOT NULL,
  Cod_prod DECIMAL(15,0) NOT NULL,
  LoteCant DECIMAL(11,3),
  LoteBlts INTEGER,
  LoteStkP DECIMAL(11,3),
  LoteStkB INTEGER,
  PRIMARY KEY (Cod_prod, LoteCod)
);

CREATE TABLE LOTDEP (
  Cod_prod DECIMAL(15,0) NOT NULL,
  LoteCod CHAR(15) NOT NULL,
  Cod_deposi SMALLINT NOT NULL,
  LoteStkD DECIMAL(11,3),
  LoteStBD INTEGER,
  PRIMARY KEY (Cod_prod, LoteCod, Cod_deposi)
);

CREATE TABLE PALLETS (
  PallNro INTEGER NOT NULL,
  PallDepo SMALLINT,
  PRIMARY KEY (PallNro)
);

CREATE TABLE DEPOSI (
  Cod_deposi SMALLINT NOT NULL,
  Des_deposi CHAR(30),
  PRIMARY KEY (Cod_deposi)
);

-- Stock and cost preferences; row 0 is the installation's.
CREATE TABLE SPRF (
  SPrfCod SMALLINT NOT NULL,
  PrefCriter CHAR(4),
  SPrfAbrDsc CHAR(1),
  SPrfAsient CHAR(1),
  PRIMARY KEY (SPrfCod)
);

-- Transfer headers, written by the suite's other programs.
CREATE TABLE TRASIE (
  RasiTip CHAR(7) NOT NULL,
  RasiNro INTEGER NOT NULL,
  CarpTipo CHAR(4),
  RasiMoneda SMALLINT,
  PRIMARY KEY (RasiTip, RasiNro)
);
