-- Currencies and their exchange rates.

-- One row per currency; 1 the national currency, 2 the US dollar.
CREATE TABLE MONEDA (
  Cod_moneda SMALLINT NOT NULL,
  Nom_moneda CHAR(15),
  Simbolo_mo CHAR(5),
  MonEquDGI CHAR(3),
  Redondeo_m DECIMAL(6,3),
  ListaPreRe DECIMAL(6,3),
  Diferencia DECIMAL(6,3),
  MoneCotiza CHAR(1),
  YMoneCod CHAR(3),
  PRIMARY KEY (Cod_moneda)
);

-- Exchange rates, filled by the suite's other programs: one row per currency
-- and day.
CREATE TABLE COTIZA (
  Cod_moneda SMALLINT NOT NULL,
  Fecha_coti DATE NOT NULL,
  Imp_cotiz DECIMAL(14,4),
  Arbitraje_ DECIMAL(14,4),
  MoneIndice DECIMAL(15,5),
  PRIMARY KEY (Cod_moneda, Fecha_coti)
);

-- The outside accounting system's currencies, filled by that system; a
-- MONEDA row points to one through its YMoneCod.
CREATE TABLE YMONEDA (
  MonCod CHAR(3) NOT NULL,
  Mondes CHAR(30),
  PRIMARY KEY (MonCod)
);
