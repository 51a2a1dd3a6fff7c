-- Vehicle catalogue: brands, models and model years, with the tables that
-- refer to a model year (vehicles, product models), a product's factory
-- codes, the outside accounting system's folders and the agency procedures
-- that name a folder type.

-- Brands of vehicle models.
CREATE TABLE MARCAS (
  MarkCod CHAR(10) NOT NULL,
  MarkDes CHAR(20),
  PRIMARY KEY (MarkCod)
);

-- Vehicle models with their brand.
CREATE TABLE COMODE (
  Cod_modelo CHAR(15) NOT NULL,
  Des_modelo CHAR(30),
  MarkCod CHAR(10),
  PRIMARY KEY (Cod_modelo)
);

-- The years in which a model exists; no other column.
CREATE TABLE ANIOS (
  Cod_modelo CHAR(15) NOT NULL,
  ModeAnio SMALLINT NOT NULL,
  PRIMARY KEY (Cod_modelo, ModeAnio)
);

-- Vehicles, written by the suite's other programs; read here only to refuse
-- deleting a model year that a vehicle names.
CREATE TABLE BIEVEH (
  FichaCod CHAR(14) NOT NULL,
  VehPadron CHAR(10),
  Cod_modelo CHAR(15),
  ModeAnio SMALLINT,
  PRIMARY KEY (FichaCod)
);

-- The vehicle models a product fits, each in one model year.
CREATE TABLE PROMOD (
  Cod_prod DECIMAL(15,0) NOT NULL,
  Cod_modelo CHAR(15) NOT NULL,
  ModeAnio SMALLINT NOT NULL,
  PRIMARY KEY (Cod_prod, Cod_modelo)
);

-- The codes under which manufacturers know a product, in their letter case;
-- the date may be the empty date.
CREATE TABLE CODFAB (
  Cod_prod DECIMAL(15,0) NOT NULL,
  Cod_fabric CHAR(20) NOT NULL,
  Des_fabric CHAR(42),
  Fecha_fabr DATE,
  PRIMARY KEY (Cod_prod, Cod_fabric)
);

-- Folders of the outside accounting system, keyed by company, type and
-- number there.
CREATE TABLE YCARPET (
  cacodemp CHAR(2) NOT NULL,
  Tacod CHAR(2) NOT NULL,
  Cacod CHAR(6) NOT NULL,
  Canom CHAR(30),
  PRIMARY KEY (cacodemp, Tacod, Cacod)
);

-- Agency procedures, written by the suite's other programs; GeVPTipo names
-- a folder type.
CREATE TABLE GETIP (
  GeVPTipo CHAR(4) NOT NULL,
  GeVPCod INTEGER NOT NULL,
  PRIMARY KEY (GeVPTipo, GeVPCod)
);
