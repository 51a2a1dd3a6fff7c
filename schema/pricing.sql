-- Price lists, a product's place in a list, dated prices, the IMESI codes a
-- product's row names; tax codes with their accounting items and rate history.

CREATE TABLE LISTA (
  Cod_lista INTEGER NOT NULL,
  Des_lista CHAR(10),
  Cod_moneda SMALLINT,
  ListaTipo CHAR(1),
  CodListAso INTEGER,
  DesListAso CHAR(10),
  ListaDFePr DATE,
  ListaHFePr DATE,
  ListaDFeBl DATE,
  ListaHFeBl DATE,
  PRIMARY KEY (Cod_lista)
);

CREATE TABLE PRODPR (
  Cod_lista INTEGER NOT NULL,
  Cod_prod DECIMAL(15,0) NOT NULL,
  Upre_venta DECIMAL(12,4),
  Pcod_iva SMALLINT,
  Lista_impu DECIMAL(8,3),
  Precio_vig DECIMAL(13,4),
  VigFecha DATE,
  PromAble CHAR(1),
  VigPromo INTEGER,
  PromoPct DECIMAL(7,2),
  CodCaPro SMALLINT,
  Cod_imesi SMALLINT,
  Upre_imesi INTEGER,
  PrecioMapa INTEGER,
  PRIMARY KEY (Cod_lista, Cod_prod)
);

CREATE TABLE FECHAP (
  Cod_lista INTEGER NOT NULL,
  Cod_prod DECIMAL(15,0) NOT NULL,
  Fecha_prec DATE NOT NULL,
  Precio_lis DECIMAL(13,4),
  VigHFMai DATE,
  PRIMARY KEY (Cod_lista, Cod_prod, Fecha_prec)
);

CREATE TABLE IMESI (
  Cod_imesi SMALLINT NOT NULL,
  Des_imesi CHAR(30),
  PRIMARY KEY (Cod_imesi)
);

CREATE TABLE IVAS (
  Cod_iva SMALLINT NOT NULL,
  Des_res_iv CHAR(10),
  PRIMARY KEY (Cod_iva)
);

CREATE TABLE IVAS2 (
  Cod_iva SMALLINT NOT NULL,
  ItemIVA CHAR(2) NOT NULL,
  Cod_imputa DECIMAL(8,3),
  IvaEqDGI SMALLINT,
  TipoZRN CHAR(2),
  CtaZRN CHAR(6),
  PRIMARY KEY (Cod_iva, ItemIVA)
);

CREATE TABLE IVAHIS (
  Cod_iva SMALLINT NOT NULL,
  IvaFchVig DATE NOT NULL,
  IvaPor DECIMAL(5,2),
  IvaPct1 DECIMAL(6,2),
  IvaPct2 DECIMAL(6,2),
  PRIMARY KEY (Cod_iva, IvaFchVig)
);
