-- Units of measure, elaborations and packagings: the three catalogues whose
-- codes every product subfamily carries. An elaboration holds only its code;
-- its name is that of the section with the same code.

CREATE TABLE MEDIDA (
  Cod_medida SMALLINT NOT NULL,
  Des_medida CHAR(10),
  PRIMARY KEY (Cod_medida)
);

CREATE TABLE ELABOR (
  ElabCod SMALLINT NOT NULL,
  PRIMARY KEY (ElabCod)
);

CREATE TABLE EMPAQU (
  EmpaCod SMALLINT NOT NULL,
  EmpaDes CHAR(30),
  PRIMARY KEY (EmpaCod)
);

-- The sections, filled by another program of the suite; the elaborations
-- take their names from here.
CREATE TABLE SECCIO (
  Cod_seccio SMALLINT NOT NULL,
  Des_seccio CHAR(20),
  PRIMARY KEY (Cod_seccio)
);
