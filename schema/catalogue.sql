-- Product classifications: groups, origins, sizes, variants and colours,
-- the tables that name them which no program here writes (supplier
-- families, the classifications of product masters), and the
-- correspondences of the size, variant and colour maps, which the map
-- screen writes.

CREATE TABLE GRUPOS (
  ProdGrupCo SMALLINT NOT NULL,
  ProdGrupDe CHAR(30),
  PRIMARY KEY (ProdGrupCo)
);

CREATE TABLE ORIGEN (
  OrigNro SMALLINT NOT NULL,
  OrigCod CHAR(2),
  OrigDes CHAR(20),
  PRIMARY KEY (OrigNro)
);

CREATE TABLE TALLES (
  TalleNro SMALLINT NOT NULL,
  TalleCod CHAR(3),
  TalleDes CHAR(20),
  PRIMARY KEY (TalleNro)
);

CREATE TABLE VARIAN (
  VariNro SMALLINT NOT NULL,
  VariCod CHAR(3),
  VariDes CHAR(20),
  PRIMARY KEY (VariNro)
);

CREATE TABLE COLOR (
  ColrCod SMALLINT NOT NULL,
  ColrAbrv CHAR(4),
  ColrDes CHAR(30),
  ColrRed SMALLINT,
  ColrBlue SMALLINT,
  ColrGreen SMALLINT,
  PRIMARY KEY (ColrCod)
);

-- A product group paired with a creditor.
CREATE TABLE FAMPRO (
  ProdGrupCo SMALLINT NOT NULL,
  Nro_acreed INTEGER NOT NULL,
  PRIMARY KEY (ProdGrupCo, Nro_acreed)
);

-- Product masters and the origins, sizes, variants and colours each allows.
-- A master names the family and group of its products and, by its seven
-- aperture flags ("N" no, else yes), the attributes by which it opens into
-- products; MASTSF the subfamilies its products lie in. Both are kept
-- outside this system.
CREATE TABLE MASTER (
  MastCod DECIMAL(10,0) NOT NULL,
  MastDes CHAR(15),
  Cod_famili SMALLINT,
  ProdGrupCo SMALLINT,
  MastApElab CHAR(1),
  MastApTall CHAR(1),
  MastApVari CHAR(1),
  MastApColo CHAR(1),
  MastApOrig CHAR(1),
  MastApPart CHAR(1),
  MastApFact CHAR(1),
  PRIMARY KEY (MastCod)
);
CREATE INDEX MASTER_FAMILI ON MASTER (Cod_famili);
CREATE INDEX MASTER_GRUPOS ON MASTER (ProdGrupCo);

CREATE TABLE MASTSF (
  MastCod DECIMAL(10,0) NOT NULL,
  SFamCod INTEGER NOT NULL,
  PRIMARY KEY (MastCod, SFamCod)
);

CREATE TABLE MASORI (
  MastCod DECIMAL(15,0) NOT NULL,
  OrigNro SMALLINT NOT NULL,
  PRIMARY KEY (MastCod, OrigNro)
);

CREATE TABLE MASTAL (
  MastCod DECIMAL(15,0) NOT NULL,
  TalleNro SMALLINT NOT NULL,
  PRIMARY KEY (MastCod, TalleNro)
);

CREATE TABLE MASVAR (
  MastCod DECIMAL(15,0) NOT NULL,
  VariNro SMALLINT NOT NULL,
  PRIMARY KEY (MastCod, VariNro)
);

CREATE TABLE MASCOL (
  MastCod DECIMAL(15,0) NOT NULL,
  ColrCod SMALLINT NOT NULL,
  PRIMARY KEY (MastCod, ColrCod)
);

-- What size, variant and colour of an input corresponds to each of the
-- product made, per map (origin 1, destination 2).
CREATE TABLE MAPTAL (
  MapaCod INTEGER NOT NULL,
  TalleNro1 SMALLINT NOT NULL,
  TalleNro2 SMALLINT,
  TallePct DECIMAL(7,2),
  TalleSeq INTEGER,
  PRIMARY KEY (MapaCod, TalleNro1)
);

CREATE TABLE MAPVAR (
  MapaCod INTEGER NOT NULL,
  VariNro1 SMALLINT NOT NULL,
  VariNro2 SMALLINT,
  VariPct DECIMAL(7,2),
  VariSeq INTEGER,
  PRIMARY KEY (MapaCod, VariNro1)
);

CREATE TABLE MAPCOL (
  MapaCod INTEGER NOT NULL,
  ColrCod1 SMALLINT NOT NULL,
  ColrCod2 SMALLINT,
  ColrPct DECIMAL(7,2),
  ColrSeq INTEGER,
  PRIMARY KEY (MapaCod, ColrCod1)
);
