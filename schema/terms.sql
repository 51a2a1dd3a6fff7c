-- Due-date profiles: the tables that name a profile and that the profile
-- screen reads before a profile may be deleted, where no other subsystem
-- defines them yet.

-- Purchase-side due dates, planned with a profile; written by other programs.
CREATE TABLE CVENCI (
  CDocuTip CHAR(7) NOT NULL,
  CDocuNro INTEGER NOT NULL,
  Nro_acreed INTEGER NOT NULL,
  CDocuFchVt DATE NOT NULL,
  CDocuAsoTi CHAR(7) NOT NULL,
  CDocuAsoNr INTEGER NOT NULL,
  CVencTipo CHAR(3) NOT NULL,
  CVencPlazC SMALLINT
);
CREATE INDEX CVENCI_PLAZ ON CVENCI (CVencPlazC);

-- Creditors (suppliers), one row per creditor. The creditor screen reads and
-- writes the columns up to PoliCod; its insert sets the ones after to 0 and
-- nothing else writes them but the audit lines' counter Acr_ult_li.
CREATE TABLE ACREED (
  Nro_acreed INTEGER NOT NULL,
  Acr_fecha_ DATE,
  ProvLst1 INTEGER,
  ProvLst2 INTEGER,
  ProvApLst CHAR(1),
  ProvTrRent DECIMAL(6,2),
  PrTrIVA SMALLINT,
  ProvRetTOT DECIMAL(6,2),
  Nom_acreed CHAR(30),
  Ruc_acreed CHAR(14),
  Dir_acreed CHAR(40),
  AcreRzSoc CHAR(50),
  Acr_cod_po CHAR(12),
  Tel_fax_ac CHAR(30),
  Acr_tope_c DECIMAL(12,2),
  Acr_bonifi DECIMAL(6,2),
  ProFax CHAR(15),
  ProeMail CHAR(50),
  ProvStat SMALLINT,
  ProvRef1 CHAR(80),
  ProvRef2 CHAR(80),
  ProvRetRg DECIMAL(6,2),
  ProvTopeRg DECIMAL(12,2),
  ProvTRMon SMALLINT,
  ProvRetIVA DECIMAL(6,2),
  ProvFAElec DATE,
  ProvEMail2 CHAR(40),
  Actualiza SMALLINT,
  Cod_pais SMALLINT,
  Cod_dep SMALLINT,
  Cod_loc INTEGER,
  ZonaCod CHAR(4),
  Cod_ramo SMALLINT,
  Cod_imputa DECIMAL(8,3),
  PlazCod SMALLINT,
  PoliCod SMALLINT,
  Acr_ult_li SMALLINT,
  PlazValor1 INTEGER,
  PlazValor2 INTEGER,
  PlazValor3 INTEGER,
  DPRO_DESC DECIMAL(6,2),
  DPRO_RF DECIMAL(6,2),
  DPRO_TIPDO INTEGER,
  PRIMARY KEY (Nro_acreed)
);

-- The profiles a commercial-policy row may offer, with their suggestion
-- flag, surcharge, discount and commission percentages.
CREATE TABLE POLITE (
  PoliCod SMALLINT NOT NULL,
  PoliMoneda SMALLINT NOT NULL,
  Cod_famili SMALLINT NOT NULL,
  SFamCod INTEGER NOT NULL,
  PlazSug CHAR(1),
  PlazRecF DECIMAL(7,3),
  PlazDesF DECIMAL(7,3),
  SFamVPct DECIMAL(5,2),
  SFamCPct DECIMAL(5,2),
  PlazCod SMALLINT NOT NULL,
  PRIMARY KEY (PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazCod)
);
