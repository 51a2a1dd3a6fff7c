-- Chart of accounts and imputations, as far as the procedures built so far
-- read them.

CREATE TABLE RUBROS (
  Cod_rubro INTEGER NOT NULL,
  Cod_moneda SMALLINT,
  CarpTip CHAR(4),
  Tipo_cta_r CHAR(1),
  Nom_rubro CHAR(30),
  Dif_cambio CHAR(1),
  RubrCarpAb CHAR(1),
  RubCeCoEs CHAR(1),
  OrdOAF1 SMALLINT,
  PRIMARY KEY (Cod_rubro)
);

CREATE TABLE IMPUTA (
  Cod_imputa DECIMAL(8,3) NOT NULL,
  Cod_rubro INTEGER,
  YRubrCod CHAR(9),
  PRIMARY KEY (Cod_imputa)
);
