-- Chart of accounts and imputations, as far as the procedures built so far
-- read them.

CREATE TABLE RUBROS (
  Cod_rubro INTEGER NOT NULL,
  Cod_moneda SMALLINT,
  CarpTip CHAR(4),
  PRIMARY KEY (Cod_rubro)
);

CREATE TABLE IMPUTA (
  Cod_imputa DECIMAL(8,3) NOT NULL,
  Cod_rubro INTEGER,
  PRIMARY KEY (Cod_imputa)
);
