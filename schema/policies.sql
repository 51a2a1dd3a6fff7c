-- Commercial policies: one row per policy, which customers and creditors
-- carry in their PoliCod; its keys (POLMSF) and profile rows (POLITE) hang
-- under it.
CREATE TABLE POLITI (
  PoliCod SMALLINT NOT NULL,
  PoliDes CHAR(40),
  PoliStatus SMALLINT,
  PRIMARY KEY (PoliCod)
);
