-- Tables that name a tax code and are read before a tax code is deleted:
-- the tax authority's withholding lines and the lines of purchase documents.
CREATE TABLE DGIRLIN (
  DGIRForm SMALLINT NOT NULL,
  DGIRLin SMALLINT NOT NULL,
  DGIRIVA SMALLINT,
  PRIMARY KEY (DGIRForm, DGIRLin)
);

CREATE TABLE CDOCUL (
  CDocuTip CHAR(7) NOT NULL,
  CDocuNro INTEGER NOT NULL,
  Nro_acreed INTEGER NOT NULL,
  CDocuNroLi SMALLINT NOT NULL,
  CDocuIvaLi SMALLINT,
  PRIMARY KEY (CDocuTip, CDocuNro, Nro_acreed, CDocuNroLi)
);
