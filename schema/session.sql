-- Workstations, users, branches, the company, rights and audit records.

-- One row per workstation, keyed by the first 10 characters of its network
-- name: who is logged on, its branch and its document number reservation.
CREATE TABLE LOGIN (
  LogiWkSt CHAR(10) NOT NULL,
  WkStDesc CHAR(30),
  WkstUsua SMALLINT,
  SucuCod SMALLINT,
  WKstModulo CHAR(3),
  WkstDTip CHAR(7),
  WkstDNro INTEGER,
  RollNro INTEGER,
  RollSer CHAR(2),
  WksSeNr CHAR(30),
  ResPedi INTEGER,
  WkstRemoto CHAR(1),
  Cod_sector SMALLINT,
  Cod_seccio SMALLINT,
  WkStFPerPa CHAR(100),
  WkStFProPa CHAR(100),
  WkstDGIPat CHAR(100),
  PRIMARY KEY (LogiWkSt)
);

-- Users; the rows 666 to 668 are the daemons and carry their heartbeat.
CREATE TABLE USUARI (
  UsuaCod SMALLINT NOT NULL,
  UsuaNom CHAR(10),
  UsuaPwdFec DATE,
  Escalon DECIMAL(9,2),
  EscaCod SMALLINT,
  PRIMARY KEY (UsuaCod)
);

-- Branches. SucuTime: when the daemon last finished confirming a queued
-- document of the branch.
CREATE TABLE SUCU (
  SucuCod SMALLINT NOT NULL,
  SucuNom CHAR(25),
  SucuTime TIMESTAMP,
  PRIMARY KEY (SucuCod)
);

-- The company data; the row with code 0 names the company on the screens.
CREATE TABLE EMPRES (
  Cod_empres SMALLINT NOT NULL,
  Des_empres CHAR(40),
  PRIMARY KEY (Cod_empres)
);

-- Rights granted to users: a menu code and an option per row. Filled by the
-- suite's other programs; only the existence of a row counts.
CREATE TABLE RIGHTS (
  MenuCod SMALLINT NOT NULL,
  UsuaCod SMALLINT NOT NULL,
  MenuOpt SMALLINT NOT NULL
);
CREATE INDEX RIGHTS_PAIR ON RIGHTS (MenuCod, UsuaCod, MenuOpt);

-- The menu code and option pairs that are subject to rights.
CREATE TABLE OPCION (
  MenuCod SMALLINT NOT NULL,
  MenuOpt SMALLINT NOT NULL
);
CREATE INDEX OPCION_PAIR ON OPCION (MenuCod, MenuOpt);

-- Audit records. The time text is part of the key, so two records of one
-- workstation at the same millisecond collide and the later is written again
-- with a new time.
CREATE TABLE AUDITO (
  AudiFecha DATE NOT NULL,
  AudiHora CHAR(12) NOT NULL,
  UsuaCod SMALLINT,
  LogiWkSt CHAR(10) NOT NULL,
  AudiTexto CHAR(80),
  PRIMARY KEY (AudiFecha, AudiHora, LogiWkSt)
);
