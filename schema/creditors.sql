-- Creditor support: lines of business, zones and localities.
CREATE TABLE RAMOS (
  Cod_ramo SMALLINT NOT NULL,
  Des_ramo CHAR(30),
  PRIMARY KEY (Cod_ramo)
);

CREATE TABLE ZONAS (
  ZonaCod CHAR(4) NOT NULL,
  ZonaDesc CHAR(20),
  PRIMARY KEY (ZonaCod)
);

CREATE TABLE LOCALI (
  Cod_loc INTEGER NOT NULL,
  Des_loc CHAR(30),
  LocMTSS SMALLINT,
  PRIMARY KEY (Cod_loc)
);

-- A creditor's audit lines, numbered from 1 to at most 98.
CREATE TABLE ACRLIN (
  Nro_acreed INTEGER NOT NULL,
  Acr_linea SMALLINT NOT NULL,
  Acr_texto CHAR(70),
  PRIMARY KEY (Nro_acreed, Acr_linea)
);

-- Geography and account statuses the creditor screen refers to.
CREATE TABLE DEPART (
  Cod_dep SMALLINT NOT NULL,
  Des_dep CHAR(30),
  DepMTSS SMALLINT,
  PRIMARY KEY (Cod_dep)
);

CREATE TABLE PAISES (
  Cod_pais SMALLINT NOT NULL,
  Des_pais CHAR(30),
  PaiMTSS INTEGER,
  PRIMARY KEY (Cod_pais)
);

CREATE TABLE CUESTT (
  CueSCod SMALLINT NOT NULL,
  CueSDet CHAR(25),
  PRIMARY KEY (CueSCod)
);

-- A creditor's account-status history: from which date and time it had
-- which status of CUESTT.
CREATE TABLE ACRSTT (
  Nro_acreed INTEGER NOT NULL,
  ProvFeStat TIMESTAMP NOT NULL,
  CueSCod SMALLINT,
  PRIMARY KEY (Nro_acreed, ProvFeStat)
);

-- Tables other programs of the suite keep that name a creditor; a creditor
-- one of them names is not deleted.
CREATE TABLE PIEZAS (
  PiezCod CHAR(15) NOT NULL,
  PiezAcr INTEGER,
  PRIMARY KEY (PiezCod)
);
CREATE INDEX PIEZAS_ACR ON PIEZAS (PiezAcr);

CREATE TABLE PREFGE (
  GPrfCod SMALLINT NOT NULL,
  Nro_acreed INTEGER,
  PRIMARY KEY (GPrfCod)
);

CREATE TABLE MUESTRA (
  Nro_acreed INTEGER NOT NULL,
  muesprod DECIMAL(15,0) NOT NULL,
  muesfech DATE NOT NULL,
  muesoper SMALLINT NOT NULL,
  PRIMARY KEY (Nro_acreed, muesprod, muesfech, muesoper)
);

CREATE TABLE GETPR (
  GeVPTipo CHAR(4) NOT NULL,
  Nro_acreed INTEGER NOT NULL,
  PRIMARY KEY (GeVPTipo, Nro_acreed)
);

CREATE TABLE ACRRET (
  Nro_acreed INTEGER NOT NULL,
  DGIRForm SMALLINT NOT NULL,
  PRIMARY KEY (Nro_acreed, DGIRForm)
);
