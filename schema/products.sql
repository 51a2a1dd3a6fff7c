-- The product master: products, their subfamilies and families.

-- One row per product, keyed by its code. The first 36 columns are the
-- product screen's record; the rest are kept by the suite's other programs
-- (the screen's insert writes their defaults, its update leaves them).
-- ProdMult/ProdFactor make a pack product: ProdFactor units of ProdMult in
-- one unit of this product. The stock posting keeps the stock, the
-- weighted-average unit costs and the last purchase. ProdMastCo names the
-- product's master (0 none); DSTK_BAJA_ "S" a withdrawn product.
CREATE TABLE PRODUC (
  Cod_prod DECIMAL(15,0) NOT NULL,
  Prod_fecha DATE,
  ProdFactor DECIMAL(9,3),
  PridUPre DECIMAL(12,4),
  ProdIMEBA DECIMAL(6,3),
  ProdTR SMALLINT,
  ProdReUT CHAR(1),
  Des_prod CHAR(40),
  ProdCodAlt CHAR(15),
  ProdMult DECIMAL(15,0),
  ProdUCOMFe DATE,
  ProdMastCo DECIMAL(10,0),
  ProdPeso DECIMAL(12,4),
  ProdVol DECIMAL(12,4),
  PartiCod SMALLINT,
  Stkmin_pro DECIMAL(10,2),
  Stkmax_pro DECIMAL(10,2),
  ProdStkMed DECIMAL(10,2),
  Cosdo_prod DECIMAL(13,4),
  Cosme_prod DECIMAL(13,4),
  Cosmn_prod DECIMAL(13,4),
  Ucodo_prod DECIMAL(13,4),
  Ucomn_prod DECIMAL(13,4),
  Ucomo_prod DECIMAL(13,4),
  ProdMargen DECIMAL(6,2),
  ProdReinE DECIMAL(7,3),
  ProdDetAbr CHAR(10),
  Cod_famili SMALLINT,
  SFamCod INTEGER,
  ProdGrupCo SMALLINT,
  ColrCod SMALLINT,
  VariNro SMALLINT,
  TalleNro SMALLINT,
  OrigNro SMALLINT,
  PesoMapa INTEGER,
  ProdComent VARCHAR(1000),
  FabrCod INTEGER,
  BSERCod INTEGER,
  DSTK_CORTA CHAR(15),
  DSTK_COD_P CHAR(16),
  DSTK_CONT_ CHAR(1),
  DSTK_IVA INTEGER,
  DSTK_CANT_ INTEGER,
  DSTK_TIPET CHAR(1),
  DSTK_PRECA CHAR(1),
  DSTK_MEDPU CHAR(1),
  DSTK_SIGUE CHAR(1),
  DSTK_DECIM CHAR(1),
  DSTK_FECUL DATE,
  DSTK_BAJA_ CHAR(1),
  DSTK_ABIER CHAR(1),
  DSTK_PRECI CHAR(1),
  DSTK_FEMPA INTEGER,
  DSTK_COLEC CHAR(1),
  DSTK_COD_B CHAR(1),
  DSTK_DIFPR INTEGER,
  DSTK_PROVE INTEGER,
  Stk_prod DECIMAL(11,3),
  UCOMCant DECIMAL(15,3),
  UCOMMon INTEGER,
  PRIMARY KEY (Cod_prod)
);

-- Product families. FamiMastPi/FamiMastTe bound the family's master codes;
-- FamiDecima runs opposite to the other flags: "N" refuses decimals, a blank
-- accepts them.
CREATE TABLE FAMILI (
  Cod_famili SMALLINT NOT NULL,
  Des_famili CHAR(30),
  FamiPct DECIMAL(5,2),
  FamiLiFiTe CHAR(1),
  FamiMastPi DECIMAL(10,0),
  FamiMastTe DECIMAL(10,0),
  FamiPrdTes DECIMAL(15,0),
  FamiProdIn DECIMAL(15,0),
  FamiRango CHAR(6),
  FamiDecima CHAR(1),
  PRIMARY KEY (Cod_famili)
);

-- What a subfamily's products do: keep stock, update sales, purchases and
-- costs, track lots or pieces ("S" yes); Com_imputa is the purchase
-- imputation whose account's currency is its products' own currency;
-- Cst_Imputa and Cmo_imputa those of cost of sales and of consumption;
-- Ven_Imputa and ProdIva the sales account and tax code of its products;
-- SFamPrior the collection priority that leads its lines' instalment class.
-- SfamPromAb "X" switches promotions off; SFamTipo is the kind of goods.
CREATE TABLE SUBFAM (
  Cod_famili SMALLINT NOT NULL,
  SFamCod INTEGER NOT NULL,
  PiezActua CHAR(1),
  StkActua CHAR(1),
  ComActua CHAR(1),
  VenActua CHAR(1),
  PdxActua CHAR(1),
  ORDCActua CHAR(1),
  PPRCActua CHAR(1),
  CstActua CHAR(1),
  LoteActua CHAR(1),
  SFamTipo CHAR(2),
  SFamAbrv CHAR(6),
  SFamDesc CHAR(30),
  SFamPrior CHAR(1),
  SFamReinE DECIMAL(7,3),
  SFamCodPro INTEGER,
  SFamIVACta SMALLINT,
  SFamProdAj DECIMAL(15,0),
  SfamPromAb CHAR(1),
  SFamPadre INTEGER,
  SFamD2 CHAR(30),
  Cod_medida SMALLINT,
  EmpaCod SMALLINT,
  ElabCod INTEGER,
  kPrmCod SMALLINT,
  Com_imputa DECIMAL(8,3),
  Ven_Imputa DECIMAL(8,3),
  Cst_Imputa DECIMAL(8,3),
  Cmo_imputa DECIMAL(8,3),
  ProdIva SMALLINT,
  PRIMARY KEY (Cod_famili, SFamCod)
);
