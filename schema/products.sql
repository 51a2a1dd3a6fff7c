-- The product master as far as the stock posting and the costing read and
-- write it: products, their subfamilies and families.

-- A product's stock over all depots, its weighted-average unit costs and its
-- last purchase, kept by the stock posting. ProdMult/ProdFactor make a pack
-- product: ProdFactor units of ProdMult in one unit of this product.
CREATE TABLE PRODUC (
  Cod_prod DECIMAL(15,0) NOT NULL,
  Cod_famili SMALLINT,
  SFamCod INTEGER,
  ProdMult DECIMAL(15,0),
  ProdFactor DECIMAL(8,3),
  Stkmin_pro DECIMAL(11,2),
  Stk_prod DECIMAL(11,3),
  Cosmn_prod DECIMAL(13,4),
  Cosme_prod DECIMAL(13,4),
  Cosdo_prod DECIMAL(13,4),
  ProdUCOMFe DATE,
  Ucomn_prod DECIMAL(13,4),
  Ucodo_prod DECIMAL(13,4),
  Ucomo_prod DECIMAL(13,4),
  Des_prod CHAR(40),
  ProdGrupCo SMALLINT,
  OrigNro SMALLINT,
  TalleNro SMALLINT,
  VariNro SMALLINT,
  ColrCod SMALLINT,
  ProdCodAlt CHAR(15),
  DSTK_COD_P CHAR(16),
  DSTK_BAJA_ CHAR(1),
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
