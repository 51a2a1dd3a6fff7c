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

-- Creditors: the columns a profile's and a policy's deletes read.
CREATE TABLE ACREED (
  Nro_acreed INTEGER NOT NULL,
  PlazCod SMALLINT,
  ProvLst1 INTEGER,
  ProvLst2 INTEGER,
  Ruc_acreed CHAR(14),
  Cod_ramo SMALLINT,
  Acr_ult_li SMALLINT,
  PoliCod SMALLINT,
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
