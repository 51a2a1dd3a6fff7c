-- Costing: replacement values, physical inventories, recipes and their
-- labour, and the personnel tables the hourly labour value reads. The suite's
-- other programs fill them; the costing only reads them.

-- Replacement value of one unit of a product from a date, in a currency.
CREATE TABLE VREPO (
  Cod_prod DECIMAL(15,0) NOT NULL,
  VRepoFech DATE NOT NULL,
  VRepoMone SMALLINT,
  VRepoImpo DECIMAL(17,4),
  PRIMARY KEY (Cod_prod, VRepoFech)
);

-- Physical inventories taken; depot 0 is a global inventory of all depots.
CREATE TABLE INVEFI (
  InvFFch DATE NOT NULL,
  Cod_deposi SMALLINT NOT NULL,
  PRIMARY KEY (InvFFch, Cod_deposi)
);

-- The counts of a physical inventory, with the costs at the count on the
-- global rows (depot 0).
CREATE TABLE INVFIS (
  InvFFch DATE NOT NULL,
  Cod_deposi SMALLINT NOT NULL,
  Cod_prod DECIMAL(15,0) NOT NULL,
  InvFStat SMALLINT,
  InvFCant DECIMAL(11,3),
  InvFBlts INTEGER,
  InvFPondMN DECIMAL(13,4),
  InvFPondMC DECIMAL(13,4),
  InvFUComMN DECIMAL(13,4),
  InvFUComMC DECIMAL(13,4),
  InvFUComFc DATE,
  PRIMARY KEY (InvFFch, Cod_deposi, Cod_prod)
);
CREATE INDEX INVFIS_PROD ON INVFIS (Cod_prod, Cod_deposi, InvFFch);

-- Recipe versions of a manufactured product.
CREATE TABLE PRPROM (
  PrPrProd DECIMAL(15,0) NOT NULL,
  PrPrTipo CHAR(4) NOT NULL,
  PrPrInicio DATE NOT NULL,
  PrPrMoneda SMALLINT,
  PRIMARY KEY (PrPrProd, PrPrTipo, PrPrInicio)
);

-- Recipe lines: one per material of a version.
CREATE TABLE PRMP (
  PrPrProd DECIMAL(15,0) NOT NULL,
  PrPrTipo CHAR(4) NOT NULL,
  PrPrInicio DATE NOT NULL,
  PrPrMatP DECIMAL(15,0) NOT NULL,
  PrPrMPRef DECIMAL(11,2),
  PrPrMPCant DECIMAL(11,2),
  PrMPRevisi DATE,
  PrPrMPCrit CHAR(4),
  PrPrMPList INTEGER,
  PrPrMPDto1 DECIMAL(7,2),
  PrPrMPDto2 DECIMAL(7,2),
  PrPrMPReca DECIMAL(7,2),
  MapaCod INTEGER,
  PRIMARY KEY (PrPrProd, PrPrTipo, PrPrInicio, PrPrMatP)
);
CREATE INDEX PRMP_MATP ON PRMP (PrPrMatP);

-- Labour lines of a recipe version.
CREATE TABLE ZHORAS (
  PrPrProd DECIMAL(15,0) NOT NULL,
  PrPrTipo CHAR(4) NOT NULL,
  PrPrInicio DATE NOT NULL,
  ActiCod SMALLINT NOT NULL,
  PrPrHabRef DECIMAL(11,2),
  PrPrHabCan DECIMAL(11,2),
  PrPrHabPct DECIMAL(7,2),
  PRIMARY KEY (PrPrProd, PrPrTipo, PrPrInicio, ActiCod)
);

-- Activities: the time of one performance and the job position doing it.
CREATE TABLE ACTIVI (
  ActiCod SMALLINT NOT NULL,
  ActiHs SMALLINT,
  ActiMin SMALLINT,
  ActiSeg SMALLINT,
  Cod_cargo INTEGER,
  PRIMARY KEY (ActiCod)
);

-- Employees.
CREATE TABLE PERSON (
  Cod_per INTEGER NOT NULL,
  Cod_cargo INTEGER,
  Cod_horari INTEGER,
  Fecegr_per DATE,
  PCMoneda SMALLINT,
  PRIMARY KEY (Cod_per)
);
CREATE INDEX PERSON_CARGO ON PERSON (Cod_cargo);

-- Work schedules: hours of one working day.
CREATE TABLE HORARI (
  Cod_horari INTEGER NOT NULL,
  Hxd_horari DECIMAL(7,2),
  PRIMARY KEY (Cod_horari)
);

-- Payroll lines of an employee.
CREATE TABLE SUEUNI (
  Cod_per INTEGER NOT NULL,
  Fech_liq DATE NOT NULL,
  Cod_hade SMALLINT NOT NULL,
  Liq_tipo CHAR(3) NOT NULL,
  Liq_total DECIMAL(15,2),
  Liq_cantid DECIMAL(11,2),
  PRIMARY KEY (Cod_per, Fech_liq, Cod_hade, Liq_tipo)
);

-- Earnings and deductions with the formula that decides how a line counts.
CREATE TABLE HABYDE (
  Cod_hade SMALLINT NOT NULL,
  Form_hade SMALLINT,
  PRIMARY KEY (Cod_hade)
);
