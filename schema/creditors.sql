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
