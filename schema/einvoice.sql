-- Fiscal numbering: the number ranges the tax authority authorised (CAE) per
-- document type and branch, and the last confirmed number per type and branch.

-- Authorised ranges; several per base type and branch, maintained by the
-- suite's other programs.
CREATE TABLE VTIPSUC (
  VDTiTip CHAR(5) NOT NULL,
  SucuCod SMALLINT NOT NULL,
  CAESDFch DATE,
  CAESHFch DATE,
  CAESInicio INTEGER,
  CAESFinal INTEGER,
  CAESUltNum INTEGER,
  CAESSerie CHAR(2),
  CAESNro DECIMAL(15,0)
);
CREATE INDEX VTIPSUC_TYPE ON VTIPSUC (VDTiTip, SucuCod, CAESDFch);

-- Last confirmed number per base type and branch.
CREATE TABLE VTSUC (
  VDTiTip CHAR(5) NOT NULL,
  SucuCod SMALLINT NOT NULL,
  VDTiLast INTEGER,
  PRIMARY KEY (VDTiTip, SucuCod)
);
