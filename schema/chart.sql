-- The tables that name an account of the chart (RUBROS) besides the
-- imputations: an account's restriction lines and its groupings. An
-- account they name is not deleted.

CREATE TABLE RESTRI (
  Cod_rubro INTEGER NOT NULL,
  RestLin SMALLINT NOT NULL,
  PRIMARY KEY (Cod_rubro, RestLin)
);

CREATE TABLE AGRRUB (
  AgruCod CHAR(5) NOT NULL,
  Cod_rubro INTEGER NOT NULL,
  PRIMARY KEY (AgruCod, Cod_rubro)
);
